#include <gtest/gtest.h>

#include "apps/startup.h"
#include "daemon/daemon.h"
#include "editor/editor.h"
#include "foundation/socket.h"
#include "host/pump.h"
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
        saved = *Sys_GetLayers();
        Window_Globals = WINDOWGLOBALS();
        FakeClock_Install(i64(100) * 1000000);
        HostPump_Reset();
    }
    void TearDown() override
    {
        HostPump_Reset();
        FakeClock_Remove();
        *Sys_GetLayers() = saved;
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
    SourceHandler* added = before ? before->next : Resource_Manager.handlers.first;
    ASSERT_NE(added, nullptr);
    EXPECT_NE(dynamic_cast<SourceHandlerDir*>(added), nullptr);
    ASSERT_NE(added->next, nullptr);
    EXPECT_NE(dynamic_cast<SourceHandlerArchive*>(added->next), nullptr);
    EXPECT_EQ(added->next->next, nullptr);
}

// Each program's whole start: window system, its loop until a quit event
// arrives from the platform, then shutdown.
TEST_F(StartupTest, EachProgramRunsFromStartToQuit)
{
    for (SYS_APPMAIN appMain : {Editor_Main, DaemonApp_Main}) {
        App_InstallLayers();
        Sys_SetAppMain(appMain);
        HostPump_Reset();
        i64 start = FakeClock_Now();
        HostPump_Post(HOSTEVENT_QUIT, 0, 0, start + 100000);
        char arg0[] = "tavik";
        char* argv[] = {arg0, nullptr};
        EXPECT_EQ(Sys_Main(1, argv), 0);
        EXPECT_EQ(Window_Globals.root, nullptr); // shut down again
        EXPECT_GE(FakeClock_Now(), start + 100000);
        EXPECT_EQ(std::string(Resource_Manager.defaultFontName.text), "tahoma");
    }
}
