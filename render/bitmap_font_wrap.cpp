// In-place word wrapping of bitmap-font text: spaces become line breaks while
// lines fit; otherwise a word is cut with the ellipsis byte and the rest of it
// hidden behind byte 31. All widths here are in font pixels.
#include <cstring>

#include "foundation/str.h"
#include "render/bitmap_font.h"
#include "render/bitmap_font_local.h"

i32 Font_WrapText(GFX_DRIVER* gfx, const BITMAPFONT* font, string* text, i32 width, i32 height)
{
    if (!font || !text || !text->text) return 0;
    u8* s = reinterpret_cast<u8*>(text->text);
    if (!s[0]) {
        text->SetLength(0);
        return 0;
    }
    i32 shift = Font_Shift(font);
    i64 W = i64(width) << shift, Hmax = i64(height) << shift;
    i64 E = Font_Advance(font, BITMAPFONT_ELLIPSIS);
    i64 h = font->height;
    i32 tab = Font_TabWidth(font);
    i64 widest = 0;
    i32 i = 0;
    i64 lines = 0;
    for (;;) {
        i64 top = lines * h;
        if (top + h > Hmax) {
            // No room for this line: the text ends where it would start.
            if (i > 0 && s[i - 1] == '\n')
                s[i - 1] = 0;
            else
                s[i] = 0;
            break;
        }
        i32 lineStart = i, lastSpace = -1;
        i64 pen = 0;
        bool atEnd = false, nextLine = false;
        while (!nextLine) {
            u8 c = s[i];
            if (!c) {
                atEnd = true;
                break;
            }
            if (c == '\n') {
                i++;
                break;
            }
            i64 advance = c == '\t' ? (tab > 0 ? tab - pen % tab : 0) : Font_Advance(font, c);
            if (c == ' ' || c == '\t') lastSpace = i;
            pen += advance;
            if (pen <= W) {
                if (pen > widest) widest = pen;
                i++;
                continue;
            }
            if (lastSpace >= lineStart && top + 2 * h <= Hmax) {
                // Break at the last space or tab.
                s[lastSpace] = '\n';
                i = lastSpace + 1;
                break;
            }
            // Cut the word: step back until the ellipsis fits.
            i32 k = i;
            if (pen > W - E && i > lineStart) {
                for (k = i - 1;; k--) {
                    pen -= Font_Advance(font, s[k]);
                    if (pen <= W - E || k == lineStart) break;
                }
            }
            s[k] = BITMAPFONT_ELLIPSIS;
            if (pen + E > widest) widest = pen + E;
            for (i = k + 1; s[i] && s[i] != ' ' && s[i] != '\n'; i++) s[i] = BITMAPFONT_HIDDEN;
            if (!s[i]) {
                atEnd = true;
                break;
            }
            s[i] = '\n';
            i++;
            nextLine = true;
        }
        if (atEnd) break;
        lines++;
    }
    text->SetLength(i32(strlen(text->text)));
    return i32(widest);
}
