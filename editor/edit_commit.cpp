#include "editor/edit_commit.h"

#include "editor/edit_text.h"
#include "editor/editor_document.h"
#include "editor/foreign_text.h"
#include "foundation/error.h"
#include "host/bundle_fonts.h"
#include "runtime/schema.h"
#include "windows/window_xml.h"

int Editor_Alert(const char* title, const char* message, u32 buttons)
{
    dstring text(256);
    text.Assign(message ? message : "");
    return Alert_String(title, &text, buttons, Editor_Document.mainWindow);
}

void Editor_ShowError(const char* message)
{
    const char* m = message ? message : Sys_GetLastError();
    if (m && *m) Editor_Alert("Error", m, ALERT_OK);
}

static int Editor_ReadText(EDITOR_DOCUMENT* d, const char* text, i32* version, string* undo)
{
    return Window_ReadXml(d->rootDesign, text, Editor_LoadCallback, version, undo, 0, 0, 0);
}

static void Editor_AfterEdit()
{
    Editor_RebuildInspector();
    Editor_UpdateTitle();
    Editor_RefreshInspector();
}

void Editor_CommitAction(EDITOR_DOCUMENT* d, const char* label, const string* redo, const string* undo)
{
    if (!redo || !redo->text) return;
    Sys_SetLastError(nullptr);
    i32 version = Project_ReadModuleVersion(redo->text);
    const string* inverse = undo;
    if (!undo) {
        if (!EditorText_Check(redo->text, redo->length, EDITOR_TEXT_INVERTIBLE)) {
            Editor_ShowError();
            return;
        }
        EditUndoText.Clear();
        inverse = &EditUndoText;
    }
    if (!Editor_ReadText(d, redo->text, &version, undo ? nullptr : &EditUndoText) || !EditText_Complete(inverse)) {
        dstring message(256);
        message.Assign(Sys_GetLastError() ? Sys_GetLastError() : "The edit could not be applied");
        Editor_ReadText(d, inverse->text, nullptr, nullptr);
        Editor_AfterEdit();
        Editor_ShowError(message.text);
        return;
    }
    dstring pending(256);
    pending.Assign(Sys_GetLastError() ? Sys_GetLastError() : "");
    if (inverse->length) {
        if (!Undo_Prepare(&d->history, label, redo, inverse)) {
            pending.Assign("Not enough memory to record the edit");
            Editor_ReadText(d, inverse->text, nullptr, nullptr);
        } else if (Plugins_Action(d, redo->text)) {
            d->projectOpen = 1;
            Undo_Commit(&d->history);
        } else {
            const char* why = Sys_GetLastError();
            pending.Assign(why && *why ? why : "Action Canceled");
            Editor_ReadText(d, inverse->text, nullptr, nullptr);
            Undo_Cancel(&d->history);
        }
        Editor_AfterEdit();
    }
    if (pending.length) Editor_ShowError(pending.text);
}

void Editor_CommitEditTexts(const char* label)
{
    if (!EditRedoText.length || !EditUndoText.length) return;
    Editor_CommitAction(&Editor_Document, label, &EditRedoText, &EditUndoText);
}

// Applies one entry's text; a failed read leaves the entry where it is.
static int Editor_Replay(EDITOR_DOCUMENT* d, const UNDO_TEXT& text, bool redo)
{
    Sys_SetLastError(nullptr);
    i32 version = redo ? Project_ReadModuleVersion(text.text) : -1;
    if (!Editor_ReadText(d, text.text, redo ? &version : nullptr, nullptr)) {
        Editor_AfterEdit();
        Editor_ShowError();
        return 0;
    }
    if (!Plugins_Action(d, text.text)) Editor_ShowError();
    return 1;
}

int Editor_Undo(EDITOR_DOCUMENT* d)
{
    UNDO_ENTRY* e = Undo_TopUndo(&d->history);
    if (!e || !Editor_Replay(d, e->undo, false)) return 0;
    Undo_Undo(&d->history, nullptr);
    Editor_UpdateTitle();
    Editor_RebuildInspector();
    Editor_RefreshInspector();
    return 1;
}

int Editor_Redo(EDITOR_DOCUMENT* d)
{
    UNDO_ENTRY* e = Undo_TopRedo(&d->history);
    if (!e || !Editor_Replay(d, e->redo, true)) return 0;
    Undo_Redo(&d->history, nullptr);
    Editor_UpdateTitle();
    Editor_RebuildInspector();
    Editor_RefreshInspector();
    return 1;
}
