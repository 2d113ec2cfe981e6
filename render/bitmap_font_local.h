// Helpers shared by the bitmap-font files.
#pragma once

#include "render/bitmap_font.h"

inline i32 Font_Shift(const BITMAPFONT* font) { return font->scaleShift & 31; }

// Advance of a byte in font pixels; 0 below the first glyph code.
inline i32 Font_Advance(const BITMAPFONT* font, u8 c)
{
    return c < BITMAPFONT_FIRST_CODE ? 0 : font->glyphs[c - BITMAPFONT_FIRST_CODE].advance;
}

// Tab width T in font pixels; 0 when 4 x the space advance is a multiple of 256.
inline i32 Font_TabWidth(const BITMAPFONT* font) { return (4 * Font_Advance(font, ' ')) % 256; }

// Line height L in font pixels: the height, or deeper when the descender of "g" reaches further.
i32 Font_LineHeightRaw(const BITMAPFONT* font);
// Distance from a pen position (logical pixels) to the next tab stop.
i32 Font_TabAdvance(const BITMAPFONT* font, i32 pen, i32 shift);
