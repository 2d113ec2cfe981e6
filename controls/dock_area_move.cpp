// Taking areas out of a dock's tree, inserting them at a target, and the
// drop hit test that finds the target under the pointer.
#include <algorithm>
#include <vector>

#include "controls/dock_area.h"

namespace {

bool IsContainer(const DOCKAREA* a) { return a->kind == DOCK_HORIZONTAL || a->kind == DOCK_VERTICAL; }

// Half-open rectangle test. The right and bottom edges are summed in 64 bits so they cannot
// overflow.
bool Contains(const WINDOWRECT& r, i32 x, i32 y)
{
    return x >= r.x && y >= r.y && i64(x) < i64(r.x) + r.width && i64(y) < i64(r.y) + r.height;
}

// Puts replacement where old is in old's parent.
void Replace(DOCKAREA* old, DOCKAREA* replacement)
{
    DOCKAREA* parent = DockArea_Parent(old);
    // The predecessor is read before unlinking, so the replacement lands in old's slot.
    DOCKAREA* prev = old->prev;
    List_UnlinkNode<DOCKAREALIST, DOCKAREA>(old);
    List_UnlinkNode<DOCKAREALIST, DOCKAREA>(replacement);
    List_InsertAfter<DOCKAREALIST, DOCKAREA>(parent, prev, replacement);
}

// Deletes an area left empty; going up, a container left with one child is
// replaced by it (the child taking the freed length), one left empty goes too.
// *watch follows an area that is deleted or replaced. With keep the first
// area is only unlinked (a group leaving whole).
void RemoveEmpty(DOCKAREA* area, DOCKAREA** watch, bool keep = false)
{
    while (area) {
        DOCKAREA* parent = DockArea_Parent(area);
        bool horizontal = parent && parent->kind == DOCK_HORIZONTAL;
        // The freed length is measured along the parent's axis before the area goes.
        i32 freed = horizontal ? area->rect.width : area->rect.height;
        DOCKAREA* after = area->next;
        if (watch && *watch == area) *watch = nullptr;
        if (keep)
            List_UnlinkNode<DOCKAREALIST, DOCKAREA>(area);
        else
            DockArea_Delete(area);
        // Only the first area is kept; any area removed above it is freed.
        keep = false;
        // Stops at a group or the root list; only containers collapse upward.
        if (!parent || !IsContainer(parent)) return;
        if (parent->count == 0) {
            area = parent;
            continue;
        }
        // The single remaining child takes the freed length plus one splitter, along with the
        // parent's weight and slot. Example: children at x 0 (width 100) and x 104 (width 200);
        // removing the first gives the second x 0 and width 304.
        if (parent->count == 1) {
            DOCKAREA* child = parent->first;
            i32 grow = freed + DOCK_SPLITTER;
            // The child that came after the deleted area moves back over it.
            if (horizontal) {
                child->rect.width += grow;
                if (after) child->rect.x -= grow;
            } else {
                child->rect.height += grow;
                if (after) child->rect.y -= grow;
            }
            child->weight = parent->weight;
            Replace(parent, child);
            if (watch && *watch == parent) *watch = child;
            DockArea_Delete(parent);
        }
        return;
    }
}

void RemoveLeafWatching(DOCKAREA* leaf, DOCKAREA** watch)
{
    DOCKAREA* group = DockArea_Parent(leaf);
    List_UnlinkNode<DOCKAREALIST, DOCKAREA>(leaf);
    if (!group || group->kind != DOCK_GROUP) return;
    // The leaf stays allocated. A non-empty group shows its first leaf, and an emptied group is
    // removed upward.
    if (group->first)
        DockArea_Activate(group->first);
    else
        RemoveEmpty(group, watch);
}

// The first group found by following first children.
DOCKAREA* FirstGroup(DOCKAREA* area)
{
    while (area && area->kind != DOCK_GROUP) area = area->first;
    return area;
}

// Moves D's leaves (D itself for a leaf) into group before pos (at the end when
// pos is null); an emptied source group is deleted.
std::vector<DOCKAREA*> MoveLeaves(DOCKWINDOW* dock, DOCKAREA* moved, DOCKAREA* group, DOCKAREA* pos)
{
    std::vector<DOCKAREA*> leaves;
    if (moved->kind == DOCK_LEAF) {
        leaves.push_back(moved);
    } else {
        // The leaves are collected before moving, because unlinking changes the list being walked.
        for (DOCKAREA* leaf = moved->first; leaf; leaf = leaf->next) leaves.push_back(leaf);
    }
    for (DOCKAREA* leaf : leaves) {
        List_UnlinkNode<DOCKAREALIST, DOCKAREA>(leaf);
        List_InsertBefore<DOCKAREALIST, DOCKAREA>(group, pos, leaf);
        leaf->dock = dock;
        // A leaf arriving from another dock is given this dock and its window is reparented here.
        if (Window_IsWindow(leaf->window) && Window_GetParent(leaf->window) != dock)
            Window_SetParent(leaf->window, dock);
    }
    // The group has been emptied by now, so deleting it frees only the group itself.
    if (moved->kind != DOCK_LEAF) DockArea_Delete(moved);
    return leaves;
}

// Length of D along an axis, halved when it exceeds 0.8 of the target's.
i32 DroppedLength(i32 dragged, i32 target)
{
    // Example: 900 dropped on 1000 gives 9000 > 8000, so the result is 500.
    if (i64(dragged) * 10 > i64(target) * 8) return target / 2;
    return dragged;
}

bool InsertAt(DOCKWINDOW* dock, DOCKAREA* moved, DOCKAREA* target, i32 side);

} // namespace

