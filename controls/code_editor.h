// CODEEDITOR: the script editor: light monospace text on a near-black box, an
// always-shown vertical scroll bar, a yellow caret, font-size keys, line
// commands (comment with "//", indent, unindent) and text colours set by its
// owner. Its undo history survives editing phases and can be shared by id.
// Every function checks the window's class: a null or foreign window writes
// one line on standard error and does nothing (getters answer "" or 0).
#pragma once

#include <vector>

#include "foundation/base.h"

struct WINDOW;

void CodeEditor_Register();
WINDOW* CodeEditor_Check(WINDOW* window);
// Whole text, selections cleared; no notification; the history stays.
void CodeEditor_SetText(WINDOW* window, const char* text);
const char* CodeEditor_GetText(WINDOW* window);
void CodeEditor_Clear(WINDOW* window);
long CodeEditor_Focus(WINDOW* window);
i32 CodeEditor_GetFontSize(WINDOW* window);
// 9 to 21; other sizes are ignored.
void CodeEditor_SetFontSize(WINDOW* window, i32 size);
// Between them repaints wait; an end without a begin is reported and ignored.
void CodeEditor_BeginUpdate(WINDOW* window);
void CodeEditor_EndUpdate(WINDOW* window);
void CodeEditor_ResetTextColors(WINDOW* window);
// Colours from the byte position to the end of the text.
void CodeEditor_SetTextColorFrom(WINDOW* window, i32 position, u32 color);
// Colours the bytes from position up to end (cut to the text).
void CodeEditor_SetTextColorRange(WINDOW* window, i32 position, i32 end, u32 color);
// Editors attached under one id share one undo history.
void CodeEditor_AttachUndoManager(WINDOW* window, i32 id);
void CodeEditor_DetachUndoManager(WINDOW* window, i32 id);

// The starts of the lines the selections touch, ascending, without repeats.
std::vector<u64> CodeEditor_TouchedLineStarts(WINDOW* window);
