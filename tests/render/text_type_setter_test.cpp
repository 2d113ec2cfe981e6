// The type setter over a fake atlas with fixed advances (10, space 5),
// line height 20 and ascender 15, so the expectations follow from the
// layout rules alone.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "render/text/type_setter.h"
#include "render/text/string_decoder.h"
#include "tests/support/fake_font_atlas.h"
#include "render/text/text_assert.h"
#include "tests/support/span_invariants.h"
#include "tests/support/test_fonts.h"

namespace {

// An infinite box side lets lines run without wrapping or stopping on that axis.
const float kInf = std::numeric_limits<float>::infinity();

std::string RectText(const zv::Rect& r)
{
    std::ostringstream s;
    s << "(" << r.x << "," << r.y << "," << r.width << "," << r.height << ")";
    return s.str();
}

// "begin-end(x,y,w,h)" per span.
std::vector<std::string> Spans(const zv::TypeSetter::Result& r)
{
    std::vector<std::string> out;
    for (const auto& s : r.lines)
        out.push_back(std::to_string(s.begin) + "-" + std::to_string(s.end) + RectText(s.rect));
    return out;
}

// Glyph x positions, then "|" and the ellipsis x positions.
std::string Xs(const zv::TypeSetter::Result& r)
{
    std::ostringstream s;
    for (const auto& g : r.glyphs) s << g.rect.x << " ";
    s << "|";
    for (const auto& g : r.ellipsis) s << " " << g.rect.x;
    return s.str();
}

// Advances differ from the fake's 10 for x (3), i (4) and W (30), and the pair A then V is kerned
// by -2, so an A before a V is 8 wide.
std::shared_ptr<FakeFontAtlas> WithAdvances(const zv::Font& font)
{
    auto a = std::make_shared<FakeFontAtlas>(font);
    a->advances['x'] = 3;
    a->advances['i'] = 4;
    a->advances['W'] = 30;
    a->kernings[{'A', 'V'}] = -2;
    return a;
}

// The same atlas without U+2026, so truncation falls back to three '.' glyphs.
std::shared_ptr<FakeFontAtlas> WithoutEllipsis(const zv::Font& font)
{
    auto a = WithAdvances(font);
    a->hasEllipsis = false;
    return a;
}

// One layout case: box is x, y, width, height; the four mode numbers go to the setter unchanged;
// more runs extra checks and atlas picks the fake font.
struct Case {
    const char* name;
    std::string text;
    zv::Rect box;
    u32 lineBreak, truncation, horizontal, vertical;
    std::vector<std::string> spans;
    std::string xs; // "" to skip
    std::function<void(const zv::TypeSetter::Result&)> more = nullptr;
    std::shared_ptr<FakeFontAtlas> (*atlas)(const zv::Font&) = WithAdvances;
};

} // namespace

