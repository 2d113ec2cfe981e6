// TEXTAREA: multi-line, word-wrapped text with a vertical scroll bar. An
// editing phase runs from a click or a focus gain to Escape, Command+Return
// or the loss of the focus; the parent hears MSG_CHANGE_BEGIN, then
// MSG_CHANGE_END or MSG_CHANGE_CANCEL (text back to where it began).
// Every function checks the window's class: a null or foreign window writes
// one line on standard error and does nothing (getters answer "" or 0).
#pragma once

#include "foundation/base.h"

struct WINDOW;

void TextArea_Register();
// The window when it is a text area, else null (with a line on standard error).
WINDOW* TextArea_Check(WINDOW* window);
void TextArea_SetText(WINDOW* window, const char* text);
const char* TextArea_GetText(WINDOW* window);
// Empties the text and the undo history; no notification.
void TextArea_Clear(WINDOW* window);
// Packed as zvOskelBridge::Alignment.
void TextArea_SetAlignment(WINDOW* window, u32 alignment);
u32 TextArea_GetAlignment(WINDOW* window);
// Packed as zvOskelBridge::Wrapping: line break in the first mode, truncation in the second.
void TextArea_SetWrapping(WINDOW* window, u32 wrapping);
u32 TextArea_GetWrapping(WINDOW* window);
void TextArea_SetTextColor(WINDOW* window, u32 color);
void TextArea_SetBackgroundColor(WINDOW* window, u32 color);
void TextArea_SetFontSize(WINDOW* window, u32 size);
void TextArea_SetScrollable(WINDOW* window, bool scrollable);
// Below 1: no limit.
void TextArea_SetMaxLength(WINDOW* window, i32 length);
