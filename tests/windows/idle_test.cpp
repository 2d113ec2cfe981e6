// How long the window system can go without a frame, and a pump that sleeps
// on that answer.
#include "winsys_fixture.h"

using namespace live;

using IdleTest = LiveTest;

namespace {

// One frame: timers fire and what is dirty is painted.
void Frame() { Window_RenderFrame(0); }

int TimerCount()
{
    int n = 0;
    for (const std::string& l : Log()) n += l == "TIMER M";
    return n;
}

} // namespace

TEST_F(IdleTest, OnlyAWindowOffScreenLetsTheFrameWait)
{
    EXPECT_EQ(Window_GetIdleDelay(), -1); // the root alone
    WINDOW* main = Make(nullptr, "M", 0, 0, 100, 100);
    EXPECT_EQ(Window_GetIdleDelay(), 0); // made visible: it must be painted
    Frame();
    EXPECT_EQ(Window_GetIdleDelay(), 0); // on screen: its caret and animations tick
    Window_MinimizeOSWindow(main);
    Frame();
    EXPECT_EQ(Window_GetIdleDelay(), -1);
    Window_Invalidate(main);
    EXPECT_EQ(Window_GetIdleDelay(), 0);
    Frame();
    EXPECT_EQ(Window_GetIdleDelay(), -1);
    Window_EnableHints(1);
    Window_StartHintDelay(); // a hover delay runs: the tick opens the hint
    EXPECT_EQ(Window_GetIdleDelay(), 0);
    Window_EnableHints(0);
    EXPECT_EQ(Window_GetIdleDelay(), -1);
    Window_Show(main, 0, 0);
    Mac_RestoreOSWindow(&Gfx_Driver, main->osWindow, 1);
    Frame();
    EXPECT_EQ(Window_GetIdleDelay(), -1); // hidden, its OS window no longer minimized
}

TEST_F(IdleTest, TheNextTimerSetsTheDelay)
{
    WINDOW* main = Make(nullptr, "M", 0, 0, 100, 100);
    WINDOW* other = Make(nullptr, "O", 200, 0, 100, 100);
    Window_Show(main, 0, 0);
    Window_Show(other, 0, 0);
    Frame();
    Window_SetTimer(main, 300, 0);
    EXPECT_EQ(Window_GetIdleDelay(), 301); // a timer fires once more than its interval has passed
    Window_SetTimer(other, 120, 0);
    EXPECT_EQ(Window_GetIdleDelay(), 121);
    AdvanceMs(100);
    EXPECT_EQ(Window_GetIdleDelay(), 21);
    AdvanceMs(21);
    EXPECT_EQ(Window_GetIdleDelay(), 0); // due
    Window_KillTimer(other);
    EXPECT_EQ(Window_GetIdleDelay(), 180);
    Window_KillTimer(main);
    EXPECT_EQ(Window_GetIdleDelay(), -1);
}

// The main-loop step with the delay installed: a hidden window's timer fires
// on time, and the steps in between sleep instead of running every frame.
TEST_F(IdleTest, APumpThatSleepsFiresTimersOnTime)
{
    WINDOW* main = Make(nullptr, "M", 0, 0, 100, 100);
    Window_Show(main, 0, 0);
    Frame();
    Log().clear();
    Window_SetTimer(main, 300, 0);
    const i64 start = Now();
    HostPump_SetIdle(Window_GetIdleDelay);
    int steps = 0;
    while (TimerCount() < 3 && steps < 100) {
        Sys_Pump();
        steps++;
    }
    HostPump_SetIdle(nullptr);
    EXPECT_EQ(TimerCount(), 3);
    EXPECT_EQ(Now() - start, 3 * 301 * 1000);
    EXPECT_LE(steps, 3); // one sleep each, where the frame grid would take 55 steps
    // Shown again it needs frames: the step keeps the grid.
    Window_Show(main, 1, 0);
    HostPump_SetIdle(Window_GetIdleDelay);
    i64 before = Now();
    Sys_Pump();
    HostPump_SetIdle(nullptr);
    EXPECT_LE(Now() - before, 1000000 / 60);
}
