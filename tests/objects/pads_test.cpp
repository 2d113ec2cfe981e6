/*
 * Tests the Pads class through the object fixture, with a fake clock for timing and a recording
 * driver for drawing. Most grids are 4 x 4, placed at 100,100 and sized 100 x 100, so each cell is
 * 25 pixels and the pad index is row * 4 + column, with columns across and rows down. Hook
 * counters record which pads fire pressed and released, and pad levels are read from the x
 * variable, one element per pad.
 */
#include <cmath>

#include "foundation/clock.h"
#include "objects/object_class.h"
#include "objects/pads.h"
#include "runtime/script.h"
#include "tests/objects/object_fixture.h"
#include "tests/support/fake_clock.h"
#include "tests/support/recording_driver.h"

namespace {

// Counts a hook's calls and keeps their pad indices.
struct HOOK_COUNTER : NotificationSubscriber {
    std::vector<long> calls;
    void notify(long a, long, long) override { calls.push_back(a); }
};

class PadsTest : public ObjectTest {
protected:
    void SetUp() override
    {
        ObjectTest::SetUp();
        // The fake clock is installed before Mac_InitClock and moved on 1000 ms before any test
        // runs.
        FakeClock_Install(5000000);
        Mac_InitClock();
        FakeClock_AdvanceMs(1000);
        Pads_Register(engine);
    }
    void TearDown() override
    {
        // Objects are destroyed before their class is unregistered, and the fake clock is removed
        // before the fixture's own teardown.
        Clear();
        Pads_Unregister();
        FakeClock_Remove();
        ObjectTest::TearDown();
    }
    // A grid at (100, 100), 100 x 100.
    PADS* Make(const std::string& attributes = "row=\"4\" column=\"4\"", int w = 100, int h = 100)
    {
        return static_cast<PADS*>(FromXml("Pads", attributes, 100, 100, w, h));
    }
    void Watch(PADS* p)
    {
        // The hooks of each new grid are attached to the same two counters, so callers clear them
        // between grids.
        ScriptSubscriber_Attach(&pressed, p->pressedHook);
        ScriptSubscriber_Attach(&released, p->releasedHook);
    }
    HOOK_COUNTER pressed, released;
};

TEST_F(PadsTest, CreatedWithItsDefaults)
{
    PADS* p = static_cast<PADS*>(FromXml("Pads", "", 0, 0, 10, 10));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->row, 1);
    EXPECT_EQ(p->column, 1);
    EXPECT_EQ(p->capture, 1);
    EXPECT_EQ(p->color[0], 0x0D343F);
    EXPECT_EQ(p->color[1], 0x185A6D);
    EXPECT_EQ(p->rect.width, 24); // the size rule
    EXPECT_EQ(Str(&p->sustain.expression), "1");
    EXPECT_NE(Object_FindScriptHook(p, "onPressed"), nullptr);
    EXPECT_NE(Object_FindScriptHook(p, "onReleased"), nullptr);
}

struct SIZE_CASE {
    int row, column, w, h, minW, minH;
};

TEST_F(PadsTest, SizeRuleGrowsToTwentyFourPerCell)
{
    // A 16 x 16 grid grows 100 to 16 * 24 = 384; 2 rows by 8 columns keeps the width of 500 but
    // grows the height of 10 to 2 * 24 = 48.
    const SIZE_CASE cases[] = {{16, 16, 100, 100, 384, 384}, {4, 4, 100, 100, 100, 100}, {2, 8, 500, 10, 500, 48}};
    for (const SIZE_CASE& c : cases) {
        SCOPED_TRACE(testing::Message() << c.row << " x " << c.column);
        PADS* p = Make("row=\"" + std::to_string(c.row) + "\" column=\"" + std::to_string(c.column) + "\"", c.w, c.h);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->rect.width, c.minW);
        EXPECT_EQ(p->rect.height, c.minH);
        Frame();
        EXPECT_EQ(p->x.symbol.count, u32(c.row * c.column));
    }
}

struct PRESS_CASE {
    int x, y, pad;
};

