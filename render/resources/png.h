// PNG decoding into toolkit bitmaps. Image types by index: 0 "png", 1 "jpg",
// 2 "tga"; the sources try all three names, but only type 0 decodes. The codec
// pointer every operation takes first carries no state and is not read.
#pragma once

#include "foundation/base.h"

struct BITMAP;

enum : u32 {
    IMAGE_TYPE_PNG = 0,
    IMAGE_TYPE_JPG = 1,
    IMAGE_TYPE_TGA = 2,
    IMAGE_TYPE_COUNT = 3,
};

// Largest pixel count a decode accepts (8192 x 8192), so that a small file
// cannot ask for gigabytes; the bitmap header also limits each side to 65535.
constexpr u64 PNG_MAX_PIXELS = u64(1) << 26;

// The type name of the index ("png", "jpg", "tga"); null above 2.
const char* Png_GetExtension(const void* codec, u32 index);
// Null unless the type is 0 and there is data; else Png_DecodeMemory.
BITMAP* Png_DecodeImage(const void* codec, const void* data, u32 size, u32 type);
// Reads the whole PNG without transformations and gives its pixel size; false
// for another type, null data, or data libpng refuses.
bool Png_GetImageSize(const void* codec, const void* data, u32 size, u32 type, i32* width, i32* height);
// One Sys_Malloc block: a 0x8888 BITMAP header followed by the pixels, 32-bit
// words 0xAARRGGBB (not premultiplied), rows top to bottom. Grey images become
// opaque RGB, grey with alpha and palettes with transparency RGBA, 16-bit
// channels 8-bit. Null for corrupt or truncated data and for images above the
// size limits. The caller frees it with Sys_Free.
BITMAP* Png_DecodeMemory(const void* data, u32 size);
