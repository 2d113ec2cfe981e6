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

// The event source's sleep (host/sdl2/events_sleep.cpp).
void Sdl2_Sleep(HOSTPUMP_SLEEP* sleep);
// The OS window of an SDL window id, null for none.
OSWindow* Sdl2_WindowFromId(u32 id);
// Tells the window system of the window's frame with the next event: SDL
// reports no move that it made itself.
void Sdl2_ReportGeometry(OSWindow* window);
// Reports the window's drawable size / window size as its backing scale.
void Sdl2_ReportScale(OSWindow* window);
// SDL's connection to the X server, null on another video driver.
struct _XDisplay;
_XDisplay* Sdl2_X11Display();
// The X window behind an SDL window, 0 for none or on another video driver.
struct SDL_Window;
unsigned long Sdl2X_Window(SDL_Window* window);
// The clipboard's text read for the event being handled is read again for
// the next one; the reset also forgets SDL's own ownership (SDL stops).
void Sdl2_ForgetClipboardRead();
void Sdl2_ResetClipboard();
// Fills the cursor table (the backend's start).
void Mac_InitCursors();
// Builds cursor slot 0-7 from a 16 x 16 and a 32 x 32 image (8-bit samples,
// alpha first, not premultiplied; 64 and 128 bytes a row), hot spot (8, 8)
// in 16 x 16 points; the larger image serves displays scaled above 1. False
// when the slot is out of range or SDL refuses it.
bool Mac_MakeCursor(int slot, const u8* image16, const u8* image32);
void Sdl2_FreeCursors();
void Sdl2_SetCursorShape(int shape);
// A shape the host shows over the window system's (-1 gives it back).
void Sdl2_OverrideCursor(int shape);
