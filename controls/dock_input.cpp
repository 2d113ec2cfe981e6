// The dock's message procedure: creation, sizing, splitter and tab drags,
// collapsing, and moving and resizing a floating dock.
#include <algorithm>
#include <vector>

#include "controls/control_keys.h"
#include "controls/dock.h"
#include "controls/dock_area.h"
#include "windows/input.h"
#include "windows/modal.h"

namespace {

// The order of these values matters: MouseDown treats any mode at or above DRAG_LEFT_EDGE as a
// frame drag on a floating dock. MouseMove sets such a mode while the pointer hovers over the
// frame, before any button is pressed.
enum : i32 {
    DRAG_NONE = -1,
    DRAG_SPLIT_H = 0,
    DRAG_SPLIT_V = 1,
    DRAG_PRESSED = 2,
    DRAG_MOVING = 3,
    DRAG_LEFT_EDGE = 4,
    DRAG_RIGHT_EDGE = 5,
    DRAG_TITLE = 6,
    DRAG_BOTTOM_EDGE = 7,
};

// A press on a tab or group starts moving only after the pointer has travelled this far from the
// press on either axis. For example, dx = 10 keeps the press pending, while dx = -11 starts the
// move.
constexpr i32 kDragDistance = 11;

// Null-safe; only the two splitter-holding kinds count, so groups, leaves and the root do not.
bool IsContainer(const DOCKAREA* a) { return a && (a->kind == DOCK_HORIZONTAL || a->kind == DOCK_VERTICAL); }

// What a press at a client point hits: a tab (side 3, its leaf), a collapse
// zone (side 8, the group), a group (side 2) or a container (side 0).
struct PRESSHIT {
    DOCKAREA* area = nullptr;
    i32 side = -1;
};

PRESSHIT PressHit(DOCKWINDOW* dock, i32 x, i32 y)
{
    PRESSHIT hit;
    DOCKAREA* a = Dock_AreaAt(dock, x, y);
    if (!a) return hit;
    // A leaf is replaced by its group, so that the tab test below runs against the group's
    // rectangle and tab bar.
    if (a->kind == DOCK_LEAF) a = DockArea_Parent(a);
    hit.area = a;
    if (IsContainer(a)) {
        hit.side = 0;
        return hit;
    }
    hit.side = DOCK_SIDE_INTO;
    const WINDOWRECT& r = a->rect;
    // A press below the group's tab bar lands in the group body and keeps the DOCK_SIDE_INTO
    // result.
    if (y >= r.y + Dock_GroupBarHeight(dock)) return hit;
    i32 tx = r.x;
    // Tabs are laid left to right from the group's left edge, each as wide as its tabWidth.
    // Dock_Redraw paints them in the same order.
    for (DOCKAREA* leaf = a->first; leaf; leaf = leaf->next) {
        if (x >= tx && x < tx + leaf->tabWidth) return {leaf, DOCK_SIDE_TAB};
        tx += leaf->tabWidth;
    }
    // A bar press that misses every tab counts as a collapse only in the rightmost
    // DOCK_COLLAPSE_ZONE pixels. With r.x = 100, width = 300 and a zone of 20, x = 381 gives 281 >
    // 280 and collapses, while x = 380 stays DOCK_SIDE_INTO.
    if (x - r.x > r.width - DOCK_COLLAPSE_ZONE) hit.side = DOCK_SIDE_COLLAPSE;
    return hit;
}

// For a leaf, checks its own DOCKAREA_FIXED flag; for any other area, checks only its direct
// children. MouseDown uses this to refuse dragging a group that holds a fixed leaf.
bool HoldsFixedLeaf(const DOCKAREA* area)
{
    if (area->kind == DOCK_LEAF) return area->flags & DOCKAREA_FIXED;
    for (const DOCKAREA* leaf = area->first; leaf; leaf = leaf->next)
        if (leaf->flags & DOCKAREA_FIXED) return true;
    return false;
}

// Counts the area's own DOCKAREA_ACTIVE flag, or, for a group, that flag on any of its leaves.
// Returns false for null, so a missing hovered area or target never refuses a drop.
bool MarkedActive(const DOCKAREA* area)
{
    if (!area) return false;
    if (area->flags & DOCKAREA_ACTIVE) return true;
    if (area->kind == DOCK_GROUP)
        for (const DOCKAREA* leaf = area->first; leaf; leaf = leaf->next)
            if (leaf->flags & DOCKAREA_ACTIVE) return true;
    return false;
}

// The cursor arrives as a long handle from the message and is used only if Cursor_IsCursor accepts
// it.
void SetShape(long cursor, u32 shape)
{
    auto* c = reinterpret_cast<CURSOR*>(cursor);
    if (Cursor_IsCursor(c)) Cursor_SetShape(c, shape);
}

// Pointer shape over a client point: 2 over a side-by-side splitter, 3 over a
// stacked one, 7 over a tab, else 0.
u32 ShapeAt(DOCKWINDOW* dock, i32 x, i32 y)
{
    PRESSHIT hit = PressHit(dock, x, y);
    // Side 0 comes only from a container hit, so hit.area is non-null here.
    if (hit.side == 0) return hit.area->kind == DOCK_HORIZONTAL ? 2 : 3;
    if (hit.side == DOCK_SIDE_TAB) return 7;
    return 0;
}

// Moves the splitter before child k of a container to the position pos.
void MoveSplitter(DOCKAREA* c, DOCKAREA* after, i32 pos)
{
    bool horizontal = c->kind == DOCK_HORIZONTAL;
    std::vector<DOCKAREA*> kids;
    for (DOCKAREA* a = c->first; a; a = a->next) kids.push_back(a);
    // k is the index of after. When k is 0 there is no splitter before the first child, and k
    // equal to the size means after is not a child; both change nothing.
    size_t k = std::find(kids.begin(), kids.end(), after) - kids.begin();
    if (k == 0 || k >= kids.size()) return;
    auto len = [&](DOCKAREA* a) -> i32& { return horizontal ? a->rect.width : a->rect.height; };
    auto minOf = [&](DOCKAREA* a) { return horizontal ? a->minWidth : a->minHeight; };
    auto collapsed = [](DOCKAREA* a) { return (a->flags & DOCKAREA_COLLAPSED) != 0; };
    // The splitter position is the start of after, so pos is compared against after's own x or y.
    i32 current = horizontal ? after->rect.x : after->rect.y;
    // The difference is computed in 64 bits so that extreme positions cannot overflow.
    i64 delta = i64(pos) - current;
    if (!delta) return;
    // Children on the side the splitter moves toward shrink, nearest first, to
    // their minimums; the nearest open child on the other side grows.
    bool toward = delta < 0; // toward the start: the children before k shrink
    i64 want = toward ? -delta : delta;
    i64 taken = 0;
    if (toward) {
        // Children are walked from k-1 down to 0, skipping collapsed ones. Each gives at most its
        // length above its minimum, clamped at 0. If all of them reach their minimums, the
        // splitter stops short of pos. Example: widths 100 (min 40) and 200, splitter moved from
        // 100 to 30, so want = 70. Child 0 gives 60 and drops to 40; child 1 grows by 60 to 260.
        for (size_t i = k; i-- > 0 && taken < want;) {
            if (collapsed(kids[i])) continue;
            i64 give = std::min<i64>(want - taken, std::max(0, len(kids[i]) - minOf(kids[i])));
            len(kids[i]) -= i32(give);
            taken += give;
        }
        // Only the amount actually taken is added, so the children's total length is preserved.
        for (size_t i = k; i < kids.size(); i++)
            if (!collapsed(kids[i])) {
                len(kids[i]) += i32(taken);
                break;
            }
    } else {
        // This is the mirror case: children from k onward shrink, and the nearest open child
        // before k grows.
        for (size_t i = k; i < kids.size() && taken < want; i++) {
            if (collapsed(kids[i])) continue;
            i64 give = std::min<i64>(want - taken, std::max(0, len(kids[i]) - minOf(kids[i])));
            len(kids[i]) -= i32(give);
            taken += give;
        }
        for (size_t i = k; i-- > 0;)
            if (!collapsed(kids[i])) {
                len(kids[i]) += i32(taken);
                break;
            }
    }
    // After the lengths change, every child is placed again in sequence from the container's
    // start. Each keeps its own length along the axis, fills the container across it, and is
    // followed by DOCK_SPLITTER pixels.
    i32 at = horizontal ? c->rect.x : c->rect.y;
    for (DOCKAREA* a : kids) {
        if (horizontal)
            DockArea_Place(a, at, c->rect.y, a->rect.width, c->rect.height);
        else
            DockArea_Place(a, c->rect.x, at, c->rect.width, a->rect.height);
        at += len(a) + DOCK_SPLITTER;
    }
    DockArea_RecomputeWeights(c);
}

// Clears the drag state but not dock->dragged; both callers clear that themselves. Removing the
// overlay painter stops the drop preview from drawing.
void EndDrag(DOCKWINDOW* dock)
{
    Window_ReleaseCapture(dock);
    Window_SetOverlayPainter(dock, nullptr);
    dock->dragMode = DRAG_NONE;
    dock->dropSide = -1;
    dock->target = nullptr;
}

long MouseDown(DOCKWINDOW* dock, long cursor, i32 x, i32 y)
{
    // Coordinates are kept in window space. MouseMove measures dx and dy from this press, not from
    // the previous move.
    dock->pressX = x;
    dock->pressY = y;
    auto* c = reinterpret_cast<CURSOR*>(cursor);
    if (dock->floating) {
        Window_BringToFront(dock);
        Dock_LayOut(dock);
        // The dragMode here was set by the last hover in MouseMove. pressRect is the base from
        // which each later move recomputes the window rectangle, and no area hit test is done.
        if (dock->dragMode >= DRAG_LEFT_EDGE) {
            Window_GetRect(dock, &dock->pressRect);
            if (Cursor_IsCursor(c)) Cursor_Capture(c, dock);
            return 1;
        }
    }
    i32 cx = x - dock->clientRect.x, cy = y - dock->clientRect.y;
    // Leaves are pruned and limits computed before the hit test, so the tree and the minimums that
    // MoveSplitter clamps to are current.
    Dock_PruneLeaves(dock);
    if (DOCKAREA* root = Dock_FirstRoot(dock)) DockArea_ComputeLimits(root);
    PRESSHIT hit = PressHit(dock, cx, cy);
    if (!hit.area) return 1;
    bool drag = false;
    if (hit.side == DOCK_SIDE_TAB) {
        DOCKAREA* leaf = hit.area;
        DockArea_Activate(leaf);
        leaf->stamp = Dock_NextActivationStamp();
        WINDOW* tab = leaf->window;
        // The handler runs synchronously and may destroy the dock or the leaf, which is why both
        // are checked again before the leaf is touched.
        Window_SendMessage(dock, MSG_DOCK_TAB_CLICKED, long(tab), 0, 0);
        if (!Window_IsWindow(dock) || !DockArea_IsLive(leaf)) return 1;
        // A fixed leaf is still activated and reported, but it can never be dragged.
        if (!(leaf->flags & DOCKAREA_FIXED)) {
            dock->dragged = leaf;
            dock->dragMode = DRAG_PRESSED;
            drag = true;
        }
    } else if (hit.side == DOCK_SIDE_COLLAPSE) {
        DockArea_ToggleCollapse(hit.area);
    } else if (hit.side == DOCK_SIDE_INTO) {
        DOCKAREA* group = hit.area;
        if (!HoldsFixedLeaf(group)) {
            // A group with a single leaf drags that leaf; a group with several leaves is dragged
            // as a whole.
            dock->dragged = group->count == 1 ? group->first : group;
            dock->dragMode = DRAG_PRESSED;
            drag = true;
        }
    } else {
        DOCKAREA* container = hit.area;
        bool horizontal = container->kind == DOCK_HORIZONTAL;
        // The splitter is the one before the first child that starts at or past the press. With
        // children at x = 0 and x = 204, a press at cx = 202 picks child 1 and records pressOffset
        // 204. If that child is the first one, there is no splitter and the loop stops.
        for (DOCKAREA* a = container->first; a; a = a->next) {
            if ((horizontal ? a->rect.x : a->rect.y) < (horizontal ? cx : cy)) continue;
            if (!a->prev) break;
            dock->dragged = a;
            dock->pressOffset = horizontal ? a->rect.x : a->rect.y;
            dock->dragMode = horizontal ? DRAG_SPLIT_H : DRAG_SPLIT_V;
            SetShape(cursor, horizontal ? 2 : 3);
            drag = true;
            break;
        }
    }
    // Capture is taken only when a drag starts. MouseMove's drag cases and MouseUp act only while
    // the dock holds capture.
    if (drag) {
        if (Cursor_IsCursor(c)) Cursor_Capture(c, dock);
        Window_SetFocus(dock, 0);
    }
    return 1;
}

long MouseMove(DOCKWINDOW* dock, long cursor, i32 x, i32 y)
{
    i32 cx = x - dock->clientRect.x, cy = y - dock->clientRect.y;
    // Without capture this is a hover. On a floating dock, the band outside the client rectangle
    // picks the frame mode: the left and right sides are tested first, so corners resize sideways.
    // The band above the client is the title and keeps pointer shape 0.
    if (!Window_HasCapture(dock)) {
        const WINDOWRECT& client = dock->clientRect;
        u32 shape = 0;
        if (dock->floating) {
            if (x < client.x)
                dock->dragMode = DRAG_LEFT_EDGE, shape = 2;
            else if (x >= client.x + client.width)
                dock->dragMode = DRAG_RIGHT_EDGE, shape = 2;
            else if (y < client.y)
                dock->dragMode = DRAG_TITLE;
            else if (y >= client.y + client.height)
                dock->dragMode = DRAG_BOTTOM_EDGE, shape = 3;
            else
                dock->dragMode = DRAG_NONE;
        }
        // A docked dock has DRAG_NONE whenever it is not captured, because EndDrag resets the
        // mode, so its shape always comes from the area under the pointer.
        if (dock->dragMode == DRAG_NONE) shape = ShapeAt(dock, cx, cy);
        SetShape(cursor, shape);
        return 0;
    }
    // Offsets are measured from the press. For a splitter, pressOffset + dx is an absolute target
    // that MoveSplitter compares with the current position, so repeated moves do not accumulate.
    i32 dx = x - dock->pressX, dy = y - dock->pressY;
    switch (dock->dragMode) {
    case DRAG_SPLIT_H:
    case DRAG_SPLIT_V: {
        DOCKAREA* after = dock->dragged;
        // The dragged child may have been removed or moved under a non-container since the press.
        if (!DockArea_IsLive(after) || !IsContainer(DockArea_Parent(after))) return 1;
        MoveSplitter(DockArea_Parent(after), after, dock->pressOffset + (dock->dragMode == DRAG_SPLIT_H ? dx : dy));
        Window_Invalidate(dock);
        return 1;
    }
    case DRAG_PRESSED:
        // Once the threshold is crossed the mode stays DRAG_MOVING, even if the pointer comes back
        // near the press.
        if (std::abs(dx) >= kDragDistance || std::abs(dy) >= kDragDistance) dock->dragMode = DRAG_MOVING;
        if (dock->dragMode != DRAG_MOVING) return 1;
        [[fallthrough]];
    case DRAG_MOVING: {
        DOCKAREA* dragged = dock->dragged;
        if (!DockArea_IsLive(dragged)) return 1;
        WINDOWRECT old = dock->dropRect;
        i32 oldSide = dock->dropSide;
        dock->dropSide = -1;
        dock->target = nullptr;
        // The inside test uses window coordinates against the window size, while the drop hit test
        // uses client coordinates.
        bool inside = x >= 0 && y >= 0 && x < Window_GetWidth(dock) && y < Window_GetHeight(dock);
        if (inside) {
            DOCKDROP drop = Dock_DropHitTest(dock, dragged->rect.width, dragged->rect.height, cx, cy);
            DOCKAREA* hovered = Dock_AreaAt(dock, cx, cy);
            // A drop whose side is below DOCK_SIDE_LEFT is refused if the dragged area, the area
            // under the pointer or the target carries the active mark, directly or through a
            // group's leaf. Sides from DOCK_SIDE_LEFT upward are never refused this way.
            bool refused = drop.side < DOCK_SIDE_LEFT &&
                           (MarkedActive(dragged) || MarkedActive(hovered) || MarkedActive(drop.target));
            if (drop.target && !refused) {
                dock->dropSide = drop.side;
                dock->target = drop.target;
                dock->dropRect = drop.preview;
            }
        }
        // Repainting happens only when the side or the preview rectangle changes. Leaving the
        // window sets dropSide to -1, which Dock_PaintDropPreview draws as nothing.
        if (dock->dropSide != oldSide || old.x != dock->dropRect.x || old.y != dock->dropRect.y ||
            old.width != dock->dropRect.width || old.height != dock->dropRect.height) {
            Window_SetOverlayPainter(dock, Dock_PaintDropPreview);
            Window_Invalidate(dock);
        }
        return 1;
    }
    case DRAG_LEFT_EDGE:
    case DRAG_RIGHT_EDGE:
    case DRAG_TITLE:
    case DRAG_BOTTOM_EDGE: {
        // Each frame drag recomputes from pressRect and the full offset. The left edge keeps the
        // right edge fixed: with r.x = 100, width = 300, minW = 120 and dx = 250, w = max(120, 50)
        // = 120 and x = 100 + 300 - 120 = 280.
        WINDOWRECT r = dock->pressRect;
        i32 minW = dock->layout.minWidth, minH = dock->layout.minHeight;
        if (dock->dragMode == DRAG_LEFT_EDGE) {
            i32 w = std::max(minW, r.width - dx);
            Window_SetLayout(dock, r.x + r.width - w, r.y, w, r.height, 0);
            SetShape(cursor, 2);
        } else if (dock->dragMode == DRAG_RIGHT_EDGE) {
            Window_SetLayout(dock, r.x, r.y, std::max(minW, r.width + dx), r.height, 0);
            SetShape(cursor, 2);
        } else if (dock->dragMode == DRAG_TITLE) {
            Window_SetLayout(dock, r.x + dx, r.y + dy, r.width, r.height, 0);
        } else {
            Window_SetLayout(dock, r.x, r.y, r.width, std::max(minH, r.height + dy), 0);
            SetShape(cursor, 3);
        }
        return 1;
    }
    default: return 1;
    }
}

long MouseUp(DOCKWINDOW* dock)
{
    if (!Window_HasCapture(dock)) return 0;
    // The state is copied before EndDrag clears it.
    i32 mode = dock->dragMode, side = dock->dropSide;
    DOCKAREA* dragged = dock->dragged;
    DOCKAREA* target = dock->target;
    EndDrag(dock);
    dock->dragged = nullptr;
    // Areas are inserted only after a real move reached an accepted side with both areas still
    // live and distinct. A press that never passed the threshold, or a splitter drag, just ends
    // here.
    if (mode == DRAG_MOVING && side >= 0 && DockArea_IsLive(dragged) && DockArea_IsLive(target) && dragged != target)
        DockArea_Insert(dock, dragged, target, side);
    Window_Invalidate(dock);
    // A floating dock left without areas goes; nothing is touched after.
    if (dock->floating && !dock->root.first) Window_Destroy(dock);
    return 1;
}

} // namespace

