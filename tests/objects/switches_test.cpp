/*
 * Builds Switches grids through FromXml at (100, 100), then drives them with taps and drags or by
 * writing their x values directly. The tests check the values that result, the drawing calls the
 * recording driver logs, or the engine's budget. Values are indexed row by row, one per switch,
 * and any value other than 0.0 counts as on. Drawing is three tiled bitmaps per switch, so the log
 * length counts the switches drawn.
 */
#include <cmath>

#include "objects/object_class.h"
#include "objects/switches.h"
#include "tests/objects/object_fixture.h"
#include "tests/support/recording_driver.h"

namespace {

class SwitchesTest : public ObjectTest {
protected:
    void SetUp() override
    {
        ObjectTest::SetUp();
        Switches_Register(engine);
    }
    void TearDown() override
    {
        Clear();
        Switches_Unregister();
        ObjectTest::TearDown();
    }
    // A grid at (100, 100).
    SWITCHES* Make(const std::string& attributes, int w = 100, int h = 100)
    {
        // The fixed origin lets the tests tap at 100 plus a position inside the grid.
        return static_cast<SWITCHES*>(FromXml("Switches", attributes, 100, 100, w, h));
    }
    void Tap(int x, int y)
    {
        // A frame after the press and another after the release, so each is handled before the
        // next tap.
        CURSOR* t = Down(x, y);
        Frame();
        Up(t);
        Frame();
    }
    static std::vector<float> Values(SWITCHES* s)
    {
        std::vector<float> out;
        for (u32 i = 0; i < s->x.symbol.count; i++) out.push_back(Value(&s->x, int(i)));
        return out;
    }
};

TEST_F(SwitchesTest, CreatedWithItsDefaults)
{
    // 10 × 10 is too small, so the width grows to one 24-pixel cell.
    SWITCHES* s = static_cast<SWITCHES*>(FromXml("Switches", "", 0, 0, 10, 10));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->row, 1);
    EXPECT_EQ(s->capture, 1);
    EXPECT_EQ(s->color[0], 0x0D343F);
    EXPECT_EQ(s->rect.width, 24);
    EXPECT_EQ(Str(&s->light.expression), "0");
}

struct HIT_CASE {
    const char* attributes;
    int x, y;
    std::vector<float> expected;
};

TEST_F(SwitchesTest, PressSelectsTheSwitchUnderIt)
{
    // Three columns in 100 pixels are about 33.3 pixels each, so x 33 is still switch 0 and x 34
    // is switch 1; the bottom-right corner is switch 5 of the 3 × 2 grid.
    const HIT_CASE cases[] = {
        {"column=\"3\" row=\"2\"", 33, 10, {1, 0, 0, 0, 0, 0}},
        {"column=\"3\" row=\"2\"", 34, 10, {0, 1, 0, 0, 0, 0}},
        {"column=\"3\" row=\"2\"", 99, 99, {0, 0, 0, 0, 0, 1}},
    };
    for (const HIT_CASE& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        SWITCHES* s = Make(c.attributes);
        ASSERT_NE(s, nullptr);
        Frame();
        Tap(100 + c.x, 100 + c.y);
        EXPECT_EQ(Values(s), c.expected);
        Clear();
    }
}

TEST_F(SwitchesTest, RadioLeavesOneOn)
{
    SWITCHES* s = Make("column=\"3\" row=\"2\" radio=\"1\"");
    ASSERT_NE(s, nullptr);
    Frame();
    // (110, 110) is switch 0; (140, 160) is column 1 of row 1, so 3 + 1 = switch 4, which also
    // turns switch 0 off.
    Tap(110, 110);
    Tap(140, 160); // switch 4
    EXPECT_EQ(Values(s), (std::vector<float>{0, 0, 0, 0, 1, 0}));
    // In radio mode, tapping the switch that is on leaves it on, so one switch stays on.
    Tap(140, 160);
    EXPECT_EQ(Values(s), (std::vector<float>{0, 0, 0, 0, 1, 0}));
}

