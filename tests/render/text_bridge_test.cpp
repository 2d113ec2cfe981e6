// Font descriptions, metrics, label views and the packed settings of the
// bridge. Layouts are counted through the fake atlas: each asks for the
// font metrics once.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <stdexcept>

#include "render/bridge/color.h"
#include "render/bridge/font_metrics.h"
#include "render/bridge/label_view.h"
#include "render/text/text_run.h"
#include "tests/support/fake_font_atlas.h"
#include "tests/support/recording_driver.h"
#include "tests/support/test_fonts.h"

using namespace zvOskelBridge;

namespace {

// All tests share a single fake atlas. SharedFake rewrites its key on every request, so the key
// always shows the most recently loaded font.
std::shared_ptr<FakeFontAtlas> g_atlas;

std::shared_ptr<FakeFontAtlas> SharedFake(const zv::Font& font)
{
    // Bit 0 and bit 1 of the font flags fill the key's two flag bytes. For example, flags 2 gives
    // 0 and 1.
    g_atlas->key = {font.family, float(font.size), font.weight, u8(font.flags & 1), u8((font.flags >> 1) & 1)};
    return g_atlas;
}

class BridgeTest : public ::testing::Test {
protected:
    // Each test gets a fresh fake, so metricsCalls starts at zero. The loader and the recording
    // driver are installed globally, and TearDown resets both.
    void SetUp() override
    {
        g_atlas = std::make_shared<FakeFontAtlas>();
        FakeFontLoader::Install(SharedFake);
        RecordingDriver_Install(&Gfx_Driver);
    }
    void TearDown() override
    {
        Text_Hooks.loadFont = nullptr;
        Gfx_Driver = GFX_DRIVER();
        g_atlas.reset();
    }
    static int Layouts() { return g_atlas->metricsCalls; }
};

} // namespace

TEST(FontDescription, FacesOfDescriptions)
{
    EXPECT_EQ(FontDescription(), FontDescription(17, 400, 0));
    EXPECT_EQ(makeRegularFont(12), FontDescription(12, 400, 1));
    EXPECT_EQ(makeBoldFont(12), FontDescription(12, 700, 0));
    EXPECT_EQ(makeFont(9), FontDescription(9, 0));
    EXPECT_EQ(defaultFontSize(), 17u);
    EXPECT_EQ(makeBoldFont(12).withSize(30), FontDescription(30, 700, 0));
    EXPECT_NE(makeFont(12), makeRegularFont(12));
    // The third field set to 1 selects monospace even at weight 700. Otherwise, weight 700 selects
    // bold, and 600 falls back to the default face.
    EXPECT_EQ(fontFromDescription(makeRegularFont(12)), zv::Font::monospaceFont(12));
    EXPECT_EQ(fontFromDescription(makeBoldFont(12)), zv::Font::boldFont(12));
    EXPECT_EQ(fontFromDescription(FontDescription(12, 600, 0)), zv::Font::defaultFont(12));
    EXPECT_EQ(fontFromDescription(FontDescription(8, 700, 1)), zv::Font::monospaceFont(8));
}

