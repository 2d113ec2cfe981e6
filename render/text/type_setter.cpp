/*
 * Lays out text in one font inside a box and writes one glyph record per byte of text, with lines
 * and words kept as index ranges over those records. Each TypeSetter copy gets its own Impl. A
 * layout first calls begin, which reloads the atlas if the font changed and resets the per-layout
 * caches. Then run walks the characters, wrapping lines through wrap and stopping when stops says
 * so. Last, the open word and line are closed, empty lines are added, an ellipsis may replace the
 * tail, and align shifts everything.
 */
#include "render/text/type_setter.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "render/text/string_decoder.h"
#include "render/text/text_assert.h"
#include "render/text_hooks.h"

namespace zv {

using Glyph = TypeSetter::Glyph;
using LineSpan = TypeSetter::LineSpan;

struct TypeSetter::Impl {
    Font font{"Tahoma", 0, 400, 0};
    // With an infinite width and height no pen passes the right edge or the bottom, so nothing
    // wraps or stops until setMaxSize gives a finite box.
    Rect box{0, 0, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity()};
    u32 horizontalAlignment = ALIGN_LEFT;
    u32 verticalAlignment = ALIGN_LEFT;
    u32 truncationMode = TRUNCATE_STOP;
    u32 lineBreakMode = LINEBREAK_WORD;
    u32 encoding = TEXT_ENCODING_CP1252;
    // Kept across layouts while its key matches the font; checkAtlas replaces it otherwise.
    std::shared_ptr<zvinternal::FontAtlas> atlas;

    // Per layout. Records go straight into the result: the open word is
    // glyphs[wordBegin..], the open line glyphs[lineBegin..wordBegin).
    Result* out = nullptr;
    // Indices into out->glyphs, with lineBegin <= wordBegin <= glyphs.size() kept by closeWord and
    // closeLine.
    u64 wordBegin = 0, lineBegin = 0;
    // Each byte of the range adds exactly one record, so glyph k stands for text byte glyphBase +
    // k; line spans store these text offsets.
    u64 glyphBase = 0; // text offset of out->glyphs[0]
    // Added to the line count so that paragraph layouts number their lines as in the whole text.
    u64 lineBase = 0;  // number of out->lines[0]
    Rect wordRect, lineRect;
    float lineHeight = 0, ascender = 0;
    // Advances of the ASCII glyphs, looked up once per layout.
    float asciiAdvance[128];
    u32 asciiGlyph[128];
    bool asciiKnown[128];
    // Kerning of ASCII pairs, looked up once per layout of a long text.
    std::unique_ptr<float[]> pairKerning;
    // One bit per entry of pairKerning: entry k is filled when bit k % 64 of word k / 64 is set,
    // giving 256 words for the 16384 pairs.
    std::vector<u64> pairKnown;
    bool pairCache = false;

    Impl() = default;
    // Copies only the settings and the atlas pointer; begin sets the per-layout fields before they
    // are used.
    Impl(const Impl& o)
        : font(o.font), box(o.box), horizontalAlignment(o.horizontalAlignment), verticalAlignment(o.verticalAlignment),
          truncationMode(o.truncationMode), lineBreakMode(o.lineBreakMode), encoding(o.encoding), atlas(o.atlas)
    {}

    // Reuses the atlas when its key matches the family, size, weight and the two low flag bits;
    // otherwise the host loader runs, and it throws when the font cannot be loaded.
    void checkAtlas()
    {
        if (atlas) {
            const zvinternal::FontAtlas::FontKey& k = atlas->fontKey();
            if (k.family == font.family && k.size == float(font.size) && k.weight == font.weight &&
                k.flag0 == (font.flags & 1) && k.flag1 == ((font.flags >> 1) & 1))
                return;
        }
        atlas = Text_LoadFontAtlas(font);
    }

    u64 lineNumber() const { return lineBase + out->lines.size(); }

    void addGlyph(const Glyph& g)
    {
        out->glyphs.push_back(g);
        wordRect = Rect_Union(wordRect, g.rect);
    }

    void closeWord()
    {
        // The word's rect joins the line's, and the next glyph starts a new word.
        lineRect = Rect_Union(lineRect, wordRect);
        wordRect = {};
        wordBegin = out->glyphs.size();
    }

    // The line ends before the open word.
    void closeLine()
    {
        // closeLine never records an empty line; finishLines adds the empty lines that a layout
        // needs.
        if (lineBegin == wordBegin) return;
        out->lines.push_back({glyphBase + lineBegin, glyphBase + wordBegin, lineRect});
        out->bounds = Rect_Union(out->bounds, lineRect);
        lineBegin = wordBegin;
        lineRect = {};
    }

