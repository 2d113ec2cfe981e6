// Hit testing: which window lies under a device point.
#include <algorithm>
#include <climits>
#include <cmath>

#include "windows/input.h"
#include "windows/window.h"

static bool InClientArea(WINDOW* w, int x, int y)
{
    // The client rectangle is mapped to device pixels, with left and top floored and right and
    // bottom ceiled, so a partly covered pixel counts. For example, screenX 10, width 5 and scale
    // 1.5 give left 15 and right ceil(22.5) = 23.
    float s = w->scale;
    double left = std::floor(double(w->screenX + w->clientRect.x) * s + w->screenOffsetX);
    double top = std::floor(double(w->screenY + w->clientRect.y) * s + w->screenOffsetY);
    double right = std::ceil(double(i64(w->screenX) + w->clientRect.x + w->clientRect.width) * s + w->screenOffsetX);
    double bottom = std::ceil(double(i64(w->screenY) + w->clientRect.y + w->clientRect.height) * s + w->screenOffsetY);
    return x >= left && x < right && y >= top && y < bottom;
}

static bool InRect(const GFXRECT& r, int x, int y)
{
    // This is a half-open rectangle test in 64-bit arithmetic, so the edges cannot overflow.
    return x >= r.x && i64(x) < i64(r.x) + r.width && y >= r.y && i64(y) < i64(r.y) + r.height;
}

static bool StillChild(WINDOW* child, WINDOW* parent)
{
    // The child counts only while both are live and the child still has this parent.
    return Window_IsWindow(parent) && Window_IsWindow(child) && child->owner == parent;
}

WINDOW* Window_HitTest(WINDOW* window, int x, int y)
{
    // A point outside this window's client area misses it and all its descendants.
    if (!Window_IsWindow(window) || !InClientArea(window, x, y)) return nullptr;
    for (WINDOW* child = window->last; child; child = child->prev) {
        GFXRECT r;
        Window_GetScreenRect(child, &r);
        // Children are tried from last to first; hidden or disabled ones are skipped.
        if (!InRect(r, x, y) || (child->flags & (WINDOW_VISIBLE | WINDOW_DISABLED)) != WINDOW_VISIBLE) continue;
        // The question runs foreign code: a child that answers by destroying
        // or moving windows ends the scan rather than let it walk dead links.
        bool accepts = Window_SendMessage(child, MSG_MOUSE_HIT, 0, 0, 0) >= 0;
        if (!StillChild(child, window)) break;
        // A hit deeper inside the child wins. When the recursion returns the child itself or null,
        // the child's own MSG_MOUSE_HIT answer decides.
        if (child->first) {
            WINDOW* deeper = Window_HitTest(child, x, y);
            if (!StillChild(child, window)) break;
            if (deeper && deeper != child) return deeper;
        }
        // A child that answered below 0 is passed over, but its descendants could still have been
        // hit, and the scan moves on to the siblings beneath.
        if (accepts) return child;
    }
    // When no child takes the point, the window itself is the hit.
    return Window_IsWindow(window) ? window : nullptr;
}

WINDOW* Window_HitTestScreen(int x, int y) { return Window_HitTest(Window_Globals.root, x, y); }

WINDOW* Window_ChildFromPoint(WINDOW* window, int x, int y)
{
    WINDOW* start = window ? window : Window_Globals.root;
    WINDOW* hit = Window_HitTest(start, x, y);
    // Null both when nothing is hit and when only the start window is.
    return hit == start ? nullptr : hit;
}

void Window_GetChildrenBounds(WINDOW* window, GFXRECT* out)
{
    if (!out) return;
    *out = {0, 0, 0, 0};
    if (!Window_IsWindow(window) || !window->first) return;
    // The limits start at the int extremes and widen to cover each child's rect. For example,
    // children (10, 10, 20, 20) and (40, 5, 10, 10) give {10, 5, 40, 25}.
    i64 left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    for (WINDOW* c = window->first; c; c = c->next) {
        left = std::min<i64>(left, c->rect.x);
        top = std::min<i64>(top, c->rect.y);
        right = std::max<i64>(right, i64(c->rect.x) + c->rect.width);
        bottom = std::max<i64>(bottom, i64(c->rect.y) + c->rect.height);
    }
    *out = {i32(left), i32(top), i32(right - left), i32(bottom - top)};
}
