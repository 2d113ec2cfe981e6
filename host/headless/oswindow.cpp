// OS windows as plain records: no display is needed, and every request is
// remembered in the record for whoever asks (tests, headless runs).
#include <algorithm>
#include <cstring>

#include "foundation/mem.h"
#include "host/display.h"
#include "host/headless/headless.h"
#include "host/oswindow.h"
#include "render/gfx.h"

MAC_HEADLESS Mac_Headless = {{0, 0, 1920, 1080}, {0, 25, 1920, 1055}, 0, 0, 0, 0, nullptr, nullptr};

static OSWindow* Headless_CreateOSWindow(GFX_DRIVER* gfx, const char* title, int x, int y, int width, int height,
                                         WINDOW* owner)
{
    if (Mac_Headless.createFails) return nullptr;
    OSWindow* w = static_cast<OSWindow*>(Sys_Calloc(1, sizeof(OSWindow)));
    if (!w) return nullptr;
    if (title) {
        size_t n = strnlen(title, sizeof w->title - 1);
        memcpy(w->title, title, n);
    }
    w->x = x;
    w->y = y;
    w->width = width;
    w->height = height;
    w->owner = owner;
    return w;
}

static void Headless_DestroyOSWindow(GFX_DRIVER* gfx, OSWindow* window)
{
    if (Mac_Headless.captured == window) Mac_Headless.captured = nullptr;
    if (Mac_Headless.covered == window) Mac_Headless.covered = nullptr;
    Sys_Free(window);
}

static void Headless_ShowOSWindow(GFX_DRIVER* gfx, OSWindow* window)
{
    if (window) window->frontCount++;
}

static void Headless_RestoreOSWindow(GFX_DRIVER* gfx, OSWindow* window, int visible)
{
    // Hiding a top-level window leaves its platform window alone.
    if (window) window->minimized = 0;
}

static void Headless_MinimizeOSWindow(GFX_DRIVER* gfx, OSWindow* window)
{
    if (window) window->minimized = 1;
}

static void Headless_MoveOSWindow(GFX_DRIVER* gfx, OSWindow* window, int x, int y)
{
    if (!window) return;
    window->x = x;
    window->y = y;
}

static void Headless_ResizeOSWindow(GFX_DRIVER* gfx, OSWindow* window, int width, int height)
{
    if (!window) return;
    window->width = width;
    window->height = height;
    window->resized = 1;
}

static int Headless_BeginOSWindowDrag(GFX_DRIVER* gfx, OSWindow* window)
{
    return window && Mac_Headless.dragStarts ? 1 : 0;
}

static void Headless_SetMouseCapture(GFX_DRIVER* gfx, OSWindow* window) { Mac_Headless.captured = window; }

static bool Headless_IsOSWindowVisible(GFX_DRIVER* gfx, OSWindow* window) { return window && !window->minimized; }

static void Out(const GFXRECT& r, int* x, int* y, int* width, int* height)
{
    if (x) *x = r.x;
    if (y) *y = r.y;
    if (width) *width = r.width;
    if (height) *height = r.height;
}

static void Headless_GetDesktopRect(GFX_DRIVER* gfx, int* x, int* y, int* width, int* height)
{
    // The union of all active displays; the setting without any.
    GFXRECT r;
    if (HostDisplay_Count() < 1) return Out(Mac_Headless.desktop, x, y, width, height);
    Mac_UpdateDesktopRect();
    if (!HostDisplay_GetDesktopRect(&r)) r = Mac_Headless.desktop;
    Out(r, x, y, width, height);
}

// The display showing the largest part of the window, else the main one.
static bool WindowDisplay(OSWindow* window, HOSTDISPLAY* out)
{
    if (!window) return false;
    int n = HostDisplay_Count();
    i64 best = -1;
    for (int i = 0; i < n; i++) {
        HOSTDISPLAY d;
        if (!HostDisplay_Get(i, &d)) continue;
        i64 w = std::min<i64>(i64(d.x) + d.width, i64(window->x) + window->width) - std::max<i64>(d.x, window->x);
        i64 h = std::min<i64>(i64(d.y) + d.height, i64(window->y) + window->height) - std::max<i64>(d.y, window->y);
        i64 area = w > 0 && h > 0 ? w * h : 0;
        if (area > best) {
            best = area;
            *out = d;
        }
    }
    return best >= 0;
}

