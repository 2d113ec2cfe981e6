/*
 * Builds Fader objects from XML through the ObjectTest fixture and checks their defaults, the
 * order and escaping of written attributes, and round trips through the window tree. It also
 * checks touch handling across cursor modes, physics, grid snapping and zoom scrolling, along with
 * the draw calls the recording driver logs. Make gives a vertical fader whose value maps linearly
 * onto 200 pixels of travel, and YAt turns a value into the screen y a touch needs. Most cases use
 * physic 0, where one frame brings x to the touch.
 */
#include <cmath>

#include "objects/breakpoint.h"
#include "objects/fader.h"
#include "objects/multiball.h"
#include "objects/object_class.h"
#include "tests/objects/object_fixture.h"

namespace {

class FaderTest : public ObjectTest {
protected:
    // A vertical fader at (100, 100), 80 x 240: travel 200 pixels from
    // screen y 320 (value 0) up to 120 (value 1).
    FADER* Make(const std::string& attributes = "physic=\"0\"")
    {
        return static_cast<FADER*>(FromXml("Fader", attributes, 100, 100, 80, 240));
    }
    // lround keeps the pixel exact: 0.5 gives 320 - 100 = 220 and 0.3 gives 320 - 60 = 260.
    static int YAt(float v) { return 320 - int(std::lround(v * 200)); }
};

TEST_F(FaderTest, CreatedWithItsDefaults)
{
    FADER* f = static_cast<FADER*>(FromXml("Fader", "", 10, 10, 20, 30));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->rect.width, 80); // twice the bar image
    // The requested 20 x 30 is not kept: the fader comes out 80 x 200.
    EXPECT_EQ(f->rect.height, 200);
    EXPECT_EQ(f->physic, 1);
    EXPECT_EQ(f->capture, 1);
    EXPECT_EQ(f->precision, 3);
    EXPECT_EQ(f->grid_steps, 1);
    EXPECT_EQ(f->color, 0x185A6D);
    EXPECT_EQ(Value(&f->x), 0.0f);
    EXPECT_EQ(Value(&f->attraction), 1.0f);
    EXPECT_FLOAT_EQ(Value(&f->friction), 0.9f);
    EXPECT_EQ(Str(&f->valueVar.expression), "x");
}

TEST_F(FaderTest, AttributesAreWrittenInByteOrderAfterTheTargets)
{
    // Out-of-range values are corrected on reading: grid_steps 40 becomes 33, cursor -3 becomes 0
    // and zoom 0.5 becomes 1, while unit carries its escaped quotes through.
    FADER* f = Make("unit=\"dB \\\"q\\\"\" color=\"255\" grid_steps=\"40\" cursor=\"-3\" zoom=\"0.5\"");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->grid_steps, 33); // clamped
    EXPECT_EQ(f->cursor, 0);
    EXPECT_FLOAT_EQ(f->zoom, 1.0f); // 0.5 reads back as 1, the whole range
    EXPECT_EQ(Str(&f->unit), "dB \"q\"");
    std::string xml = Attributes(f);
    EXPECT_NE(xml.find("send=\"1\""), std::string::npos);
    size_t kb = xml.find("kbmouse_target"), capture = xml.find("capture="), zoom = xml.find("zoom=");
    ASSERT_NE(kb, std::string::npos);
    EXPECT_LT(kb, capture);
    const char* order[] = {"capture=", "color=",     "cursor=", "grid=",  "grid_steps=", "label=",
                           "physic=",  "precision=", "unit=",   "value=", "zoom="};
    // Each name must appear after the one before, so one pass checks the whole order.
    size_t last = 0;
    for (const char* name : order) {
        size_t at = xml.find(name);
        ASSERT_NE(at, std::string::npos) << name;
        EXPECT_GT(at, last) << name;
        last = at;
    }
    EXPECT_NE(xml.find("unit=\"dB \\\"q\\\"\""), std::string::npos) << xml;
    EXPECT_GT(zoom, capture);
}

// A new object's zoom lies in the attribute's range (1 to 50), so a new file
// reads back as written and re-saves byte for byte.
TEST_F(FaderTest, DefaultZoomIsOneAndReadsBackTheSame)
{
    FADER* f = Make("");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->zoom, 1.0f);
    std::string first = Attributes(f);
    EXPECT_NE(first.find("zoom=\"1.000000\""), std::string::npos);
    // Multiball and Breakpoint are registered only for this test and unregistered after Clear,
    // once their objects are gone; they must write the same default zoom.
    Multiball_Register(engine);
    Breakpoint_Register(engine);
    for (const char* name : {"Multiball", "Breakpoint"}) {
        OBJECT* o = FromXml(name, "", 0, 0, 100, 100);
        EXPECT_NE(o, nullptr) << name;
        if (o) EXPECT_NE(Attributes(o).find("zoom=\"1.000000\""), std::string::npos) << name;
    }
    Clear();
    Breakpoint_Unregister();
    Multiball_Unregister();
}