TEST_F(PadsTest, TouchPressesThePadUnderIt)
{
    // The point 30,80 is column 1, row 3, so pad 13; 25,24 and 24,25 show that an edge at 25
    // belongs to the next cell, giving pads 1 and 4.
    const PRESS_CASE cases[] = {{30, 80, 13}, {0, 0, 0}, {99, 99, 15}, {25, 24, 1}, {24, 25, 4}};
    for (const PRESS_CASE& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        PADS* p = Make();
        ASSERT_NE(p, nullptr);
        Watch(p);
        pressed.calls.clear();
        CURSOR* t = Down(100 + c.x, 100 + c.y);
        Frame();
        for (int i = 0; i < 16; i++) EXPECT_EQ(Value(&p->x, i), i == c.pad ? 1.0f : 0.0f) << i;
        EXPECT_EQ(pressed.calls, std::vector<long>{c.pad});
        Up(t);
        Frame();
        EXPECT_EQ(Value(&p->x, c.pad), 0.0f);
        Clear();
    }
}

// Both points lie in pad 0, so press fires once, and release waits until the last touch lifts.
TEST_F(PadsTest, TwoTouchesOnOnePadPressItOnce)
{
    PADS* p = Make();
    ASSERT_NE(p, nullptr);
    Watch(p);
    CURSOR* a = Down(105, 105);
    CURSOR* b = Down(110, 110);
    Frame();
    EXPECT_EQ(pressed.calls, std::vector<long>{0});
    Up(a);
    Frame();
    EXPECT_TRUE(released.calls.empty());
    EXPECT_EQ(Value(&p->x, 0), 1.0f);
    Up(b);
    Frame();
    EXPECT_EQ(released.calls, std::vector<long>{0});
}

TEST_F(PadsTest, SlidingReleasesAndPressesInOneTick)
{
    PADS* p = Make();
    ASSERT_NE(p, nullptr);
    Watch(p);
    CURSOR* t = Down(160, 105); // pad 2
    Frame();
    Move(t, 180, 105); // pad 3
    Frame();
    // Both hooks fire in the single Frame after the move.
    EXPECT_EQ(pressed.calls, (std::vector<long>{2, 3}));
    EXPECT_EQ(released.calls, std::vector<long>{2});
    EXPECT_EQ(Value(&p->x, 2), 0.0f);
    EXPECT_EQ(Value(&p->x, 3), 1.0f);
}

TEST_F(PadsTest, CaptureKeepsPressingTheBorderPad)
{
    for (int capture : {1, 0}) {
        SCOPED_TRACE(capture);
        PADS* p = Make("row=\"4\" column=\"4\" capture=\"" + std::to_string(capture) + "\"");
        ASSERT_NE(p, nullptr);
        // The point 190,130 is pad 7 in the right column; moving to x 300 leaves the grid, and
        // only with capture does the pad stay on.
        CURSOR* t = Down(190, 130); // pad 7
        Frame();
        ASSERT_EQ(Value(&p->x, 7), 1.0f);
        Move(t, 300, 130);
        Frame();
        EXPECT_EQ(Value(&p->x, 7), capture ? 1.0f : 0.0f);
        Up(t);
        Clear();
    }
}

TEST_F(PadsTest, AttackAndSustainFollowTheTestClock)
{
    PADS* p = Make();
    ASSERT_NE(p, nullptr);
    Variable_SetExpression(&p->attack, "1");
    Variable_SetExpression(&p->decay, "1");
    Variable_SetExpression(&p->sustain, "0.5");
    Variable_SetExpression(&p->release, "1");
    Frame();
    CURSOR* t = Down(105, 105);
    Frame();
    struct STEP {
        u32 ms;
        float level;
    };
    // The steps add up: 0.5 s into a 1 s attack reads 0.5 and 1 s reads 1, then decay is halfway
    // to 0.5 at 1.5 s and reaches it at 2 s, where sustain holds.
    const STEP held[] = {{500, 0.5f}, {500, 1.0f}, {500, 0.75f}, {500, 0.5f}, {1000, 0.5f}};
    for (const STEP& s : held) {
        FakeClock_AdvanceMs(s.ms);
        Frame();
        EXPECT_NEAR(Value(&p->x, 0), s.level, 0.02f);
    }
    Up(t);
    Frame();
    FakeClock_AdvanceMs(500);
    Frame();
    // Half of the 1 s release from 0.5 gives 0.25; after 1.1 s in total the level is exactly 0.
    EXPECT_NEAR(Value(&p->x, 0), 0.25f, 0.02f);
    FakeClock_AdvanceMs(600);
    Frame();
    EXPECT_EQ(Value(&p->x, 0), 0.0f);
}

