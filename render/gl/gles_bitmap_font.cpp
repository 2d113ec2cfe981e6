// Slot 38: one character of a bitmap font, drawn from a 16 x 16 grid texture
// made from the whole font when its first character is drawn. The texture
// record sits in the font block's driver field; Font_ReleaseTexture frees it.
// Only blocks that passed Font_Validate are converted, since the conversion
// reads glyph images by their offsets.
#include <cstring>

#include "render/bitmap_font_local.h"
#include "render/gl/gles_local.h"

// Smallest power of two not below v: 5 gives 8, 8 stays 8, and 0 gives 1.
static u32 RoundUp(u32 v)
{
    u32 p = 1;
    while (p < v) p <<= 1;
    return p;
}

// Bytes per image pixel, as Font_Validate counts them.
static u32 BytesPerPixel(u32 format)
{
    // Each of the format's four nibbles is read as a bit count: 0x3454 sums 3+4+5+4 = 16 bits, so
    // 2 bytes, and 0x8000 gives 8 bits, so 1 byte. A format whose nibbles are all zero counts as 2
    // bytes.
    u32 bits = ((format >> 12) & 15) + ((format >> 8) & 15) + ((format >> 4) & 15) + (format & 15);
    return bits ? (bits + 7) / 8 : 2;
}

// Writes one RGBA pixel from a source pixel of 1, 2 or 3 bytes, or reads 4 bytes for any other
// size.
static void DecodePixel(u32 format, u32 bpp, const u8* src, u8* out)
{
    if (bpp == 1) {
        u8 v = src[0];
        // 0x8000 fonts keep their coverage in every channel (they blend by
        // source colour); the others are white with the coverage as alpha.
        u8 c = format == 0x8000 ? v : 255;
        out[0] = out[1] = out[2] = c;
        out[3] = v;
    } else if (bpp == 2) {
        u16 v;
        std::memcpy(&v, src, 2);
        if (format == 0x3454) {
            // The layout, high bits first, is 3 alpha, 4 red, 5 green and 4 blue. Each field is
            // widened to 8 bits so that its maximum becomes 255: red 15 x 17 = 255, green 31 gives
            // 248 | 7 = 255, and alpha 7 gives 224 | 28 | 3 = 255.
            u32 a3 = v >> 13, r4 = (v >> 9) & 15, g5 = (v >> 4) & 31, b4 = v & 15;
            out[0] = u8(r4 * 17);
            out[1] = u8((g5 << 3) | (g5 >> 2));
            out[2] = u8(b4 * 17);
            out[3] = u8((a3 << 5) | (a3 << 2) | (a3 >> 1));
        } else {
            // Other 2-byte formats are read as 5-6-5 red, green and blue and are fully opaque; a
            // green of 63 gives 252 | 3 = 255.
            u32 r5 = v >> 11, g6 = (v >> 5) & 63, b5 = v & 31;
            out[0] = u8((r5 << 3) | (r5 >> 2));
            out[1] = u8((g6 << 2) | (g6 >> 4));
            out[2] = u8((b5 << 3) | (b5 >> 2));
            out[3] = 255;
        }
    } else if (bpp == 3) {
        out[0] = src[0];
        out[1] = src[1];
        out[2] = src[2];
        out[3] = 255;
    } else {
        u32 v;
        // The word is read in native byte order, with alpha from bits 24-31, red from 16-23, green
        // from 8-15 and blue from 0-7.
        std::memcpy(&v, src, 4);
        out[0] = u8(v >> 16);
        out[1] = u8(v >> 8);
        out[2] = u8(v);
        out[3] = u8(v >> 24);
    }
}