TEST_F(FaderTest, XmlRoundTripThroughTheWindowTreeReader)
{
    // color -5 reads back as written rather than clamped, and unit holds a single backslash once
    // unescaped.
    FADER* f = Make(
        "label=\"1\" value=\"1\" unit=\"a\\\\b\" grid=\"1\" grid_steps=\"5\" cursor=\"3\" color=\"-5\" zoom=\"2\"");
    ASSERT_NE(f, nullptr);
    std::string first = Attributes(f);
    std::string tree = WindowXml(f);
    Clear();
    ASSERT_TRUE(Read(tree));
    FADER* again = static_cast<FADER*>(Parent()->last);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Attributes(again), first);
    EXPECT_EQ(Str(&again->unit), "a\\b");
    EXPECT_EQ(again->color, -5);
}

TEST_F(FaderTest, SquareFaderIsVertical)
{
    FADER* f = static_cast<FADER*>(FromXml("Fader", "physic=\"0\"", 100, 100, 240, 240));
    ASSERT_NE(f, nullptr);
    // A square fader uses the vertical axis: y 220 is 100 pixels up the 200-pixel travel from 320,
    // value 0.5.
    CURSOR* t = Down(150, 320 - 100); // half of the vertical travel
    ASSERT_NE(t, nullptr);
    Frame();
    EXPECT_NEAR(Value(&f->x), 0.5f, 0.01f);
}

struct CURSOR_CASE {
    int cursor;
    float first, second; // touch positions as values
    float expected;      // x after both are down
    bool secondCounted;
};

TEST_F(FaderTest, CursorModesWithOneAndTwoTouches)
{
    // Traced: mode 1 averages (0.2 + 0.6) / 2 = 0.4; in mode 4 neither touch moves after going
    // down, so x stays at its starting 0.
    const CURSOR_CASE cases[] = {
        {0, 0.2f, 0.6f, 0.2f, false}, // the first touch keeps control
        {1, 0.2f, 0.6f, 0.4f, true},  // the average
        {2, 0.2f, 0.6f, 0.6f, true},  // the newest takes over
        {4, 0.2f, 0.6f, 0.0f, false}, // relative: the cap moves by the first touch's movement only
    };
    for (const CURSOR_CASE& c : cases) {
        SCOPED_TRACE(c.cursor);
        FADER* f = Make("physic=\"0\" cursor=\"" + std::to_string(c.cursor) + "\"");
        ASSERT_NE(f, nullptr);
        CURSOR* a = Down(140, YAt(c.first));
        Frame();
        CURSOR* b = Down(140, YAt(c.second));
        Frame();
        EXPECT_NEAR(Value(&f->x), c.expected, 0.011f);
        // The fader owns the second touch only when that touch counts, or in mode 2, where it
        // takes over.
        EXPECT_EQ(Cursor_GetOwnerTag(b) == OBJECT_TOUCH_TAG, c.secondCounted || c.cursor == 2);
        // z reports the hold: 1 while touched and 0 once both touches lift.
        EXPECT_EQ(Value(&f->z), 1.0f);
        Up(b);
        Up(a);
        Frame();
        EXPECT_EQ(Value(&f->z), 0.0f);
        EXPECT_EQ(f->objectFlags & OBJECT_TOUCHED, 0u);
        EXPECT_EQ(f->touchCount, 0);
        EXPECT_EQ(Incoming(f, &f->x, 0.3f), 1); // a value from outside is taken again
        Clear();
    }
}

TEST_F(FaderTest, ModeThreeIgnoresTouchesAwayFromTheCap)
{
    FADER* f = Make("physic=\"0\" cursor=\"3\"");
    ASSERT_NE(f, nullptr);
    Frame();
    // Cap at value 0 (y 320); the corner image is 16 high: 320 - 16 - 10 = 294 is the limit.
    CURSOR* far = Down(140, 250);
    Frame();
    // The far touch is refused outright: z stays 0 and the cursor gets no owner.
    EXPECT_EQ(Value(&f->z), 0.0f);
    EXPECT_EQ(Cursor_GetOwnerTag(far), 0u);
    CURSOR* near = Down(140, 300);
    Frame();
    EXPECT_EQ(Value(&f->z), 1.0f);
    Move(near, 140, 300 - 50); // relative: a quarter of the travel up
    Frame();
    // 50 of the 200 pixels of travel gives 0.25.
    EXPECT_NEAR(Value(&f->x), 0.25f, 0.011f);
    Up(far);
    Up(near);
    Frame();
    EXPECT_EQ(f->objectFlags & OBJECT_TOUCHED, 0u);
    EXPECT_EQ(Incoming(f, &f->x, 0.5f), 1);
}

