// Object physics: three response tables that map a parameter in 0..1 to a
// gain, the integrators that move an element one frame on, and the four-stage
// envelope. Positions and velocities are pairs of floats (x then y) in
// normalised coordinates; one-dimensional objects use x and leave y at 0.
// The parameters come from script expressions: a step, rate or attraction
// that is not a finite number moves nothing for that frame, so that no NaN
// or infinity settles in an element's state.
#pragma once

#include "foundation/base.h"

constexpr u32 PHYSICS_TABLE_SIZE = 4097;

// For i < 4096 and t = i / 4096: 10^(2t - 3) (0.001 .. 0.1), entry 4096 = 0.1.
extern float Physics_GainTable[PHYSICS_TABLE_SIZE];
// (1 - t)^0.33 * 0.35 + 0.65 (1.0 .. 0.65), entry 4096 = 0.65.
extern float Physics_DampingTable[PHYSICS_TABLE_SIZE];
// 1 - 10^(5t - 5) (0.99999 .. 0), entry 4096 = 0.
extern float Physics_RetentionTable[PHYSICS_TABLE_SIZE];
// The smallest per-axis factor of Physics_Interpolate.
constexpr float Physics_SpringFloor = 0.3f;

// Fills the three tables; the engine calls it at each start, before the
// object classes register.
void Physics_BuildTables();
// The table entry of a parameter: trunc(p * 4096) clamped to 0..4096; a
// parameter that is not a number reads entry 0.
u32 Physics_TableIndex(float p);

// Shortens (x, y) to the length max(0, limit) when it is at least that long
// (answer 1), else leaves it (answer 0). A limit that is not a number counts
// as 0; a zero vector stays as it is and answers 0, also with limit 0.
int Physics_LimitLength(float* x, float* y, float limit);
// One step of a damped spring in one dimension; answers the new position,
// clamped to 0..1 (the stored velocity is not clamped).
float Physics_Spring(float* velocity, float target, float position, float friction, float attraction);
// velocity += gain(p) * (ax, ay).
void Physics_Accelerate(float* velocity, float ax, float ay, float p);
// Damps and caps the velocity, moves the position by step (clamped to -3..3)
// times the velocity and, with bounce, reflects each axis once at its limits
// (a pair lo, hi; null for 0, 1), negating that axis's velocity.
void Physics_MoveBounce(float* position, float* velocity, int bounce, const float* xLimits, const float* yLimits,
                        float friction, float step);
// Moves the position toward (tx, ty) by rate * max(SpringFloor, |k * d|) * d
// per axis; an axis whose step is below 0.000001 lands on its target.
void Physics_Interpolate(float* position, float tx, float ty, float kx, float ky, float rate);

// One lit element's envelope.
struct ENVELOPE {
    u32 stage;          // 0 idle, 1 attack, decay and sustain, 3 release
    float start;        // seconds at which the stage began, shifted back to continue from its start level
    float releaseLevel; // level when the release began
    float freezeTime;   // seconds at which the envelope was frozen; 0 when it is not
};

// Filled by the caller for each call. now comes from Mac_GetSeconds and
// starts again at 0 every 86400 s; a non-zero hold freezes the envelope;
// level is the element's current output level.
struct ENVELOPE_PARAMS {
    float now;
    float attack;
    float decay;
    float sustain;
    float release;
    float hold;
    float level;
};

constexpr float ENVELOPE_DAY = 86400.0f;

void Envelope_Trigger(ENVELOPE* env, const ENVELOPE_PARAMS* params);
void Envelope_Release(ENVELOPE* env, const ENVELOPE_PARAMS* params);
// The level now; a finished release returns the envelope to stage 0.
float Envelope_Value(ENVELOPE* env, const ENVELOPE_PARAMS* params);
