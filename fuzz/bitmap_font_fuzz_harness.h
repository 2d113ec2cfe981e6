// What the bitmap-font fuzz target and its corpus replay run: the font check,
// then the glyph-grid conversion of the driver's glyph slot on every block
// the check accepts.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "render/bitmap_font.h"
#include "render/gl/gles.h"

namespace bitmap_font_fuzz {

inline void Run(const u8* data, size_t size)
{
    if (size > (1u << 24)) return;
    std::vector<u8> block(data, data + size);
    BITMAPFONT* font = Font_Validate(block.data(), u32(block.size()));
    if (!font) return;
    GLES_FONTGRID grid;
    if (!Gles_ConvertBitmapFont(font, u32(block.size()), &grid)) return;
    // The grid is 16 power-of-two cells each way, and big enough for them.
    if (grid.width != grid.cellWidth * 16 || grid.height != grid.cellHeight * 16) std::abort();
    if ((grid.cellWidth & (grid.cellWidth - 1)) || (grid.cellHeight & (grid.cellHeight - 1))) std::abort();
    if (grid.rgba.size() != size_t(grid.width) * grid.height * 4) std::abort();
}

} // namespace bitmap_font_fuzz
