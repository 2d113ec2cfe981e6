// The project panel: the 'nobj' button and the project tree. Tree
// notifications become calls of the item's kind; copy, cut, delete,
// duplicate and rename work on the selected tree items.
#include "controls/button.h"
#include "controls/frame.h"
#include "controls/tree.h"
#include "editor/creation_palette.h"
#include "editor/edit_commit.h"
#include "editor/editor_document.h"
#include "editor/module_clipboard.h"
#include "foundation/keys.h"
#include "host/clipboard.h"
#include "host/keys.h"
#include "render/resources/resource_manager.h"
#include "windows/hint.h"
#include "windows/window.h"

namespace {

// Command ids are four-character codes that reach Command through MSG_COMMAND or
// MSG_BUTTON_PUSHED. CMD_NEW_OBJECT is also the window id of the 'nobj' button, so pushing the
// button lands in that case of Command.
constexpr u32 CMD_COPY = FOURCC("copy");
constexpr u32 CMD_CUT = FOURCC("cut ");
constexpr u32 CMD_DELETE = FOURCC("del ");
constexpr u32 CMD_DUPLICATE = FOURCC("dupl");
constexpr u32 CMD_NEW_OBJECT = FOURCC("nobj");
constexpr u32 CMD_PASTE = FOURCC("past");
constexpr u32 CMD_RENAME = FOURCC("rena");
// Modifier codes used both for Sys_IsKeyDown tests and for Mac_GetKeyName when the button hint is
// built.
constexpr u32 KEY_SHIFT = 1, KEY_COMMAND = 2, KEY_ALT = 4;

// An item's record and kind; items without a kind are ignored.
struct PANEL_ITEM {
    void* record = nullptr;
    EditorObject* kind = nullptr;
};

// Reads the tree item's data as the record and its tag as the kind. A handle that TreeItem_Check
// rejects, or an item whose tag is zero, gives an empty PANEL_ITEM. Every caller tests its null
// kind before calling into it.
PANEL_ITEM Item(void* handle)
{
    TREEITEM* item = TreeItem_Check(handle);
    if (!item || !item->tag) return {};
    return {reinterpret_cast<void*>(uintptr_t(item->data)), reinterpret_cast<EditorObject*>(uintptr_t(item->tag))};
}

WINDOW* Tree(WINDOW* panel) { return Window_FindById(panel, PROJECT_TREE_ID); }

void FocusTree(WINDOW* panel)
{
    if (WINDOW* tree = Tree(panel)) Window_SetFocus(tree, 0);
}

// Hands on the undo text only when it has length, so a commit with nothing to undo gets null.
const string* Optional(const string* text) { return text->length ? text : nullptr; }

void CreateChildren(WINDOW* panel)
{
    EDITOR_DOCUMENT* d = &Editor_Document;
    // The button's window id is CMD_NEW_OBJECT, which makes its push arrive in Command as the
    // new-object command.
    WINDOW* button = Window_Create("BUTTON", "", panel, i32(CMD_NEW_OBJECT), {},
                                   Window_MakeLayout(40, 6, 24, 24, LAYOUT_LEFT | LAYOUT_BOTTOM));
    if (button) {
        RESOURCE_ENTRY* off = Resource_GetBitmap(&Resource_Manager, "editor/new_object_off");
        RESOURCE_ENTRY* on = Resource_GetBitmap(&Resource_Manager, "editor/new_object_on");
        Button_SetImages(button, off, on, nullptr, nullptr);
        // Each Resource_GetBitmap above is matched by one Resource_Release once the bitmaps have
        // been passed to the button.
        Resource_Release(&Resource_Manager, off);
        Resource_Release(&Resource_Manager, on);
        Button_SetTextColors(button, 0, 0, 0, 0);
        Button_SetStyle(button, 0);
        cstring<128> hint;
        // The hint names the shortcut with the platform's own names for the command and shift
        // keys.
        hint.Format("Create Object\n(%s+%s+O)", Mac_GetKeyName(KEY_COMMAND), Mac_GetKeyName(KEY_SHIFT));
        Window_SetHint(button, hint.text);
    }
    WINDOW* tree =
        Window_Create("TREE", "", panel, PROJECT_TREE_ID, {}, Window_MakeLayout(6, 6, 6, 38, LAYOUT_STRETCH));
    // Without a tree, the document's panel and tree pointers stay as they were and
    // ProjectTree_Table is not installed.
    if (!tree) return;
    RESOURCE_ENTRY* font = Resource_GetFont(&Resource_Manager, nullptr, 11, 0);
    Window_SetFont(tree, font);
    Resource_Release(&Resource_Manager, font);
    TreeView_SetStyle(tree, 23);
    TreeView_SetSelectionColor(tree, 0x282828);
    TreeView_SetBackgroundColor(tree, 0);
    Window_SetStyle(tree, 0x808080);
    // The document keeps this panel and tree, and the tree table is installed. MSG_DESTROY in
    // ProjectPanel_Message undoes both, but only for this same panel.
    d->projectPanel = panel;
    d->projectTree = tree;
    Editor_SetTree(&ProjectTree_Table);
}

// ---- Tree notifications ------------------------------------------------------------------------

long ItemSelected(void* handle)
{
    PANEL_ITEM it = Item(handle);
    if (!it.kind) return 0;
    EditorWindowHandle* record = EditorWindowHandle_FromData(it.record);
    // OnSelect gets 0 when the record is already marked selected and 1 otherwise. A record that
    // EditorWindowHandle_FromData does not resolve counts as unselected, so it gets 1.
    it.kind->OnSelect(it.record, record && record->selected ? 0 : 1);
    return 1;
}

// Alt toggles every sibling of the item (from its parent's first child) in one entry.
long ItemChecked(WINDOW* panel, void* handle, long on)
{
    // The shared texts are emptied before anything else, so that only this notification's lines go
    // into the action. The kinds append to both texts.
    EditRedoText.Clear();
    EditUndoText.Clear();
    TREEITEM* item = TreeItem_Check(handle);
    if (!item) return 0;
    if (Sys_IsKeyDown(KEY_ALT)) {
        // Each sibling with a kind gets the same 'on' state and appends to the same two texts. The
        // result is one undo entry for the whole row.
        for (TREEITEM* s = TreeView_GetFirstSibling(item); s; s = TreeView_GetNextItem(s)) {
            PANEL_ITEM it = Item(s);
            if (it.kind) it.kind->OnToggleSend(it.record, int(on), &EditRedoText, &EditUndoText);
        }
    } else if (PANEL_ITEM it = Item(item); it.kind) {
        it.kind->OnToggleSend(it.record, int(on), &EditRedoText, &EditUndoText);
    }
    // Nothing is committed when no kind wrote redo text, for example when none of the toggled
    // items has a kind.
    if (EditRedoText.length)
        Editor_CommitAction(&Editor_Document, "Edit Property", &EditRedoText, Optional(&EditUndoText));
    FocusTree(panel);
    return 1;
}

// Deletes only the notified item. CMD_DELETE in Command routes the first selected item here
// through the panel's own message path.
long ItemDelete(WINDOW* panel, void* handle)
{
    EditRedoText.Clear();
    EditUndoText.Clear();
    PANEL_ITEM it = Item(handle);
    if (it.kind) it.kind->OnDelete(it.record, &EditRedoText, &EditUndoText);
    if (EditRedoText.length) Editor_CommitAction(&Editor_Document, "Delete", &EditRedoText, Optional(&EditUndoText));
    FocusTree(panel);
    return 1;
}

// In every tree notification, b carries the item handle. For a check, c is the new state; for a
// menu, c is the cursor.
long TreeNotification(WINDOW* panel, int message, long b, long c)
{
    switch (message) {
    case MSG_ITEM_SELECTED: return ItemSelected(reinterpret_cast<void*>(b));
    case MSG_ITEM_OPENED:
        if (PANEL_ITEM it = Item(reinterpret_cast<void*>(b)); it.kind) it.kind->OnEdit(it.record);
        return 1;
    case MSG_ITEM_MENU:
        if (PANEL_ITEM it = Item(reinterpret_cast<void*>(b)); it.kind)
            it.kind->OnContextMenu(it.record, reinterpret_cast<CURSOR*>(c));
        return 1;
    case MSG_ITEM_CHECKED: return ItemChecked(panel, reinterpret_cast<void*>(b), c);
    case MSG_ITEM_DELETE: return ItemDelete(panel, reinterpret_cast<void*>(b));
    // A drag may start only from an item that TreeItem_Check accepts. Entering any item is
    // accepted.
    case MSG_ITEM_DRAGGED: return TreeItem_Check(reinterpret_cast<void*>(b)) ? 1 : 0;
    case MSG_ITEM_DRAGENTER: return 1;
    default: return 0;
    }
}

// ---- Commands ----------------------------------------------------------------------------------

// With nothing on the canvas selected the origin stays 0 (plug-in items).
void ComputeCopyOrigin()
{
    Editor_ComputeCopyOrigin();
    EDITOR_DOCUMENT* d = &Editor_Document;
    // INT_MAX on an axis is read as "no origin found" and becomes 0. Each axis is checked on its
    // own.
    if (d->copyOriginX == INT_MAX) d->copyOriginX = 0;
    if (d->copyOriginY == INT_MAX) d->copyOriginY = 0;
}

// Each selected item's kind writes it, looked up again at every step: a
// kind may run a modal alert, under which items can go.
template <typename Fn>
void EachSelected(WINDOW* tree, Fn fn)
{
    // The selection count is read again on each pass and items are fetched by index. If the
    // selection shrinks under fn, the loop ends instead of running past it.
    for (i32 i = 0; i < TreeView_GetSelectionCount(tree); i++)
        if (PANEL_ITEM it = Item(TreeView_GetSelectedItem(tree, i)); it.kind) fn(it);
}

// The module text of the selected items into EditRedoText; 0 when none is selected.
int WriteSelectedModule(WINDOW* tree)
{
    // With an empty selection, this returns before the copy origin or the clipboard is touched.
    if (!TreeView_GetSelectionCount(tree)) return 0;
    ComputeCopyOrigin();
    Editor_StartModuleText();
    EachSelected(tree, [](PANEL_ITEM it) { it.kind->OnCopy(it.record, &EditRedoText); });
    // The closing tag ends the module text that Editor_StartModuleText opened and that the kinds
    // filled through OnCopy.
    EditRedoText.Append("</VDML>\n");
    // Other programs take the text as it is: no terminating zero goes along.
    Mac_SetClipboardText(EditRedoText.text, i32(EditRedoText.length));
    // Both origin fields go back to 0 once the text is written, the same as in Duplicate.
    Editor_Document.copyOriginX = Editor_Document.copyOriginY = 0;
    return 1;
}

void Cut(WINDOW* tree)
{
    // A cut first puts the module text on the clipboard. With nothing selected it stops there.
    if (!WriteSelectedModule(tree)) return;
    // The module text in EditRedoText is discarded here, because the delete records are written
    // into the same buffers.
    EditRedoText.Clear();
    EditUndoText.Clear();
    EachSelected(tree, [](PANEL_ITEM it) { it.kind->OnDelete(it.record, &EditRedoText, &EditUndoText); });
    Editor_CommitEditTexts("Cut");
}

void Duplicate(WINDOW* panel, WINDOW* tree)
{
    if (!TreeView_GetSelectionCount(tree)) return;
    ComputeCopyOrigin();
    EditRedoText.Clear();
    EditUndoText.Clear();
    // The copies go into EditUndoText rather than to the clipboard, so a duplicate leaves the
    // clipboard untouched.
    EachSelected(tree, [](PANEL_ITEM it) { it.kind->OnCopy(it.record, &EditUndoText); });
    Editor_Document.copyOriginX = Editor_Document.copyOriginY = 0;
    // Before the paste, the parent of the first selected record's window is selected, but only
    // while that window still exists.
    EditorWindowHandle* first = EditorWindowHandle_FromData(Item(TreeView_GetSelectedItem(tree, 0)).record);
    if (first && Window_IsWindow(first->window)) Editor_Select(Window_GetParent(first->window), 1);
    if (EditUndoText.length) {
        // The paste gets its own copy of the text, sized 16 bytes past its length, rather than the
        // shared EditUndoText buffer. Nothing is pasted when no kind wrote a copy.
        dstring text(EditUndoText.length + 16);
        text.AssignString(&EditUndoText);
        Editor_PasteModule("Duplicate", text.text);
    }
    FocusTree(panel);
}

long Command(WINDOW* panel, u32 id)
{
    WINDOW* tree = Tree(panel);
    switch (id) {
    case CMD_COPY: WriteSelectedModule(tree); return 1;
    case CMD_CUT: Cut(tree); return 1;
    case CMD_DELETE:
        // Delete is sent as a MSG_ITEM_DELETE from PROJECT_TREE_ID for the first selected item
        // only. ProjectPanel_Message then routes it to ItemDelete.
        if (TREEITEM* first = TreeView_GetSelectedItem(tree, 0))
            Window_SendMessage(panel, MSG_ITEM_DELETE, PROJECT_TREE_ID, long(first), 0);
        FocusTree(panel);
        return 1;
    case CMD_DUPLICATE: Duplicate(panel, tree); return 1;
    case CMD_NEW_OBJECT:
        Editor_RunCreateObjectDialog();
        FocusTree(panel);
        return 1;
    case CMD_PASTE:
        // The panel does not paste by itself: the command is forwarded to the main window, if one
        // exists.
        if (Window_IsWindow(Editor_Document.mainWindow))
            Window_SendMessage(Editor_Document.mainWindow, MSG_COMMAND, long(CMD_PASTE), 0, 0);
        return 1;
    case CMD_RENAME:
        if (PANEL_ITEM it = Item(TreeView_GetSelectedItem(tree, 0)); it.kind) it.kind->OnRename(it.record);
        FocusTree(panel);
        return 1;
    // Any other id is treated as a plug-in button. Only a control carrying the Editor_PropPlugin
    // property reaches Plugins_ButtonPushed; anything else returns 0.
    default: {
        WINDOW* control = Window_FindById(panel, id);
        if (!control || !Window_GetProperty(control, &Editor_PropPlugin)) return 0;
        return Plugins_ButtonPushed(&Editor_Document, control, i64(id)) ? 1 : 0;
    }
    }
}

long KeyDown(WINDOW* panel, long key)
{
    // Only Command held alone is taken. With Shift or Alt also down, 0 leaves the key to others.
    // The letters are sent as MSG_COMMAND, so they take the same path as menu commands.
    if (!Sys_IsKeyDown(KEY_COMMAND) || Sys_IsKeyDown(KEY_SHIFT) || Sys_IsKeyDown(KEY_ALT)) return 0;
    if (key == 'c' || key == 'C') return Window_SendMessage(panel, MSG_COMMAND, long(CMD_COPY), 0, 0);
    if (key == 'x' || key == 'X') return Window_SendMessage(panel, MSG_COMMAND, long(CMD_CUT), 0, 0);
    return 0;
}

} // namespace