TEST(TypeSetter, EdgeCases)
{
    const Case cases[] = {
        {"empty text",
         "",
         {3, 4, kInf, kInf},
         1,
         1,
         0,
         0,
         {"0-0(3,4,0,20)"},
         "|",
         [](const auto& r) { EXPECT_EQ(RectText(r.bounds), "(3,4,0,20)"); }},
        {"letter and newline",
         "a\n",
         {0, 0, kInf, kInf},
         1,
         1,
         0,
         0,
         {"0-2(0,0,10,20)", "2-2(0,20,0,20)"},
         "0 10 |",
         [](const auto& r) {
             EXPECT_EQ(r.glyphs[1].visible, 0);
             EXPECT_EQ(RectText(r.glyphs[1].rect), "(10,0,0,20)");
             EXPECT_EQ(RectText(r.bounds), "(0,0,10,40)");
         }},
        {"tabs to +20 and +40",
         "x\t\t",
         {0, 0, kInf, kInf},
         1,
         1,
         0,
         0,
         {"0-3(0,0,40,20)"},
         "0 3 20 |",
         [](const auto& r) {
             // Stops fall every 20 pixels from the box's left: x ends at 3, so the first tab fills
             // 3..20 (17) and the second 20..40.
             EXPECT_EQ(r.glyphs[1].rect.width, 17);
             EXPECT_EQ(r.glyphs[2].rect.width, 20);
             EXPECT_EQ(r.glyphs[1].visible, 0);
         }},
        {"tab stops count from the box", "x\t", {7, 0, kInf, kInf}, 1, 1, 0, 0, {"0-2(7,0,20,20)"}, "7 10 |"},
        {"control characters take no room",
         "a\x01"
         "b\x7F",
         {0, 0, kInf, kInf},
         1,
         1,
         0,
         0,
         {"0-4(0,0,20,20)"},
         "0 0 10 0 |",
         [](const auto& r) {
             // Control characters get an empty, invisible rect but keep the pen's position, 10
             // after 'a', as their origin.
             EXPECT_TRUE(r.glyphs[1].rect.empty());
             EXPECT_EQ(r.glyphs[1].visible, 0);
             EXPECT_EQ(r.glyphs[3].visible, 0);
             EXPECT_EQ(r.glyphs[1].originX, 10);
         }},
        {"kerning with the next character", "AV", {0, 0, kInf, kInf}, 1, 1, 0, 0, {"0-2(0,0,18,20)"}, "0 8 |"},
        {"space stays with the word before it",
         "aa bb",
         {0, 0, 40, kInf},
         1,
         1,
         0,
         0,
         {"0-3(0,0,25,20)", "3-5(0,20,20,20)"},
         "0 10 20 0 10 |"},
        {"right alignment: the space starts the next word",
         "aa bb",
         {0, 0, 40, 100},
         1,
         1,
         2,
         0,
         {"0-2(20,0,20,20)", "2-5(15,20,25,20)"},
         "20 30 15 20 30 |"},
        {"mode 1: a word longer than the box breaks before the overflow",
         "abcdefgh",
         {0, 0, 35, kInf},
         1,
         0,
         0,
         0,
         {"0-3(0,0,30,20)", "3-6(0,20,30,20)", "6-8(0,40,20,20)"},
         "0 10 20 0 10 20 0 10 |"},
        {"mode 1: a carried word keeps the overflowing character past the edge",
         "a bWc",
         {0, 0, 32, kInf},
         1,
         0,
         0,
         0,
         {"0-2(0,0,15,20)", "2-4(0,20,40,20)", "4-5(0,40,10,20)"},
         "0 10 0 10 0 |"},
        {"mode 2: every overflow starts a line, inside words too",
         "abc de",
         {0, 0, 25, kInf},
         2,
         0,
         0,
         0,
         {"0-2(0,0,20,20)", "2-5(0,20,25,20)", "5-6(0,40,10,20)"},
         "0 10 0 10 15 0 |"},
        {"truncation 1 stops below the box; the carried word stays",
         "a bbc",
         {0, 0, 25, 30},
         1,
         1,
         0,
         0,
         {"0-2(0,0,15,20)", "2-3(0,20,10,20)"},
         "0 10 0 |"},
        {"no wrapping: stop at the right edge",
         "abcdef",
         {0, 0, 35, kInf},
         0,
         1,
         0,
         0,
         {"0-3(0,0,30,20)"},
         "0 10 20 |"},
        {"ellipsis replaces the last glyph",
         "abcdefgh",
         {0, 0, 45, 100},
         0,
         2,
         0,
         0,
         {"0-3(0,0,40,20)"},
         "0 10 20 | 30",
         [](const auto& r) {
             // Four glyphs fit in 45 but leave no room for the 10-wide ellipsis (50), so the
             // fourth is dropped: three glyphs plus the ellipsis make 40.
             EXPECT_EQ(r.ellipsis[0].codepoint, 0x2026u);
             EXPECT_EQ(RectText(r.bounds), "(0,0,40,20)");
         }},
        {"three dots without U+2026",
         "abcdefgh",
         {0, 0, 45, 100},
         0,
         2,
         0,
         0,
         {"0-1(0,0,40,20)"},
         "0 | 10 20 30",
         [](const auto& r) {
             for (const auto& e : r.ellipsis) EXPECT_EQ(e.codepoint, u32('.'));
         },
         WithoutEllipsis},
        {"ellipsis after a newline",
         "ab\ncd",
         {0, 0, 100, 20},
         1,
         2,
         0,
         0,
         {"0-3(0,0,20,20)", "3-3(0,20,10,20)"},
         "0 10 20 | 0",
         [](const auto& r) {
             // Only the first 20-pixel line fits the box height, so the ellipsis stands alone
             // where the second line starts, at y 20, and the bounds grow to 40 high.
             EXPECT_EQ(RectText(r.ellipsis[0].rect), "(0,20,10,20)");
             EXPECT_EQ(RectText(r.bounds), "(0,0,20,40)");
         }},
        {"a box narrower than the ellipsis cuts without one",
         "iiiiii",
         {0, 0, 8, 100},
         0,
         2,
         0,
         0,
         {"0-1(0,0,4,20)"},
         "0 |"},
        {"centre and middle",
         "ab\nc",
         {0, 0, 40, 100},
         1,
         1,
         1,
         1,
         {"0-3(10,30,20,20)", "3-4(15,50,10,20)"},
         "10 20 30 15 |",
         [](const auto& r) {
             // Two lines of 20 in a 100-high box start at (100-40)/2=30; the second line's top is
             // 50, and originY is its baseline, 50 plus the ascender 15.
             EXPECT_EQ(r.glyphs[3].originY, 65);
             EXPECT_EQ(RectText(r.bounds), "(10,30,20,40)");
         }},
        {"bottom", "a", {0, 0, 40, 100}, 1, 1, 0, 2, {"0-1(0,80,10,20)"}, "0 |"},
        {"no truncation lays out everything",
         "a\nb\nc",
         {0, 0, 40, 10},
         1,
         0,
         0,
         0,
         {"0-2(0,0,10,20)", "2-4(0,20,10,20)", "4-5(0,40,10,20)"},
         "0 10 0 10 0 |"},
    };
    // Each case installs its atlas factory and uses a fresh setter; TypeSetter_CheckSpans returns
    // an empty string when the spans hold their invariants.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeFontLoader::Install(c.atlas);
        zv::TypeSetter setter;
        setter.setFont({"Fake", 10, 400, 0});
        setter.setMaxSize(c.box);
        setter.setLineBreakMode(c.lineBreak);
        setter.setTruncationMode(c.truncation);
        setter.setHorizontalAlignment(c.horizontal);
        setter.setVerticalAlignment(c.vertical);
        zv::TypeSetter::Result r = setter.layout(c.text);
        EXPECT_EQ(TypeSetter_CheckSpans(r), "");
        EXPECT_EQ(Spans(r), c.spans);
        if (!c.xs.empty()) EXPECT_EQ(Xs(r), c.xs);
        if (c.more) c.more(r);
    }
    // Clears the font-loading hook so this test's fake loader does not stay installed.
    Text_Hooks.loadFont = nullptr;
}

