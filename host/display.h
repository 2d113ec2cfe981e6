// The host's list of displays. A backend answers for the active displays; the
// headless one, in use until another is installed, shows one display whose
// size comes from a setting.
#pragma once

#include "foundation/base.h"
#include "foundation/geometry.h"

// One active display as the host sees it. Rectangles are in desktop
// coordinates with a top-left origin.
struct HOSTDISPLAY {
    u32 id;                                              // non-zero, stable while the display is attached
    char uuid[512];                                      // identifier text (UTF-8), may be empty
    i32 x, y, width, height;                             // frame
    i32 visibleX, visibleY, visibleWidth, visibleHeight; // usable part of the frame
    u32 nativeWidth, nativeHeight;                       // largest native mode in pixels, 0 when unknown
    float scale;                                         // backing scale, 1.0 when unknown
    bool main;                                           // the main display
};

struct HOSTDISPLAY_BACKEND {
    int (*count)();                           // active displays
    bool (*get)(int index, HOSTDISPLAY* out); // false for an index out of range
};

// Installs a backend; null goes back to the headless one.
void HostDisplay_SetBackend(const HOSTDISPLAY_BACKEND* backend);

// Number of active displays, the main one first.
int HostDisplay_Count();
// The display at index (0 = main); false when there is none.
bool HostDisplay_Get(int index, HOSTDISPLAY* out);

// The desktop: the smallest rectangle enclosing the frames of every display
// with information, kept as it was when there is none. Run at start-up and
// whenever the screens change; the backends answer the desktop rectangle
// from it.
void Mac_UpdateDesktopRect();
// The desktop of the last update that found a display; false before any.
bool HostDisplay_GetDesktopRect(GFXRECT* out);

// The headless display: width x height at the given backing scale. A width or
// height below 1 leaves the headless host without displays. Without a call the
// setting comes from the environment variable TAVIK_HEADLESS_DISPLAY, written
// "WIDTHxHEIGHT" or "WIDTHxHEIGHT@SCALE" (for example "2560x1440@2"), and
// defaults to 1920x1080 at scale 1.
void HostDisplay_SetHeadless(int width, int height, float scale);
// Forgets the values of HostDisplay_SetHeadless: the environment decides again.
void HostDisplay_ClearHeadless();
// The backend of the headless host.
const HOSTDISPLAY_BACKEND* HostDisplay_Headless();
