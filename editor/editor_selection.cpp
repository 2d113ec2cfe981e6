// The selection of sibling design windows, its anchor, live mode and the
// title with the Undo/Redo captions.
#include "editor/editor_path.h"
#include "editor/editor_document.h"
#include "editor/main_window.h"
#include "host/keys.h"
#include "windows/cursor.h"
#include "windows/input.h"
#include "windows/window.h"

// Mirrors the handle's selected state in the project tree. It does so only when the handle has a
// tree item and the tree supplies selectItem; otherwise the tree is left as it is.
static void Selection_TreeSelect(EditorWindowHandle* h, int on)
{
    const EDITOR_TREE* tree = Editor_GetTree();
    if (h->treeItem && tree && tree->selectItem) tree->selectItem(Editor_Document.projectTree, h->treeItem, on);
}

// Does not check capacity: every caller compares selectionCount with selectionCapacity first. With
// anchor set, the new entry becomes the anchor; appending a third window makes the anchor 2.
static void Selection_Append(EDITOR_DOCUMENT* d, EditorWindowHandle* h, bool anchor)
{
    d->selection[d->selectionCount++] = h;
    h->selected = 1;
    Selection_TreeSelect(h, 1);
    if (anchor) d->anchor = i32(d->selectionCount) - 1;
    Window_Invalidate(h->window);
}

// The selection holds only siblings: a window under another parent clears it first. A full
// selection ignores the window silently. A window with a nonzero group brings in every unselected
// sibling of that group, which does not move the anchor.
void Editor_SetSelected(WINDOW* window, int on)
{
    EDITOR_DOCUMENT* d = &Editor_Document;
    EditorWindowHandle* h = Editor_GetHandle(window);
    if (!h) return;
    if (!on) {
        if (!h->selected) return;
        for (u32 i = 0; i < d->selectionCount; i++) {
            if (d->selection[i] != h) continue;
            h->selected = 0;
            Selection_TreeSelect(h, 0);
            // The last entry fills the freed slot, so order is not kept. Removing A from [A, B, C]
            // gives [C, B] with slot 2 nulled, and the anchor falls back to 0.
            d->selection[i] = d->selection[--d->selectionCount];
            d->selection[d->selectionCount] = nullptr;
            d->anchor = 0;
            Window_Invalidate(window);
            break;
        }
        return;
    }
    if (h->selected) return;
    if (d->selectionCount && Window_GetParent(d->selection[0]->window) != Window_GetParent(window))
        Editor_ClearSelection();
    if (d->selectionCount >= d->selectionCapacity) return;
    Selection_Append(d, h, true);
    // Group 0 means no group. The walk starts at the first sibling and skips windows already
    // selected, the new one included, until capacity is reached.
    if (!window->group) return;
    for (WINDOW* s = Window_GetFirstSibling(window); s; s = s->next) {
        if (d->selectionCount >= d->selectionCapacity) break;
        EditorWindowHandle* o = Editor_GetHandle(s);
        if (o && !o->selected && s->group == window->group) Selection_Append(d, o, false);
    }
}

// Each window is invalidated so its highlight is repainted, and every slot is nulled so no stale
// handle is left past selectionCount.
void Editor_ClearSelection()
{
    EDITOR_DOCUMENT* d = &Editor_Document;
    for (u32 i = 0; i < d->selectionCount; i++) {
        d->selection[i]->selected = 0;
        Window_Invalidate(d->selection[i]->window);
        d->selection[i] = nullptr;
    }
    d->selectionCount = 0;
    d->anchor = 0;
    const EDITOR_TREE* tree = Editor_GetTree();
    if (tree && tree->clearSelection) tree->clearSelection(d->projectTree);
}

