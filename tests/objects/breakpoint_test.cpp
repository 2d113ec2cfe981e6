/*
 * Drives breakpoint objects through the shared object fixture: XML creation and round trip,
 * touches that grab, add, remove or pan, grid snapping, zoom clamping and script-set point arrays.
 * Each test registers the class in SetUp, builds an object with Make or FromXml, and advances with
 * Frame between input events so the object handles the touches. The Sx and Sy helpers turn unit
 * values into screen pixels, so cases are written in point values rather than pixels.
 */
#include <cmath>

#include "objects/breakpoint.h"
#include "objects/object_class.h"
#include "tests/objects/object_fixture.h"
#include "windows/input.h"
#include "windows/window.h"

namespace {

class BreakpointTest : public ObjectTest {
protected:
    void SetUp() override
    {
        ObjectTest::SetUp();
        Breakpoint_Register(engine);
    }
    // Runs in the reverse order of SetUp, so the fixture's objects are torn down before the class
    // is unregistered.
    void TearDown() override
    {
        ObjectTest::TearDown();
        Breakpoint_Unregister();
    }
    // 210 x 210 at (100, 100): with the 16-pixel point the area is 184 x 184;
    // a value's touch lands 5 pixels up and left of the point's stored corner.
    BREAKPOINT* Make(const std::string& attributes = "physic=\"0\"")
    {
        return static_cast<BREAKPOINT*>(FromXml("Breakpoint", attributes, 100, 100, 210, 210));
    }
    // Maps a unit value onto the 184-pixel area: x grows to the right from 113 and y is flipped to
    // grow upward from 297, so (0, 0) touches (113, 297) and (1, 1) touches (297, 113).
    static int Sx(float v) { return 113 + int(std::lround(v * 184)); }
    static int Sy(float v) { return 297 - int(std::lround(v * 184)); }
    CURSOR* Touch(float vx, float vy) { return Down(Sx(vx), Sy(vy)); }
    static u32 Owner(CURSOR* c) { return Cursor_GetOwnerData(c); }
    // Setting the edit variable to "1" and running a frame turns on the mode in which a touch off
    // a point adds one and a touch on a point removes it.
    void SetEdit(BREAKPOINT* b, const char* value)
    {
        Variable_SetExpression(&b->edit, value);
        Frame();
    }
};

TEST_F(BreakpointTest, NewHasThreePoints)
{
    // The requested width of 50 comes out as 128.
    BREAKPOINT* b = static_cast<BREAKPOINT*>(FromXml("Breakpoint", "zoom=\"3\"", 0, 0, 50, 300));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->rect.width, 128);
    EXPECT_EQ(b->nbr, 3);
    EXPECT_EQ(b->x.symbol.count, 3u);
    const float xs[3] = {0, 0.5f, 1}, ys[3] = {0, 1, 0};
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(Value(&b->x, i), xs[i]);
        EXPECT_EQ(Value(&b->y, i), ys[i]);
    }
    EXPECT_EQ(b->color[0], 0x0D343F);
    EXPECT_EQ(b->color[1], 0x185A6D);
    // The attributes written before and after saving to XML and reading back must match, so no
    // attribute is lost in the round trip.
    std::string first = Attributes(b);
    std::string tree = WindowXml(b);
    Clear();
    ASSERT_TRUE(Read(tree));
    EXPECT_EQ(Attributes(static_cast<BREAKPOINT*>(Parent()->last)), first);
}

TEST_F(BreakpointTest, EditsShiftTheOwnersOfTouchesHoldingLaterPoints)
{
    BREAKPOINT* b = Make();
    ASSERT_NE(b, nullptr);
    Frame();
    // (1, 0) is the third default point, index 2.
    CURSOR* a = Touch(1.0f, 0.0f); // grabs point 2
    ASSERT_EQ(Owner(a), 2u);
    SetEdit(b, "1");
    struct {
        float vx, vy;
        int count;    // points after the edit
        u32 ownerOfA; // the point the first touch still holds
        bool added;   // the editing touch holds the new point
        u32 newOwner;
    } const steps[] = {
        {0.25f, 0.5f, 4, 3, true, 1},                    // add before point 2: it becomes 3
        {0.25f, 0.5f, 3, 2, false, BREAKPOINT_NO_POINT}, // remove it again
        {0.0f, 0.0f, 2, 1, false, BREAKPOINT_NO_POINT},  // remove point 0
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.count);
        CURSOR* e = Touch(s.vx, s.vy);
        EXPECT_EQ(b->nbr, s.count);
        EXPECT_EQ(b->x.symbol.count, u32(s.count));
        EXPECT_EQ(Owner(a), s.ownerOfA);
        // The object's per-point touch table must follow the renumbering as well as the cursor's
        // owner data.
        EXPECT_EQ(b->pointTouches[s.ownerOfA], a);
        EXPECT_EQ(Owner(e), s.newOwner);
        if (s.added) EXPECT_EQ(b->pointTouches[s.newOwner], e);
        Frame();
        // Each editing touch is released, with a frame on each side, so the next step starts with
        // only touch a held.
        Up(e);
        Frame();
    }
    EXPECT_EQ(Value(&b->x, 1), 1.0f); // the held point kept its value
    Up(a);
    EXPECT_FALSE(b->objectFlags & OBJECT_TOUCHED);
    EXPECT_EQ(b->touchCount, 0);
}

