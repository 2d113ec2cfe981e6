// Modal loops, the idle hook and the overlay painter. A modal loop runs the
// same main-loop step as the program's loop until the dialog ends, so timers,
// rendering and the idle work go on under dialogs.
#pragma once

#include "foundation/base.h"

struct WINDOW;

// 0 ends the modal loop.
typedef int (*WINDOW_MODALSTEP)(WINDOW* window, void* context);
typedef void (*WINDOW_IDLEHOOK)(WINDOW* window, void* context);
typedef int (*WINDOW_OVERLAYPAINTER)(WINDOW* window, int width, int height);

// Runs the loop until the window's modal flag is cleared, the step returns 0,
// the window dies (result 0) or the program quits. The caller creates, shows
// and destroys the window.
int Window_DoModal(WINDOW* window, WINDOW_MODALSTEP step, void* context);
void Window_BeginModal(WINDOW* window);
void Window_EndModal(WINDOW* window, int result);
WINDOW* Window_GetModal();
// 1 when no modal window exists or the window is the modal window or inside it.
int Window_IsInModalScope(WINDOW* window);

// Replaces the idle hook; a null hook removes it.
void Window_SetIdleHook(WINDOW_IDLEHOOK hook, void* context);
// Calls the hook with the window (the modal window when null).
void Window_RunIdleHook(WINDOW* window);

void Window_SetOverlayPainter(WINDOW* window, WINDOW_OVERLAYPAINTER painter);
WINDOW_OVERLAYPAINTER Window_GetOverlayPainter(WINDOW* window);

// Destruction drops every reference to a window; this is the modal one.
void Window_ForgetModal(WINDOW* window);
