// FRAME: the window that holds a dialog or panel, with an optional title bar
// and border.
#pragma once

#include "foundation/base.h"

struct WINDOW;

void Frame_Register();
// Keeps the low 24 bits as the frame's style (bit 0 title bar, any of bits
// 7-9 a border) and recomputes the client margins. Nothing for a non-FRAME.
void Frame_SetStyle(WINDOW* frame, u32 style);
// The line height of the window's font plus 8.
int Frame_GetTitleBarHeight(WINDOW* window);