TEST_F(SwitchesTest, PaintGivesTheStateOfThePress)
{
    // Four 25-pixel switches in one row; the press decides on or off and the drag carries that
    // state to every switch it crosses.
    SWITCHES* s = Make("column=\"4\" row=\"1\" paint=\"1\"", 100, 30);
    ASSERT_NE(s, nullptr);
    Frame();
    CURSOR* t = Down(110, 110);
    for (int x : {135, 160, 185}) Move(t, x, 110);
    Frame();
    Up(t);
    Frame();
    EXPECT_EQ(Values(s), (std::vector<float>{1, 1, 1, 1}));
    // The drag starts on a switch that is on, so the whole swipe back turns every switch off.
    t = Down(185, 110);
    for (int x : {160, 135, 110}) Move(t, x, 110);
    Up(t);
    Frame();
    EXPECT_EQ(Values(s), (std::vector<float>{0, 0, 0, 0}));
}

TEST_F(SwitchesTest, NegativeAndNanValuesTurnOff)
{
    // Anything but 0.0 is drawn on, so a press turns it off.
    for (float v : {-0.5f, NAN, 0.25f}) {
        SCOPED_TRACE(v);
        SWITCHES* s = Make("");
        ASSERT_NE(s, nullptr);
        Frame();
        // Written straight into the values and picked up by the next frame's onMask.
        static_cast<float*>(s->x.values)[0] = v;
        Frame();
        EXPECT_EQ(s->onMask[0] & 1u, 1u);
        Tap(110, 110);
        EXPECT_EQ(Value(&s->x), 0.0f);
        Clear();
    }
}

TEST_F(SwitchesTest, LightWithTwoValuesAlternates)
{
    SWITCHES* s = Make("column=\"4\" row=\"4\"");
    ASSERT_NE(s, nullptr);
    Variable_SetExpression(&s->light, "{1,-1}");
    Frame(2);
    // The two light values repeat across all 16 switches in order, +1 giving offset 64 and -1
    // giving -64.
    for (int i = 0; i < 16; i++) EXPECT_EQ(s->lightOffset[i], i % 2 ? -64 : 64) << i;
}

TEST_F(SwitchesTest, CellHeightChoosesTheLowerImage)
{
    struct CASE {
        int height;
        int lower;
    };
    // Height 31 takes the lower image variant 1 and 32 takes variant 0.
    const CASE cases[] = {{31, 1}, {32, 0}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.height);
        SWITCHES* s = Make("", 100, c.height);
        ASSERT_NE(s, nullptr);
        Frame();
        RecordingDriver_Clear();
        Switches_Redraw(s, 100, c.height);
        auto& log = RecordingDriver_Log();
        // Top strip 8 pixels high, middle strip height - 16, bottom strip starting at height - 8;
        // for height 31 those are 8, 15 and y 23.
        ASSERT_EQ(log.size(), 3u);
        EXPECT_EQ(log[0].rfind("DrawBitmapTiled(0,0,", 0), 0u) << log[0];
        EXPECT_NE(log[0].find(",100,8,"), std::string::npos) << log[0];
        EXPECT_NE(log[1].find(",100," + std::to_string(c.height - 16) + ","), std::string::npos) << log[1];
        EXPECT_EQ(log[2].rfind("DrawBitmapTiled(0," + std::to_string(c.height - 8) + ",", 0), 0u) << log[2];
        // The lower image differs between odd and even heights.
        static std::string first;
        std::string image = log[2].substr(0, log[2].find(",100,"));
        if (c.lower == 1)
            first = image;
        else
            EXPECT_NE(image.substr(image.rfind(',')), first.substr(first.rfind(',')));
        Clear();
    }
}

