// The standard controls that dialogs create by class name ("FRAME",
// "STATIC", "BUTTON", "TEXTFIELD", "CHECKBOX", "COMBO", "RGBCOLOR",
// "PROGRESS"), their start-up registration and the few control functions the
// window system calls.
#pragma once

#include "foundation/base.h"

struct WINDOW;

// Registers every control class, the STACK class among them.
void Controls_RegisterClasses();

// Keeps the low 24 bits as the frame's style (bit 0 title bar, any of bits
// 7-9 a border) and recomputes the client margins. Nothing for a non-FRAME.
void Frame_SetStyle(WINDOW* frame, u32 style);
// The line height of the window's font plus 8.
int Frame_GetTitleBarHeight(WINDOW* window);
// Value 0..1; repaints when it changed.
void Progress_SetValue(WINDOW* bar, float value);
// Non-zero when the window's scroll bars handled the message.
long ScrollBar_HandleMessage(WINDOW* window, int message, long a, long b, long c);
