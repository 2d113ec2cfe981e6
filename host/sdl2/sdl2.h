// The SDL2 host backend: borderless OpenGL windows, displays, the event
// source and the clipboard of a desktop session (X11 or Wayland).
#pragma once

#include <string>

#include "host/backend.h"

struct OSWindow;

// True when the environment names a display (DISPLAY, WAYLAND_DISPLAY) or an
// SDL video driver explicitly (SDL_VIDEODRIVER). Without one SDL would fall
// back to its "offscreen" driver and show nothing.
bool Sdl2_DisplayNamed();
// Starts SDL's video and events and the master GL context; false with the
// reason in why when that fails.
bool Sdl2_Start(std::string* why);
// Destroys the master GL context and stops SDL.
void Sdl2_Stop();
// The SDL backend table (SDL must have been started).
const HOST_BACKEND* Host_Sdl2Backend();

// Fills the whole window with one colour in raw GL, bypassing the drawing
// driver (tests and benchmarks of the host alone): makes its context current,
// clears, and leaves the frame for Mac_PresentOSWindow.
void Sdl2_ClearWindow(OSWindow* window, float red, float green, float blue);
// The native window of an OS window (an SDL_Window*), null for none.
void* Sdl2_NativeWindow(OSWindow* window);
