// The message filters of design windows with link records: selection by
// click and rubber band, the start and end of drags, Escape and the arrow
// keys. Live mode and windows without records see the class alone.
#include "editor/editor_filters.h"

#include <algorithm>
#include <vector>

#include "editor/canvas_local.h"
#include "runtime/schema.h"

// Any move still pending on this window is committed while the window is whole, before the class
// handles the destroy; the class result is returned unchanged.
long Editor_FilterDestroy(WINDOW* window, int message, long a, long b, long c)
{
    if (Canvas_State.dragWindow == window) Editor_CommitPendingMove();
    long r = Window_CallClassMessage(window, message, a, b, c);
    // Looked up after the class: the runtime's removal hook may have freed it.
    if (EditorWindowHandle* h = Editor_GetHandle(window)) EditorWindowHandle_Discard(h);
    return r;
}

// Tags the cursor as the editor's and captures it, then records cursor and window as the current
// drag, so the lost-capture check, Canvas_Cancel and Canvas_Unclaim can find them.
void Canvas_Claim(CURSOR* cursor, WINDOW* window)
{
    Cursor_SetOwnerTag(cursor, EDITOR_CURSOR_OWNER);
    Cursor_Capture(cursor, window);
    Canvas_State.dragCursor = cursor;
    Canvas_State.dragWindow = window;
}

// Only an active cursor gets its tag cleared and its capture released; the drag record is cleared
// in every case, so a cursor that is no longer active still ends the drag.
void Canvas_Unclaim(CURSOR* cursor)
{
    if (Cursor_IsActive(cursor)) {
        Cursor_SetOwnerTag(cursor, 0);
        if (Cursor_IsCaptured(cursor)) Cursor_ReleaseCapture(cursor);
    }
    Canvas_State.dragCursor = nullptr;
    Canvas_State.dragWindow = nullptr;
}

// ---- Rubber bands --------------------------------------------------------------------------

void Canvas_StartBand(EditorWindowHandle* h, CURSOR* cursor)
{
    // The band starts as a zero-size rectangle at the pointer, in the window's child coordinates;
    // the press point stays as the fixed corner that Canvas_UpdateBand measures from.
    int x, y;
    Canvas_PointerInChildren(h->window, cursor, &x, &y);
    h->pressX = x;
    h->pressY = y;
    h->workX = x;
    h->workY = y;
    h->workWidth = h->workHeight = 0;
    // The overlay painter draws the work rectangle until Canvas_RemoveBand takes it off.
    h->window->OverlayPainter = Editor_RubberBandPainter;
    Editor_Document.canvasDrag = CANVAS_BAND;
    Window_Invalidate(h->window);
}

void Canvas_UpdateBand(EditorWindowHandle* h, CURSOR* cursor)
{
    int x, y;
    Canvas_PointerInChildren(h->window, cursor, &x, &y);
    // The rectangle is normalised so width and height stay non-negative whichever way the pointer
    // goes: press (50, 40) and pointer (20, 60) give origin (20, 40) and size 30 by 20.
    h->workX = std::min(x, h->pressX);
    h->workY = std::min(y, h->pressY);
    h->workWidth = std::abs(x - h->pressX);
    h->workHeight = std::abs(y - h->pressY);
    Window_Invalidate(h->window);
}

void Canvas_RemoveBand(EditorWindowHandle* h)
{
    // The painter is cleared only if it is still the band painter, so an overlay set by other code
    // is kept; the window is repainted either way.
    if (h->window->OverlayPainter == Editor_RubberBandPainter) h->window->OverlayPainter = nullptr;
    Window_Invalidate(h->window);
}

static bool Band_Catches(i32 start, i32 end, i32 from, i32 to)
{
    // Overlap of the window's range [from, to) with the band's [start, end): either the window
    // spans the band or one of its edges falls inside it. Band 10..20 catches 5..12 (to = 12 is
    // inside) but not 20..30; a zero-size band at 8 still catches 5..12 through the span test, so
    // a press without motion catches the windows under it.
    bool spans = from <= start && to >= end;
    return spans || (from >= start && from < end) || (to >= start && to < end);
}

