// Canvas colours, gradient records and the script types behind Gradient and
// Path values.
#include <gtest/gtest.h>

#include <cmath>

#include "objects/canvas/canvas_script_types.h"
#include "tests/objects/canvas_test_util.h"

using namespace canvas_test;

namespace {

// Each case names what it checks. Components are clamped to 0..1 before packing, with NaN counting
// as 0, so out-of-range inputs land on the nearest end instead of turning dark or bright.
TEST(CanvasColorTest, ComponentsAreClampedBeforePacking)
{
    struct Case {
        const char* name;
        CanvasColor color;
        COLOR expected;
    } cases[] = {
        {"opaque mid grey (0.5)", {1, 0.5f, 0.5f, 0.5f}, 0x603F3F3F},
        {"white at half alpha ({0.5, 1})", {0.5f, 1, 1, 1}, 0x507F7F7F},
        {"opaque red ({1, 0, 0})", {1, 1, 0, 0}, 0x607F0000},
        {"red at half alpha ({0.5, 1, 0, 0})", {0.5f, 1, 0, 0}, 0x507F0000},
        {"alpha 2 is opaque, not transparent", {2, 0, 0, 0}, 0x60000000},
        {"alpha 4 sets no multiply bit", {4, 0, 0, 1}, 0x6000007F},
        {"red 2.1 is full, not dark", {1, 2.1f, 0, 0}, 0x607F0000},
        {"red -0.1 is none, not bright", {1, -0.1f, 0, 0}, 0x60000000},
        {"NaN is 0", {NAN, NAN, NAN, NAN}, 0x40000000},
        {"infinities", {INFINITY, -INFINITY, INFINITY, 0}, 0x60007F00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CanvasColor_ToColor(&c.color), c.expected);
    }
}

// Fixed type ids let tests check a value's type (6 for Path below). Both a and b start empty in
// each test, and TearDown releases whatever they still hold.
struct Gradients : testing::Test {
    SCRIPT_VALUE a, b;
    void SetUp() override
    {
        CanvasGradient_ScriptType()->id = 5;
        CanvasPath_ScriptType()->id = 6;
        Parser_InitValue(&a);
        Parser_InitValue(&b);
    }
    void TearDown() override
    {
        Parser_ReleaseValue(&a);
        Parser_ReleaseValue(&b);
    }
};

TEST_F(Gradients, StopsStaySortedAndTheSeventeenthIsIgnored)
{
    CanvasGradient g;
    CanvasColor c = {1, 0, 0, 0};
    // Offsets fall from 1 in steps of 0.05, so the seventeenth stop, at 0.2, would be the lowest;
    // it is the one dropped once sixteen are held.
    for (int i = 0; i < 17; i++) {
        c.red = float(i);
        CanvasGradient_AddColorStop(&g, &c, 1 - float(i) / 20); // descending
    }
    ASSERT_EQ(g.stopCount, 16);
    for (int i = 1; i < 16; i++) EXPECT_LE(g.stops[i - 1].offset, g.stops[i].offset);
    // Stops are sorted ascending, so the first stop given, red 0 at offset 1, ends up last.
    EXPECT_EQ(g.stops[15].color.red, 0); // the first given, highest offset, is last

    CanvasGradient e;
    for (float red : {1.f, 2.f, 3.f}) {
        c.red = red;
        CanvasGradient_AddColorStop(&e, &c, 0.5f);
    }
    c.red = 9;
    CanvasGradient_AddColorStop(&e, &c, NAN); // NaN counts as 0
    CanvasGradient_AddColorStop(&e, &c, 7);   // clamped to 1
    ASSERT_EQ(e.stopCount, 5);
    float offsets[] = {0, 0.5f, 0.5f, 0.5f, 1};
    float reds[] = {9, 1, 2, 3, 9}; // equal offsets keep the order given
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(e.stops[i].offset, offsets[i]);
        EXPECT_EQ(e.stops[i].color.red, reds[i]);
    }
}

TEST_F(Gradients, ColourLookupInterpolatesAndIsTransparentWithoutStops)
{
    CanvasGradient g;
    // With no stops, the lookup gives transparent black and the 4096-byte ramp of 1024 RGBA
    // entries is all zeros.
    CanvasColor none = CanvasGradient_ColorAt(&g, 0.5f);
    EXPECT_EQ(none.alpha, 0);
    EXPECT_EQ(none.red, 0);
    u8 ramp[4096];
    CanvasGradient_BuildRamp(&g, ramp);
    for (u8 byte : ramp) ASSERT_EQ(byte, 0);

    CanvasColor black = {1, 0, 0, 0}, white = {1, 1, 1, 1};
    CanvasGradient_AddColorStop(&g, &black, 0.25f);
    CanvasGradient_AddColorStop(&g, &white, 0.75f);
    // Offsets below the first stop take its colour, offsets above the last stop take the last
    // colour, and NaN takes the first.
    EXPECT_EQ(CanvasGradient_ColorAt(&g, 0).red, 0);
    EXPECT_FLOAT_EQ(CanvasGradient_ColorAt(&g, 0.5f).red, 0.5f);
    EXPECT_EQ(CanvasGradient_ColorAt(&g, 1).red, 1);
    EXPECT_EQ(CanvasGradient_ColorAt(&g, NAN).red, 0);
    CanvasGradient_BuildRamp(&g, ramp);
    EXPECT_EQ(ramp[0], 0);
    EXPECT_EQ(ramp[3], 255);
    EXPECT_EQ(ramp[4 * 1023], 255);
    // Entry i samples offset i / 1023, so entry 511 lies just below 0.5, between the stops at 0.25
    // and 0.75.
    EXPECT_EQ(ramp[4 * 511], u8(255 * ((511.0f / 1023 - 0.25f) / 0.5f)));

    CanvasGradient bright; // stop colours beyond 0..1 saturate in the ramp
    // Alpha 3 and red 2 saturate to 255, while green -1 and blue NaN become 0; the ramp stores
    // red, green, blue and alpha in that byte order.
    CanvasColor over = {3, 2, -1, NAN};
    CanvasGradient_AddColorStop(&bright, &over, 0);
    CanvasGradient_BuildRamp(&bright, ramp);
    EXPECT_EQ(ramp[0], 255);
    EXPECT_EQ(ramp[1], 0);
    EXPECT_EQ(ramp[2], 0);
    EXPECT_EQ(ramp[3], 255);
}