    // Ends the current line; returns the pen x on the next one.
    float wrap()
    {
        std::vector<Glyph>& glyphs = out->glyphs;
        bool wordEmpty = glyphs.size() == wordBegin, lineEmpty = lineBegin == wordBegin;
        if (wordEmpty && lineEmpty) return box.x;
        // In character mode, or when the open word fills the whole line and cannot move, the break
        // falls right before the character that overflowed.
        if (lineBreakMode == LINEBREAK_CHAR || lineEmpty) {
            closeWord();
            closeLine();
            return box.x;
        }
        closeLine();
        if (wordEmpty) return box.x;
        // The word moves to the start of the next line.
        float dx = wordRect.x - box.x, dy = lineHeight;
        wordRect.x -= dx;
        wordRect.y += dy;
        u64 line = lineNumber();
        for (u64 k = wordBegin; k < glyphs.size(); k++) {
            Glyph& g = glyphs[k];
            g.rect.x -= dx;
            g.rect.y += dy;
            g.originX -= dx;
            g.originY += dy;
            g.line = line;
        }
        return wordRect.x + wordRect.width;
    }

    bool stops(float x, float penY) const
    {
        // A line that cannot wrap stops at the right edge, and any pen whose baseline passes the
        // box bottom stops; the character that would cross is not added.
        if (truncationMode == TRUNCATE_NONE) return false;
        return (lineBreakMode == LINEBREAK_NONE && x >= box.x + box.width) || penY > box.y + box.height;
    }

    void finishLines()
    {
        std::vector<LineSpan>& lines = out->lines;
        const std::vector<Glyph>& glyphs = out->glyphs;
        // Text with no closed line still gets one empty line at the box top, lineHeight tall.
        if (lines.empty()) {
            Rect r{box.x, box.y, 0, lineHeight};
            lines.push_back({glyphBase, glyphBase, r});
            out->bounds = Rect_Union(out->bounds, r);
        } else if (!glyphs.empty() && glyphs.back().codepoint == '\n') {
            const Rect& last = lines.back().rect;
            Rect r{box.x, last.y + last.height, 0, lineHeight};
            u64 end = glyphBase + glyphs.size();
            lines.push_back({end, end, r});
            out->bounds = Rect_Union(out->bounds, r);
        }
    }

    u32 glyphIndex(u32 c)
    {
        if (c >= 128) return atlas->glyphIndex(c);
        if (!asciiKnown[c]) {
            asciiGlyph[c] = atlas->glyphIndex(c);
            // The advance is stored together with the index, which is why advance needs glyphIndex
            // to have been called first for the same code point.
            asciiAdvance[c] = atlas->glyph(asciiGlyph[c]).advance;
            asciiKnown[c] = true;
        }
        return asciiGlyph[c];
    }

    float advance(u32 c, u32 g)
    {
        if (c < 128) return asciiAdvance[c]; // glyphIndex(c) came first
        return atlas->glyph(g).advance;
    }

    float kerning(u32 c, u32 g, u32 next)
    {
        // Pairs with a non-ASCII side, and layouts without the pair table, ask the atlas every
        // time.
        if (!pairCache || c >= 128 || next >= 128) return atlas->kerning(g, glyphIndex(next));
        // Example: 'A' (65) then 'V' (86) gives k = 8406, which is bit 22 of word 131.
        u32 k = c * 128 + next;
        if (!(pairKnown[k / 64] >> (k % 64) & 1)) {
            pairKerning[k] = atlas->kerning(g, glyphIndex(next));
            pairKnown[k / 64] |= u64(1) << (k % 64);
        }
        return pairKerning[k];
    }

    // Places a drawn character at the pen; returns the pen after it.
    Glyph place(u32 c, u64 index, u32 next, bool hasNext, float penX, float penY, float* newX)
    {
        u32 g = glyphIndex(c);
        float width = advance(c, g);
        // The rect runs from the pen to the next pen, kerning included. Example: pen (10, 30),
        // advance 7, kerning -1, ascender 12 and lineHeight 16 give the rect {10, 18, 6, 16} and
        // the next pen 16.
        float kerning = hasNext ? this->kerning(c, g, next) : 0;
        *newX = penX + width + kerning;
        return {c, index, lineNumber(), {penX, penY - ascender, *newX - penX, lineHeight}, penX, penY, 1};
    }