TEST_F(SwitchesTest, MulticolorRepeatsTheColoursSet)
{
    SWITCHES* s = Make("column=\"4\" row=\"2\" multicolor=\"1\"");
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->colors.colors, nullptr);
    SCRIPT_VALUE values[3];
    for (int i = 0; i < 3; i++) {
        Parser_InitValue(&values[i]);
        // Three colours, 0x100000, 0x200000 and 0x300000, set through the accessor.
        Parser_SetInt(&values[i], 0x100000 * (i + 1));
    }
    i32 count = 3;
    ASSERT_EQ(Switches_ColorsAccessor(s, values, &count, 0), 1);
    static_cast<float*>(s->x.values)[1] = 1.0f;
    Frame();
    RecordingDriver_Clear();
    Switches_Redraw(s, 100, 100);
    auto& log = RecordingDriver_Log();
    // Eight switches, three calls each.
    ASSERT_EQ(log.size(), 24u);
    // The colours repeat every three switches (switch i takes colour i % 3 + 1), except switch 1,
    // which is on and drawn in the on shade.
    const int expected[] = {1, -1, 3, 1, 2, 3, 1, 2}; // -1: the on shade
    for (int i = 0; i < 8; i++) {
        if (expected[i] < 0) continue;
        char colour[16];
        std::snprintf(colour, sizeof colour, "0x%06X,", Gfx_OffsetColor(COLOR(0x100000 * expected[i]), 0));
        EXPECT_NE(log[size_t(i)].find(colour), std::string::npos) << i << " " << log[size_t(i)];
    }
    // The on shade is the second colour 0x185A6D offset by 32.
    COLOR on = Gfx_OffsetColor(0x185A6D, 32);
    char text[16];
    std::snprintf(text, sizeof text, "0x%06X", on);
    EXPECT_NE(log[1].find(text), std::string::npos) << log[1];
}

TEST_F(SwitchesTest, ArraysGoBackToTheBudget)
{
    // The multicolor and multilabel arrays are charged to the engine's budget when made and must
    // be returned in full when the object is cleared.
    u32 before = engine->budgetUsed;
    ASSERT_NE(Make("column=\"4\" row=\"4\" multicolor=\"1\" multilabel=\"1\""), nullptr);
    EXPECT_GT(engine->budgetUsed, before);
    Clear();
    EXPECT_EQ(engine->budgetUsed, before);
}

TEST_F(SwitchesTest, SwitchesBeyondTheValuesAreLeftAlone)
{
    // x holds fewer values than the grid (as when the budget refused to grow it).
    SWITCHES* s = Make("column=\"4\" row=\"4\"");
    ASSERT_NE(s, nullptr);
    // Shrinking x to two values makes Switches_Count 2, so only two of the 16 grid cells are live
    // switches.
    Variable_SetSize(&s->x, 2, 1);
    EXPECT_EQ(Switches_Count(s), 2);
    Tap(190, 190); // switch 15: nothing to write
    Frame();
    RecordingDriver_Clear();
    Switches_Redraw(s, 100, 100);
    // Two switches at three bitmaps each.
    EXPECT_EQ(RecordingDriver_Log().size(), 6u);
}

TEST_F(SwitchesTest, MinimumOfSixteenBySixteen)
{
    SWITCHES* s = Make("column=\"16\" row=\"16\"");
    ASSERT_NE(s, nullptr);
    // Cells keep at least 24 pixels, so 16 of them need 16 × 24 = 384 in each direction.
    EXPECT_EQ(s->rect.width, 384);
    EXPECT_EQ(s->rect.height, 384);
}

TEST_F(SwitchesTest, XmlRoundTrip)
{
    SWITCHES* s = Make("row=\"3\" column=\"5\" radio=\"1\" paint=\"1\" label=\"2\" color=\"1,2\"");
    ASSERT_NE(s, nullptr);
    std::string attributes = Attributes(s);
    std::string xml = WindowXml(s);
    Clear();
    ASSERT_TRUE(Read(xml));
    // Reading the saved XML back must yield a new last child whose attributes match the
    // original's, for every attribute set here.
    EXPECT_EQ(Attributes(static_cast<OBJECT*>(Parent()->last)), attributes);
}

} // namespace