bool Gles_ConvertBitmapFont(const BITMAPFONT* font, u32 size, GLES_FONTGRID* grid)
{
    if (!font || size < BITMAPFONT_IMAGES || !grid) return false;
    // The cell is sized by the largest image of any glyph. Glyphs without images do not count, and
    // a font that has none fails.
    u32 maxW = 0, maxH = 0;
    for (const BITMAPGLYPH& g : font->glyphs) {
        if (!g.imageWidth || !g.imageHeight) continue;
        if (g.imageWidth > maxW) maxW = g.imageWidth;
        if (g.imageHeight > maxH) maxH = g.imageHeight;
    }
    if (!maxW || !maxH) return false;
    grid->cellWidth = RoundUp(maxW);
    grid->cellHeight = RoundUp(maxH);
    grid->width = grid->cellWidth * 16;
    grid->height = grid->cellHeight * 16;
    // The grid is zero-filled so that the part of each cell outside its image, and the cells of
    // glyphs with no image, stay transparent.
    grid->rgba.assign(size_t(grid->width) * grid->height * 4, 0);
    u32 format = font->pixelFormat, bpp = BytesPerPixel(format);
    const u8* images = reinterpret_cast<const u8*>(font) + BITMAPFONT_IMAGES;
    u64 available = size - BITMAPFONT_IMAGES;
    for (u32 i = 0; i < BITMAPFONT_GLYPHS; i++) {
        const BITMAPGLYPH& g = font->glyphs[i];
        // Offsets are 24-bit, least significant byte first, and are counted from the start of the
        // image area.
        u64 offset = u64(g.imageOffset[0]) | (u64(g.imageOffset[1]) << 8) | (u64(g.imageOffset[2]) << 16);
        u64 bytes = u64(g.imageWidth) * g.imageHeight * bpp;
        // Font_Validate has checked this; a block that was not checked is
        // still never read outside.
        if (!bytes || offset + bytes > available) continue;
        u32 code = i + BITMAPFONT_FIRST_CODE;
        // Example: code 65 with 8 x 16 cells goes to column 1, row 4, which is pixel (8, 64) of a
        // 128 x 256 grid. Each image is copied into the top-left corner of its cell.
        u32 cx = (code % 16) * grid->cellWidth, cy = (code / 16) * grid->cellHeight;
        const u8* src = images + offset;
        for (u32 y = 0; y < g.imageHeight; y++) {
            u8* row = grid->rgba.data() + (size_t(cy + y) * grid->width + cx) * 4;
            // src advances by the pixel size after every pixel, so image rows are read packed,
            // with no padding.
            for (u32 x = 0; x < g.imageWidth; x++, src += bpp) DecodePixel(format, bpp, src, row + x * 4);
        }
    }
    return true;
}

static GLES_TEXTURE* FontTexture(const BITMAPFONT* font)
{
    GLES_TEXTURE* t;
    // The pointer is kept as raw bytes in the block's driver field, and memcpy reads it without
    // needing alignment.
    std::memcpy(&t, font->driverCache, sizeof t);
    return t;
}

static void ReleaseFontTexture(BITMAPFONT* font)
{
    GLES_TEXTURE* t = FontTexture(font);
    // The field is cleared before the record is released, so the font never keeps a pointer to a
    // released texture.
    std::memset(font->driverCache, 0, sizeof font->driverCache);
    Gles_ReleaseTexture(t);
}