static void Headless_GetOSWindowScreenRect(GFX_DRIVER* gfx, OSWindow* window, int* x, int* y, int* width, int* height)
{
    HOSTDISPLAY d;
    if (WindowDisplay(window, &d))
        Out({d.x, d.y, d.width, d.height}, x, y, width, height);
    else
        Out(window ? Mac_Headless.desktop : GFXRECT{}, x, y, width, height);
}

static void Headless_GetOSWindowWorkArea(GFX_DRIVER* gfx, OSWindow* window, int* x, int* y, int* width, int* height)
{
    HOSTDISPLAY d;
    if (WindowDisplay(window, &d))
        Out({d.visibleX, d.visibleY, d.visibleWidth, d.visibleHeight}, x, y, width, height);
    else
        Out(window ? Mac_Headless.workArea : GFXRECT{}, x, y, width, height);
}

static void Headless_SetCursorShape(int shape)
{
    if (shape >= 0 && shape <= CURSOR_SHAPE_BUSY) Mac_Headless.cursorShape = shape;
}

static bool Headless_OSWindowMayRender(GFX_DRIVER* gfx, OSWindow* window)
{
    // A headless program draws nothing unless a driver was installed (a
    // test's recording driver): its frames have nowhere to go.
    if (!window || !gfx->FillRect) return false;
    if (!Mac_Headless.leftButtonActive) {
        window->resized = 0;
        return true;
    }
    return !window->resized;
}

static bool Headless_MakeOSWindowCurrent(GFX_DRIVER* gfx, OSWindow* window) { return window != nullptr; }

static int Headless_BeginOSWindowRender(GFX_DRIVER* gfx, OSWindow* window)
{
    if (!window) return 0;
    GFXCONTEXT& c = gfx->context;
    c.surfaceWidth = c.osWindowWidth = window->width;
    c.surfaceHeight = c.osWindowHeight = window->height;
    Gfx_SetOrigin(gfx, 0, 0);
    Gfx_SetClipRect(gfx, {0, 0, window->width, window->height});
    return 1;
}

static void Headless_EndOSWindowRender(GFX_DRIVER* gfx) {}

static void Headless_PresentOSWindow(GFX_DRIVER* gfx, OSWindow* window, const GFXRECT* rects, int count)
{
    if (!window || window->width < 1 || window->height < 1) return;
    window->presentCount++;
    window->presentRectCount = count;
    for (int i = 0; i < count && i < 8; i++) window->presentRects[i] = rects[i];
    window->presented = 1;
}

static bool Headless_IsOSWindowAreaCovered(GFX_DRIVER*, OSWindow* window, const GFXRECT*)
{
    return window && (window->minimized || window == Mac_Headless.covered);
}

const HOSTWINDOW_BACKEND Host_HeadlessWindows = {
    Headless_CreateOSWindow,      Headless_DestroyOSWindow,       Headless_ShowOSWindow,
    Headless_RestoreOSWindow,     Headless_MinimizeOSWindow,      Headless_MoveOSWindow,
    Headless_ResizeOSWindow,      Headless_BeginOSWindowDrag,     Headless_SetMouseCapture,
    Headless_IsOSWindowVisible,   Headless_GetDesktopRect,        Headless_GetOSWindowScreenRect,
    Headless_GetOSWindowWorkArea, Headless_SetCursorShape,        Headless_OSWindowMayRender,
    Headless_MakeOSWindowCurrent, Headless_BeginOSWindowRender,   Headless_EndOSWindowRender,
    Headless_PresentOSWindow,     Headless_IsOSWindowAreaCovered,
};