// A null window clears the selection. An already selected window only becomes the anchor.
// Otherwise, exclusive clears the selection before the window and its group join. The inspector is
// rebuilt in every case but one.
void Editor_Select(WINDOW* window, int exclusive)
{
    EDITOR_DOCUMENT* d = &Editor_Document;
    if (!window) {
        Editor_ClearSelection();
        Editor_RebuildInspector();
        return;
    }
    EditorWindowHandle* h = Editor_GetHandle(window);
    if (!h) return;
    if (h->selected) {
        for (u32 i = 0; i < d->selectionCount; i++)
            if (d->selection[i] == h) {
                // The window is already the anchor: nothing changed, so the inspector is not
                // rebuilt.
                if (d->anchor == i32(i)) return;
                d->anchor = i32(i);
            }
        Editor_RebuildInspector();
        return;
    }
    if (exclusive) Editor_ClearSelection();
    Editor_SetSelected(window, 1);
    Editor_RebuildInspector();
}

// Gives 1 when every selected window shares one nonzero group; a single grouped window counts. An
// empty selection or group 0 gives 0.
int Editor_SelectionIsOneGroup()
{
    EDITOR_DOCUMENT* d = &Editor_Document;
    if (!d->selectionCount) return 0;
    u32 group = d->selection[0]->window->group;
    if (!group) return 0;
    for (u32 i = 1; i < d->selectionCount; i++)
        if (d->selection[i]->window->group != group) return 0;
    return 1;
}

// The anchor is clamped. Below 1 gives the first entry, past the end gives the last. With an
// anchor of 5 and three selected, the result is selection[2].
EditorWindowHandle* Editor_AnchorEntry()
{
    EDITOR_DOCUMENT* d = &Editor_Document;
    if (!d->selectionCount) return nullptr;
    if (d->anchor < 1) return d->selection[0];
    if (u32(d->anchor) >= d->selectionCount) return d->selection[d->selectionCount - 1];
    return d->selection[d->anchor];
}

// Mouse capture and button state are dropped, and the cursor is reported again at its current
// screen position, so no drag begun in one mode carries into the other.
void Editor_SetLiveMode(int on)
{
    EDITOR_DOCUMENT* d = &Editor_Document;
    d->liveMode = u32(on);
    if (CURSOR* mouse = Window_Globals.mouse) {
        Cursor_ReleaseCapture(mouse);
        Cursor_SetButtons(mouse, 0);
        Cursor_MoveTo(mouse, Cursor_GetScreenX(mouse), Cursor_GetScreenY(mouse));
    }
    Window_Invalidate(d->rootDesign);
}

// With no project open the title is just "Tavik Editor". Otherwise the file name, or Untitled when
// there is no path, goes in brackets, with " *" while the history is modified.
void Editor_UpdateTitle()
{
    EDITOR_DOCUMENT* d = &Editor_Document;
    dstring& t = Editor_TitleText;
    t.Assign("Tavik Editor");
    if (d->projectOpen) {
        if (d->projectPath.length)
            t.AppendFormat(" [%s", EditorPath_FileName(d->projectPath.text));
        else
            t.Append(" [Untitled");
        t.Append(Undo_IsModified(&d->history) ? " *]" : "]");
    }
    if (Window_IsWindow(d->mainWindow)) Window_SetText(d->mainWindow, t.text);
    EDITOR_HISTORY_BUTTONS& b = Editor_HistoryButtons;
    // This key name comes before Z and Y in both hints, whether or not an action is available.
    const char* command = Mac_GetKeyName(2);
    UNDO_ENTRY* u = Undo_TopUndo(&d->history);
    b.undoEnabled = u != nullptr;
    // Disabled buttons show their hints too: without an action, just the key.
    if (u)
        b.undoHint.Format("Undo %s\n(%s+Z)", u->label.text, command);
    else
        b.undoHint.Format("Undo\n(%s+Z)", command);
    UNDO_ENTRY* r = Undo_TopRedo(&d->history);
    b.redoEnabled = r != nullptr;
    if (r)
        b.redoHint.Format("Redo %s\n(%s+Y)", r->label.text, command);
    else
        b.redoHint.Format("Redo\n(%s+Y)", command);
    Editor_UpdateHistoryButtons();
}
