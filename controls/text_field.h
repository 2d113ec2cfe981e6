// TEXTFIELD: the one-line input field. Edited in place, committed with Return
// or Tab, cancelled with Escape; the parent hears MSG_CHANGE_BEGIN, then
// MSG_CHANGE_END or MSG_CHANGE_CANCEL with the end reason as extra. After Tab
// (Shift+Tab) the next (previous) field of the same frame, docked panel or
// top-level window gets the focus, unless the parent moved it. An empty
// field may show a grey placeholder. Every function but the register and
// focus-chain ones checks the window's class: a null or foreign window
// writes one line on standard error and does nothing (getters answer "").
#pragma once

#include "foundation/base.h"

struct WINDOW;

constexpr u32 TEXTFIELD_TAG = FOURCC("_TXT");

// End reasons.
enum : long {
    TEXTFIELD_END_ESCAPE = 0,
    TEXTFIELD_END_FOCUS = 1,
    TEXTFIELD_END_RETURN = 2,
    TEXTFIELD_END_TAB = 3,
    TEXTFIELD_END_SHIFT_TAB = 4,
};

void TextField_Register();
WINDOW* TextField_Check(WINDOW* window);
// Tabs and line breaks become spaces; cut to the maximum length; no notification.
void TextField_SetText(WINDOW* window, const char* text);
void TextField_SetInt(WINDOW* window, i32 value);
void TextField_SetFloat(WINDOW* window, double value, i32 decimals);
const char* TextField_GetText(WINDOW* window);
void TextField_SetBorderColor(WINDOW* window, u32 color);
u32 TextField_GetBorderColor(WINDOW* window);
void TextField_SetTextColor(WINDOW* window, u32 color);
void TextField_SetFontSize(WINDOW* window, u32 size);
// Centred when bit 4 or 5 is set, else left.
void TextField_SetAlignment(WINDOW* window, u32 alignment);
// Below 1: no limit.
void TextField_SetMaxLength(WINDOW* window, i32 length);
void TextField_SetPlaceholder(WINDOW* window, const char* text);
const char* TextField_GetPlaceholder(WINDOW* window);
void TextField_SetPlaceholderColor(WINDOW* window, u32 color);
// The focus to the next (previous) visible, enabled text field under root,
// in depth-first order, wrapping; the result of Window_SetFocus, or 0.
long TextField_FocusNext(WINDOW* root);
long TextField_FocusPrevious(WINDOW* root);
