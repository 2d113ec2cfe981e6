#include "editor/edit_commit.h"

#include <vector>

#include "editor/edit_text.h"
#include "editor/editor_document.h"
#include "editor/foreign_text.h"
#include "foundation/error.h"
#include "host/bundle_fonts.h"
#include "host/oswindow.h"
#include "runtime/edit_refresh.h"
#include "runtime/object.h"
#include "runtime/schema.h"
#include "windows/input.h"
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

// What the last read created or changed; handed to the plug-ins' OnAction
// so that the runtime follows only that.
static std::vector<ENGINE_EDITED> Edited;
static bool EditedKnown = false;

static void Editor_EditCallback(WINDOW* window, void* context, int phase)
{
    // A window the editor has no handle for yet was made by this read.
    if (phase == 0 && Window_IsWindow(window)) Edited.push_back({window, u8(Editor_GetHandle(window) ? 0 : 1)});
    Editor_LoadCallback(window, context, phase);
}

static int Editor_ReadText(EDITOR_DOCUMENT* d, const char* text, i32* version, string* undo)
{
    Edited.clear();
    Editor_HoldInspector(true);
    int read = Window_ReadXml(d->rootDesign, text, Editor_EditCallback, version, undo, 0, 0, 0);
    Editor_HoldInspector(false);
    return read;
}

// The plug-ins hear of the edit with the list of what it touched.
static u32 Editor_OfferAction(EDITOR_DOCUMENT* d, const char* text)
{
    EditedKnown = true;
    u32 accepted = Plugins_Action(d, text);
    EditedKnown = false;
    Edited.clear();
    return accepted;
}

int Editor_GetEditedWindows(const ENGINE_EDITED** items, u32* count)
{
    *items = Edited.data();
    *count = u32(Edited.size());
    return EditedKnown ? 1 : 0;
}

static void Editor_AfterEdit()
{
    Editor_RebuildInspector();
    Editor_UpdateTitle();
    Editor_RefreshInspector();
}

// Texts this long take long enough to apply (the runtime reads every object
// in them) that the pointer shows the busy cursor until the edit is done.
constexpr u32 EDIT_BUSY_BYTES = 128 * 1024;

namespace {
struct EDIT_BUSY {
    bool on;
    explicit EDIT_BUSY(u32 length) : on(length >= EDIT_BUSY_BYTES)
    {
        if (on) Mac_SetCursorShape(CURSOR_SHAPE_BUSY);
    }
    ~EDIT_BUSY()
    {
        if (on) Mac_SetCursorShape(int(Cursor_GetShape(Window_Globals.mouse)));
    }
};
} // namespace

// The name of the interface shown into name; false when none is.
static bool Editor_ShownName(EDITOR_DOCUMENT* d, dstring* name)
{
    WINDOW* shown = Editor_ShownInterface(d);
    name->Assign(shown && shown->text.text ? shown->text.text : "");
    return shown != nullptr;
}

// Reading an edit's text shows an interface it creates, and the neighbour of
// one it removes: replayed, that is not the interface the project showed at
// that side of the edit. When the replay moved the view away from what it
// showed before, the interface the entry recorded is shown again, as a click
// on its row shows it; a view the replay left alone stays.
static void Editor_ShowRecorded(EDITOR_DOCUMENT* d, bool wasShown, const dstring& was, const UNDO_TEXT& recorded)
{
    if (!recorded.text) return;
    dstring now(64);
    bool shown = Editor_ShownName(d, &now);
    if (shown == wasShown && (!shown || now.CompareString(&was) == 0)) return;
    if (shown && now.Compare(recorded.text) == 0) return;
    for (WINDOW* c = Window_IsWindow(d->rootDesign) ? d->rootDesign->first : nullptr; c; c = c->next) {
        if (!Window_IsClass(c, INTERFACE_TAG) || c->text.Compare(recorded.text) != 0) continue;
        EditorWindowHandle* h = Editor_GetHandle(c);
        if (h && h->kind) h->kind->OnSelect(h, 1);
        return;
    }
}

