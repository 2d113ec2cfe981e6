// The physics integrators over 10^6 elements, one frame per iteration, against
// the same integrators written with powf/expf in place of the response tables.
// Each element has its own friction and attraction, as elements of different
// objects do.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "objects/physics.h"

namespace {

// Element count; positions, velocities and targets hold x, y pairs, so those vectors are 2N long.
constexpr size_t N = 1000000;

struct ELEMENTS {
    std::vector<float> pos, vel;             // pairs
    std::vector<float> friction, attraction; // per element
    std::vector<float> target;               // pairs
};

// A function-local static builds the data once, on first call, and every benchmark shares it, so
// positions and velocities carry over from one benchmark to the next.
ELEMENTS& Elements()
{
    static ELEMENTS e = [] {
        ELEMENTS e;
        // Fixed seed 7: every process starts from the same positions, targets, frictions and
        // attractions.
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> u(0.0f, 1.0f);
        e.pos.resize(2 * N);
        e.vel.assign(2 * N, 0.0f);
        e.target.resize(2 * N);
        e.friction.resize(N);
        e.attraction.resize(N);
        for (size_t i = 0; i < N; i++) {
            e.pos[2 * i] = u(rng);
            e.pos[2 * i + 1] = u(rng);
            e.target[2 * i] = u(rng);
            e.target[2 * i + 1] = u(rng);
            e.friction[i] = u(rng);
            e.attraction[i] = u(rng);
        }
        // Built here because every benchmark calls Elements before any Physics_ function, so the
        // tables exist before they are read.
        Physics_BuildTables();
        return e;
    }();
    return e;
}

// ---- the reference: the table formulas computed at each call -----------------------

inline float Clamp01(float p) { return p != p || p < 0.0f ? 0.0f : (p > 1.0f ? 1.0f : p); }
// 2.302585093 is ln 10, so this is 10^(2p - 3): p = 0 gives 0.001, p = 0.5 gives 0.01, and p >= 1
// gives 0.1. NaN is clamped to 0.
inline float RefGain(float p) { return p >= 1.0f ? 0.1f : expf((2.0f * Clamp01(p) - 3.0f) * 2.302585093f); }
// p = 0 gives 1 * 0.35 + 0.65 = 1.0, no damping; p >= 1 gives 0.65.
inline float RefDamping(float p) { return p >= 1.0f ? 0.65f : powf(1.0f - Clamp01(p), 0.33f) * 0.35f + 0.65f; }
// 1 - 10^(5p - 5): p = 0 keeps 0.99999 of the velocity, p = 0.8 keeps 0.9, and p >= 1 keeps none.
inline float RefRetention(float p) { return p >= 1.0f ? 0.0f : 1.0f - expf((5.0f * Clamp01(p) - 5.0f) * 2.302585093f); }

inline void RefAccelerate(float* v, float ax, float ay, float p)
{
    float g = RefGain(p);
    v[0] += g * ax;
    v[1] += g * ay;
}

inline void RefMoveBounce(float* pos, float* vel, float friction, float step)
{
    float d = RefDamping(friction);
    float vx = vel[0] * d, vy = vel[1] * d;
    // Speed limit falls as damping rises: d = 1 allows 0.05, d = 0.65 allows 0.225. The v2 > 0
    // test avoids dividing by zero.
    float vmax = (1.1f - d) * 0.5f;
    float v2 = vx * vx + vy * vy;
    if (vmax * vmax <= v2 && v2 > 0.0f) {
        // Scales both components by the same factor, so direction is kept and only the length is
        // cut to vmax.
        float k = vmax / std::sqrt(v2);
        vx *= k;
        vy *= k;
    }
    // With step 1 and speed at most 0.225, a position starting in [0, 1] moves at most 0.225 out,
    // so one reflection brings it back.
    float x = pos[0] + step * vx, y = pos[1] + step * vy;
    // Mirror at the walls with the velocity component flipped: x = -0.1 becomes 0.1, x = 1.2
    // becomes 0.8.
    if (x < 0.0f)
        x = -x, vx = -vx;
    else if (x > 1.0f)
        x = 2.0f - x, vx = -vx;
    if (y < 0.0f)
        y = -y, vy = -vy;
    else if (y > 1.0f)
        y = 2.0f - y, vy = -vy;
    vel[0] = vx, vel[1] = vy, pos[0] = x, pos[1] = y;
}

inline float RefSpring(float* v, float target, float pos, float friction, float attraction)
{
    *v = (target - pos) * attraction + *v * RefRetention(friction);
    // Only the returned position is clamped to [0, 1]; the velocity keeps its full value for the
    // next call.
    float r = pos + *v;
    return r < 0.0f ? 0.0f : (r > 1.0f ? 1.0f : r);
}

// ---- oscillating elements: Accelerate then MoveBounce (Fader, Multiball, Knob physics 2) --

void Tavik_Physics_Oscillate(benchmark::State& state)
{
    ELEMENTS& e = Elements();
    for (auto _ : state) {
        for (size_t i = 0; i < N; i++) {
            float* p = &e.pos[2 * i];
            float* v = &e.vel[2 * i];
            // Pulls toward the target by the offset, with the element's attraction choosing the
            // gain.
            Physics_Accelerate(v, e.target[2 * i] - p[0], e.target[2 * i + 1] - p[1], e.attraction[i]);
            Physics_MoveBounce(p, v, 1, nullptr, nullptr, e.friction[i], 1.0f);
        }
        // ClobberMemory forces the writes to the vectors to happen, so the loop cannot be dropped
        // as having no effect.
        benchmark::ClobberMemory();
    }
    // Items are element updates: N per iteration.
    state.SetItemsProcessed(int64_t(state.iterations()) * N);
}
BENCHMARK(Tavik_Physics_Oscillate)->Unit(benchmark::kMillisecond);

void Reference_Physics_Oscillate(benchmark::State& state)
{
    ELEMENTS& e = Elements();
    for (auto _ : state) {
        for (size_t i = 0; i < N; i++) {
            float* p = &e.pos[2 * i];
            float* v = &e.vel[2 * i];
            RefAccelerate(v, e.target[2 * i] - p[0], e.target[2 * i + 1] - p[1], e.attraction[i]);
            RefMoveBounce(p, v, e.friction[i], 1.0f);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * N);
}
BENCHMARK(Reference_Physics_Oscillate)->Unit(benchmark::kMillisecond);

// ---- string physics: Spring per slider (MultiSlider) ----------------------------------

void Tavik_Physics_Spring(benchmark::State& state)
{
    ELEMENTS& e = Elements();
    for (auto _ : state) {
        for (size_t i = 0; i < N; i++)
            e.pos[2 * i] = Physics_Spring(&e.vel[2 * i], e.target[2 * i], e.pos[2 * i], e.friction[i], e.attraction[i]);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * N);
}
BENCHMARK(Tavik_Physics_Spring)->Unit(benchmark::kMillisecond);

void Reference_Physics_Spring(benchmark::State& state)
{
    ELEMENTS& e = Elements();
    for (auto _ : state) {
        for (size_t i = 0; i < N; i++)
            e.pos[2 * i] = RefSpring(&e.vel[2 * i], e.target[2 * i], e.pos[2 * i], e.friction[i], e.attraction[i]);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * N);
}
BENCHMARK(Reference_Physics_Spring)->Unit(benchmark::kMillisecond);

// ---- interpolation (physics 1): no table, shown for scale --------------------------------

void Tavik_Physics_Interpolate(benchmark::State& state)
{
    ELEMENTS& e = Elements();
    for (auto _ : state) {
        for (size_t i = 0; i < N; i++)
            Physics_Interpolate(&e.pos[2 * i], e.target[2 * i], e.target[2 * i + 1], 1.0f, 1.0f, e.attraction[i]);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * N);
}
BENCHMARK(Tavik_Physics_Interpolate)->Unit(benchmark::kMillisecond);

} // namespace
