// The dock's tree of areas: rows and columns of areas divided by 4-pixel
// splitters, tabbed groups of window leaves, their size limits, the weighted
// placement, the drop hit test and the insertion and removal of areas.
//
// Tree shape kept by every function here: window leaves sit only in groups, a
// group holds only leaves, containers hold only containers and groups, no
// area is nested deeper than DOCK_MAX_DEPTH, and a leaf's window is used only
// while it is a live child of the dock whose "DOCK" property is that leaf.
#pragma once

#include "foundation/base.h"
#include "foundation/list.h"
#include "foundation/str.h"
#include "controls/registration.h"
#include "windows/window.h"

struct DOCKAREA;
struct DOCKAREALIST : list<DOCKAREALIST, DOCKAREA> {};

constexpr u32 DOCK_TAG = FOURCC("_WDC");
constexpr u32 DOCKAREA_TAG = FOURCC("_WDA");

enum : i32 {
    DOCK_ROOT = -1, // the dock's own list head
    DOCK_HORIZONTAL = 0,
    DOCK_VERTICAL = 1,
    DOCK_GROUP = 2,
    DOCK_LEAF = 3,
};

enum : u32 {
    DOCKAREA_ACTIVE = 0x1,
    DOCKAREA_FIXED = 0x2,
    DOCKAREA_COLLAPSED = 0x4,
};

enum : u32 {
    DOCK_STYLE_LARGE = 0x1,
    DOCK_STYLE_TRANSPARENT = 0x2,
};

// Side codes of an insertion.
enum : i32 {
    DOCK_SIDE_INTO = 2,
    DOCK_SIDE_TAB = 3,
    DOCK_SIDE_LEFT = 4,
    DOCK_SIDE_RIGHT = 5,
    DOCK_SIDE_ABOVE = 6,
    DOCK_SIDE_BELOW = 7,
    DOCK_SIDE_COLLAPSE = 8,
};

constexpr i32 DOCK_SPLITTER = 4;
constexpr i64 DOCK_WEIGHT_TOTAL = 1000000;
constexpr i32 DOCK_EDGE_ZONE = 8;
constexpr i32 DOCK_COLLAPSE_ZONE = 20;
constexpr i32 DOCK_MAX_DEPTH = 64; // areas below the root list, leaves included
constexpr i32 DOCK_TITLE_BYTES = 64;

struct DOCKAREA : DOCKAREALIST, element<DOCKAREALIST, DOCKAREA> {
    WINDOW* dock = nullptr;
    i32 kind = DOCK_ROOT;
    u32 flags = 0;
    i32 stamp = 0; // activation stamp
    i32 group = 0; // caller's group number of a leaf
    WINDOW* window = nullptr;
    WINDOWRECT rect = {};
    i32 minWidth = 0, minHeight = 0, maxWidth = INT_MAX, maxHeight = INT_MAX;
    cstring<DOCK_TITLE_BYTES> title;
    i32 tabWidth = 0;
    i32 weight = 0; // share of the container's free length, in millionths
};

// Fields of the DOCK window.
struct DOCKWINDOW : CONTROLWINDOW {
    u32 floating = 0;
    DOCKAREA* filling = nullptr; // while a layout is read
    DOCKAREA root;               // kind DOCK_ROOT; its children are the root areas
    u32 dockStyle = 0;
    // Interaction.
    i32 pressX = 0, pressY = 0;
    i32 pressOffset = 0;
    i32 dragMode = -1;
    DOCKAREA* dragged = nullptr;
    DOCKAREA* target = nullptr;
    i32 dropSide = -1;
    WINDOWRECT dropRect = {};
    WINDOWRECT pressRect = {};
    i32 hoverShape = 0;
};

// The dock record of a DOCK window, null for anything else.
DOCKWINDOW* Dock_Cast(WINDOW* window);
// The tab bar height T (the logical width of "api/dock_corner").
i32 Dock_GetTabBarHeight();
void Dock_SetTabBarHeight(i32 height);
// The tab bar height of a group in this dock: T, or T + 6 in the large style.
i32 Dock_GroupBarHeight(const DOCKWINDOW* dock);

// ---- Areas ------------------------------------------------------------------------