void DockArea_RemoveLeaf(DOCKAREA* leaf)
{
    if (!DockArea_IsLive(leaf)) return;
    RemoveLeafWatching(leaf, nullptr);
}

void DockArea_RemoveEmpty(DOCKAREA* area)
{
    if (DockArea_IsLive(area) && !area->first) RemoveEmpty(area, nullptr);
}

bool DockArea_Insert(DOCKWINDOW* dock, DOCKAREA* moved, DOCKAREA* target, i32 side)
{
    // Only a live leaf or group can be inserted.
    if (!dock || !DockArea_IsLive(moved) || (moved->kind != DOCK_LEAF && moved->kind != DOCK_GROUP)) return false;
    if (DockArea_IsLive(target)) {
        // Never into itself: the target inside the moved area, or a leaf's own
        // single-leaf group.
        for (DOCKAREA* a = target; a; a = DockArea_Parent(a))
            if (a == moved) return false;
        // Refuses moving a leaf onto its own single-leaf group, which would empty and delete the
        // target.
        if (moved->kind == DOCK_LEAF && target == DockArea_Parent(moved) && target->count == 1) return false;
    }
    bool ok = InsertAt(dock, moved, target, side);
    // On failure an unlinked moved area is freed, including one that already left its old place in
    // InsertAt.
    if (!ok && !moved->owner) DockArea_Delete(moved);
    return ok;
}

