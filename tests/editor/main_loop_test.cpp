/*
 * Runs Editor_RunLoop against a fake clock and an idle hook that counts rounds. The fixture resets
 * the window globals, installs the clock and resets the host pump. The test routes event pumping
 * to Mac_PumpEvents, lets the hook request quit on the fifth round, then checks the round count
 * and the fake time that passed.
 */
#include <gtest/gtest.h>

#include "editor/editor_run.h"
#include "foundation/start.h"
#include "host/pump.h"
#include "tests/support/fake_clock.h"
#include "windows/modal.h"
#include "windows/window.h"
#include "windows/winsys.h"

namespace {

class MainLoopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Window_Globals = WINDOWGLOBALS();
        FakeClock_Install(i64(100) * 1000000);
        HostPump_Reset();
    }
    void TearDown() override
    {
        Window_SetIdleHook(nullptr, nullptr);
        HostPump_Reset();
        FakeClock_Remove();
    }
};

int g_rounds;
int g_quitAfter;

void CountRounds(WINDOW*, void*)
{
    if (++g_rounds == g_quitAfter) Mac_RequestQuit();
}

} // namespace

// The loop runs one main-loop step and the idle work per round until quit.
TEST_F(MainLoopTest, QuitsAfterNPumps)
{
    // The layers are saved and restored so the pump override does not reach other tests.
    SYS_LAYERS saved = *Sys_GetLayers();
    Sys_GetLayers()->pumpEvents = Mac_PumpEvents;
    ASSERT_EQ(Window_Init(), 1);
    g_rounds = 0;
    g_quitAfter = 5;
    Window_SetIdleHook(CountRounds, nullptr);
    i64 start = FakeClock_Now();
    Editor_RunLoop(nullptr);
    EXPECT_EQ(g_rounds, 5);
    // The fake time passed, divided by 16666, must count exactly one frame period per round.
    EXPECT_EQ((FakeClock_Now() - start) / 16666, 5); // five frame periods
    Window_Shutdown();
    *Sys_GetLayers() = saved;
}
