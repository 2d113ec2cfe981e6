// The vertices of a glyph run: colours from both lists, invisible glyphs,
// quads at the atlas's positions and the rectangle layers.
#include <gtest/gtest.h>

#include <vector>

#include "render/text/glyph_run_vertices.h"
#include "tests/support/fake_font_atlas.h"

namespace {

zv::TextColorEntry Entry(float r, u8 set = 1)
{
    zv::TextColorEntry e;
    e.color[0] = r;
    e.set = set;
    return e;
}

zv::TypeSetter::Glyph At(u32 c, float x, u8 visible = 1)
{
    zv::TypeSetter::Glyph g;
    g.codepoint = c;
    g.rect = {x, 2, 10, 20};
    g.visible = visible;
    return g;
}

} // namespace

TEST(GlyphRunVertices, ColoursComeFromBothListsInOrder)
{
    std::vector<zv::TextColorEntry> first = {Entry(0.1f), Entry(0.2f, 0)};
    std::vector<zv::TextColorEntry> second = {Entry(0.7f), Entry(0.8f), Entry(0.9f)};
    const float def[4] = {0.5f, 0, 0, 1};
    // Glyphs 2, 3, 4 read the second list from its end; glyph 5 has no entry.
    const float expected[] = {0.1f, 0.5f, 0.9f, 0.8f, 0.7f, 0.5f};
    for (size_t i = 0; i < 6; i++) EXPECT_EQ(GlyphRun_GlyphColor(first, second, def, i)[0], expected[i]) << i;
}

TEST(GlyphRunVertices, InvisibleGlyphsTakeAColourEntryButNoVertices)
{
    FakeFontAtlas atlas;
    zv::TextRun run;
    run.glyphs = {At('a', 0), At('\t', 10, 0), At('b', 30)};
    run.colors = {Entry(0.1f), Entry(0.2f), Entry(0.3f)};
    std::vector<GLYPH_VERTEX> v;
    GlyphRun_AppendGlyphQuads(v, atlas, run.glyphs, run.colors, run.tailColors, run.defaultColor, 100, 200);
    ASSERT_EQ(v.size(), 12u);
    EXPECT_EQ(v[0].r, 0.1f);
    EXPECT_EQ(v[6].r, 0.3f); // the tab took entry 1
    // Top left, top right, bottom left; top right, bottom right, bottom left.
    const float xs[] = {100, 104, 100, 104, 104, 100}, ys[] = {202, 202, 208, 202, 208, 208};
    const float us[] = {0, 1, 0, 1, 1, 0}, vs[] = {0, 0, 1, 0, 1, 1};
    for (int k = 0; k < 6; k++) {
        EXPECT_EQ(v[k].x, xs[k]);
        EXPECT_EQ(v[k].y, ys[k]);
        EXPECT_EQ(v[k].u, us[k]);
        EXPECT_EQ(v[k].v, vs[k]);
    }
    EXPECT_EQ(v[6].x, 130);
}

TEST(GlyphRunVertices, TwoGlyphsWithAnUnsetEntryUseTheDefaultColour)
{
    FakeFontAtlas atlas;
    zv::TextRun run;
    run.glyphs = {At('a', 0), At('b', 10)};
    run.colors = {Entry(0.9f, 0)};
    std::vector<GLYPH_VERTEX> v;
    GlyphRun_AppendGlyphQuads(v, atlas, run.glyphs, run.colors, run.tailColors, run.defaultColor, 0, 0);
    ASSERT_EQ(v.size(), 12u);
    for (const GLYPH_VERTEX& x : v)
        EXPECT_EQ((std::vector<float>{x.r, x.g, x.b, x.a}), (std::vector<float>{0, 0, 0, 1}));
}

TEST(GlyphRunVertices, RectanglesAreMovedByTheOffsetInTheirColour)
{
    zv::TextRun run;
    run.backRects = {{1, 2, 3, 4}, {0, 0, 1, 1}};
    std::vector<COLOR_VERTEX> v;
    GlyphRun_AppendRects(v, run.backRects, run.backColor, 10, 20);
    ASSERT_EQ(v.size(), 12u);
    EXPECT_EQ(v[0].x, 11);
    EXPECT_EQ(v[0].y, 22);
    EXPECT_EQ(v[4].x, 14);
    EXPECT_EQ(v[4].y, 26);
    EXPECT_EQ((std::vector<float>{v[0].r, v[0].g, v[0].b, v[0].a}), (std::vector<float>{0.5f, 0.5f, 0.6f, 0.7f}));
    v.clear();
    GlyphRun_AppendRects(v, run.frontRects, run.frontColor, 0, 0);
    EXPECT_TRUE(v.empty());
}

