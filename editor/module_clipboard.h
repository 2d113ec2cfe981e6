// Modules and the clipboard: the selection written as module text, module
// files (".vdlib"), Copy, Cut, Paste, Duplicate and Import. Taking text in
// is always one paste edit whose undo text the reader writes.
#pragma once

#include "foundation/base.h"
#include "foundation/str.h"

struct WINDOW;

// Offsets of a paste (non-zero only while a canvas drop is pasted).
extern i32 Editor_PasteOffsetX, Editor_PasteOffsetY;

int Editor_WriteSelection(string* out);
void Editor_ComputeCopyOrigin();
// EditRedoText := "<VDML>" and the MODULE line.
void Editor_StartModuleText();
int Editor_CopySelectionAsModule();
void Editor_ExportModule();
void Editor_ImportModule(const char* path);
// Checks foreign text (refused with an "Error" alert, nothing changed) and pastes it.
void Editor_PasteText(const char* label, const char* text);
void Editor_PasteModule(const char* label, const char* text);
WINDOW* Editor_FindDropContainer(WINDOW* window);

// The commands 'copy', 'cut ', 'past' and 'dupl' of the main window.
void Editor_CopyCommand();
void Editor_CutCommand();
void Editor_PasteCommand();
void Editor_DuplicateCommand();
