// Regions (lists of rectangles) and device-to-window conversion, shared by the
// background fill and the render pass.
#include <algorithm>
#include <cmath>

#include "windows/render_geometry.h"
#include "windows/window.h"

// Edges are summed in i64 so that x + width cannot overflow int; rectangles that only touch do not
// overlap.
static bool Overlaps(const WINDOWRECT& a, const WINDOWRECT& b)
{
    return i64(a.x) < i64(b.x) + b.width && i64(b.x) < i64(a.x) + a.width && i64(a.y) < i64(b.y) + b.height &&
           i64(b.y) < i64(a.y) + a.height;
}

int Region_Subtract(WINDOWRECT* rects, int count, int capacity, WINDOWRECT cut)
{
    if (!rects || count <= 0 || count >= capacity) return count;
    // Rectangles [0, end) are still to be examined; pieces added by this call
    // collect behind them and are never examined again.
    int end = count;
    int i = 0;
    while (i < end) {
        WINDOWRECT r = rects[i];
        if (!Overlaps(r, cut)) {
            i++;
            continue;
        }
        // Swap removal: the last unexamined rectangle fills slot i and the last rectangle overall
        // fills slot end - 1. Added pieces stay behind end, and i is not advanced, so the moved
        // rectangle is examined next.
        rects[i] = rects[end - 1];
        rects[end - 1] = rects[count - 1];
        end--;
        count--;
        i64 rRight = i64(r.x) + r.width, rBottom = i64(r.y) + r.height;
        i64 cRight = i64(cut.x) + cut.width, cBottom = i64(cut.y) + cut.height;
        // The left and right pieces span only the vertical overlap band, so the four pieces never
        // overlap. For example, r {0,0,10,10} minus cut {4,4,2,2} gives {0,0,10,4}, {0,4,4,2},
        // {6,4,4,2} and {0,6,10,4}, with an area of 96.
        i64 top = std::max<i64>(r.y, cut.y), bottom = std::min<i64>(rBottom, cBottom);
        WINDOWRECT parts[4];
        int n = 0;
        if (cut.y > r.y) parts[n++] = {r.x, r.y, r.width, i32(cut.y - r.y)};
        if (cut.x > r.x) parts[n++] = {r.x, i32(top), i32(cut.x - r.x), i32(bottom - top)};
        if (cRight < rRight) parts[n++] = {i32(cRight), i32(top), i32(rRight - cRight), i32(bottom - top)};
        if (cBottom < rBottom) parts[n++] = {r.x, i32(cBottom), r.width, i32(rBottom - cBottom)};
        // Pieces that do not fit in capacity are dropped.
        for (int k = 0; k < n && count < capacity; k++) rects[count++] = parts[k];
    }
    return count;
}

WINDOWRECT Window_ScreenRectToLocal(WINDOW* window, WINDOWRECT rect)
{
    // A pointer that is not a window gets the rectangle back unchanged.
    if (!Window_IsWindow(window)) return rect;
    float s = window->scale;
    float left = float(rect.x), top = float(rect.y);
    float right = float(i64(rect.x) + rect.width), bottom = float(i64(rect.y) + rect.height);
    // The screen offset and scale are undone, then floor and ceil widen the result to whole
    // pixels. For example, with scale 2 and offset 0, screen x 5 to 9 becomes 2.5 to 4.5, then 2
    // to 5, before screenX is subtracted. A scale of 0 or less skips the division.
    if (s > 0) {
        left = (left - window->screenOffsetX) / s;
        top = (top - window->screenOffsetY) / s;
        right = (right - window->screenOffsetX) / s;
        bottom = (bottom - window->screenOffsetY) / s;
    }
    int l = int(std::floor(left)) - window->screenX;
    int t = int(std::floor(top)) - window->screenY;
    int r = int(std::ceil(right)) - window->screenX;
    int b = int(std::ceil(bottom)) - window->screenY;
    return {l, t, r - l, b - t};
}

// Only visible, non-transparent windows hide what lies beneath them.
static bool Covers(const WINDOW* w) { return (w->flags & WINDOW_VISIBLE) && !(w->flags & WINDOW_TRANSPARENT); }

int Window_VisibleRegion(WINDOW* window, WINDOWRECT area, WINDOWRECT* region, int capacity)
{
    if (!region || capacity < 1) return 0;
    region[0] = area;
    int count = 1;
    // Opaque children hide part of the window.
    for (WINDOW* c = window->first; c; c = c->next) {
        if (!Covers(c)) continue;
        WINDOWRECT r;
        Window_GetScreenRect(c, &r);
        // A child's rectangle is clipped to the client rectangle before it is cut out.
        r = render_detail::Intersect(Window_ScreenRectToLocal(window, r), window->clientRect);
        if (r.width > 0 && r.height > 0) count = Region_Subtract(region, count, capacity, r);
    }
    // So do opaque windows above it and above each ancestor, up to the layer being painted.
    for (WINDOW* w = window; w && w != Window_Globals.layerWindow; w = w->owner) {
        // Later siblings come after w in the list and are drawn above it.
        for (WINDOW* s = w->next; s; s = s->next) {
            if (!Covers(s)) continue;
            WINDOWRECT r;
            Window_GetScreenRect(s, &r);
            count = Region_Subtract(region, count, capacity, Window_ScreenRectToLocal(window, r));
        }
    }
    return count;
}
