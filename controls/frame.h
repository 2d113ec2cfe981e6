// FRAME: the framed panel of dialogs, alerts and floating panels: an
// optional title bar with close, reduce and enlarge icons, a resize grip, a
// skinned or plain body, a border and, for dialogs, Return, Escape and Tab.
// It notifies itself (MSG_CLOSE, MSG_BUTTON_PUSHED) so that the procedure a
// dialog installs on it hears them.
#pragma once

#include "foundation/geometry.h"

struct WINDOW;

constexpr u32 FRAME_TAG = FOURCC("_WFR");

void Frame_Register();
WINDOW* Frame_New();
void Frame_Delete(WINDOW* window);
long Frame_Message(WINDOW* window, int message, long a, long b, long c);
int Frame_Redraw(WINDOW* window, int width, int height);

// Stores the low 24 bits as the frame's style (bits 24-31 kept), recomputes
// the client inset and repaints. Nothing for a window that is no FRAME.
void Frame_SetStyle(WINDOW* frame, u32 style);
// The line height of the window's font plus 8 (any window).
int Frame_GetTitleBarHeight(WINDOW* window);
void Frame_SetBackgroundColor(WINDOW* frame, COLOR color);
// Toggles between the restore rectangle and the full bounds.
void Frame_Maximize(WINDOW* frame);
