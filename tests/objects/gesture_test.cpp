/*
 * Exercises the gesture area's pan steps, its per-frame values and its touch tracker, which turns
 * cursor downs, moves and ups into pan, pinch and rotate begin, update and end messages. Each test
 * makes the area through the fixture and swaps its message handler for Recording_Message. That
 * handler copies each gesture event into the shared vectors below and then passes it on to
 * Gesture_Message. Step has to send MSG_TIMER before each Frame so the tracker advances. The
 * vectors are cleared in SetUp, so each test sees only its own events.
 */
#include <cfloat>
#include <cmath>
#include <vector>

#include "objects/gesture.h"
#include "objects/object_class.h"
#include "tests/objects/object_fixture.h"
#include "tests/support/fake_clock.h"
#include "windows/input.h"
#include "windows/window.h"

namespace {

// Records the tracker's events on the gesture area.
std::vector<int> Events;
std::vector<float> PinchFactors;
std::vector<GESTURE_PAN> Pans;
std::vector<GESTURE_ROTATE> Rotations;
float FirstDistance = 0; // the first two fingers' smoothed distance at the pinch's begin

// Records messages from pan begin through rotate end. It snapshots the pinch factor, the first two
// touches' distance at pinch begin, and the pan or rotate struct that a points to. It then
// forwards every message, recorded or not, so the object still updates its own values.
long Recording_Message(WINDOW* window, int message, long a, long b, long c)
{
    GESTURE* self = static_cast<GESTURE*>(window);
    if (message >= MSG_GESTURE_PAN_BEGIN && message <= MSG_GESTURE_ROTATE_END) {
        Events.push_back(message);
        if (message == MSG_GESTURE_PINCH_BEGIN || message == MSG_GESTURE_PINCH)
            PinchFactors.push_back(self->tracker.pinchFactor);
        if (message == MSG_GESTURE_PINCH_BEGIN) {
            // At pinch begin the tracker holds at least two touches, so both n0 and n1 can be
            // dereferenced.
            GESTURE_NODE *n0 = self->tracker.touches.first, *n1 = n0->next;
            FirstDistance = std::hypot(float(n1->x - n0->x), float(n1->y - n0->y));
        }
        if (message == MSG_GESTURE_PAN_BEGIN || message == MSG_GESTURE_PAN)
            Pans.push_back(*reinterpret_cast<GESTURE_PAN*>(a));
        if (message == MSG_GESTURE_ROTATE_BEGIN || message == MSG_GESTURE_ROTATE)
            Rotations.push_back(*reinterpret_cast<GESTURE_ROTATE*>(a));
    }
    return Gesture_Message(window, message, a, b, c);
}

class GestureTest : public ObjectTest {
protected:
    void SetUp() override
    {
        ObjectTest::SetUp();
        Gesture_Register(engine);
        // These vectors are globals shared by every test, so they are emptied before each one.
        Events.clear(), PinchFactors.clear(), Pans.clear(), Rotations.clear();
    }
    void TearDown() override
    {
        ObjectTest::TearDown();
        Gesture_Unregister();
    }
    // 400 x 400 at (100, 100).
    GESTURE* Make(const std::string& attributes = "")
    {
        GESTURE* g = static_cast<GESTURE*>(FromXml("Gesture", attributes, 100, 100, 400, 400));
        // Only the handler is replaced. A null object is returned unchanged, so the caller's
        // ASSERT_NE reports it.
        if (g) g->Message = Recording_Message;
        return g;
    }
    // One frame: the tracker's timer, then the object's tick.
    void Step(GESTURE* g, int count = 1)
    {
        for (int i = 0; i < count; i++) {
            // The timer message advances the tracker's smoothing and detection. Frame then runs
            // the object's own tick.
            Window_SendMessage(g, MSG_TIMER, 0, 0, 0);
            Frame();
        }
    }
    // Counts how often a message appears in the recorded events.
    static int Count(int message)
    {
        int n = 0;
        for (int e : Events) n += e == message;
        return n;
    }
};

TEST_F(GestureTest, CreatedWithPinchAtOne)
{
    GESTURE* g = Make();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(Value(&g->pinch), 1.0f);
    EXPECT_EQ(Value(&g->x), 0.0f);
    EXPECT_FLOAT_EQ(g->acceleration, 0.5f);
    EXPECT_EQ(g->boundaries[1], 1.0f);
    EXPECT_EQ(g->pan.symbol.capacity, 4u);
}

TEST_F(GestureTest, PanStepsMoveXAndYAgainstDy)
{
    struct {
        int constrained, dx, dy;
        float x, y;
    } const cases[] = {
        {1, 3, 0, 0.002f, 0.0f},            // a slow step: one 500th of the range
        {1, 7, 0, 0.002f + 8.0f / 3000, 0}, // 4^1.5 / 3000 + 0.002
        {0, 3, 0, 0.002f / 400, 0.0f},      // unconstrained: in object widths (400 here)
        {0, 0, 3, 0.0f, -0.002f / 400},     // y moves against dy
        {1, -3, 0, 0.0f, 0.0f},             // clamped at the boundary
    };
    // Clear removes the previous case's object, so each case starts from x and y at 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.constrained << " " << c.dx << " " << c.dy);
        Clear();
        GESTURE* g = Make("constrained=\"" + std::to_string(c.constrained) + "\"");
        ASSERT_NE(g, nullptr);
        Gesture_PanStep(g, c.dx, c.dy);
        EXPECT_NEAR(Value(&g->x), c.x, 1e-6f);
        EXPECT_NEAR(Value(&g->y), c.y, 1e-6f);
    }
}

