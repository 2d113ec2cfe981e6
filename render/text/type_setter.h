// Lays a text out for one font inside a box: lines broken at words or
// characters, stopped at the box (optionally ending with an ellipsis), and
// aligned. Text is read as code page 1252, one byte per character, unless
// the UTF-8 setting is on (see setEncoding); all values are in points, y grows
// downwards.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "foundation/base.h"
#include "render/text/font.h"
#include "render/text/font_atlas.h"

namespace zv {

// A rectangle whose four values are all 0 is empty.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    bool empty() const { return x == 0 && y == 0 && width == 0 && height == 0; }
    bool operator==(const Rect&) const = default;
};

// The other one when one is empty, else the smallest rectangle holding both.
// Inline: the type setter takes one per record. A NaN side gives way to the
// other, as fmin and fmax do.
inline Rect Rect_Union(const Rect& a, const Rect& b)
{
    if (a.empty()) return b;
    if (b.empty()) return a;
    auto lower = [](float p, float q) { return q != q || p < q ? p : q; };
    auto upper = [](float p, float q) { return q != q || p > q ? p : q; };
    float x0 = lower(a.x, b.x), y0 = lower(a.y, b.y);
    float x1 = upper(a.x + a.width, b.x + b.width), y1 = upper(a.y + a.height, b.y + b.height);
    return {x0, y0, x1 - x0, y1 - y0};
}

enum : u32 {
    ALIGN_LEFT = 0, // also top
    ALIGN_CENTER = 1,
    ALIGN_RIGHT = 2, // also bottom
    TRUNCATE_NONE = 0,
    TRUNCATE_STOP = 1,
    TRUNCATE_ELLIPSIS = 2,
    LINEBREAK_NONE = 0,
    LINEBREAK_WORD = 1,
    LINEBREAK_CHAR = 2,
};

class TypeSetter {
public:
    struct Glyph {
        u32 codepoint = 0;
        u64 index = 0;                  // in the text; 0, 1, 2 within an ellipsis
        u64 line = 0;                   // its line span
        Rect rect;                      // pen before it, line top, advance plus kerning, line height
        float originX = 0, originY = 0; // pen at the baseline
        u8 visible = 0;
    };

    struct LineSpan {
        u64 begin = 0;
        u64 end = 0;
        Rect rect;
    };

    struct Result {
        std::vector<Glyph> glyphs;
        std::vector<Glyph> ellipsis;
        std::vector<LineSpan> lines;
        Rect bounds;
    };

    TypeSetter();
    TypeSetter(const TypeSetter& other);
    TypeSetter& operator=(const TypeSetter& other);
    ~TypeSetter();

    // Font loading errors of the host's font loader pass through.
    Result layout(std::string_view text);
    // The same into a result whose room is reused.
    void layout(std::string_view text, Result& result);
    // Lays out only the paragraphs text[from, to) (from starts one, to ends
    // one after its '\n' or at the end of the text) as they stand in the
    // whole text: their first line is numbered firstLine, its pen at
    // (box x, penY). Records and line spans keep their offsets in the text;
    // lines are aligned across, never up or down. False, with the result
    // unspecified, for an empty or misplaced range or when the box stops the
    // layout: then only a whole layout is right.
    bool layoutParagraphs(std::string_view text, u64 from, u64 to, u64 firstLine, float penY, Result& result);
    zvinternal::FontAtlas::Metrics fontMetrics();

    Font font() const;
    void setFont(const Font& font);
    Rect maxSize() const;
    void setMaxSize(const Rect& box);
    u32 horizontalAlignment() const;
    void setHorizontalAlignment(u32 value);
    u32 verticalAlignment() const;
    void setVerticalAlignment(u32 value);
    u32 truncationMode() const;
    void setTruncationMode(u32 value);
    u32 lineBreakMode() const;
    void setLineBreakMode(u32 value);
    // TEXT_ENCODING_CP1252 (the default), TEXT_ENCODING_UTF8 or
    // TEXT_ENCODING_UTF8_OR_CP1252 (chosen per text). In UTF-8 a
    // character's first byte carries its glyph and each further byte gets an
    // invisible record of width 0 at its right edge, so there is still one
    // record per byte; a byte that starts no valid sequence shows U+FFFD.
    u32 encoding() const;
    void setEncoding(u32 value);

    struct Impl;

private:
    std::shared_ptr<Impl> m_impl;
};

} // namespace zv
