/*
 * Tests MultiSlider input, physics, snapping and drawing. Sliders are built from XML with a given
 * count and touched at screen points derived from slider index and value. They are advanced with
 * Frame and redrawn into the recording driver, whose DrawBitmapRegion calls give the colour and
 * length of each drawn part. Colour tests set colours through the accessor and apply field edits
 * with MSG_CHANGE_END.
 */
#include <cmath>
#include <cstdio>

#include "objects/multislider.h"
#include "objects/object_class.h"
#include "script/value.h"
#include "tests/objects/object_fixture.h"
#include "tests/support/recording_driver.h"
#include "windows/window.h"

namespace {

class MultiSliderTest : public ObjectTest {
protected:
    void SetUp() override
    {
        ObjectTest::SetUp();
        MultiSlider_Register(engine);
    }
    void TearDown() override
    {
        ObjectTest::TearDown();
        MultiSlider_Unregister();
    }
    // n vertical sliders 20 pixels wide at (100, 100): the area is 20n x 200
    // from (104, 112); slider k's middle is at screen x 114 + 20k.
    MULTISLIDER* Make(int n, const std::string& attributes)
    {
        // Width 8 + 20n and height 224 place the 20n x 200 area at offset (4, 12).
        return static_cast<MULTISLIDER*>(
            FromXml("MultiSlider", "nbr=\"" + std::to_string(n) + "\" " + attributes, 100, 100, 8 + 20 * n, 224));
    }
    static int Sx(int k) { return 114 + 20 * k; }
    // Sy(0) = 312 is the bottom of the area and Sy(1) = 112 its top.
    static int Sy(float v) { return 312 - int(std::lround(v * 200)); }
    // The colours of the slider-left parts drawn, in order.
    static std::vector<unsigned> PartColors()
    {
        std::vector<unsigned> out;
        for (const std::string& line : RecordingDriver_Log()) {
            if (line.rfind("DrawBitmapRegion(", 0) != 0) continue;
            // The colour is the last ",0x" field of the line, parsed as hex.
            size_t at = line.rfind(",0x");
            unsigned c = 0;
            std::sscanf(line.c_str() + at + 1, "0x%X", &c);
            out.push_back(c);
        }
        return out;
    }
    static std::vector<int> PartLengths()
    {
        std::vector<int> out;
        for (const std::string& line : RecordingDriver_Log()) {
            int x, y, w, h;
            void* b;
            // The fifth field, after the bitmap pointer, is the part's height, which is its length
            // along a vertical slider.
            if (std::sscanf(line.c_str(), "DrawBitmapRegion(%d,%d,%p,%d,%d", &x, &y, &b, &w, &h) == 5) out.push_back(h);
        }
        return out;
    }
};

TEST_F(MultiSliderTest, NewHasOneSliderAtTheMiddleInTheMinimumSize)
{
    MULTISLIDER* m = static_cast<MULTISLIDER*>(FromXml("MultiSlider", "", 0, 0, 5, 5));
    ASSERT_NE(m, nullptr);
    // Asked for 5 x 5, the object grows to 20 x 120.
    EXPECT_EQ(m->rect.width, 20);
    EXPECT_EQ(m->rect.height, 120);
    EXPECT_EQ(m->nbr, 1);
    EXPECT_EQ(Value(&m->x), 0.5f);
    EXPECT_EQ(m->gradient, 1);
    EXPECT_FLOAT_EQ(Value(&m->tension), 0.2f);
    std::string first = Attributes(m);
    std::string tree = WindowXml(m);
    Clear();
    ASSERT_TRUE(Read(tree));
    EXPECT_EQ(Attributes(static_cast<MULTISLIDER*>(Parent()->last)), first);
}

TEST_F(MultiSliderTest, FastSweepSetsTheStraightLineAndTouchesOnlyTheLastSlider)
{
    MULTISLIDER* m = Make(16, "");
    ASSERT_NE(m, nullptr);
    Frame();
    CURSOR* t = Down(Sx(2), Sy(0.2f));
    Frame();
    // 0.006 is a little over one pixel of the 200-pixel height.
    EXPECT_NEAR(Value(&m->x, 2), 0.2f, 0.006f);
    Move(t, Sx(10), Sy(0.8f));
    Frame();
    // From p0 = 50, q0 = 40 to p1 = 210, q1 = 160: q = 40 + 0.75 (20k - 50) at each slider's left edge.
    for (int k = 3; k <= 10; k++) EXPECT_NEAR(Value(&m->x, k), (40 + 0.75f * float(20 * k - 50)) / 200, 0.006f) << k;
    // Only the slider under the touch at the end of the move counts as touched. Slider 11, past
    // the sweep, keeps 0.
    for (int k = 0; k < 16; k++) EXPECT_EQ(Value(&m->z, k), k == 10 ? 1.0f : 0.0f) << k;
    EXPECT_EQ(Value(&m->x, 11), 0.0f);
    // A touch that then stays on its slider leaves its own value there.
    Move(t, Sx(10) + 3, Sy(0.9f));
    Frame(2);
    EXPECT_NEAR(Value(&m->x, 10), 0.9f, 0.006f);
    Up(t);
    Frame();
    EXPECT_EQ(Value(&m->z, 10), 0.0f);
}

TEST_F(MultiSliderTest, StringMakesATriangleAndSwingsBack)
{
    MULTISLIDER* m = Make(9, "physic=\"1\"");
    ASSERT_NE(m, nullptr);
    Frame();
    CURSOR* t = Down(Sx(4), Sy(0.9f));
    // Held at 0.9 on slider 4 for 400 frames, the string pulls its neighbours into a line that
    // falls by 0.1 per slider to 0.5 at both ends.
    Frame(400);
    const float triangle[9] = {0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 0.8f, 0.7f, 0.6f, 0.5f};
    for (int k = 0; k < 9; k++) EXPECT_NEAR(Value(&m->x, k), triangle[k], 0.01f) << k;
    Up(t);
    Frame();
    EXPECT_GT(Value(&m->x, 4), 0.6f); // springs back, not at once
    // After 600 more frames every slider is back near 0.5.
    Frame(600);
    for (int k = 0; k < 9; k++) EXPECT_NEAR(Value(&m->x, k), 0.5f, 0.02f) << k;
}

TEST_F(MultiSliderTest, TwoTouchesOnOneSliderAreAveraged)
{
    MULTISLIDER* m = Make(3, "physic=\"1\"");
    ASSERT_NE(m, nullptr);
    Frame();
    Down(Sx(1) - 5, Sy(0.2f));
    Down(Sx(1) + 5, Sy(0.6f));
    Frame(400);
    // Touches 5 pixels either side of slider 1's middle, at 0.2 and 0.6, give their mean 0.4 with
    // z at 1.
    EXPECT_NEAR(Value(&m->x, 1), 0.4f, 0.01f);
    EXPECT_EQ(Value(&m->z, 1), 1.0f);
}

TEST_F(MultiSliderTest, GridOfFiveSnaps)
{
    struct {
        float in, out;
    } const cases[] = {{0.1f, 0.0f}, {0.2f, 0.25f}, {0.3f, 0.5f}, {0.0f, 0.0f}, {0.8f, 1.0f}};
    MULTISLIDER* m = Make(1, "grid=\"1\" grid_steps=\"5\"");
    ASSERT_NE(m, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        // Snap called directly and a real touch must give the same value in each case.
        EXPECT_FLOAT_EQ(MultiSlider_Snap(m, c.in), c.out);
        CURSOR* t = Down(Sx(0), Sy(c.in));
        Frame();
        EXPECT_FLOAT_EQ(Value(&m->x), c.out);
        Up(t);
    }
}

TEST_F(MultiSliderTest, BipolarLightsFromTheMiddle)
{
    struct {
        float value;
        std::vector<int> lengths; // dim, lit, dim along the 200-pixel slider from its top
    } const cases[] = {{0.5f, {100, 0, 100}}, {0.75f, {50, 50, 100}}, {0.25f, {100, 50, 50}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        Clear();
        MULTISLIDER* m = Make(1, "bipolar=\"1\"");
        ASSERT_NE(m, nullptr);
        static_cast<float*>(m->x.values)[0] = c.value;
        Frame();
        RecordingDriver_Clear();
        MultiSlider_Redraw(m, m->rect.width, m->rect.height);
        EXPECT_EQ(PartLengths(), c.lengths);
    }
}

TEST_F(MultiSliderTest, GradientRaisesTheChannelsSliderBySlider)
{
    MULTISLIDER* m = Make(4, "color=\"6316128\""); // 0x606060
    ASSERT_NE(m, nullptr);
    Frame();
    RecordingDriver_Clear();
    MultiSlider_Redraw(m, m->rect.width, m->rect.height);
    std::vector<unsigned> colors = PartColors();
    ASSERT_EQ(colors.size(), 8u); // dim then lit per slider
    // step 75 / 4 = 18, starting 2 x 18 = 36 below 0x60: 0x3C, 0x4E, 0x60, 0x72.
    const unsigned lit[4] = {0x3C3C3C, 0x4E4E4E, 0x606060, 0x727272};
    for (int k = 0; k < 4; k++) {
        EXPECT_EQ(colors[2 * k + 1], Gfx_OffsetColor(lit[k], 0)) << k;
        unsigned d = lit[k] & 0xFF;
        // The dim part carries a quarter of each lit channel; for slider 0 that is 0x3C / 4 = 0x0F
        // on all three channels.
        EXPECT_EQ(colors[2 * k], (d / 4) * 0x10101u) << k;
    }
}

TEST_F(MultiSliderTest, ColorsRepeatOverTheSliders)
{
    MULTISLIDER* m = Make(8, "gradient=\"0\"");
    ASSERT_NE(m, nullptr);
    SCRIPT_VALUE values[3] = {};
    for (int i = 0; i < 3; i++) Parser_SetInt(&values[i], 0x100000 * (i + 1));
    i32 count = 3;
    // Without multicolor the accessor refuses to set colours. Once multicolor is on, a read before
    // any set also fails.
    EXPECT_EQ(MultiSlider_ColorsAccessor(m, values, &count, 0), 0); // multicolor off
    m->multicolor = 1;
    Window_SendMessage(m, MSG_CHANGE_END, 0, 0, 0);
    SCRIPT_VALUE got[3] = {};
    count = 3;
    EXPECT_EQ(MultiSlider_ColorsAccessor(m, got, &count, 1), 0); // none set yet
    count = 3;
    ASSERT_EQ(MultiSlider_ColorsAccessor(m, values, &count, 0), 1);
    Frame();
    RecordingDriver_Clear();
    MultiSlider_Redraw(m, m->rect.width, m->rect.height);
    std::vector<unsigned> colors = PartColors();
    ASSERT_EQ(colors.size(), 16u);
    // Three colours over eight sliders repeat by k % 3, so sliders 0, 3 and 6 take the first
    // colour.
    for (int k = 0; k < 8; k++) EXPECT_EQ(colors[2 * k + 1], Gfx_OffsetColor(0x100000u * unsigned(k % 3 + 1), 0)) << k;
}

} // namespace