TEST(PackedSettings, AlignmentWrappingAndColor)
{
    EXPECT_EQ(Alignment(1, 2).raw(), 0xB0u);
    EXPECT_EQ(Alignment(0, 0).raw(), 0x50u);
    EXPECT_EQ(Alignment(7, 1).raw(), 0xD0u);
    EXPECT_EQ(Alignment::fromRaw(0xF0).horizontal(), 1u);
    EXPECT_EQ(Alignment::fromRaw(0x00).vertical(), 0u);
    EXPECT_EQ(Alignment::fromRaw(0xA0).vertical(), 2u);

    EXPECT_EQ(Wrapping(1, 2).raw(), 10u);
    // The table gives the raw value for each line-break row and truncation column. Every pair must
    // also read back both of its modes.
    const u32 packed[3][3] = {{0, 4, 8}, {2, 6, 10}, {1, 5, 9}};
    for (u32 lineBreak = 0; lineBreak < 3; lineBreak++)
        for (u32 truncation = 0; truncation < 3; truncation++) {
            Wrapping w(lineBreak, truncation);
            EXPECT_EQ(w.raw(), packed[lineBreak][truncation]);
            EXPECT_EQ(w.firstMode(), lineBreak);
            EXPECT_EQ(w.secondMode(), truncation);
        }
    Wrapping w(0, 0);
    // A raw value with all four low bits set reads back as mode 0 for both fields.
    w.set(0xF);
    EXPECT_EQ(w.firstMode(), 0u);
    EXPECT_EQ(w.secondMode(), 0u);

    float f[4];
    Color transparent(0, 0, 0, 0, 0);
    EXPECT_EQ(transparent.value(), 0x80000000u);
    transparent.toFloat(f);
    EXPECT_EQ(f[3], 0.0f);
    Color(0x00FF0000).toFloat(f);
    EXPECT_EQ(f[0], 1.0f);
    EXPECT_EQ(f[3], 1.0f);
    EXPECT_EQ(Color(1, 0.5f, 0, 1, 1).value(), 0x607F4000u);
    EXPECT_EQ(Color(2, -1, 0, 0.5f, 0).value(), 0x107F0000u);
    // NaN and huge channels saturate instead of being undefined.
    EXPECT_EQ(Color(NAN, 1e30f, -1e30f, NAN, 0).value(), 0x80007F00u);
    EXPECT_EQ(Bridge_SaturateToInt(INFINITY), INT_MAX);
    EXPECT_EQ(Bridge_SaturateToInt(-INFINITY), INT_MIN);
    // Finite values are truncated toward zero, so -2.7 gives -2.
    EXPECT_EQ(Bridge_SaturateToInt(-2.7), -2);
}

TEST_F(BridgeTest, MetricsMeasureWithTheLineHeight)
{
    FontMetrics metrics(12u);
    EXPECT_EQ(metrics.description(), makeFont(12));
    // Measurements come out one pixel larger than the layout: empty text is 1 wide and 21 tall for
    // a 20-pixel line, and no lines at all gives 1 by 1.
    EXPECT_EQ(metrics.measure("").width, 1);
    EXPECT_EQ(metrics.measure("").height, 21);
    EXPECT_EQ(metrics.measureLines(nullptr, 0).width, 1);
    EXPECT_EQ(metrics.measureLines(nullptr, 0).height, 1);
    const char* lines[] = {"ab", "abcd\nx", "a"};
    Size s = metrics.measureLines(lines, 3);
    EXPECT_EQ(s.width, 41);
    EXPECT_EQ(s.height, 41);
    EXPECT_EQ(metrics.lineMetrics(), 20);
    EXPECT_EQ(metrics.ascender(), 15);
    EXPECT_EQ(metrics.descender(), -5);
    // The unlimited box saturates; a finite one wraps.
    EXPECT_EQ(metrics.maxSize().width, INT_MAX);
    EXPECT_EQ(metrics.maxSize().height, INT_MAX);
    metrics.setMaxSize(25, 1000);
    EXPECT_EQ(metrics.maxSize().width, 25);
    // With the box 25 wide, "aa bb" wraps onto two 20-pixel lines, giving 2 x 20 + 1 = 41.
    EXPECT_EQ(metrics.measure("aa bb").height, 41);
    int before = Layouts();
    // Each query after a size or font change costs one load and one layout; the counts below pin
    // that.
    metrics.setSize(12);
    metrics.setFont(makeFont(12));
    metrics.lineMetrics();
    EXPECT_EQ(FakeFontLoader::calls, 1);
    metrics.setSize(14);
    metrics.lineMetrics();
    EXPECT_EQ(FakeFontLoader::calls, 2);
    EXPECT_EQ(Layouts(), before + 2);
}