    void truncateTail()
    {
        std::vector<Glyph>& glyphs = out->glyphs;
        std::vector<Glyph>& ellipsis = out->ellipsis;
        std::vector<LineSpan>& lines = out->lines;
        if (glyphs.empty() || lines.empty()) return;
        LineSpan& lastLineSpan = lines.back();
        // layout runs with glyphBase 0 and closes the last line last, so that line's end equals
        // the glyph count.
        TEXT_ASSERT("TypeSetter", lastLineSpan.end == glyphs.size());
        TEXT_ASSERT("TypeSetter", lastLineSpan.begin <= lastLineSpan.end);
        u64 line = lines.size() - 1;
        u32 dots[3] = {0x2026, 0, 0};
        int count = 1;
        // If the atlas maps U+2026 to glyph 0, three periods are drawn instead.
        if (atlas->glyphIndex(0x2026) == 0) {
            dots[0] = dots[1] = dots[2] = '.';
            count = 3;
        }
        float penX = lastLineSpan.rect.x + lastLineSpan.rect.width, penY = lastLineSpan.rect.y + ascender;
        Rect ellipsisRect;
        for (int j = 0; j < count; j++) {
            float newX;
            // The dots are kerned among themselves, and their index field is 0..count-1, not a
            // text offset.
            Glyph g = place(dots[j], u64(j), j + 1 < count ? dots[j + 1] : 0, j + 1 < count, penX, penY, &newX);
            g.line = line;
            ellipsis.push_back(g);
            ellipsisRect = Rect_Union(ellipsisRect, g.rect);
            penX = newX;
        }
        float ellipsisWidth = ellipsisRect.width;
        // An ellipsis wider than the box fits on no line, so none is drawn and the text stays as
        // it was laid out.
        if (ellipsisWidth > box.width) {
            ellipsis.clear();
            return;
        }
        // Drops glyphs from the line's end and pulls the ellipsis left by each one's width until
        // it ends inside the box. Example: box 0..100 and a line ending at 95 with an ellipsis 10
        // wide; dropping an 8-wide glyph puts the ellipsis at 87..97, and the loop stops.
        while (lastLineSpan.end > lastLineSpan.begin) {
            float width = glyphs[lastLineSpan.end - 1].rect.width;
            glyphs.pop_back();
            lastLineSpan.end--;
            lastLineSpan.rect.width -= width;
            for (Glyph& e : ellipsis) {
                e.rect.x -= width;
                e.originX -= width;
            }
            const Rect& r = ellipsis.back().rect;
            if (r.x + r.width <= box.x + box.width) break;
        }
        lastLineSpan.rect.width += ellipsisWidth;
    }

    // Paragraphs align each line on its own; only a whole layout aligns vertically.
    void align(bool vertical)
    {
        std::vector<Glyph>& glyphs = out->glyphs;
        std::vector<LineSpan>& lines = out->lines;
        u32 h = horizontalAlignment, v = vertical ? verticalAlignment : u32(ALIGN_LEFT);
        if (h == 0 && v == 0) return;
        Rect& bounds = out->bounds;
        // ALIGN_RIGHT adds all of the spare height and ALIGN_CENTER half of it: a box 100 high
        // with bounds 40 high gives dy 60 or 30.
        float dy = v == ALIGN_RIGHT    ? box.height - bounds.height
                   : v == ALIGN_CENTER ? (box.height - bounds.height) / 2
                                       : 0;
        bounds = {};
        for (u64 s = 0; s < lines.size(); s++) {
            LineSpan& span = lines[s];
            span.rect.y += dy;
            float dx = h == ALIGN_RIGHT    ? box.width - span.rect.width
                       : h == ALIGN_CENTER ? (box.width - span.rect.width) / 2
                                           : 0;
            span.rect.x += dx;
            auto move = [dx, dy](Glyph& g) {
                g.rect.x += dx;
                g.rect.y += dy;
                g.originX += dx;
                g.originY += dy;
            };
            // Spans hold text offsets, so glyphBase is subtracted to index the glyph list; each
            // ellipsis glyph moves with the line it sits on.
            for (u64 k = span.begin - glyphBase; k < span.end - glyphBase && k < glyphs.size(); k++) move(glyphs[k]);
            for (Glyph& e : out->ellipsis)
                if (e.line == s) move(e);
            bounds = Rect_Union(bounds, span.rect);
        }
    }

