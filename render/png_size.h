// The pixel size recorded in a PNG header.
#pragma once

#include "foundation/base.h"

// True when bytes hold the header of format 0 (PNG): the signature and an
// IHDR chunk; width and height are then its size. decoders is unused here.
bool Png_GetImageSize(void* decoders, const void* bytes, u32 size, u32 format, i32* width, i32* height);
