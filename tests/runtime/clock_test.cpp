/*
 * Tests the tempo clock against a fake microsecond clock that the fixture sets to 10 s and each
 * test moves forward by hand. In internal sync (mode 1) the clock runs from its own tempo and is
 * driven by Start, Pause, Stop and Rewind. In MIDI sync (mode 0) it is driven only through
 * Clock_MidiInput: it starts on the second timing tick, measures tempo over windows of 25 ticks
 * and stops when ticks stop arriving. The sync mode takes no clock argument and so is shared by
 * every clock, which is why the fixture sets it back to 1 on both sides of each test. Watchers
 * added to a clock are told of each reset.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "runtime/clock.h"
#include "tests/support/fake_clock.h"

namespace {

// Records, in order, the clock named by every reset notice, so tests can both count notices and
// check which clock sent them.
struct COUNTER : ClockWatcher {
    std::vector<CLOCK*> resets;
    void OnClockReset(CLOCK* clock) override { resets.push_back(clock); }
};

// One clock on the test clock; the sync mode is put back afterwards.
class ClockTest : public ::testing::Test {
protected:
    // The fake time begins at 10 s, a start that PositionStaysExactAfterManyHours adds back into
    // its times. The watcher is added before any test step, so each reset a test causes is
    // recorded.
    void SetUp() override
    {
        FakeClock_Install(10000000);
        Clock_SetSyncMode(1);
        Clock_Construct(&clock);
        Clock_AddWatcher(&clock, &watcher);
    }
    void TearDown() override
    {
        // The sync mode has no clock argument, so a test that left MIDI sync on would change the
        // next test's clock.
        Clock_SetSyncMode(1);
        FakeClock_Remove();
    }
    // FakeClock_Now() returns a reference, so this moves the shared fake time forward.
    void Advance(i64 us) { FakeClock_Now() += us; }
    // Copies the bytes so Clock_MidiInput gets a pointer and a length. The time passed is 0 unless
    // a test gives a reception time.
    bool Midi(std::initializer_list<u8> bytes, i64 time = 0)
    {
        std::vector<u8> b(bytes);
        return Clock_MidiInput(&clock, b.data(), u32(b.size()), time);
    }
    // A tick now, then the clock moves on by interval.
    void Ticks(int n, i64 interval)
    {
        for (int i = 0; i < n; i++) {
            ASSERT_TRUE(Midi({0xF8}));
            Advance(interval);
        }
    }

    // Constructed in place by Clock_Construct in SetUp.
    CLOCK clock;
    COUNTER watcher;
};

} // namespace

TEST_F(ClockTest, NewClock)
{
    EXPECT_EQ(Clock_GetBpm(&clock), 120.0f);
    EXPECT_EQ(Clock_IsRunning(&clock), 0);
    EXPECT_EQ(Clock_GetBeats(&clock), 0.0f);
    EXPECT_EQ(Clock_GetMidiTicks(&clock), 0);
    EXPECT_EQ(Clock_GetOffset(&clock), 0);
    // A clock under MIDI sync needs two timing ticks before it runs (see
    // MidiClockRunsAtSecondTickAndMeasuresTempo).
    EXPECT_EQ(clock.syncCountdown, 2);
    EXPECT_EQ(clock.tickDivisor, 4);
}

TEST_F(ClockTest, InternalSyncAdvancesWithTime)
{
    Clock_Start(&clock);
    Advance(500000);
    // At 120 BPM one beat lasts 500000 µs.
    EXPECT_FLOAT_EQ(Clock_GetBeats(&clock), 1.0f);
    EXPECT_EQ(Clock_GetMidiTicks(&clock), 6); // six per beat
    EXPECT_FLOAT_EQ(clock.position, 1.0f);    // stored by Clock_GetMidiTicks
    // Reading at a given time: 250000 µs more is half a beat.
    EXPECT_FLOAT_EQ(Clock_GetBeatsAt(&clock, FakeClock_Now() + 250000), 1.5f);
    Clock_Start(&clock); // already running: no re-anchor
    Advance(500000);
    EXPECT_FLOAT_EQ(Clock_GetBeats(&clock), 2.0f);
}

TEST_F(ClockTest, PauseKeepsPositionStopReturnsToZero)
{
    Clock_Start(&clock);
    // 750000 µs at 120 BPM is 1.5 beats, and the ten paused seconds below add nothing.
    Advance(750000);
    Clock_Pause(&clock);
    EXPECT_FALSE(Clock_IsRunning(&clock));
    Advance(10000000);
    EXPECT_FLOAT_EQ(Clock_GetBeats(&clock), 1.5f);
    Clock_Start(&clock);
    // Resumes from 1.5 beats: a quarter second more is half a beat, giving 2.0.
    Advance(250000);
    EXPECT_FLOAT_EQ(Clock_GetBeats(&clock), 2.0f);
    EXPECT_TRUE(watcher.resets.empty()); // pausing tells nobody

    Clock_Stop(&clock);
    EXPECT_EQ(watcher.resets, std::vector<CLOCK*>{&clock});
    EXPECT_EQ(Clock_GetBeats(&clock), 0.0f);
    Clock_Start(&clock);
    Advance(500000);
    EXPECT_FLOAT_EQ(Clock_GetBeats(&clock), 1.0f);
}

TEST_F(ClockTest, TempoChangeKeepsPositionContinuous)
{
    Clock_Start(&clock);
    Advance(1000000);
    // Two beats have passed at 120 BPM. The new tempo applies only from now on, so the position
    // does not jump.
    Clock_SetBpm(&clock, 60);
    EXPECT_FLOAT_EQ(Clock_GetBeats(&clock), 2.0f);
    // 500000 µs at 60 BPM is half a beat.
    Advance(500000);
    EXPECT_FLOAT_EQ(Clock_GetBeats(&clock), 2.5f);
    // Not a number: ignored, the clock goes on at 60.
    Clock_SetBpm(&clock, std::nanf(""));
    // Infinity is refused too.
    Clock_SetBpm(&clock, std::numeric_limits<float>::infinity());
    EXPECT_EQ(Clock_GetBpm(&clock), 60.0f);
    // One second at 60 BPM is one beat: 2.5 + 1 = 3.5.
    Advance(1000000);
    EXPECT_FLOAT_EQ(Clock_GetBeats(&clock), 3.5f);
}

TEST_F(ClockTest, RewindAndRestart)
{
    Clock_Start(&clock);
    Advance(1000000);
    Clock_Rewind(&clock);
    EXPECT_TRUE(Clock_IsRunning(&clock)); // goes on from beat 0
    Advance(500000);
    EXPECT_FLOAT_EQ(Clock_GetBeats(&clock), 1.0f);
    EXPECT_EQ(watcher.resets.size(), 1u);
    Clock_Restart(&clock); // internal sync: stop, then rewind
    EXPECT_FALSE(Clock_IsRunning(&clock));
    // Two more resets: one from the stop and one from the rewind.
    EXPECT_EQ(watcher.resets.size(), 3u);
    EXPECT_EQ(Clock_GetBeats(&clock), 0.0f);
}

TEST_F(ClockTest, OffsetIsClamped)
{
    // Offsets are clamped to ±100000 µs, and values inside that range are kept as given.
    const std::pair<i64, i64> cases[] = {{250000, 100000}, {-100001, -100000}, {-5000, -5000}, {100000, 100000}};
    for (auto [in, stored] : cases) {
        Clock_SetOffset(&clock, in);
        EXPECT_EQ(Clock_GetOffset(&clock), stored) << in;
    }
}

TEST_F(ClockTest, MidiInputRefusedInInternalSync)
{
    const std::vector<u8> messages[] = {{0xF8}, {0xFA}, {0xFB}, {0xFC}, {0xF2, 0x20, 0x00}};
    // Timing clock, start, continue, stop and song position are all refused while the mode is
    // internal, and none of them touches the tick state.
    for (const auto& m : messages) EXPECT_FALSE(Clock_MidiInput(&clock, m.data(), u32(m.size()), 0));
    EXPECT_EQ(clock.tickCount, 0u);
    EXPECT_EQ(clock.syncCountdown, 2);
    EXPECT_EQ(Clock_GetMidiTicks(&clock), 0);
}

TEST_F(ClockTest, InternalOperationsIgnoredInMidiSync)
{
    ASSERT_TRUE(Clock_SetSyncMode(0));
    Clock_Start(&clock);
    EXPECT_FALSE(Clock_IsRunning(&clock));
    Clock_SetBpm(&clock, 90);
    EXPECT_EQ(Clock_GetBpm(&clock), 120.0f);
    Clock_Stop(&clock);
    EXPECT_TRUE(watcher.resets.empty());
    Clock_Rewind(&clock); // in either mode
    EXPECT_EQ(watcher.resets.size(), 1u);
}

TEST_F(ClockTest, MidiMessages)
{
    ASSERT_TRUE(Clock_SetSyncMode(0));
    struct CASE {
        std::vector<u8> bytes;
        bool taken;
    };
    // Only start, continue and stop are taken here. Other system messages, channel messages, a
    // short song position and empty input are refused.
    const CASE cases[] = {
        {{0xF9}, false},       {{0xF3, 0x01}, false}, {{0xF7}, false}, {{0x90, 0x3C, 0x40}, false},
        {{0xF2, 0x20}, false}, // song position without both data bytes
        {{}, false},           {{0xFB}, true},        {{0xFA}, true},  {{0xFC}, true},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.bytes.empty() ? -1 : c.bytes[0]);
        EXPECT_EQ(Clock_MidiInput(&clock, c.bytes.data(), u32(c.bytes.size()), 0), c.taken);
    }
    // A null buffer is refused even with a nonzero length.
    EXPECT_FALSE(Clock_MidiInput(&clock, nullptr, 1, 0));
    // Song position 32 sixteenths: tick 192, beat 8.
    EXPECT_TRUE(Midi({0xF2, 0x20, 0x00}));
    // 32 sixteenths at 6 ticks each give 192 ticks, and 192 at 24 ticks per beat is beat 8.
    EXPECT_EQ(Clock_GetMidiTicks(&clock), 192);
    EXPECT_FLOAT_EQ(clock.position, 8.0f);
    // 14 bits, least significant first.
    EXPECT_TRUE(Midi({0xF2, 0x01, 0x02}));
    // 0x01 + 0x02 × 128 = 257 sixteenths, times 6, gives 1542 ticks.
    EXPECT_EQ(clock.tickCount, (1u + 2u * 128u) * 6u);
    // Start puts the song back at zero.
    EXPECT_TRUE(Midi({0xFA}));
    EXPECT_EQ(clock.tickCount, 0u);
    EXPECT_EQ(clock.position, 0.0f);
}

TEST_F(ClockTest, MidiClockRunsAtSecondTickAndMeasuresTempo)
{
    ASSERT_TRUE(Clock_SetSyncMode(0));
    // Integer division gives 20833 µs per tick.
    const i64 tick = 500000 / 24; // 120 BPM (20833 µs; 24 intervals = 499992 µs)
    // The first tick only counts syncCountdown down. The second tick starts the clock one tick
    // (1/24 beat) in.
    ASSERT_TRUE(Midi({0xF8}));
    EXPECT_FALSE(Clock_IsRunning(&clock));
    Advance(tick);
    ASSERT_TRUE(Midi({0xF8}));
    EXPECT_TRUE(Clock_IsRunning(&clock));
    EXPECT_FLOAT_EQ(clock.position, 1.0f / 24.0f);
    // 23 more ticks close the first window: 25 ticks, first and last one beat apart.
    Advance(tick);
    Ticks(22, tick);
    Midi({0xF8});
    // Ticks 1 to 25 span 24 intervals of 20833 µs = 499992 µs, which measures 60000000 / 499992 ≈
    // 120.002 BPM.
    EXPECT_EQ(clock.historyCount, 1u);
    EXPECT_NEAR(Clock_GetBpm(&clock), 120.0f, 0.01f);
    float measured = Clock_GetBpm(&clock);
    // The tempo stays until the next 25 ticks have been measured.
    Advance(tick * 2);
    // Ticks 26 to 49 come at double the interval. Their window is not closed yet, so the tempo
    // holds.
    Ticks(24, tick * 2);
    EXPECT_EQ(Clock_GetBpm(&clock), measured);
    // Tick 50 closes the second window: 24 intervals of 41666 µs = 999984 µs, about 60 BPM. The
    // reported tempo is the mean of both windows, 90.
    Midi({0xF8});
    EXPECT_EQ(clock.historyCount, 2u);
    EXPECT_NEAR(Clock_GetBpm(&clock), (120.0f + 60.0f) / 2, 0.01f); // mean of the history
    EXPECT_EQ(Clock_GetMidiTicks(&clock), 50);
}

TEST_F(ClockTest, ExactTempoFromRecordedTimes)
{
    ASSERT_TRUE(Clock_SetSyncMode(0));
    // 25 ticks whose first and last are 500000 µs apart, given as reception times.
    for (int i = 0; i <= 24; i++) ASSERT_TRUE(Midi({0xF8}, 1000000 + i * 500000 / 24));
    EXPECT_EQ(Clock_GetBpm(&clock), 120.0f);
    EXPECT_EQ(clock.lastTickTime, 1500000);
    // Equal times measure nothing.
    Clock_Restart(&clock);
    // Restart cleared the first window. All 25 ticks at one time then span zero µs, so no tempo is
    // stored and the 120 BPM default stays.
    for (int i = 0; i <= 24; i++) Midi({0xF8}, 3000000);
    EXPECT_EQ(clock.historyCount, 0u);
    EXPECT_EQ(Clock_GetBpm(&clock), 120.0f);
}

TEST_F(ClockTest, SyncTimeoutStopsClock)
{
    ASSERT_TRUE(Clock_SetSyncMode(0));
    // Three ticks 20000 µs apart, with the clock running from the second one. The fake time ends
    // 20000 µs after the last tick.
    Ticks(3, 20000);
    ASSERT_TRUE(Clock_IsRunning(&clock));
    u32 ticks = clock.tickCount;
    Advance(480000); // the last tick was 20000 µs ago: now exactly one beat at 120 BPM
    // The timeout allows exactly one beat since the last tick, and one microsecond more stops the
    // clock.
    Clock_CheckSyncTimeout(&clock);
    EXPECT_TRUE(Clock_IsRunning(&clock));
    Advance(1);
    Clock_CheckSyncTimeout(&clock);
    EXPECT_FALSE(Clock_IsRunning(&clock));
    // A timeout keeps the tick count but rearms the two-tick start.
    EXPECT_EQ(clock.tickCount, ticks);
    EXPECT_EQ(clock.syncCountdown, 2);
    Ticks(1, 1000);
    EXPECT_FALSE(Clock_IsRunning(&clock));
    Ticks(1, 1000);
    EXPECT_TRUE(Clock_IsRunning(&clock));
    // Within one beat nothing happens; a stop message resets the same way.
    Clock_CheckSyncTimeout(&clock);
    EXPECT_TRUE(Clock_IsRunning(&clock));
    EXPECT_TRUE(Midi({0xFC}));
    EXPECT_FALSE(Clock_IsRunning(&clock));
    // The two ticks received since the timeout were added on top of the old count.
    EXPECT_EQ(clock.tickCount, ticks + 2);
}

TEST_F(ClockTest, SlowTempoTimesOutAfterHalfASecond)
{
    ASSERT_TRUE(Clock_SetSyncMode(0));
    // Set directly because Clock_SetBpm is ignored in MIDI sync.
    clock.tempo = 30; // one beat = 2 s
    Ticks(2, 0);
    // A beat at 30 BPM lasts 2 s, but the timeout is half a second at most, so the clock still
    // runs at exactly 500000 µs.
    Advance(500000);
    Clock_CheckSyncTimeout(&clock);
    EXPECT_TRUE(Clock_IsRunning(&clock));
    Advance(1);
    Clock_CheckSyncTimeout(&clock);
    EXPECT_FALSE(Clock_IsRunning(&clock));
}

TEST_F(ClockTest, MidiSyncExtrapolatesFromLastTick)
{
    ASSERT_TRUE(Clock_SetSyncMode(0));
    // Two ticks with no time between them give 1/24 beat.
    Ticks(2, 0);
    EXPECT_FLOAT_EQ(Clock_GetBeats(&clock), 1.0f / 24.0f);
    // Between ticks the position moves on at the tempo (0.5 beat per 250000 µs at 120 BPM), while
    // the tick count stays at the number of ticks received.
    Advance(250000);
    EXPECT_FLOAT_EQ(Clock_GetBeats(&clock), 1.0f / 24.0f + 0.5f);
    EXPECT_EQ(Clock_GetMidiTicks(&clock), 2);
}

TEST_F(ClockTest, RestartInMidiSyncClearsMeasurement)
{
    ASSERT_TRUE(Clock_SetSyncMode(0));
    // 30 ticks close one window of 25 and leave the next one unfinished.
    Ticks(30, 20000);
    ASSERT_EQ(clock.historyCount, 1u);
    // In MIDI sync a restart only clears the measured tempo and sends one notice; compare
    // RewindAndRestart.
    Clock_Restart(&clock);
    EXPECT_EQ(clock.historyCount, 0u);
    EXPECT_EQ(clock.measureCount, 0u);
    EXPECT_TRUE(Clock_IsRunning(&clock)); // not stopped in this mode
    EXPECT_EQ(watcher.resets.size(), 1u);
}

TEST_F(ClockTest, SyncModeChangesOnlyWhenDifferent)
{
    // Returns true only when the mode actually changes, and the fixture has already set 1.
    EXPECT_FALSE(Clock_SetSyncMode(1));
    EXPECT_EQ(Clock_GetSyncMode(), 1);
    EXPECT_TRUE(Clock_SetSyncMode(0));
    EXPECT_EQ(Clock_GetSyncMode(), 0);
    EXPECT_FALSE(Clock_SetSyncMode(0));
}

TEST_F(ClockTest, TicksSaturate)
{
    Clock_Start(&clock);
    // A finite tempo far beyond any tick range: 60 s of it overflows 32 bits and is clamped to
    // INT32_MAX.
    Clock_SetBpm(&clock, 3e38f);
    Advance(60000000);
    EXPECT_EQ(Clock_GetMidiTicks(&clock), INT32_MAX);
    // A negative finite tempo is accepted and runs the position backwards, past INT32_MIN.
    Clock_SetBpm(&clock, -3e38f);
    Advance(120000000);
    EXPECT_EQ(Clock_GetMidiTicks(&clock), INT32_MIN);
}

TEST_F(ClockTest, WatchersToldInOrderAndMayLeave)
{
    // Removes itself from the list inside its own callback, a case the notifying loop has to
    // survive.
    struct LEAVER : ClockWatcher {
        int calls = 0;
        void OnClockReset(CLOCK*) override
        {
            calls++;
            List_Remove<ClockWatcherList, ClockWatcher>(this);
        }
    };
    LEAVER leaver;
    COUNTER last;
    Clock_AddWatcher(&clock, &leaver);
    Clock_AddWatcher(&clock, &last);
    // Each rewind notifies watcher, leaver and last in the order they were added. The leaver is
    // gone by the second rewind, yet last still hears both.
    Clock_Rewind(&clock);
    Clock_Rewind(&clock);
    EXPECT_EQ(watcher.resets.size(), 2u);
    EXPECT_EQ(leaver.calls, 1);
    EXPECT_EQ(last.resets.size(), 2u);
    {
        COUNTER gone;
        Clock_AddWatcher(&clock, &gone);
    } // a destroyed watcher leaves the list
    // Only watcher and last remain, so the rewind after this must not reach the destroyed watcher.
    EXPECT_EQ(clock.watchers.count, 2u);
    Clock_Rewind(&clock);
}

// Positions are kept in double: 8 and 24 hours after the start, a quarter
// microsecond still shows, where a float position moved in steps of 2 to 8 ms.
TEST_F(ClockTest, PositionStaysExactAfterManyHours)
{
    Clock_Start(&clock);
    for (i64 hours : {i64(8), i64(24)}) {
        // The fixture start of 10 s, plus the hours, plus 125000 µs. At 120 BPM an hour is 7200
        // beats and 125000 µs is 0.25 beat.
        i64 at = 10000000 + hours * 3600LL * 1000000 + 125000;
        double beats = Clock_GetPositionAt(&clock, at);
        EXPECT_DOUBLE_EQ(beats, double(hours) * 7200.0 + 0.25) << hours;
        // One µs is 1/500000 beat, so the difference times 500000 should be 1.
        EXPECT_NEAR((Clock_GetPositionAt(&clock, at + 1) - beats) * 500000.0, 1.0, 1e-3) << hours;
    }
}

TEST_F(ClockTest, TempoThatIsNotANumberIsIgnored)
{
    for (float bpm : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                      -std::numeric_limits<float>::infinity()}) {
        Clock_SetBpm(&clock, bpm);
        EXPECT_EQ(Clock_GetBpm(&clock), 120.0f);
    }
}

// A tempo so small that one beat does not fit in 64 bits: the half-second
// rule still stops the clock, and nothing overflows.
TEST_F(ClockTest, TinyMeasuredTempoSaturatesTheTimeout)
{
    Clock_SetSyncMode(0);
    // The clock runs from the second tick, and the fake time is then 1000 µs past it.
    Ticks(2, 1000);
    // 60000000 / 1e-30 µs per beat is far beyond the i64 range, so the timeout has to be capped
    // rather than computed.
    clock.tempo = 1e-30f;
    Clock_CheckSyncTimeout(&clock);
    EXPECT_TRUE(Clock_IsRunning(&clock));
    // 501001 µs have now passed since the last tick, beyond the half-second cap.
    Advance(500001);
    Clock_CheckSyncTimeout(&clock);
    EXPECT_FALSE(Clock_IsRunning(&clock));
}