TEST_F(BreakpointTest, FreeOffOrdersAddsAndEqualXGoesAfter)
{
    struct {
        float vx, vy;
        int at;
    } const cases[] = {{0.5f, 0.3f, 2}, {0.25f, 0.6f, 1}, {0.9f, 0.8f, 2}, {1.0f, 0.6f, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.vx);
        Clear();
        BREAKPOINT* b = Make();
        ASSERT_NE(b, nullptr);
        SetEdit(b, "1");
        CURSOR* e = Touch(c.vx, c.vy);
        EXPECT_EQ(Owner(e), u32(c.at));
        EXPECT_NEAR(Value(&b->x, c.at), c.vx, 0.01f);
        EXPECT_NEAR(Value(&b->y, c.at), c.vy, 0.01f);
        // The four x values must stay in ascending order after the insertion.
        for (int i = 1; i < 4; i++) EXPECT_LE(Value(&b->x, i - 1), Value(&b->x, i));
    }
}

TEST_F(BreakpointTest, GridFiveByThreeSnapsWhateverThePhysics)
{
    struct {
        float vx, vy, x, y;
    } const cases[] = {{0.1f, 0.2f, 0.0f, 0.0f}, {0.2f, 0.3f, 0.25f, 0.5f}, {0.6f, 0.8f, 0.5f, 1.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.vx);
        Clear();
        BREAKPOINT* b = Make("physic=\"2\" grid=\"1\" grid_steps=\"5 3\" free=\"1\"");
        ASSERT_NE(b, nullptr);
        Frame();
        CURSOR* t = Touch(0.5f, 1.0f); // point 1
        ASSERT_EQ(Owner(t), 1u);
        Move(t, Sx(c.vx), Sy(c.vy));
        // Two frames, so the point settles under physic 2 before the snapped values are checked.
        Frame(2);
        EXPECT_EQ(Value(&b->x, 1), c.x);
        EXPECT_EQ(Value(&b->y, 1), c.y);
    }
}

TEST_F(BreakpointTest, ZoomedViewPansButNeverLeavesTheUnitSquare)
{
    BREAKPOINT* b = Make("physic=\"0\" zoom=\"2\"");
    ASSERT_NE(b, nullptr);
    Frame();
    // Zoom 2 shows half of the unit square, so the view's width is 0.5.
    EXPECT_NEAR(b->view[2] - b->view[0], 0.5f, 1e-5f);
    CURSOR* t = Down(100 + 105, 100 + 60); // grabs no point: pans
    ASSERT_EQ(b->panTouch, t);
    // Drags far beyond the area in every direction; each must leave the view clamped inside [0, 1]
    // with its width unchanged.
    const int moves[][2] = {{-400, 300}, {600, -500}, {10, 10}, {-900, -900}};
    for (const auto& m : moves) {
        Move(t, 205 + m[0], 160 + m[1]);
        Frame();
        EXPECT_GE(b->view[0], 0.0f);
        EXPECT_GE(b->view[1], 0.0f);
        EXPECT_LE(b->view[2], 1.0f);
        EXPECT_LE(b->view[3], 1.0f);
        EXPECT_NEAR(b->view[2] - b->view[0], 0.5f, 1e-5f);
    }
    Up(t);
    EXPECT_EQ(b->panTouch, nullptr);
}

TEST_F(BreakpointTest, AScriptSettingFiveElementsMakesNbrFive)
{
    BREAKPOINT* b = Make();
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(Variable_SetExpression(&b->x, "{0, 0.2, 0.4, 0.6, 0.8}"), 1);
    ASSERT_EQ(Variable_SetExpression(&b->y, "{1, 0.8, 0.6, 0.4, 0.2}"), 1);
    // The point count follows the length of the assigned arrays only after frames have run.
    Frame(2);
    EXPECT_EQ(b->nbr, 5);
    // Point 4's x of 0.8 maps to 5 + 147 = 152 pixels.
    EXPECT_EQ(b->pixels[4][0], 5 + int(std::lround(0.8f * 184)));
}

} // namespace
