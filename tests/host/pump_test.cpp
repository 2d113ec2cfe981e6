#include <gtest/gtest.h>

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