TEST_F(GestureTest, UnconstrainedOnA200WideAreaMovesAHundredThousandth)
{
    GESTURE* g = static_cast<GESTURE*>(FromXml("Gesture", "", 0, 0, 200, 200));
    ASSERT_NE(g, nullptr);
    Gesture_PanStep(g, 3, 0);
    // Unconstrained steps are measured in object widths, so 0.002 / 200 = 0.00001.
    EXPECT_NEAR(Value(&g->x), 0.00001f, 1e-8f);
}

// Upper minus lower here is about 6.8e38, which is past the float maximum. The positions must
// still stay finite for every step size, including a negative one, in both modes.
TEST_F(GestureTest, FltMaxBoundariesStayFinite)
{
    GESTURE* g = Make("boundaries=\"-3.4028235e38 3.4028235e38 -3.4028235e38 3.4028235e38\"");
    ASSERT_NE(g, nullptr);
    for (int c = 0; c < 2; c++) {
        g->constrained = c;
        for (int d : {1, 3, 7, 40, -2}) {
            Gesture_PanStep(g, d, d);
            ASSERT_TRUE(std::isfinite(Value(&g->x))) << d;
            ASSERT_TRUE(std::isfinite(Value(&g->y))) << d;
        }
    }
}

TEST_F(GestureTest, StepValuesHoldOneFrameAndEndEventsReset)
{
    GESTURE* g = Make();
    ASSERT_NE(g, nullptr);
    GestureTracker* t = &g->tracker;
    t->pinchFactor = 1.25f;
    // For a pinch message, a points at the tracker's pinch; the factor set just before is what the
    // object reports.
    Window_SendMessage(g, MSG_GESTURE_PINCH, long(&t->pinch), 0, 0);
    EXPECT_EQ(Value(&g->pinch), 1.25f);
    Frame();
    EXPECT_EQ(Value(&g->pinch), 1.25f); // the frame of the event
    // The second frame after the event restores the neutral factor of 1.
    Frame();
    EXPECT_EQ(Value(&g->pinch), 1.0f);
    GESTURE_ROTATE r = {300, 200, 0.5f, 0.2f};
    Window_SendMessage(g, MSG_GESTURE_ROTATE, long(&r), 0, 0);
    // The angle value has three channels. All three are set from a single rotate message.
    EXPECT_FLOAT_EQ(Value(&g->angle, 0), 0.2f);
    EXPECT_FLOAT_EQ(Value(&g->angle, 1), 0.5f);
    EXPECT_FLOAT_EQ(Value(&g->angle, 2), 0.25f);
    Window_SendMessage(g, MSG_GESTURE_ROTATE_END, long(&r), 0, 0);
    // A rotate end resets every channel to 0 at once, with no frame needed.
    for (int i = 0; i < 3; i++) EXPECT_EQ(Value(&g->angle, i), 0.0f);
    t->pinchFactor = 0.5f;
    Window_SendMessage(g, MSG_GESTURE_PINCH, long(&t->pinch), 0, 0);
    // Unlike the plain pinch, which holds for a frame, pinch end restores 1 at once.
    Window_SendMessage(g, MSG_GESTURE_PINCH_END, 0, 0, 0);
    EXPECT_EQ(Value(&g->pinch), 1.0f);
}

