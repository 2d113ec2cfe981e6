// The OS-window calls, forwarded to the installed backend.
#include <algorithm>
#include <vector>

#include "host/headless/headless.h"
#include "host/oswindow.h"

// Null until a backend is installed; it is read on every call, so an installed table takes effect
// from the next call on.
static const HOSTWINDOW_BACKEND* s_backend;

void HostWindow_SetBackend(const HOSTWINDOW_BACKEND* backend) { s_backend = backend; }

// Each forwarded call below goes through here, so a null backend means the headless table. Every
// entry but isOSWindowAreaCovered is called without a check and must be set.
static const HOSTWINDOW_BACKEND* B() { return s_backend ? s_backend : &Host_HeadlessWindows; }

// Creation order: the first is the main OS window.
static std::vector<OSWindow*> s_windows;
// Null until the window system installs its query; the minimum is then 0 by 0.
static void (*s_minimumSize)(WINDOW* owner, int* width, int* height);

// The front of the list is the oldest window, so destroying it makes the next oldest the main OS
// window.
OSWindow* Mac_GetMainOSWindow() { return s_windows.empty() ? nullptr : s_windows.front(); }

int HostWindow_Count() { return int(s_windows.size()); }

// clear keeps the vector's storage, while the swap below also gives it back. Neither destroys a
// window.
void HostWindow_InitList() { s_windows.clear(); }

void HostWindow_ForgetAll() { std::vector<OSWindow*>().swap(s_windows); }

void HostWindow_SetMinimumSizeQuery(void (*query)(WINDOW* owner, int* width, int* height)) { s_minimumSize = query; }

// Zeroed first, so the result is 0 by 0 without a window, owner or query, and wherever the query
// leaves a value untouched.
void HostWindow_GetOwnerMinimumSize(OSWindow* window, int* width, int* height)
{
    *width = *height = 0;
    if (window && window->owner && s_minimumSize) s_minimumSize(window->owner, width, height);
}

// The rectangle is filled for any window, but only the main one answers true. For example, the
// second window moved to (40, 60) fills r with its rectangle and returns false.
bool Mac_OnOSWindowGeometry(OSWindow* window, GFXRECT* r)
{
    if (!window || !r) return false;
    *r = {window->x, window->y, window->width, window->height};
    return window == Mac_GetMainOSWindow();
}

OSWindow* Mac_CreateOSWindow(GFX_DRIVER* gfx, const char* title, int x, int y, int width, int height, WINDOW* owner)
{
    // Only windows the backend actually made are listed; the first to succeed becomes the main OS
    // window.
    OSWindow* w = B()->createOSWindow(gfx, title, x, y, width, height, owner);
    if (w) s_windows.push_back(w);
    return w;
}

void Mac_DestroyOSWindow(GFX_DRIVER* gfx, OSWindow* window)
{
    if (!window) return;
    // Taken off the list before the backend frees it, so the list never holds a freed record.
    // Every copy of the pointer goes, and a window not on the list is still destroyed.
    s_windows.erase(std::remove(s_windows.begin(), s_windows.end(), window), s_windows.end());
    B()->destroyOSWindow(gfx, window);
}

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

bool Mac_IsOSWindowAreaCovered(GFX_DRIVER* gfx, OSWindow* window, const GFXRECT* area)
{
    // The entry is optional: a null entry or a null area answers false without calling the
    // backend.
    return B()->isOSWindowAreaCovered && area && B()->isOSWindowAreaCovered(gfx, window, area);
}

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
