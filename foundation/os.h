// Clocks, the local date and the list and geometry of displays.
#pragma once

#include "foundation/base.h"

// ---- Clocks ------------------------------------------------------------------------

// Microseconds of the monotonic clock (CLOCK_MONOTONIC).
u64 Time_Microseconds();
// Milliseconds of the same clock.
u64 Time_Milliseconds();

// The local date and time of day.
struct LOCALDATE {
    u16 year;  // full year
    u16 month; // 1-12
    u8 day;    // day of the month, 1-31
    u8 hour;
    u8 minute;
    u8 second;
};

// Fills the record from the current local time; null does nothing.
void Time_GetLocalDate(LOCALDATE* date);

// ---- Displays ------------------------------------------------------------------------

// One display. Rectangles have a top-left origin in desktop coordinates.
struct DISPLAYINFO {
    char uuid[512];                                      // the display's identifier text (UTF-8); may be empty
    i32 x, y, width, height;                             // frame
    i32 visibleX, visibleY, visibleWidth, visibleHeight; // frame without panels and docks
    u32 nativeWidth, nativeHeight;                       // largest native mode in pixels, 0 when unknown
    float scale;                                         // backing scale, 1.0 when unknown
    u32 main;                                            // 1 for the main display
};

// The first active display, 0 when there is none.
u32 Sys_GetMainDisplay();
// The display after id in the active list (at most 256 are listed); 0 when id
// is 0, the last one or not active.
u32 Sys_GetNextDisplay(u32 id);
// Fills info for the display; 1 on success, 0 for id 0, a null record, an
// unknown display or an empty frame.
int Sys_GetDisplayInfo(u32 id, DISPLAYINFO* info);
// The frame of Sys_GetDisplayInfo; 0 when that fails (the outs are then not
// written). Null outs are skipped.
int Sys_GetDisplayFrame(u32 id, i32* x, i32* y, i32* width, i32* height);
