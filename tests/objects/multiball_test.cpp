/*
 * Drives Multiball touch handling through simulated cursors. Each test builds a 244 x 244 area
 * from XML, places balls by writing their x and y values, then presses, moves or lifts cursors at
 * screen points mapped from area units and advances with Frame. The ball a cursor holds is read
 * back from the owner tag and data the object sets on that cursor. Looped cases call Clear first,
 * so each starts from an empty parent.
 */
#include <cmath>

#include "objects/multiball.h"
#include "objects/object_class.h"
#include "script/value.h"
#include "tests/objects/object_fixture.h"
#include "tests/support/fake_clock.h"
#include "windows/input.h"
#include "windows/window.h"

namespace {

class MultiballTest : public ObjectTest {
protected:
    void SetUp() override
    {
        ObjectTest::SetUp();
        Multiball_Register(engine);
    }
    void TearDown() override
    {
        ObjectTest::TearDown();
        Multiball_Unregister();
    }
    // A 244 x 244 area at (100, 100): with the 40-pixel ball the balls move
    // in 200 x 200 pixels from screen (122, 322) at (0, 0) to (322, 122) at (1, 1).
    MULTIBALL* Make(const std::string& attributes)
    {
        return static_cast<MULTIBALL*>(FromXml("Multiball", attributes, 100, 100, 244, 244));
    }
    // Sx(0.5) = 122 + 100 = 222 and Sy(0.5) = 322 - 100 = 222, the middle position. Sy falls as v
    // rises.
    static int Sx(float u) { return 122 + int(std::lround(u * 200)); }
    static int Sy(float v) { return 322 - int(std::lround(v * 200)); }
    CURSOR* Touch(float u, float v) { return Down(Sx(u), Sy(v)); }
    static void Place(MULTIBALL* m, int i, float u, float v)
    {
        static_cast<float*>(m->x.values)[i] = u;
        static_cast<float*>(m->y.values)[i] = v;
    }
    static bool Tagged(CURSOR* c) { return Cursor_GetOwnerTag(c) == OBJECT_TOUCH_TAG; }
    // The owner data of a tagged cursor is its ball index. -1 marks a cursor the object did not
    // take.
    static int Ball(CURSOR* c) { return Tagged(c) ? int(Cursor_GetOwnerData(c)) : -1; }
    static void SetExpression(VARIABLE* v, const char* text) { Variable_SetExpression(v, text); }
};

TEST_F(MultiballTest, CreatedWithItsDefaultsAndRoundTrips)
{
    // The bitmap path names no file and zoom is set, yet creation succeeds, and zoomBall is -1
    // with no touch yet.
    MULTIBALL* m = Make("nbr=\"4\" cursor=\"3\" grid_steps=\"3 2\" style=\"1\" bitmap=\"nothing/here\" zoom=\"2\"");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->nbr, 4);
    EXPECT_EQ(m->physic, 1);
    EXPECT_EQ(m->capture, 1);
    EXPECT_EQ(m->color, 0x185A6D);
    EXPECT_EQ(m->grid_steps[0], 3);
    EXPECT_EQ(m->grid_steps[1], 2);
    EXPECT_EQ(m->zoomBall, -1);
    EXPECT_EQ(m->ballEnable, 0xFFFFFFFFu);
    // Per-ball variables such as x and holdY get one slot per ball, 4 here.
    EXPECT_EQ(m->x.symbol.capacity, 4u);
    EXPECT_EQ(m->holdY.symbol.capacity, 4u);
    EXPECT_FLOAT_EQ(Value(&m->friction), 0.6f);
    EXPECT_EQ(Value(&m->sustain), 1.0f);
    std::string first = Attributes(m);
    EXPECT_EQ(first.find("colors="), std::string::npos); // accessors stay out of XML
    std::string tree = WindowXml(m);
    Clear();
    // The window XML is read back after Clear. The new object, the parent's last child, must write
    // the same attributes.
    ASSERT_TRUE(Read(tree));
    MULTIBALL* again = static_cast<MULTIBALL*>(Parent()->last);
    EXPECT_EQ(Attributes(again), first);
}

struct FOURTH_CASE {
    int cursor;
    bool fourthTaken;
    int fourthBall;
    int droppedTouch; // the earlier touch that lost its ball, -1 for none
    int touchCount;
};