TEST_F(BridgeTest, LabelsLayOutOnlyWhenSomethingChanged)
{
    LabelView label;
    EXPECT_EQ(label.font(), FontDescription());
    label.setText("hint");
    label.draw(3, -4);
    label.draw(5, 6);
    EXPECT_EQ(RecordingDriver_Log(),
              (std::vector<std::string>{"DrawGlyphRun(\"hint\",3,-4)", "DrawGlyphRun(\"hint\",5,6)"}));
    // Two draws of an unchanged label share a single layout.
    EXPECT_EQ(Layouts(), 1);
    label.setText("hint");
    label.setFont(FontDescription());
    label.setAlignment(Alignment(0, 0));
    label.setWrapping(Wrapping(1, 1));
    label.setMaxSize(0, 0, INT_MAX, INT_MAX); // not the unlimited box: lays out again
    label.size();
    EXPECT_EQ(Layouts(), 2);
    // Repeating the same box and changing only the colour cause no new layout, since the colour is
    // applied when drawing.
    label.setMaxSize(0, 0, INT_MAX, INT_MAX);
    label.setColor(0x7F0000);
    label.draw(0, 0);
    EXPECT_EQ(Layouts(), 2);

    // sizeThatFits keeps its own cache keyed by the requested box. The first call lays out, while
    // repeating the same request does not, even after setMaxSize. A new width or new text does lay
    // out again.
    EXPECT_EQ(label.sizeThatFits(100, 100).width, 40);
    EXPECT_EQ(label.sizeThatFits(100, 100).height, 20);
    EXPECT_EQ(Layouts(), 3);
    label.setMaxSize(0, 0, 10, 30); // the size cache has its own box
    label.sizeThatFits(100, 100);
    EXPECT_EQ(Layouts(), 3);
    // At 25 wide, "hint" (four 10-pixel glyphs in the fake) breaks onto two 20-pixel lines.
    EXPECT_EQ(label.sizeThatFits(25, 100).height, 40); // another request
    EXPECT_EQ(Layouts(), 4);
    label.setText("other");
    label.sizeThatFits(25, 100);
    EXPECT_EQ(Layouts(), 5);
    // size() lays out again because the text changed. It uses the 10-wide box from setMaxSize, not
    // the 25 from the last sizeThatFits.
    GFXRECT drawn = label.size(); // the drawn layout kept its own box
    EXPECT_EQ(drawn.width, 10);
    EXPECT_EQ(Layouts(), 6);
}

