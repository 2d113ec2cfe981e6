// Moves, resizes and nudges of the selection, and committing them as one
// "Move" edit.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "controls/dragdrop.h"
#include "editor/canvas_local.h"
#include "editor/edit_commit.h"
#include "editor/edit_text.h"
#include "editor/module_clipboard.h"
#include "render/resources/resource_manager.h"

// Marks an axis with no snap candidate yet. Snap_Query compares magnitudes through i64, so any
// real edge offset beats it, and Snap_Drop turns an unimproved value into 0.
constexpr i32 SNAP_NONE = 2147483647;
// Snap reach in screen pixels: an offset survives Snap_Drop only while |offset| * scale <= 6. At
// scale 2, an offset of 3 is kept (6) and one of 4 is dropped (8).
constexpr float SNAP_RANGE = 6.0f;
// A press becomes a drag only once either axis has moved at least 3 screen pixels (|d| * scale >=
// 3).
constexpr float DRAG_THRESHOLD = 3.0f;
// A moved window keeps at least 20 units inside its parent's client area. Its x is clamped to [20
// - width, clientWidth - 20].
constexpr i32 CLAMP_INSIDE = 20;

// The snapping edges of the parent and the unselected siblings, sorted, for
// a move: the same answers as Editor_FindSnap without walking every sibling
// for every selected window on every pointer move. Each edge keeps the rank
// at which the sibling walk would first offer it, so ties go the same way.
struct SNAP_EDGE {
    // An edge coordinate in the coordinates of the parent's children.
    i32 value;
    // The order in which the sibling walk offers the edge. The x and y lists share one counter.
    u32 rank;
    // Orders by value, then rank, so that within equal values the lowest rank comes first for
    // std::unique to keep.
    bool operator<(const SNAP_EDGE& o) const { return value < o.value || (value == o.value && rank < o.rank); }
};
struct SNAP_INDEX {
    WINDOW* parent = nullptr;
    std::vector<SNAP_EDGE> x, y;
};
static SNAP_INDEX s_snap;

static void Snap_Sort(std::vector<SNAP_EDGE>* edges)
{
    std::sort(edges->begin(), edges->end());
    // Keep the first-offered rank of every value.
    edges->erase(std::unique(edges->begin(), edges->end(),
                             [](const SNAP_EDGE& a, const SNAP_EDGE& b) { return a.value == b.value; }),
                 edges->end());
}

// The parent's own edges take ranks 0 (left/top) and 1 (right/bottom). Each unselected sibling
// then takes two ranks. A sibling at (10, 20, 30, 40) adds x edges 10 and 40 and y edges 20 and
// 60, with ranks 2 and 3.
static void Snap_Build(WINDOW* parent)
{
    s_snap.parent = parent;
    s_snap.x.clear();
    s_snap.y.clear();
    u32 rank = 0;
    s_snap.x.push_back({0, rank});
    s_snap.y.push_back({0, rank++});
    s_snap.x.push_back({Window_GetClientWidth(parent), rank});
    s_snap.y.push_back({Window_GetClientHeight(parent), rank++});
    for (WINDOW* s = parent->first; s; s = s->next) {
        EditorWindowHandle* h = Editor_GetHandle(s);
        // Selected siblings move with the drag, so they are never snap targets. Windows without a
        // handle are skipped as well.
        if (!h || h->selected) continue;
        s_snap.x.push_back({s->rect.x, rank});
        s_snap.y.push_back({s->rect.y, rank++});
        s_snap.x.push_back({s->rect.x + s->rect.width, rank});
        s_snap.y.push_back({s->rect.y + s->rect.height, rank++});
    }
    Snap_Sort(&s_snap.x);
    Snap_Sort(&s_snap.y);
}

// The candidate Editor_FindSnap would end with on one axis (include selected 0, no fit).
static void Snap_Query(const std::vector<SNAP_EDGE>& edges, i32 at, i32* best)
{
    if (edges.empty()) return;
    // A key of rank 0 sorts before every edge of equal value, so `it` is the first edge with value
    // >= at.
    auto it = std::lower_bound(edges.begin(), edges.end(), SNAP_EDGE{at, 0});
    const SNAP_EDGE* above = it != edges.end() ? &*it : nullptr;
    const SNAP_EDGE* below = it != edges.begin() ? &*(it - 1) : nullptr;
    const SNAP_EDGE* pick = above;
    // The nearer neighbour wins; on equal distance, the lower rank wins. With edges 10 (rank 2)
    // and 40 (rank 3) and at = 25, both are 15 away, so 10 is picked and the candidate is -15.
    if (below) {
        i64 da = above ? i64(above->value) - at : INT64_MAX, db = i64(at) - below->value;
        if (!above || db < da || (db == da && below->rank < above->rank)) pick = below;
    }
    // Replaces *best only when strictly closer. Across several queries, the earlier one keeps a
    // tie.
    if (std::llabs(i64(pick->value) - at) < std::llabs(i64(*best))) *best = pick->value - at;
}