TEST_F(MultiballTest, FourthTouchOnThreeBallsInEachCursorMode)
{
    // Balls sit at 0.2, 0.5 and 0.8 on the diagonal with one touch each. The fourth touch at
    // (0.75, 0.7) is nearest ball 2. A take-over drops that ball's earlier touch, so touchCount
    // stays 3 unless the ball is shared.
    const FOURTH_CASE cases[] = {
        {0, false, -1, -1, 3}, // skipped
        {1, true, 2, -1, 4},   // shares the nearest ball
        {2, true, 0, 0, 3},    // takes the oldest touch's ball
        {3, true, 2, 2, 3},    // takes the nearest ball
    };
    for (const FOURTH_CASE& c : cases) {
        SCOPED_TRACE(c.cursor);
        Clear();
        MULTIBALL* m = Make("nbr=\"3\" physic=\"0\" cursor=\"" + std::to_string(c.cursor) + "\"");
        ASSERT_NE(m, nullptr);
        Place(m, 0, 0.2f, 0.2f);
        Place(m, 1, 0.5f, 0.5f);
        Place(m, 2, 0.8f, 0.8f);
        CURSOR* t[3] = {Touch(0.2f, 0.2f), Touch(0.5f, 0.5f), Touch(0.8f, 0.8f)};
        Frame();
        for (int i = 0; i < 3; i++) EXPECT_EQ(Ball(t[i]), i);
        CURSOR* fourth = Touch(0.75f, 0.7f);
        Frame(2);
        EXPECT_EQ(Tagged(fourth), c.fourthTaken);
        if (c.fourthTaken) EXPECT_EQ(Ball(fourth), c.fourthBall);
        for (int i = 0; i < 3; i++) EXPECT_EQ(Tagged(t[i]), i != c.droppedTouch) << i;
        EXPECT_EQ(m->touchCount, c.touchCount);
        // In the take-over modes the taken ball jumps to where the fourth touch is.
        if (c.cursor >= 2) {
            EXPECT_NEAR(Value(&m->x, c.fourthBall), 0.75f, 0.01f);
            EXPECT_NEAR(Value(&m->y, c.fourthBall), 0.7f, 0.01f);
        }
    }
}

struct LIFT_CASE {
    int ephemere, mode; // mode: cursor (ephemere 0) or polyphony (ephemere 1)
};

TEST_F(MultiballTest, AfterAllTouchesLiftTheTouchedFlagClearsAndOutsideValuesAreTaken)
{
    // Ephemeral areas are checked with polyphony 0 to 2, others with cursor 0 to 3.
    const LIFT_CASE cases[] = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 0}, {1, 1}, {1, 2}};
    for (const LIFT_CASE& c : cases) {
        SCOPED_TRACE(testing::Message() << "ephemere " << c.ephemere << " mode " << c.mode);
        Clear();
        std::string mode = c.ephemere ? "polyphony" : "cursor";
        MULTIBALL* m = Make("nbr=\"2\" physic=\"0\" ephemere=\"" + std::to_string(c.ephemere) + "\" " + mode + "=\"" +
                            std::to_string(c.mode) + "\"");
        ASSERT_NE(m, nullptr);
        CURSOR* a = Touch(0.1f, 0.1f);
        Frame();
        CURSOR* b = Touch(0.9f, 0.9f);
        Frame();
        CURSOR* d = Touch(0.5f, 0.5f); // more touches than balls: take-overs where the mode has them
        Frame();
        CURSOR* e = Touch(0.3f, 0.6f);
        Frame();
        EXPECT_TRUE(m->objectFlags & OBJECT_TOUCHED);
        // Once every touch is lifted, no count, flag or per-ball touch may remain, and an outside
        // value sent to x must be accepted and shown.
        for (CURSOR* t : {a, b, d, e}) Up(t);
        Frame();
        EXPECT_EQ(m->touchCount, 0);
        EXPECT_FALSE(m->objectFlags & OBJECT_TOUCHED);
        for (int i = 0; i < 2; i++) EXPECT_EQ(m->ballTouches[i], 0) << i;
        EXPECT_EQ(Incoming(m, &m->x, 0.25f), 1);
        EXPECT_EQ(Value(&m->x), 0.25f);
    }
}

struct EPHEMERAL_CASE {
    int polyphony;
    bool thirdTaken;
    int thirdBall;
};

