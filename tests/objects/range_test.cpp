/*
 * Tests the Range object, a slider with a low and a high end, through the shared object fixture,
 * by simulating touches and frames. Its x variable holds the two end values, and z holds per-end
 * flags that are 1 while a touch holds that end. Creation defaults and the XML round trip, end
 * swapping, drag offsets, grid snapping, physics return, touch limits and the drawn geometry are
 * each checked. Values move only on a Frame after a touch, so each Move is followed by a Frame
 * before its result is read.
 */
#include <cmath>

#include "objects/object_class.h"
#include "objects/range.h"
#include "tests/objects/object_fixture.h"

namespace {

class RangeTest : public ObjectTest {
protected:
    // A vertical range at (100, 100), 40 x 224: a track of 200 pixels, value
    // v at screen y 312 - 200 v.
    RANGE* Make(const std::string& attributes = "")
    {
        RANGE* r = static_cast<RANGE*>(FromXml("Range", attributes, 100, 100, 40, 224));
        // Touches hit-test against the ends' drawn positions, which only exist after a frame.
        if (r) Frame(); // the ends' drawn positions
        return r;
    }
    // The track is 200 pixels tall with value 0 at screen y 312, so 0.25 maps to 262 and 0.75 to
    // 162.
    static int YAt(float v) { return 312 - int(std::lround(v * 200)); }
};

TEST_F(RangeTest, CreatedVerticalWithItsDefaults)
{
    // The requested 5 x 5 is replaced by the vertical default of 20 x 120.
    RANGE* r = static_cast<RANGE*>(FromXml("Range", "", 0, 0, 5, 5));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->rect.width, 20);
    EXPECT_EQ(r->rect.height, 120);
    EXPECT_EQ(Value(&r->x, 0), 0.25f);
    EXPECT_EQ(Value(&r->x, 1), 0.75f);
    EXPECT_EQ(r->capture, 1);
    EXPECT_EQ(r->physic, 0);
    EXPECT_EQ(r->grid_steps, 1);
    EXPECT_EQ(Str(&r->min_height.expression), "0.25");
    EXPECT_EQ(Str(&r->drag.expression), "");
    // physic 7 is stored as 1, and the unknown nbr attribute is neither kept nor written back.
    RANGE* h = static_cast<RANGE*>(FromXml("Range", "horizontal=\"1\" physic=\"7\" nbr=\"3\"", 0, 0, 5, 5));
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->rect.width, 120);
    EXPECT_EQ(h->rect.height, 20);
    EXPECT_EQ(h->physic, 1);
    std::string attributes = Attributes(h);
    EXPECT_NE(attributes.find("kbmouse_target=\"-2\" capture=\"1\" color=\"1596013\" grid=\"0\" grid_steps=\"1\" "
                              "horizontal=\"1\" label=\"0\" physic=\"1\""),
              std::string::npos)
        << attributes;
    EXPECT_EQ(attributes.find("nbr"), std::string::npos);
    // Writing the window out, clearing and reading it back must reproduce the same attributes; the
    // read object is the parent's last child.
    std::string xml = WindowXml(h);
    Clear();
    ASSERT_TRUE(Read(xml));
    EXPECT_EQ(Attributes(static_cast<OBJECT*>(Parent()->last)), attributes);
}

TEST_F(RangeTest, CrossedEndsSwapWithTheirTouches)
{
    RANGE* r = Make();
    ASSERT_NE(r, nullptr);
    // Touching at 0.25 grabs the low end.
    CURSOR* t = Down(120, YAt(0.25f)); // the low end
    ASSERT_EQ(r->lowTouch, t);
    // Dragging the low end to 0.9, past the high end at 0.75, swaps the ends: 0.75 becomes the low
    // value, 0.9 the high one, and the touch now holds the high end. The 0.006 tolerance is just
    // over one pixel of the 200-pixel track (0.005).
    Move(t, 120, YAt(0.9f));
    Frame();
    EXPECT_NEAR(Value(&r->x, 0), 0.75f, 1e-5f);
    EXPECT_NEAR(Value(&r->x, 1), 0.9f, 0.006f);
    EXPECT_EQ(r->highTouch, t);
    Frame(); // z follows the swapped touches at the next tick
    EXPECT_EQ(Value(&r->z, 0), 0.0f);
    EXPECT_EQ(Value(&r->z, 1), 1.0f);
    Move(t, 120, YAt(0.8f)); // it keeps moving the end it holds
    Frame();
    EXPECT_NEAR(Value(&r->x, 1), 0.8f, 0.006f);
    EXPECT_NEAR(Value(&r->x, 0), 0.75f, 1e-5f);
    Up(t);
    Frame();
    EXPECT_EQ(Value(&r->z, 0) + Value(&r->z, 1), 0.0f);
    EXPECT_EQ(r->objectFlags & OBJECT_TOUCHED, 0u);
    // Once no touch is left, Incoming is expected to answer 1 for a new x value.
    EXPECT_EQ(Incoming(r, &r->x, 0.1f), 1);
}

