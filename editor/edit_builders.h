// The builders of the generic edits: property values from the inspector,
// rename, group, alignment, distribution, stacking order and delete. Each
// clears EditRedoText and EditUndoText, writes the pair and commits it.
#pragma once

#include "foundation/base.h"
#include "foundation/str.h"

struct PARAM_BINDING;
struct WINDOW;

// Value pairs for one binding, appended to EditRedoText and EditUndoText;
// 0 (texts unchanged, last error set) when the target cannot be named.
int Editor_RecordStringProperty(PARAM_BINDING* binding, const char* text);
int Editor_RecordIntListProperty(PARAM_BINDING* binding, const i32* values, i32 count);
int Editor_RecordFloatListProperty(PARAM_BINDING* binding, const float* values, i32 count);
int Editor_RecordFlagProperty(PARAM_BINDING* binding, int on);
// The message procedure of every inspector page.
long ObjectInspector_Message(WINDOW* page, int message, long a, long b, long c);

// Rename every selected window ("Rename"); an empty name does nothing.
void Editor_RenameSelection(const char* name);
void Editor_GroupSelection();
// command 'alil' 'alir' 'alit' 'alib' 'aliw' 'alih'; value 0x80000000 uses the reference's own.
void Editor_AlignSelection(u32 command, i32 value);
void Editor_DistributeSelection(int axis);
// command 'fron' 'back' 'up  ' 'down'.
void Editor_StackSelection(u32 command);
// The delete pair of the selection into redo and undo (not committed).
void Editor_RecordDeleteSelection(string* redo, string* undo);
// Delete ("Delete") of the selection, committed.
void Editor_DeleteSelection();

constexpr i32 ALIGN_OWN_VALUE = i32(0x80000000u);
