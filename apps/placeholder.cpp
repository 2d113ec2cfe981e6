// The placeholder main frame.
#include <cstdio>

#include "apps/placeholder.h"
#include "foundation/start.h"
#include "host/oswindow.h"
#include "host/pump.h"
#include "host/sdl2/sdl2.h"
#include "host/window_frame.h"
#include "windows/window_msg.h"

static int (*s_appMain)(int, char**);
static const char* s_programName = "";
static OSWindow* s_frame;
static HOSTPUMP_DISPATCH s_next;
static void (*s_renderNext)(int force);

static void Dispatch(int code, long p1, long p2)
{
    if (code == MSG_CLOSE) {
        Mac_SaveWindowFrame(s_frame);
        Mac_RequestQuit();
        return;
    }
    if (s_next) s_next(code, p1, p2);
}

static void Render(int force)
{
    if (s_renderNext) s_renderNext(force);
    if (!s_frame) return;
    Sdl2_ClearWindow(s_frame, 0.16f, 0.36f, 0.52f);
    Mac_PresentOSWindow(nullptr, s_frame, nullptr, 0);
}

void Placeholder_SetAppMain(int (*appMain)(int, char**), const char* programName)
{
    s_appMain = appMain;
    s_programName = programName ? programName : "";
}

int Placeholder_Main(int argc, char** argv)
{
    WINDOWLAYOUT frame;
    if (Mac_GetInitialWindowFrame(&frame, 0, 0, 600, 360)) {
        s_frame = Mac_CreateOSWindow(nullptr, s_programName, frame.x, frame.y, frame.width, frame.height, nullptr);
        if (s_frame)
            fprintf(stderr,
                    "%s: the window shows a placeholder frame (%dx%d at %d,%d) until the editor's shell draws "
                    "itself; close it or press Ctrl+Q to quit.\n",
                    s_programName, frame.width, frame.height, frame.x, frame.y);
    }
    s_next = HostPump_GetDispatch();
    HostPump_SetDispatch(Dispatch);
    SYS_LAYERS* layers = Sys_GetLayers();
    s_renderNext = layers->renderFrame;
    layers->renderFrame = Render;
    int result = s_appMain ? s_appMain(argc, argv) : 0;
    layers->renderFrame = s_renderNext;
    HostPump_SetDispatch(s_next);
    Mac_DestroyOSWindow(nullptr, s_frame);
    s_frame = nullptr;
    return result;
}