TEST_F(RangeTest, DragOffsetAccumulatesAndTheClampAppliesToTheResult)
{
    RANGE* r = Make();
    ASSERT_NE(r, nullptr);
    // With drag set, one touch moves the whole interval by its offset.
    Variable_SetExpression(&r->drag, "1");
    float* x = static_cast<float*>(r->x.values);
    x[0] = 0.6f;
    x[1] = 0.9f;
    Frame();
    CURSOR* t = Down(120, YAt(0.5f));
    Frame();
    // The offset of +0.2 would take the ends to 0.8 and 1.1. Clamping the result keeps the width
    // of 0.3 against the top, giving 0.7 and 1.0.
    Move(t, 120, YAt(0.7f));
    Frame();
    EXPECT_NEAR(x[0], 0.7f, 1e-5f);
    EXPECT_NEAR(x[1], 1.0f, 1e-5f);
    EXPECT_EQ(Value(&r->z, 0), 1.0f);
    EXPECT_EQ(Value(&r->z, 1), 1.0f);
    // Back at the starting point the offset is 0 and the ends return to 0.6 and 0.9. The offset
    // counts from the values at touch-down, not from the clamped ones.
    Move(t, 120, YAt(0.5f));
    Frame();
    EXPECT_NEAR(x[0], 0.6f, 1e-5f);
    EXPECT_NEAR(x[1], 0.9f, 1e-5f);
    CURSOR* second = Down(125, YAt(0.2f)); // counted, moves nothing
    Frame();
    EXPECT_NEAR(x[0], 0.6f, 1e-5f);
    EXPECT_EQ(r->touchCount, 2);
    Up(t);
    Up(second);
    Frame();
    EXPECT_EQ(Value(&r->z, 0), 0.0f);
    EXPECT_EQ(r->objectFlags & OBJECT_TOUCHED, 0u);
}

TEST_F(RangeTest, GridWidensTheIntervalOutward)
{
    // With grid_steps 5 these cases snap to multiples of 0.25. A low end rounds down (0.3 to 0.25)
    // and a high end rounds up (0.3 to 0.5, 0.6 to 0.75), so the interval only ever widens.
    struct {
        int end; // 0 low, 1 high
        float touch;
        float expected;
    } cases[] = {{0, 0.3f, 0.25f}, {1, 0.3f, 0.5f}, {0, 0.8f, 0.75f}, {1, 0.6f, 0.75f}};
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.end << " " << c.touch);
        RANGE* r = Make("grid=\"1\" grid_steps=\"5\"");
        ASSERT_NE(r, nullptr);
        float* x = static_cast<float*>(r->x.values);
        // The other end far away so that no swap happens.
        x[0] = c.end == 0 ? 0.25f : 0.0f;
        x[1] = c.end == 0 ? 1.0f : 0.75f;
        Frame();
        CURSOR* t = Down(120, YAt(c.end == 0 ? x[0] : x[1]));
        ASSERT_EQ(c.end == 0 ? r->lowTouch : r->highTouch, t);
        Move(t, 120, YAt(c.touch));
        Frame();
        EXPECT_NEAR(x[c.end], c.expected, 1e-5f);
        // Each case builds its own range, so the previous one is removed first.
        Clear();
    }
}

TEST_F(RangeTest, ReleasedEndReturnsUnderPhysics)
{
    RANGE* r = Make("physic=\"1\"");
    ASSERT_NE(r, nullptr);
    float* x = static_cast<float*>(r->x.values);
    CURSOR* t = Down(120, YAt(0.25f));
    Move(t, 120, YAt(0.5f));
    Frame();
    // The touch moved the low end from 0.25 to 0.5; after release, physics draws it back toward
    // 0.25 over the frames.
    EXPECT_NEAR(x[0], 0.5f, 0.006f);
    Up(t);
    float before = x[0];
    Frame();
    EXPECT_LT(x[0], before);
    Frame(300);
    EXPECT_NEAR(x[0], 0.25f, 0.01f);
    EXPECT_NEAR(x[1], 0.75f, 0.01f);
    // A value from outside stops the momentum.
    r->lowVelocity[0] = 0.3f;
    // A value set from outside takes over, so the next tick clears the end's momentum; the tick is
    // called directly to see that without a frame's other work.
    r->objectFlags |= OBJECT_FROM_OUTSIDE;
    r->tickProc(r);
    EXPECT_EQ(r->lowVelocity[0], 0.0f);
}

TEST_F(RangeTest, BothEndsHeldRefusesAThirdTouch)
{
    RANGE* r = Make();
    ASSERT_NE(r, nullptr);
    Down(120, YAt(0.25f));
    Down(120, YAt(0.75f));
    CURSOR* third = Down(125, YAt(0.5f));
    // Owner tag 0 means no object took the third touch.
    EXPECT_EQ(Cursor_GetOwnerTag(third), 0u);
    EXPECT_EQ(r->touchCount, 2);
}

TEST_F(RangeTest, RedrawGeometryAndLight)
{
    RANGE* r = Make();
    ASSERT_NE(r, nullptr);
    struct {
        const char* light;
        const char* lit;
    } cases[] = {{"0", "0x185A6D"}, {"1", "0x98DAED"}, {"3", "0xFFFFFF"}, {"-3", "0x010101"}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.light);
        Variable_SetExpression(&r->light, c.light);
        Frame();
        RecordingDriver_Clear();
        Range_Redraw(r, 40, 224);
        const std::vector<std::string>& log = RecordingDriver_Log();
        ASSERT_EQ(log.size(), 7u);
        EXPECT_EQ(log[0], "FillRect(0,0,40,12,0x000000)");
        // yh = 200 - 150 = 50, yl = 200 - 50 = 150.
        EXPECT_EQ(log[4].rfind("DrawBitmapRegion(4,12,", 0), 0u) << log[4];
        EXPECT_NE(log[4].find(",32,50,0x06161B,4)"), std::string::npos) << log[4];
        EXPECT_EQ(log[5].rfind("DrawBitmapRegion(4,62,", 0), 0u) << log[5];
        EXPECT_NE(log[5].find(std::string(",32,100,") + c.lit), std::string::npos) << log[5];
    }
}

} // namespace
