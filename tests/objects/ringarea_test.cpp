/*
 * Tests the RingArea object, a ball whose x and y values stay within a distance of 0.5 from the
 * centre (0.5, 0.5) of a square area. The ball glides to the centre when free and is pulled toward
 * a touch, which may lie outside the ring. SetUp registers the class on top of the shared fixture.
 * TearDown removes the objects, unregisters the class and then expects the shared list of disc
 * images to be empty. Between them the tests check sizing and the round trip, rim clamping,
 * attraction-point counting and placement, capture, and bitmap scaling for style 1.
 */
#include <cmath>

#include "objects/object_class.h"
#include "objects/ring_images.h"
#include "objects/ringarea.h"
#include "render/resources/resource_manager.h"
#include "tests/objects/object_fixture.h"
#include "tests/support/recording_driver.h"
#include "windows/input.h"
#include "windows/window.h"

namespace {

class RingAreaTest : public ObjectTest {
protected:
    void SetUp() override
    {
        ObjectTest::SetUp();
        RingArea_Register(engine);
    }
    void TearDown() override
    {
        ObjectTest::TearDown();
        RingArea_Unregister();
        // Objects go first and the class after, so every image handed out by RingImage_List must
        // have been returned by then.
        EXPECT_EQ(RingImage_List.first, nullptr); // every disc image given back
    }
    // A 200 x 200 ring at (100, 100).
    RINGAREA* Make(const std::string& attributes = "")
    {
        return static_cast<RINGAREA*>(FromXml("RingArea", attributes, 100, 100, 200, 200));
    }
    // Radius is measured in value units, where 0.5 is the rim.
    static float Radius(RINGAREA* r) { return std::hypot(Value(&r->x) - 0.5f, Value(&r->y) - 0.5f); }
};

TEST_F(RingAreaTest, NewIsASquareAndGlidesToTheCentre)
{
    // A request of 300 x 90 becomes a 128 x 128 square, and a disc image of that size is made for
    // it.
    RINGAREA* r = static_cast<RINGAREA*>(FromXml("RingArea", "", 0, 0, 300, 90));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->rect.width, 128);
    EXPECT_EQ(r->rect.height, 128);
    ASSERT_NE(RingImage_Find(&RingImage_List, 128), nullptr);
    Frame(600);
    EXPECT_NEAR(Value(&r->x), 0.5f, 0.001f);
    EXPECT_NEAR(Value(&r->y), 0.5f, 0.001f);
    EXPECT_NEAR(r->velocity[0], 0.0f, 1e-4f);
    // After 600 frames the saved attributes must survive a write, clear and read unchanged.
    std::string first = Attributes(r);
    std::string tree = WindowXml(r);
    Clear();
    ASSERT_TRUE(Read(tree));
    EXPECT_EQ(Attributes(static_cast<RINGAREA*>(Parent()->last)), first);
}

TEST_F(RingAreaTest, FingerOutsidePullsToTheRim)
{
    struct {
        int dx, dy; // where the finger goes, relative to the ring's corner
        // Value y grows upward. A finger 300 pixels above the corner gives y = 1, and one 400
        // pixels to its right gives x = 1.
        float x, y; // the rim point the ball settles at
    } const cases[] = {{400, 100, 1.0f, 0.5f}, {100, -300, 0.5f, 1.0f}, {-300, 400, 0.15f, 0.15f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dx);
        Clear();
        RINGAREA* r = Make();
        ASSERT_NE(r, nullptr);
        // (200, 200) is the ring's centre on screen, so the touch lands on the ball.
        CURSOR* t = Down(200, 200);
        Move(t, 100 + c.dx, 100 + c.dy);
        Frame(400);
        EXPECT_NEAR(Radius(r), 0.5f, 0.01f);
        EXPECT_LE(Radius(r), 0.5f + 1e-5f);
        // The third finger lies 400 left of and 300 below the centre, not on a diagonal, so only
        // its quadrant is checked.
        if (c.dx != -300) {
            EXPECT_NEAR(Value(&r->x), c.x, 0.02f);
            EXPECT_NEAR(Value(&r->y), c.y, 0.02f);
        } else {
            EXPECT_LT(Value(&r->x), 0.5f);
            EXPECT_LT(Value(&r->y), 0.5f);
        }
        // z is 1 while the touch holds the ball and drops to 0 one frame after release.
        EXPECT_EQ(Value(&r->z), 1.0f);
        Up(t);
        Frame();
        EXPECT_EQ(Value(&r->z), 0.0f);
        EXPECT_FALSE(r->objectFlags & OBJECT_TOUCHED);
    }
}

