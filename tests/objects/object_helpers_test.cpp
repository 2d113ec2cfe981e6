/*
 * Table tests for three object helpers: element lookup by wrapped index, conversion of a light
 * amount to a signed level, and fitting an image into a cell while keeping its proportions.
 */
#include <gtest/gtest.h>

#include <limits>

#include "objects/object_helpers.h"

namespace {

TEST(ObjectHelpersTest, ElementParamWrapsByTheVariablesOwnCount)
{
    const float three[] = {1.0f, 2.0f, 3.0f};
    const float expected[] = {1, 2, 3, 1, 2, 3, 1, 2};
    // Index 4 wraps to 4 % 3 = 1 and reads 2; with a count of 1 every index reads the first
    // element.
    for (u32 i = 0; i < 8; i++) EXPECT_EQ(Object_ElementParam(three, 3, i), expected[i]) << i;
    EXPECT_EQ(Object_ElementParam(three, 1, 255), 1.0f);
    EXPECT_EQ(Object_ElementParam(three, 3, 0xFFFFFFFFu), 1.0f); // 2^32 - 1 = 3 * 1431655765
    // A zero count and a null array both read 0.
    EXPECT_EQ(Object_ElementParam(three, 0, 5), 0.0f);
    EXPECT_EQ(Object_ElementParam(nullptr, 3, 1), 0.0f);
}

TEST(ObjectHelpersTest, LightLevel)
{
    constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float Inf = std::numeric_limits<float>::infinity();
    struct CASE {
        float light;
        i32 level;
    } cases[] = {
        {0.0f, 0},     {1.0f, 64},      {-1.0f, -64}, {0.5f, 32},   {2.0f, 127},  {1.999f, 127},
        {-2.0f, -128}, {-100.0f, -128}, {0.01f, 0},   {-0.01f, 0},  {0.03f, 1},   {-0.03f, -1},
        {NaN, 0},      {-NaN, 0},       {Inf, 127},   {-Inf, -128}, {1e30f, 127}, {-1e30f, -128},
    };
    // The level is light times 64, cut toward zero and held to -128..127: 0.03 gives 1.92 and so
    // 1, 1.999 gives 127.9 and so 127, and NaN gives 0.
    for (const CASE& c : cases) EXPECT_EQ(Object_LightLevel(c.light), c.level) << c.light;
}

TEST(ObjectHelpersTest, FitImageKeepsProportionsAndCentres)
{
    struct CASE {
        i32 iw, ih, x, y, cw, ch;
        int result;
        GFXRECT out;
    } cases[] = {
        {64, 32, 0, 0, 100, 100, 1, {0, 25, 100, 50}},                  // wide: full width, centred vertically
        {32, 64, 0, 0, 100, 100, 1, {25, 0, 50, 100}},                  // tall: full height, centred horizontally
        {10, 10, 5, 7, 40, 20, 1, {15, 7, 20, 20}},                     // square into a wide cell
        {10, 10, 5, 7, 20, 40, 1, {5, 17, 20, 20}},                     // square into a tall cell
        {50, 25, 0, 0, 100, 50, 1, {0, 0, 100, 50}},                    // same proportions fill the cell
        {3, 2, 0, 0, 7, 5, 1, {0, 0, 7, 4}},                            // integer division: (2*7)/(3*5) = 0
        {65535, 65535, 0, 0, 30000, 20000, 1, {5000, 0, 20000, 20000}}, // no 32-bit overflow
        {0, 32, 0, 0, 100, 100, 0, {-1, -1, -1, -1}},                   // a zero-size image draws nothing
        {32, 0, 0, 0, 100, 100, 0, {-1, -1, -1, -1}},
        {32, 32, 0, 0, 0, 100, 0, {-1, -1, -1, -1}}, // so does an empty cell
        {32, 32, 0, 0, 100, -5, 0, {-1, -1, -1, -1}},
        {1000, 1, 0, 0, 10, 10, 0, {-1, -1, -1, -1}}, // fitted height rounds to 0
    };
    for (const CASE& c : cases) {
        // The rectangle is pre-filled with -1, so the refused cases also prove it is left
        // untouched.
        GFXRECT r = {-1, -1, -1, -1};
        // For example, a 10 x 10 image in a 40 x 20 cell at 5,7 becomes 20 x 20, moved right by
        // (40 - 20) / 2 to x 15.
        EXPECT_EQ(Object_FitImage(c.iw, c.ih, c.x, c.y, c.cw, c.ch, &r), c.result) << c.iw << "x" << c.ih;
        EXPECT_EQ(r.x, c.out.x) << c.iw << "x" << c.ih;
        EXPECT_EQ(r.y, c.out.y);
        EXPECT_EQ(r.width, c.out.width);
        EXPECT_EQ(r.height, c.out.height);
    }
}

} // namespace