int Canvas_CatchBand(EditorWindowHandle* h)
{
    i32 x0 = h->workX, y0 = h->workY, x1 = h->workX + h->workWidth, y1 = h->workY + h->workHeight;
    std::vector<WINDOW*> caught;
    // Only direct children that have a link record and are not yet selected are tested, on both
    // axes.
    for (WINDOW* c = h->window->first; c; c = c->next) {
        EditorWindowHandle* o = Editor_GetHandle(c);
        if (!o || o->selected) continue;
        WINDOWRECT r = c->rect;
        if (Band_Catches(x0, x1, r.x, r.x + r.width) && Band_Catches(y0, y1, r.y, r.y + r.height)) caught.push_back(c);
    }
    // Sorting by x, then y, makes the selection order run left to right, then top to bottom;
    // stable_sort keeps child order for windows at the same position.
    std::stable_sort(caught.begin(), caught.end(), [](WINDOW* a, WINDOW* b) {
        return a->rect.x < b->rect.x || (a->rect.x == b->rect.x && a->rect.y < b->rect.y);
    });
    u32 before = Editor_Document.selectionCount;
    // The record is looked up and tested again before selecting, so a window that lost its record
    // or became selected since the scan is skipped.
    for (WINDOW* c : caught)
        if (EditorWindowHandle* o = Editor_GetHandle(c); o && !o->selected) Editor_SetSelected(c, 1);
    // The result is how far the selection grew: 2 selected before and 5 after gives 3; 0 means
    // nothing new was caught.
    return int(Editor_Document.selectionCount) - int(before);
}

int Canvas_Cancel(EditorWindowHandle* h, CURSOR* cursor)
{
    EDITOR_DOCUMENT* d = &Editor_Document;
    u32 state = d->canvasDrag;
    // Moves and handle resizes put back the rectangles saved at the press by
    // Editor_SaveSelectionRects; a band needs only its overlay removed.
    if (state == CANVAS_MOVING || (state & HANDLE_MASK)) Editor_RestoreSelectionRects();
    if (d->selectionCount) Canvas_RefreshGeometry();
    if (state == CANVAS_BAND) Canvas_RemoveBand(h);
    // The given cursor is released if it is the owned one, otherwise the cursor stored at the
    // claim.
    CURSOR* owned = Canvas_Owned(cursor) ? cursor : Canvas_State.dragCursor;
    Canvas_Unclaim(owned);
    d->canvasDrag = CANVAS_IDLE;
    // Returns 1 when a press or drag was in progress, 0 when the canvas was idle.
    return state != 0;
}

// The pointer of a press or a drag: the message's, else the mouse.
static CURSOR* Canvas_Pointer(long a)
{
    CURSOR* c = reinterpret_cast<CURSOR*>(a);
    // The message's first argument is taken as the cursor; an inactive one yields null, and the
    // filters then pass the message on or ignore it.
    return Cursor_IsActive(c) ? c : nullptr;
}

// A drag whose capture went elsewhere never sees its button-up: commit it.
static void Canvas_CheckLostCapture(WINDOW* window)
{
    CURSOR* c = Canvas_State.dragCursor;
    // Only the window that started the drag checks, and only while a drag is recorded; any sign
    // that the cursor is no longer held here commits the move.
    if (!Editor_Document.canvasDrag || Canvas_State.dragWindow != window || !c) return;
    if (!Cursor_IsActive(c) || !Cursor_IsCaptured(c) || Cursor_GetWindow(c) != window || !Canvas_Owned(c))
        Editor_CommitPendingMove();
}

// ---- Object records ------------------------------------------------------------------------

