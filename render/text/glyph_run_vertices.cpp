#include "render/text/glyph_run_vertices.h"

#include <algorithm>

const float* GlyphRun_GlyphColor(const std::vector<zv::TextColorEntry>& first,
                                 const std::vector<zv::TextColorEntry>& second, const float defaultColor[4], size_t i)
{
    const zv::TextColorEntry* entry = nullptr;
    if (i < first.size())
        entry = &first[i];
    else if (i - first.size() < second.size())
        entry = &second[second.size() - 1 - (i - first.size())];
    return entry && entry->set ? entry->color : defaultColor;
}

void GlyphRun_AppendGlyphQuads(std::vector<GLYPH_VERTEX>& out, zvinternal::FontAtlas& atlas,
                               const std::vector<zv::TypeSetter::Glyph>& glyphs,
                               const std::vector<zv::TextColorEntry>& first,
                               const std::vector<zv::TextColorEntry>& second, const float defaultColor[4],
                               float offsetX, float offsetY, size_t begin, size_t end)
{
    for (size_t i = begin, n = std::min(end, glyphs.size()); i < n; i++) {
        const zv::TypeSetter::Glyph& g = glyphs[i];
        u32 index = atlas.glyphIndex(g.codepoint);
        const float* c = GlyphRun_GlyphColor(first, second, defaultColor, i);
        if (g.visible != 1) continue;
        zvinternal::FontAtlas::Quad q = atlas.quad(g.rect.x + offsetX, g.rect.y + offsetY, index);
        float x0 = q.x, y0 = q.y, x1 = q.x + q.width, y1 = q.y + q.height;
        GLYPH_VERTEX tl{x0, y0, q.left, q.top, c[0], c[1], c[2], c[3]};
        GLYPH_VERTEX tr{x1, y0, q.right, q.top, c[0], c[1], c[2], c[3]};
        GLYPH_VERTEX bl{x0, y1, q.left, q.bottom, c[0], c[1], c[2], c[3]};
        GLYPH_VERTEX br{x1, y1, q.right, q.bottom, c[0], c[1], c[2], c[3]};
        out.insert(out.end(), {tl, tr, bl, tr, br, bl});
    }
}

void GlyphRun_AppendRects(std::vector<COLOR_VERTEX>& out, const std::vector<zv::Rect>& rects, const float color[4],
                          float offsetX, float offsetY, size_t begin, size_t end)
{
    const float* c = color;
    for (size_t i = begin, n = std::min(end, rects.size()); i < n; i++) {
        const zv::Rect& r = rects[i];
        float x0 = r.x + offsetX, y0 = r.y + offsetY, x1 = x0 + r.width, y1 = y0 + r.height;
        COLOR_VERTEX tl{x0, y0, c[0], c[1], c[2], c[3]}, tr{x1, y0, c[0], c[1], c[2], c[3]};
        COLOR_VERTEX bl{x0, y1, c[0], c[1], c[2], c[3]}, br{x1, y1, c[0], c[1], c[2], c[3]};
        out.insert(out.end(), {tl, tr, bl, tr, br, bl});
    }
}

void GlyphRun_GlyphsBetween(const zv::TextRun& run, float top, float bottom, size_t* begin, size_t* end)
{
    const auto& lines = run.lines;
    *begin = 0;
    *end = run.glyphs.size();
    if (lines.empty()) return;
    // Lines go down the run in order: the first ending below top, the first
    // starting at or below bottom (the band is top..bottom, bottom excluded,
    // as a clip's rows are; a line only touching it has no row inside).
    auto first = std::partition_point(
        lines.begin(), lines.end(), [&](const zv::TypeSetter::LineSpan& l) { return l.rect.y + l.rect.height <= top; });
    auto last =
        std::partition_point(first, lines.end(), [&](const zv::TypeSetter::LineSpan& l) { return l.rect.y < bottom; });
    if (first == last) {
        *end = 0;
        return;
    }
    *begin = size_t(std::min<u64>(first->begin, run.glyphs.size()));
    *end = size_t(std::min<u64>((last - 1)->end, run.glyphs.size()));
    if (*end < *begin) *end = *begin;
}

// The first index from lo on whose rectangle fails the test, for a test that
// holds for a leading part of the list. An empty rectangle draws nothing and
// may stand anywhere: it is judged by the next one that is not empty.
template <class Test>
static size_t FirstFailing(const std::vector<zv::Rect>& rects, size_t lo, Test test)
{
    size_t hi = rects.size();
    while (lo < hi) {
        size_t mid = lo + (hi - lo) / 2, j = mid;
        while (j < rects.size() && rects[j].empty()) j++;
        if (j < rects.size() && test(rects[j]))
            lo = j + 1;
        else
            hi = mid;
    }
    return lo;
}

void GlyphRun_RectsBetween(const std::vector<zv::Rect>& rects, float top, float bottom, size_t* begin, size_t* end)
{
    *begin = FirstFailing(rects, 0, [&](const zv::Rect& r) { return r.y + r.height <= top; });
    *end = FirstFailing(rects, *begin, [&](const zv::Rect& r) { return r.y < bottom; });
}
