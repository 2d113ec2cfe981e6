// The shared lookup tables and their accessors.
#include <cmath>

#include "foundation/math_tables.h"

i32 Math_CircleTable[MATH_CIRCLE_SIZE];
float Math_SinTable[MATH_TRIG_SIZE];
float Math_CosTable[MATH_TRIG_SIZE];
float Math_TanTable[MATH_TRIG_SIZE];
float Math_RecipTable[MATH_RECIP_SIZE];

void Math_BuildCircleTable()
{
    for (u32 i = 0; i < MATH_CIRCLE_SIZE - 1; i++) {
        float t = (float(i) - 2048.0f) / 2048.0f;
        Math_CircleTable[i] = i32(std::sqrt(1.0f - t * t) * 4096.0f);
    }
    Math_CircleTable[MATH_CIRCLE_SIZE - 1] = 0;
}

void Math_InitCircleTable() { Math_BuildCircleTable(); }

void Math_BuildTrigTables()
{
    const float step = 6.28318548f / float(MATH_TRIG_SIZE);
    for (u32 i = 0; i < MATH_TRIG_SIZE; i++) {
        float a = float(i) * step;
        Math_SinTable[i] = std::sin(a);
        Math_CosTable[i] = std::cos(a);
        Math_TanTable[i] = std::tan(a);
    }
}

void Math_BuildRecipTable()
{
    Math_RecipTable[0] = 0.0f;
    for (u32 i = 1; i < MATH_RECIP_SIZE; i++) Math_RecipTable[i] = 1.0f / float(i);
}

// trunc(x * 4096 / 2pi) & 4095 in single precision. Out of the 32-bit range
// (or NaN) the truncation yields INT32_MIN, as the x86 conversion does; the
// masked index is then 0.
static u32 TrigIndex(float x)
{
    float t = x * 651.8986f;
    i32 i = (t > -2147483648.0f && t < 2147483648.0f) ? i32(t) : INT32_MIN;
    return u32(i) & (MATH_TRIG_SIZE - 1);
}

float Math_FastSin(float x) { return Math_SinTable[TrigIndex(x)]; }

float Math_FastCos(float x) { return Math_CosTable[TrigIndex(x)]; }

float Math_FastTan(float x) { return Math_TanTable[TrigIndex(x)]; }

// Done in double so that x + 0.5 is exact (in single precision 0.49999997
// would round up to 1). Values beyond the 32-bit range are integral already.
float Math_Round(float x)
{
    if (!(x > -2147483648.0f && x < 2147483648.0f)) return x;
    double d = x < 0 ? double(x) - 0.5 : double(x) + 0.5;
    if (d <= -2147483649.0 || d >= 2147483648.0) return x;
    return float(i32(d));
}

u32 Math_NextPow2(u32 n)
{
    if ((n & (n - 1)) == 0) return n;
    n |= n >> 1;
    n |= n >> 2;
    n |= n >> 4;
    n |= n >> 8;
    n |= n >> 16;
    return n + 1; // wraps to 0 above 2^31
}

u32 Math_PrevPow2(u32 n)
{
    if ((n & (n - 1)) == 0) return n;
    n |= n >> 1;
    n |= n >> 2;
    n |= n >> 4;
    n |= n >> 8;
    n |= n >> 16;
    return n - (n >> 1);
}