long Dock_Message(WINDOW* window, int message, long a, long b, long c)
{
    DOCKWINDOW* dock = Dock_Cast(window);
    if (!dock) return 0;
    switch (message) {
    case MSG_CREATE: {
        dock->dragMode = DRAG_NONE;
        dock->dropSide = -1;
        dock->dockStyle = 0;
        dock->style = 0x808080;
        Window_SetTextAlign(dock, 0x50);
        // A dock with no parent, or parented to the global root, floats. Its margins leave room
        // for the frame, and on top for the title strip that Dock_Redraw draws across the tab bar
        // height. MouseMove maps those margins to edge and title drags.
        if (!Window_GetParent(dock) || Window_GetParent(dock) == Window_Globals.root) {
            dock->floating = 1;
            WINDOWLAYOUT& L = dock->clientLayout;
            L.marginLeft = L.marginRight = L.marginBottom = 4;
            L.marginTop = Dock_GetTabBarHeight() + 4;
            Window_SetClientLayout(dock, 0, 0, 0, 0, LAYOUT_STRETCH);
        }
        return 1;
    }
    case MSG_SIZE: Dock_LayOutInClient(dock); return 1;
    // a carries the cursor handle, and b and c the window coordinates.
    case MSG_MOUSEMOVE: return MouseMove(dock, a, i32(b), i32(c));
    case MSG_LBUTTONDOWN: return MouseDown(dock, a, i32(b), i32(c));
    case MSG_LBUTTONUP: return MouseUp(dock);
    case MSG_KEYDOWN:
        // Escape cancels a captured drag without inserting anything. Splitter moves already
        // applied while dragging are kept.
        if (a == CONTROL_KEY_ESCAPE && Window_HasCapture(dock)) {
            EndDrag(dock);
            dock->dragged = nullptr;
            Window_Invalidate(dock);
            return 1;
        }
        // Other keys return 0 and are left unhandled here.
        return 0;
    default: return 0;
    }
}
