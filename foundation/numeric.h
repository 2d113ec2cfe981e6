// Small numeric helpers: pi as the program keeps it, byte order and float
// clamping and angles that behave the same on every platform.
#pragma once

#include "foundation/base.h"

// pi as the program keeps it (single precision 3.14159274).
constexpr float MAC_PI = 3.14159274f;

// The four bytes in reverse order.
u32 Mac_Swap32(u32 value);
// |x|.
float Mac_AbsF(float x);
// x clamped into [min(a, b), max(a, b)]; a NaN x stays NaN.
float Mac_ClampF(float x, float a, float b);
// The angle of the vector (x, y) in radians, arguments in that order:
// atan(y / x) corrected by pi for x < 0; for x = 0, -pi/2 when y < 0, else pi/2.
float Mac_Atan2(float x, float y);

// x truncated toward zero into the integer range: values beyond it give the
// nearest end (infinities too) and NaN gives 0, where a plain cast is undefined.
i32 Mac_TruncToI32(double x);
i64 Mac_TruncToI64(double x);
