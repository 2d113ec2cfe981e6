#include "render/text/type_setter.h"

#include <cmath>
#include <limits>

#include "render/text/string_decoder.h"
#include "render/text/text_assert.h"
#include "render/text_hooks.h"

namespace zv {

Rect Rect_Union(const Rect& a, const Rect& b)
{
    if (a.empty()) return b;
    if (b.empty()) return a;
    float x0 = std::fmin(a.x, b.x), y0 = std::fmin(a.y, b.y);
    float x1 = std::fmax(a.x + a.width, b.x + b.width), y1 = std::fmax(a.y + a.height, b.y + b.height);
    return {x0, y0, x1 - x0, y1 - y0};
}

using Glyph = TypeSetter::Glyph;
using LineSpan = TypeSetter::LineSpan;

struct TypeSetter::Impl {
    Font font{"Tahoma", 0, 400, 0};
    Rect box{0, 0, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity()};
    u32 horizontalAlignment = ALIGN_LEFT;
    u32 verticalAlignment = ALIGN_LEFT;
    u32 truncationMode = TRUNCATE_STOP;
    u32 lineBreakMode = LINEBREAK_WORD;
    u32 encoding = TEXT_ENCODING_CP1252;
    std::shared_ptr<zvinternal::FontAtlas> atlas;
    std::vector<Glyph> glyphs, ellipsis;
    std::vector<LineSpan> lines;
    Rect bounds;
    std::vector<Glyph> wordGlyphs;
    Rect wordRect;
    std::vector<Glyph> lineGlyphs;
    Rect lineRect;

    // Per layout.
    float lineHeight = 0, ascender = 0;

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

    void addGlyph(const Glyph& g)
    {
        wordGlyphs.push_back(g);
        wordRect = Rect_Union(wordRect, g.rect);
    }

    void closeWord()
    {
        if (wordGlyphs.empty()) return;
        lineGlyphs.insert(lineGlyphs.end(), wordGlyphs.begin(), wordGlyphs.end());
        lineRect = Rect_Union(lineRect, wordRect);
        wordGlyphs.clear();
        wordRect = {};
    }

    void closeLine()
    {
        if (lineGlyphs.empty()) return;
        lines.push_back({glyphs.size(), glyphs.size() + lineGlyphs.size(), lineRect});
        glyphs.insert(glyphs.end(), lineGlyphs.begin(), lineGlyphs.end());
        bounds = Rect_Union(bounds, lineRect);
        lineGlyphs.clear();
        lineRect = {};
    }

    // Ends the current line; returns the pen x on the next one.
    float wrap()
    {
        if (wordGlyphs.empty() && lineGlyphs.empty()) return box.x;
        if (lineBreakMode == LINEBREAK_CHAR || lineGlyphs.empty()) {
            closeWord();
            closeLine();
            return box.x;
        }
        closeLine();
        if (wordGlyphs.empty()) return box.x;
        // The word moves to the start of the next line.
        float dx = wordRect.x - box.x, dy = lineHeight;
        wordRect.x -= dx;
        wordRect.y += dy;
        for (Glyph& g : wordGlyphs) {
            g.rect.x -= dx;
            g.rect.y += dy;
            g.originX -= dx;
            g.originY += dy;
            g.line = lines.size();
        }
        return wordRect.x + wordRect.width;
    }

    bool stops(float x, float penY) const
    {
        if (truncationMode == TRUNCATE_NONE) return false;
        return (lineBreakMode == LINEBREAK_NONE && x >= box.x + box.width) || penY > box.y + box.height;
    }

    void finishLines()
    {
        if (lines.empty()) {
            Rect r{box.x, box.y, 0, lineHeight};
            lines.push_back({0, 0, r});
            bounds = Rect_Union(bounds, r);
        } else if (!glyphs.empty() && glyphs.back().codepoint == '\n') {
            const Rect& last = lines.back().rect;
            Rect r{box.x, last.y + last.height, 0, lineHeight};
            lines.push_back({glyphs.size(), glyphs.size(), r});
            bounds = Rect_Union(bounds, r);
        }
    }

    // Places a drawn character at the pen; returns the pen after it.
    Glyph place(u32 c, u64 index, u32 next, bool hasNext, float penX, float penY, float* newX)
    {
        u32 g = atlas->glyphIndex(c);
        float advance = atlas->glyph(g).advance;
        float kerning = hasNext ? atlas->kerning(g, atlas->glyphIndex(next)) : 0;
        *newX = penX + advance + kerning;
        return {c, index, lines.size(), {penX, penY - ascender, *newX - penX, lineHeight}, penX, penY, 1};
    }

    void truncateTail()
    {
        if (glyphs.empty() || lines.empty()) return;
        LineSpan& lastLineSpan = lines.back();
        std::vector<Glyph>& finalGlyphs = glyphs;
        TEXT_ASSERT("TypeSetter", lastLineSpan.end == finalGlyphs.size());
        TEXT_ASSERT("TypeSetter", lastLineSpan.begin <= lastLineSpan.end);
        u64 line = lines.size() - 1;
        u32 dots[3] = {0x2026, 0, 0};
        int count = 1;
        if (atlas->glyphIndex(0x2026) == 0) {
            dots[0] = dots[1] = dots[2] = '.';
            count = 3;
        }
        float penX = lastLineSpan.rect.x + lastLineSpan.rect.width, penY = lastLineSpan.rect.y + ascender;
        Rect ellipsisRect;
        for (int j = 0; j < count; j++) {
            float newX;
            Glyph g = place(dots[j], u64(j), j + 1 < count ? dots[j + 1] : 0, j + 1 < count, penX, penY, &newX);
            g.line = line;
            ellipsis.push_back(g);
            ellipsisRect = Rect_Union(ellipsisRect, g.rect);
            penX = newX;
        }
        float ellipsisWidth = ellipsisRect.width;
        if (ellipsisWidth > box.width) {
            ellipsis.clear();
            return;
        }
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

    void align()
    {
        u32 h = horizontalAlignment, v = verticalAlignment;
        if (h == 0 && v == 0) return;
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
            for (u64 k = span.begin; k < span.end && k < glyphs.size(); k++) move(glyphs[k]);
            for (Glyph& e : ellipsis)
                if (e.line == s) move(e);
            bounds = Rect_Union(bounds, span.rect);
        }
    }