TEST_F(MultiballTest, EphemeralModeWithEachPolyphony)
{
    // The fake clock moves only through FakeClock_AdvanceMs, so z can be caught partway through
    // the 0.5 attack.
    FakeClock_Install(1000000);
    const EPHEMERAL_CASE cases[] = {
        {0, false, -1}, // all balls alive: ignored
        {1, true, 0},   // every ball held: the oldest touch's ball
        {2, true, 1},   // the nearest ball
    };
    for (const EPHEMERAL_CASE& c : cases) {
        SCOPED_TRACE(c.polyphony);
        Clear();
        MULTIBALL* m = Make("nbr=\"2\" physic=\"0\" ephemere=\"1\" polyphony=\"" + std::to_string(c.polyphony) + "\"");
        ASSERT_NE(m, nullptr);
        SetExpression(&m->attack, "0.5");
        Frame();
        CURSOR* a = Touch(0.2f, 0.3f);
        // The first idle ball appears at the touch, z rising over the attack.
        EXPECT_EQ(Ball(a), 0);
        EXPECT_NEAR(Value(&m->x, 0), 0.2f, 0.01f);
        EXPECT_NEAR(Value(&m->y, 0), 0.3f, 0.01f);
        Frame();
        float z0 = Value(&m->z, 0);
        FakeClock_AdvanceMs(250);
        Frame();
        EXPECT_GT(Value(&m->z, 0), z0);
        EXPECT_LT(Value(&m->z, 0), 1.0f);
        CURSOR* b = Touch(0.8f, 0.8f);
        EXPECT_EQ(Ball(b), 1);
        Frame();
        // Both balls are held. The third touch at (0.7, 0.75) is nearer ball 1 at (0.8, 0.8) than
        // ball 0 at (0.2, 0.3), and a take-over drops the old touch, so touchCount stays 2.
        CURSOR* third = Touch(0.7f, 0.75f);
        Frame();
        EXPECT_EQ(Tagged(third), c.thirdTaken);
        if (c.thirdTaken) EXPECT_EQ(Ball(third), c.thirdBall);
        EXPECT_EQ(m->touchCount, 2);
        for (CURSOR* t : {a, b, third}) Up(t);
        // The touched flag is checked right after the lifts, with no Frame in between.
        EXPECT_FALSE(m->objectFlags & OBJECT_TOUCHED);
    }
    FakeClock_Remove();
}

TEST_F(MultiballTest, HoldXKeepsTheBallsXWhileYFollows)
{
    MULTIBALL* m = Make("nbr=\"1\" physic=\"0\" cursor=\"0\"");
    ASSERT_NE(m, nullptr);
    Place(m, 0, 0.4f, 0.4f);
    SetExpression(&m->holdX, "1");
    Frame();
    CURSOR* t = Touch(0.4f, 0.4f);
    Frame();
    // The move goes to (0.9, 0.8). With holdX on, bit 0 of holdXMask is set for ball 0, so x stays
    // at 0.4 while y follows.
    Move(t, Sx(0.9f), Sy(0.8f));
    Frame(2);
    EXPECT_NEAR(Value(&m->x), 0.4f, 0.01f);
    EXPECT_NEAR(Value(&m->y), 0.8f, 0.01f);
    EXPECT_EQ(m->holdXMask, 1u);
    EXPECT_EQ(m->holdYMask, 0u);
}

struct GRID_CASE {
    float u, v, x, y;
};

TEST_F(MultiballTest, GridThreeByTwoSnaps)
{
    // With 3 x-steps x lands on 0, 0.5 or 1, and with 2 y-steps y lands on 0 or 1. Each case lifts
    // its touch before the next.
    const GRID_CASE cases[] = {
        {0.1f, 0.2f, 0.0f, 0.0f}, {0.3f, 0.6f, 0.5f, 1.0f}, {0.7f, 0.4f, 0.5f, 0.0f}, {0.8f, 0.9f, 1.0f, 1.0f}};
    MULTIBALL* m = Make("nbr=\"1\" cursor=\"0\" grid=\"1\" grid_steps=\"3 2\"");
    ASSERT_NE(m, nullptr);
    for (const GRID_CASE& c : cases) {
        SCOPED_TRACE(c.u);
        CURSOR* t = Touch(c.u, c.v);
        Frame();
        EXPECT_EQ(Value(&m->x), c.x);
        EXPECT_EQ(Value(&m->y), c.y);
        Up(t);
    }
}

struct ENABLE_CASE {
    int cursor;
    int firstBall;  // ball of a touch on the disabled ball 0
    int secondBall; // ball of a second touch there while the first holds its ball; -1 ignored
};

