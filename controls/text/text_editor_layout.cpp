// Layout, caret and selection rectangles, and hit testing of the text model.
#include <algorithm>

#include "controls/text/text_editor_impl.h"
#include "controls/text/utf8_text.h"

namespace zv {

using Position = TextEditor::Position;

void TextEditor::Impl::ensureLayout()
{
    // A clean layout returns at once. Otherwise the whole text is laid out, unless only one change
    // is pending and its paragraphs can be patched in.
    if (!layoutDirty) return;
    if (fullLayout || !layoutChangedParagraphs()) {
        // Laid out into the run's own arrays, which keep their room.
        TypeSetter::Result r;
        // Swapping the arrays into the result lets the typesetter reuse their capacity.
        r.glyphs.swap(render.glyphs);
        r.ellipsis.swap(render.ellipsis);
        r.lines.swap(render.lines);
        // Room for some typing before the records move to a larger array.
        r.glyphs.reserve(text.size() + text.size() / 16);
        typeSetter.layout(text, r);
        render.glyphs.swap(r.glyphs);
        render.ellipsis.swap(r.ellipsis);
        render.lines.swap(r.lines);
        render.bounds = r.bounds;
    }
    // The paragraph arrays keep the room of typing, not of a long paste.
    if (paragraphs.glyphs.capacity() > 65536) paragraphs = TypeSetter::Result{};
    layoutDirty = fullLayout = false;
}

// Paragraphs lay out alone: a line starts after every '\n', and nothing
// before a paragraph changes its records but their line and height. So the
// paragraphs around the change are laid out again and the records after
// them only move.
bool TextEditor::Impl::layoutChangedParagraphs()
{
    using Glyph = TypeSetter::Glyph;
    using LineSpan = TypeSetter::LineSpan;
    std::vector<Glyph>& glyphs = render.glyphs;
    std::vector<LineSpan>& lines = render.lines;
    const Change c = pending;
    u64 n = text.size();
    // This guard stops oldSize from underflowing. The old length is the new length plus removed
    // minus inserted. For example, a 10-byte text after 2 bytes were replaced by 5 was 7 bytes
    // long.
    if (c.inserted > n + c.removed) return false;
    u64 oldSize = n + c.removed - c.inserted;
    // Only a top-aligned layout that the box did not stop.
    if (typeSetter.verticalAlignment() != ALIGN_LEFT || !render.ellipsis.empty() || glyphs.size() != oldSize ||
        oldSize == 0 || n == 0 || lines.empty() || c.position > oldSize || c.removed > oldSize - c.position)
        return false;
    // The range runs from the byte after the last '\n' before the change, or 0, up to and
    // including the first '\n' after the inserted bytes, or the end. For example, changing
    // "ab\ncd\nef" by inserting "X" at 4 gives from 3 and newEnd 7. oldEnd 6 is the old end of
    // "cd\n".
    u64 from = c.position == 0 ? std::string::npos : text.rfind('\n', c.position - 1);
    from = from == std::string::npos ? 0 : from + 1;
    u64 next = text.find('\n', c.position + c.inserted);
    u64 newEnd = next == std::string::npos ? n : next + 1;
    u64 oldEnd = newEnd + c.removed - c.inserted;
    auto byBegin = [](const LineSpan& l, u64 o) { return l.begin < o; };
    // Lines are sorted by begin. The patch needs one line to start exactly at from, and another at
    // oldEnd unless the range reaches the end.
    u64 firstLine = u64(std::lower_bound(lines.begin(), lines.end(), from, byBegin) - lines.begin());
    u64 endLine = oldEnd == oldSize
                      ? lines.size()
                      : u64(std::lower_bound(lines.begin(), lines.end(), oldEnd, byBegin) - lines.begin());
    if (firstLine >= lines.size() || lines[firstLine].begin != from) return false;
    if (endLine < lines.size() && lines[endLine].begin != oldEnd) return false;

    zvinternal::FontAtlas::Metrics m = typeSetter.fontMetrics();
    // The pen steps down from the '\n' before, as a whole layout steps it.
    float penY = from == 0 ? typeSetter.maxSize().y + m.ascender : glyphs[from - 1].originY + m.lineHeight;
    if (!typeSetter.layoutParagraphs(text, from, newEnd, firstLine, penY, paragraphs)) return false;
    const std::vector<Glyph>& fresh = paragraphs.glyphs;
    // The layout has one glyph record per byte, so the fresh part must match the range's length.
    if (fresh.size() != newEnd - from) return false;

    // The records after the paragraphs move by these.
    i64 delta = i64(newEnd) - i64(oldEnd);
    i64 lineDelta = i64(paragraphs.lines.size()) - i64(endLine - firstLine);
    // dy is how far the bottom of the range moved, and every later record moves by it.
    float dy = oldEnd < oldSize ? fresh.back().originY - glyphs[oldEnd - 1].originY : 0;
    auto shifted = [&](Glyph g) {
        g.index = u64(i64(g.index) + delta);
        g.line = u64(i64(g.line) + lineDelta);
        g.rect.y += dy;
        g.originY += dy;
        return g;
    };
    // One pass over the tail: moved and corrected at once.
    if (delta > 0) {
        if (n > glyphs.capacity()) glyphs.reserve(n + n / 16);
        glyphs.resize(n);
        for (u64 k = oldSize; k-- > oldEnd;) glyphs[k + u64(delta)] = shifted(glyphs[k]);
    } else if (delta < 0 || lineDelta != 0 || dy != 0) {
        for (u64 k = oldEnd; k < oldSize; k++) glyphs[u64(i64(k) + delta)] = shifted(glyphs[k]);
        glyphs.resize(n);
    }
    // The fresh records then fill [from, newEnd).
    std::copy(fresh.begin(), fresh.end(), glyphs.begin() + i64(from));

    std::vector<LineSpan>& fl = paragraphs.lines;
    u64 oldLines = lines.size();
    u64 newLines = u64(i64(oldLines) + lineDelta);
    auto movedLine = [&](LineSpan l) {
        l.begin = u64(i64(l.begin) + delta);
        l.end = u64(i64(l.end) + delta);
        l.rect.y += dy;
        return l;
    };
    // Line spans follow the same back-to-front or front-to-back rule as the glyphs.
    if (lineDelta > 0) {
        lines.resize(newLines);
        for (u64 k = oldLines; k-- > endLine;) lines[k + u64(lineDelta)] = movedLine(lines[k]);
    } else {
        for (u64 k = endLine; k < oldLines; k++) lines[u64(i64(k) + lineDelta)] = movedLine(lines[k]);
        lines.resize(newLines);
    }
    std::copy(fl.begin(), fl.end(), lines.begin() + i64(firstLine));

    Rect bounds;
    // The bounds are the union of every line's rect after patching.
    for (const LineSpan& l : lines) bounds = Rect_Union(bounds, l.rect);
    render.bounds = bounds;

    // A box that would stop the longer text needs the whole layout.
    if (typeSetter.truncationMode() != TRUNCATE_NONE) {
        const Glyph& last = glyphs.back();
        float pen = last.originY + (last.codepoint == '\n' ? m.lineHeight : 0);
        const Rect& box = typeSetter.maxSize();
        if (pen > box.y + box.height) return false;
    }
    return true;
}

// Glyphs other than '\n' highlight their own rect. A '\n' alone on its line gets a 4-wide mark at
// the line start. Any other '\n' gets an empty rect, unless it is the text's last glyph: then the
// mark sits on the next line, or below the last line.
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

// Each selected byte below the glyph count adds a highlight rect. Each caret at or before the
// glyph count adds a 2-wide caret rect.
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
    // Selections are sorted and apart, so both lists go down the text.
    render.rectsInOrder = true;
    geometryDirty = false;
}

