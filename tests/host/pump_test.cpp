#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "foundation/clock.h"
#include "foundation/keys.h"
#include "host/pump.h"
#include "tests/support/fake_clock.h"
#include "windows/window.h"
#include "windows/window_msg.h"
#include "windows/winsys.h"

namespace {

i64& g_now = FakeClock_Now();

constexpr i64 START = i64(5000) * 1000000;

// Key events make the dispatch order visible: each marks its key down or up.
class PumpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Window_Globals = WINDOWGLOBALS();
        FakeClock_Install(START);
        HostPump_Reset();
        for (u32& word : Sys_KeyState) word = 0;
        ASSERT_EQ(Window_Init(), 1);
    }
    void TearDown() override
    {
        Window_Shutdown();
        HostPump_Reset();
        FakeClock_Remove();
        Window_Globals = WINDOWGLOBALS();
    }
};

// Frame k's deadline, microseconds.
i64 Frame(int k) { return START + i64(k) * 1000000 / 60; }

} // namespace

TEST_F(PumpTest, DeadlinesLieOnTheSixtiethSecondGrid)
{
    EXPECT_EQ(Mac_PumpEvents(), 1);
    EXPECT_EQ(g_now, Frame(1));
    EXPECT_EQ(Mac_PumpEvents(), 1);
    EXPECT_EQ(g_now, Frame(2));
    g_now = Frame(5) + 100; // a slow frame: its deadline has passed, the pump returns at once
    EXPECT_EQ(Mac_PumpEvents(), 1);
    EXPECT_EQ(g_now, Frame(5) + 100);
    EXPECT_EQ(Mac_PumpEvents(), 1); // missed deadlines are skipped, not caught up
    EXPECT_EQ(g_now, Frame(6));
    EXPECT_EQ(Mac_PumpEvents(), 1);
    EXPECT_EQ(g_now, Frame(7));
}

TEST_F(PumpTest, EventsAreTakenInDueOrderUntilTheDeadline)
{
    HostPump_Post(MSG_KEYDOWN, 2, 0, Frame(1) + 500); // after the first deadline
    HostPump_Post(MSG_KEYDOWN, 1, 0, START + 1000);
    HostPump_Post(MSG_KEYUP, 1, 0, START + 1000); // same time: posting order
    HostPump_Post(MSG_KEYDOWN, 3, 0);
    EXPECT_EQ(Mac_PumpEvents(), 1);
    EXPECT_TRUE(Sys_IsKeyDown(3));
    EXPECT_FALSE(Sys_IsKeyDown(1));
    EXPECT_FALSE(Sys_IsKeyDown(2));
    EXPECT_EQ(HostPump_Pending(), 1);
    EXPECT_EQ(g_now, Frame(1));
    EXPECT_EQ(Mac_PumpEvents(), 1);
    EXPECT_TRUE(Sys_IsKeyDown(2));
    EXPECT_EQ(HostPump_Pending(), 0);
}

TEST_F(PumpTest, QuitEndsThePumpAndStays)
{
    HostPump_Post(MSG_KEYDOWN, 1, 0);
    HostPump_Post(HOSTEVENT_QUIT, 0, 0);
    HostPump_Post(MSG_KEYDOWN, 2, 0);
    EXPECT_EQ(Mac_PumpEvents(), 0);
    EXPECT_TRUE(Mac_IsQuitRequested());
    EXPECT_TRUE(Sys_IsKeyDown(1));
    EXPECT_FALSE(Sys_IsKeyDown(2));
    EXPECT_EQ(Mac_PumpEvents(), 0);
    EXPECT_EQ(HostPump_Pending(), 1);
    HostPump_Reset();
    EXPECT_FALSE(Mac_IsQuitRequested());
    EXPECT_EQ(Mac_PumpEvents(), 1);
    Mac_RequestQuit();
    EXPECT_EQ(Mac_PumpEvents(), 0);
}

TEST_F(PumpTest, RealClockWaitsUntilTheDeadline)
{
    Mac_SetClockHook(nullptr);
    HostPump_SetWait(nullptr);
    HostPump_Reset();
    Mac_PumpEvents(); // starts the grid somewhere inside a frame
    i64 before = Mac_GetMicroseconds();
    EXPECT_EQ(Mac_PumpEvents(), 1);
    i64 waited = Mac_GetMicroseconds() - before;
    EXPECT_GT(waited, 0);
    EXPECT_LE(waited, 16667 + 50000); // one frame period, with room for a loaded machine
}

// ---- Sleeping while nothing needs drawing ---------------------------------------

