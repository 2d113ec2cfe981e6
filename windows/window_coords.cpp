// Screen transforms of windows and conversions between window points and
// device pixels. A point p of a window lies at device pixel
// (screen position + p) x scale + offset.
//
// Rectangles from outside are held to WINDOW_COORD_LIMIT where they enter;
// the sums here are still made in 64 bits and every conversion saturates, so
// a rectangle at the int limits (set by code) gives the nearest coordinates
// instead of undefined behaviour.
#include <cmath>

#include "foundation/numeric.h"
#include "host/oswindow.h"
#include "windows/window.h"

static int RoundAway(float v) { return Mac_TruncToI32(double(v + (v < 0 ? -0.5f : 0.5f))); }

i32 Window_SaturateCoord(i64 v) { return v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : i32(v); }

// The float value of an int sum, as the 32-bit sum converts when it fits.
static float Sum(i64 a, i64 b) { return float(a + b); }

static void UpdateTransform(WINDOW* w)
{
    WINDOW* p = w->owner;
    if (!p || p == Window_Globals.root) {
        w->scale = 1.0f;
        w->screenOffsetX = w->screenOffsetY = 0;
        w->screenX = w->rect.x;
        w->screenY = w->rect.y;
    } else {
        float z = p->zoom > 0 ? p->zoom : 1.0f;
        w->scale = p->scale * z;
        float sx = float(p->scrollX), sy = float(p->scrollY);
        int rx = RoundAway(sx / z), ry = RoundAway(sy / z);
        i32 bx = Window_SaturateCoord(i64(p->clientRect.x) + p->screenX),
            by = Window_SaturateCoord(i64(p->clientRect.y) + p->screenY);
        w->screenX = Window_SaturateCoord(i64(w->rect.x) + bx - rx);
        w->screenY = Window_SaturateCoord(i64(w->rect.y) + by - ry);
        w->screenOffsetX = float(bx) * p->scale + p->screenOffsetX - p->scale * sx - w->scale * Sum(bx, -i64(rx));
        w->screenOffsetY = float(by) * p->scale + p->screenOffsetY - p->scale * sy - w->scale * Sum(by, -i64(ry));
    }
    for (WINDOW* c = w->first; c; c = c->next) UpdateTransform(c);
}

void Window_UpdateScreenTransform(WINDOW* window)
{
    if (Window_IsWindow(window)) UpdateTransform(window);
}

int Window_GetScreenX(WINDOW* window) { return Window_IsWindow(window) ? window->screenX : 0; }

int Window_GetScreenY(WINDOW* window) { return Window_IsWindow(window) ? window->screenY : 0; }

void Window_ClientToScreen(WINDOW* window, int x, int y, int* outX, int* outY)
{
    if (Window_IsWindow(window)) {
        x = RoundAway(Sum(window->screenX, x) * window->scale + window->screenOffsetX);
        y = RoundAway(Sum(window->screenY, y) * window->scale + window->screenOffsetY);
    }
    if (outX) *outX = x;
    if (outY) *outY = y;
}

void Window_ScreenToClient(WINDOW* window, int x, int y, int* outX, int* outY)
{
    if (Window_IsWindow(window)) {
        float vx = float(x), vy = float(y);
        if (window->scale > 0) {
            vx = (float(x) - window->screenOffsetX) / window->scale;
            vy = (float(y) - window->screenOffsetY) / window->scale;
        }
        x = RoundAway(vx - float(window->screenX));
        y = RoundAway(vy - float(window->screenY));
    }
    if (outX) *outX = x;
    if (outY) *outY = y;
}

void Window_GetScreenRect(WINDOW* window, WINDOWRECT* out)
{
    if (!out) return;
    if (!Window_IsWindow(window)) {
        *out = {};
        return;
    }
    float s = window->scale, ox = window->screenOffsetX, oy = window->screenOffsetY;
    i32 left = Mac_TruncToI32(std::floor(float(window->screenX) * s + ox));
    i32 top = Mac_TruncToI32(std::floor(float(window->screenY) * s + oy));
    i32 right = Mac_TruncToI32(std::ceil(Sum(window->screenX, window->rect.width) * s + ox));
    i32 bottom = Mac_TruncToI32(std::ceil(Sum(window->screenY, window->rect.height) * s + oy));
    *out = {left, top, Window_SaturateCoord(i64(right) - left), Window_SaturateCoord(i64(bottom) - top)};
}

float Window_GetScreenScale(WINDOW* window)
{
    if (!Window_IsWindow(window) || window->scale == 0) return 1.0f;
    return window->scale;
}

WINDOWRECT Window_GetDisplayBounds()
{
    WINDOWRECT r = {};
    Mac_GetDesktopRect(&Gfx_Driver, &r.x, &r.y, &r.width, &r.height);
    return r;
}

// The top-level window holding a window, null when its chain does not reach the root.
static WINDOW* TopLevel(WINDOW* window)
{
    WINDOW* root = Window_Globals.root;
    if (!root || !Window_IsWindow(window)) return nullptr;
    WINDOW* w = window;
    while (w->owner && w->owner != root) w = w->owner;
    return w->owner == root ? w : nullptr;
}

OSWindow* Window_GetOSWindow(WINDOW* window)
{
    WINDOW* top = TopLevel(window);
    return top ? top->osWindow : nullptr;
}

WINDOWRECT Window_GetOSWindowFrame(WINDOW* window)
{
    WINDOWRECT r = {};
    WINDOW* top = TopLevel(window);
    if (top && top->osWindow) Mac_GetOSWindowScreenRect(&Gfx_Driver, top->osWindow, &r.x, &r.y, &r.width, &r.height);
    return r;
}

WINDOWRECT Window_GetOSWindowContentRect(WINDOW* window)
{
    WINDOWRECT r = {};
    WINDOW* top = TopLevel(window);
    if (top && top->osWindow) Mac_GetOSWindowWorkArea(&Gfx_Driver, top->osWindow, &r.x, &r.y, &r.width, &r.height);
    return r;
}
