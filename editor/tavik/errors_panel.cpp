// The ERRORS panel: one top-level entry per expression or script in error,
// found by its entity (the item's data); the browser's hooks add, update and
// delete them, and the two tab titles follow the count.
#include "editor/tavik/errors_panel.h"

#include <cstdio>
#include <unordered_map>

#include "controls/dock.h"
#include "controls/frame.h"
#include "controls/tree.h"
#include "editor/editor_document.h"
#include "editor/tavik/items.h"
#include "editor/tavik/project_browser.h"
#include "render/resources/resource_manager.h"
#include "windows/window.h"

namespace {

// The control id given to the tree; ErrorsPanel_Message compares it with the notification's first
// argument so that only this tree's item events are handled.
constexpr int ERRORS_TREE_ID = 100;

// State shared by every function here. TavikPlugin_CreateErrorsPanel resets it whole, and
// MSG_DESTROY of the frame nulls frame and tree so that later updates find no tree and return
// early.
struct ERRORS {
    WINDOW* frame = nullptr;
    WINDOW* tree = nullptr;
    WINDOW* projectPanel = nullptr;
    // Each tree item also stores its entity in its data field, so EntryReleased can find its slot
    // in this map again.
    std::unordered_map<const void*, TREEITEM*> entries; // by entity
    // Starts at -1 so the first UpdateTitles call, even with no entries, differs from it and
    // writes both titles.
    int shownCount = -1;                                // the count the titles show
};
ERRORS Errors;

// Sets both the window text and the dock tab title. A null or destroyed window, such as a missing
// project panel, is skipped.
void SetTitle(WINDOW* window, const char* title)
{
    if (!Window_IsWindow(window)) return;
    Window_SetText(window, title);
    Dock_SetWindowTitle(window, title);
}

void UpdateTitles()
{
    int count = int(Errors.entries.size());
    // Titles are rewritten only when the count changes. For example, going from 2 to 3 entries
    // gives "ERRORS (3)" and "PROJECT <!>", and dropping back to 0 restores "PROJECT" and
    // "ERRORS".
    if (Errors.shownCount == count) return;
    Errors.shownCount = count;
    if (count == 0) {
        SetTitle(Errors.projectPanel, "PROJECT");
        SetTitle(Errors.frame, "ERRORS");
        return;
    }
    char title[32];
    std::snprintf(title, sizeof title, "ERRORS (%d)", count);
    SetTitle(Errors.projectPanel, "PROJECT <!>");
    SetTitle(Errors.frame, title);
}

TREEITEM* FindEntry(const void* entity)
{
    auto it = Errors.entries.find(entity);
    // The stored pointer goes through TreeItem_Check, the same check the message procedure applies
    // to notified items, so a caller gets null when that check rejects it.
    return it == Errors.entries.end() ? nullptr : TreeItem_Check(it->second);
}

// An entry the tree frees (with the tree itself, too) leaves the count.
void EntryReleased(TREEITEM* item, u64)
{
    auto it = Errors.entries.find(reinterpret_cast<const void*>(uintptr_t(item->data)));
    // The slot is erased only while it still points at this item, so the release of an item whose
    // entity already maps to a newer item keeps the newer entry.
    if (it != Errors.entries.end() && it->second == item) Errors.entries.erase(it);
}

bool IsEntryKind(u64 tag)
{
    // The tag holds a kind's address as it was converted to EditorObject*. Only the expression and
    // script kinds match, so no other tag is ever cast and called as a kind.
    return tag == u64(uintptr_t(static_cast<EditorObject*>(&Tavik_VariableKind))) ||
           tag == u64(uintptr_t(static_cast<EditorObject*>(&Tavik_ScriptKind)));
}

} // namespace

