// The look of the multi-touch areas on real pixels (GL driver on Mesa
// llvmpipe), held against goldens in tests/objects/golden
// (TAVIK_UPDATE_GOLDENS=1 rewrites them): a Multiball with ten coloured,
// numbered and labelled balls and hold lines beside a zoomed one with its
// arrows, MultiSliders with bipolar and gradient on, RingAreas, a zoomed
// Breakpoint with a grid, points and hold lines, and a Gesture area.
#include <cstdlib>

#include "objects/breakpoint.h"
#include "objects/gesture.h"
#include "objects/multiball.h"
#include "objects/multislider.h"
#include "objects/object_class.h"
#include "objects/ringarea.h"
#include "script/value.h"
#include "tests/objects/object_fixture.h"
#include "tests/objects/object_golden.h"
#include "tests/support/fake_clock.h"

namespace {

class MultiTouchGoldenTest : public ObjectTest {
protected:
    void SetUp() override
    {
        ObjectTest::SetUp();
        // The fake clock is installed before any class is registered and removed last, after the
        // objects and the GL environment are gone.
        FakeClock_Install(10000000);
        Multiball_Register(engine);
        MultiSlider_Register(engine);
        RingArea_Register(engine);
        Breakpoint_Register(engine);
        Gesture_Register(engine);
        gl.SetUp();
    }
    void TearDown() override
    {
        // Objects are cleared before the GL environment is torn down.
        Clear();
        gl.TearDown();
        ObjectTest::TearDown();
        FakeClock_Remove();
    }
    void Paint(int width, int height) { ObjectGolden_Paint(&gl, Parent(), width, height, true); }
    void ExpectGolden(const std::string& name, int width, int height) { ObjectGolden_Expect(&gl, name, width, height); }
    static void PlaceBalls(MULTIBALL* m)
    {
        float* x = Variable_Floats(&m->x);
        float* y = Variable_Floats(&m->y);
        for (int i = 0; i < 10; i++) {
            x[i] = 0.05f + 0.1f * float(i);
            // Odd balls fall from 0.75 at i = 1 to 0.35 at i = 9, and even ones rise from 0.15 to
            // 0.71 at i = 8, so neighbours alternate high and low.
            y[i] = i % 2 ? 0.8f - 0.05f * float(i) : 0.15f + 0.07f * float(i);
            m->target[i][0] = x[i]; // without physics a ball sits at its target
            m->target[i][1] = y[i];
        }
    }