namespace {

bool InsertAt(DOCKWINDOW* dock, DOCKAREA* moved, DOCKAREA* target, i32 side)
{
    // The target can be deleted there, in which case it becomes null and fails the liveness check
    // below, or replaced by the surviving sibling.
    if (moved->owner) {
        // Leave the old place, following the target when the removal replaces it.
        if (moved->kind == DOCK_LEAF)
            RemoveLeafWatching(moved, &target);
        else
            RemoveEmpty(moved, &target, true);
    }
    std::vector<DOCKAREA*> leaves;
    // An empty dock gets a new group that fills the client area; target and side are ignored.
    if (!dock->root.first) {
        DOCKAREA* group = DockArea_New(dock, DOCK_GROUP);
        if (!group) return false;
        List_Append<DOCKAREALIST, DOCKAREA>(&dock->root, group);
        leaves = MoveLeaves(dock, moved, group, nullptr);
        group->rect = {0, 0, Window_GetClientWidth(dock), Window_GetClientHeight(dock)};
    } else {
        if (!DockArea_IsLive(target) || target->dock != dock) return false;
        if (target->kind == DOCK_LEAF) {
            // A leaf target makes the moved leaves tabs placed before that leaf, whatever the
            // side.
            leaves = MoveLeaves(dock, moved, DockArea_Parent(target), target);
        } else if (side >= DOCK_SIDE_LEFT && side <= DOCK_SIDE_BELOW) {
            bool horizontal = side <= DOCK_SIDE_RIGHT;
            bool after = side == DOCK_SIDE_RIGHT || side == DOCK_SIDE_BELOW;
            i32 kind = horizontal ? DOCK_HORIZONTAL : DOCK_VERTICAL;
            DOCKAREA* container = DockArea_Parent(target);
            // When the target's parent has the other orientation, or is the root list, a new
            // container takes the target's place and holds the target. The depth check counts the
            // levels this adds.
            bool wrap = container->kind != kind;
            if (DockArea_Depth(target) + (wrap ? 2 : 1) > DOCK_MAX_DEPTH) return false;
            DOCKAREA* group = DockArea_New(dock, DOCK_GROUP);
            if (!group) return false;
            if (wrap) {
                DOCKAREA* made = DockArea_New(dock, kind);
                if (!made) {
                    DockArea_Delete(group);
                    return false;
                }
                made->rect = target->rect;
                made->weight = target->weight;
                List_InsertAfter<DOCKAREALIST, DOCKAREA>(container, target, made);
                List_UnlinkNode<DOCKAREALIST, DOCKAREA>(target);
                List_Append<DOCKAREALIST, DOCKAREA>(made, target);
                container = made;
            }
            WINDOWRECT& x = target->rect;
            group->rect = x;
            if (horizontal) {
                // Example: a right drop of width 300 on width 1000 gives the group 300 and leaves
                // the target 1000 - 300 - 4 = 696.
                group->rect.width = DroppedLength(moved->rect.width, x.width);
                x.width -= group->rect.width + (after ? DOCK_SPLITTER : 0);
            } else {
                group->rect.height = DroppedLength(moved->rect.height, x.height);
                x.height -= group->rect.height + (after ? DOCK_SPLITTER : 0);
            }
            if (after)
                List_InsertAfter<DOCKAREALIST, DOCKAREA>(container, target, group);
            else
                List_InsertBefore<DOCKAREALIST, DOCKAREA>(container, target, group);
            // New shares come from the current lengths at the next placement.
            for (DOCKAREA* c = container->first; c; c = c->next) c->weight = 0;
            leaves = MoveLeaves(dock, moved, group, nullptr);
        } else {
            // Other sides (into, a group's tab, collapse) append the leaves as tabs to the
            // target's first group.
            DOCKAREA* group = FirstGroup(target);
            if (!group) return false;
            leaves = MoveLeaves(dock, moved, group, nullptr);
        }
    }
    // Each moved leaf is activated in turn, so the last one ends up visible in its group.
    for (DOCKAREA* leaf : leaves) DockArea_Activate(leaf);
    Dock_LayOut(dock);
    return true;
}

} // namespace

DOCKAREA* Dock_AreaAt(DOCKWINDOW* dock, i32 x, i32 y)
{
    DOCKAREA* area = Dock_FirstRoot(dock);
    if (!area || !Contains(area->rect, x, y)) return nullptr;
    for (;;) {
        DOCKAREA* inner = nullptr;
        // The first child holding the point is chosen. Hidden leaves are skipped, so among a
        // group's stacked leaves the visible one matches, and the group is returned when none
        // does.
        for (DOCKAREA* child = area->first; child; child = child->next) {
            if (!Contains(child->rect, x, y)) continue;
            if (child->kind == DOCK_LEAF) {
                WINDOW* w = DockArea_LeafWindow(child);
                if (!w || !Window_IsVisible(w)) continue;
            }
            inner = child;
            break;
        }
        if (!inner) return area;
        area = inner;
    }
}

