/*
 * Checks the physics helpers against numbers worked out by hand, with NaN, infinite and
 * out-of-range inputs beside the ordinary ones. Physics_TableIndex turns a parameter into a slot
 * from 0 to 4096, and three 4097-entry tables, for gain, damping and retention, are read through
 * it. Accelerate, Spring and MoveBounce look their factors up in those tables, so the fixture
 * builds the tables before every test. LimitLength and Interpolate are checked on their own, and
 * MoveBounce is also run for 500 frames together with Accelerate.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "objects/physics.h"

namespace {

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float Inf = std::numeric_limits<float>::infinity();

// Tables are rebuilt before each test, so reads of Physics_GainTable in a test body, as in the
// cases at 106, see built values.
class PhysicsTest : public ::testing::Test {
protected:
    void SetUp() override { Physics_BuildTables(); }
};

// The index is p * 4096 truncated and clamped to 0..4096. For example 0.25 gives 1024 and 1/4096
// gives 1, while 0.99999 * 4096 = 4095.96 gives 4095, not 4096. NaN of either sign, -Inf and 1e-9
// all give 0.
TEST_F(PhysicsTest, TableIndexClampsAndTakesEntryZeroForNaN)
{
    struct CASE {
        float p;
        u32 index;
    } cases[] = {
        {-1.0f, 0},    {0.0f, 0},        {-0.0f, 0},       {NaN, 0},    {-NaN, 0},
        {-Inf, 0},     {1.0f, 4096},     {1.5f, 4096},     {Inf, 4096}, {0.5f, 2048},
        {0.25f, 1024}, {1.0f / 4096, 1}, {0.99999f, 4095}, {1e-9f, 0},  {0.999999f, 4095},
    };
    for (const CASE& c : cases) EXPECT_EQ(Physics_TableIndex(c.p), c.index) << "p = " << c.p;
}

// Entry i holds a gain of 10^(2i/4096 - 3), which runs from 0.001 at 0 through 0.01 at 2048 to
// 0.1. It holds a damping of (1 - i/4096)^0.33 * 0.35 + 0.65, which runs from 1 down to 0.65, and
// a retention of 1 - 10^(5i/4096 - 5), which runs from 0.99999 down to 0.
TEST_F(PhysicsTest, TablesHoldTheirCurvesAndFixedLastEntries)
{
    struct CASE {
        u32 i;
        double gain, damping, retention;
    } cases[] = {
        {0, 0.001, 1.0, 0.99999},
        {1024, std::pow(10.0, -2.5), std::pow(0.75, 0.33) * 0.35 + 0.65, 1 - std::pow(10.0, -3.75)},
        {2048, 0.01, std::pow(0.5, 0.33) * 0.35 + 0.65, 1 - std::pow(10.0, -2.5)},
        {4095, std::pow(10.0, 2.0 * 4095 / 4096 - 3), std::pow(1.0 / 4096, 0.33) * 0.35 + 0.65,
         1 - std::pow(10.0, 5.0 * 4095 / 4096 - 5)},
        {4096, 0.1, 0.65, 0.0},
    };
    for (const CASE& c : cases) {
        // Gain spans two decades, so its tolerance is relative to the value; the other two tables
        // use an absolute 1e-6.
        EXPECT_NEAR(Physics_GainTable[c.i], c.gain, c.gain * 1e-5) << c.i;
        EXPECT_NEAR(Physics_DampingTable[c.i], c.damping, 1e-6) << c.i;
        EXPECT_NEAR(Physics_RetentionTable[c.i], c.retention, 1e-6) << c.i;
    }
    // The end entries must be exactly these values, not just near the curve.
    EXPECT_EQ(Physics_GainTable[4096], 0.1f);
    EXPECT_EQ(Physics_DampingTable[4096], 0.65f);
    EXPECT_EQ(Physics_RetentionTable[4096], 0.0f);
    // Damping at entry 0 must be exactly 1, so that friction 0 never shrinks a velocity.
    EXPECT_EQ(Physics_DampingTable[0], 1.0f);
}

// Zeroing happens because a limit below zero or NaN is treated as 0 and the vector is scaled down
// to it. For example (-6, 8) has length 10, so with limit 5 it halves to (-3, 4). A zero vector
// answers 0 even when its length 0 equals a limit of 0.
TEST_F(PhysicsTest, LimitLength)
{
    struct CASE {
        float x, y, limit;
        int result;
        float ox, oy;
    } cases[] = {
        {3, 4, 10, 0, 3, 4},      // shorter than the limit
        {3, 4, 5, 1, 3, 4},       // exactly the limit counts as reaching it
        {3, 4, 2.5f, 1, 1.5f, 2}, // shortened, direction kept
        {3, 4, -1, 1, 0, 0},      // a negative limit is 0
        {3, 4, NaN, 1, 0, 0},     // so is a limit that is not a number
        {0, 0, 1, 0, 0, 0},       // zero vector, positive limit: unchanged
        {0, 0, 0, 0, 0, 0},       // zero vector, limit 0: unchanged, answer 0
        {0, 0, -2, 0, 0, 0},      {-6, 8, 5, 1, -3, 4},
    };
    for (const CASE& c : cases) {
        float x = c.x, y = c.y;
        // The vector is changed in place through the two pointers; the answer only tells whether
        // the limit was reached.
        EXPECT_EQ(Physics_LimitLength(&x, &y, c.limit), c.result) << c.x << "," << c.y << " limit " << c.limit;
        EXPECT_FLOAT_EQ(x, c.ox);
        EXPECT_FLOAT_EQ(y, c.oy);
    }
}

TEST_F(PhysicsTest, SpringRetentionAndClamp)
{
    // Friction 1 keeps no velocity: the position jumps by (target - position) * attraction.
    float v = 0.7f;
    // The arguments are velocity, target, position, friction and attraction. Friction 1 reads
    // retention entry 4096, which is 0, so v = 0.7 * 0 + (1.0 - 0.2) * 0.5 = 0.4, and the answer
    // is 0.2 + 0.4.
    EXPECT_FLOAT_EQ(Physics_Spring(&v, 1.0f, 0.2f, 1.0f, 0.5f), 0.6f);
    EXPECT_FLOAT_EQ(v, 0.4f);
    // Friction 0 keeps 0.99999 of it.
    v = 0.1f;
    EXPECT_NEAR(Physics_Spring(&v, 0.5f, 0.5f, 0.0f, 0.3f), 0.5f + 0.1f * 0.99999f, 1e-6);
    // The answer is clamped, the stored velocity is not.
    v = 2.0f;
    // Velocity drops to 0 here (retention 0, attraction 0), so the answer is the position 0.9; at
    // friction 0 it becomes 1.99998 and 0.9 + 1.99998 is clamped to 1.
    EXPECT_EQ(Physics_Spring(&v, 0.5f, 0.9f, 1.0f, 0.0f), 0.9f);
    v = 2.0f;
    EXPECT_EQ(Physics_Spring(&v, 0.5f, 0.9f, 0.0f, 0.0f), 1.0f);
    EXPECT_NEAR(v, 2.0f * 0.99999f, 1e-6);
    // An attraction that is not a number pulls nowhere instead of poisoning the velocity.
    v = 0.0f;
    EXPECT_EQ(Physics_Spring(&v, 1.0f, 0.25f, 1.0f, NaN), 0.25f);
    EXPECT_EQ(v, 0.0f);
}

// Whatever p is, it goes through Physics_TableIndex: 0, NaN and -3 all pick entry 0 (gain 0.001)
// and 1 picks entry 4096 (gain 0.1). Each velocity component grows by its acceleration times that
// gain.
TEST_F(PhysicsTest, AccelerateAddsGainTimesAcceleration)
{
    struct CASE {
        float p;
        float gain;
    } cases[] = {{0.0f, 0.001f}, {NaN, 0.001f}, {-3.0f, 0.001f}, {1.0f, 0.1f}, {0.5f, Physics_GainTable[2048]}};
    for (const CASE& c : cases) {
        float v[2] = {0.5f, -0.5f};
        Physics_Accelerate(v, 2.0f, -1.0f, c.p);
        EXPECT_FLOAT_EQ(v[0], 0.5f + 2.0f * c.gain) << c.p;
        EXPECT_FLOAT_EQ(v[1], -0.5f - c.gain) << c.p;
    }
}

// The arguments are position, velocity, bounce, x limits, y limits, friction and step. Velocity is
// damped by the damping entry, capped (0.05 at friction 0, 0.225 at friction 1), then added times
// the clamped step. With bounce on, an overshoot past a limit is reflected and the component
// negated. For example, friction 1 damps 1.0 to 0.65, the cap makes it 0.225, and 0.975 + 0.225 =
// 1.2 reflects to 0.8.
TEST_F(PhysicsTest, MoveBounce)
{
    // With these limits, 0.5 + 0.225 * 3 = 1.175 overshoots 0.6 by 0.575 and lands at 0.025. That
    // is below 0.4, but it is left there because the reflection happens once.
    const float narrow[2] = {0.4f, 0.6f};
    struct CASE {
        const char* what;
        float px, py, vx, vy;
        int bounce;
        const float* xl;
        const float* yl;
        float friction, step;
        float opx, opy, ovx, ovy;
    } cases[] = {
        {"speed cap 0.05 at friction 0", 0.5f, 0.5f, 1.0f, 0.0f, 0, nullptr, nullptr, 0.0f, 1.0f, 0.55f, 0.5f, 0.05f,
         0},
        {"cap keeps the direction", 0.5f, 0.5f, 0.3f, 0.4f, 0, nullptr, nullptr, 0.0f, 1.0f, 0.53f, 0.54f, 0.03f,
         0.04f},
        {"cap times the step", 0.5f, 0.5f, -1.0f, 0.0f, 0, nullptr, nullptr, 0.0f, 2.0f, 0.4f, 0.5f, -0.05f, 0},
        {"below the cap: damped only", 0.5f, 0.5f, 0.1f, 0.0f, 0, nullptr, nullptr, 1.0f, 1.0f, 0.565f, 0.5f, 0.065f,
         0},
        {"cap 0.225 at friction 1", 0.5f, 0.5f, 0.0f, 1.0f, 0, nullptr, nullptr, 1.0f, 1.0f, 0.5f, 0.725f, 0, 0.225f},
        {"step 0: no move, velocity still damped and capped", 0.3f, 0.7f, 0.0f, 1.0f, 1, nullptr, nullptr, 0.0f, 0.0f,
         0.3f, 0.7f, 0, 0.05f},
        {"step clamped to 3", 0.5f, 0.5f, 1.0f, 0.0f, 0, nullptr, nullptr, 0.0f, 10.0f, 0.65f, 0.5f, 0.05f, 0},
        {"step clamped to -3", 0.5f, 0.5f, 1.0f, 0.0f, 0, nullptr, nullptr, 0.0f, -10.0f, 0.35f, 0.5f, 0.05f, 0},
        {"step NaN moves nothing", 0.5f, 0.5f, 1.0f, 0.0f, 1, nullptr, nullptr, 0.0f, NaN, 0.5f, 0.5f, 0.05f, 0},
        {"out by 0.2 over 1 comes back by 0.2", 0.975f, 0.5f, 1.0f, 0.0f, 1, nullptr, nullptr, 1.0f, 1.0f, 0.8f, 0.5f,
         -0.225f, 0},
        {"out by 0.2 under 0 comes back by 0.2", 0.5f, 0.025f, 0.0f, -1.0f, 1, nullptr, nullptr, 1.0f, 1.0f, 0.5f, 0.2f,
         0, 0.225f},
        {"without bounce no reflection and no clamp", 0.975f, 0.5f, 1.0f, 0.0f, 0, nullptr, nullptr, 1.0f, 1.0f, 1.2f,
         0.5f, 0.225f, 0},
        {"reflected only once", 0.5f, 0.5f, 1.0f, 0.0f, 1, narrow, nullptr, 1.0f, 3.0f, 0.025f, 0.5f, -0.225f, 0},
        {"y limits apply to y only", 0.5f, 0.5f, 1.0f, 1.0f, 1, nullptr, narrow, 1.0f, 1.0f,
         0.5f + 0.225f / std::sqrt(2.0f), 1.2f - 0.5f - 0.225f / std::sqrt(2.0f), 0.225f / std::sqrt(2.0f),
         -0.225f / std::sqrt(2.0f)},
    };
    // A null limits pointer means the range 0..1, as the cases without limits show.
    for (const CASE& c : cases) {
        float pos[2] = {c.px, c.py};
        float vel[2] = {c.vx, c.vy};
        Physics_MoveBounce(pos, vel, c.bounce, c.xl, c.yl, c.friction, c.step);
        EXPECT_NEAR(pos[0], c.opx, 1e-6) << c.what;
        EXPECT_NEAR(pos[1], c.opy, 1e-6) << c.what;
        EXPECT_NEAR(vel[0], c.ovx, 1e-6) << c.what;
        EXPECT_NEAR(vel[1], c.ovy, 1e-6) << c.what;
    }
}

// Accelerating toward x = 1 at the largest gain, frame after frame, must never push the speed past
// the friction-0 cap of 0.05. Position must never move more than that in a frame or leave 0..1;
// the ASSERTs stop at the first frame that does.
TEST_F(PhysicsTest, MoveBounceNeverExceedsTheCapAtFrictionZero)
{
    float pos[2] = {0.5f, 0.5f};
    float vel[2] = {0.0f, 0.0f};
    for (int frame = 0; frame < 500; frame++) {
        Physics_Accelerate(vel, 1.0f - pos[0], 0.0f, 1.0f);
        float before = pos[0];
        Physics_MoveBounce(pos, vel, 1, nullptr, nullptr, 0.0f, 1.0f);
        ASSERT_LE(std::hypot(vel[0], vel[1]), 0.05f + 1e-7f) << frame;
        ASSERT_LE(std::fabs(pos[0] - before), 0.05f + 1e-6f) << frame;
        ASSERT_GE(pos[0], 0.0f);
        ASSERT_LE(pos[0], 1.0f);
    }
}

TEST_F(PhysicsTest, InterpolateSteps)
{
    struct CASE {
        float from, to, k, rate, after;
    } cases[] = {
        {0.0f, 0.1f, 1.0f, 1.0f, 0.03f},            // below 0.3: 30% of the distance
        {0.0f, 0.5f, 1.0f, 1.0f, 0.25f},            // from 0.3 on: |d| of the distance
        {1.0f, 0.5f, 1.0f, 1.0f, 0.75f},            // downward too
        {0.0f, 0.5f, 1.0f, 0.5f, 0.125f},           // rate scales the step
        {0.0f, 0.5f, 0.0f, 1.0f, 0.15f},            // factor 0 still moves by the floor
        {0.2f, 0.9f, 1.0f, NaN, 0.2f},              // a rate that is not a number moves nothing
        {0.2f, 0.9f, 1.0f, Inf, 0.2f},              // nor does an infinite one
        {0.5f, 0.5000001f, 1.0f, 0.0f, 0.5000001f}, // step below 1e-6 lands even at rate 0
    };
    for (const CASE& c : cases) {
        float pos[2] = {c.from, 0.0f};
        // The same factor is passed for both axes, and the y target equals the y start, so y must
        // stay at 0.
        Physics_Interpolate(pos, c.to, 0.0f, c.k, c.k, c.rate);
        EXPECT_NEAR(pos[0], c.after, 1e-7) << c.from << " -> " << c.to << " k " << c.k << " rate " << c.rate;
        EXPECT_EQ(pos[1], 0.0f);
    }
}

// The loop ends only on exact equality. Landing exactly depends on the snap to the target once a
// step falls below 1e-6, and frames < 1000 shows that happens in bounded time.
TEST_F(PhysicsTest, InterpolateLandsExactlyOnTheTarget)
{
    struct CASE {
        float fromX, fromY, toX, toY, rate;
    } cases[] = {{0.0f, 1.0f, 1.0f, 0.0f, 1.0f}, {0.9f, 0.1f, 0.1234f, 0.777f, 0.5f}, {0.0f, 0.0f, 1.0f, 1.0f, 0.1f}};
    for (const CASE& c : cases) {
        float pos[2] = {c.fromX, c.fromY};
        int frames = 0;
        while ((pos[0] != c.toX || pos[1] != c.toY) && frames < 1000) {
            Physics_Interpolate(pos, c.toX, c.toY, 1.0f, 1.0f, c.rate);
            frames++;
        }
        EXPECT_EQ(pos[0], c.toX);
        EXPECT_EQ(pos[1], c.toY);
        EXPECT_LT(frames, 1000);
    }
}

} // namespace
