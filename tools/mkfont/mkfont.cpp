// mkfont: renders a TrueType regular and bold face with FreeType into the
// bitmap-font files of the older text path, "tahoma_<size>_<style>" and
// "tahoma@2x_<size>_<style>" (style 0 regular, 1 bold), for each size given.
// Glyph images are 8-bit coverage (pixel format 0x8000), codes 32..255 read
// as code page 1252. Every file is checked with Font_Validate before it is
// written.
//
//   mkfont regular.ttf bold.ttf out-folder size...
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "render/bitmap_font.h"
#include "render/text/string_decoder.h"

namespace {

// Clamps to [lo, hi] before the narrowing casts below, so out-of-range metrics saturate instead of
// wrapping: a bitmap_left of -200 stored as i8 becomes -128.
int Clamp(long v, long lo, long hi) { return int(v < lo ? lo : v > hi ? hi : v); }

// One font file at a pixel size; empty on a FreeType failure.
std::vector<u8> Render(FT_Face face, u32 size, u32 shift)
{
    // Shift 0 renders the 1x file and shift 1 doubles the pixel size for the @2x file, so size 12
    // renders at 24 pixels.
    u32 pixels = size << shift;
    if (FT_Set_Pixel_Sizes(face, 0, pixels)) return {};
    const FT_Size_Metrics& m = face->size->metrics;
    // FreeType metrics are 26.6 fixed point; adding 63 before the shift rounds up to whole pixels,
    // e.g. 1000 (15.625 px) gives 16.
    long ascender = (m.ascender + 63) >> 6;
    // The first BITMAPFONT_IMAGES bytes hold the header and glyph table, written after the loop;
    // glyph images are appended behind them.
    std::vector<u8> file(BITMAPFONT_IMAGES, 0);
    std::vector<u8> images;
    // Entries for skipped codes stay all zero.
    BITMAPGLYPH glyphs[BITMAPFONT_GLYPHS] = {};
    u32 cellWidth = 0;
    for (u32 i = 0; i < BITMAPFONT_GLYPHS; i++) {
        u32 code = i + BITMAPFONT_FIRST_CODE;
        u32 unicode = StringDecoder_Cp1252(u8(code));
        BITMAPGLYPH& g = glyphs[i];
        // A code the decoder maps to U+FFFD gets index 0 and is skipped like a glyph the face
        // lacks.
        u32 index = unicode == 0xFFFD ? 0 : FT_Get_Char_Index(face, unicode);
        // A missing glyph or a load failure leaves its entry zeroed rather than failing the whole
        // font.
        if (!index || FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL)) continue;
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& b = slot->bitmap;
        // Only 8-bit gray bitmaps are copied; another pixel mode gives width 0, hence rows 0 and
        // no image bytes, though offsets and advance are still stored. Both sizes are capped at
        // 255 to fit the u8 fields.
        u32 width = b.pixel_mode == FT_PIXEL_MODE_GRAY ? (b.width < 255 ? b.width : 255) : 0;
        u32 rows = width ? (b.rows < 255 ? b.rows : 255) : 0;
        // The offset counts from the start of the image area and is taken before this glyph's rows
        // are appended.
        u32 offset = u32(images.size());
        g.offsetX = i8(Clamp(slot->bitmap_left, -128, 127));
        // Measured down from the top of the cell: with ascender 16 and bitmap_top 12 the image
        // starts 4 rows down.
        g.offsetY = i8(Clamp(ascender - slot->bitmap_top, -128, 127));
        g.imageWidth = u8(width);
        g.imageHeight = u8(rows);
        // The advance is in 26.6; adding 32 rounds to the nearest pixel, e.g. 656 (10.25 px) gives
        // 10.
        g.advance = u8(Clamp((slot->advance.x + 32) >> 6, 0, 255));
        // The offset is stored as three little-endian bytes, which is why the image area is
        // limited below.
        g.imageOffset[0] = u8(offset);
        g.imageOffset[1] = u8(offset >> 8);
        g.imageOffset[2] = u8(offset >> 16);
        for (u32 r = 0; r < rows; r++) {
            // pitch is the row stride in bytes and can differ from width, so each row is addressed
            // by pitch and only width bytes are copied, packing images tightly.
            const u8* src = b.buffer + long(r) * b.pitch;
            images.insert(images.end(), src, src + width);
        }
        if (width > cellWidth) cellWidth = width;
    }
    // An image area of 2^24 bytes or more cannot be addressed by three-byte offsets; the empty
    // result makes Write report the failure.
    if (images.size() >= (1u << 24)) return {};
    // The header is filled in place before the insert below, which may reallocate and move file's
    // data.
    BITMAPFONT* font = reinterpret_cast<BITMAPFONT*>(file.data());
    font->cellWidth = u16(cellWidth);
    // Line height is rounded up the same way as the ascender.
    font->height = u16((m.height + 63) >> 6);
    font->pixelFormat = 0x8000;
    font->scaleShift = u16(shift);
    memcpy(font->glyphs, glyphs, sizeof glyphs);
    file.insert(file.end(), images.begin(), images.end());
    return file;
}