TEST_F(GestureTest, PanBeginsOnTheThresholdCircle)
{
    GESTURE* g = Make();
    ASSERT_NE(g, nullptr);
    CURSOR* c = Down(200, 300);
    // A touch-down inside the area tags the cursor as a gesture touch.
    ASSERT_EQ(Cursor_GetOwnerTag(c), GESTURE_TOUCH_TAG);
    // Moves right by 2 pixels per frame and stops at the first recorded pan, or at x = 300.
    for (int x = 202; x <= 300 && Pans.empty(); x += 2) {
        Move(c, x, 300);
        Step(g);
    }
    ASSERT_EQ(Count(MSG_GESTURE_PAN_BEGIN), 1);
    // sqrt(90) / 0.312 = 30.4 pixels from the touch-down point, not at it.
    EXPECT_NEAR(double(Pans[0].x - 200), 30.4, 1.5);
    // The motion is purely horizontal, so the begin point keeps the touch-down y.
    EXPECT_EQ(Pans[0].y, 300);
    Up(c);
    EXPECT_EQ(Count(MSG_GESTURE_PAN_END), 1);
}

TEST_F(GestureTest, SmoothingRestsWithinOnePixel)
{
    GESTURE* g = Make();
    ASSERT_NE(g, nullptr);
    CURSOR* c = Down(200, 200);
    Move(c, 333, 271);
    // After one jump of (133, 71), thirty frames of smoothing must bring the node to rest within a
    // pixel of the cursor.
    Step(g, 30);
    GESTURE_NODE* n = g->tracker.touches.first;
    ASSERT_NE(n, nullptr);
    EXPECT_LE(std::abs(n->x - 333), 1);
    EXPECT_LE(std::abs(n->y - 271), 1);
    Up(c);
}

TEST_F(GestureTest, TwoFingersCloserThan16PixelsGiveNothing)
{
    GESTURE* g = Make();
    ASSERT_NE(g, nullptr);
    CURSOR* a = Down(300, 300);
    CURSOR* b = Down(310, 300);
    // Turning b about a from (310, 300) to (300, 310) keeps the fingers 10 pixels apart. Even a
    // pan must not begin.
    Move(b, 300, 310); // turns by 90 degrees, but too close
    Step(g, 10);
    EXPECT_TRUE(Events.empty());
    Up(a), Up(b);
}