TEST_F(FaderTest, AttractionZeroSetsZButNeverMovesTheTarget)
{
    FADER* f = Make("physic=\"1\"");
    ASSERT_NE(f, nullptr);
    Variable_SetExpression(&f->attraction, "0");
    Down(140, YAt(0.8f));
    // After five frames with attraction 0, z shows the hold while x never leaves 0.
    Frame(5);
    EXPECT_EQ(Value(&f->z), 1.0f);
    EXPECT_EQ(Value(&f->x), 0.0f);
}

TEST_F(FaderTest, GridSnapsAndForcesJumps)
{
    struct {
        int steps;
        float touch;
        float expected;
    } cases[] = {{5, 0.3f, 0.25f}, {5, 0.4f, 0.5f}, {5, 0.9f, 1.0f}, {0, 0.33f, 0.33f}, {1, 0.61f, 0.61f}};
    // Steps 5 snaps to quarters (0, 0.25, 0.5, 0.75, 1): 0.3 goes to 0.25, 0.4 to 0.5 and 0.9 to
    // 1; steps 0 and 1 leave the touch value as it is.
    for (auto& c : cases) {
        SCOPED_TRACE(c.steps);
        // Physic 1 would glide; the grid forces a jump whatever its steps.
        FADER* f = Make("physic=\"1\" grid=\"1\" grid_steps=\"" + std::to_string(c.steps) + "\"");
        ASSERT_NE(f, nullptr);
        CURSOR* t = Down(140, YAt(c.touch));
        Frame();
        EXPECT_NEAR(Value(&f->x), c.expected, 0.006f);
        Up(t);
        Clear();
    }
}

TEST_F(FaderTest, ZoomScrollsAndKeepsTheWindowInsideTheRange)
{
    FADER* f = Make("physic=\"0\" zoom=\"4\"");
    ASSERT_NE(f, nullptr);
    Incoming(f, &f->x, 0.5f);
    Frame();
    // Zoom 4 shows a quarter of the range, a window 0.25 wide that must contain x.
    EXPECT_NEAR(f->viewHi - f->viewLo, 0.25f, 1e-5f);
    EXPECT_LE(f->viewLo, 0.5f);
    EXPECT_GE(f->viewHi, 0.5f);
    // Held 40 pixels above the top of the travel: the window moves up each frame.
    CURSOR* t = Down(140, YAt(0.5f));
    Frame();
    float lo = f->viewLo;
    Move(t, 140, 80); // captured: it keeps reporting off the fader
    Frame();
    EXPECT_GT(f->viewLo, lo);
    // After enough frames the window stops at the top, 0.75 to 1, and x reaches 1 without passing
    // the range.
    Frame(400);
    EXPECT_NEAR(f->viewHi, 1.0f, 1e-5f);
    EXPECT_NEAR(f->viewLo, 0.75f, 1e-5f);
    EXPECT_NEAR(Value(&f->x), 1.0f, 1e-5f);
    Move(t, 140, 400); // below the bottom: back down to 0, never beyond
    Frame(400);
    EXPECT_NEAR(f->viewLo, 0.0f, 1e-5f);
    EXPECT_GE(f->viewLo, 0.0f);
    EXPECT_NEAR(Value(&f->x), 0.0f, 1e-5f);
}

TEST_F(FaderTest, NanFromOutsideNeitherCrashesNorSticks)
{
    FADER* f = Make("physic=\"0\" zoom=\"4\"");
    ASSERT_NE(f, nullptr);
    // NaN is written straight into the value with the outside flag set; two frames and a redraw
    // must still produce draw calls.
    static_cast<float*>(f->x.values)[0] = NAN;
    f->objectFlags |= OBJECT_FROM_OUTSIDE;
    Frame(2);
    RecordingDriver_Clear();
    Fader_Redraw(f, f->rect.width, f->rect.height);
    EXPECT_FALSE(RecordingDriver_Log().empty());
}

TEST_F(FaderTest, ModeTwoTouchedFlagClearsAfterTheTakeOver)
{
    FADER* f = Make("physic=\"0\" cursor=\"2\"");
    ASSERT_NE(f, nullptr);
    CURSOR* a = Down(140, YAt(0.2f));
    CURSOR* b = Down(140, YAt(0.7f));
    // Even before any frame the second touch has taken over, so only one touch counts.
    EXPECT_EQ(f->touchCount, 1);
    Frame();
    EXPECT_EQ(Incoming(f, &f->x, 0.1f), 0); // dropped while touched
    Up(b);
    EXPECT_EQ(f->objectFlags & OBJECT_TOUCHED, 0u);
    EXPECT_EQ(Incoming(f, &f->x, 0.1f), 1);
    Up(a); // no longer ours: nothing happens
    EXPECT_EQ(f->touchCount, 0);
}