namespace {

int g_idle; // what the installed query answers

class PumpSleepTest : public PumpTest {
protected:
    void SetUp() override
    {
        PumpTest::SetUp();
        ASSERT_GE(HostPump_WakeFd(), 0);
        HostPump_DrainWake();
        HostPump_SetIdle([] { return g_idle; });
    }
    void TearDown() override
    {
        HostPump_SetIdle(nullptr);
        HostPump_DrainWake();
        PumpTest::TearDown();
    }
};

constexpr i64 MS = 1000;
constexpr i64 NONE = -1;

struct SLEEPCASE {
    const char* what;
    int idle;     // the query's answer
    i64 eventAt;  // a key event posted for then (NONE: none)
    bool woken;   // HostPump_Wake before the pump
    i64 endsAt;   // where the test clock stands when the pump returns
    bool handled; // the key event was dispatched
};

const SLEEPCASE SLEEP_CASES[] = {
    {"nothing to draw: until the next timer", 250, NONE, false, START + 250 * MS, false},
    {"an event ends the sleep at its time", 250, START + 40 * MS, false, START + 40 * MS, true},
    {"an event already waiting is handed out at once", 250, START, false, START, true},
    {"the wake pipe ends the sleep", 250, NONE, true, START, false},
    {"nothing due: until the next event", -1, START + 5000 * MS, false, START + 5000 * MS, true},
    {"an event past the timer waits for the next pump", 250, START + 300 * MS, false, START + 250 * MS, false},
    {"something to draw keeps the frame grid", 0, NONE, false, START + 1000000 / 60, false},
};

} // namespace

TEST_F(PumpSleepTest, OnePumpSleepsUntilWhatComesFirst)
{
    for (const SLEEPCASE& c : SLEEP_CASES) {
        SCOPED_TRACE(c.what);
        HostPump_Reset();
        g_now = START;
        Sys_KeyState[0] = 0;
        g_idle = c.idle;
        if (c.eventAt != NONE) HostPump_Post(MSG_KEYDOWN, 1, 0, c.eventAt);
        if (c.woken) HostPump_Wake();
        EXPECT_EQ(Mac_PumpEvents(), 1);
        EXPECT_EQ(g_now, c.endsAt);
        EXPECT_EQ(Sys_IsKeyDown(1), c.handled);
    }
}

TEST_F(PumpSleepTest, AWakeUpEndsOneSleepOnly)
{
    g_idle = 250;
    HostPump_Wake();
    HostPump_Wake();
    EXPECT_EQ(Mac_PumpEvents(), 1);
    EXPECT_EQ(g_now, START);
    EXPECT_EQ(Mac_PumpEvents(), 1);
    EXPECT_EQ(g_now, START + 250 * MS);
}

TEST_F(PumpSleepTest, DrawingAgainAfterASleepFollowsTheSameGrid)
{
    g_idle = 0;
    EXPECT_EQ(Mac_PumpEvents(), 1);
    EXPECT_EQ(g_now, Frame(1));
    g_idle = 1000;
    EXPECT_EQ(Mac_PumpEvents(), 1);
    EXPECT_EQ(g_now, Frame(1) + 1000 * MS);
    g_idle = 0; // the sleep ended on frame 61: the next deadline is frame 62
    EXPECT_EQ(Mac_PumpEvents(), 1);
    EXPECT_EQ(g_now, Frame(62));
    EXPECT_EQ(HostPump_NextDeadline(), Frame(63));
    EXPECT_EQ(HostPump_GridOrigin(), START);
}

TEST_F(PumpSleepTest, AQuitRequestIsNotSleptThrough)
{
    g_idle = -1;
    Mac_RequestQuit();
    EXPECT_EQ(Mac_PumpEvents(), 0);
    EXPECT_EQ(g_now, START);
    HostPump_Reset();
    HostPump_Post(HOSTEVENT_QUIT, 0, 0, START + 70 * MS);
    EXPECT_EQ(Mac_PumpEvents(), 0);
    EXPECT_EQ(g_now, START + 70 * MS);
}

// On the real clock another thread ends a sleep that has no end of its own:
// a wake-up, then a quit request.
TEST_F(PumpSleepTest, AnotherThreadEndsASleepWithNoEnd)
{
    Mac_SetClockHook(nullptr);
    HostPump_SetWait(nullptr);
    HostPump_Reset();
    g_idle = -1;
    for (bool quit : {false, true}) {
        std::thread other([quit] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (quit)
                Mac_RequestQuit();
            else
                HostPump_Wake();
        });
        EXPECT_EQ(Mac_PumpEvents(), quit ? 0 : 1);
        other.join();
    }
}

// A thread that wakes the pump before its first sleep (a device asking the
// daemon at once, while the main loop is still on its way) ends that sleep:
// the wake-up is not lost because the pipe was not open yet. A process of its
// own, so that no earlier test has opened the pipe.
TEST(PumpWakeTest, AWakeUpBeforeTheFirstSleepEndsIt)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            HostPump_SetIdle([] { return 5000; });
            std::thread([] { HostPump_Wake(); }).join();
            auto start = std::chrono::steady_clock::now();
            Mac_PumpEvents();
            std::exit(std::chrono::steady_clock::now() - start < std::chrono::seconds(2) ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
