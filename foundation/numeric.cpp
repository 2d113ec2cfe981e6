// Small numeric helpers.
#include <cmath>

#include "foundation/numeric.h"

u32 Mac_Swap32(u32 v) { return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24); }

float Mac_AbsF(float x) { return std::fabs(x); }

float Mac_ClampF(float x, float a, float b)
{
    float lo = a < b ? a : b;
    float hi = a < b ? b : a;
    if (x < lo) return lo;
    return x > hi ? hi : x; // a NaN x fails both tests and stays NaN
}

float Mac_Atan2(float x, float y)
{
    if (x == 0.0f) return y < 0.0f ? -MAC_PI / 2.0f : MAC_PI / 2.0f;
    float a = std::atan(y / x);
    if (x < 0.0f) return y < 0.0f ? a - MAC_PI : a + MAC_PI;
    return a;
}

i32 Mac_TruncToI32(double x)
{
    if (x != x) return 0;
    if (x <= -2147483648.0) return INT32_MIN;
    if (x >= 2147483647.0) return INT32_MAX;
    return i32(x);
}

i64 Mac_TruncToI64(double x)
{
    if (x != x) return 0;
    // 2^63 is exact in a double; the largest double below it converts safely.
    if (x <= -9223372036854775808.0) return INT64_MIN;
    if (x >= 9223372036854775808.0) return INT64_MAX;
    return i64(x);
}
