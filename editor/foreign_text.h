// Checks of texts that come from outside the editor's own edits (project and
// module files, the clipboard, drops) and of edits committed without an undo
// text, made before anything is applied.
#pragma once

#include "foundation/base.h"

enum EDITOR_TEXT_CHECK {
    // A project file: framed by VDML (no other element at the top), no edit elements
    // (DELETE, COPY, RENAME, SETID) and no peer commands (RESET, DOWNLOAD,
    // SYNCHRO).
    EDITOR_TEXT_PROJECT,
    // Pasted or imported text: only WINDOW elements with their class children,
    // root records and one MODULE, under an optional VDML.
    EDITOR_TEXT_PASTE,
    // An edit whose undo text the reader must write: only windows in a COPY,
    // RENAME or SETID change; the path elements around them name windows.
    EDITOR_TEXT_INVERTIBLE,
};

// 1 when the text may be read; else 0 with the reason in the last error. Every
// kind refuses a NUL before length, an XML error, an element left open and
// nesting deeper than 256 levels; the first two also run Schema_CheckText.
int EditorText_Check(const char* text, u64 length, EDITOR_TEXT_CHECK kind);
