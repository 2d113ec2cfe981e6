// The DOCK class and its docking functions.
#include "controls/control_new.h"
#include "controls/dock.h"

#include "controls/dock_area.h"
#include "controls/dock_layout.h"
#include "controls/dock_skin.h"
#include "controls/text_cut.h"

namespace {

// Filled once by Dock_Register; DOCK instances use its procedures.
WINDOW g_dockPrototype;
// Each Dock_NextActivationStamp call returns one more, starting at 1; Dock_ActivateGroup prefers
// the leaf with the highest stamp.
i32 g_activationCounter = 0;

// The dock and target area of a docking call: a DOCK (its first group) or a
// docked window (its group).
bool ResolveTarget(WINDOW* target, DOCKWINDOW** dock, DOCKAREA** area)
{
    // For a dock, first children are followed down from the root's first area until a group; an
    // empty dock yields a null area yet still succeeds.
    if (DOCKWINDOW* d = Dock_Cast(target)) {
        *dock = d;
        DOCKAREA* a = d->root.first;
        while (a && a->kind != DOCK_GROUP) a = a->first;
        *area = a;
        return true;
    }
    // Otherwise the window must already be docked; its leaf's parent group becomes the area.
    DOCKAREA* leaf = Dock_FindLeaf(target);
    if (!leaf) return false;
    *dock = static_cast<DOCKWINDOW*>(leaf->dock);
    *area = DockArea_Parent(leaf);
    return true;
}

// A window that can be re-parented into the dock: not the dock, not one of
// its ancestors and not a top-level window.
bool Dockable(DOCKWINDOW* dock, WINDOW* window)
{
    if (!Window_IsWindow(window)) return false;
    WINDOW* parent = Window_GetParent(window);
    if (!parent || parent == Window_Globals.root) return false;
    // The window is rejected if it is the dock or contains it, since re-parenting it inside itself
    // would make a cycle.
    for (WINDOW* w = dock; w; w = Window_GetParent(w))
        if (w == window) return false;
    return true;
}

void DockInto(DOCKWINDOW* dock, DOCKAREA* area, WINDOW* window, int side, int size, u32 flags)
{
    if (!Dockable(dock, window)) return;
    if (DOCKAREA* old = Dock_FindLeaf(window)) {
        DOCKAREA* group = DockArea_Parent(old);
        // Docking onto its own group or leaf changes nothing.
        if (area && (area == group || area == old)) return;
        auto* oldDock = static_cast<DOCKWINDOW*>(old->dock);
        DockArea_RemoveLeaf(old);
        DockArea_Delete(old);
        if (oldDock != dock) Dock_LayOut(oldDock);
        // Removing the old leaf can delete the target area, so the dock's first group is resolved
        // again.
        if (!DockArea_IsLive(area)) ResolveTarget(dock, &dock, &area);
    }
    DOCKAREA* leaf = DockArea_New(dock, DOCK_LEAF);
    if (!leaf) return;
    leaf->flags = flags;
    leaf->window = window;
    DockArea_SetTitle(leaf, window->text.text);
    i32 w = Window_GetWidth(window), h = Window_GetHeight(window);
    // Sizes below 1 fall back to the layout minimum: a 0×0 window with a 120×80 minimum starts as
    // 120×80.
    leaf->rect = {0, 0, w < 1 ? window->layout.minWidth : w, h < 1 ? window->layout.minHeight : h};
    Dock_SetLeafProperty(window, leaf);
    // The leaf property was set before inserting, so a failed insert clears it before the leaf is
    // deleted.
    if (!DockArea_Insert(dock, leaf, area, side)) {
        Dock_SetLeafProperty(window, nullptr);
        DockArea_Delete(leaf);
        return;
    }
    DOCKAREA* group = DockArea_Parent(leaf);
    DOCKAREA* container = DockArea_Parent(group);
    // A negative size, as Dock_DockWindowAt passes, keeps the layout's length; a group directly
    // under the root never takes a size.
    if (size >= 0 && group && container && container->kind != DOCK_ROOT) DockArea_SetLength(group, size);
    Dock_LayOut(dock);
    Window_Invalidate(dock);
}

} // namespace

WINDOW* Dock_New() { return Control_NewInstance<DOCKWINDOW>(); }

void Dock_Delete(WINDOW* window)
{
    // Areas are freed while the record is still a DOCK; other windows are just deleted.
    if (DOCKWINDOW* dock = Dock_Cast(window)) Dock_DeleteAreas(dock);
    delete window;
}

void Dock_Register()
{
    // The skin loads on every call, before the registered check.
    DockSkin_Load();
    if (g_dockPrototype.owner) return; // registered already
    g_dockPrototype.text.Assign("DOCK");
    g_dockPrototype.New = Dock_New;
    g_dockPrototype.Delete = Dock_Delete;
    g_dockPrototype.Message = Dock_Message;
    g_dockPrototype.Redraw = Dock_Redraw;
    Window_RegisterClass(&g_dockPrototype, DOCK_TAG);
}