static void Object_Press(WINDOW* window, EditorWindowHandle* h, CURSOR* cursor, int x, int y)
{
    EDITOR_DOCUMENT* d = &Editor_Document;
    // A move still pending from an earlier drag is committed before the new press claims the
    // cursor.
    Editor_CommitPendingMove();
    Canvas_Claim(cursor, window);
    Window_SetFocus(window, 0);
    // Taking focus can run other handlers; if the window went away or got a new record, the press
    // stops here.
    if (!Window_IsWindow(window) || Editor_GetHandle(window) != h) return;
    int px, py;
    Canvas_PointerInChildren(Window_GetParent(window), cursor, &px, &py);
    h->pressX = px;
    h->pressY = py;
    int zone = Editor_HitTestObject(window, cursor, x, y);
    d->canvasDrag = u32(zone);
    // On a band zone the press becomes a rubber band: Canvas_StartBand overwrites the press point
    // with the window's own child coordinates, and the selection does not change until the button
    // goes up.
    if (zone == CANVAS_BAND) return Canvas_StartBand(h, cursor);
    // Without Shift, the kind's OnSelect gets 1 for an unselected record and 0 for a selected one;
    // zone 0 means a move, and any other zone is kept as the pending handle mode.
    if (!Canvas_Key(CANVAS_KEY_SHIFT)) {
        if (h->kind) h->kind->OnSelect(h, h->selected ? 0 : 1);
        Canvas_State.pendingMode = zone == 0 ? CANVAS_MOVING : u32(zone);
    } else {
        Canvas_State.pendingMode = CANVAS_MOVING;
        // With Shift, a selected record is toggled off: if others remain, the anchor is reset and
        // the first of them is passed to its kind; otherwise only the inspector is rebuilt.
        if (h->selected) {
            Editor_SetSelected(window, 0);
            if (d->selectionCount) {
                d->anchor = -1;
                EditorWindowHandle* first = d->selection[0];
                if (first->kind) first->kind->OnSelect(first, 0);
            } else {
                Editor_RebuildInspector();
            }
        } else if (h->kind) {
            h->kind->OnSelect(h, 0);
        }
    }
    // OnSelect may replace or free the record, so it is checked again before the press is armed.
    if (Editor_GetHandle(window) != h) return;
    d->canvasDrag = CANVAS_PRESSED;
    // The rectangles saved here are what Canvas_Cancel restores on a cancel.
    Editor_SaveSelectionRects();
    Window_Invalidate(window);
}

// The end of a band: select what it caught.
static void Canvas_EndBand(WINDOW* window, EditorWindowHandle* h, bool container)
{
    EDITOR_DOCUMENT* d = &Editor_Document;
    Canvas_RemoveBand(h);
    Canvas_Unclaim(Canvas_State.dragCursor);
    d->canvasDrag = CANVAS_IDLE;
    // Read before the selection is cleared, so a band that catches nothing can act as a click on
    // the record.
    bool wasSelected = h->selected != 0;
    // A container band always starts a new selection; on an object, Shift adds to the existing
    // one.
    if (container || !Canvas_Key(CANVAS_KEY_SHIFT)) Editor_ClearSelection();
    int grown = Canvas_CatchBand(h);
    if (container) {
        // A container band that caught nothing selects the container itself.
        if (grown <= 0) {
            Editor_SetSelected(window, 1);
            if (h->kind) h->kind->OnSelect(h, 0);
        }
        Editor_RebuildInspector();
        return;
    }
    // When nothing is caught on an object, its kind gets 0 if the record was selected before the
    // band and 1 otherwise, as for a plain click.
    if (grown <= 0) {
        if (h->kind) h->kind->OnSelect(h, wasSelected ? 0 : 1);
        return;
    }
    // grown is positive here, so the selection holds at least one entry and the index is in range.
    EditorWindowHandle* last = d->selection[d->selectionCount - 1];
    if (last->kind) last->kind->OnSelect(last, 0);
    Editor_RebuildInspector();
}

// The first selected record's kind shows its menu.
static void Canvas_ContextMenu(CURSOR* cursor)
{
    EDITOR_DOCUMENT* d = &Editor_Document;
    if (!d->selectionCount) return;
    EditorWindowHandle* first = d->selection[0];
    if (first->kind) first->kind->OnContextMenu(first, cursor);
}

