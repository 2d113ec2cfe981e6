// PNG decoding of arbitrary bytes: a decode and a size query never crash, and
// when both succeed they agree on the size.
#pragma once

#include <cstddef>
#include <cstdlib>

#include "foundation/base.h"
#include "foundation/mem.h"
#include "render/gfx.h"
#include "render/resources/png.h"

namespace png_fuzz {

inline void Run(const u8* data, size_t size)
{
    if (size > 0xFFFFFFFFu) return;
    BITMAP* b = Png_DecodeMemory(data, u32(size));
    i32 w = 0, h = 0;
    bool sized = Png_GetImageSize(nullptr, data, u32(size), 0, &w, &h);
    if (b) {
        if (b->format != 0x8888 || b->width == 0 || b->height == 0) abort();
        if (sized && (w != b->width || h != b->height)) abort();
        // Every pixel is readable.
        const u8* p = reinterpret_cast<const u8*>(b + 1);
        u32 sum = 0;
        for (size_t i = 0; i < size_t(b->width) * b->height * 4; i += 4093) sum += p[i];
        (void)sum;
    }
    Sys_Free(b);
}

} // namespace png_fuzz
