// The core's project-tree table over the TREE control: items carry their
// record as data and, for window records, the record's kind as callback.
#include "controls/tree.h"
#include "editor/creation_palette.h"
#include "render/resources/resource_manager.h"

namespace {

RESOURCE_ENTRY* Image(const char* name)
{
    // A null or empty name gives no bitmap instead of a lookup.
    return name && *name ? Resource_GetBitmap(&Resource_Manager, name) : nullptr;
}

void* Add(WINDOW* tree, void* parent, const char* text, const char* openImage, const char* closedImage)
{
    // Returns null unless the window is a tree view. A parent handle that TreeItem_Check rejects
    // goes in as null.
    if (!TreeView_Cast(tree)) return nullptr;
    RESOURCE_ENTRY* open = Image(openImage);
    RESOURCE_ENTRY* closed = Image(closedImage);
    TREEITEM* item = TreeView_AddItem(tree, text ? text : "", open, closed, TreeItem_Check(parent), 0, 0);
    // Each bitmap taken above is released once the item has been created with it.
    if (open) Resource_Release(&Resource_Manager, open);
    if (closed) Resource_Release(&Resource_Manager, closed);
    return item;
}

// The tree frees the item: the owner hears of it with the item's data.
void Released(TREEITEM* item, u64 context)
{
    // The deletion callback travels as the handler's integer context. A zero context calls
    // nothing.
    auto onDeleted = reinterpret_cast<void (*)(void*, void*)>(uintptr_t(context));
    if (onDeleted) onDeleted(item, reinterpret_cast<void*>(uintptr_t(item->data)));
}

void SetData(WINDOW*, void* handle, void* data, void (*onDeleted)(void* item, void* data))
{
    TREEITEM* item = TreeItem_Check(handle);
    if (!item) return;
    // The data becomes the record that the project panel reads back. Only data that
    // EditorWindowHandle_FromData resolves also gets the record's kind as the item callback.
    TreeView_SetItemData(item, u64(uintptr_t(data)));
    if (EditorWindowHandle* record = EditorWindowHandle_FromData(data))
        TreeView_SetItemCallback(item, u64(uintptr_t(record->kind)));
    // Passing no onDeleted clears the handler and its context.
    TreeView_SetItemHandler(item, onDeleted ? Released : nullptr, u64(uintptr_t(onDeleted)));
}

void Delete(WINDOW*, void* handle)
{
    if (TREEITEM* item = TreeItem_Check(handle)) TreeView_DeleteItem(item);
}

void SetText(WINDOW*, void* handle, const char* text)
{
    TREEITEM* item = TreeItem_Check(handle);
    if (!item) return;
    cstring<TREEITEM_TEXT_BYTES> t;
    t.Assign(text ? text : "");
    TreeView_SetItemText(item, &t);
}

void Select(WINDOW*, void* handle, int on)
{
    TREEITEM* item = TreeItem_Check(handle);
    if (!item) return;
    if (on)
        TreeView_SelectItem(item, 0);
    else
        TreeView_DeselectItem(item);
}

void Clear(WINDOW* tree) { TreeView_ClearSelection(tree); }

void Hide(WINDOW*, void* handle)
{
    if (TREEITEM* item = TreeItem_Check(handle)) TreeView_SetItemVisible(item, 0);
}

} // namespace

// Aggregate initialization fills EDITOR_TREE by position, so this order must follow its fields.
const EDITOR_TREE ProjectTree_Table = {Add, SetData, Delete, SetText, Select, Clear, Hide};