TEST_F(Gradients, EqualsAndAssignCoverTheStyleData)
{
    CanvasGradient x, y;
    x.kind = y.kind = CANVAS_GRADIENT_LINEAR;
    x.r1 = 5; // radii do not matter for linear gradients
    EXPECT_TRUE(CanvasGradient_Equals(&x, &y));
    x.kind = y.kind = CANVAS_GRADIENT_RADIAL;
    // Radial gradients do compare radii, so x.r1 = 5 now makes them differ.
    EXPECT_FALSE(CanvasGradient_Equals(&x, &y));
    CanvasColor c = {1, 1, 0, 0};
    CanvasGradient_AddColorStop(&x, &c, 0.3f);
    // Assign copies the stops as well, after which the two compare equal until a stop colour
    // changes.
    CanvasGradient_Assign(&y, &x);
    EXPECT_TRUE(CanvasGradient_Equals(&x, &y));
    y.stops[0].color.green = 0.1f;
    EXPECT_FALSE(CanvasGradient_Equals(&x, &y));
    y.x2 = NAN;
    EXPECT_FALSE(CanvasGradient_Equals(&y, &y)); // floats compare with ==
}

TEST_F(Gradients, PooledGradientsComeBackWithoutTheirOldStops)
{
    // The pool is topped up to 16 so the counts below are exact whatever earlier tests left.
    CanvasGradient_FillPool(16 - i32(CanvasGradient_PoolCount()));
    ASSERT_EQ(CanvasGradient_PoolCount(), 16u);
    CanvasGradient* g = CanvasGradient_CreateRadial(1, 2, 50, 3, 4, 10);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(CanvasGradient_PoolCount(), 15u);
    EXPECT_EQ(g->kind, CANVAS_GRADIENT_RADIAL);
    EXPECT_EQ(g->r1, 50);
    CanvasColor c = {1, 1, 1, 1};
    CanvasGradient_AddColorStop(g, &c, 0.5f);
    RCObject_MakeValue(CanvasGradient_ScriptType(), &a, g);
    // The copy shares g rather than cloning it: both values return the same pointer, and a
    // Gradient value is not a Path.
    Parser_CopyValue(&b, &a);
    EXPECT_EQ(CanvasGradient_FromValue(&b), g);
    EXPECT_EQ(CanvasPath_FromValue(&b), nullptr);
    Parser_ReleaseValue(&a);
    // Releasing one of two references keeps g out of the pool; only the last release returns it.
    EXPECT_EQ(CanvasGradient_PoolCount(), 15u);
    Parser_ReleaseValue(&b);
    EXPECT_EQ(CanvasGradient_PoolCount(), 16u);
    CanvasGradient* again = CanvasGradient_CreateLinear(0, 0, 1, 1);
    // An object taken from the pool again has no stops, whether or not it is g.
    EXPECT_EQ(again->stopCount, 0);
    EXPECT_EQ(again->kind, CANVAS_GRADIENT_LINEAR);
    // Handing again to a lets TearDown release it rather than leaving it unowned.
    RCObject_MakeValue(CanvasGradient_ScriptType(), &a, again);
}

TEST_F(Gradients, PathValuesOwnTheirPathUntilTheLastReferenceGoes)
{
    CanvasPath* p = CanvasPath_Create();
    ASSERT_NE(p, nullptr);
    RCObject_MakeValue(CanvasPath_ScriptType(), &a, p);
    EXPECT_EQ(a.type, 6u);
    Parser_CopyValue(&b, &a);
    // A Path value is changed through either copy.
    Rect(CanvasPath_FromValue(&b), 0, 0, 5, 5);
    // The rectangle added through b is seen through a, so both values share one path object.
    EXPECT_EQ(CanvasPath_FromValue(&a)->subPaths.count, 2u);
    EXPECT_EQ(CanvasGradient_FromValue(&a), nullptr);
    SCRIPT_VALUE n;
    Parser_InitValue(&n);
    Parser_SetInt(&n, 3);
    // An int value is not a path, so the lookup gives null.
    EXPECT_EQ(CanvasPath_FromValue(&n), nullptr);
    dstring text(16);
    // Format writes just the type name into the buffer.
    CanvasPath_ScriptType()->Format(&text, &a);
    EXPECT_STREQ(text.text, "Path");
    // Releasing both deletes the path and its sub-paths (ASan checks the leak).
    Parser_ReleaseValue(&a);
    Parser_ReleaseValue(&b);
}

} // namespace
