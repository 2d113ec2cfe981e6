// Response tables and integrators of the object physics.
#include <cmath>

#include "foundation/numeric.h"
#include "objects/physics.h"

float Physics_GainTable[PHYSICS_TABLE_SIZE];
float Physics_DampingTable[PHYSICS_TABLE_SIZE];
float Physics_RetentionTable[PHYSICS_TABLE_SIZE];

namespace {
// Parameters are free script expressions: one that is not a finite number
// moves nothing this frame instead of leaving a NaN or an infinity in the
// element's state, where it would stay for good.
inline float Finite(float x) { return std::isfinite(x) ? x : 0.0f; }

// max(floor, a) where a NaN a gives floor.
inline float AtLeast(float a, float floor) { return a > floor ? a : floor; }

// Reflects v once at lo and hi; answers 1 when it did.
inline int Reflect(float* v, float lo, float hi)
{
    if (*v < lo) {
        *v = 2.0f * lo - *v;
        return 1;
    }
    if (*v > hi) {
        *v = 2.0f * hi - *v;
        return 1;
    }
    return 0;
}
} // namespace

void Physics_BuildTables()
{
    for (u32 i = 0; i < PHYSICS_TABLE_SIZE - 1; i++) {
        float t = float(i) / 4096.0f;
        Physics_GainTable[i] = exp10f(2.0f * t - 3.0f);
        Physics_DampingTable[i] = powf(1.0f - t, 0.33f) * 0.35f + 0.65f;
        Physics_RetentionTable[i] = 1.0f - exp10f(5.0f * t - 5.0f);
    }
    Physics_GainTable[4096] = 0.1f;
    Physics_DampingTable[4096] = 0.65f;
    Physics_RetentionTable[4096] = 0.0f;
}

u32 Physics_TableIndex(float p)
{
    // Written so that NaN takes the first branch: casting it is undefined.
    if (!(p > 0.0f)) return 0;
    if (p >= 1.0f) return 4096;
    u32 i = u32(p * 4096.0f);
    return i > 4096 ? 4096 : i;
}

int Physics_LimitLength(float* x, float* y, float limit)
{
    float r = limit > 0.0f ? limit : 0.0f;
    float l2 = *x * *x + *y * *y;
    if (r * r > l2) return 0;
    // A zero vector has no direction to shorten along (0/0 at limit 0).
    if (l2 == 0.0f) return 0;
    float k = r / std::sqrt(l2);
    *x *= k;
    *y *= k;
    return 1;
}

float Physics_Spring(float* velocity, float target, float position, float friction, float attraction)
{
    float v =
        (target - position) * Finite(attraction) + *velocity * Physics_RetentionTable[Physics_TableIndex(friction)];
    *velocity = v;
    return Mac_ClampF(position + v, 0.0f, 1.0f);
}

void Physics_Accelerate(float* velocity, float ax, float ay, float p)
{
    float g = Physics_GainTable[Physics_TableIndex(p)];
    velocity[0] += g * ax;
    velocity[1] += g * ay;
}

void Physics_MoveBounce(float* position, float* velocity, int bounce, const float* xLimits, const float* yLimits,
                        float friction, float step)
{
    float d = Physics_DampingTable[Physics_TableIndex(friction)];
    float vx = velocity[0] * d;
    float vy = velocity[1] * d;
    float vmax = (1.1f - d) * 0.5f;
    if (vmax < 0.0f) vmax = 0.0f;
    float v2 = vx * vx + vy * vy;
    if (vmax * vmax <= v2 && v2 > 0.0f) {
        float k = vmax / std::sqrt(v2);
        vx *= k;
        vy *= k;
    }
    float s = Mac_ClampF(Finite(step), -3.0f, 3.0f);
    float x = position[0] + s * vx;
    float y = position[1] + s * vy;
    if (bounce) {
        if (Reflect(&x, xLimits ? xLimits[0] : 0.0f, xLimits ? xLimits[1] : 1.0f)) vx = -vx;
        if (Reflect(&y, yLimits ? yLimits[0] : 0.0f, yLimits ? yLimits[1] : 1.0f)) vy = -vy;
    }
    velocity[0] = vx;
    velocity[1] = vy;
    position[0] = x;
    position[1] = y;
}

void Physics_Interpolate(float* position, float tx, float ty, float kx, float ky, float rate)
{
    float r = Finite(rate);
    float dx = tx - position[0];
    float dy = ty - position[1];
    float sx = AtLeast(Mac_AbsF(kx * dx), Physics_SpringFloor) * dx;
    float sy = AtLeast(Mac_AbsF(ky * dy), Physics_SpringFloor) * dy;
    if (Mac_AbsF(sx) < 0.000001f)
        position[0] = tx;
    else
        position[0] += r * sx;
    if (Mac_AbsF(sy) < 0.000001f)
        position[1] = ty;
    else
        position[1] += r * sy;
}
