/*
 * Tests a grid of lamps whose brightness follows a value variable, either as a bar graph or as
 * values repeated over the lamps. It also checks the colour shift from the light variable,
 * resizing when the row count changes, that touches pass through, and that the budget taken by
 * multicolour comes back on clear. Each case builds an object from XML, runs frames, then reads
 * its arrays or the recording driver's log.
 */
#include "objects/leds.h"
#include "objects/object_class.h"
#include "tests/objects/object_fixture.h"
#include "tests/support/recording_driver.h"

namespace {

class LedsTest : public ObjectTest {
protected:
    void SetUp() override
    {
        ObjectTest::SetUp();
        Leds_Register(engine);
    }
    void TearDown() override
    {
        Clear();
        Leds_Unregister();
        ObjectTest::TearDown();
    }
    LEDS* Make(const std::string& attributes, int w = 100, int h = 100)
    {
        return static_cast<LEDS*>(FromXml("Leds", attributes, 100, 100, w, h));
    }
};

TEST_F(LedsTest, BarGraphLightsInProportion)
{
    struct CASE {
        const char* value;
        int lit;
    };
    // With 16 lamps, 0.5 lights 8. 0.05 gives 0.8 lamps and lights none. The expectations show
    // that -3 and 7 clamp to 0 and 16.
    const CASE cases[] = {{"0.5", 8}, {"1", 16}, {"0.05", 0}, {"-3", 0}, {"7", 16}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.value);
        LEDS* l = Make("row=\"4\" column=\"4\" bargraph=\"1\"");
        ASSERT_NE(l, nullptr);
        Variable_SetExpression(&l->value, c.value);
        Frame(2);
        for (int i = 0; i < 16; i++) EXPECT_EQ(l->level[i], i < c.lit ? 255 : 0) << i;
        Clear();
    }
}

TEST_F(LedsTest, ValuesRepeatOverTheLamps)
{
    LEDS* l = Make("row=\"2\" column=\"3\"");
    ASSERT_NE(l, nullptr);
    // Two values over six lamps repeat in turn. 0.5 becomes 127, as 0.5 × 255 = 127.5 is cut down.
    Variable_SetExpression(&l->value, "{1,0.5}");
    Frame(2);
    const u8 expected[] = {255, 127, 255, 127, 255, 127};
    for (int i = 0; i < 6; i++) EXPECT_EQ(l->level[i], expected[i]) << i;
}

TEST_F(LedsTest, LightShiftsTheColour)
{
    struct CASE {
        const char* light;
        int shift;
    };
    // Light 1 gives a brightness of 64. The second drawn call then carries the base colour offset
    // by twice that, 128.
    const CASE cases[] = {{"1", 64}, {"-1", -64}, {"0", 0}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.light);
        LEDS* l = Make("");
        ASSERT_NE(l, nullptr);
        Variable_SetExpression(&l->light, c.light);
        Frame(2);
        EXPECT_EQ(l->brightness[0], c.shift);
        RecordingDriver_Clear();
        Leds_Redraw(l, l->rect.width, l->rect.height);
        auto& log = RecordingDriver_Log();
        ASSERT_EQ(log.size(), 2u);
        char text[16];
        std::snprintf(text, sizeof text, "0x%06X", Gfx_OffsetColor(0x0D343F, 2 * c.shift));
        EXPECT_NE(log[1].find(text), std::string::npos) << log[1];
        Clear();
    }
}

TEST_F(LedsTest, MoreRowsResizeTheVariablesAndTheMinimum)
{
    // A 10 by 10 request grows to the minimum for two rows. The expected heights of 32 and 40 for
    // two and three rows fit 8 per row plus 16. Each variable holds row × column values, 4 then 6.
    LEDS* l = Make("row=\"2\" column=\"2\"", 10, 10);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->rect.height, 32);
    EXPECT_EQ(l->value.symbol.capacity, 4u);
    l->row = 3; // as an attribute change applies it
    // Ending the change is what makes the object rebuild its variables and size for the new row
    // count.
    Window_SendMessage(l, MSG_CHANGE_END, 0, 0, 0);
    EXPECT_EQ(l->value.symbol.capacity, 6u);
    EXPECT_EQ(l->light.symbol.capacity, 6u);
    EXPECT_EQ(l->rect.height, 40);
}

TEST_F(LedsTest, TouchesPassThroughAndColoursGoBack)
{
    // Taken before the object exists, so the check shows that multicolour draws on the engine
    // budget and that Clear gives all of it back.
    u32 before = engine->budgetUsed;
    LEDS* l = Make("row=\"4\" column=\"4\" multicolor=\"1\"");
    ASSERT_NE(l, nullptr);
    // A hit result of -1 lets the touch through to whatever lies under the lamps.
    EXPECT_EQ(Window_SendMessage(l, MSG_MOUSE_HIT, 10, 10, 0), -1);
    EXPECT_GT(engine->budgetUsed, before);
    Clear();
    EXPECT_EQ(engine->budgetUsed, before);
}

TEST_F(LedsTest, LampsCentredInTheirCells)
{
    LEDS* l = Make("row=\"2\" column=\"2\"");
    ASSERT_NE(l, nullptr);
    RecordingDriver_Clear();
    Leds_Redraw(l, 100, 100);
    auto& log = RecordingDriver_Log();
    // One call before the four lamps of the 2 by 2 grid.
    ASSERT_EQ(log.size(), 5u);
    // Cells 8..50 and 50..92 each way: lamps at (8 + 50 - 8) / 2 = 25 and (50 + 92 - 8) / 2 = 67.
    EXPECT_EQ(log[1].rfind("DrawBitmap(25,25,", 0), 0u) << log[1];
    EXPECT_EQ(log[4].rfind("DrawBitmap(67,67,", 0), 0u) << log[4];
}

} // namespace
