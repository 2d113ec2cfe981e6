// The modal "Create Object" dialog: a name, the list of kinds (hidden ones
// left out), OK and Cancel. It keeps its rectangle for the rest of the run.
#include "controls/frame.h"
#include "controls/text_field.h"
#include "controls/tree.h"
#include "editor/creation_palette.h"
#include "editor/edit_commit.h"
#include "editor/editor_document.h"
#include "render/bridge/font_metrics.h"
#include "windows/builder.h"
#include "windows/modal.h"
#include "windows/window.h"

namespace {

// Button ids, matched in MSG_BUTTON_PUSHED.
constexpr i32 ID_OK = 1;
constexpr i32 ID_CANCEL = 2;
constexpr i32 ID_NAME = CREATE_OBJECT_NAME_ID;
constexpr i32 ID_KINDS = CREATE_OBJECT_KINDS_ID;
// Text colour of a name the selected kind refuses; an accepted name gets 0.
constexpr COLOR REFUSED_NAME = 0x800000;

// A single file-scope instance: rect and remembered persist from one run of the dialog to the
// next, while target is set in Init and cleared when the run ends.
struct CREATE_OBJECT_STATE {
    WINDOWRECT rect = {};
    bool remembered = false;
    WINDOW* target = nullptr;
};
CREATE_OBJECT_STATE Dialog;

// Display name when it is non-empty, else the class name.
const char* ShownName(const EditorObject* kind)
{
    return kind->displayName.length ? kind->displayName.text : kind->className.text;
}

// The target may have died while the dialog ran (the runtime keeps ticking).
WINDOW* Target() { return Window_IsWindow(Dialog.target) ? Dialog.target : Editor_Document.rootDesign; }

// Each tree item's data holds the EditorObject pointer stored by Init. The result is null when
// nothing is selected.
EditorObject* SelectedKind(WINDOW* dialog)
{
    TREEITEM* item = TreeView_GetSelectedItem(Window_FindById(dialog, ID_KINDS), 0);
    return item ? reinterpret_cast<EditorObject*>(uintptr_t(item->data)) : nullptr;
}

void Init(WINDOW* dialog)
{
    // The target is chosen when the dialog opens, not when OK is pressed.
    Dialog.target = Editor_FindCreationTarget();
    Frame_SetStyle(dialog, 205);
    zvOskelBridge::FontMetrics metrics(12u);
    i32 line = metrics.lineMetrics();
    WINDOW* kinds = nullptr;
    WINDOW* field = nullptr;
    StackBuilder stack = StackBuilder::vertical(dialog, 0, Window_MakeLayout(8, 8, 8, 8, LAYOUT_STRETCH));
    stack
        .textField(ID_NAME,
                   [](WINDOW* w) {
                       TextField_SetPlaceholder(w, "Enter object name");
                       TextField_SetText(w, "MyNewObject");
                   })
        .capture(&field)
        .fixed(line + 8);
    stack.control("TREE", ID_KINDS, [](WINDOW* w) { TreeView_SetStyle(w, TREE_STYLE_KEEP_SELECTION); })
        .capture(&kinds)
        .flexible(1);
    stack
        .horizontalStack(0,
                         [](StackBuilder& row) {
                             row.button(ID_OK, "OK").flexible(1);
                             row.button(ID_CANCEL, "Cancel").flexible(1);
                         })
        .fixed(line + 12);
    // Building can destroy the dialog or fail to make the tree; the list and sizing are then
    // skipped.
    if (!Window_IsWindow(dialog) || !kinds) return;
    i32 widest = 0;
    // Hidden kinds are neither listed nor measured, and the widest shown name sets the width.
    for (EditorObject* k = Editor_Document.kinds.first; k; k = k->next) {
        if (k->hidden) continue;
        TreeView_InsertItem(kinds, ShownName(k), nullptr, nullptr, nullptr, u64(uintptr_t(k)), 0, nullptr, 0);
        widest = std::max(widest, i32(metrics.measure(ShownName(k)).width));
    }
    TREEWINDOW* t = TreeView_Cast(kinds);
    TreeView_LayOut(t);
    i32 title = Frame_GetTitleBarHeight(dialog);
    i32 width = widest + 120;
    // A remembered rectangle wins. Otherwise the dialog is sized to the stack plus the tree's full
    // content height plus 16, centred, and that rectangle is remembered at once.
    if (Dialog.remembered) {
        Window_Move(dialog, Dialog.rect.x, Dialog.rect.y, 0);
        Window_SetSize(dialog, Dialog.rect.width, Dialog.rect.height, 0);
    } else {
        Window_SetSize(dialog, width, title + stack.totalSize() + t->contentHeight + 16, 0);
        Window_CenterInParent(dialog);
        Dialog.rect = dialog->rect;
        Dialog.remembered = true;
    }
    if (!Window_IsWindow(dialog)) return;
    // Example: a widest name of 80 gives a width range of 200 to 320.
    dialog->layout.minWidth = width;
    dialog->layout.maxWidth = width + 120;
    dialog->layout.minHeight = title + 8 * line + 64;
    // The first kind is preselected so OK normally has a kind to create.
    if (TREEITEM* first = TreeView_GetFirstItem(kinds)) TreeView_SelectItem(first, 1);
    if (field) Window_SetFocus(field, 0);
}

// Recolours the field using the selected kind's OnCheckName against the current target. Without a
// field or a kind, nothing changes.
void CheckName(WINDOW* dialog, const char* name)
{
    WINDOW* field = Window_FindById(dialog, ID_NAME);
    EditorObject* kind = SelectedKind(dialog);
    if (!field || !kind) return;
    TextField_SetTextColor(field, kind->OnCheckName(name, Target()) ? 0 : REFUSED_NAME);
}

void Ok(WINDOW* dialog)
{
    WINDOW* field = Window_FindById(dialog, ID_NAME);
    EditorObject* kind = SelectedKind(dialog);
    const char* name = field ? TextField_GetText(field) : nullptr;
    // Without a kind or a non-empty name the dialog stays open and the field takes focus.
    if (!kind || !name || !*name) {
        if (field) Window_SetFocus(field, 0);
        return;
    }
    TREEITEM* item = TreeView_GetSelectedItem(Window_FindById(dialog, ID_KINDS), 0);
    // Remembers the kind by its shown text, or as empty when no item is selected.
    Editor_LastCreatedKind.Assign(item ? item->text.text : "");
    // The name outlives the field's next change.
    dstring copy(256);
    copy.Assign(name);
    // If creation fails, the dialog stays open.
    if (!Editor_CreateObject(kind, copy.text, Target(), 20, 20)) return;
    if (Window_IsWindow(dialog)) Window_EndModal(dialog, 1);
}

} // namespace