// Turns "no candidate" or an out-of-range offset into a zero offset.
static void Snap_Drop(i32* best, float scale)
{
    if (*best == SNAP_NONE || float(std::llabs(i64(*best))) * scale > SNAP_RANGE) *best = 0;
}

void Canvas_RefreshGeometry()
{
    if (Editor_GeometryFieldsHook) Editor_GeometryFieldsHook();
}

// Takes the drag baseline. Moves and resizes compute from these working rectangles, Escape and
// drag-copy restore them, and the commit uses them as the "before" geometry.
void Editor_SaveSelectionRects()
{
    EDITOR_DOCUMENT* d = &Editor_Document;
    for (u32 i = 0; i < d->selectionCount; i++) {
        EditorWindowHandle* h = d->selection[i];
        WINDOWRECT r = h->window->rect;
        h->workX = r.x;
        h->workY = r.y;
        h->workWidth = r.width;
        h->workHeight = r.height;
    }
}

// A size change goes through Window_SetRect, a position-only change through Window_Move, and an
// identical rectangle does nothing.
static void Canvas_SetRect(WINDOW* w, i32 x, i32 y, i32 width, i32 height)
{
    if (w->rect.width != width || w->rect.height != height)
        Window_SetRect(w, x, y, width, height);
    else if (w->rect.x != x || w->rect.y != y)
        Window_Move(w, x, y, 0);
}

void Editor_RestoreSelectionRects()
{
    EDITOR_DOCUMENT* d = &Editor_Document;
    for (u32 i = 0; i < d->selectionCount; i++) {
        EditorWindowHandle* h = d->selection[i];
        Canvas_SetRect(h->window, h->workX, h->workY, h->workWidth, h->workHeight);
    }
}

// True when any of the four values differs from the saved baseline.
static bool Canvas_Moved(const EditorWindowHandle* h)
{
    WINDOWRECT r = h->window->rect;
    return r.x != h->workX || r.y != h->workY || r.width != h->workWidth || r.height != h->workHeight;
}

void Editor_CommitMove(int commit)
{
    EDITOR_DOCUMENT* d = &Editor_Document;
    // With an empty selection, not even the geometry fields are refreshed.
    if (!d->selectionCount) return;
    Canvas_RefreshGeometry();
    if (!commit) return;
    // The shared texts are emptied so that they hold only this move's elements.
    EditRedoText.Clear();
    EditUndoText.Clear();
    // The selection can change while the edit is read: work on a copy.
    std::vector<EditorWindowHandle*> moved;
    for (u32 i = 0; i < d->selectionCount; i++)
        if (Canvas_Moved(d->selection[i])) moved.push_back(d->selection[i]);
    // Each moved window adds one element to the redo text (new rectangle) and one to the undo text
    // (saved rectangle), so a multi-window move becomes one edit.
    for (EditorWindowHandle* h : moved) {
        WINDOWRECT now = h->window->rect;
        WINDOWRECT before = {h->workX, h->workY, h->workWidth, h->workHeight};
        // If either element fails, both texts are emptied and the loop stops. The windows are
        // still put back below.
        if (!EditText_Element(&EditRedoText, h->window, EDIT_GEOMETRY, &now) ||
            !EditText_Element(&EditUndoText, h->window, EDIT_GEOMETRY, &before)) {
            EditRedoText.Clear();
            EditUndoText.Clear();
            break;
        }
    }
    // Back to where the drag started: the reader moves them again, so the move
    // is undoable and reaches the plug-ins (a refusal leaves them here).
    for (EditorWindowHandle* h : moved) Canvas_SetRect(h->window, h->workX, h->workY, h->workWidth, h->workHeight);
    Editor_CommitEditTexts("Move");
}

