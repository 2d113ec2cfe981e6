// Placing pop-ups (drop-down lists, menus, colour pickers) so that they lie
// wholly on the screen's work area: the part of a display that the desktop's
// panels and docks leave free.
#pragma once

#include "windows/window.h"

enum : u32 {
    POPUP_FLIP = 1,    // opens above its anchor when it does not fit below
    POPUP_SHORTEN = 2, // fitting on neither side, it is shortened to the roomier one (the pop-up scrolls)
};

// The work area of the display that shows the largest part of the screen
// rectangle (the main display's when none does); without a display, that of
// the window's platform window; empty when there is neither.
WINDOWRECT Window_GetWorkAreaAt(WINDOWRECT screen, WINDOW* window);
// Where a pop-up of width x height goes for its anchor (the rectangle of what
// opens it, or the pointer as an empty rectangle), in screen coordinates:
// below the anchor when it fits in the area; else above it with POPUP_FLIP
// when it fits there; else on the roomier side shortened to it with
// POPUP_SHORTEN; else moved up until it fits. It is moved left or right to
// stay in the area. An empty area leaves it below the anchor.
WINDOWRECT Window_PlacePopup(WINDOWRECT anchor, i32 width, i32 height, WINDOWRECT area, u32 flags);
// The same for a pop-up made a child of a top-level window: the area is
// also held to that window's client area. The result is the child's layout
// rectangle (the client area's coordinates, its scrolling included).
WINDOWRECT Window_PlaceChildPopup(WINDOW* top, WINDOWRECT anchor, i32 width, i32 height, u32 flags);
// The part common to two rectangles; empty (0 x 0 at a's corner) when none.
WINDOWRECT Window_IntersectRect(WINDOWRECT a, WINDOWRECT b);