long CreateObject_Message(WINDOW* dialog, int message, long a, long b, long c)
{
    // The dialog's class procedure sees every message first; any nonzero answer ends handling
    // here.
    if (long answer = Window_CallClassMessage(dialog, message, a, b, c)) return answer;
    switch (message) {
    case MSG_INIT: Init(dialog); return 0;
    case MSG_LBUTTONDOWN:
    case MSG_LBUTTONDBLCLK: Window_SetFocus(dialog, 0); return 0;
    case MSG_TEXT_CHANGED:
        if (a == ID_NAME) CheckName(dialog, reinterpret_cast<const char*>(b));
        return 1;
    case MSG_CHANGE_END:
    case MSG_CHANGE_CANCEL:
        // Return in the name field: the dialog's class is offered the OK button first.
        if (a != ID_NAME || c != TEXTFIELD_END_RETURN) return 0;
        // The class is offered key 13 first. Ok runs only when the class does not take it and the
        // dialog still exists.
        if (!Window_CallClassMessage(dialog, MSG_KEYDOWN, 13, 0, 0) && Window_IsWindow(dialog)) Ok(dialog);
        return 1;
    case MSG_BUTTON_PUSHED:
        if (a == ID_CANCEL) Window_EndModal(dialog, 0);
        if (a == ID_OK) Ok(dialog);
        // Only the two buttons are claimed; other button ids return 0.
        return a == ID_OK || a == ID_CANCEL ? 1 : 0;
    case MSG_CLOSE: Window_EndModal(dialog, 0); return 1;
    case MSG_DESTROY:
        // Saving the rectangle here makes the next run reopen where this one was closed or
        // resized.
        Dialog.rect = dialog->rect;
        Dialog.remembered = true;
        return 0;
    default: return 0;
    }
}

// Creates the frame with this file's procedure, runs it modally and destroys it if it still
// exists. Clearing target afterwards keeps a later Target() call from using a window chosen in
// this run.
void Editor_RunCreateObjectDialog()
{
    WINDOW* dialog = Window_Create(
        "FRAME", "Create Object", Editor_Document.mainWindow, 0,
        [](WINDOW* w) { Window_SetMessageProc(w, CreateObject_Message, 1); }, Window_MakeLayout(0, 0, 220, 300, 0));
    if (!dialog) {
        Editor_ShowError();
        return;
    }
    Window_DoModal(dialog, nullptr, nullptr);
    if (Window_IsWindow(dialog)) Window_Destroy(dialog);
    Dialog.target = nullptr;
}

// The next Init sizes the dialog from its contents and centres it again.
void CreateObject_ForgetRectangle() { Dialog.remembered = false; }