TEST(TypeSetter, DefaultsAndTheAtlasIsKeptUntilTheFontChanges)
{
    FakeFontLoader::Install();
    zv::TypeSetter setter;
    // A fresh setter uses Tahoma at size 0 and weight 400, mode 1 for wrapping and truncation and
    // an unbounded box; two layouts and fontMetrics share one load.
    EXPECT_EQ(setter.font(), (zv::Font{"Tahoma", 0, 400, 0}));
    EXPECT_EQ(setter.truncationMode(), 1u);
    EXPECT_EQ(setter.lineBreakMode(), 1u);
    EXPECT_EQ(setter.horizontalAlignment(), 0u);
    EXPECT_TRUE(std::isinf(setter.maxSize().width));
    setter.layout("abc");
    setter.fontMetrics();
    setter.layout("abc");
    EXPECT_EQ(FakeFontLoader::calls, 1);
    // Each font differs from the one before in size, weight, flag 2 or family, and each change
    // costs one load.
    for (zv::Font f : {zv::Font{"Tahoma", 1, 400, 0}, zv::Font{"Tahoma", 1, 700, 0}, zv::Font{"Tahoma", 1, 700, 2},
                       zv::Font{"Other", 1, 700, 2}}) {
        int before = FakeFontLoader::calls;
        setter.setFont(f);
        EXPECT_EQ(setter.fontMetrics().lineHeight, 20);
        EXPECT_EQ(FakeFontLoader::calls, before + 1) << f.family << f.size << f.weight << f.flags;
    }
    // Flag bits above 1 are not part of the atlas's key.
    zv::Font f = setter.font();
    // One first load plus four from the loop make 5; adding flag 4 leaves the count there.
    f.flags |= 4;
    setter.setFont(f);
    setter.layout("a");
    EXPECT_EQ(FakeFontLoader::calls, 5);
    Text_Hooks.loadFont = nullptr;
}

