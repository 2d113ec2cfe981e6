/*
 * Builds bitmap-font files whose glyph metrics come from a TestFontSpec, and points the text
 * engine at the build's bundled resources.
 */
#include "tests/support/test_fonts.h"

#include <cstdlib>
#include <cstring>

#include "host/bundle_fonts.h"

std::vector<u8> MakeTestFont(const TestFontSpec& spec)
{
    // Each glyph image takes imageWidth × 8 bytes; the default width 4 gives 32, so glyph i's
    // image lies at offset i × 32.
    const u32 imageBytes = u32(spec.imageWidth) * 8;
    std::vector<u8> file(BITMAPFONT_IMAGES + BITMAPFONT_GLYPHS * imageBytes, 0);
    BITMAPFONT* f = reinterpret_cast<BITMAPFONT*>(file.data());
    f->cellWidth = spec.imageWidth;
    f->height = spec.height;
    f->pixelFormat = 0x0008;
    f->scaleShift = spec.shift;
    for (u32 i = 0; i < BITMAPFONT_GLYPHS; i++) {
        BITMAPGLYPH& g = f->glyphs[i];
        u32 code = i + BITMAPFONT_FIRST_CODE;
        g.offsetX = i8(spec.offsetX);
        g.offsetY = 0;
        g.imageWidth = spec.imageWidth;
        g.imageHeight = 8;
        g.advance = spec.advance;
        if (code == ' ' && spec.space >= 0) g.advance = u8(spec.space);
        if (code == BITMAPFONT_ELLIPSIS && spec.ellipsis >= 0) g.advance = u8(spec.ellipsis);
        if (code == 'g') {
            g.offsetY = i8(spec.gOffsetY);
            g.imageHeight = u8(spec.gHeight);
        }
        u32 offset = i * imageBytes;
        if (code == 'g') offset = 0; // taller image: share the first slot's room
        // The offset is kept as three bytes, low byte first: 300 becomes 0x2C, 0x01, 0x00.
        g.imageOffset[0] = u8(offset);
        g.imageOffset[1] = u8(offset >> 8);
        g.imageOffset[2] = u8(offset >> 16);
    }
    return file;
}

const char* TestFonts_ResourcesPath() { return TAVIK_BUILD_RESOURCES; }

void TestFonts_UseBundleFonts()
{
    // Overwrites any TAVIK_RESOURCES already set before the hooks are installed.
    setenv("TAVIK_RESOURCES", TAVIK_BUILD_RESOURCES, 1);
    Mac_InstallTextHooks();
}