WINDOW* TavikPlugin_CreateErrorsPanel(WINDOW* mainDock, WINDOW* projectPanel)
{
    if (!Window_IsWindow(mainDock)) return nullptr;
    // Drops any entries of an earlier panel and sets shownCount back to -1.
    Errors = ERRORS{};
    Errors.projectPanel = projectPanel;
    WINDOW* frame = Window_Create(
        "FRAME", "ERRORS", mainDock, 0, [](WINDOW* w) { Frame_SetStyle(w, 0x240); }, Window_MakeLayout(0, 0, 0, 0, 0));
    if (!frame) return nullptr;
    Errors.frame = frame;
    Window_SetMessageProc(frame, ErrorsPanel_Message, 1);
    // If the tree cannot be created, Errors.tree stays null and ErrorsPanel_Update does nothing.
    WINDOW* tree = Window_Create("TREE", "", frame, ERRORS_TREE_ID, {}, Window_MakeLayout(6, 6, 6, 6, LAYOUT_STRETCH));
    if (tree) {
        RESOURCE_ENTRY* font = Resource_GetFont(&Resource_Manager, nullptr, 11, 0);
        Window_SetFont(tree, font);
        // The reference that Resource_GetFont returned is released once it has been set on the
        // tree.
        if (font) Resource_Release(&Resource_Manager, font);
        TreeView_SetStyle(tree, 0);
        // Entries are ordered by the same compare callback as the project tree.
        TreeView_SetCompareCallback(tree, ProjectTree_Compare);
        TreeView_SetSelectionColor(tree, 0x282828);
        TreeView_SetBackgroundColor(tree, 0);
        Window_SetStyle(tree, 0x808080);
        Errors.tree = tree;
    }
    if (Window_IsWindow(projectPanel)) {
        Dock_DockWindowBeside(projectPanel, frame, 2, -1, 0);
        // The project panel is activated after docking, so PROJECT remains the visible tab.
        Dock_ActivateWindow(projectPanel);
    }
    UpdateTitles();
    return frame;
}

long ErrorsPanel_Message(WINDOW* frame, int message, long a, long b, long c)
{
    // The class procedure runs first; only notifications it leaves unhandled, coming from this
    // panel's tree, are turned into kind calls.
    long handled = Window_CallClassMessage(frame, message, a, b, c);
    if (message == MSG_DESTROY && frame == Errors.frame) {
        Errors.frame = nullptr;
        Errors.tree = nullptr;
    }
    if (handled || (message != MSG_ITEM_SELECTED && message != MSG_ITEM_OPENED) || a != ERRORS_TREE_ID) return handled;
    TREEITEM* item = TreeItem_Check(reinterpret_cast<void*>(b));
    // The item argument arrives in b; the entity comes from the item's data and the kind from its
    // tag.
    if (!item || !IsEntryKind(item->tag)) return handled;
    auto* kind = reinterpret_cast<EditorObject*>(uintptr_t(item->tag));
    void* entity = reinterpret_cast<void*>(uintptr_t(item->data));
    if (message == MSG_ITEM_SELECTED)
        kind->OnSelect(entity, 1);
    else
        kind->OnEdit(entity);
    return 1;
}

void ErrorsPanel_Update(const void* entity, int inError, const char* path, const char* image, EditorObject* kind)
{
    // Nothing happens without an entity or while the tree does not exist.
    if (!entity || !Window_IsWindow(Errors.tree)) return;
    TREEITEM* item = FindEntry(entity);
    if (!inError) {
        // The item's release handler, EntryReleased, takes the entity out of the map, so the
        // recount below sees one entry fewer.
        if (item) TreeView_DeleteItem(item);
        UpdateTitles();
        return;
    }
    RESOURCE_ENTRY* icon = TavikPlugin_Icon(image);
    if (!item) {
        cstring<TREEITEM_TEXT_BYTES> text;
        text.Assign(path ? path : "");
        // The entity goes into the item's data and the kind into its tag; both are read back when
        // the entry is selected or opened.
        item = TreeView_InsertItemWithHandler(Errors.tree, &text, icon, icon, nullptr, u64(uintptr_t(entity)),
                                              u64(uintptr_t(kind)), EntryReleased, 0);
        if (!item) return;
        TreeView_SetItemCheckable(item, 0);
        Errors.entries[entity] = item;
    } else {
        cstring<TREEITEM_TEXT_BYTES> text;
        text.Assign(path ? path : "");
        TreeView_SetItemText(item, &text);
        // The images are replaced only when ref1 is not the icon just looked up.
        if (item->ref1 != icon) TreeView_SetItemImages(item, icon, icon);
    }
    UpdateTitles();
}

int ErrorsPanel_Count() { return int(Errors.entries.size()); }
TREEITEM* ErrorsPanel_Find(const void* entity) { return FindEntry(entity); }