TEST_F(PadsTest, SingleSustainElementAppliesToEveryPad)
{
    PADS* p = Make();
    ASSERT_NE(p, nullptr);
    Variable_SetExpression(&p->sustain, "0.25");
    // Decay has sixteen elements but sustain has only one, and every pad reads that one sustain
    // value.
    Variable_SetExpression(&p->decay, "{0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0}");
    Frame();
    std::vector<CURSOR*> touches;
    // Each touch lands 10 pixels into cell i, at column i % 4 and row i / 4.
    for (int i = 0; i < 16; i++) touches.push_back(Down(110 + (i % 4) * 25, 110 + (i / 4) * 25));
    Frame();
    FakeClock_AdvanceMs(100);
    Frame();
    for (int i = 0; i < 16; i++) EXPECT_NEAR(Value(&p->x, i), 0.25f, 0.001f) << i;
}

TEST_F(PadsTest, PerPadArraysGoBackToTheBudget)
{
    // The multicolor and multilabel arrays are charged to the engine budget, and destroying the
    // grid must give back exactly that amount.
    u64 before = engine->budgetUsed;
    PADS* p = Make("row=\"4\" column=\"4\" multicolor=\"1\" multilabel=\"1\"");
    ASSERT_NE(p, nullptr);
    EXPECT_NE(p->colors.colors, nullptr);
    EXPECT_NE(p->texts.labels, nullptr);
    EXPECT_GT(engine->budgetUsed, before);
    Clear(); // destroyed with both options on
    EXPECT_EQ(engine->budgetUsed, before);
}

TEST_F(PadsTest, CellsAndIndexLabelsAsDrawn)
{
    PADS* p = Make();
    ASSERT_NE(p, nullptr);
    RecordingDriver_Clear();
    Pads_Redraw(p, 100, 100);
    auto& log = RecordingDriver_Log();
    ASSERT_EQ(log.size(), 16u);
    // Pad 13 is drawn at column 1, row 3 in the object's own coordinates, so at 25,75 with a 25 x
    // 25 size, with one tiled draw per cell.
    EXPECT_EQ(log[13].rfind("DrawBitmapTiled(25,75,", 0), 0u) << log[13];
    EXPECT_NE(log[13].find(",25,25,"), std::string::npos) << log[13];
}

TEST_F(PadsTest, ZeroSizeImagesDrawNothing)
{
    // Style 1 with images that do not exist: nothing is drawn and nothing divides.
    PADS* p = Make("row=\"2\" column=\"2\" style=\"1\" bitmap_off=\"no/such\" bitmap_on=\"no/such\"");
    ASSERT_NE(p, nullptr);
    RecordingDriver_Clear();
    Pads_Redraw(p, 100, 100);
    EXPECT_TRUE(RecordingDriver_Log().empty());
}

TEST_F(PadsTest, XmlRoundTrip)
{
    // The bitmap_on value holds an escaped quote; the written attributes must have no colors
    // entry, and re-reading the whole element must write the same attributes again.
    PADS* p = Make("row=\"3\" column=\"5\" label=\"2\" color=\"1,2\" style=\"2\" bitmap_on=\"a\\\"b\"");
    ASSERT_NE(p, nullptr);
    std::string attributes = Attributes(p);
    EXPECT_EQ(attributes.find("colors="), std::string::npos);
    std::string xml = WindowXml(p);
    Clear();
    ASSERT_TRUE(Read(xml));
    EXPECT_EQ(Attributes(static_cast<OBJECT*>(Parent()->last)), attributes);
}

} // namespace
