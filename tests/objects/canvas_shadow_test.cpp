// The blur's uniforms and when a shadow is drawn, without GL.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "objects/canvas/canvas_gl.h"

namespace {

TEST(CanvasShadowTest, BlurUniformsTable)
{
    // The arguments below are blur, source width 100, height 50, offset (6,-3) and direction.
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        float blur;
        bool vertical;
        i32 side;
        float gaussianX, gaussianY;
    } cases[] = {
        {"blur 4: sigma 2, four texels a side", 4, false, 4, 1 / (2.5066283f * 2), std::exp(-0.125f)},
        {"blur 8 vertical", 8, true, 8, 1 / (2.5066283f * 4), std::exp(-0.5f / 16)},
        {"blur 0: the coverage as it is, not inf / inf", 0, true, 0, 1, 0},
        {"negative blur as 0", -3, false, 0, 1, 0},
        {"NaN blur as 0", std::nanf(""), false, 0, 1, 0},
        {"a weight that overflows as 0", 1e-44f, false, 0, 1, 0},
        {"a huge blur is cut to 128 texels a side", 1e9f, false, CANVAS_BLUR_MAX_SIDE, 1 / (2.5066283f * 5e8f), 1},
        {"infinite blur: cut, weights 1 rather than 0 / 0", inf, false, CANVAS_BLUR_MAX_SIDE, 1, 1},
    };
    for (const Case& c : cases) {
        CanvasBlurParams p;
        CanvasBlur_Setup(&p, c.blur, 100, 50, 6, -3, c.vertical);
        EXPECT_EQ(p.side, c.side) << c.name;
        EXPECT_FLOAT_EQ(p.gaussianX, c.gaussianX) << c.name;
        EXPECT_FLOAT_EQ(p.gaussianY, c.gaussianY) << c.name;
        // No case may yield an infinite or NaN weight for the shader.
        EXPECT_TRUE(std::isfinite(p.gaussianX) && std::isfinite(p.gaussianY)) << c.name;
        // A 100 x 50 source lies in a 128 x 64 texture.
        EXPECT_EQ(p.W, 128) << c.name;
        EXPECT_EQ(p.H, 64) << c.name;
        EXPECT_FLOAT_EQ(p.offset[0], 6.0f / 128) << c.name;
        EXPECT_FLOAT_EQ(p.offset[1], -3.0f / 64) << c.name;
        // One texel along the blur axis and none across it.
        EXPECT_FLOAT_EQ(p.step[0], c.vertical ? 0 : 1.0f / 128) << c.name;
        EXPECT_FLOAT_EQ(p.step[1], c.vertical ? 1.0f / 64 : 0) << c.name;
    }
    CanvasBlurParams p;
    // Sizes already a power of two stay as they are, 128 and 1 here.
    CanvasBlur_Setup(&p, 4, 128, 1, 0, 0, false);
    EXPECT_EQ(p.W, 128);
    EXPECT_EQ(p.H, 1);
}

TEST(CanvasShadowTest, ShadowAppliesTable)
{
    const float inf = std::numeric_limits<float>::infinity(), nan = std::nanf("");
    struct Case {
        const char* name;
        float alpha, blur, x, y;
        bool applies;
    } cases[] = {
        {"blur alone suffices", 0.5f, 4, 0, 0, true},
        {"an offset alone suffices", 1, 0, 3, 0, true},
        {"a vertical offset alone", 1, 0, 0, -2, true},
        {"alpha 0: none", 0, 4, 5, 5, false},
        {"NaN alpha: none", nan, 4, 5, 5, false},
        {"no blur, no offset: none", 1, 0, 0, 0, false},
        {"negative blur without offset: none", 1, -4, 0, 0, false},
        {"NaN blur: none", 1, nan, 3, 3, false},
        {"infinite blur: none", 1, inf, 0, 0, false},
        {"infinite offset: none", 1, 2, inf, 0, false},
    };
    for (const Case& c : cases) {
        CanvasState s;
        // Alpha is set as the first component and the colour channels stay at zero.
        s.shadowColor = {c.alpha, 0, 0, 0};
        s.shadowBlur = c.blur;
        s.shadowX = c.x;
        s.shadowY = c.y;
        EXPECT_EQ(Canvas_ShadowApplies(&s), c.applies) << c.name;
    }
}

} // namespace