// The end is the trailing edge of the last byte, and {0, 0} for empty text.
Position TextEditor::Impl::endOfText() const { return text.empty() ? Position{0, 0} : Position{text.size() - 1, 1}; }

Position TextEditor::Impl::clampPosition(Position p) const
{
    // Clamping compares offsets only.
    return p.offset() > endOfText().offset() ? endOfText() : p;
}

// With no glyphs the caret sits at the last line's start, and past the glyphs at its right end.
// The trailing edge of a '\n' puts it at the next line's start, or just below the last line. The
// rect is centred on x, so w = 2 at x 10 starts at 9.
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
        // The trailing edge of a '\n' belongs to the next line, capped at the last line.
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
    // A line with no glyphs in range maps to the trailing edge of the byte before it.
    if (line.begin >= end) return line.begin == 0 ? Position{0, 0} : Position{line.begin - 1, 1};
    if (x <= line.rect.x) return {line.begin, 0};
    if (x >= line.rect.x + line.rect.width) {
        // Past the right end the caret stays before a closing '\n', so it keeps to this line.
        if (glyphs[end - 1].codepoint == '\n') return {end - 1, 0};
        return {end - 1, 1};
    }
    // This finds the first glyph whose centre lies right of x, and the caret goes after the glyph
    // before it. For example, glyphs spanning 0 to 10 and 10 to 20 with x at 14 give j = 1 and the
    // position {0, 1}.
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
    // A point above the bounds maps to the text start, and one below them to the trailing edge of
    // the last glyph.
    if (y > b.y + b.height) return last;
    // The search picks the first line whose bottom is at or below y.
    auto it = std::lower_bound(lines.begin(), lines.end(), y,
                               [](const TypeSetter::LineSpan& l, float py) { return l.rect.y + l.rect.height < py; });
    if (it == lines.end()) return last;
    return hitInLine(u64(it - lines.begin()), x);
}

Position TextEditor::Impl::verticalMove(float goalX, Position p, int direction) const
{
    if (render.glyphs.empty()) return {0, 0};
    u64 line = lineIndexOf(p);
    // Moving up from the first line goes to the text start, and down from the last line to its
    // end. Otherwise the goal x is hit-tested at mid-height of the neighbouring line.
    if (direction < 0 && line == 0) return {0, 0};
    if (direction > 0 && line + 1 >= render.lines.size()) return endOfText();
    const Rect& l = render.lines[direction < 0 ? line - 1 : line + 1].rect;
    return hitTest(goalX, l.y + l.height / 2);
}

Position TextEditor::Impl::lineEdge(Position p, bool right) const
{
    if (render.lines.empty()) return {0, 0};
    const Rect& l = render.lines[lineIndexOf(p)].rect;
    // The line's left or right edge is hit-tested at the height of p's line.
    return clampPosition(hitTest(right ? l.x + l.width : l.x, l.y + l.height / 2));
}

} // namespace zv
