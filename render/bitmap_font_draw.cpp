// Drawing bitmap-font text through the driver's glyph slot: colour escapes,
// tabs, new lines, alignment in a rectangle and mnemonic underlines.
#include "render/bitmap_font.h"
#include "render/bitmap_font_local.h"

// Colours of escapes 1 to 6. Index 0 is not read by the drawing loops here, and entry 7 is
// overwritten with the colour of each drawing call.
COLOR Font_TextColors[8] = {0, 0x808080, 0x000000, 0x404040, 0x800000, 0x005000, 0x000080, 0};

static i32 DrawGlyph(GFX_DRIVER* gfx, i32 x, i32 y, BITMAPFONT* font, u8 c, COLOR color)
{
    // Without a glyph slot in the driver nothing is drawn and the pen does not move.
    return gfx->DrawBitmapFontText ? gfx->DrawBitmapFontText(x, y, font, c, color) : 0;
}

static void Underline(GFX_DRIVER* gfx, i32 x, i32 y, i32 width, COLOR color)
{
    if (gfx->FillRect && width > 0) gfx->FillRect(x, y, width, 1, color);
}

// Draws from (x, *y); leaves the last line's y in *y and returns the widest
// line in *widest and the pen at the end.
static i32 DrawRun(GFX_DRIVER* gfx, i32 x, i32* y, BITMAPFONT* font, COLOR color, const char* text, i32 count,
                   i32* widest)
{
    Font_TextColors[7] = color;
    // Line height and tab stops are in logical pixels, that is, font pixels shifted right by the
    // font's scale shift.
    i32 shift = Font_Shift(font), lineHeight = Font_LineHeightRaw(font) >> shift;
    const u8* s = reinterpret_cast<const u8*>(text);
    i32 pen = x, maxWidth = 0;
    COLOR current = color;
    // A negative count draws up to the terminating zero, and a zero byte ends the run even inside
    // count.
    for (i32 i = 0; (count < 0 || i < count) && s[i]; i++) {
        u8 c = s[i];
        // Codes 1 to 7 switch the colour for the rest of the run, across new lines. Other codes
        // below 32, apart from tab and new line, are skipped.
        if (c >= 1 && c <= 7) {
            current = Font_TextColors[c];
        } else if (c == '\t') {
            // Tabs advance relative to the run's starting x.
            pen += Font_TabAdvance(font, pen - x, shift);
        } else if (c == '\n') {
            if (pen - x > maxWidth) maxWidth = pen - x;
            pen = x;
            *y += lineHeight;
        } else if (c >= BITMAPFONT_FIRST_CODE) {
            pen += DrawGlyph(gfx, pen, *y, font, c, current);
        }
    }
    if (pen - x > maxWidth) maxWidth = pen - x;
    *widest = maxWidth;
    return pen;
}

i32 Font_DrawText(GFX_DRIVER* gfx, i32 x, i32 y, BITMAPFONT* font, COLOR color, const char* text, i32 count)
{
    // Returns the widest line's width, or 0 for empty input or a zero count.
    if (!gfx || !font || !text || !count || !text[0]) return 0;
    i32 widest = 0;
    DrawRun(gfx, x, &y, font, color, text, count, &widest);
    return widest;
}

i32 Font_DrawTextAt(GFX_DRIVER* gfx, i32 x, i32* y, BITMAPFONT* font, COLOR color, const char* text, i32 count)
{
    if (!gfx || !font || !text || !y || !count || !text[0]) return 0;
    i32 widest = 0;
    // Returns the pen x after the last character and leaves *y on the last line, so a caller can
    // continue the text where it stopped.
    return DrawRun(gfx, x, y, font, color, text, count, &widest);
}

// Length of the line starting at s (up to a new line or the end).
static i32 LineLength(const char* s)
{
    i32 n = 0;
    while (s[n] && s[n] != '\n') n++;
    return n;
}

// inset keeps right-aligned drawn text one pixel from the right edge; caret positions do not use
// it. Example: rect x 10, width 100, text 40 wide gives 69 right-aligned when drawing, 70 for a
// caret, and 40 when centred.
static i32 AlignedX(const GFXRECT& rect, i32 width, i32 flags, bool inset)
{
    switch (flags & FONT_ALIGN_HMASK) {
    case FONT_ALIGN_RIGHT: return rect.x + rect.width - width - (inset ? 1 : 0);
    case FONT_ALIGN_HCENTER: return rect.x + (rect.width - width) / 2;
    default: return rect.x;
    }
}

// Vertical alignment uses the height of the whole text (count -1), so all lines of a multi-line
// text shift together.
static i32 AlignedTop(GFX_DRIVER* gfx, const GFXRECT& rect, const BITMAPFONT* font, const char* text, i32 flags)
{
    FONTSIZE size = {};
    Font_MeasureText(gfx, font, &size, text, -1, flags);
    switch (flags & FONT_ALIGN_VMASK) {
    case FONT_ALIGN_VCENTER: return rect.y + (rect.height - size.height) / 2;
    case FONT_ALIGN_BOTTOM: return rect.y + rect.height - size.height;
    default: return rect.y;
    }
}

