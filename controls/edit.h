// EDIT: the toolkit's plain text field with a fixed 4016-byte buffer. One
// line (with selection, caret, word moves, clipboard keys and a maximum
// length) or, with style 0x4, a small monospaced box with tab stops, line
// moves, scrolling and line commands. Positions count bytes; typed and
// pasted text goes in only as whole characters and never past 4015 bytes.
// Setters on a null or foreign window do nothing, getters answer 0.
#pragma once

#include "controls/edit_undo.h"
#include "foundation/base.h"
#include "foundation/geometry.h"

struct WINDOW;

enum : u32 {
    EDIT_READONLY = 0x1,
    EDIT_NOTIFY = 0x2, // MSG_TEXT_CHANGED after each edit
    EDIT_MULTILINE = 0x4,
};
// Notices to the parent.
enum : int {
    MSG_EDIT_UNDO = 0xF001,
    MSG_EDIT_REDO = 0xF002,
    MSG_EDIT_NOTICE = 0xF003, // b: 1 typed or line command, 2 newline, 3 deletion, 4 paste, 5 caret move
};
// The text's capacity: 4016 bytes with the terminator.
constexpr i32 EDIT_CAPACITY = 4015;

void Edit_Register();
// 1..4015.
void Edit_SetMaxLength(WINDOW* window, i32 length);
i32 Edit_GetMaxLength(WINDOW* window);
// Caret = start, anchor = end, each limited to 0..length.
void Edit_SetSelection(WINDOW* window, i32 start, i32 end);
i32 Edit_GetSelectionStart(WINDOW* window);
void Edit_SetStyle(WINDOW* window, u32 style);
void Edit_SetInt(WINDOW* window, i32 value);
void Edit_SetSelectionColor(WINDOW* window, COLOR color);
void Edit_SetBorderColor(WINDOW* window, COLOR color);
void Edit_SetState(WINDOW* window, const EditUndoState& state);
EditUndoState Edit_GetState(WINDOW* window);
