// What the SDL backend's files share.
#pragma once

#include "foundation/base.h"
#include "host/clipboard.h"
#include "host/display.h"
#include "host/oswindow.h"
#include "host/pump.h"

extern const HOSTWINDOW_BACKEND Sdl2_Windows;
extern const HOSTDISPLAY_BACKEND Sdl2_Displays;
extern const HOSTPUMP_BACKEND Sdl2_Events;
extern const HOSTCLIPBOARD_BACKEND Sdl2_Clipboard;

// The OS window of an SDL window id, null for none.
OSWindow* Sdl2_WindowFromId(u32 id);
// Reports the window's drawable size / window size as its backing scale.
void Sdl2_ReportScale(OSWindow* window);
void Sdl2_InitCursors();
void Sdl2_FreeCursors();
void Sdl2_SetCursorShape(int shape);
