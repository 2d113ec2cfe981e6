#include <gtest/gtest.h>

#include <limits>

#include "foundation/clock.h"
#include "objects/physics.h"
#include "tests/support/fake_clock.h"

namespace {

// An envelope stepped frame by frame on the test clock, the way an object's
// tick drives it: now from Mac_GetSeconds, level fed back from the last value.
class EnvelopeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FakeClock_Install(5000000);
        Mac_InitClock();
        FakeClock_AdvanceMs(1000); // start away from the origin
        params = {0.0f, 1.0f, 1.0f, 0.5f, 1.0f, 0.0f, 0.0f};
    }
    void TearDown() override { FakeClock_Remove(); }

    float Now() { return params.now = Mac_GetSeconds(); }
    void Trigger()
    {
        Now();
        Envelope_Trigger(&env, &params);
    }
    void Release()
    {
        Now();
        Envelope_Release(&env, &params);
    }
    float Value()
    {
        Now();
        return params.level = Envelope_Value(&env, &params);
    }
    // Advances by ms in 10 ms frames, taking a value at each.
    float Run(u32 ms)
    {
        for (u32 t = 0; t < ms; t += 10) {
            FakeClock_AdvanceMs(10);
            Value();
        }
        return params.level;
    }

    ENVELOPE env{};
    ENVELOPE_PARAMS params{};
};

TEST_F(EnvelopeTest, AttackDecaySustainRelease)
{
    Trigger();
    EXPECT_NEAR(Run(250), 0.25f, 1e-4);
    EXPECT_NEAR(Run(750), 1.0f, 1e-2);
    EXPECT_NEAR(Run(500), 0.75f, 1e-4);
    EXPECT_NEAR(Run(1000), 0.5f, 1e-6);
    EXPECT_EQ(env.stage, 1u);
    Release();
    EXPECT_NEAR(Run(500), 0.25f, 1e-4);
    EXPECT_EQ(Run(600), 0.0f);
    EXPECT_EQ(env.stage, 0u);
    // Idle: the level is left to the caller.
    params.level = 0.3f;
    EXPECT_EQ(Value(), 0.3f);
}

TEST_F(EnvelopeTest, AttackZeroJumpsToTheDecayAtOnce)
{
    params.attack = 0.0f;
    Trigger();
    EXPECT_EQ(Value(), 1.0f);
    EXPECT_NEAR(Run(500), 0.75f, 1e-4);
    // Decay 0 as well: straight to the sustain level.
    params.decay = 0.0f;
    Trigger();
    EXPECT_EQ(Value(), 0.5f);
}

TEST_F(EnvelopeTest, TriggerContinuesFromTheCurrentLevel)
{
    struct CASE {
        float level, expected;
    } cases[] = {{0.5f, 0.5f}, {-1.0f, 0.0f}, {2.0f, 1.0f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
    for (const CASE& c : cases) {
        params.level = c.level;
        params.attack = 2.0f;
        Trigger();
        EXPECT_NEAR(Value(), c.expected, 1e-5) << c.level;
    }
}

TEST_F(EnvelopeTest, ReleaseDuringTheAttackStartsFromTheLevelReached)
{
    Trigger();
    float reached = Run(400);
    EXPECT_NEAR(reached, 0.4f, 1e-4);
    Release();
    EXPECT_NEAR(Run(500), reached * 0.5f, 1e-4);
    EXPECT_EQ(Run(600), 0.0f);
}

TEST_F(EnvelopeTest, HoldFreezesTheLevelAndShiftsTheStageTimes)
{
    Trigger();
    float reached = Run(300);
    params.hold = 1.0f;
    EXPECT_EQ(Run(2000), reached);
    EXPECT_NE(env.freezeTime, 0.0f);
    params.hold = 0.0f;
    // The two frozen seconds do not count: 0.3 + 0.2 s into the attack.
    EXPECT_NEAR(Run(200), 0.5f, 1e-3);
    EXPECT_EQ(env.freezeTime, 0.0f);
}

TEST_F(EnvelopeTest, WrapOfTheDailyClock)
{
    // Times given directly: Mac_GetSeconds restarts at 0 once a day has passed.
    ENVELOPE_PARAMS p = {86399.75f, 1.0f, 1.0f, 0.5f, 1.0f, 0.0f, 0.0f};
    Envelope_Trigger(&env, &p);
    p.now = 0.25f;
    EXPECT_NEAR(Envelope_Value(&env, &p), 0.5f, 1e-2);
    p.now = 1.25f;
    EXPECT_NEAR(Envelope_Value(&env, &p), 0.75f, 1e-2);

    // A release begun just before midnight.
    p.now = 86399.5f;
    p.level = 0.8f;
    Envelope_Release(&env, &p);
    p.now = 0.0f;
    EXPECT_NEAR(Envelope_Value(&env, &p), 0.4f, 1e-2);
    p.now = 0.6f;
    EXPECT_EQ(Envelope_Value(&env, &p), 0.0f);
    EXPECT_EQ(env.stage, 0u);
}

TEST_F(EnvelopeTest, FrozenAcrossMidnightCountsOnlyTheFrozenTime)
{
    ENVELOPE_PARAMS p = {86399.0f, 10.0f, 1.0f, 0.5f, 1.0f, 0.0f, 0.0f};
    Envelope_Trigger(&env, &p);
    p.now = 86399.5f;
    EXPECT_NEAR(Envelope_Value(&env, &p), 0.05f, 1e-3);
    p.hold = 1.0f;
    p.level = 0.05f;
    EXPECT_EQ(Envelope_Value(&env, &p), 0.05f);
    // Frozen for two seconds, through the wrap.
    p.now = 1.5f;
    p.hold = 0.0f;
    EXPECT_NEAR(Envelope_Value(&env, &p), 0.05f, 1e-3);
    p.now = 2.5f;
    EXPECT_NEAR(Envelope_Value(&env, &p), 0.15f, 1e-3);
}

} // namespace
