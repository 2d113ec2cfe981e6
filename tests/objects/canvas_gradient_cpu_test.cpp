// Gradients rendered on the processor, and the radial rule they share with
// the radial program.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "objects/canvas/canvas_gradient_cpu.h"

namespace {

// RGBA pixels, four bytes each, with red first and alpha last. Every byte starts at 0xAA, so
// pixels the renderer never writes stay recognisable.
struct Bitmap {
    i32 w, h;
    std::vector<u8> px;
    Bitmap(i32 width, i32 height) : w(width), h(height), px(size_t(width * height * 4), 0xAA) {}
    const u8* At(i32 x, i32 y) const { return &px[size_t((y * w + x) * 4)]; }
};

// Colours are given as alpha, red, green, blue, so the red channel rises from 0 at offset 0 to 255
// at offset 1.
void Stops(CanvasGradient* g)
{
    CanvasColor black = {1, 0, 0, 0}, white = {1, 1, 1, 1};
    CanvasGradient_AddColorStop(g, &black, 0);
    CanvasGradient_AddColorStop(g, &white, 1);
}

CanvasMatrix Identity()
{
    CanvasMatrix m;
    CanvasMatrix_Identity(&m);
    return m;
}

TEST(CanvasGradientCpuTest, LinearFollowsTheMappedPointsAtTheScale)
{
    CanvasGradient g;
    g.kind = CANVAS_GRADIENT_LINEAR;
    g.x1 = 0, g.y1 = 0, g.x2 = 100, g.y2 = 0;
    Stops(&g);
    CanvasMatrix m = Identity();
    Bitmap b(200, 4); // 100 x 2 logical at shift 1
    // Shift 1 samples two pixels per logical unit, so pixel x covers logical x / 2.
    CanvasGradient_RenderCpu(&g, &m, 1, b.w, b.h, b.px.data());
    EXPECT_EQ(b.At(0, 0)[0], 0);
    EXPECT_EQ(b.At(0, 0)[3], 255);
    EXPECT_NEAR(b.At(100, 3)[0], 127, 1); // x = 50
    // 0.995 * 255 = 253.7, and the expected 253 shows the fraction is dropped rather than rounded.
    EXPECT_EQ(b.At(199, 0)[0], 253);      // x = 99.5
}

TEST(CanvasGradientCpuTest, LinearSpecialCases)
{
    CanvasMatrix m = Identity();
    struct Case {
        const char* name;
        i32 stops;
        float x2;
        u8 red, alpha;
    } cases[] = {
        {"no stops: transparent", 0, 10, 0, 0},
        {"one stop: its colour", 1, 10, 255, 255},
        {"equal points: the first stop", 2, 0, 0, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Apart from x2 the gradient keeps its defaults, and shift 0 maps each pixel to one unit.
        CanvasGradient g;
        g.x2 = c.x2;
        CanvasColor red = {1, 1, 0, 0}, black = {1, 0, 0, 0};
        if (c.stops == 1) CanvasGradient_AddColorStop(&g, &red, 0.5f);
        if (c.stops == 2) {
            CanvasGradient_AddColorStop(&g, &black, 0);
            CanvasGradient_AddColorStop(&g, &red, 1);
        }
        Bitmap b(8, 8);
        CanvasGradient_RenderCpu(&g, &m, 0, b.w, b.h, b.px.data());
        for (i32 y = 0; y < 8; y++)
            for (i32 x = 0; x < 8; x++) {
                // Every pixel must match, since none of these cases varies across the image.
                ASSERT_EQ(b.At(x, y)[0], c.red);
                ASSERT_EQ(b.At(x, y)[3], c.alpha);
            }
    }
}

TEST(CanvasGradientCpuTest, RadialPutsOffsetZeroOnTheSmallerCircle)
{
    // r1 = 50, r2 = 10: the circles are swapped, so offset 0 lies on radius 10.
    CanvasGradient g;
    g.kind = CANVAS_GRADIENT_RADIAL;
    g.x1 = g.x2 = 60, g.y1 = g.y2 = 60, g.r1 = 50, g.r2 = 10;
    Stops(&g);
    CanvasMatrix m = Identity();
    Bitmap b(120, 120);
    CanvasGradient_RenderCpu(&g, &m, 0, b.w, b.h, b.px.data());
    EXPECT_EQ(b.At(65, 60)[0], 0);         // inside radius 10: clamped to 0
    EXPECT_EQ(b.At(70, 60)[0], 0);         // on radius 10
    // Halfway because (30 - 10) / (50 - 10) = 0.5. At radius 49 the offset is 39 / 40, which gives
    // about 248.6.
    EXPECT_NEAR(b.At(90, 60)[0], 127, 1);  // radius 30: halfway
    EXPECT_NEAR(b.At(60, 109)[0], 248, 2); // radius 49
    EXPECT_EQ(b.At(60, 60)[3], 255);
}

TEST(CanvasGradientCpuTest, TranslationMovesARadialGradientWithoutGrowingIt)
{
    CanvasGradient g;
    g.kind = CANVAS_GRADIENT_RADIAL;
    g.x1 = g.x2 = 20, g.y1 = g.y2 = 20, g.r1 = 0, g.r2 = 20;
    Stops(&g);
    CanvasMatrix id = Identity(), moved;
    CanvasMatrix_Translate(&moved, 30, 10);
    // Both renders cover the whole bitmap; only the 40 by 40 block that stays inside b after the
    // shift is compared.
    Bitmap a(100, 60), b(100, 60);
    CanvasGradient_RenderCpu(&g, &id, 0, a.w, a.h, a.px.data());
    CanvasGradient_RenderCpu(&g, &moved, 0, b.w, b.h, b.px.data());
    for (i32 y = 0; y < 40; y++)
        for (i32 x = 0; x < 40; x++)
            for (int k = 0; k < 4; k++) ASSERT_EQ(a.At(x, y)[k], b.At(x + 30, y + 10)[k]) << x << "," << y;
    // A scale does grow it.
    CanvasMatrix twice;
    CanvasMatrix_Scale(&twice, 2, 2);
    CanvasGradient_RenderCpu(&g, &twice, 0, b.w, b.h, b.px.data());
    // Scaled by 2, the centre is (40, 40) and the radii are 0 and 40, so pixel (60, 40) lies 20
    // out, halfway.
    EXPECT_NEAR(b.At(60, 40)[0], 127, 1);
}

TEST(CanvasGradientCpuTest, EqualRadiiHaveNoLowerLimit)
{
    // Two circles of radius 10: the program's r1 / (r1 - r2) would be
    // infinite and discard everything; without a lower limit the rule's
    // smaller root is drawn.
    CanvasRadial r;
    CanvasRadial_Setup(&r, 0, 0, 10, 20, 0, 10);
    EXPECT_TRUE(std::isinf(r.minT) && r.minT < 0);
    float f = -1;
    // Param reports success and writes the offset through f; f starts at -1 so an untouched value
    // would show.
    ASSERT_TRUE(CanvasRadial_Param(&r, 10, 0, &f));
    EXPECT_NEAR(f, 0, 1e-5); // on both circles: the smaller root
    ASSERT_TRUE(CanvasRadial_Param(&r, 20, 5, &f));
    EXPECT_NEAR(f, (800 - std::sqrt(120000.0)) / 800, 1e-5);
    CanvasGradient g;
    g.kind = CANVAS_GRADIENT_RADIAL;
    g.x1 = 10, g.y1 = 10, g.r1 = 5, g.x2 = 30, g.y2 = 10, g.r2 = 5;
    Stops(&g);
    CanvasMatrix m = Identity();
    Bitmap b(40, 20);
    CanvasGradient_RenderCpu(&g, &m, 0, b.w, b.h, b.px.data());
    // The pixel midway between the two centres is opaque, and 0.25 * 255 = 63.75 is again
    // truncated to 63.
    EXPECT_EQ(b.At(20, 10)[3], 255);
    EXPECT_EQ(b.At(20, 10)[0], 63); // (400 - 200) / 800 = 0.25
}

TEST(CanvasGradientCpuTest, SameCircleTwiceIsTransparentAndBadInputRendersNothing)
{
    CanvasGradient g;
    g.kind = CANVAS_GRADIENT_RADIAL;
    g.x1 = g.x2 = 5, g.y1 = g.y2 = 5, g.r1 = g.r2 = 3;
    Stops(&g);
    CanvasMatrix m = Identity();
    Bitmap b(10, 10);
    CanvasGradient_RenderCpu(&g, &m, 0, b.w, b.h, b.px.data());
    // Identical circles give every byte 0, transparent black, instead of leaving the 0xAA fill.
    for (u8 v : b.px) ASSERT_EQ(v, 0);
    Bitmap c(4, 4);
    // Shifts of 40 and -1 lead to no write at all, so c keeps its fill.
    CanvasGradient_RenderCpu(&g, &m, 40, c.w, c.h, c.px.data());
    CanvasGradient_RenderCpu(&g, &m, -1, c.w, c.h, c.px.data());
    for (u8 v : c.px) ASSERT_EQ(v, 0xAA);
    // Non-finite transforms and radii stay finite work.
    for (float v : {NAN, INFINITY}) {
        CanvasMatrix s;
        CanvasMatrix_Scale(&s, v, v);
        g.r2 = v;
        // Each kind is rendered with a NaN or infinite scale and radius; the test checks only that
        // rendering finishes.
        CanvasGradient_RenderCpu(&g, &s, 0, b.w, b.h, b.px.data());
        g.kind = CANVAS_GRADIENT_LINEAR;
        CanvasGradient_RenderCpu(&g, &s, 0, b.w, b.h, b.px.data());
        g.kind = CANVAS_GRADIENT_RADIAL;
    }
}

} // namespace
