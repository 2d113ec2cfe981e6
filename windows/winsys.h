// Window-system start-up and shutdown, and the platform events: the host turns
// every platform event into one Window_DispatchOSEvent call with a message
// number and two parameters.
#pragma once

#include "foundation/base.h"

struct WINDOW;

// 1, or 0 when the root window or the mouse cursor cannot be made.
int Window_Init();
void Window_Shutdown();
// The root takes the desktop rectangle (the union of all displays).
void Window_UpdateRootFromScreen();
// 1 when b is a or one of a's descendants; 0 when b is null.
int Window_IsAncestorOf(WINDOW* a, WINDOW* b);
// Does nothing before Window_Init or after Window_Shutdown.
void Window_DispatchOSEvent(int code, long p1, long p2);
// How long the window system can go without a frame: 0 while something needs
// drawing or a top-level window is on screen, else the milliseconds until the
// next timer fires, or -1 when none is set.
int Window_GetIdleDelay();

// The main window receives close, command and document events. It is the
// first top-level window created, kept as its own reference (raising another
// top-level window does not change it); null once it is destroyed, until the
// next top-level window is created.
WINDOW* Window_GetMainWindow();
void Window_SetMainWindow(WINDOW* window);
// The window being offered a key while the key bubbles.
WINDOW* Window_GetKeyWindow();

// Destruction drops the references this module keeps to a window.
void Window_ForgetEventWindow(WINDOW* window);