    Result layout(std::string_view text)
    {
        checkAtlas();
        glyphs.clear();
        ellipsis.clear();
        lines.clear();
        wordGlyphs.clear();
        lineGlyphs.clear();
        bounds = wordRect = lineRect = {};
        glyphs.reserve(text.size());

        const zvinternal::FontAtlas::Metrics& m = atlas->metrics();
        lineHeight = m.lineHeight;
        ascender = m.ascender;
        float spaceAdvance = atlas->glyph(atlas->glyphIndex(' ')).advance;
        float tabWidth = 4 * spaceAdvance;
        float penX = box.x, penY = box.y + ascender;

        bool utf8 = encoding == TEXT_ENCODING_UTF8 ||
                    (encoding == TEXT_ENCODING_UTF8_OR_CP1252 && StringDecoder_IsValidUtf8(text));
        StringDecoder decoder(text, utf8 ? TEXT_ENCODING_UTF8 : TEXT_ENCODING_CP1252);
        bool stopped = false;
        for (u64 i = 0, length = 1; i < text.size() && !stopped; i += length) {
            DecodedChar d = decoder.decode(i);
            u32 c = d.codepoint;
            length = d.length;
            if (c == '\t') {
                closeWord();
                // A font without a space advance has no tab stops: the tab takes no room.
                auto stop = [&] {
                    return tabWidth > 0 ? std::floor((penX - box.x) / tabWidth + 1) * tabWidth + box.x : penX;
                };
                float newX = stop();
                if (lineBreakMode != LINEBREAK_NONE && newX > box.x + box.width) {
                    penX = wrap();
                    penY += lineHeight;
                    newX = stop();
                }
                if (stops(newX, penY)) {
                    stopped = true;
                    break;
                }
                addGlyph({c, i, lines.size(), {penX, penY - ascender, newX - penX, lineHeight}, penX, penY, 0});
                penX = newX;
            } else if (c == '\n') {
                addGlyph({c, i, lines.size(), {penX, penY - ascender, 0, lineHeight}, penX, penY, 0});
                closeWord();
                closeLine();
                penX = box.x;
                penY += lineHeight;
                if (stops(penX, penY)) stopped = true;
            } else if (c < 32 || c == 127) {
                addGlyph({c, i, lines.size(), {}, penX, penY, 0});
            } else {
                if (c == ' ' && horizontalAlignment == ALIGN_RIGHT) closeWord();
                bool hasNext = i + length < text.size();
                u32 next = hasNext ? decoder.decode(i + length).codepoint : 0;
                float newX;
                Glyph g = place(c, i, next, hasNext, penX, penY, &newX);
                if (lineBreakMode != LINEBREAK_NONE && newX > box.x + box.width) {
                    float width = newX - penX;
                    penX = wrap();
                    penY += lineHeight;
                    newX = penX + width;
                    g = {c, i, lines.size(), {penX, penY - ascender, width, lineHeight}, penX, penY, 1};
                }
                if (stops(newX, penY)) {
                    stopped = true;
                    break;
                }
                addGlyph(g);
                if (c == ' ' && horizontalAlignment != ALIGN_RIGHT) closeWord();
                penX = newX;
                // The rest of a multi-byte character: invisible, at its right edge.
                Rect edge{g.rect.x + g.rect.width, g.rect.y, 0, g.rect.height};
                for (u64 k = 1; k < length; k++) addGlyph({0, i + k, g.line, edge, g.originX, g.originY, 0});
            }
        }
        closeWord();
        closeLine();
        finishLines();
        if (stopped) {
            if (truncationMode == TRUNCATE_ELLIPSIS) truncateTail();
            if (!ellipsis.empty()) {
                Rect r;
                for (const Glyph& e : ellipsis) r = Rect_Union(r, e.rect);
                bounds = Rect_Union(bounds, r);
            }
        }
        align();
        Result result{std::move(glyphs), std::move(ellipsis), std::move(lines), bounds};
        glyphs = {};
        ellipsis = {};
        lines = {};
        bounds = {};
        return result;
    }
};

TypeSetter::TypeSetter() : m_impl(std::make_shared<Impl>()) {}

TypeSetter::TypeSetter(const TypeSetter& other) : m_impl(std::make_shared<Impl>(*other.m_impl)) {}

TypeSetter& TypeSetter::operator=(const TypeSetter& other)
{
    if (this != &other) m_impl = std::make_shared<Impl>(*other.m_impl);
    return *this;
}

TypeSetter::~TypeSetter() = default;

TypeSetter::Result TypeSetter::layout(std::string_view text) { return m_impl->layout(text); }

zvinternal::FontAtlas::Metrics TypeSetter::fontMetrics()
{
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
