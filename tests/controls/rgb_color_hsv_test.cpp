// HSV conversions of colour words, with the hue wrapped and the inputs
// clamped.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "controls/rgb_color.h"

namespace {

// One row of the table: a hue in degrees, saturation and value, and the colour word Color_FromHSV
// must return, with full channels at 0x7F.
struct FromCase {
    i32 hue;
    float s, v;
    COLOR want;
};

TEST(ColorHsv, FromHsvTable)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The hue wraps modulo 360 (360 and 720 give red, -120 gives blue), saturation and value are
    // clamped to 0..1 (2 and 5 act as 1, -1 as 0), a NaN saturation gives grey and a NaN value
    // black; INT32_MIN must match its wrapped hue.
    const FromCase cases[] = {
        {0, 1, 1, 0x7F0000},   {120, 1, 1, 0x007F00},  {240, 1, 1, 0x00007F},
        {360, 1, 1, 0x7F0000}, {-120, 1, 1, 0x00007F}, {-1, 1, 1, 0x7F0002},
        {720, 1, 1, 0x7F0000}, {60, 1, 1, 0x7F7F00},   {0, 0, 1, 0x7F7F7F},
        {0, 1, 0, 0x000000},   {0, 2, 5, 0x7F0000},    {0, -1, 1, 0x7F7F7F},
        {0, nan, 1, 0x7F7F7F}, {0, 1, nan, 0x000000},  {INT32_MIN, 1, 1, Color_FromHSV({INT32_MIN % 360 + 360, 1, 1})},
    };
    for (const FromCase& c : cases) {
        SCOPED_TRACE(c.hue);
        EXPECT_EQ(Color_FromHSV({c.hue, c.s, c.v}), c.want);
    }
}

TEST(ColorHsv, ToHsvAndBack)
{
    // Greys and black have no hue, so they come back with hue 0 and saturation 0.
    HSVCOLOR grey = Color_ToHSV(0x404040);
    EXPECT_EQ(grey.hue, 0);
    EXPECT_EQ(grey.saturation, 0.0f);
    HSVCOLOR black = Color_ToHSV(0);
    EXPECT_EQ(black.saturation, 0.0f);
    EXPECT_EQ(Color_ToHSV(0x00007F).hue, 240);
    EXPECT_EQ(Color_ToHSV(0x7F0040).hue, 329);
    EXPECT_EQ(Color_ToHSV(0xFF7F0000).hue, 0) << "bits 24-31 ignored";
    // Pure hues survive the round trip.
    for (COLOR c : {0x7F0000u, 0x007F00u, 0x00007Fu, 0x7F7F00u, 0x007F7Fu, 0x7F007Fu})
        EXPECT_EQ(Color_FromHSV(Color_ToHSV(c)), c);
}

} // namespace