    void begin(Result& result, u64 base, u64 firstLine, size_t room)
    {
        checkAtlas();
        out = &result;
        result.glyphs.clear();
        result.ellipsis.clear();
        result.lines.clear();
        result.bounds = {};
        // room is the byte count of the range, which is also the number of records a layout that
        // runs to the end makes.
        result.glyphs.reserve(room);
        glyphBase = base;
        lineBase = firstLine;
        wordBegin = lineBegin = 0;
        wordRect = lineRect = {};
        std::fill(std::begin(asciiKnown), std::end(asciiKnown), false);
        // Only ranges over 4096 bytes use the pair table; its storage is allocated once per Impl
        // and kept, while its filled bits are cleared on every layout.
        pairCache = room > 4096;
        if (pairCache) {
            if (!pairKerning) pairKerning = std::make_unique<float[]>(128 * 128);
            pairKnown.assign(128 * 128 / 64, 0);
        }
        const zvinternal::FontAtlas::Metrics& m = atlas->metrics();
        lineHeight = m.lineHeight;
        ascender = m.ascender;
    }

    // Lays out text[from, to) with the pen at (box.x, penY); true when the
    // box stopped it. Records keep their offsets in the whole text.
    bool run(std::string_view text, u64 from, u64 to, float penY)
    {
        float spaceAdvance = advance(' ', glyphIndex(' '));
        float tabWidth = 4 * spaceAdvance;
        float penX = box.x;

        // UTF8_OR_CP1252 tests the whole text, not just the range, so every paragraph of one text
        // is decoded the same way.
        bool utf8 = encoding == TEXT_ENCODING_UTF8 ||
                    (encoding == TEXT_ENCODING_UTF8_OR_CP1252 && StringDecoder_IsValidUtf8(text));
        StringDecoder decoder(text, utf8 ? TEXT_ENCODING_UTF8 : TEXT_ENCODING_CP1252);
        // Every encoding reads a byte below 0x80 as itself.
        auto decode = [&](u64 i) -> DecodedChar {
            u8 b = u8(text[i]);
            return b < 0x80 ? DecodedChar{b, i, 1} : decoder.decode(i);
        };
        // Each character is decoded once: d is the current one, and n is the lookahead used as the
        // kerning partner and then as the next d.
        DecodedChar d = from < to ? decode(from) : DecodedChar{0, from, 0};
        for (u64 i = from, length = 1; i < to; i += length) {
            u32 c = d.codepoint;
            length = d.length;
            // The lookahead is bounded by the text's end, not by to, so the last character of a
            // paragraph range is still kerned with the byte after it.
            bool hasNext = i + length < text.size();
            DecodedChar n = hasNext ? decode(i + length) : DecodedChar{0, i + length, 0};
            if (c == '\t') {
                closeWord();
                // A font without a space advance has no tab stops: the tab takes no room.
                auto stop = [&] {
                    return tabWidth > 0 ? std::floor((penX - box.x) / tabWidth + 1) * tabWidth + box.x : penX;
                };
                // Example: box.x 0 and a space advance of 5 give tabWidth 20. A pen at 23 goes to
                // 40, and a pen at exactly 20 also goes to 40, the next stop strictly beyond it.
                float newX = stop();
                // A stop past the right edge wraps first, and the stop is then measured again from
                // the pen on the new line.
                if (lineBreakMode != LINEBREAK_NONE && newX > box.x + box.width) {
                    penX = wrap();
                    penY += lineHeight;
                    newX = stop();
                }
                if (stops(newX, penY)) return true;
                // An invisible record as wide as the gap it skips.
                addGlyph({c, i, lineNumber(), {penX, penY - ascender, newX - penX, lineHeight}, penX, penY, 0});
                penX = newX;
            } else if (c == '\n') {
                addGlyph({c, i, lineNumber(), {penX, penY - ascender, 0, lineHeight}, penX, penY, 0});
                closeWord();
                closeLine();
                penX = box.x;
                penY += lineHeight;
                if (stops(penX, penY)) return true;
            } else if (c < 32 || c == 127) {
                // Other control characters take no room, and the pen stays where it is; the record
                // keeps the one-per-byte count.
                addGlyph({c, i, lineNumber(), {}, penX, penY, 0});
            } else {
                // Under right alignment a space starts the next word, so a wrap carries it down
                // and lines do not end in a trailing space; otherwise it closes its own word and
                // stays at the line's end.
                if (c == ' ' && horizontalAlignment == ALIGN_RIGHT) closeWord();
                float newX;
                Glyph g = place(c, i, n.codepoint, hasNext, penX, penY, &newX);
                if (lineBreakMode != LINEBREAK_NONE && newX > box.x + box.width) {
                    float width = newX - penX;
                    penX = wrap();
                    penY += lineHeight;
                    newX = penX + width;
                    // After a wrap the glyph is rebuilt at the new pen with the same width,
                    // kerning included.
                    g = {c, i, lineNumber(), {penX, penY - ascender, width, lineHeight}, penX, penY, 1};
                }
                if (stops(newX, penY)) return true;
                addGlyph(g);
                if (c == ' ' && horizontalAlignment != ALIGN_RIGHT) closeWord();
                penX = newX;
                // The rest of a multi-byte character: invisible, at its right edge.
                Rect edge{g.rect.x + g.rect.width, g.rect.y, 0, g.rect.height};
                for (u64 k = 1; k < length; k++) addGlyph({0, i + k, g.line, edge, g.originX, g.originY, 0});
            }
            d = n;
        }
        return false;
    }