long ProjectPanel_Message(WINDOW* panel, int message, long a, long b, long c)
{
    // The class procedure answers first. Any nonzero answer stops here, so the cases below see
    // only the messages it leaves at 0.
    if (long answer = Window_CallClassMessage(panel, message, a, b, c)) return answer;
    switch (message) {
    case MSG_INIT: CreateChildren(panel); return 0;
    case MSG_DESTROY: {
        EDITOR_DOCUMENT* d = &Editor_Document;
        // Only the panel the document recorded clears it. The tree table is removed only if it is
        // still ProjectTree_Table.
        if (d->projectPanel == panel) {
            if (Editor_GetTree() == &ProjectTree_Table) Editor_SetTree(nullptr);
            d->projectPanel = d->projectTree = nullptr;
        }
        return 0;
    }
    case MSG_LBUTTONDOWN:
    case MSG_LBUTTONDBLCLK: Window_SetFocus(panel, 0); return 0;
    case MSG_KEYDOWN: return KeyDown(panel, a);
    case MSG_COMMAND:
    case MSG_BUTTON_PUSHED: return Command(panel, u32(a));
    case MSG_ITEM_SELECTED:
    case MSG_ITEM_OPENED:
    case MSG_ITEM_MENU:
    case MSG_ITEM_CHECKED:
    case MSG_ITEM_DELETE:
    case MSG_ITEM_DRAGGED:
    // Notifications are acted on only when a, the sender's id, is PROJECT_TREE_ID.
    case MSG_ITEM_DRAGENTER: return a == PROJECT_TREE_ID ? TreeNotification(panel, message, b, c) : 0;
    default: return 0;
    }
}
