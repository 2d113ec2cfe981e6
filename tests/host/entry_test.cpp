// Mac_Init: what it installs for a backend with GL contexts and for the
// headless one.
#include <gtest/gtest.h>

#include "host/backend.h"
#include "host/entry.h"
#include "host/oswindow.h"
#include "host/window_frame.h"
#include "render/gfx.h"
#include "render/gl/gles.h"
#include "render/text_hooks.h"

namespace {

class MacInit : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedDriver = Gfx_Driver;
        savedHooks = Text_Hooks;
        Text_Hooks = {};
    }
    void TearDown() override
    {
        Mac_Shutdown();
        Host_SetBackend(nullptr);
        Gfx_Driver = savedDriver;
        Gfx_SetViewportHook(nullptr);
        Text_Hooks = savedHooks;
        Gles_SetScaleFactor(1.0f);
    }
    GFX_DRIVER savedDriver;
    TEXT_HOOKS savedHooks;
};

void NoFill(int, int, int, int, COLOR) {}

} // namespace

TEST_F(MacInit, HeadlessKeepsTheCallersDriverAndInstallsTheTextHooks)
{
    Host_SetBackend(nullptr);
    Gfx_Driver.FillRect = NoFill;
    ASSERT_EQ(Mac_Init(), 1);
    EXPECT_FALSE(Mac_DrawsWithGl());
    EXPECT_EQ(Gfx_Driver.FillRect, &NoFill);
    EXPECT_NE(Text_Hooks.loadFont, nullptr);
    EXPECT_NE(Text_Hooks.readFileBytes, nullptr);
}

// The headless windows with the GL flag set: the driver is installed (it
// needs no context for that) and hears of the main window's backing scale.
TEST_F(MacInit, WithGlWindowsTheDriverIsInstalledAndFollowsTheBackingScale)
{
    HOST_BACKEND gl = *Host_HeadlessBackend();
    gl.drawsWithGl = true;
    Host_SetBackend(&gl);
    Gfx_Driver.FillRect = NoFill;
    ASSERT_EQ(Mac_Init(), 1);
    EXPECT_TRUE(Mac_DrawsWithGl());
    EXPECT_NE(Gfx_Driver.FillRect, &NoFill);
    EXPECT_NE(Gfx_Driver.DrawGlyphRun, nullptr);
    EXPECT_NE(Text_Hooks.loadFont, nullptr);
    EXPECT_NE(Text_Hooks.getScaleFactor, nullptr);
    EXPECT_FLOAT_EQ(Gles_GetScaleFactor(), Mac_GetBackingScale());

    OSWindow* main = Mac_CreateOSWindow(nullptr, "main", 0, 0, 100, 80, nullptr);
    ASSERT_NE(main, nullptr);
    HostWindow_BackingScaleSeen(main, 2.0f);
    EXPECT_FLOAT_EQ(Gles_GetScaleFactor(), 2.0f);
    EXPECT_FLOAT_EQ(Text_GetBackingScale(), 2.0f);
    HostWindow_BackingScaleSeen(main, 1.0f);
    EXPECT_FLOAT_EQ(Gles_GetScaleFactor(), 1.0f);
    Mac_DestroyOSWindow(nullptr, main);
}