// Attraction points pair up x and y values up to the shorter list, and a single number counts as
// one. For example, two xs with three ys give two points, and each point is drawn as one DrawLine.
TEST_F(RingAreaTest, PointCountIsTheShorterCount)
{
    struct {
        const char *xs, *ys;
        int count;
    } const cases[] = {{"{0, 1}", "0.5", 1}, {"{0, 1}", "{0.2, 0.8, 0.9}", 2}, {"0.5", "0.5", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xs);
        Clear();
        RINGAREA* r = Make();
        ASSERT_NE(r, nullptr);
        ASSERT_EQ(Variable_SetExpression(&r->attraction_x, c.xs), 1);
        ASSERT_EQ(Variable_SetExpression(&r->attraction_y, c.ys), 1);
        Frame(2);
        EXPECT_EQ(r->pointCount, c.count);
        RecordingDriver_Clear();
        RingArea_Redraw(r, r->rect.width, r->rect.height);
        int lines = 0;
        for (const std::string& line : RecordingDriver_Log())
            if (line.rfind("DrawLine(", 0) == 0) lines++;
        EXPECT_EQ(lines, c.count);
    }
}

TEST_F(RingAreaTest, PointsFarOutsideAreDrawnAtMostOneBallOutside)
{
    RINGAREA* r = Make();
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(Variable_SetExpression(&r->attraction_x, "{-5, 9}"), 1);
    ASSERT_EQ(Variable_SetExpression(&r->attraction_y, "{-5, 9}"), 1);
    Frame(2);
    // Points are placed on a track of 200 less the ball size. Values far outside 0..1 are held one
    // ball size beyond it, so -5 goes to -Bw and 9 to tw + Bw.
    i32 Bw = RingArea_BallWidth(), Bh = RingArea_BallHeight(), tw = 200 - Bw, th = 200 - Bh;
    EXPECT_EQ(r->points[0][0], -Bw);
    EXPECT_EQ(r->points[0][1], -Bh);
    EXPECT_EQ(r->points[1][0], tw + Bw);
    EXPECT_EQ(r->points[1][1], th + Bw);
    // Even with the points far outside, the ball must stay finite and within the rim on every
    // frame.
    for (int i = 0; i < 300; i++) {
        Frame();
        ASSERT_TRUE(std::isfinite(Value(&r->x)));
        ASSERT_LE(Radius(r), 0.5f + 1e-5f);
    }
}

// The touch starts at (50, 200), left of the ring, and slides in. With capture 0 the ring takes it
// on entry; with capture 1 it does not.
TEST_F(RingAreaTest, CaptureDecidesWhetherATouchSlidingInTakesTheBall)
{
    struct {
        int capture;
        bool taken;
    } const cases[] = {{0, true}, {1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.capture);
        Clear();
        RINGAREA* r = Make("capture=\"" + std::to_string(c.capture) + "\"");
        ASSERT_NE(r, nullptr);
        CURSOR* t = Down(50, 200);
        Move(t, 200, 200);
        EXPECT_EQ(Cursor_GetOwnerTag(t) == OBJECT_TOUCH_TAG, c.taken);
        EXPECT_EQ(r->touchCount, c.taken ? 1 : 0);
        Up(t);
        EXPECT_EQ(r->touchCount, 0);
    }
}

TEST_F(RingAreaTest, StyleOneFitsAWideBitmapIntoTheBallSquare)
{
    RINGAREA* r = Make("style=\"1\"");
    ASSERT_NE(r, nullptr);
    Frame();
    BITMAP wide = {};
    wide.format = 0x8888;
    wide.width = 200;
    wide.height = 100;
    RESOURCE_ENTRY entry = {};
    entry.data = &wide;
    r->bitmapHandle = &entry;
    RecordingDriver_Clear();
    RingArea_Redraw(r, r->rect.width, r->rect.height);
    i32 Bw = RingArea_BallWidth();
    // A 200 x 100 bitmap scaled into the ball square keeps its 2:1 shape, becoming Bw by Bw / 2.
    // It is moved down by half the leftover height, (Bw - Bw / 2) / 2.
    std::string expected = "DrawBitmapScaled(" + std::to_string(r->ballPos[0]) + "," +
                           std::to_string(r->ballPos[1] + (Bw - Bw / 2) / 2) + ",";
    std::string size = "," + std::to_string(Bw) + "," + std::to_string(Bw / 2) + ",0x3F808080,16)";
    bool found = false;
    for (const std::string& line : RecordingDriver_Log())
        if (line.rfind(expected, 0) == 0 && line.find(size) != std::string::npos) found = true;
    EXPECT_TRUE(found);
    // No logical area: nothing drawn (no division by zero).
    wide.width = 1;
    // A width of 1 at scale shift 1 has a logical width of 0, and redraw must skip it rather than
    // divide by it.
    wide.scaleShift = 1;
    RecordingDriver_Clear();
    RingArea_Redraw(r, r->rect.width, r->rect.height);
    for (const std::string& line : RecordingDriver_Log())
        EXPECT_EQ(line.rfind("DrawBitmapScaled", 0), std::string::npos);
    // The handle points at an entry on this test's stack, so it is cleared before the test
    // returns.
    r->bitmapHandle = nullptr;
}

} // namespace
