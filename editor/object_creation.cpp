// Creating one object of a kind, shared by the palette's double-click and the
// "Create Object" dialog, and the container a new object goes into.
#include "editor/creation_palette.h"
#include "editor/edit_commit.h"
#include "editor/editor_document.h"
#include "windows/window.h"

WINDOW* Editor_FindCreationTarget()
{
    WINDOW* root = Editor_Document.rootDesign;
    EditorWindowHandle* anchor = Editor_AnchorEntry();
    WINDOW* w = anchor ? anchor->window : root;
    while (Window_IsWindow(w) && w != root && !Window_HasAutoId(w)) w = Window_GetParent(w);
    return Window_IsWindow(w) ? w : root;
}

int Editor_CreateObject(EditorObject* kind, const char* name, WINDOW* target, i32 x, i32 y)
{
    EDITOR_DOCUMENT* d = &Editor_Document;
    if (!kind) return 0;
    // The target may have died under a modal loop (the runtime keeps running).
    if (!Window_IsWindow(target)) target = d->rootDesign;
    EditRedoText.Clear();
    EditUndoText.Clear();
    d->lastObjectCreated = nullptr;
    kind->OnCreate(name, target, &EditRedoText, &EditUndoText, x, y);
    if (!EditRedoText.length) return 0;
    Editor_ClearSelection();
    Editor_RebuildInspector();
    u32 before = d->history.position;
    d->loadMode = 1;
    Editor_CommitAction(d, "Create Object", &EditRedoText, nullptr);
    d->loadMode = 0;
    // A refused commit has already undone the read, destroying the window
    // that was created; only a recorded one is followed up.
    WINDOW* created = d->lastObjectCreated;
    d->lastObjectCreated = nullptr;
    if (d->history.position == before || !Window_IsWindow(created)) return 1;
    EditorWindowHandle* h = Editor_GetHandle(created);
    if (!h || !h->kind) return 1;
    h->kind->OnAutoMap(h);
    // OnAutoMap may commit and rebuild: look the record up again.
    h = Editor_GetHandle(created);
    if (h && h->kind) h->kind->OnSelect(h, 1);
    return 1;
}