static long Object_Release(WINDOW* window, EditorWindowHandle* h, int message, CURSOR* cursor)
{
    EDITOR_DOCUMENT* d = &Editor_Document;
    if (!Cursor_IsCaptured(cursor)) {
        // The capture went elsewhere: what the drag did is still committed.
        Editor_CommitPendingMove();
        Cursor_SetOwnerTag(cursor, 0);
        return 1;
    }
    // The tag is cleared before either ending, so no later message treats this cursor as the
    // editor's.
    Cursor_SetOwnerTag(cursor, 0);
    if (d->canvasDrag == CANVAS_BAND) {
        Canvas_EndBand(window, h, false);
    } else {
        // Capture is released before the last Editor_DragSelection call, whose final argument 1
        // ends the drag; the drag record is then cleared directly.
        Cursor_ReleaseCapture(cursor);
        Editor_DragSelection(cursor, window, h, 1);
        Canvas_State.dragCursor = nullptr;
        Canvas_State.dragWindow = nullptr;
        d->canvasDrag = CANVAS_IDLE;
        // The drag may have destroyed the window, so it is checked before repainting.
        if (Window_IsWindow(window)) Window_Invalidate(window);
    }
    // After either ending, the right button opens the menu of the first selected record.
    if (message == MSG_RBUTTONUP) Canvas_ContextMenu(cursor);
    return 1;
}

// Escape and the arrows; -2 for a key the filter leaves alone.
static long Canvas_KeyMessage(EditorWindowHandle* h, int message, long key, bool container)
{
    bool captured = Canvas_Captured(Canvas_State.dragCursor);
    // Key 259 cancels any press or drag at once on objects and containers alike; a container also
    // drops its band overlay.
    if (message == MSG_KEYDOWN && key == 259) {
        Canvas_Cancel(h, nullptr);
        if (container) Canvas_RemoveBand(h);
        return 1;
    }
    // Arrows are left alone during a captured drag and on an unselected object; a container takes
    // them even when it is not selected.
    if (!Canvas_IsArrow(key) || captured || (!container && !h->selected)) return -2;
    // Key-up ends the nudge that key-downs started.
    if (message == MSG_KEYUP) {
        Editor_EndNudge();
        return 1;
    }
    // Rows are (dx, dy) indexed by key - 264, so only codes 264 to 267 may reach this line: 264
    // gives (-1, 0) and 267 gives (0, 1).
    static const i32 steps[4][2] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}};
    Editor_NudgeSelection(steps[key - 264][0], steps[key - 264][1]);
    return 1;
}

long Editor_ObjectFilter(WINDOW* window, int message, long a, long b, long c)
{
    // Destroy is handled before the live-mode check, so the record goes with its window in both
    // modes.
    if (message == MSG_DESTROY) return Editor_FilterDestroy(window, message, a, b, c);
    EDITOR_DOCUMENT* d = &Editor_Document;
    EditorWindowHandle* h = Editor_GetHandle(window);
    // Windows without a record, and all windows in live mode, behave as their class alone.
    if (!h || d->liveMode) return Window_CallClassMessage(window, message, a, b, c);
    switch (message) {
    case MSG_MOUSEMOVE: {
        CURSOR* cursor = Canvas_Pointer(a);
        if (!cursor) return 1;
        // A move can show that the capture went elsewhere; that drag is committed before the
        // pointer is used.
        Canvas_CheckLostCapture(window);
        bool driving = Canvas_Owned(cursor) && Cursor_IsCaptured(cursor);
        // With the editor's captured cursor, either the band grows or the selection follows the
        // pointer; a free pointer only tracks the hover zone and repaints when the zone changes.
        if (d->canvasDrag == CANVAS_BAND && driving) {
            Canvas_UpdateBand(h, cursor);
        } else if (driving) {
            Editor_DragSelection(cursor, window, h, 0);
        } else if (!Canvas_Owned(cursor)) {
            int zone = Editor_HitTestObject(window, cursor, int(b), int(c));
            if (zone != Canvas_State.hoverZone) {
                Canvas_State.hoverZone = zone;
                Window_Invalidate(window);
            }
        }
        return 1;
    }
    case MSG_LBUTTONDOWN:
    case MSG_LBUTTONDBLCLK:
    case MSG_RBUTTONDOWN: {
        CURSOR* cursor = Canvas_Pointer(a);
        // A cursor tagged by other code keeps its normal class behaviour.
        if (!cursor || Canvas_OwnedByOther(cursor)) return Window_CallClassMessage(window, message, a, b, c);
        Object_Press(window, h, cursor, int(b), int(c));
        return 1;
    }
    case MSG_LBUTTONUP:
    case MSG_RBUTTONUP: {
        CURSOR* cursor = Canvas_Pointer(a);
        // Only the editor's own cursor ends an edit press here.
        if (!cursor || !Canvas_Owned(cursor)) return Window_CallClassMessage(window, message, a, b, c);
        return Object_Release(window, h, message, cursor);
    }
    case MSG_MOUSEENTER: return 1;
    case MSG_MOUSELEAVE:
        // While the editor owns the cursor, leaving the window is swallowed and does not reach the
        // class.
        if (Canvas_Owned(Canvas_Pointer(a))) return 1;
        return Window_CallClassMessage(window, message, a, b, c);
    // Returns -1 for a window in a locked container and 1 otherwise; the container filter answers
    // 0 in that case instead.
    case MSG_MOUSE_HIT: return Canvas_InLockedContainer(window) ? -1 : 1;
    case MSG_HIGHLIGHT: Window_Invalidate(window); return Window_CallClassMessage(window, message, a, b, c);
    case MSG_SETFOCUS:
        // A zero first argument commits any pending move; the message is answered with 0 without
        // reaching the class.
        if (!a) Editor_CommitPendingMove();
        if (Window_IsWindow(window)) Window_Invalidate(window);
        return 0;
    case MSG_KEYDOWN:
    case MSG_KEYUP: {
        long r = Canvas_KeyMessage(h, message, a, false);
        // A result of -2 from the key handler hands the key to the class.
        return r == -2 ? Window_CallClassMessage(window, message, a, b, c) : r;
    }
    case MSG_DRAG_ENTER: return Canvas_DragEnter(window, h, a, false);
    case MSG_DRAG_LEAVE: return Canvas_DragLeave(window, h);
    case MSG_DRAG_DROP: return Canvas_Drop(window, h, a, int(b), int(c), false);
    default: return Window_CallClassMessage(window, message, a, b, c);
    }
}