i32 Dock_NextActivationStamp() { return ++g_activationCounter; }

void Dock_DockWindowBeside(WINDOW* target, WINDOW* window, int side, int size, u32 flags)
{
    DOCKWINDOW* dock = nullptr;
    DOCKAREA* area = nullptr;
    if (!ResolveTarget(target, &dock, &area)) return;
    Dock_PruneLeaves(dock);
    // Pruning may delete the area just resolved, so it is resolved again.
    if (!DockArea_IsLive(area)) ResolveTarget(target, &dock, &area);
    DockInto(dock, area, window, side, size, flags);
}

void Dock_DockWindowAt(WINDOW* window, WINDOW* docked, int x, int y, u32 flags)
{
    DOCKWINDOW* dock = Dock_Cast(window);
    if (!dock) return;
    Dock_PruneLeaves(dock);
    DOCKAREA* area = nullptr;
    int side = DOCK_SIDE_INTO;
    // An empty dock takes the window without a hit test; otherwise a position over no target docks
    // nothing.
    if (dock->root.first) {
        DOCKDROP drop = Dock_DropHitTest(dock, Window_GetWidth(docked), Window_GetHeight(docked), x, y);
        if (!drop.target) return;
        area = drop.target;
        side = drop.side;
    }
    DockInto(dock, area, docked, side, -1, flags);
}

void Dock_ActivateWindow(WINDOW* window)
{
    if (DOCKAREA* leaf = Dock_FindLeaf(window)) DockArea_Activate(leaf);
}

void Dock_SetActiveWindow(WINDOW* window, WINDOW* docked)
{
    DOCKWINDOW* dock = Dock_Cast(window);
    DOCKAREA* leaf = Dock_FindLeaf(docked);
    if (!dock || !leaf || leaf->dock != dock) return;
    // After the active bit is cleared on every area, exactly one leaf of this dock is active; no
    // layout or repaint follows.
    DockArea_Walk(&dock->root, [](DOCKAREA* a) { a->flags &= ~DOCKAREA_ACTIVE; });
    leaf->flags |= DOCKAREA_ACTIVE;
}

void Dock_SetWindowFlags(WINDOW* window, u32 flags)
{
    // Replaces all flags, DOCKAREA_ACTIVE included.
    if (DOCKAREA* leaf = Dock_FindLeaf(window)) leaf->flags = flags;
}

void Dock_SetWindowGroup(WINDOW* window, int group)
{
    if (DOCKAREA* leaf = Dock_FindLeaf(window)) leaf->group = group;
}

void Dock_SetWindowTitle(WINDOW* window, const char* title)
{
    DOCKAREA* leaf = Dock_FindLeaf(window);
    if (!leaf) return;
    cstring<DOCK_TITLE_BYTES> cut;
    Text_AssignCut(&cut, title);
    // Compared after cutting, so an unchanged title neither lays out nor repaints.
    if (cut.CompareString(&leaf->title) == 0) return;
    DockArea_SetTitle(leaf, cut.text);
    auto* dock = static_cast<DOCKWINDOW*>(leaf->dock);
    Dock_LayOut(dock);
    Window_Invalidate(dock);
}

bool Dock_IsGroupVisible(DOCKAREA* first, int group)
{
    // Group areas hold leaves directly; any other kind is searched recursively, returning true at
    // the first leaf of the group with a visible window.
    for (DOCKAREA* a = first; a; a = a->next) {
        if (a->kind == DOCK_GROUP) {
            for (DOCKAREA* leaf = a->first; leaf; leaf = leaf->next) {
                WINDOW* w = DockArea_LeafWindow(leaf);
                if (leaf->group == group && w && Window_IsVisible(w)) return true;
            }
        } else if (Dock_IsGroupVisible(a->first, group)) {
            return true;
        }
    }
    return false;
}

void Dock_ActivateGroup(DOCKAREA* first, int group)
{
    for (DOCKAREA* a = first; a; a = a->next) {
        if (a->kind != DOCK_GROUP) {
            Dock_ActivateGroup(a->first, group);
            continue;
        }
        DOCKAREA* best = nullptr;
        for (DOCKAREA* leaf = a->first; leaf; leaf = leaf->next)
            if (leaf->group == group && (!best || leaf->stamp > best->stamp)) best = leaf;
        if (best) DockArea_Activate(best);
    }
}

void Dock_ShowGroup(WINDOW* window, int group)
{
    DOCKWINDOW* dock = Dock_Cast(window);
    if (!dock) return;
    Dock_PruneLeaves(dock);
    // Nothing happens while some window of the group is already visible.
    if (Dock_IsGroupVisible(dock->root.first, group)) return;
    Dock_ActivateGroup(dock->root.first, group);
}

void Dock_SetStyle(WINDOW* window, u32 style)
{
    DOCKWINDOW* dock = Dock_Cast(window);
    if (!dock) return;
    dock->dockStyle = style;
    Window_SetTransparent(dock, (style & DOCK_STYLE_TRANSPARENT) ? 1 : 0);
}