    ObjectGlEnv gl;
};

TEST_F(MultiTouchGoldenTest, MultiballsWithColorsLabelsHoldLinesAndZoomArrows)
{
    auto* full = static_cast<MULTIBALL*>(
        FromXml("Multiball", "nbr=\"10\" physic=\"0\" cursor=\"0\" label=\"2\" multicolor=\"1\" multilabel=\"1\"", 10,
                10, 244, 244));
    auto* zoomed = static_cast<MULTIBALL*>(
        FromXml("Multiball", "nbr=\"10\" physic=\"0\" cursor=\"0\" zoom=\"2\" grid=\"1\" grid_steps=\"5 3\"", 264, 10,
                244, 244));
    ASSERT_TRUE(full && zoomed);
    Frame();
    SCRIPT_VALUE values[10];
    for (auto& v : values) Parser_InitValue(&v);
    const u32 colors[10] = {0xFF4040, 0x40FF40, 0x4040FF, 0xFFFF40, 0x40FFFF,
                            0xFF40FF, 0xFF8000, 0x8000FF, 0x00FF80, 0xFFFFFF};
    for (int i = 0; i < 10; i++) Parser_SetInt(&values[i], i32(colors[i]));
    i32 count = 10;
    // The colours go in through the accessor, which multicolor enables. The same values are then
    // reused as strings for the labels and released once both are stored.
    ASSERT_EQ(Multiball_ColorsAccessor(full, values, &count, 0), 1);
    const char* texts[10] = {"kick", "snare", "hat", "tom", "ride", "clap", "rim", "cow", "shk", "crash"};
    for (int i = 0; i < 10; i++) Parser_SetCString(&values[i], texts[i]);
    count = 10;
    ASSERT_EQ(Multiball_LabelsAccessor(full, values, &count, 0), 1);
    for (auto& v : values) Parser_ReleaseValue(&v);
    // Hold lines are on only for the first area.
    Variable_SetExpression(&full->holdX, "1");
    PlaceBalls(full);
    PlaceBalls(zoomed);
    Frame(2);
    // The two 244-pixel areas at x 10 and 264 end at 508, so with a 10-pixel margin the paint is
    // 518 x 264.
    Paint(518, 264);
    ExpectGolden("multiballs", 518, 264);
}

TEST_F(MultiTouchGoldenTest, MultiSlidersBipolarAndGradient)
{
    auto* both = static_cast<MULTISLIDER*>(
        FromXml("MultiSlider", "nbr=\"8\" physic=\"0\" bipolar=\"1\" gradient=\"1\"", 10, 10, 168, 224));
    auto* bipolar = static_cast<MULTISLIDER*>(
        FromXml("MultiSlider", "nbr=\"8\" physic=\"0\" bipolar=\"1\" gradient=\"0\"", 188, 10, 168, 224));
    auto* gradient = static_cast<MULTISLIDER*>(
        FromXml("MultiSlider", "nbr=\"16\" physic=\"0\" grid=\"1\" grid_steps=\"5\"", 366, 10, 328, 224));
    ASSERT_TRUE(both && bipolar && gradient);
    Frame();
    // The levels sit at both ends, around the middle (0.45, 0.5, 0.55) and in between, so bipolar
    // parts show above, at and below the middle.
    const float levels[8] = {0.0f, 0.2f, 0.45f, 0.5f, 0.55f, 0.8f, 1.0f, 0.3f};
    for (MULTISLIDER* m : {both, bipolar}) {
        float* x = Variable_Floats(&m->x);
        for (int i = 0; i < 8; i++) x[i] = levels[i];
    }
    float* x = Variable_Floats(&gradient->x);
    // The grid sliders' values climb evenly from 0 to 1 over the 16 sliders.
    for (int i = 0; i < 16; i++) x[i] = float(i) / 15.0f;
    Frame(2);
    // The last area ends at 366 + 328 = 694, so with the margin the paint is 704 x 244.
    Paint(704, 244);
    ExpectGolden("multisliders", 704, 244);
}

TEST_F(MultiTouchGoldenTest, RingAreasAndGesture)
{
    auto* plain = static_cast<RINGAREA*>(FromXml("RingArea", "", 10, 10, 200, 200));
    auto* labelled = static_cast<RINGAREA*>(FromXml("RingArea", "label=\"1\" color=\"16744448\"", 220, 10, 200, 200));
    auto* gesture = static_cast<GESTURE*>(FromXml("Gesture", "", 430, 10, 150, 200));
    ASSERT_TRUE(plain && labelled && gesture);
    Frame();
    // Attraction is set to 0 after the first frame and before the points are placed.
    Variable_SetExpression(&plain->attraction, "0");
    Variable_SetExpression(&labelled->attraction, "0");
    Frame();
    Variable_Floats(&plain->x)[0] = 0.2f;
    Variable_Floats(&plain->y)[0] = 0.7f;
    Variable_Floats(&labelled->x)[0] = 0.85f;
    Variable_Floats(&labelled->y)[0] = 0.3f;
    Frame(2);
    // The paint is 590 = 430 + 150 + 10 wide and 220 = 200 + 20 high.
    Paint(590, 220);
    ExpectGolden("ringareas_gesture", 590, 220);
}

TEST_F(MultiTouchGoldenTest, ZoomedBreakpointWithGridPointsAndHoldLines)
{
    auto* plain = static_cast<BREAKPOINT*>(
        FromXml("Breakpoint", "nbr=\"5\" physic=\"0\" grid=\"1\" grid_steps=\"5 3\"", 10, 10, 300, 210));
    auto* zoomed = static_cast<BREAKPOINT*>(
        FromXml("Breakpoint", "nbr=\"5\" physic=\"0\" grid=\"1\" grid_steps=\"5 3\" zoom=\"2\"", 320, 10, 300, 210));
    ASSERT_TRUE(plain && zoomed);
    Frame();
    // The plain breakpoint shows x hold lines and the zoomed one y hold lines.
    Variable_SetExpression(&plain->holdX, "1");
    Variable_SetExpression(&zoomed->holdY, "1");
    const float px[5] = {0.0f, 0.2f, 0.45f, 0.7f, 1.0f};
    const float py[5] = {0.1f, 0.9f, 0.5f, 0.65f, 0.0f};
    for (BREAKPOINT* b : {plain, zoomed}) {
        float* x = Variable_Floats(&b->x);
        float* y = Variable_Floats(&b->y);
        for (int i = 0; i < 5; i++) {
            // Values and targets are set together, as for the balls with physics off.
            x[i] = b->targets[i][0] = px[i];
            y[i] = b->targets[i][1] = py[i];
        }
    }
    Frame(2);
    // Two 300-pixel areas at 10 and 320 end at 620, giving a paint of 630 x 230.
    Paint(630, 230);
    ExpectGolden("breakpoints", 630, 230);
}

} // namespace