// An object label typed in the editor is UTF-8; one from a file made
// elsewhere is code page 1252 and keeps its look.
TEST_F(BridgeTest, LabelsReadValidUtf8AsUtf8AndOtherBytesAsCodePage1252)
{
    struct Case {
        const char* text;
        std::vector<u32> codepoints;
    } cases[] = {
        {"\xC3\xA9t\xC3\xA9", {0xE9, 0, 't', 0xE9, 0}},
        {"\xE9t\xE9", {0xE9, 't', 0xE9}},
        {"\x80 \xC3\xA9", {0x20AC, ' ', 0xC3, 0xA9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        LabelView label;
        label.setText(c.text);
        label.draw(0, 0);
        std::vector<u32> got;
        // Visible glyphs record their codepoint and invisible ones record 0. The expected lists
        // therefore check both the byte decoding and which glyphs are drawn.
        for (const zv::TypeSetter::Glyph& g : label.run().glyphs) got.push_back(g.visible ? g.codepoint : 0);
        EXPECT_EQ(got, c.codepoints);
    }
}

TEST_F(BridgeTest, NewLabelsAreOpaqueBlackAndCopiesAreIndependent)
{
    LabelView label(makeBoldFont(12));
    const float* c = label.run().defaultColor;
    EXPECT_EQ((std::vector<float>{c[0], c[1], c[2], c[3]}), (std::vector<float>{0, 0, 0, 1}));
    EXPECT_EQ(label.color(), 0x20000000u);
    EXPECT_EQ(label.run().font, zv::Font::boldFont(12));
    EXPECT_EQ(label.run().lines.size(), 1u);
    EXPECT_EQ(label.alignment().raw(), 0x50u);
    EXPECT_EQ(label.wrapping().raw(), Wrapping(1, 1).raw());
    label.setColor(0x7F0000);
    EXPECT_EQ(label.run().defaultColor[0], 1.0f);
    EXPECT_EQ(label.color(), 0x207F0000u);

    label.setText("one");
    // Copy construction and assignment produce independent labels, and self-assignment leaves the
    // text intact.
    LabelView copy(label);
    copy.setText("two");
    copy.setFontSize(20);
    EXPECT_EQ(label.text(), "one");
    EXPECT_EQ(label.font().size(), 12u);
    copy = label;
    EXPECT_EQ(copy.text(), "one");
    copy = copy;
    EXPECT_EQ(copy.text(), "one");
}

TEST_F(BridgeTest, SizesAndSizeToFit)
{
    LabelView label;
    label.setText("ab\ncde");
    // The wider line, three 10-pixel glyphs in the fake, sets the width of 30. Two 20-pixel lines
    // give the height of 40.
    GFXRECT r = label.size();
    EXPECT_EQ((std::vector<int>{r.x, r.y, r.width, r.height}), (std::vector<int>{0, 0, 30, 40}));
    // Centred in the unlimited box the lines move by infinity: sizes saturate.
    label.setAlignment(Alignment(1, 0));
    r = label.size();
    EXPECT_EQ(r.x, INT_MAX);
    label.setAlignment(Alignment(0, 0));
    label.setMaxSize(2, 3, 100, 100);
    // sizeToFit shrinks the box to the laid-out size and keeps its origin at (2, 3). The next call
    // lays out once, and the one after that reuses the layout.
    label.sizeToFit();
    GFXRECT box = label.maxSize();
    EXPECT_EQ((std::vector<int>{box.x, box.y, box.width, box.height}), (std::vector<int>{2, 3, 30, 40}));
    int before = Layouts();
    label.sizeToFit();
    EXPECT_EQ(Layouts(), before + 1);
    label.sizeToFit();
    EXPECT_EQ(Layouts(), before + 1);
}

namespace {
// A loader that counts every attempt and throws for any family except the default one. The label
// prints the message it throws.
void FailMono(std::shared_ptr<zvinternal::FontAtlas>& out, const zv::Font& font)
{
    FakeFontLoader::calls++;
    if (font.family != "Tahoma")
        throw std::runtime_error("Failed to load TTF font from the application bundle: " + font.family);
    out = SharedFake(font);
}
} // namespace

TEST_F(BridgeTest, AMissingFontFallsBackToTheDefaultFamily)
{
    Text_Hooks.loadFont = FailMono;
    testing::internal::CaptureStderr();
    // The regular font's family fails to load, so both the label and the metrics fall back to the
    // default family. The error is printed only once even though two objects asked for the font.
    LabelView label(makeRegularFont(12));
    label.setText("x");
    label.draw(0, 0);
    FontMetrics metrics(makeRegularFont(13));
    EXPECT_EQ(metrics.lineMetrics(), 20);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "Failed to load TTF font from the application bundle: Menlo-Regular\n"); // once
    EXPECT_EQ(RecordingDriver_Log(), (std::vector<std::string>{"DrawGlyphRun(\"x\",0,0)"}));
    EXPECT_EQ(g_atlas->key.family, "Tahoma");
    EXPECT_EQ(label.run().font, zv::Font({"Tahoma", 12, 400, 2})); // drawn in the face that laid it out
    EXPECT_EQ(label.font(), makeRegularFont(12));

    // Without any font the label lays out empty and measures nothing.
    Text_Hooks.loadFont = nullptr;
    testing::internal::CaptureStderr();
    FontMetrics none(12u);
    // With no loader, measuring gives only the one-pixel minimum, and the line metrics are 0.
    EXPECT_EQ(none.measure("abc").width, 1);
    EXPECT_EQ(none.lineMetrics(), 0);
    // The messages printed here are captured only to keep them out of the output; they are not
    // checked.
    testing::internal::GetCapturedStderr();
}

TEST(LabelViewOnBundleFonts, DrawsTheTextAtItsPosition)
{
    TestFonts_UseBundleFonts();
    RecordingDriver_Install(&Gfx_Driver);
    LabelView label(makeFont(12));
    label.setText("Caf\xE9 \x80");
    label.draw(10, 20);
    // The logged run is the label's text after decoding, re-encoded as UTF-8 for the driver.
    EXPECT_EQ(RecordingDriver_Log(), (std::vector<std::string>{"DrawGlyphRun(\"Caf\xC3\xA9 \xE2\x82\xAC\",10,20)"}));
    FontMetrics metrics(12u);
    EXPECT_EQ(metrics.lineMetrics(), 14); // DejaVu Sans: 2384 / 2048 x 12 = 13.97
    EXPECT_EQ(metrics.measure("").height, 15);
    // This test has no fixture, so it restores the driver and the loader hook itself.
    Gfx_Driver = GFX_DRIVER();
    Text_Hooks.loadFont = nullptr;
}
