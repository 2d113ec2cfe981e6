// Platform start-up.
#include "host/entry.h"

#include "foundation/clock.h"
#include "foundation/log.h"
#include "host/backend.h"
#include "host/display.h"
#include "host/bundle_fonts.h"
#include "host/oswindow.h"
#include "host/status.h"
#include "host/window_frame.h"
#include "render/gl/gles.h"

static bool s_drawsWithGl;

// A window on a display of another scale: the driver draws at it from the
// next frame on.
static void BackingScaleChanged(float scale) { Gles_SetScaleFactor(scale); }

int Mac_Init()
{
    HostStatus_Init();
    Mac_SetCursorShape(0);
    Mac_InitBackingScale();
    Mac_InitClock();
    Mac_UpdateDesktopRect();
    // Headless windows have no GL context: their frames go to whatever
    // driver the caller installed (none, or a test's recording driver).
    s_drawsWithGl = false;
    if (Host_GetBackend()->drawsWithGl) {
        if (!Gles_InstallDriver(Mac_GetBackingScale())) {
            Mac_Log("the OpenGL drawing driver could not be installed\n");
            return 0;
        }
        HostWindow_SetBackingScaleHook(BackingScaleChanged);
        s_drawsWithGl = true;
    }
    Mac_InstallTextHooks();
    return 1;
}

bool Mac_DrawsWithGl() { return s_drawsWithGl; }

void Mac_Shutdown()
{
    if (s_drawsWithGl) HostWindow_SetBackingScaleHook(nullptr);
    s_drawsWithGl = false;
}

int Mac_CheckStart(void*, int, char**, u32) { return 1; }

void Mac_BringToFront()
{
    if (OSWindow* main = Mac_GetMainOSWindow()) Mac_ShowOSWindow(nullptr, main);
}
