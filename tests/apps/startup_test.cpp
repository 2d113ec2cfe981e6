/*
 * Checks how the programs start and stop. The layer table is filled above the foundation, Sys_Main
 * runs a program's main until a quit event posted on the fake clock arrives, and headless mode is
 * chosen by a flag or by the environment. A run without a display fails with a message. A headless
 * run removes its temporary preferences, while a headless server keeps them under XDG_CONFIG_HOME.
 * The fixture saves the layer table and resets the window globals, the fake clock and the host
 * pump, so each test starts from the same state and leaves nothing behind for the next one.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <map>
#include <string>
#include <unistd.h>

#include "apps/startup.h"
#include "daemon/daemon.h"
#include "editor/editor.h"
#include "foundation/socket.h"
#include "host/prefs.h"
#include "host/pump.h"
#include "render/gfx.h"
#include "render/resources/sources.h"
#include "tests/support/fake_clock.h"
#include "windows/render_pass.h"
#include "windows/window.h"
#include "windows/winsys.h"

namespace {

class StartupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The table is copied by value and written back in TearDown, because App_InstallLayers
        // overwrites its slots.
        saved = *Sys_GetLayers();
        Window_Globals = WINDOWGLOBALS();
        // Every quit below is posted relative to FakeClock_Now, which starts from this fixed
        // value.
        FakeClock_Install(i64(100) * 1000000);
        HostPump_Reset();
    }
    void TearDown() override
    {
        HostPump_Reset();
        FakeClock_Remove();
        *Sys_GetLayers() = saved;
        // App_InstallLayers installs a USB transport (the first test expects it non-null), so it
        // is cleared here for later tests.
        Net_SetUsbTransport(nullptr);
    }
    SYS_LAYERS saved;
};

} // namespace

TEST_F(StartupTest, InstallsTheLayersAboveTheFoundation)
{
    App_InstallLayers();
    SYS_LAYERS* l = Sys_GetLayers();
    EXPECT_EQ(l->windowInit, &Window_Init);
    EXPECT_EQ(l->windowShutdown, &Window_Shutdown);
    EXPECT_EQ(l->renderFrame, &Window_RenderFrame);
    EXPECT_EQ(l->pumpEvents, &Mac_PumpEvents);
    EXPECT_NE(Net_GetUsbTransport(), nullptr);

    // Sys_Init then adds the folder handler before the archive handler.
    SourceHandler* before = Resource_Manager.handlers.last;
    Sys_Init();
    // When the handler list was empty, before is null and the first new handler is the list's
    // first.
    SourceHandler* added = before ? before->next : Resource_Manager.handlers.first;
    ASSERT_NE(added, nullptr);
    EXPECT_NE(dynamic_cast<SourceHandlerDir*>(added), nullptr);
    ASSERT_NE(added->next, nullptr);
    EXPECT_NE(dynamic_cast<SourceHandlerArchive*>(added->next), nullptr);
    // Exactly two handlers were appended, in this order, and nothing after them.
    EXPECT_EQ(added->next->next, nullptr);
}

// Each program's whole start: window system, its loop until a quit event
// arrives from the platform, then shutdown.
// The editor's main is the whole editor now; its run from start to quit is
// checked with its bundle and backend in editor_shell_tests.
TEST_F(StartupTest, EachProgramRunsFromStartToQuit)
{
    // Each entry is a program main; the daemon is the only one run here.
    for (SYS_APPMAIN appMain : {DaemonApp_Main}) {
        App_InstallLayers();
        Sys_SetAppMain(appMain);
        // Only the quit posted next is queued for this program's loop.
        HostPump_Reset();
        i64 start = FakeClock_Now();
        HostPump_Post(HOSTEVENT_QUIT, 0, 0, start + 100000);
        char arg0[] = "tavik";
        char* argv[] = {arg0, nullptr};
        EXPECT_EQ(Sys_Main(1, argv), 0);
        EXPECT_EQ(Window_Globals.root, nullptr); // shut down again
        // The loop returned only after the clock reached the quit's time, so it did not stop
        // early.
        EXPECT_GE(FakeClock_Now(), start + 100000);
        EXPECT_EQ(std::string(Resource_Manager.defaultFontName.text), "tahoma");
    }
}

TEST_F(StartupTest, HeadlessIsAskedByArgumentOrEnvironment)
{
    char a0[] = "tavik", a1[] = "--headless", a2[] = "file.vdml";
    char* argv[] = {a0, a1, a2, nullptr};
    int argc = 3;
    unsetenv("TAVIK_HEADLESS");
    EXPECT_TRUE(App_HeadlessAsked(&argc, argv));
    // The flag is taken out and the rest shifts down: argc 3 becomes 2, "file.vdml" moves to
    // argv[1], and the null terminator moves to argv[2].
    EXPECT_EQ(argc, 2);
    EXPECT_STREQ(argv[1], "file.vdml");
    EXPECT_EQ(argv[2], nullptr);
    // The flag is gone and the variable is unset, so nothing asks for headless now.
    EXPECT_FALSE(App_HeadlessAsked(&argc, argv));
    setenv("TAVIK_HEADLESS", "1", 1);
    EXPECT_TRUE(App_HeadlessAsked(&argc, argv));
    unsetenv("TAVIK_HEADLESS");
}

TEST_F(StartupTest, WithoutADisplayTheProgramSaysSoAndFails)
{
    std::map<std::string, std::string> saved;
    // Each display variable is saved and unset so no display can be found; the loop at the end
    // restores the saved values.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "TAVIK_HEADLESS"}) {
        if (const char* v = getenv(name)) saved[name] = v;
        unsetenv(name);
    }
    char a0[] = "tavik";
    char* argv[] = {a0, nullptr};
    testing::internal::CaptureStderr();
    EXPECT_EQ(App_Run("Tavik Editor", "Editor", true, Editor_Main, 1, argv), 1);
    std::string err = testing::internal::GetCapturedStderr();
    // The message starts with the title passed to App_Run.
    EXPECT_NE(err.find("Tavik Editor: no display"), std::string::npos) << err;
    for (auto& [name, value] : saved) setenv(name.c_str(), value.c_str(), 1);
}

TEST_F(StartupTest, AHeadlessRunQuitsAndLeavesNoPreferencesBehind)
{
    setenv("TAVIK_HEADLESS", "1", 1);
    HostPump_Post(HOSTEVENT_QUIT, 0, 0, FakeClock_Now() + 50000);
    char a0[] = "tavik";
    char* argv[] = {a0, nullptr};
    testing::internal::CaptureStderr();
    EXPECT_EQ(App_Run("Tavik Daemon", "Daemon", false, DaemonApp_Main, 1, argv), 0);
    std::string err = testing::internal::GetCapturedStderr();
    unsetenv("TAVIK_HEADLESS");
    EXPECT_NE(err.find("running headless"), std::string::npos) << err;
    EXPECT_STREQ(Prefs_GetPath(), ""); // the temporary folder is gone
    // Signal handlers set during the run are reset to their defaults so they do not outlive the
    // test.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
}

// Headless, nothing installs a drawing driver: the editor's frames are left
// undrawn instead of calling through empty slots.
TEST_F(StartupTest, TheEditorRunsHeadlessWithoutADrawingDriver)
{
    GFX_DRIVER saved = Gfx_Driver;
    // The driver is zeroed so every drawing slot is empty; only the view scale gets a value.
    Gfx_Driver = GFX_DRIVER{};
    Gfx_Driver.context.viewScale = 1.0f;
    setenv("TAVIK_HEADLESS", "1", 1);
    // The editor takes its bundle from the build's resources.
    setenv("TAVIK_RESOURCES", TAVIK_BUILD_RESOURCES, 1);
    HostPump_Post(HOSTEVENT_QUIT, 0, 0, FakeClock_Now() + 500000);
    char a0[] = "tavik";
    char* argv[] = {a0, nullptr};
    testing::internal::CaptureStderr();
    EXPECT_EQ(App_Run("Tavik Editor", "Editor", false, Editor_Main, 1, argv), 0);
    std::string err = testing::internal::GetCapturedStderr();
    unsetenv("TAVIK_HEADLESS");
    unsetenv("TAVIK_RESOURCES");
    EXPECT_NE(err.find("running headless"), std::string::npos) << err;
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    Gfx_Driver = saved;
}

TEST_F(StartupTest, AHeadlessServerKeepsItsPreferencesInTheConfigurationFolder)
{
    char folder[] = "/tmp/tavik-config-XXXXXX";
    // mkdtemp replaces the X's in place, so folder holds the real name afterwards.
    ASSERT_NE(mkdtemp(folder), nullptr);
    const char* old = getenv("XDG_CONFIG_HOME");
    std::string saved = old ? old : "";
    setenv("XDG_CONFIG_HOME", folder, 1);
    setenv("TAVIK_HEADLESS", "1", 1);
    setenv("TAVIK_MIDI", "memory", 1);
    // Server mode is on only for this run and switched off right after it.
    App_SetServer(true);
    HostPump_Post(HOSTEVENT_QUIT, 0, 0, FakeClock_Now() + 50000);
    char a0[] = "tavik";
    char* argv[] = {a0, nullptr};
    testing::internal::CaptureStderr();
    EXPECT_EQ(App_Run("Tavik Daemon", "Daemon", false, DaemonApp_Main, 1, argv), 0);
    testing::internal::GetCapturedStderr();
    App_SetServer(false);
    unsetenv("TAVIK_HEADLESS");
    unsetenv("TAVIK_MIDI");
    // The connections were saved where the next start finds them.
    EXPECT_EQ(std::string(Prefs_GetPath()), std::string(folder) + "/tavik/tavik-daemon.prefs");
    EXPECT_EQ(access(Prefs_GetPath(), R_OK), 0);
    // XDG_CONFIG_HOME is put back as it was, or unset when it had no value.
    if (old)
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    // The temporary configuration folder is deleted through the shell.
    EXPECT_EQ(system((std::string("rm -rf ") + folder).c_str()), 0);
}