// Three lines of 20 pixels, glyphs 0-1, 2-3 and 4: a band meeting only the
// middle line gives its glyphs (lines just touching its edges are left out);
// a band past every line gives none.
TEST(GlyphRunVertices, GlyphsBetweenTakeTheLinesMeetingTheBand)
{
    zv::TextRun run;
    run.glyphs = {At('a', 0), At('b', 10), At('c', 0), At('d', 10), At('e', 0)};
    run.lines = {{0, 2, {0, 0, 20, 20}}, {2, 4, {0, 20, 20, 20}}, {4, 5, {0, 40, 10, 20}}};
    struct Case {
        float top, bottom;
        size_t begin, end;
    } cases[] = {{22, 38, 2, 4}, {-5, 100, 0, 5},  {10, 30, 0, 4}, {45, 50, 4, 5},
                 {61, 90, 0, 0}, {-30, -21, 0, 0}, {20, 40, 2, 4}, {60, 80, 0, 0}};
    for (const Case& c : cases) {
        size_t begin = 99, end = 99;
        GlyphRun_GlyphsBetween(run, c.top, c.bottom, &begin, &end);
        EXPECT_EQ(end - begin, c.end - c.begin) << c.top;
        if (c.end > c.begin) EXPECT_EQ(begin, c.begin) << c.top;
    }
    // Quads only for that range.
    FakeFontAtlas atlas;
    std::vector<GLYPH_VERTEX> v;
    GlyphRun_AppendGlyphQuads(v, atlas, run.glyphs, run.colors, run.tailColors, run.defaultColor, 0, 0, 2, 4);
    EXPECT_EQ(v.size(), 12u);
}

// Selection rectangles going down three 20-pixel lines, with empty ones (line
// breaks that show nothing) standing anywhere: a band gives the rectangles of
// the lines it meets, whatever empties the search lands on; a line only
// touching the band's edge is not drawn.
TEST(GlyphRunVertices, RectsBetweenTakeThoseMeetingTheBand)
{
    const zv::Rect e{};
    std::vector<zv::Rect> rects = {{0, 0, 10, 20},  e, {10, 0, 10, 20}, {0, 20, 10, 20}, e, e, {10, 20, 10, 20},
                                   {0, 40, 10, 20}, e};
    struct Case {
        float top, bottom;
        size_t begin, end; // the drawn ones, first and one past the last
    } cases[] = {{22, 38, 3, 7}, {-5, 100, 0, 8},  {10, 30, 0, 7}, {45, 50, 7, 8},
                 {61, 90, 0, 0}, {-30, -21, 0, 0}, {20, 40, 3, 7}, {60, 80, 0, 0}};
    for (const Case& c : cases) {
        size_t begin = 99, end = 99;
        GlyphRun_RectsBetween(rects, c.top, c.bottom, &begin, &end);
        ASSERT_LE(begin, end) << c.top;
        ASSERT_LE(end, rects.size()) << c.top;
        // Every drawn rectangle meeting the band is inside the range, none outside meets it.
        for (size_t i = 0; i < rects.size(); i++) {
            const zv::Rect& r = rects[i];
            bool meets = !r.empty() && r.y + r.height > c.top && r.y < c.bottom;
            EXPECT_TRUE(!meets || (i >= begin && i < end)) << c.top << " rect " << i;
        }
        size_t drawn = 0;
        for (size_t i = begin; i < end; i++) drawn += !rects[i].empty();
        size_t want = 0;
        for (size_t i = c.begin; i < c.end; i++) want += !rects[i].empty();
        EXPECT_EQ(drawn, want) << c.top;
    }
    std::vector<COLOR_VERTEX> v;
    const float color[4] = {1, 0, 0, 1};
    GlyphRun_AppendRects(v, rects, color, 0, 0, 3, 7);
    EXPECT_EQ(v.size(), 4u * 6u); // only that range, empty ones as quads of no area
}
