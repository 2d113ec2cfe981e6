// Bitmap-font files made for tests, with known advances.
#pragma once

#include <vector>

#include "foundation/base.h"
#include "render/bitmap_font.h"

struct TestFontSpec {
    u16 height = 12;
    u16 shift = 0;
    u8 advance = 6;    // every glyph 32..255 unless overridden below
    int space = -1;    // advance of ' ' (-1: advance)
    int ellipsis = -1; // advance of 0x85 (-1: advance)
    int gOffsetY = 2;  // 'g': offset and image height give the descender
    int gHeight = 10;
    u8 imageWidth = 4; // each glyph image is imageWidth x 8 pixels, format 0x0008
    u8 offsetX = 1;
};

// A complete font file: header, glyph records and images.
std::vector<u8> MakeTestFont(const TestFontSpec& spec = {});

// The font file as a font record (the vector must outlive it).
inline BITMAPFONT* AsFont(std::vector<u8>& file) { return Font_Validate(file.data(), u32(file.size())); }

// Points the bundle at the build's resources (TrueType fonts) and installs the
// host's font loader and file hooks for the text engine.
void TestFonts_UseBundleFonts();
// The build's bundle resources folder.
const char* TestFonts_ResourcesPath();
