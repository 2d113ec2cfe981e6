// The list and geometry of displays as the rest of the program asks for them:
// ids, frames and usable frames, read from the host's display backend.
#pragma once

#include "foundation/base.h"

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
