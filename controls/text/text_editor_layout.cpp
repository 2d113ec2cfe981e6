// Layout, caret and selection rectangles, and hit testing of the text model.
#include <algorithm>

#include "controls/text/text_editor_impl.h"
#include "controls/text/utf8_text.h"

namespace zv {

using Position = TextEditor::Position;

void TextEditor::Impl::ensureLayout()
{
    if (!layoutDirty) return;
    TypeSetter::Result r = typeSetter.layout(text);
    render.glyphs = std::move(r.glyphs);
    render.ellipsis = std::move(r.ellipsis);
    render.lines = std::move(r.lines);
    render.bounds = r.bounds;
    layoutDirty = false;
}

static Rect GlyphHighlightRect(const TextRun& run, u64 i)
{
    const TypeSetter::Glyph& g = run.glyphs[i];
    if (g.codepoint != '\n') return g.rect;
    if (g.line >= run.lines.size()) return {};
    const TypeSetter::LineSpan& line = run.lines[g.line];
    if (line.end - line.begin == 1) return {line.rect.x, line.rect.y, 4, line.rect.height};
    if (i + 1 != run.glyphs.size()) return {};
    if (g.line + 1 < run.lines.size()) {
        const Rect& next = run.lines[g.line + 1].rect;
        return {next.x, next.y, 4, next.height};
    }
    return {line.rect.x, line.rect.y + line.rect.height, 4, line.rect.height};
}

void TextEditor::Impl::ensureGeometry()
{
    if (!geometryDirty) return;
    render.frontRects.clear();
    render.backRects.clear();
    u64 g = render.glyphs.size();
    for (const Selection& s : selections) {
        u64 a = s.start().offset(), e = s.end().offset();
        for (u64 i = a; i < std::min(e, g); i++) render.backRects.push_back(GlyphHighlightRect(render, i));
        if (s.caret.offset() <= g) render.frontRects.push_back(caretRect(s.caret, 2));
    }
    geometryDirty = false;
}

Position TextEditor::Impl::endOfText() const { return text.empty() ? Position{0, 0} : Position{text.size() - 1, 1}; }

Position TextEditor::Impl::clampPosition(Position p) const
{
    return p.offset() > endOfText().offset() ? endOfText() : p;
}

Rect TextEditor::Impl::caretRect(Position p, float w) const
{
    const std::vector<TypeSetter::Glyph>& glyphs = render.glyphs;
    const std::vector<TypeSetter::LineSpan>& lines = render.lines;
    float x = 0, y = 0, h = 0;
    if (lines.empty()) return {-w / 2, 0, w, 0};
    if (glyphs.empty()) {
        const Rect& l = lines.back().rect;
        x = l.x, y = l.y, h = l.height;
    } else if (p.index >= glyphs.size()) {
        const Rect& l = lines.back().rect;
        x = l.x + l.width, y = l.y, h = l.height;
    } else if (p.edge == 1 && glyphs[p.index].codepoint == '\n') {
        u64 next = glyphs[p.index].line + 1;
        const Rect& l = next < lines.size() ? lines[next].rect : lines.back().rect;
        x = l.x, y = l.y, h = l.height;
        if (next >= lines.size()) y += h;
    } else {
        const TypeSetter::Glyph& g = glyphs[p.index];
        x = g.rect.x + (p.edge == 1 ? g.rect.width : 0);
        const Rect& l = g.line < lines.size() ? lines[g.line].rect : lines.back().rect;
        y = l.y, h = l.height;
    }
    return {x - w / 2, y, w, h};
}

u64 TextEditor::Impl::lineIndexOf(Position p) const
{
    const auto& glyphs = render.glyphs;
    if (glyphs.empty() || render.lines.empty()) return 0;
    if (p.index < glyphs.size()) {
        const TypeSetter::Glyph& g = glyphs[p.index];
        u64 line = g.line + (p.edge == 1 && g.codepoint == '\n' ? 1 : 0);
        return std::min<u64>(line, render.lines.size() - 1);
    }
    return render.lines.size() - 1;
}

Position TextEditor::Impl::hitInLine(u64 index, float x) const
{
    const auto& glyphs = render.glyphs;
    const TypeSetter::LineSpan& line = render.lines[index];
    u64 end = std::min<u64>(line.end, glyphs.size());
    if (line.begin >= end) return line.begin == 0 ? Position{0, 0} : Position{line.begin - 1, 1};
    if (x <= line.rect.x) return {line.begin, 0};
    if (x >= line.rect.x + line.rect.width) {
        if (glyphs[end - 1].codepoint == '\n') return {end - 1, 0};
        return {end - 1, 1};
    }
    auto it = std::upper_bound(glyphs.begin() + i64(line.begin), glyphs.begin() + i64(end), x,
                               [](float px, const TypeSetter::Glyph& g) { return g.rect.x + g.rect.width / 2 > px; });
    u64 j = u64(it - glyphs.begin());
    // The rest of a multi-byte character sits at its right edge: a point
    // past its centre lies in its second half, so the caret goes after it.
    if (j < end && !Utf8Text_IsBoundary(text, j)) return TextEditor::positionAt(Utf8Text_Ceil(text, j));
    if (j == line.begin) return {j, 0};
    return {j - 1, 1};
}

Position TextEditor::Impl::hitTest(float x, float y) const
{
    const auto& glyphs = render.glyphs;
    const auto& lines = render.lines;
    if (glyphs.empty() || lines.empty()) return {0, 0};
    const Rect& b = render.bounds;
    Position last{glyphs.back().index, 1};
    if (y < b.y) return {0, 0};
    if (y > b.y + b.height) return last;
    auto it = std::lower_bound(lines.begin(), lines.end(), y,
                               [](const TypeSetter::LineSpan& l, float py) { return l.rect.y + l.rect.height < py; });
    if (it == lines.end()) return last;
    return hitInLine(u64(it - lines.begin()), x);
}

Position TextEditor::Impl::verticalMove(float goalX, Position p, int direction) const
{
    if (render.glyphs.empty()) return {0, 0};
    u64 line = lineIndexOf(p);
    if (direction < 0 && line == 0) return {0, 0};
    if (direction > 0 && line + 1 >= render.lines.size()) return endOfText();
    const Rect& l = render.lines[direction < 0 ? line - 1 : line + 1].rect;
    return hitTest(goalX, l.y + l.height / 2);
}

Position TextEditor::Impl::lineEdge(Position p, bool right) const
{
    if (render.lines.empty()) return {0, 0};
    const Rect& l = render.lines[lineIndexOf(p)].rect;
    return clampPosition(hitTest(right ? l.x + l.width : l.x, l.y + l.height / 2));
}

} // namespace zv
