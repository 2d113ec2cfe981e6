// OS windows as plain records: no display is needed, and every request is
// remembered in the record for whoever asks (tests, headless runs).
#include <algorithm>
#include <cstring>

#include "foundation/mem.h"
#include "host/oswindow.h"

// The desktop is 1920 by 1080, and the work area starts 25 pixels down and is 1055 high, so both
// end at 1080. covered gets no initializer and so starts null.
MAC_HEADLESS Mac_Headless = {{0, 0, 1920, 1080}, {0, 25, 1920, 1055}, 0, 0, 0, 0, nullptr};

OSWindow* Mac_CreateOSWindow(GFX_DRIVER* gfx, const char* title, int x, int y, int width, int height, WINDOW* owner)
{
    // Lets a test make creation fail on demand.
    if (Mac_Headless.createFails) return nullptr;
    OSWindow* w = static_cast<OSWindow*>(Sys_Calloc(1, sizeof(OSWindow)));
    if (!w) return nullptr;
    if (title) {
        // The length is capped at 255, so a 300-byte title keeps its first 255 bytes. memcpy
        // writes no terminator, so the title relies on the record's remaining bytes being zero.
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

void Mac_DestroyOSWindow(GFX_DRIVER* gfx, OSWindow* window)
{
    // Released before the record is freed, so captured never points at a freed window.
    if (Mac_Headless.captured == window) Mac_Headless.captured = nullptr;
    Sys_Free(window);
}

void Mac_ShowOSWindow(GFX_DRIVER* gfx, OSWindow* window)
{
    // Showing only counts a bring-to-front; it does not change the minimized flag.
    if (window) window->frontCount++;
}

void Mac_RestoreOSWindow(GFX_DRIVER* gfx, OSWindow* window, int visible)
{
    // Hiding a top-level window leaves its platform window alone.
    if (window) window->minimized = 0;
}

void Mac_MinimizeOSWindow(GFX_DRIVER* gfx, OSWindow* window)
{
    if (window) window->minimized = 1;
}

void Mac_MoveOSWindow(GFX_DRIVER* gfx, OSWindow* window, int x, int y)
{
    if (!window) return;
    window->x = x;
    window->y = y;
}

void Mac_ResizeOSWindow(GFX_DRIVER* gfx, OSWindow* window, int width, int height)
{
    if (!window) return;
    window->width = width;
    window->height = height;
    // The flag stays set until Mac_OSWindowMayRender clears it.
    window->resized = 1;
}

int Mac_BeginOSWindowDrag(GFX_DRIVER* gfx, OSWindow* window)
{
    return window && Mac_Headless.dragStarts ? 1 : 0;
}

void Mac_SetMouseCapture(GFX_DRIVER* gfx, OSWindow* window)
{
    Mac_Headless.captured = window;
}

bool Mac_IsOSWindowVisible(GFX_DRIVER* gfx, OSWindow* window)
{
    return window && !window->minimized;
}

static void Out(const GFXRECT& r, int* x, int* y, int* width, int* height)
{
    if (x) *x = r.x;
    if (y) *y = r.y;
    if (width) *width = r.width;
    if (height) *height = r.height;
}

void Mac_GetDesktopRect(GFX_DRIVER* gfx, int* x, int* y, int* width, int* height)
{
    Out(Mac_Headless.desktop, x, y, width, height);
}

void Mac_GetOSWindowScreenRect(GFX_DRIVER* gfx, OSWindow* window, int* x, int* y, int* width, int* height)
{
    // Any window's screen rectangle is the whole desktop; a null window gives all zeros.
    Out(window ? Mac_Headless.desktop : GFXRECT{}, x, y, width, height);
}

void Mac_GetOSWindowWorkArea(GFX_DRIVER* gfx, OSWindow* window, int* x, int* y, int* width, int* height)
{
    Out(window ? Mac_Headless.workArea : GFXRECT{}, x, y, width, height);
}

void Mac_SetCursorShape(int shape)
{
    // Shapes outside 0..7, CURSOR_SHAPE_BUSY among them, are ignored, and the last accepted shape
    // is kept.
    if (shape >= 0 && shape <= 7) Mac_Headless.cursorShape = shape;
}

bool Mac_OSWindowMayRender(GFX_DRIVER* gfx, OSWindow* window)
{
    if (!window) return false;
    // With the left button not active, a pending resize is cleared and rendering goes ahead. While
    // it is active, a resized window refuses to render until a call made after the button is
    // released clears the flag.
    if (!Mac_Headless.leftButtonActive) {
        window->resized = 0;
        return true;
    }
    return !window->resized;
}

bool Mac_MakeOSWindowCurrent(GFX_DRIVER* gfx, OSWindow* window)
{
    return window != nullptr;
}

int Mac_BeginOSWindowRender(GFX_DRIVER* gfx, OSWindow* window)
{
    if (!window) return 0;
    // The surface and the OS window size both take the window's size, with the origin at the top
    // left and the clip covering the whole window.
    GFXCONTEXT& c = gfx->context;
    c.surfaceWidth = c.osWindowWidth = window->width;
    c.surfaceHeight = c.osWindowHeight = window->height;
    Gfx_SetOrigin(gfx, 0, 0);
    Gfx_SetClipRect(gfx, {0, 0, window->width, window->height});
    return 1;
}

void Mac_EndOSWindowRender(GFX_DRIVER* gfx) {}

void Mac_PresentOSWindow(GFX_DRIVER* gfx, OSWindow* window, const GFXRECT* rects, int count)
{
    // A window with no area is not counted. The rectangles are not recorded here, so presentRects
    // and presentRectCount keep their values.
    if (!window || window->width < 1 || window->height < 1) return;
    window->presentCount++;
    window->presented = 1;
}

void Mac_SetViewport(GFX_DRIVER* gfx, GFXRECT rect)
{
    GFXCONTEXT& c = gfx->context;
    // The rectangle is moved by the origin and cut to the clip, with sums in 64 bits so they
    // cannot overflow. For example, rect {10,10,100,100} with origin (5,5) and clip {0,0,50,50}
    // gives {15,15,35,35}, and a rectangle outside the clip gives zero width and height.
    i64 left = std::max<i64>(i64(rect.x) + c.originX, c.clip.x);
    i64 top = std::max<i64>(i64(rect.y) + c.originY, c.clip.y);
    i64 right = std::min<i64>(i64(rect.x) + c.originX + rect.width, i64(c.clip.x) + c.clip.width);
    i64 bottom = std::min<i64>(i64(rect.y) + c.originY + rect.height, i64(c.clip.y) + c.clip.height);
    c.scissor = {i32(left), i32(top), i32(std::max<i64>(right - left, 0)), i32(std::max<i64>(bottom - top, 0))};
}
