/*
 * Tests the startup entry points Sys_Main, Sys_Init, Sys_Pump and Sys_DoEvents by replacing every
 * SYS_LAYERS hook with a fake that appends a line to a shared log. Each test then compares that
 * log with the expected order of calls. The fixture swaps the table and installs a fake clock
 * before each test, and restores both afterwards. The pump fake moves that clock forward, which is
 * what lets Sys_DoEvents reach its time limit.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/ffs.h"
#include "foundation/start.h"
#include "foundation/vfs.h"
#include "foundation/clock.h"
#include "foundation/math_tables.h"
#include "tests/support/fake_clock.h"

namespace {

std::vector<std::string> g_log;
// Return value of the fake Init; a test sets it to 0 to make startup fail.
int g_initResult = 1;

void AddSources() { g_log.push_back("sources"); }
std::string g_fontName;
void SetFontName(const char* name) { g_fontName = name; }

// The logged font name and table entry prove both were set up before Init ran.
int Init()
{
    // The circle table and the font name come before the window system.
    g_log.push_back(std::string("init ") + g_fontName + " " + std::to_string(Math_CircleTable[2048]));
    return g_initResult;
}
void Shutdown() { g_log.push_back("shutdown"); }
int AppMain(int argc, char** argv)
{
    // The trigonometric and reciprocal tables are ready for the application.
    g_log.push_back("main " + std::to_string(argc) + " " + std::to_string(Math_SinTable[1024]) + " " +
                    std::to_string(Math_RecipTable[4]));
    return 7;
}
void FsRegister() { g_log.push_back("fs on"); }
void FsUnregister() { g_log.push_back("fs off"); }
void FsPoll() { g_log.push_back("fs poll"); }
int g_pumpResult = 1;
// Reference into the fake clock, so Pump can move time forward directly.
i64& g_now = FakeClock_Now();
int Pump()
{
    g_log.push_back("pump");
    g_now += 10000;
    return g_pumpResult;
}
void Render(int force) { g_log.push_back("frame " + std::to_string(force)); }

class StartTest : public ::testing::Test {
protected:
    // Keeps the real layer table so TearDown can restore it and the default-layer test can
    // reinstall it.
    void SetUp() override
    {
        saved = *Sys_GetLayers();
        *Sys_GetLayers() = {Init,         Shutdown, Render,     Pump,        FsRegister,
                            FsUnregister, FsPoll,   AddSources, SetFontName, AppMain};
        g_log.clear();
        g_initResult = 1;
        g_pumpResult = 1;
        g_fontName.clear();
        FakeClock_Install(0);
    }
    void TearDown() override
    {
        *Sys_GetLayers() = saved;
        FakeClock_Remove();
    }
    SYS_LAYERS saved;
};

using Lines = std::vector<std::string>;

} // namespace

TEST_F(StartTest, MainStartsInOrderAndShutsDown)
{
    char arg0[] = "tavik", arg1[] = "project.tvk";
    char* argv[] = {arg0, arg1, nullptr};
    EXPECT_EQ(Sys_Main(2, argv), 7);
    // The expected order is the main, then unregistering the file system, then Shutdown; AppMain's
    // 7 becomes Sys_Main's result, and no frame or 'fs on' line is expected.
    EXPECT_EQ(g_log, (Lines{"init tahoma 4096", "main 2 1.000000 0.250000", "fs off", "shutdown"}));
}

TEST_F(StartTest, NothingRunsAfterTheWindowSystemFailsToStart)
{
    g_initResult = 0;
    EXPECT_EQ(Sys_Main(0, nullptr), 1);
    ASSERT_EQ(g_log.size(), 1u);
    // Only the init line appears, so nothing runs after a failed Init, not even Shutdown.
    EXPECT_EQ(g_log[0].rfind("init", 0), 0u);
}

TEST_F(StartTest, InitRegistersTheFileSystemThenTheResourceSources)
{
    Sys_Init();
    EXPECT_EQ(g_log, (Lines{"fs on", "sources"}));
}

// Without the program's layers nothing above the foundation is called: the
// main cannot start and every step reports quit.
TEST_F(StartTest, WithoutInstalledLayersMainDoesNotStartAndPumpQuits)
{
    // Value-initialised, so every hook except appMain is null.
    SYS_LAYERS bare = {};
    bare.appMain = AppMain;
    *Sys_GetLayers() = bare;
    EXPECT_EQ(Sys_Main(0, nullptr), 1);
    EXPECT_EQ(Sys_Pump(), 0);
    Sys_Init();
    EXPECT_TRUE(g_log.empty());
}

TEST_F(StartTest, DefaultLayersUseTheFlashFileSystem)
{
    *Sys_GetLayers() = saved;
    EXPECT_EQ(Sys_GetLayers()->fileSystemUnregister, &Ffs_Unregister);
    EXPECT_EQ(Sys_GetLayers()->fileSystemPoll, &Vfs_PollAll);
}

TEST_F(StartTest, PumpStepsInOrderAndKeepsTheEventResult)
{
    EXPECT_EQ(Sys_Pump(), 1);
    g_pumpResult = 0;
    EXPECT_EQ(Sys_Pump(), 0);
    EXPECT_EQ(g_log, (Lines{"pump", "fs poll", "frame 0", "pump", "fs poll", "frame 0"}));
}

TEST_F(StartTest, DoEventsRunsForTheGivenTime)
{
    // Each pump adds 10 ms: pumps start at 0, 10, 20 and 30 ms, and after the fourth the clock
    // reads 40, past 35.
    Sys_DoEvents(35); // 10 ms per step
    int pumps = 0;
    for (const std::string& l : g_log) pumps += l == "pump";
    EXPECT_EQ(pumps, 4);
    g_log.clear();
    g_pumpResult = 0;
    // A pump that returns 0 ends the loop after one step, although 1000 ms remain.
    Sys_DoEvents(1000);
    EXPECT_EQ(g_log, (Lines{"pump", "fs poll", "frame 0"}));
}