// ---- Container records ---------------------------------------------------------------------

static bool Container_InView(WINDOW* window, int x, int y)
{
    // Coordinates are relative to the view: for a view 200 wide, x = 199 is inside and x = 200 is
    // not.
    return x >= 0 && y >= 0 && x < Window_GetViewWidth(window) && y < Window_GetViewHeight(window);
}

long Editor_ContainerFilter(WINDOW* window, int message, long a, long b, long c)
{
    if (message == MSG_DESTROY) return Editor_FilterDestroy(window, message, a, b, c);
    EDITOR_DOCUMENT* d = &Editor_Document;
    EditorWindowHandle* h = Editor_GetHandle(window);
    if (!h || d->liveMode) return Window_CallClassMessage(window, message, a, b, c);
    switch (message) {
    // These reach the class untouched, so sizing, text, timers, XML and scrolling keep working
    // while editing.
    case MSG_SIZE:
    case MSG_SETTEXT:
    case MSG_GETTEXT:
    case MSG_TIMER:
    case MSG_XML_READ:
    case MSG_XML_WRITE:
    case MSG_HSCROLL_SET:
    case MSG_HSCROLL_LEFT:
    case MSG_HSCROLL_RIGHT:
    case MSG_VSCROLL_SET:
    case MSG_VSCROLL_UP:
    case MSG_VSCROLL_DOWN: return Window_CallClassMessage(window, message, a, b, c);
    case MSG_LBUTTONDOWN:
    case MSG_LBUTTONDBLCLK: {
        CURSOR* cursor = Canvas_Pointer(a);
        // A press outside the view, or with a cursor tagged by other code, goes to the class.
        if (!cursor || Canvas_OwnedByOther(cursor) || !Container_InView(window, int(b), int(c)))
            return Window_CallClassMessage(window, message, a, b, c);
        Editor_CommitPendingMove();
        Canvas_Claim(cursor, window);
        Window_SetFocus(window, 0);
        // The band starts only if the record survived the focus change.
        if (Editor_GetHandle(window) != h) return 1;
        Canvas_StartBand(h, cursor);
        return 1;
    }
    case MSG_MOUSEMOVE: {
        CURSOR* cursor = Canvas_Pointer(a);
        // Any recorded drag state grows the band, and the class still gets every move.
        if (cursor && Canvas_Owned(cursor) && Cursor_IsCaptured(cursor) && d->canvasDrag) Canvas_UpdateBand(h, cursor);
        return Window_CallClassMessage(window, message, a, b, c);
    }
    case MSG_LBUTTONUP: {
        CURSOR* cursor = Canvas_Pointer(a);
        if (!cursor || !Canvas_Owned(cursor)) return Window_CallClassMessage(window, message, a, b, c);
        // A release without capture, or one that ends no band, commits any pending move instead of
        // selecting.
        if (!Cursor_IsCaptured(cursor) || d->canvasDrag != CANVAS_BAND) {
            Editor_CommitPendingMove();
            Cursor_SetOwnerTag(cursor, 0);
            return 1;
        }
        Cursor_SetOwnerTag(cursor, 0);
        Canvas_EndBand(window, h, true);
        return 1;
    }
    case MSG_RBUTTONDOWN: {
        CURSOR* cursor = Canvas_Pointer(a);
        if (!cursor || Canvas_OwnedByOther(cursor)) return Window_CallClassMessage(window, message, a, b, c);
        Editor_CommitPendingMove();
        // A right press selects the container alone and drops the previous selection.
        Editor_ClearSelection();
        Editor_SetSelected(window, 1);
        Editor_RebuildInspector();
        return 1;
    }
    case MSG_RBUTTONUP: {
        CURSOR* cursor = Canvas_Pointer(a);
        // Capture is released only if this window holds it; the menu then opens even when the
        // cursor is null.
        if (cursor && Cursor_IsCaptured(cursor) && Cursor_GetWindow(cursor) == window) Cursor_ReleaseCapture(cursor);
        Canvas_ContextMenu(cursor);
        return 1;
    }
    case MSG_KEYDOWN:
    case MSG_KEYUP: {
        long r = Canvas_KeyMessage(h, message, a, true);
        // Keys the handler leaves alone are answered with 0 here rather than passed to the class.
        return r == -2 ? 0 : r;
    }
    case MSG_SETFOCUS:
        if (!a) Editor_CommitPendingMove();
        return Window_CallClassMessage(window, message, a, b, c);
    case MSG_MOUSE_HIT: return Canvas_InLockedContainer(window) ? -1 : 0;
    case MSG_DRAG_ENTER: return Canvas_DragEnter(window, h, a, true);
    case MSG_DRAG_LEAVE: return Canvas_DragLeave(window, h);
    case MSG_DRAG_DROP: return Canvas_Drop(window, h, a, int(b), int(c), true);
    default: return Window_CallClassMessage(window, message, a, b, c);
    }
}

