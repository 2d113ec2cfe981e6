// Canvas colours and gradients as scripts give them: a float colour
// (alpha, red, green, blue, nominally 0 to 1) and gradient records of up to 16
// colour stops kept in ascending order of offset.
//
// Script values are not clamped when they are stored, so a colour word is
// made from components clamped to 0..1 (NaN as 0): beyond that range the
// packed channels would wrap (alpha 2 would come out transparent, red 2.1
// dark, -0.1 bright).
#pragma once

#include "foundation/base.h"
#include "foundation/geometry.h"
#include "script/rcobject.h"

struct CanvasColor {
    float alpha, red, green, blue;
};

// 0x40000000 | trunc(32 a) << 24 | trunc(127 r) << 16 | trunc(127 g) << 8 | trunc(127 b),
// each component first clamped to 0..1 (NaN as 0).
COLOR CanvasColor_ToColor(const CanvasColor* color);

constexpr i32 CANVAS_GRADIENT_MAX_STOPS = 16;

enum : i32 {
    CANVAS_GRADIENT_LINEAR = 0,
    CANVAS_GRADIENT_RADIAL = 1,
};

struct CanvasGradientStop {
    float offset; // 0..1
    CanvasColor color;
};

// Script data type "Gradient". Made gradients come from a program-wide pool
// and go back to it when their last script reference goes; records held by
// value (a drawing state's fill style) belong to no pool.
class CanvasGradient : public RCObject {
public:
    i32 kind = CANVAS_GRADIENT_LINEAR;
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0; // the two points, or the two circle centres
    float r1 = 0, r2 = 0;                 // radii (radial)
    i32 stopCount = 0;
    CanvasGradientStop stops[CANVAS_GRADIENT_MAX_STOPS] = {};
};

// Puts n new gradients into the pool (the canvas class does so for 16 when it
// registers); returns how many it made.
i32 CanvasGradient_FillPool(i32 n);
u32 CanvasGradient_PoolCount();
// A gradient from the pool (stop count reset) or a new one; not yet
// referenced. Null when memory is exhausted.
CanvasGradient* CanvasGradient_CreateLinear(float x1, float y1, float x2, float y2);
CanvasGradient* CanvasGradient_CreateRadial(float x1, float y1, float r1, float x2, float y2, float r2);
// Inserts a stop after every stop whose offset is not greater; the offset is
// clamped to 0..1 (NaN as 0). A 17th stop is ignored.
void CanvasGradient_AddColorStop(CanvasGradient* gradient, const CanvasColor* color, float offset);
// Copies the style data (kind, points, radii, stops), not the reference part.
void CanvasGradient_Assign(CanvasGradient* dst, const CanvasGradient* src);
// Kinds, points, radii (radial), stop counts and every stop equal (==).
bool CanvasGradient_Equals(const CanvasGradient* a, const CanvasGradient* b);
// The colour at t (clamped to 0..1, NaN as 0), interpolated between the stops
// around it. A gradient without stops is transparent (0, 0, 0, 0).
CanvasColor CanvasGradient_ColorAt(const CanvasGradient* gradient, float t);

constexpr i32 CANVAS_RAMP_TEXELS = 1024;
// A float colour as the four bytes red, green, blue, alpha of a texel:
// trunc(255 c), each component clamped to 0..1 (NaN as 0).
void CanvasColor_ToTexel(const CanvasColor* color, u8* texel);
// The 1024-texel colour ramp the gradient programs look up: texel i is the
// colour at min(1, i / 1023). texels holds 4096 bytes.
void CanvasGradient_BuildRamp(const CanvasGradient* gradient, u8* texels);
