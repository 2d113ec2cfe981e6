// PNG decoding on libpng. Every decode uses its own libpng structures; libpng
// reports errors by a long jump back into the function that set it up, so the
// functions below keep only plain C data alive across it.
#include <png.h>

#include <csetjmp>
#include <cstring>

#include "foundation/mem.h"
#include "render/gfx.h"
#include "render/resources/png.h"

namespace {

// The read state over the caller's bytes.
struct PNGREAD {
    const u8* data;
    u32 size;
    u32 offset;
    u32 ok;
};

void ReadMemory(png_structp png, png_bytep out, size_t n)
{
    PNGREAD* r = static_cast<PNGREAD*>(png_get_io_ptr(png));
    if (!r->ok || n > r->size - r->offset) {
        // A short read must fail the decode; returning would leave libpng's
        // buffer uninitialised.
        r->ok = 0;
        png_error(png, "read past the end of the data");
    }
    std::memcpy(out, r->data + r->offset, n);
    r->offset += u32(n);
}

[[noreturn]] void OnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }

void OnWarning(png_structp, png_const_charp) {}

png_structp CreateReader(PNGREAD* state)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
    if (!png) return nullptr;
    png_set_read_fn(png, state, ReadMemory);
    // Both sides fit the u16 fields of a bitmap; chunks stay small.
    png_set_user_limits(png, 65535, 65535);
    png_set_chunk_malloc_max(png, 8u << 20);
    return png;
}

const char* const s_extensions[IMAGE_TYPE_COUNT] = {"png", "jpg", "tga"};

} // namespace

const char* Png_GetExtension(const void*, u32 index)
{
    return index < IMAGE_TYPE_COUNT ? s_extensions[index] : nullptr;
}

BITMAP* Png_DecodeImage(const void*, const void* data, u32 size, u32 type)
{
    if (type != IMAGE_TYPE_PNG || !data) return nullptr;
    return Png_DecodeMemory(data, size);
}

BITMAP* Png_DecodeMemory(const void* data, u32 size)
{
    if (!data) return nullptr;
    PNGREAD state = {static_cast<const u8*>(data), size, 0, 1};
    png_structp png = CreateReader(&state);
    if (!png) return nullptr;
    png_infop info = png_create_info_struct(png);
    png_infop end = png_create_info_struct(png);
    // volatile: these change after setjmp and are read after the long jump.
    BITMAP* volatile bitmap = nullptr;
    png_bytep* volatile rows = nullptr;
    if (!info || !end || setjmp(png_jmpbuf(png))) {
        Sys_Free(rows);
        Sys_Free(bitmap);
        png_destroy_read_struct(&png, info ? &info : nullptr, end ? &end : nullptr);
        return nullptr;
    }
    png_read_info(png, info);
    u32 width = png_get_image_width(png, info);
    u32 height = png_get_image_height(png, info);
    if (width == 0 || height == 0 || width > 65535 || height > 65535 || u64(width) * height > PNG_MAX_PIXELS)
        png_error(png, "image too large");

    // Everything becomes 8-bit B, G, R, A bytes in memory: the word 0xAARRGGBB.
    png_set_strip_16(png);
    png_set_packing(png);
    png_set_expand(png);
    png_set_gray_to_rgb(png);
    png_set_bgr(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t(width) * 4) png_error(png, "unexpected row layout");

    u64 pixelBytes = u64(width) * height * 4;
    bitmap = static_cast<BITMAP*>(Sys_Malloc(sizeof(BITMAP) + size_t(pixelBytes)));
    rows = static_cast<png_bytep*>(Sys_Malloc(sizeof(png_bytep) * height));
    if (!bitmap || !rows) png_error(png, "out of memory");
    std::memset(bitmap, 0, sizeof(BITMAP));
    bitmap->format = 0x8888;
    bitmap->width = u16(width);
    bitmap->height = u16(height);
    u8* pixels = reinterpret_cast<u8*>(bitmap) + sizeof(BITMAP);
    for (u32 y = 0; y < height; y++) rows[y] = pixels + size_t(y) * width * 4;
    png_read_image(png, rows);
    png_read_end(png, end);

    BITMAP* result = bitmap;
    Sys_Free(rows);
    png_destroy_read_struct(&png, &info, &end);
    return result;
}

bool Png_GetImageSize(const void*, const void* data, u32 size, u32 type, i32* width, i32* height)
{
    if (type != IMAGE_TYPE_PNG || !data) return false;
    PNGREAD state = {static_cast<const u8*>(data), size, 0, 1};
    png_structp png = CreateReader(&state);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    png_infop end = png_create_info_struct(png);
    png_bytep volatile row = nullptr;
    if (!info || !end || setjmp(png_jmpbuf(png))) {
        Sys_Free(row);
        png_destroy_read_struct(&png, info ? &info : nullptr, end ? &end : nullptr);
        return false;
    }
    png_read_info(png, info);
    // The whole image is read, one row buffer at a time, so that damaged image
    // data answers false as a full decode would.
    int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    u32 h = png_get_image_height(png, info);
    row = static_cast<png_bytep>(Sys_Malloc(png_get_rowbytes(png, info)));
    if (!row) png_error(png, "out of memory");
    for (int pass = 0; pass < passes; pass++)
        for (u32 y = 0; y < h; y++) png_read_row(png, row, nullptr);
    png_read_end(png, end);
    i32 w = i32(png_get_image_width(png, info));
    Sys_Free(row);
    png_destroy_read_struct(&png, &info, &end);
    if (width) *width = w;
    if (height) *height = i32(h);
    return true;
}