    void layout(std::string_view text, Result& result)
    {
        begin(result, 0, 0, text.size());
        bool stopped = run(text, 0, text.size(), box.y + ascender);
        closeWord();
        closeLine();
        finishLines();
        if (stopped) {
            if (truncationMode == TRUNCATE_ELLIPSIS) truncateTail();
            // The ellipsis lies outside the line spans, so the bounds are grown to cover it.
            if (!result.ellipsis.empty()) {
                Rect r;
                for (const Glyph& e : result.ellipsis) r = Rect_Union(r, e.rect);
                result.bounds = Rect_Union(result.bounds, r);
            }
        }
        align(true);
        out = nullptr;
    }

    bool layoutParagraphs(std::string_view text, u64 from, u64 to, u64 firstLine, float penY, Result& result)
    {
        begin(result, from, firstLine, to - from);
        bool stopped = run(text, from, to, penY);
        out = nullptr;
        // A stopped range gives false, and result keeps the records placed so far without its open
        // line closed.
        if (stopped) return false;
        out = &result;
        closeWord();
        closeLine();
        // The lone empty line and the trailing empty line belong to the whole text, so only the
        // range that reaches its end adds them.
        if (to == text.size()) finishLines();
        align(false);
        out = nullptr;
        return true;
    }
};

TypeSetter::TypeSetter() : m_impl(std::make_shared<Impl>()) {}

TypeSetter::TypeSetter(const TypeSetter& other) : m_impl(std::make_shared<Impl>(*other.m_impl)) {}

TypeSetter& TypeSetter::operator=(const TypeSetter& other)
{
    // A fresh Impl keeps copies independent in their settings and per-layout state; only the atlas
    // pointer is shared.
    if (this != &other) m_impl = std::make_shared<Impl>(*other.m_impl);
    return *this;
}

TypeSetter::~TypeSetter() = default;

TypeSetter::Result TypeSetter::layout(std::string_view text)
{
    Result result;
    m_impl->layout(text, result);
    return result;
}

// Reusing a Result keeps its vectors' capacity, since begin only clears them.
void TypeSetter::layout(std::string_view text, Result& result) { m_impl->layout(text, result); }

bool TypeSetter::layoutParagraphs(std::string_view text, u64 from, u64 to, u64 firstLine, float penY, Result& result)
{
    if (from >= to || to > text.size()) return false;
    // Both ends must fall on paragraph boundaries. In "ab\ncd", from 3 passes because byte 2 is
    // '\n', while from 1 or to 4 is refused.
    if (from > 0 && text[from - 1] != '\n') return false;
    if (to < text.size() && text[to - 1] != '\n') return false;
    return m_impl->layoutParagraphs(text, from, to, firstLine, penY, result);
}

zvinternal::FontAtlas::Metrics TypeSetter::fontMetrics()
{
    // May load or replace the atlas, and throws as layout does when the loader fails.
    m_impl->checkAtlas();
    return m_impl->atlas->metrics();
}

Font TypeSetter::font() const { return m_impl->font; }
void TypeSetter::setFont(const Font& font) { m_impl->font = font; }
Rect TypeSetter::maxSize() const { return m_impl->box; }
void TypeSetter::setMaxSize(const Rect& box) { m_impl->box = box; }
u32 TypeSetter::horizontalAlignment() const { return m_impl->horizontalAlignment; }
void TypeSetter::setHorizontalAlignment(u32 value) { m_impl->horizontalAlignment = value; }
u32 TypeSetter::verticalAlignment() const { return m_impl->verticalAlignment; }
void TypeSetter::setVerticalAlignment(u32 value) { m_impl->verticalAlignment = value; }
u32 TypeSetter::truncationMode() const { return m_impl->truncationMode; }
void TypeSetter::setTruncationMode(u32 value) { m_impl->truncationMode = value; }
u32 TypeSetter::lineBreakMode() const { return m_impl->lineBreakMode; }
void TypeSetter::setLineBreakMode(u32 value) { m_impl->lineBreakMode = value; }
u32 TypeSetter::encoding() const { return m_impl->encoding; }
void TypeSetter::setEncoding(u32 value) { m_impl->encoding = value; }

} // namespace zv
