// The shared lookup tables (circle profile, trigonometry, reciprocals), their
// fast accessors and small integer and rounding helpers.
#pragma once

#include "foundation/base.h"

constexpr u32 MATH_TRIG_SIZE = 4096;
constexpr u32 MATH_CIRCLE_SIZE = 4097;
constexpr u32 MATH_RECIP_SIZE = 65536;

// Half-circle profile, 12 fraction bits: entry i = sqrt(1 - ((i - 2048) / 2048)^2)
// * 4096 truncated, entry 4096 = 0. Filled by Math_BuildCircleTable.
extern i32 Math_CircleTable[MATH_CIRCLE_SIZE];
// sin, cos, tan of 2*pi*i/4096. Filled by Math_BuildTrigTables.
extern float Math_SinTable[MATH_TRIG_SIZE];
extern float Math_CosTable[MATH_TRIG_SIZE];
extern float Math_TanTable[MATH_TRIG_SIZE];
// Entry 0 = 0, entry n = 1/n. Filled by Math_BuildRecipTable.
extern float Math_RecipTable[MATH_RECIP_SIZE];

void Math_BuildCircleTable();
void Math_InitCircleTable(); // identical to Math_BuildCircleTable
void Math_BuildTrigTables();
void Math_BuildRecipTable();

// Table lookups at index trunc(x * 4096 / (2*pi)) & 4095, so negative angles
// wrap. An angle too large for a 32-bit index (or NaN) reads entry 0.
float Math_FastSin(float x);
float Math_FastCos(float x);
float Math_FastTan(float x);
// Rounds halves away from zero; the result is integral (a float too large
// for a 32-bit integer is already integral and comes back unchanged).
float Math_Round(float x);
// n itself when it is 0 or a power of two, else the next power of two (0 when
// that does not fit in 32 bits).
u32 Math_NextPow2(u32 n);
// n itself when it is 0 or a power of two, else the power of two below n.
u32 Math_PrevPow2(u32 n);
