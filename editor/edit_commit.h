// Committing an edit pair (apply, offer to the plug-ins, record or revert)
// and the Undo and Redo steps; the alerts the core shows.
#pragma once

#include "foundation/base.h"
#include "foundation/str.h"

struct EDITOR_DOCUMENT;
struct ENGINE_EDITED;

// Alert button flags.
enum : u32 {
    ALERT_OK = 1,
    ALERT_CANCEL = 2,
    ALERT_YES = 4,
    ALERT_NO = 8,
};

// A modal alert over the main window through the host's alert hook; the
// chosen button's flag, 0 without an alert box.
int Editor_Alert(const char* title, const char* message, u32 buttons);
// "Error" with OK; the last error when message is null (nothing when both are empty).
void Editor_ShowError(const char* message = nullptr);

// undo null: the reader writes the undo text, and only edits it can invert
// are accepted. A failed read or record puts the layout back and records
// nothing; a refusal by every plug-in reverts and shows the reason.
void Editor_CommitAction(EDITOR_DOCUMENT* document, const char* label, const string* redo, const string* undo);
// The commands 'undo' and 'redo': 1 when an entry was applied.
int Editor_Undo(EDITOR_DOCUMENT* document);
int Editor_Redo(EDITOR_DOCUMENT* document);
// Commits EditRedoText and EditUndoText (when not empty) as the builders do:
// nothing when either is empty.
void Editor_CommitEditTexts(const char* label);

// The windows the text last applied by a commit, undo or redo created
// (with their subtrees) or changed, for the plug-ins' OnAction: 1 with the
// list, 0 outside OnAction (a plug-in then takes the whole project as changed).
int Editor_GetEditedWindows(const ENGINE_EDITED** items, u32* count);