// ---- Locking -------------------------------------------------------------------------------

static bool Canvas_IsInside(WINDOW* window, WINDOW* container)
{
    // The walk starts at the parent, so a window never counts as inside itself.
    for (WINDOW* w = Window_GetParent(window); w; w = Window_GetParent(w))
        if (w == container) return true;
    return false;
}

void Editor_SetChildrenHidden(EDITOR_DOCUMENT* d, WINDOW* container, int hidden)
{
    EditorWindowHandle* h = Editor_GetHandle(container);
    if (!h || !d) return;
    // Any non-zero hidden counts as 1, so a repeat call with another non-zero value changes
    // nothing.
    u32 flag = hidden ? 1 : 0;
    if (h->childrenHidden == flag) return;
    h->childrenHidden = flag;
    if (flag) {
        // Windows at any depth below the container are collected first and deselected afterwards,
        // so the selection array is not changed while it is scanned.
        std::vector<WINDOW*> inside;
        for (u32 i = 0; i < d->selectionCount; i++)
            if (Canvas_IsInside(d->selection[i]->window, container)) inside.push_back(d->selection[i]->window);
        for (WINDOW* w : inside) Editor_SetSelected(w, 0);
        if (!inside.empty()) Editor_RebuildInspector();
    }
    const EDITOR_TREE* tree = Editor_GetTree();
    if (!tree) return;
    // Only direct children have their tree items hidden or shown, and each tree call is skipped
    // when its entry is null.
    for (WINDOW* c = container->first; c; c = c->next) {
        EditorWindowHandle* o = Editor_GetHandle(c);
        if (!o || !o->treeItem) continue;
        if (flag && tree->hideItem) tree->hideItem(d->projectTree, o->treeItem);
        if (!flag && tree->showItem) tree->showItem(d->projectTree, o->treeItem);
    }
}