TEST(TypeSetter, ACopyHasItsOwnFont)
{
    FakeFontLoader::Install();
    zv::TypeSetter a;
    a.setFont({"One", 10, 400, 0});
    a.layout("x");
    // The copy starts with a's atlas; only b's setFont loads, making 2 loads in all, and a keeps
    // 'One'.
    zv::TypeSetter b = a;
    b.setFont({"Two", 12, 400, 0});
    EXPECT_EQ(a.font().family, "One");
    b.layout("x");
    a.layout("x");
    EXPECT_EQ(FakeFontLoader::calls, 2); // the copy shared the first atlas until its font changed
    // Self-assignment must leave the font intact; assigning to c takes b's font.
    a = a;
    EXPECT_EQ(a.font().family, "One");
    zv::TypeSetter c;
    c = b;
    EXPECT_EQ(c.font().family, "Two");
    Text_Hooks.loadFont = nullptr;
}

TEST(TypeSetter, LoaderErrorsPassThrough)
{
    // With no loader hook, both layout and fontMetrics throw runtime_error.
    Text_Hooks.loadFont = nullptr;
    zv::TypeSetter setter;
    EXPECT_THROW(setter.layout("a"), std::runtime_error);
    EXPECT_THROW(setter.fontMetrics(), std::runtime_error);
}

TEST(TypeSetterDeathTest, TruncationInvariantsStayFatal)
{
    // The assertion texts are those of the invariants; the layout itself
    // always keeps them, so they are only reached through a broken build.
    EXPECT_DEATH(Text_AssertFail("TypeSetter", "truncateTail", "lastLineSpan.end == finalGlyphs.size()"),
                 "TypeSetter: truncateTail: Assertion `lastLineSpan.end == finalGlyphs.size\\(\\)' failed");
}

TEST(TypeSetter, RealFontsKernAndEndWithTheEllipsisCharacter)
{
    // Bundle fonts replace the fake: a kern pair narrows A before V, and a 60-pixel no-wrap box
    // cut in mode 2 ends in a single U+2026 kept inside the box.
    TestFonts_UseBundleFonts();
    zv::TypeSetter setter;
    setter.setFont(zv::Font::defaultFont(12));
    zv::TypeSetter::Result av = setter.layout("AV");
    zv::TypeSetter::Result aa = setter.layout("AA");
    EXPECT_LT(av.glyphs[0].rect.width, aa.glyphs[0].rect.width); // the kern table pulls V under A
    setter.setMaxSize({0, 0, 60, 100});
    setter.setLineBreakMode(0);
    setter.setTruncationMode(2);
    zv::TypeSetter::Result cut = setter.layout("A long label that does not fit");
    EXPECT_EQ(TypeSetter_CheckSpans(cut), "");
    ASSERT_EQ(cut.ellipsis.size(), 1u);
    EXPECT_EQ(cut.ellipsis[0].codepoint, 0x2026u);
    EXPECT_LE(cut.ellipsis[0].rect.x + cut.ellipsis[0].rect.width, 60);
    EXPECT_LE(cut.bounds.width, 60);

    setter.setFont(zv::Font::monospaceFont(12));
    zv::TypeSetter::Result mono = setter.layout("iW");
    // In the monospace face i and W advance alike.
    EXPECT_FLOAT_EQ(mono.glyphs[0].rect.width, mono.glyphs[1].rect.width);
    Text_Hooks.loadFont = nullptr;
}

