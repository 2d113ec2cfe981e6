// The main window's frame: where it first appears, keeping it reachable on
// screen, and remembering it between runs in the preference "WindowV2".
#pragma once

#include "foundation/base.h"
#include "foundation/geometry.h"

struct OSWindow;

// The value of the preference "WindowV2": the display's identifier and the
// frame relative to the top-left corner of that display's visible frame.
struct WINDOWFRAME {
    char uuid[512]; // NUL-terminated, the rest zero
    i32 x, y;
    i32 width, height;
};
static_assert(sizeof(WINDOWFRAME) == 528);

// The frame for the main window: the saved "WindowV2" when it is valid, else
// centred at the preferred size, else the visible frame less a margin of at
// most 16 pixels. False for a null out, a minimum below 1, a preferred size
// below the minimum, or no usable display.
bool Mac_GetInitialWindowFrame(WINDOWLAYOUT* out, int preferredWidth, int preferredHeight, int minWidth, int minHeight);
// The same from a value read back (any bytes, any size; only a whole,
// sensible WINDOWFRAME is used).
bool WindowFrame_Initial(const void* saved, size_t savedSize, WINDOWLAYOUT* out, int preferredWidth,
                         int preferredHeight, int minWidth, int minHeight);
// Brings the main OS window back so that 62 pixels stay inside its display's
// visible frame and its top edge is not above it.
void Mac_KeepOSWindowOnScreen(OSWindow* window);
// Saves the window's frame as "WindowV2".
void Mac_SaveWindowFrame(OSWindow* window);
// The backing scale (device pixels per point) of the display that shows the
// main window, 1.0 until known. Mac_InitBackingScale reads it at start-up
// from the display "WindowV2" names, else the main display; backends report
// a window's own scale (drawable size / window size) with
// HostWindow_BackingScaleSeen, and the installed hook hears of changes.
float Mac_GetBackingScale();
void Mac_InitBackingScale();
void HostWindow_BackingScaleSeen(OSWindow* window, float scale);
void HostWindow_SetBackingScaleHook(void (*changed)(float scale));

// Sizing a window by its border: the edges a point of the window (its own
// coordinates) grabs, as a set of bits; 0 off the border or outside. The
// border is WINDOWFRAME_BORDER pixels wide, and near a corner (within
// WINDOWFRAME_CORNER pixels of it) both of the corner's edges are grabbed.
enum : int {
    WINDOWFRAME_LEFT = 1,
    WINDOWFRAME_RIGHT = 2,
    WINDOWFRAME_TOP = 4,
    WINDOWFRAME_BOTTOM = 8,
    WINDOWFRAME_BORDER = 6,
    WINDOWFRAME_CORNER = 16,
};
int WindowFrame_EdgesAt(i32 width, i32 height, i32 x, i32 y);
// The frame after the pointer moved (dx, dy) since the press that grabbed
// these edges of the start frame: the grabbed edges follow it, the others
// stay, and the size never goes below the minimum (the far edge stays put).
GFXRECT WindowFrame_Sized(GFXRECT start, int edges, i32 dx, i32 dy, i32 minWidth, i32 minHeight);
// The cursor shape (Mac_SetCursorShape) that shows the edges; -1 for none.
int WindowFrame_EdgeCursor(int edges);

// The display that shows the largest part of the rectangle, else the main
// one: its id, 0 when there is none.
u32 WindowFrame_DisplayOf(i32 x, i32 y, i32 width, i32 height);