// The commit without its alerts: what to show goes to pending.
static void Editor_ApplyAction(EDITOR_DOCUMENT* d, const char* label, const string* redo, const string* undo,
                               dstring* pending)
{
    Sys_SetLastError(nullptr);
    i32 version = Project_ReadModuleVersion(redo->text);
    dstring shownBefore(64), shownAfter(64);
    bool wasShown = Editor_ShownName(d, &shownBefore);
    const string* inverse = undo;
    if (!undo) {
        if (!EditorText_Check(redo->text, redo->length, EDITOR_TEXT_INVERTIBLE)) {
            pending->Assign(Sys_GetLastError() ? Sys_GetLastError() : "");
            return;
        }
        EditUndoText.Clear();
        inverse = &EditUndoText;
    }
    if (!Editor_ReadText(d, redo->text, &version, undo ? nullptr : &EditUndoText) || !EditText_Complete(inverse)) {
        pending->Assign(Sys_GetLastError() ? Sys_GetLastError() : "The edit could not be applied");
        Editor_ReadText(d, inverse->text, nullptr, nullptr);
        Editor_AfterEdit();
        return;
    }
    pending->Assign(Sys_GetLastError() ? Sys_GetLastError() : "");
    if (inverse->length) {
        bool isShown = Editor_ShownName(d, &shownAfter);
        if (!Undo_Prepare(&d->history, label, redo, inverse, wasShown ? shownBefore.text : nullptr,
                          isShown ? shownAfter.text : nullptr)) {
            pending->Assign("Not enough memory to record the edit");
            Editor_ReadText(d, inverse->text, nullptr, nullptr);
        } else if (Editor_OfferAction(d, redo->text)) {
            d->projectOpen = 1;
            Undo_Commit(&d->history);
        } else {
            const char* why = Sys_GetLastError();
            pending->Assign(why && *why ? why : "Action Canceled");
            Editor_ReadText(d, inverse->text, nullptr, nullptr);
            Undo_Cancel(&d->history);
        }
        Editor_AfterEdit();
    }
}

void Editor_CommitAction(EDITOR_DOCUMENT* d, const char* label, const string* redo, const string* undo)
{
    if (!redo || !redo->text) return;
    dstring pending(256);
    {
        EDIT_BUSY busy(redo->length);
        Editor_ApplyAction(d, label, redo, undo, &pending);
    }
    if (pending.length) Editor_ShowError(pending.text);
}

void Editor_CommitEditTexts(const char* label)
{
    if (!EditRedoText.length || !EditUndoText.length) return;
    Editor_CommitAction(&Editor_Document, label, &EditRedoText, &EditUndoText);
}

// Applies one side of an entry; a failed read leaves the entry where it is.
static int Editor_Replay(EDITOR_DOCUMENT* d, const UNDO_ENTRY* e, bool redo)
{
    const UNDO_TEXT& text = redo ? e->redo : e->undo;
    Sys_SetLastError(nullptr);
    i32 version = redo ? Project_ReadModuleVersion(text.text) : -1;
    dstring was(64);
    bool wasShown = Editor_ShownName(d, &was);
    int applied = 0;
    {
        EDIT_BUSY busy(text.length);
        applied = Editor_ReadText(d, text.text, redo ? &version : nullptr, nullptr);
        if (!applied) {
            Editor_AfterEdit();
        } else {
            bool taken = Editor_OfferAction(d, text.text) != 0;
            Editor_ShowRecorded(d, wasShown, was, redo ? e->shownAfter : e->shownBefore);
            if (taken) return 1;
        }
    }
    Editor_ShowError();
    return applied;
}

int Editor_Undo(EDITOR_DOCUMENT* d)
{
    UNDO_ENTRY* e = Undo_TopUndo(&d->history);
    if (!e || !Editor_Replay(d, e, false)) return 0;
    Undo_Undo(&d->history, nullptr);
    Editor_UpdateTitle();
    Editor_RebuildInspector();
    Editor_RefreshInspector();
    return 1;
}

int Editor_Redo(EDITOR_DOCUMENT* d)
{
    UNDO_ENTRY* e = Undo_TopRedo(&d->history);
    if (!e || !Editor_Replay(d, e, true)) return 0;
    Undo_Redo(&d->history, nullptr);
    Editor_UpdateTitle();
    Editor_RebuildInspector();
    Editor_RefreshInspector();
    return 1;
}