void Font_DrawTextInRect(GFX_DRIVER* gfx, const GFXRECT* rect, BITMAPFONT* font, COLOR color, const char* text,
                         i32 flags)
{
    if (!gfx || !rect || !font || !text) return;
    Font_TextColors[7] = color;
    i32 shift = Font_Shift(font), lineHeight = Font_LineHeightRaw(font) >> shift;
    i32 y = AlignedTop(gfx, *rect, font, text, flags);
    bool mnemonic = (flags & FONT_MNEMONIC) != 0;
    COLOR current = color;
    const char* line = text;
    for (;;) {
        // Each line is measured and aligned on its own, while the colour chosen by escapes carries
        // over to the next line.
        i32 n = LineLength(line);
        i32 width = Font_MeasureText(gfx, font, nullptr, line, n, flags);
        i32 x = AlignedX(*rect, width, flags, true);
        i32 pen = x;
        const u8* s = reinterpret_cast<const u8*>(line);
        for (i32 i = 0; i < n; i++) {
            u8 c = s[i];
            if (c >= 1 && c <= 7) {
                current = Font_TextColors[c];
            } else if (c == '\t') {
                pen += Font_TabAdvance(font, pen - x, shift);
            } else if (c == '&' && mnemonic) {
                while (i + 1 < n && s[i + 1] == '&') i++;
                // With mnemonics on, a run of '&' is skipped, and the printable character after it
                // is drawn with an underline as wide as its image's right edge in logical pixels.
                // A run at the end of a line draws nothing.
                if (i + 1 < n && s[i + 1] >= BITMAPFONT_FIRST_CODE) {
                    u8 g = s[++i];
                    const BITMAPGLYPH& glyph = font->glyphs[g - BITMAPFONT_FIRST_CODE];
                    i32 advance = DrawGlyph(gfx, pen, y, font, g, current);
                    // Underlines keep the call's colour whatever the escapes chose.
                    Underline(gfx, pen, y + lineHeight - 1, (i32(glyph.offsetX) + glyph.imageWidth) >> shift, color);
                    pen += advance;
                }
            } else if (c >= BITMAPFONT_FIRST_CODE) {
                pen += DrawGlyph(gfx, pen, y, font, c, current);
            }
        }
        // FONT_UNDERLINE underlines the whole line on its last pixel row, starting one pixel in.
        if (flags & FONT_UNDERLINE) Underline(gfx, x + 1, y + lineHeight - 1, width - 1, color);
        // The text ends at a zero after the line; otherwise the new line character is stepped
        // over.
        if (!line[n]) break;
        line += n + 1;
        y += lineHeight;
    }
}

void Font_DrawTextInRectV(GFX_DRIVER* gfx, GFXRECT rect, BITMAPFONT* font, COLOR color, const char* text, i32 flags)
{
    Font_DrawTextInRect(gfx, &rect, font, color, text, flags);
}

i32 Font_GetCharPosition(GFX_DRIVER* gfx, const GFXRECT* rect, const BITMAPFONT* font, const char* text, i32 index,
                         i32 flags, i32* outX, i32* outY)
{
    if (!gfx || !rect || !font || !text || !outX || !outY) return 0;
    i32 shift = Font_Shift(font), lineHeight = Font_LineHeightRaw(font) >> shift;
    i32 y = AlignedTop(gfx, *rect, font, text, flags);
    bool mnemonic = (flags & FONT_MNEMONIC) != 0;
    const char* line = text;
    for (;;) {
        i32 n = LineLength(line);
        i32 start = i32(line - text);
        bool last = !line[n];
        // Picks the line that holds index, or the last line when index lies beyond the text. It is
        // walked with the same advances as drawing, where colour escapes and a mnemonic '&' take
        // no width. In "ab\ncd", index 2 is the end of the first line and index 4 falls after 'c'
        // on the second.
        if (index <= start + n || last) {
            i32 width = Font_MeasureText(gfx, font, nullptr, line, n, flags);
            i32 x = AlignedX(*rect, width, flags, false);
            i32 pen = x;
            const u8* s = reinterpret_cast<const u8*>(line);
            for (i32 i = 0; i < n && start + i < index; i++) {
                u8 c = s[i];
                if (c == '\t')
                    pen += Font_TabAdvance(font, pen - x, shift);
                else if (c == '&' && mnemonic)
                    continue;
                else if (c >= BITMAPFONT_FIRST_CODE)
                    pen += Font_Advance(font, c) >> shift;
            }
            *outX = pen;
            *outY = y;
            // Returns 1 whenever all inputs are non-null; the x comes from AlignedX without the
            // one-pixel inset.
            return 1;
        }
        line += n + 1;
        y += lineHeight;
    }
}