TEST_F(GestureTest, PinchOutThenInAndTheFirstFactorIsTheTrueRatio)
{
    GESTURE* g = Make();
    ASSERT_NE(g, nullptr);
    CURSOR* a = Down(300, 300);
    // The second touch lands 50 pixels from the first, which is the reference distance for the
    // first factor.
    CURSOR* b = Down(350, 300);
    Step(g);
    int x = 350;
    // Spreads 6 pixels per frame, from 50 to 110 pixels apart.
    for (int i = 0; i < 10; i++) {
        x += 6;
        Move(b, x, 300);
        Step(g);
    }
    ASSERT_GE(Count(MSG_GESTURE_PINCH_BEGIN), 1);
    size_t out = PinchFactors.size();
    ASSERT_GE(out, 2u);
    // The first factor is checked separately against the distance ratio. Every later factor during
    // the spread must be above 1.
    for (size_t i = 1; i < out; i++) EXPECT_GT(PinchFactors[i], 1.0f) << i;
    // The first factor: within 10% of the ratio of distances since the second touch.
    // The first factor against the true ratio of distances since the second touch arrived 50 pixels away.
    float truth = FirstDistance / 50.0f;
    EXPECT_NEAR(PinchFactors[0], truth, 0.1f * truth);
    // Closes again 6 pixels per frame. The factors recorded from here on must all be below 1.
    for (int i = 0; i < 10; i++) {
        x -= 6;
        Move(b, x, 300);
        Step(g);
    }
    ASSERT_GT(PinchFactors.size(), out);
    for (size_t i = out; i < PinchFactors.size(); i++) EXPECT_LT(PinchFactors[i], 1.0f) << i;
    Up(b);
    // Lifting one of the two fingers ends the pinch while a is still down.
    EXPECT_EQ(Count(MSG_GESTURE_PINCH_END), 1);
    Up(a);
}

TEST_F(GestureTest, RotationAboutAStillFingerWrapsWithoutAJump)
{
    GESTURE* g = Make();
    ASSERT_NE(g, nullptr);
    CURSOR* a = Down(300, 300);
    CURSOR* b = Down(400, 300);
    Step(g, 3);
    // b circles a at radius 100, 5 degrees (about 0.087 rad) per frame, up to 330 degrees.
    for (int deg = 5; deg <= 330; deg += 5) {
        float r = float(deg) * float(M_PI) / 180.0f;
        // Counter-clockwise on the screen (y down).
        Move(b, 300 + int(std::lround(100 * std::cos(r))), 300 - int(std::lround(100 * std::sin(r))));
        Step(g);
    }
    ASSERT_EQ(Count(MSG_GESTURE_ROTATE_BEGIN), 1);
    EXPECT_GT(Rotations[0].total, 0.0f);
    // Deltas stay small and never turn clearly negative. At the 180-degree crossing this would
    // catch a jump of about 2π.
    for (const GESTURE_ROTATE& r : Rotations) EXPECT_LT(std::fabs(r.delta), 0.6f);
    for (size_t i = 1; i < Rotations.size(); i++) EXPECT_GE(Rotations[i].delta, -0.05f);
    // 330 degrees is about 5.76 rad, so the total must climb past 4 without resetting at π.
    EXPECT_GT(Rotations.back().total, 4.0f); // past pi without a jump back
    Up(b);
    EXPECT_EQ(Count(MSG_GESTURE_ROTATE_END), 1);
    Up(a);
}

TEST_F(GestureTest, AFifthFingerIsNeitherCapturedNorTagged)
{
    GESTURE* g = Make();
    ASSERT_NE(g, nullptr);
    CURSOR* c[5];
    // Five touches at x = 150 to 390, all inside the area from 100 to 500.
    for (int i = 0; i < 5; i++) c[i] = Down(150 + 60 * i, 300);
    for (int i = 0; i < 4; i++) EXPECT_EQ(Cursor_GetOwnerTag(c[i]), GESTURE_TOUCH_TAG);
    EXPECT_EQ(Cursor_GetOwnerTag(c[4]), 0u);
    EXPECT_FALSE(Cursor_IsCaptured(c[4]));
    EXPECT_EQ(g->tracker.count, 4);
    for (CURSOR* t : c) Up(t);
    // Every up releases its touch, so the count returns to 0.
    EXPECT_EQ(g->tracker.count, 0);
}

} // namespace
