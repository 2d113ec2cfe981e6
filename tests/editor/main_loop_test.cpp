#include <gtest/gtest.h>

#include "daemon/daemon.h"
#include "editor/editor.h"
#include "foundation/start.h"
#include "host/mac.h"
#include "host/pump.h"
#include "windows/modal.h"
#include "windows/window.h"
#include "windows/winsys.h"

namespace {

i64 g_now;
i64 Clock() { return g_now; }
void Wait(i64 until)
{
    if (until > g_now) g_now = until;
}

struct MAIN {
    const char* name;
    SYS_APPMAIN main;
};

void PrintTo(const MAIN& m, std::ostream* os) { *os << m.name; }

class MainLoopTest : public ::testing::TestWithParam<MAIN> {
protected:
    void SetUp() override
    {
        Window_Globals = WINDOWGLOBALS();
        g_now = i64(100) * 1000000;
        Mac_SetClockHook(Clock);
        HostPump_SetWait(Wait);
        HostPump_Reset();
    }
    void TearDown() override
    {
        Window_SetIdleHook(nullptr, nullptr);
        HostPump_Reset();
        HostPump_SetWait(nullptr);
        Mac_SetClockHook(nullptr);
        Sys_SetAppMain(nullptr);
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
TEST_P(MainLoopTest, QuitsAfterNPumps)
{
    ASSERT_EQ(Window_Init(), 1);
    g_rounds = 0;
    g_quitAfter = 5;
    Window_SetIdleHook(CountRounds, nullptr);
    i64 start = g_now;
    EXPECT_EQ(GetParam().main(0, nullptr), 0);
    EXPECT_EQ(g_rounds, 5);
    EXPECT_EQ((g_now - start) / 16666, 5); // five frame periods
    Window_Shutdown();
}

// The whole start: window system, the application's loop until a quit event
// arrives from the platform, then shutdown.
TEST_P(MainLoopTest, RunsFromStartToQuit)
{
    Sys_SetAppMain(GetParam().main);
    HostPump_Post(HOSTEVENT_QUIT, 0, 0, g_now + 100000);
    char arg0[] = "tavik";
    char* argv[] = {arg0, nullptr};
    EXPECT_EQ(Sys_Main(1, argv), 0);
    EXPECT_EQ(Window_Globals.root, nullptr); // shut down again
    EXPECT_GE(g_now, i64(100) * 1000000 + 100000);
}

INSTANTIATE_TEST_SUITE_P(Programs, MainLoopTest,
                         ::testing::Values(MAIN{"Editor", Editor_Main}, MAIN{"Daemon", DaemonApp_Main}),
                         [](const ::testing::TestParamInfo<MAIN>& info) { return std::string(info.param.name); });
