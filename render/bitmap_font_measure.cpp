// Bitmap-font measuring, character widths, hit tests and the font check.
#include <cstring>

#include "render/bitmap_font.h"
#include "render/bitmap_font_local.h"

// Accepts the block only when every glyph with a nonzero image lies fully within the bytes after
// the header (size minus BITMAPFONT_IMAGES). On success it writes into the block: the check mark
// and size go into reserved, and the driver cache is cleared.
BITMAPFONT* Font_Validate(void* data, u32 size)
{
    if (!data || size < BITMAPFONT_IMAGES) return nullptr;
    BITMAPFONT* font = static_cast<BITMAPFONT*>(data);
    // Bytes per image pixel from the widths in the format's hex digits.
    u32 f = font->pixelFormat;
    // Sums four 4-bit width fields and rounds up to whole bytes: 0x4444 gives 16 bits, so 2 bytes,
    // and 0x8888 gives 4 bytes. A format of 0 counts as 2 bytes.
    u32 bits = ((f >> 12) & 15) + ((f >> 8) & 15) + ((f >> 4) & 15) + (f & 15);
    u64 bytesPerPixel = bits ? (bits + 7) / 8 : 2;
    u64 images = size - BITMAPFONT_IMAGES;
    for (const BITMAPGLYPH& g : font->glyphs) {
        // The offset is a 24-bit little-endian value built from three bytes.
        u64 offset = u64(g.imageOffset[0]) | (u64(g.imageOffset[1]) << 8) | (u64(g.imageOffset[2]) << 16);
        u64 bytes = u64(g.imageWidth) * g.imageHeight * bytesPerPixel;
        // Glyphs with an empty image skip the bound check, so their offset is not limited.
        if (bytes && offset + bytes > images) return nullptr;
    }
    const u32 mark[2] = {BITMAPFONT_CHECKED, size};
    // Copied as bytes, so no alignment of reserved is assumed.
    std::memcpy(font->reserved, mark, sizeof mark);
    std::memset(font->driverCache, 0, sizeof font->driverCache);
    return font;
}

u32 Font_CheckedSize(const BITMAPFONT* font)
{
    u32 mark[2];
    std::memcpy(mark, font->reserved, sizeof mark);
    // Returns 0 for a block that never passed Font_Validate or whose mark was overwritten.
    return mark[0] == BITMAPFONT_CHECKED ? mark[1] : 0;
}

// A single hook serves every font; Font_ReleaseTexture does nothing until one is set.
static void (*textureRelease)(BITMAPFONT*) = nullptr;

void Font_SetTextureRelease(void (*release)(BITMAPFONT* font)) { textureRelease = release; }

void Font_ReleaseTexture(BITMAPFONT* font)
{
    if (font && textureRelease) textureRelease(font);
}

i32 Font_LineHeightRaw(const BITMAPFONT* font)
{
    // The descender of 'g' (its offsetY plus image height) can make a line deeper than
    // font->height.
    const BITMAPGLYPH& g = font->glyphs['g' - BITMAPFONT_FIRST_CODE];
    i32 bottom = i32(g.offsetY) + g.imageHeight;
    return bottom > font->height ? bottom : font->height;
}

i32 Font_TabAdvance(const BITMAPFONT* font, i32 pen, i32 shift)
{
    // The tab width is scaled to logical pixels before taking the distance to the next stop: t =
    // 32 and pen = 40 give 24.
    i32 t = Font_TabWidth(font) >> shift;
    if (t <= 0) return 0; // a font without a usable tab width: tabs do not move
    return t - pen % t;
}

// Sums advances in font pixels and shifts only the final widest line, so rounding happens once.
// count < 0 means stop at NUL. The height counts every line, including an empty one after a
// trailing newline.
i32 Font_MeasureText(GFX_DRIVER* gfx, const BITMAPFONT* font, FONTSIZE* size, const char* text, i32 count, i32 flags)
{
    if (!font) {
        if (size) *size = {0, 0};
        return 0;
    }
    i32 shift = Font_Shift(font);
    i32 lineHeight = Font_LineHeightRaw(font) >> shift;
    i32 tab = Font_TabWidth(font);
    const u8* s = reinterpret_cast<const u8*>(text);
    i32 widest = 0, pen = 0, lines = 1;
    for (i32 i = 0; s && (count < 0 || i < count) && s[i]; i++) {
        u8 c = s[i];
        if (c == '\n') {
            if (pen > widest) widest = pen;
            pen = 0;
            lines++;
        } else if (c == '\t') {
            // Tab stops here are in font pixels, before the shift, unlike Font_HitTestText, which
            // works after it.
            if (tab > 0) pen += tab - pen % tab;
        } else if (c == '&' && (flags & FONT_MNEMONIC)) {
            // not measured
        } else if (c >= BITMAPFONT_FIRST_CODE) {
            pen += Font_Advance(font, c);
        }
    }
    if (pen > widest) widest = pen;
    widest >>= shift;
    if (size) *size = {widest, lines * lineHeight};
    return widest;
}

i32 Font_GetCharWidth(GFX_DRIVER* gfx, const BITMAPFONT* font, i32 code)
{
    if (!font) return 0;
    // Wraps to a byte and reads it signed, so a code just below the first glyph (difference 255)
    // or 128 or more above it becomes negative and yields 0.
    i8 index = i8(u8(code - BITMAPFONT_FIRST_CODE));
    if (index < 0) return 0;
    return font->glyphs[index].advance >> Font_Shift(font);
}

i32 Font_GetLineHeight(GFX_DRIVER* gfx, const BITMAPFONT* font)
{
    return font ? Font_LineHeightRaw(font) >> Font_Shift(font) : 0;
}

i32 Font_HitTestText(GFX_DRIVER* gfx, i32 x, i32 y, const BITMAPFONT* font, const char* text, i32 count)
{
    if (!font || !text) return 0;
    const u8* s = reinterpret_cast<const u8*>(text);
    i32 shift = Font_Shift(font);
    // Rows use font->height, not Font_LineHeightRaw, so a row here can be shorter than
    // Font_GetLineHeight reports.
    i32 lineHeight = font->height >> shift;
    auto more = [count](i32 i) { return count < 0 || i < count; };
    // Find the line.
    i32 i = 0, top = 0, lineStart = 0;
    // A y in (top, top + lineHeight] belongs to the current row. If the text ends before the row
    // containing y, the end index is returned.
    while (y > top + lineHeight) {
        for (;;) {
            if (!more(i)) return 0;
            if (!s[i]) return i;
            if (s[i++] == '\n') break;
        }
        top += lineHeight;
        lineStart = i;
    }
    if (y <= top) return 0;
    if (x < 1) return lineStart;
    // Find the byte whose halves enclose x.
    i32 pen = 0, prevAdvance = 0;
    for (i = lineStart;; i++) {
        if (!more(i)) return count;
        u8 c = s[i];
        if (!c || c == '\n') return i;
        i32 advance = c == '\t' ? Font_TabAdvance(font, pen, shift)
                                : (c >= BITMAPFONT_FIRST_CODE ? Font_Advance(font, c) >> shift : 0);
        // Byte i is hit when x is past half the previous advance and up to half this one, rounded
        // up. With pen 8, previous advance 8 and advance 6, that is 4 < x ≤ 11.
        if (pen - prevAdvance / 2 < x && x <= pen + (advance + 1) / 2) return i;
        pen += advance;
        prevAdvance = advance;
    }
}