bool Write(const std::string& path, std::vector<u8>& file)
{
    // An empty render and a font failing validation are both refused before any file is opened.
    if (file.empty() || !Font_Validate(file.data(), u32(file.size()))) {
        fprintf(stderr, "mkfont: could not make a valid font for %s\n", path.c_str());
        return false;
    }
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) {
        fprintf(stderr, "mkfont: cannot write %s\n", path.c_str());
        return false;
    }
    bool ok = fwrite(file.data(), 1, file.size(), f) == file.size();
    // fclose is checked too because it can flush buffered data and fail; either failure reports
    // the write.
    ok = fclose(f) == 0 && ok;
    if (!ok) fprintf(stderr, "mkfont: cannot write %s\n", path.c_str());
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    // At least one size must follow the two font paths and the folder.
    if (argc < 5) {
        fprintf(stderr, "usage: mkfont regular.ttf bold.ttf out-folder size...\n");
        return 2;
    }
    FT_Library library;
    if (FT_Init_FreeType(&library)) {
        fprintf(stderr, "mkfont: FreeType cannot start\n");
        return 1;
    }
    int status = 0;
    FT_Face faces[2] = {nullptr, nullptr};
    // Style 0 comes from argv[1] and style 1 from argv[2]; the Unicode charmap is needed because
    // glyphs are looked up by the decoder's code points. Both opens are tried, and any failure
    // skips the size loop.
    for (int style = 0; style < 2; style++)
        if (FT_New_Face(library, argv[1 + style], 0, &faces[style]) ||
            FT_Select_Charmap(faces[style], FT_ENCODING_UNICODE)) {
            fprintf(stderr, "mkfont: cannot open %s\n", argv[1 + style]);
            status = 1;
        }
    // The loop stops at the first failure; files already written are left in place.
    for (int a = 4; a < argc && status == 0; a++) {
        char* end = nullptr;
        long size = strtol(argv[a], &end, 10);
        // Rejects trailing text such as "12px", and an empty argument, which parses as 0.
        if (!end || *end || size < 1 || size > 200) {
            fprintf(stderr, "mkfont: size %s is not between 1 and 200\n", argv[a]);
            status = 2;
            break;
        }
        // Each size writes four files, e.g. size 11: tahoma_11_0, tahoma@2x_11_0, tahoma_11_1 and
        // tahoma@2x_11_1.
        for (int style = 0; style < 2 && status == 0; style++)
            for (u32 shift = 0; shift < 2 && status == 0; shift++) {
                std::vector<u8> file = Render(faces[style], u32(size), shift);
                std::string path = std::string(argv[3]) + (shift ? "/tahoma@2x_" : "/tahoma_") + std::to_string(size) +
                                   "_" + std::to_string(style);
                if (!Write(path, file)) status = 1;
            }
    }
    // Slots left null are skipped.
    for (FT_Face face : faces)
        if (face) FT_Done_Face(face);
    FT_Done_FreeType(library);
    return status;
}