// Alt held: the selection goes out as a module drag; the windows stay.
static void Canvas_DragCopy(CURSOR* cursor, WINDOW* window)
{
    EDITOR_DOCUMENT* d = &Editor_Document;
    // The drag is over before the modal loop runs: the drop selects the copies,
    // and a pending move committed then (a focus change) would record them
    // moved from rectangles never saved.
    Editor_RestoreSelectionRects();
    // The state is idle before the drag-drop call, so nothing can treat the copy as a pending
    // move.
    d->canvasDrag = CANVAS_IDLE;
    dstring text(65536);
    // Only a written, completed, non-empty selection starts a drag. Otherwise the call just ends
    // the drag.
    if (Editor_WriteSelection(&text) && EditText_Complete(&text) && text.length) {
        Cursor_SetShape(cursor, 0);
        int px, py;
        // The grab offset is the pointer minus the window's position, both in the parent's child
        // coordinates. Pointer (120, 80) over a window at (100, 50) gives (20, 30), which
        // Canvas_DropModule subtracts again.
        Canvas_PointerInChildren(Window_GetParent(window), cursor, &px, &py);
        EDITOR_DRAGDATA data = {EDITOR_DRAG_XML, 0, text.text, px - window->rect.x, py - window->rect.y, nullptr};
        RESOURCE_ENTRY* image = Resource_GetBitmap(&Resource_Manager, "editor/editor_object");
        BITMAP* picture = image ? static_cast<BITMAP*>(image->data) : nullptr;
        // The value is the address of the local `data`, which is only valid until this function
        // returns.
        Window_DoDragDrop(cursor, picture, u64(uintptr_t(&data)), 0, 0, window);
        if (image) Resource_Release(&Resource_Manager, image);
    }
    d->canvasDrag = CANVAS_IDLE;
    // Clearing the owner tag means Canvas_Owned no longer reports the pointer as the editor's.
    if (Cursor_IsActive(cursor)) Cursor_SetOwnerTag(cursor, 0);
}

// The offsets are measured from the press point and applied to the working rectangles, so every
// call positions from the drag start and nothing accumulates.
static void Canvas_MoveSelection(WINDOW* window, i32 dx, i32 dy, int commit)
{
    EDITOR_DOCUMENT* d = &Editor_Document;
    WINDOW* parent = Window_GetParent(window);
    float scale = Canvas_Scale(window);
    i32 snapX = SNAP_NONE, snapY = SNAP_NONE;
    // Holding Command leaves both axes at SNAP_NONE, which Snap_Drop makes 0.
    if (!Canvas_Key(CANVAS_KEY_COMMAND)) {
        if (s_snap.parent != parent) Snap_Build(parent);
        // Both edges of every selected window are queried into one offset per axis, so the whole
        // selection shifts together.
        for (u32 i = 0; i < d->selectionCount; i++) {
            EditorWindowHandle* h = d->selection[i];
            i32 x = h->workX + dx, y = h->workY + dy;
            Snap_Query(s_snap.x, x, &snapX);
            Snap_Query(s_snap.y, y, &snapY);
            Snap_Query(s_snap.x, x + h->workWidth, &snapX);
            Snap_Query(s_snap.y, y + h->workHeight, &snapY);
        }
    }
    Snap_Drop(&snapX, scale);
    Snap_Drop(&snapY, scale);
    for (u32 i = 0; i < d->selectionCount; i++) {
        EditorWindowHandle* h = d->selection[i];
        WINDOW* p = Window_GetParent(h->window);
        i32 cw = Window_GetClientWidth(p), ch = Window_GetClientHeight(p);
        i32 x = h->workX + dx + snapX, y = h->workY + dy + snapY;
        // For clientWidth 300 and width 50, x stays within [-30, 280].
        x = std::max(std::min(x, cw - CLAMP_INSIDE), CLAMP_INSIDE - h->workWidth);
        y = std::max(std::min(y, ch - CLAMP_INSIDE), CLAMP_INSIDE - h->workHeight);
        if (x != h->window->rect.x || y != h->window->rect.y) Window_Move(h->window, x, y, 0);
    }
    Editor_CommitMove(commit);
}

// Snaps one edge through Editor_FindSnap, with selected windows included. The other axis is passed
// 0 and its result ignored. The result is 0 with Command held or out of range.
static i32 Canvas_SnapEdge(WINDOW* window, bool xAxis, i32 at, int fit, float scale)
{
    if (Canvas_Key(CANVAS_KEY_COMMAND)) return 0;
    i32 bx = SNAP_NONE, by = SNAP_NONE;
    Editor_FindSnap(window, xAxis ? at : 0, xAxis ? 0 : at, &bx, &by, 1, fit);
    i32* best = xAxis ? &bx : &by;
    Snap_Drop(best, scale);
    return *best;
}