DOCKDROP Dock_DropHitTest(DOCKWINDOW* dock, i32 dw, i32 dh, i32 px, i32 py)
{
    DOCKDROP drop;
    DOCKAREA* a = Dock_AreaAt(dock, px, py);
    if (!a) return drop;
    if (a->kind == DOCK_LEAF) a = DockArea_Parent(a);
    const WINDOWRECT& r = a->rect;
    // The point lies in a container but in no child, for example in a splitter gap. The first
    // child starting at or after the point becomes the target, on its left or top side. When there
    // is none, nothing is targeted.
    if (a->kind == DOCK_HORIZONTAL || a->kind == DOCK_VERTICAL) {
        bool horizontal = a->kind == DOCK_HORIZONTAL;
        for (DOCKAREA* c = a->first; c; c = c->next) {
            if ((horizontal ? c->rect.x : c->rect.y) < (horizontal ? px : py)) continue;
            drop.target = c;
            drop.preview = c->rect;
            if (horizontal) {
                drop.side = DOCK_SIDE_LEFT;
                drop.preview.width = dw > c->rect.width ? c->rect.width / 2 : dw;
            } else {
                drop.side = DOCK_SIDE_ABOVE;
                drop.preview.height = dh + 4 > c->rect.height ? c->rect.height / 2 : dh + 4;
            }
            break;
        }
    } else if (a->kind == DOCK_GROUP) {
        i32 bar = Dock_GroupBarHeight(dock);
        drop.target = a;
        drop.preview = r;
        i32 previewW = DroppedLength(dw, r.width), previewH = DroppedLength(dh, r.height);
        if (previewH == dh) previewH = dh + 4;
        // In the tab bar, the rightmost 20 pixels mean collapse, a tab means that leaf's tab, and
        // anything else means above.
        if (py < r.y + bar) {
            if (px - r.x > r.width - DOCK_COLLAPSE_ZONE) {
                drop.side = DOCK_SIDE_COLLAPSE;
            } else {
                drop.side = DOCK_SIDE_ABOVE;
                drop.preview.height = previewH;
                i32 tx = r.x;
                for (DOCKAREA* leaf = a->first; leaf; leaf = leaf->next) {
                    if (px >= tx && px < tx + leaf->tabWidth) {
                        drop.side = DOCK_SIDE_TAB;
                        drop.target = leaf;
                        drop.preview = {tx, r.y, leaf->tabWidth, bar};
                        break;
                    }
                    tx += leaf->tabWidth;
                }
            }
        } else if (py < r.y + bar + DOCK_EDGE_ZONE) {
            drop.side = DOCK_SIDE_ABOVE;
            drop.preview.height = previewH;
        } else if (py >= r.y + r.height - DOCK_EDGE_ZONE) {
            drop.side = DOCK_SIDE_BELOW;
            drop.preview.y = r.y + r.height - previewH;
            drop.preview.height = previewH;
        } else if (px < r.x + DOCK_EDGE_ZONE) {
            drop.side = DOCK_SIDE_LEFT;
            drop.preview.width = previewW;
        } else if (px >= r.x + r.width - DOCK_EDGE_ZONE) {
            drop.side = DOCK_SIDE_RIGHT;
            drop.preview.x = r.x + r.width - previewW;
            drop.preview.width = previewW;
        } else {
            drop.side = DOCK_SIDE_INTO;
        }
    }
    // For a floating dock the preview is shifted by the client rectangle's origin, as the area
    // rectangles are in client coordinates.
    if (drop.target && dock->floating) {
        drop.preview.x += dock->clientRect.x;
        drop.preview.y += dock->clientRect.y;
    }
    return drop;
}
