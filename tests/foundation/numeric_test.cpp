/*
 * Checks that Mac_TruncToI32 and Mac_TruncToI64 truncate toward zero, give 0 for NaN and clamp
 * out-of-range values and infinities to the type's limits.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "foundation/numeric.h"

TEST(Numeric, TruncationSaturates)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct CASE {
        double x;
        i32 i32Result;
        i64 i64Result;
    };
    // The literal 9007199254740993.0 cannot be held by a double and rounds to 9007199254740992, so
    // that is the expected i64 result. ±2147483647.5 sit just past the i32 edge yet still truncate
    // to INT32_MAX and INT32_MIN.
    const CASE cases[] = {
        {0.0, 0, 0},
        {2.9, 2, 2},
        {-2.9, -2, -2},
        {std::nan(""), 0, 0},
        {inf, INT32_MAX, INT64_MAX},
        {-inf, INT32_MIN, INT64_MIN},
        {3e9, INT32_MAX, 3000000000ll},
        {-3e9, INT32_MIN, -3000000000ll},
        {2147483647.5, INT32_MAX, 2147483647ll},
        {-2147483648.5, INT32_MIN, -2147483648ll},
        {1e19, INT32_MAX, INT64_MAX},
        {-1e19, INT32_MIN, INT64_MIN},
        {9007199254740993.0, INT32_MAX, 9007199254740992ll},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(Mac_TruncToI32(c.x), c.i32Result);
        EXPECT_EQ(Mac_TruncToI64(c.x), c.i64Result);
    }
}