static void Canvas_Resize(WINDOW* window, EditorWindowHandle* h, u32 mode, i32 dx, i32 dy, int commit)
{
    float scale = Canvas_Scale(window);
    i32 x = h->workX, y = h->workY, w = h->workWidth, ht = h->workHeight;
    // Right and bottom edges snap with fitChildren on; left and top edges snap with it off.
    if (mode & HANDLE_RIGHT) w += dx + Canvas_SnapEdge(window, true, x + w + dx, 1, scale);
    if (mode & HANDLE_LEFT) {
        // Moving x and shrinking w by the same amount keeps the right edge fixed. With x 10, w 100
        // and dx -5 (no snap), the result is x 5, w 105.
        i32 move = dx + Canvas_SnapEdge(window, true, x + dx, 0, scale);
        x += move;
        w -= move;
    }
    if (mode & HANDLE_BOTTOM) ht += dy + Canvas_SnapEdge(window, false, y + ht + dy, 1, scale);
    if (mode & HANDLE_TOP) {
        i32 move = dy + Canvas_SnapEdge(window, false, y + dy, 0, scale);
        y += move;
        ht -= move;
    }
    // Dragging an edge past the opposite one flips the rectangle. With x 10 and w -20, the result
    // is x -10, w 20.
    if (w < 0) {
        x += w;
        w = -w;
    }
    if (ht < 0) {
        y += ht;
        ht = -ht;
    }
    Canvas_SetRect(window, x, y, w, ht);
    // An unchanged rectangle needs no refresh and leaves nothing to commit.
    if (x == h->workX && y == h->workY && w == h->workWidth && ht == h->workHeight) return;
    Editor_CommitMove(commit);
}

void Editor_DragSelection(CURSOR* cursor, WINDOW* window, EditorWindowHandle* h, int commit)
{
    EDITOR_DOCUMENT* d = &Editor_Document;
    if (!Window_IsWindow(window) || !h || !Cursor_IsActive(cursor)) return;
    WINDOW* parent = Window_GetParent(window);
    int px, py;
    Canvas_PointerInChildren(parent, cursor, &px, &py);
    i32 dx = px - h->pressX, dy = py - h->pressY;
    if (d->canvasDrag == CANVAS_PRESSED) {
        float scale = Canvas_Scale(window);
        // At scale 2, dx = 1 (2 pixels) is ignored, while dx = 2 (4 pixels) starts the drag.
        if (float(std::abs(dx)) * scale < DRAG_THRESHOLD && float(std::abs(dy)) * scale < DRAG_THRESHOLD) return;
        // The press turns into the mode chosen when it happened.
        d->canvasDrag = Canvas_State.pendingMode;
        s_snap.parent = nullptr;
    }
    if (d->canvasDrag == CANVAS_MOVING) {
        // Alt held at any move step turns the drag into a copy.
        if (Canvas_Key(CANVAS_KEY_ALT)) return Canvas_DragCopy(cursor, window);
        return Canvas_MoveSelection(window, dx, dy, commit);
    }
    if (d->canvasDrag & HANDLE_MASK) Canvas_Resize(window, h, d->canvasDrag & HANDLE_MASK, dx, dy, commit);
}

void Editor_NudgeSelection(i32 dx, i32 dy)
{
    EDITOR_DOCUMENT* d = &Editor_Document;
    if (!d->selectionCount || d->selection[0]->recordKind != 1) return;
    // Only the first nudge of a run saves the baseline. Later nudges add to the current
    // rectangles, so the run commits as one "Move" in Editor_EndNudge.
    if (d->canvasDrag != CANVAS_MOVING) Editor_SaveSelectionRects();
    d->canvasDrag = CANVAS_MOVING;
    for (u32 i = 0; i < d->selectionCount; i++) {
        WINDOW* w = d->selection[i]->window;
        // Nudges neither snap nor clamp.
        Window_Move(w, w->rect.x + dx, w->rect.y + dy, 0);
    }
    Canvas_RefreshGeometry();
}

void Editor_EndNudge()
{
    EDITOR_DOCUMENT* d = &Editor_Document;
    if (!d->canvasDrag) return;
    Editor_CommitMove(1);
    d->canvasDrag = CANVAS_IDLE;
}

void Editor_CommitPendingMove()
{
    EDITOR_DOCUMENT* d = &Editor_Document;
    u32 state = d->canvasDrag;
    if (!state) return;
    CURSOR* cursor = Canvas_State.dragCursor;
    WINDOW* window = Canvas_State.dragWindow;
    // Drag records and state are cleared before anything runs, so a re-entrant call finds nothing
    // pending.
    Canvas_State.dragCursor = nullptr;
    Canvas_State.dragWindow = nullptr;
    d->canvasDrag = CANVAS_IDLE;
    // The pointer is released only when the editor owns it.
    if (Canvas_Owned(cursor)) {
        Cursor_SetOwnerTag(cursor, 0);
        if (Cursor_IsCaptured(cursor)) Cursor_ReleaseCapture(cursor);
    }
    // A rubber band has no edit: the band is removed and nothing is committed.
    if (state == CANVAS_BAND) {
        if (EditorWindowHandle* h = Editor_GetHandle(window)) Canvas_RemoveBand(h);
        return;
    }
    // A press that never crossed the threshold commits nothing.
    if (state == CANVAS_MOVING || (state & HANDLE_MASK)) Editor_CommitMove(1);
}