static GLES_TEXTURE* MakeFontTexture(GLES_CONTEXT* c, BITMAPFONT* font)
{
    GLES_FONTGRID grid;
    u32 size = Font_CheckedSize(font);
    // When Font_CheckedSize gives 0, no conversion is tried and the caller draws nothing.
    if (!size || !Gles_ConvertBitmapFont(font, size, &grid)) return nullptr;
    i32 max = Gles_MaxTextureSize();
    // A grid larger than GL reports it can hold is refused; a maximum below 1 skips this test.
    if (max >= 1 && (grid.width > u32(max) || grid.height > u32(max))) return nullptr;
    GLuint name = 0;
    Gl.GenTextures(1, &name);
    if (!name) return nullptr;
    GLES_TEXTURE* t = static_cast<GLES_TEXTURE*>(std::calloc(1, sizeof(GLES_TEXTURE)));
    if (!t) {
        Gl.DeleteTextures(1, &name);
        return nullptr;
    }
    t->texture = name;
    t->context = c;
    t->width = grid.width;
    t->height = grid.height;
    Gles_BindTexture(c, name);
    // Nearest filtering keeps pixels of neighbouring cells from bleeding into a glyph.
    Gles_SetFilters(t, GL_NEAREST, GL_NEAREST);
    // RGBA rows are whole multiples of 4 bytes, so an alignment of 4 adds no padding.
    Gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
    Gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, GLsizei(grid.width), GLsizei(grid.height), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                  grid.rgba.data());
    // The pointer is stored only after a successful upload. After any earlier failure the field
    // stays empty, and the font's next character converts the font again.
    std::memcpy(font->driverCache, &t, sizeof t);
    return t;
}

static int DrawBitmapFontText(int x, int y, BITMAPFONT* font, int code, COLOR color)
{
    // Codes outside BITMAPFONT_FIRST_CODE..255 advance nothing.
    if (!font || code < int(BITMAPFONT_FIRST_CODE) || code > 255) return 0;
    const BITMAPGLYPH& g = font->glyphs[code - BITMAPFONT_FIRST_CODE];
    i32 shift = Font_Shift(font);
    // Advances and offsets are stored at a larger size and shifted down by Font_Shift; a shift of
    // 1 halves them.
    int advance = g.advance >> shift;
    GLES_CONTEXT* c = Gles_Current();
    // Spaces, glyphs without images, and calls with no current context still return the advance,
    // so the text keeps moving.
    if (code == ' ' || !c || !g.imageWidth || !g.imageHeight) return advance;
    GLES_TEXTURE* t = FontTexture(font);
    if (!t) t = MakeFontTexture(c, font);
    if (!t) return advance;
    float rgba[4];
    Gles_FlatColor(color, true, rgba);
    // A colour whose top two bits are 2 adds to the destination (destination factor one) instead
    // of covering it.
    u32 dest = (color >> 30) == 2 ? GL_ONE : 0;
    // 0x8000 fonts keep their coverage in the colour channels, so they blend by source colour; all
    // other fonts blend by alpha.
    if (font->pixelFormat == 0x8000)
        Gles_SetBlend(c, true, GL_SRC_COLOR, dest ? dest : GL_ONE_MINUS_SRC_COLOR);
    else
        Gles_SetBlend(c, true, GL_SRC_ALPHA, dest ? dest : GL_ONE_MINUS_SRC_ALPHA);
    GLES_PROGRAM* p = Gles_PrepareProgram(c, true, rgba);
    Gles_BindTexture(c, t->texture);
    Gles_SetWrap(t, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE);
    u32 cellW = t->width / 16, cellH = t->height / 16;
    // Example: for code 65 with 8-pixel cells in a 128-wide texture, u runs from 8/128 = 0.0625 to
    // 0.125.
    float u0 = float((code % 16) * cellW) / float(t->width), v0 = float((code / 16) * cellH) / float(t->height);
    float uv[4] = {u0, v0, u0 + float(cellW) / float(t->width), v0 + float(cellH) / float(t->height)};
    float x0 = float(x + Gfx_Driver.context.originX) + float(g.offsetX >> shift);
    float y0 = float(y + Gfx_Driver.context.originY) + float(g.offsetY >> shift);
    // The whole cell is drawn, with its empty part transparent, and it is scaled down by the same
    // shift as the advance.
    Gles_DrawQuad(p, x0, y0, x0 + float(cellW >> shift), y0 + float(cellH >> shift), uv);
    return advance;
}

void Gles_InstallFontSlot(GFX_DRIVER* d)
{
    d->DrawBitmapFontText = DrawBitmapFontText;
    // This lets the font code free the texture record kept in a block's driver field.
    Font_SetTextureRelease(ReleaseFontTexture);
}