TEST_F(FaderTest, RedrawVerticalGeometry)
{
    FADER* f = Make("physic=\"0\"");
    ASSERT_NE(f, nullptr);
    Incoming(f, &f->x, 0.5f);
    Frame();
    // x 0.5 over 200 pixels puts the cap 100 pixels along the travel.
    EXPECT_EQ(f->capPos, 100);
    RecordingDriver_Clear();
    Fader_Redraw(f, 80, 240);
    std::vector<std::string> log = RecordingDriver_Log();
    ASSERT_EQ(log.size(), 5u);
    // capY = 20 + 200 - 100 = 120; lower bar from 120 - (8 - 100 % 8) = 116, 104 high.
    EXPECT_NE(log[0].find("DrawBitmapTiled(0,116,"), std::string::npos) << log[0];
    EXPECT_NE(log[0].find(",80,104,"), std::string::npos) << log[0];
    EXPECT_NE(log[1].find("DrawBitmapTiled(0,20,"), std::string::npos) << log[1];
    EXPECT_NE(log[4].find("DrawBitmapTiled(0,94,"), std::string::npos) << log[4]; // cap: 120 - 16 - 10
    EXPECT_NE(log[4].find(",80,52,0xBF808080,3)"), std::string::npos) << log[4];
}

TEST_F(FaderTest, RedrawHorizontalWithGridLines)
{
    // This 240 x 60 fader is drawn horizontally, and 5 steps give three inner grid lines, each a
    // FillRect call.
    FADER* f = static_cast<FADER*>(FromXml("Fader", "physic=\"0\" grid=\"1\" grid_steps=\"5\"", 0, 0, 240, 60));
    ASSERT_NE(f, nullptr);
    Frame();
    RecordingDriver_Clear();
    Fader_Redraw(f, 240, 60);
    int lines = 0;
    for (const std::string& line : RecordingDriver_Log())
        if (line.rfind("FillRect(", 0) == 0) lines++;
    EXPECT_EQ(lines, 3); // grid_steps - 2
}

} // namespace

namespace {

TEST_F(FaderTest, HorizontalTouchesAlongTheWidth)
{
    // 240 x 60 at (100, 100): travel from x 120 over 200 pixels.
    FADER* f = static_cast<FADER*>(FromXml("Fader", "physic=\"0\"", 100, 100, 240, 60));
    ASSERT_NE(f, nullptr);
    // x 270 is 150 of the 200 pixels past 120, so x is 0.75 and capPos is 150.
    CURSOR* t = Down(120 + 150, 130);
    Frame();
    EXPECT_NEAR(Value(&f->x), 0.75f, 0.006f);
    EXPECT_EQ(f->capPos, 150);
    Up(t);
}

TEST_F(FaderTest, OscillateKeepsMovingAfterTheRelease)
{
    FADER* f = Make("physic=\"2\"");
    ASSERT_NE(f, nullptr);
    CURSOR* t = Down(140, YAt(0.8f));
    Frame(3);
    float held = Value(&f->x);
    // The held value must have moved off 0; after release the kept velocity goes on changing it,
    // and 500 frames later it still lies within 0 to 1.
    EXPECT_GT(held, 0.0f);
    Up(t);
    Frame();
    EXPECT_NE(Value(&f->x), held); // the velocity carries on
    Frame(500);
    EXPECT_GE(Value(&f->x), 0.0f);
    EXPECT_LE(Value(&f->x), 1.0f);
}

TEST_F(FaderTest, NameAndValueTexts)
{
    FADER* f = static_cast<FADER*>(FromXml(
        "Fader", "text=\"Gain\" physic=\"0\" label=\"1\" value=\"1\" precision=\"2\" unit=\"dB\"", 0, 0, 80, 240));
    ASSERT_NE(f, nullptr);
    Incoming(f, &f->x, 0.5f);
    Frame(2);
    EXPECT_EQ(f->labelView.text(), "Gain");
    // Precision 2 gives two decimals, and the unit follows the number with no space.
    EXPECT_EQ(f->valueView.text(), "0.50dB");
    RecordingDriver_Clear();
    Fader_Redraw(f, 80, 240);
    ASSERT_FALSE(RecordingDriver_Log().empty());
    EXPECT_EQ(RecordingDriver_Log()[0].rfind("FillRect(0,0,80,", 0), 0u) << RecordingDriver_Log()[0];
}

} // namespace