// A new unlinked area of the dock; null when memory runs out.
DOCKAREA* DockArea_New(WINDOW* dock, i32 kind);
// Unlinks the area and frees it with its subtree (windows stay; a leaf's
// window loses its "DOCK" property when that still names the leaf).
void DockArea_Delete(DOCKAREA* area);
// Frees every area of the dock.
void Dock_DeleteAreas(DOCKWINDOW* dock);
bool DockArea_IsLive(const DOCKAREA* area);
// The parent area (the dock's root for a root area), null when unlinked.
DOCKAREA* DockArea_Parent(const DOCKAREA* area);
// Number of areas from the root list down to this one (a root area is 1).
i32 DockArea_Depth(const DOCKAREA* area);
// The leaf's window when it is a live child of the leaf's dock whose "DOCK"
// property names this leaf; else null.
WINDOW* DockArea_LeafWindow(const DOCKAREA* leaf);
// The leaf of a docked window (a live area named by its "DOCK" property and
// naming the window back), else null.
DOCKAREA* Dock_FindLeaf(WINDOW* window);
// Sets or clears (leaf null) the window's "DOCK" property.
void Dock_SetLeafProperty(WINDOW* window, DOCKAREA* leaf);
// The first root area, null for an empty dock.
DOCKAREA* Dock_FirstRoot(DOCKWINDOW* dock);
// Visits every area below the root in display order (parents first).
template <class F>
void DockArea_Walk(DOCKAREA* area, F&& visit)
{
    for (DOCKAREA* child = area->first; child;) {
        DOCKAREA* next = child->next;
        visit(child);
        DockArea_Walk(child, visit);
        child = next;
    }
}

// Measures the leaf's tab width from its title in the dock's tab font.
void DockArea_MeasureTab(DOCKAREA* leaf);
void DockArea_SetTitle(DOCKAREA* leaf, const char* title);

// ---- Layout -----------------------------------------------------------------------

// Limits of the area and its subtree, bottom-up.
void DockArea_ComputeLimits(DOCKAREA* area);
// Places the area at the rectangle (grown to its minimum) and its subtree.
void DockArea_Place(DOCKAREA* area, i32 x, i32 y, i32 width, i32 height);
// Recomputes the weights of a container's non-collapsed children from their
// current lengths.
void DockArea_RecomputeWeights(DOCKAREA* container);
// Gives an area of a container that length of the container's current free
// length, the others sharing the rest as they do now (weights set; placed by
// the next layout).
void DockArea_SetLength(DOCKAREA* area, i32 length);
// Removes leaves whose window is gone, limits, places the first root area at
// its own rectangle and updates the dock's minimum size (a floating dock is
// also resized to its root).
void Dock_LayOut(DOCKWINDOW* dock);
// Places the first root area at its x, y with the dock's client size.
void Dock_LayOutInClient(DOCKWINDOW* dock);
// Removes every leaf whose window is no longer docked here, as the removal of
// a leaf does. True when something was removed.
bool Dock_PruneLeaves(DOCKWINDOW* dock);

// ---- Activation ---------------------------------------------------------------

// Shows the leaf's window and hides the other windows of its group, expanding
// the group first when it is collapsed.
void DockArea_Activate(DOCKAREA* leaf);
// Collapses or expands a group that has siblings in a stacked container.
void DockArea_ToggleCollapse(DOCKAREA* group);
// The visible leaf of a group (its first leaf when none is visible).
DOCKAREA* DockArea_VisibleLeaf(DOCKAREA* group);

// ---- Moving areas -------------------------------------------------------------

// Takes a leaf out of the tree: its group activates its first leaf, or goes
// when empty (a container left with one child is replaced by that child).
// The leaf stays allocated.
void DockArea_RemoveLeaf(DOCKAREA* leaf);
// Deletes an area without leaves as the removal of a group's last leaf does.
void DockArea_RemoveEmpty(DOCKAREA* area);
// Inserts D (an unlinked leaf or group, or one still in its place, which it
// leaves) at the target with the side. False when nothing was inserted.
bool DockArea_Insert(DOCKWINDOW* dock, DOCKAREA* moved, DOCKAREA* target, i32 side);

// Result of the drop hit test.
struct DOCKDROP {
    DOCKAREA* target = nullptr;
    i32 side = -1;
    WINDOWRECT preview = {};
};
// The deepest area at the point (client coordinates) whose leaf window, if
// any, is visible; null outside every area.
DOCKAREA* Dock_AreaAt(DOCKWINDOW* dock, i32 x, i32 y);
// Where a dragged area of the given size would land at the point.
DOCKDROP Dock_DropHitTest(DOCKWINDOW* dock, i32 draggedWidth, i32 draggedHeight, i32 x, i32 y);