// In UTF-8 a character's first byte carries the glyph and its other bytes
// follow as invisible records of width 0 at its right edge; a bad byte is
// one character showing U+FFFD. Advances: 10 each, so x follows characters.
TEST(TypeSetter, Utf8KeepsOneRecordPerByte)
{
    FakeFontLoader::Install();
    zv::TypeSetter ts;
    ts.setEncoding(zv::TEXT_ENCODING_UTF8);
    EXPECT_EQ(ts.encoding(), u32(zv::TEXT_ENCODING_UTF8));
    struct Row {
        std::string text;
        std::vector<u32> codepoints;
        std::vector<int> visible;
        std::string xs;
    };
    // Rows give the text, each record's codepoint (0 for continuation bytes), its visibility and
    // the x positions; é at x 10 leaves its second record at its right edge, 20.
    const Row rows[] = {
        {"a\xC3\xA9"
         "b",
         {'a', 0xE9, 0, 'b'},
         {1, 1, 0, 1},
         "0 10 20 20 |"},
        {"\xE2\x82\xAC", {0x20AC, 0, 0}, {1, 0, 0}, "0 10 10 |"},
        {"\xF0\x9D\x84\x9E!", {0x1D11E, 0, 0, 0, '!'}, {1, 0, 0, 0, 1}, "0 10 10 10 10 |"},
        {"a\xC3", {'a', 0xFFFD}, {1, 1}, "0 10 |"},
        {"\xFF\x80", {0xFFFD, 0xFFFD}, {1, 1}, "0 10 |"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        zv::TypeSetter::Result r = ts.layout(row.text);
        EXPECT_EQ(TypeSetter_CheckSpans(r), "");
        // Records match bytes one to one, so a glyph's index stays its byte offset.
        ASSERT_EQ(r.glyphs.size(), row.text.size());
        for (size_t i = 0; i < r.glyphs.size(); i++) {
            EXPECT_EQ(r.glyphs[i].codepoint, row.codepoints[i]) << i;
            EXPECT_EQ(int(r.glyphs[i].visible), row.visible[i]) << i;
        }
        EXPECT_EQ(Xs(r), row.xs);
    }
    // A multi-byte character wraps as part of its word, records and all.
    ts.setMaxSize({0, 0, 35, kInf});
    zv::TypeSetter::Result r = ts.layout("ab \xC3\xA9\xC3\xA9");
    EXPECT_EQ(TypeSetter_CheckSpans(r), "");
    ASSERT_EQ(r.lines.size(), 2u);
    EXPECT_EQ(r.glyphs[4].line, 1u);
    EXPECT_EQ(r.glyphs[4].rect.x, 10);
    EXPECT_EQ(r.glyphs[6].rect.x, 20);
    // Code page 1252 stays the default: each byte is its own character.
    zv::TypeSetter cp;
    // Without setEncoding each of the two bytes is decoded alone, so the second is 0xA9.
    EXPECT_EQ(cp.layout("\xC3\xA9").glyphs[1].codepoint, 0xA9u);
}

// Paragraphs laid out alone, placed where a whole layout has them, give its
// records and lines exactly, wrapped, aligned or ending the text; a range
// that does not start and end paragraphs, or that the box stops, is refused.
TEST(TypeSetter, ParagraphsLaidOutAloneMatchTheWholeLayout)
{
    FakeFontLoader::Install(WithAdvances);
    // Paragraph byte ranges: 0-6 'ab cd' and its newline, 6-7 the lone newline, 7-17 the ten bytes
    // of the third, 17-21 the two-byte é, 'i' and newline; width 45 wraps the third.
    const std::string text = "ab cd\n\nWW x AV\tz\n\xC3\xA9i\n";
    struct Row {
        u64 from, to;
        u32 horizontal;
        float width;
    } rows[] = {{0, 6, zv::ALIGN_LEFT, kInf},  {6, 7, zv::ALIGN_LEFT, kInf},  {7, 17, zv::ALIGN_LEFT, 45},
                {7, 17, zv::ALIGN_RIGHT, 45},  {7, 17, zv::ALIGN_CENTER, 45}, {17, 21, zv::ALIGN_LEFT, kInf},
                {0, 21, zv::ALIGN_CENTER, 45}, {6, 21, zv::ALIGN_RIGHT, 45}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.from) + "-" + std::to_string(row.to) + " align " +
                     std::to_string(row.horizontal));
        zv::TypeSetter ts;
        ts.setEncoding(zv::TEXT_ENCODING_UTF8);
        ts.setMaxSize({3, 2, row.width, kInf});
        ts.setHorizontalAlignment(row.horizontal);
        zv::TypeSetter::Result whole = ts.layout(text);
        u64 firstLine = 0;
        while (whole.lines[firstLine].begin < row.from) firstLine++;
        // The baseline to continue from: at the text's start the box top 2 plus the ascender 15,
        // otherwise the previous record's baseline plus one line of 20.
        float penY = row.from == 0 ? 2 + 15 : whole.glyphs[row.from - 1].originY + 20;
        zv::TypeSetter::Result part;
        // layoutParagraphs is given the index of its first line and its baseline, and must
        // reproduce that stretch of the whole layout.
        ASSERT_TRUE(ts.layoutParagraphs(text, row.from, row.to, firstLine, penY, part));
        ASSERT_EQ(part.glyphs.size(), row.to - row.from);
        for (u64 i = 0; i < part.glyphs.size(); i++) {
            const auto &a = whole.glyphs[row.from + i], &b = part.glyphs[i];
            EXPECT_TRUE(a.index == b.index && a.line == b.line && a.rect == b.rect && a.originX == b.originX &&
                        a.originY == b.originY && a.codepoint == b.codepoint && a.visible == b.visible)
                << "record " << row.from + i;
        }
        u64 lines = 0;
        while (firstLine + lines < whole.lines.size() && whole.lines[firstLine + lines].begin < row.to) lines++;
        // A text ending in a newline has an empty last line beginning at its size, which the count
        // above would miss.
        if (row.to == text.size()) lines = whole.lines.size() - firstLine; // with the empty last line
        ASSERT_EQ(part.lines.size(), lines);
        for (u64 k = 0; k < lines; k++) {
            const auto &a = whole.lines[firstLine + k], &b = part.lines[k];
            EXPECT_TRUE(a.begin == b.begin && a.end == b.end && a.rect == b.rect) << "line " << firstLine + k;
        }
    }
    zv::TypeSetter ts;
    zv::TypeSetter::Result part;
    const struct {
        u64 from, to;
    } refused[] = {{1, 6}, {0, 5}, {6, 6}, {0, 99}, {7, 3}};
    for (auto r : refused) EXPECT_FALSE(ts.layoutParagraphs(text, r.from, r.to, 0, 15, part)) << r.from << "-" << r.to;
    // A box that stops the lines: only a whole layout knows where.
    ts.setMaxSize({0, 0, kInf, 30});
    EXPECT_FALSE(ts.layoutParagraphs(text, 0, 21, 0, 15, part));
}

// A long text looks its kerning pairs up once per layout: every record of it
// is as wide as in a short text with the same pairs.
TEST(TypeSetter, LongTextsKernAsShortOnes)
{
    FakeFontLoader::Install(WithAdvances);
    zv::TypeSetter ts;
    ts.setEncoding(zv::TEXT_ENCODING_UTF8);
    // The 7-byte unit repeats past 6000 bytes; each unit's last 'A' is followed by the next unit's
    // 'A', as in unit+unit, so widths compare index by index.
    const std::string unit = "AVx \xC3\xA9"
                             "A";
    std::string text;
    while (text.size() < 6000) text += unit;
    zv::TypeSetter::Result shortRun = ts.layout(unit + unit), longRun = ts.layout(text);
    ASSERT_EQ(longRun.glyphs.size(), text.size());
    // The final unit is skipped because its last 'A' has no following character to kern with.
    for (size_t i = 0; i + unit.size() < text.size(); i++)
        ASSERT_EQ(longRun.glyphs[i].rect.width, shortRun.glyphs[i % unit.size()].rect.width) << i;
    EXPECT_EQ(shortRun.glyphs[0].rect.width, 8); // A before V: 10 less 2
}
