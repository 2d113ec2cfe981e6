// The OS-window calls, forwarded to the installed backend.
#include "host/headless/headless.h"
#include "host/oswindow.h"

static const HOSTWINDOW_BACKEND* s_backend;

void HostWindow_SetBackend(const HOSTWINDOW_BACKEND* backend) { s_backend = backend; }

static const HOSTWINDOW_BACKEND* B() { return s_backend ? s_backend : &Host_HeadlessWindows; }

OSWindow* Mac_CreateOSWindow(GFX_DRIVER* gfx, const char* title, int x, int y, int width, int height, WINDOW* owner)
{
    return B()->createOSWindow(gfx, title, x, y, width, height, owner);
}

void Mac_DestroyOSWindow(GFX_DRIVER* gfx, OSWindow* window) { B()->destroyOSWindow(gfx, window); }

void Mac_ShowOSWindow(GFX_DRIVER* gfx, OSWindow* window) { B()->showOSWindow(gfx, window); }

void Mac_RestoreOSWindow(GFX_DRIVER* gfx, OSWindow* window, int visible) { B()->restoreOSWindow(gfx, window, visible); }

void Mac_MinimizeOSWindow(GFX_DRIVER* gfx, OSWindow* window) { B()->minimizeOSWindow(gfx, window); }

void Mac_MoveOSWindow(GFX_DRIVER* gfx, OSWindow* window, int x, int y) { B()->moveOSWindow(gfx, window, x, y); }

void Mac_ResizeOSWindow(GFX_DRIVER* gfx, OSWindow* window, int width, int height)
{
    B()->resizeOSWindow(gfx, window, width, height);
}

int Mac_BeginOSWindowDrag(GFX_DRIVER* gfx, OSWindow* window) { return B()->beginOSWindowDrag(gfx, window); }

void Mac_SetMouseCapture(GFX_DRIVER* gfx, OSWindow* window) { B()->setMouseCapture(gfx, window); }

bool Mac_IsOSWindowVisible(GFX_DRIVER* gfx, OSWindow* window) { return B()->isOSWindowVisible(gfx, window); }

void Mac_GetDesktopRect(GFX_DRIVER* gfx, int* x, int* y, int* width, int* height)
{
    B()->getDesktopRect(gfx, x, y, width, height);
}

void Mac_GetOSWindowScreenRect(GFX_DRIVER* gfx, OSWindow* window, int* x, int* y, int* width, int* height)
{
    B()->getOSWindowScreenRect(gfx, window, x, y, width, height);
}

void Mac_GetOSWindowWorkArea(GFX_DRIVER* gfx, OSWindow* window, int* x, int* y, int* width, int* height)
{
    B()->getOSWindowWorkArea(gfx, window, x, y, width, height);
}

void Mac_SetCursorShape(int shape) { B()->setCursorShape(shape); }

bool Mac_OSWindowMayRender(GFX_DRIVER* gfx, OSWindow* window) { return B()->oSWindowMayRender(gfx, window); }

bool Mac_MakeOSWindowCurrent(GFX_DRIVER* gfx, OSWindow* window) { return B()->makeOSWindowCurrent(gfx, window); }

int Mac_BeginOSWindowRender(GFX_DRIVER* gfx, OSWindow* window) { return B()->beginOSWindowRender(gfx, window); }

void Mac_EndOSWindowRender(GFX_DRIVER* gfx) { B()->endOSWindowRender(gfx); }

void Mac_PresentOSWindow(GFX_DRIVER* gfx, OSWindow* window, const GFXRECT* rects, int count)
{
    B()->presentOSWindow(gfx, window, rects, count);
}
