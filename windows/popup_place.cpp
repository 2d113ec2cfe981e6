// Pop-up placement on the work area. Sums are made in 64 bits: rectangles
// may come from untrusted layouts at the coordinate limits.
#include "windows/popup_place.h"

#include <algorithm>

#include "host/display_list.h"
#include "host/window_frame.h"

// Uses the visible area of the display chosen for the screen rectangle when it is not empty;
// otherwise it falls back to the content rectangle of the window's platform window.
WINDOWRECT Window_GetWorkAreaAt(WINDOWRECT screen, WINDOW* window)
{
    DISPLAYINFO d;
    if (Sys_GetDisplayInfo(WindowFrame_DisplayOf(screen.x, screen.y, screen.width, screen.height), &d) &&
        d.visibleWidth > 0 && d.visibleHeight > 0)
        return {d.visibleX, d.visibleY, d.visibleWidth, d.visibleHeight};
    return Window_GetOSWindowContentRect(window);
}

// The edges are summed in 64 bits, so x + width cannot overflow: a at x 10, width 20 and b at x
// 25, width 100 give x 25, width 5.
WINDOWRECT Window_IntersectRect(WINDOWRECT a, WINDOWRECT b)
{
    i64 left = std::max<i64>(a.x, b.x), top = std::max<i64>(a.y, b.y);
    i64 right = std::min<i64>(i64(a.x) + a.width, i64(b.x) + b.width);
    i64 bottom = std::min<i64>(i64(a.y) + a.height, i64(b.y) + b.height);
    if (right <= left || bottom <= top) return {a.x, a.y, 0, 0};
    return {i32(left), i32(top), i32(right - left), i32(bottom - top)};
}

// Negative sizes become 0. For example, with area y 0, height 600, an anchor at y 500 with height
// 20 and a pop-up of height 200, there is 80 below and 500 above. With POPUP_FLIP the pop-up goes
// to y 300; with no flags it goes to max(min(520, 400), 0) = 400.
WINDOWRECT Window_PlacePopup(WINDOWRECT anchor, i32 width, i32 height, WINDOWRECT area, u32 flags)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    i64 anchorBottom = i64(anchor.y) + std::max(anchor.height, 0);
    if (area.width <= 0 || area.height <= 0) return {anchor.x, Window_SaturateCoord(anchorBottom), width, height};
    const i64 areaRight = i64(area.x) + area.width, areaBottom = i64(area.y) + area.height;
    // Moved left until its right edge fits, then never left of the area; a pop-up wider than the
    // area starts at its left edge.
    i64 x = std::max<i64>(std::min<i64>(anchor.x, areaRight - width), area.x);
    // Room below is counted from the anchor's bottom, held to the area's top; room above is
    // counted from the anchor's top, held to the area's bottom.
    i64 below = areaBottom - std::max<i64>(anchorBottom, area.y);
    i64 above = std::min<i64>(anchor.y, areaBottom) - area.y;
    i64 y, h = height;
    if (height <= below) {
        y = std::max<i64>(anchorBottom, area.y);
    } else if ((flags & POPUP_FLIP) && height <= above) {
        y = std::min<i64>(anchor.y, areaBottom) - height;
    } else if ((flags & POPUP_SHORTEN) && std::max(below, (flags & POPUP_FLIP) ? above : 0) > 0) {
        bool up = (flags & POPUP_FLIP) && above > below;
        h = up ? above : below;
        // Shortened upward, it runs from the area's top to the anchor; downward, it runs to the
        // area's bottom.
        y = up ? area.y : areaBottom - below;
    } else {
        // Moved up into the area; taller than it, it starts at its top.
        h = (flags & POPUP_SHORTEN) ? std::min<i64>(height, area.height) : height;
        y = std::max<i64>(std::min<i64>(anchorBottom, areaBottom - h), area.y);
    }
    return {i32(x), i32(y), width, i32(h)};
}

WINDOWRECT Window_PlaceChildPopup(WINDOW* top, WINDOWRECT anchor, i32 width, i32 height, u32 flags)
{
    if (!Window_IsWindow(top)) return {0, 0, width, height};
    WINDOWRECT client = {};
    Window_GetClientRect(top, &client);
    WINDOWRECT shown = client;
    Window_ClientToScreen(top, client.x, client.y, &shown.x, &shown.y);
    // The area is the client area on the screen cut to the work area of the display at the
    // anchor's corner.
    WINDOWRECT area = Window_IntersectRect(shown, Window_GetWorkAreaAt({anchor.x, anchor.y, 1, 1}, top));
    // A window wholly off the work area keeps its pop-ups in its client area.
    if (area.width <= 0 || area.height <= 0) area = shown;
    WINDOWRECT placed = Window_PlacePopup(anchor, width, height, area, flags);
    i32 x = 0, y = 0, scrollX = 0, scrollY = 0;
    Window_ScreenToClient(top, placed.x, placed.y, &x, &y);
    Window_GetScrollPos(top, &scrollX, &scrollY);
    // Made relative to the client area's origin plus the scroll position, then saturated to 32
    // bits.
    placed.x = Window_SaturateCoord(i64(x) - client.x + scrollX);
    placed.y = Window_SaturateCoord(i64(y) - client.y + scrollY);
    return placed;
}