TEST_F(MultiballTest, DisabledBallInEachCursorMode)
{
    const ENABLE_CASE cases[] = {
        {0, 1, -1}, // never given
        {1, 1, 1},  // the press may give the nearer disabled ball; the first move passes it to an enabled one
        {2, 1, 1},  // only as the oldest touch's ball: here ball 1
        {3, 1, 0},  // no free enabled ball and nearer than every held one
    };
    for (const ENABLE_CASE& c : cases) {
        SCOPED_TRACE(c.cursor);
        Clear();
        MULTIBALL* m = Make("nbr=\"2\" physic=\"0\" cursor=\"" + std::to_string(c.cursor) + "\"");
        ASSERT_NE(m, nullptr);
        Place(m, 0, 0.2f, 0.2f);
        Place(m, 1, 0.8f, 0.8f);
        SCRIPT_VALUE values[2] = {};
        // Enable values 0 and 1 clear bit 0 and keep bit 1, so ballEnable & 3 is 2. Reading with
        // the last argument 1 gives back 0 and 1.
        Parser_SetInt(&values[0], 0);
        Parser_SetInt(&values[1], 1);
        i32 count = 2;
        ASSERT_EQ(Multiball_BallEnableAccessor(m, values, &count, 0), 1);
        EXPECT_EQ(m->ballEnable & 3u, 2u);
        count = 2;
        ASSERT_EQ(Multiball_BallEnableAccessor(m, values, &count, 1), 1);
        EXPECT_EQ(Parser_ToInt(&values[0]), 0);
        EXPECT_EQ(Parser_ToInt(&values[1]), 1);
        // No Frame follows either touch, so the ball is checked as soon as the cursor goes down.
        CURSOR* a = Touch(0.2f, 0.2f);
        EXPECT_EQ(Ball(a), c.firstBall);
        CURSOR* b = Touch(0.25f, 0.25f);
        EXPECT_EQ(Ball(b), c.secondBall);
    }
}

TEST_F(MultiballTest, ColorsLongerThanNbrKeepOnlyNbr)
{
    MULTIBALL* m = Make("nbr=\"3\" multicolor=\"1\"");
    ASSERT_NE(m, nullptr);
    SCRIPT_VALUE values[5] = {};
    for (int i = 0; i < 5; i++) Parser_SetInt(&values[i], 0x100 + i);
    i32 count = 5;
    // Five colours are given for three balls. Reading back reports count 3 and only the first
    // three colours.
    ASSERT_EQ(Multiball_ColorsAccessor(m, values, &count, 0), 1);
    SCRIPT_VALUE got[5] = {};
    count = 5;
    ASSERT_EQ(Multiball_ColorsAccessor(m, got, &count, 1), 1);
    ASSERT_EQ(count, 3);
    for (int i = 0; i < 3; i++) EXPECT_EQ(Parser_ToInt(&got[i]), 0x100 + i);
    // Off: the accessor fails and the budget block goes back.
    m->multicolor = 0;
    // MSG_CHANGE_END applies the edited field. With multicolor off, the colour array is freed.
    Window_SendMessage(m, MSG_CHANGE_END, 0, 0, 0);
    EXPECT_EQ(m->colors.colors, nullptr);
    count = 5;
    EXPECT_EQ(Multiball_ColorsAccessor(m, got, &count, 1), 0);
}

TEST_F(MultiballTest, ShrinkingNbrDropsTheTouchesOfRemovedBalls)
{
    MULTIBALL* m = Make("nbr=\"10\" physic=\"0\" cursor=\"0\" zoom=\"2\"");
    ASSERT_NE(m, nullptr);
    // Balls sit at 0.05 + 0.1 i along v = 0.5, so the three touches land on balls 7, 8 and 9.
    for (int i = 0; i < 10; i++) Place(m, i, 0.05f + 0.1f * float(i), 0.5f);
    CURSOR* t[3];
    for (int i = 0; i < 3; i++) t[i] = Touch(0.05f + 0.1f * float(7 + i), 0.5f);
    Frame();
    for (int i = 0; i < 3; i++) EXPECT_EQ(Ball(t[i]), 7 + i);
    EXPECT_EQ(m->zoomBall, 7);
    m->nbr = 3;
    // Cutting nbr to 3 removes the touched balls. The object must release the three cursors, clear
    // its touch count, zoom and control pointers, and shrink x to three slots.
    Window_SendMessage(m, MSG_CHANGE_END, 0, 0, 0);
    EXPECT_EQ(m->touchCount, 0);
    EXPECT_FALSE(m->objectFlags & OBJECT_TOUCHED);
    EXPECT_EQ(m->zoomBall, -1);
    for (int i = 0; i < 3; i++) {
        EXPECT_FALSE(Tagged(t[i]));
        EXPECT_FALSE(Cursor_IsCaptured(t[i]));
    }
    for (int i = 0; i < MULTIBALL_MAX; i++) EXPECT_EQ(m->control[i], nullptr);
    EXPECT_EQ(m->x.symbol.capacity, 3u);
    for (int i = 0; i < 3; i++) Move(t[i], Sx(0.5f), Sy(0.9f));
    Frame(3);
    // The released cursors still move and lift, and afterwards the object still accepts an outside
    // value for x.
    for (int i = 0; i < 3; i++) Up(t[i]);
    Frame();
    EXPECT_EQ(Incoming(m, &m->x, 0.3f), 1);
}

} // namespace
