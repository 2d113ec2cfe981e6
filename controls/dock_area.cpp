// Area records, their limits and the weighted placement of a dock's tree.
#include "controls/dock_area.h"

#include <algorithm>
#include <new>
#include <vector>

#include "controls/text_cut.h"
#include "foundation/mem.h"
#include "render/bridge/font_metrics.h"
#include "render/resources/resource_manager.h"

namespace {

// Program-wide tab bar height T, shared by every dock. Dock_SetTabBarHeight keeps it at 1 or more.
i32 g_tabBarHeight = 18;

// Builds the property name on the first call into a static buffer, so every get and set of the
// "DOCK" property passes the same string object.
const string* DockName()
{
    static cstring<8> name;
    if (!name.length) name.Assign("DOCK");
    return &name;
}

// Saturates a 64-bit sum to the i32 range instead of letting it wrap, since sums of limits can
// pass INT_MAX.
i32 Clamp32(i64 v) { return i32(std::clamp<i64>(v, INT_MIN, INT_MAX)); }

bool IsContainer(const DOCKAREA* a) { return a->kind == DOCK_HORIZONTAL || a->kind == DOCK_VERTICAL; }

i32 Length(const DOCKAREA* a, bool horizontal) { return horizontal ? a->rect.width : a->rect.height; }
i32 MinLength(const DOCKAREA* a, bool horizontal) { return horizontal ? a->minWidth : a->minHeight; }

// A non-positive window maximum means unlimited (INT_MAX), and a negative minimum becomes 0. A
// leaf without a usable window gets the limits 0 to INT_MAX.
void LimitsOfLeaf(DOCKAREA* leaf)
{
    WINDOW* w = DockArea_LeafWindow(leaf);
    leaf->minWidth = w ? std::max(0, w->layout.minWidth) : 0;
    leaf->minHeight = w ? std::max(0, w->layout.minHeight) : 0;
    leaf->maxWidth = w && w->layout.maxWidth > 0 ? w->layout.maxWidth : INT_MAX;
    leaf->maxHeight = w && w->layout.maxHeight > 0 ? w->layout.maxHeight : INT_MAX;
}

// A collapsed group is only its bar, 16 wide and one bar tall, and its leaves are not visited.
// Otherwise its minimum width is the largest of the widest leaf plus inset, 16, and the sum of tab
// widths, so every tab fits. Example: minimum widths 100 and 80 with tabs of 60 and 70 give
// max(100, 16, 130) = 130.
void LimitsOfGroup(DOCKAREA* group)
{
    const auto* dock = static_cast<const DOCKWINDOW*>(group->dock);
    i32 bar = Dock_GroupBarHeight(dock);
    group->maxWidth = group->maxHeight = INT_MAX;
    if (group->flags & DOCKAREA_COLLAPSED) {
        group->minWidth = 16;
        group->minHeight = bar;
        return;
    }
    i64 widest = 0, tallest = 0, tabs = 0;
    for (DOCKAREA* leaf = group->first; leaf; leaf = leaf->next) {
        LimitsOfLeaf(leaf);
        widest = std::max<i64>(widest, leaf->minWidth);
        tallest = std::max<i64>(tallest, leaf->minHeight);
        tabs += leaf->tabWidth;
        group->maxWidth = std::min(group->maxWidth, leaf->maxWidth);
        group->maxHeight = std::min(group->maxHeight, leaf->maxHeight);
    }
    // The large style takes 3 pixels on each side, which matches the inset PlaceGroup uses.
    i64 inset = (dock->dockStyle & DOCK_STYLE_LARGE) ? 6 : 0;
    group->minWidth = Clamp32(std::max({widest + inset, i64(16), tabs}));
    group->minHeight = Clamp32(tallest + bar);
}

// Along the axis the minimum is the children's minimums added up plus one splitter per gap. Across
// the axis it is the largest child minimum, and the maximum is the smallest child maximum.
// Example: a row with minimum widths 100, 150 and 50 needs 300 + 2 x 4 = 308.
void LimitsOfContainer(DOCKAREA* c)
{
    bool horizontal = c->kind == DOCK_HORIZONTAL;
    i64 along = 0, across = 0, maxAcross = INT_MAX;
    for (DOCKAREA* child = c->first; child; child = child->next) {
        DockArea_ComputeLimits(child);
        along += horizontal ? child->minWidth : child->minHeight;
        across = std::max<i64>(across, horizontal ? child->minHeight : child->minWidth);
        maxAcross = std::min<i64>(maxAcross, horizontal ? child->maxHeight : child->maxWidth);
    }
    if (c->count > 1) along += i64(DOCK_SPLITTER) * (c->count - 1);
    i32 minAlong = Clamp32(along), minAcross = Clamp32(across);
    c->minWidth = horizontal ? minAlong : minAcross;
    c->minHeight = horizontal ? minAcross : minAlong;
    c->maxWidth = horizontal ? INT_MAX : i32(maxAcross);
    c->maxHeight = horizontal ? i32(maxAcross) : INT_MAX;
}

// Every leaf of a group gets the same rectangle below the tab bar. Which leaf shows is decided
// only by window visibility (see DockArea_Activate).
void PlaceGroup(DOCKAREA* group)
{
    const auto* dock = static_cast<const DOCKWINDOW*>(group->dock);
    i32 inset = (dock->dockStyle & DOCK_STYLE_LARGE) ? 3 : 0;
    i32 T = Dock_GetTabBarHeight();
    const WINDOWRECT& r = group->rect;
    for (DOCKAREA* leaf = group->first; leaf; leaf = leaf->next) {
        leaf->rect = {r.x + inset, r.y + inset + T, r.width - 2 * inset, r.height - T - 2 * inset};
        if (WINDOW* w = DockArea_LeafWindow(leaf))
            Window_SetLayout(w, leaf->rect.x, leaf->rect.y, leaf->rect.width, leaf->rect.height, 0);
    }
}

// Collapsed children keep their minimum; the others share the free length by
// weight, children whose share would fall below their minimum pinned to it.
// Products of weights and lengths reach 10^6 x 2^31: 64-bit arithmetic.
void PlaceContainer(DOCKAREA* c)
{
    bool horizontal = c->kind == DOCK_HORIZONTAL;
    i64 total = Length(c, horizontal);
    i64 n = c->count;
    i64 open = 0, openMin = 0, collapsedMin = 0, widestCollapsed = 0, collapsedCount = 0;
    bool recompute = false;
    for (DOCKAREA* child = c->first; child; child = child->next) {
        if (child->flags & DOCKAREA_COLLAPSED) {
            collapsedCount++;
            collapsedMin += MinLength(child, horizontal);
            widestCollapsed = std::max<i64>(widestCollapsed, MinLength(child, horizontal));
        } else {
            open++;
            openMin += MinLength(child, horizontal);
            if (child->weight < 1) recompute = true;
        }
    }
    // An open child with weight below 1 (for example after an insertion zeroed the weights) makes
    // every weight be recomputed from the current lengths.
    if (open > 0 && recompute) DockArea_RecomputeWeights(c);

    i64 F = 0;
    for (DOCKAREA* child = c->first; child; child = child->next)
        if (!(child->flags & DOCKAREA_COLLAPSED)) F += child->weight;
    // Splitters and collapsed children come off first. A row takes each collapsed child at the
    // widest collapsed minimum, while a column sums their minimums. Free is then raised to the
    // open minimums, so the container may overflow rather than squeeze a child.
    i64 free = total - DOCK_SPLITTER * std::max<i64>(0, n - 1) -
               (horizontal ? collapsedCount * widestCollapsed : collapsedMin);
    free = std::max(free, openMin);

    // When no open child has weight, each open child counts as weight 1 and the shares are equal.
    bool unit = F < 1;
    if (unit) F = open;
    auto weightOf = [&](const DOCKAREA* a) -> i64 { return unit ? 1 : a->weight; };

    std::vector<u8> pinned(size_t(n), 0);
    i64 S = free;
    // A child is pinned when its minimum is at least its proportional share (m/S >= w/F,
    // cross-multiplied). Pinned minimums leave S and pinned weights leave F, and the test repeats
    // until the pinned count stops changing or no weight is left. Example: S = 300, F = 1000000,
    // weight 500000, minimum 200: 2x10^8 >= 1.5x10^8, so the child is pinned and the rest share
    // 100.
    for (i64 lastCount = -1;;) {
        i64 count = 0, pinnedMin = 0, unpinnedWeight = 0;
        size_t i = 0;
        for (DOCKAREA* child = c->first; child; child = child->next, i++) {
            if (child->flags & DOCKAREA_COLLAPSED) continue;
            i64 w = weightOf(child), m = MinLength(child, horizontal);
            pinned[i] = w < 1 || m * F >= w * S;
            if (pinned[i]) {
                count++;
                pinnedMin += m;
            } else {
                unpinnedWeight += w;
            }
        }
        S = free - pinnedMin;
        F = unpinnedWeight;
        if (count == lastCount || F <= 0) break;
        lastCount = count;
    }

    // Each sharing child takes w*S/remaining of what is still left, and the child whose weight
    // equals the remainder takes all of it, so rounding lands on the last one. Example: S = 301
    // with three weights of 1 gives 100, 100, 101.
    i64 remaining = F;
    i64 pos = horizontal ? c->rect.x : c->rect.y;
    size_t i = 0;
    for (DOCKAREA* child = c->first; child; child = child->next, i++) {
        bool collapsed = child->flags & DOCKAREA_COLLAPSED;
        bool share = !collapsed && !pinned[i];
        i64 w = weightOf(child), size = MinLength(child, horizontal);
        if (share) size = (w == remaining || remaining <= 0) ? S : w * S / remaining;
        if (horizontal)
            DockArea_Place(child, Clamp32(pos), c->rect.y, Clamp32(size), c->rect.height);
        else
            DockArea_Place(child, c->rect.x, Clamp32(pos), c->rect.width, Clamp32(size));
        // Lengths are reduced by the actual placed length, which DockArea_Place may have raised to
        // the child's minimum.
        i64 actual = Length(child, horizontal);
        if (share) {
            remaining = std::max<i64>(0, remaining - w);
            S = std::max<i64>(0, S - actual);
        }
        pos += actual + DOCK_SPLITTER;
    }
}

} // namespace

// Null unless the window's class record carries the dock tag.
DOCKWINDOW* Dock_Cast(WINDOW* window) { return static_cast<DOCKWINDOW*>(Window_CastClass(window, DOCK_TAG)); }

i32 Dock_GetTabBarHeight() { return g_tabBarHeight; }
void Dock_SetTabBarHeight(i32 height) { g_tabBarHeight = std::max(1, height); }

i32 Dock_GroupBarHeight(const DOCKWINDOW* dock)
{
    // A null dock gets the plain T.
    return g_tabBarHeight + ((dock && (dock->dockStyle & DOCK_STYLE_LARGE)) ? 6 : 0);
}

DOCKAREA* DockArea_New(WINDOW* dock, i32 kind)
{
    // Placement-new into a block tagged DOCKAREA_TAG, so that DockArea_IsLive can recognise it.
    // DockArea_Delete must run the destructor and free the block with the same tag.
    void* block = Mem_Alloc(sizeof(DOCKAREA), DOCKAREA_TAG);
    if (!block) return nullptr;
    auto* area = new (block) DOCKAREA();
    area->dock = dock;
    area->kind = kind;
    return area;
}

// The tag check lets pointers read back from window properties be rejected once their area is
// freed.
bool DockArea_IsLive(const DOCKAREA* area) { return area && Mem_IsTagged(area, DOCKAREA_TAG); }

DOCKAREA* DockArea_Parent(const DOCKAREA* area)
{
    return area && area->owner ? static_cast<DOCKAREA*>(area->owner) : nullptr;
}

// The walk stops at the root list or at an unlinked parent. A root group is 1, its leaf is 2, and
// an unlinked area is 1.
i32 DockArea_Depth(const DOCKAREA* area)
{
    i32 depth = 0;
    for (const DOCKAREA* a = area; a && a->kind != DOCK_ROOT; a = DockArea_Parent(a)) depth++;
    return depth;
}

// The leaf pointer is stored as the property value. A null leaf stores 0, which Dock_FindLeaf
// rejects.
void Dock_SetLeafProperty(WINDOW* window, DOCKAREA* leaf) { Window_SetProperty(window, DockName(), u64(leaf)); }

WINDOW* DockArea_LeafWindow(const DOCKAREA* leaf)
{
    if (!leaf || leaf->kind != DOCK_LEAF) return nullptr;
    WINDOW* w = leaf->window;
    // The window must still be a live child of this leaf's dock and not being destroyed, and its
    // property must name this very leaf.
    if (!Window_IsWindow(w) || Window_GetParent(w) != leaf->dock) return nullptr;
    if (w->flags & WINDOW_DESTROYING) return nullptr;
    return Window_GetProperty(w, DockName()) == u64(leaf) ? w : nullptr;
}

DOCKAREA* Dock_FindLeaf(WINDOW* window)
{
    if (!Window_IsWindow(window)) return nullptr;
    // Checks both directions: the property names a live leaf, and that leaf names this window
    // back.
    auto* leaf = reinterpret_cast<DOCKAREA*>(Window_GetProperty(window, DockName()));
    if (!DockArea_IsLive(leaf) || leaf->kind != DOCK_LEAF || leaf->window != window) return nullptr;
    return DockArea_LeafWindow(leaf) ? leaf : nullptr;
}

void DockArea_Delete(DOCKAREA* area)
{
    if (!DockArea_IsLive(area)) return;
    // The top area is unlinked first, so the upward walk below never reaches its former parent.
    List_UnlinkNode<DOCKAREALIST, DOCKAREA>(area);
    // Iterative: free leaves and emptied areas bottom-up without recursion.
    DOCKAREA* top = area;
    DOCKAREA* a = area;
    // Post-order without recursion: descend to a childless area, free it, then return to its
    // parent. Unlinking advances the parent's first child, so the parent is freed once its last
    // child goes. The walk ends after freeing the top, whose parent is taken as null.
    while (a) {
        if (a->first) {
            a = a->first;
            continue;
        }
        DOCKAREA* parent = a == top ? nullptr : DockArea_Parent(a);
        // The property is cleared only while it still names this leaf, so a window already docked
        // elsewhere keeps its new leaf.
        if (a->kind == DOCK_LEAF && Window_IsWindow(a->window) && Window_GetProperty(a->window, DockName()) == u64(a))
            Dock_SetLeafProperty(a->window, nullptr);
        auto* dock = static_cast<DOCKWINDOW*>(a->dock);
        if (dock && Window_IsWindow(dock)) {
            // Dock fields that point at the freed area are cleared so none of them dangles.
            if (dock->filling == a) dock->filling = nullptr;
            if (dock->dragged == a) dock->dragged = nullptr;
            if (dock->target == a) dock->target = nullptr;
        }
        List_UnlinkNode<DOCKAREALIST, DOCKAREA>(a);
        a->~DOCKAREA();
        Mem_Free(a, DOCKAREA_TAG);
        a = parent;
    }
}

void Dock_DeleteAreas(DOCKWINDOW* dock)
{
    while (DOCKAREA* a = dock->root.first) DockArea_Delete(a);
    dock->filling = nullptr;
}

DOCKAREA* Dock_FirstRoot(DOCKWINDOW* dock) { return dock ? dock->root.first : nullptr; }

void DockArea_MeasureTab(DOCKAREA* leaf)
{
    RESOURCE_ENTRY* font = Window_GetFont(leaf->dock);
    // Falls back to size 9 when the dock has no font. The tab is the bold title width plus 20
    // pixels.
    u32 size = font ? u32(font->request.size) : 9u;
    zvOskelBridge::FontMetrics metrics(zvOskelBridge::makeBoldFont(size));
    leaf->tabWidth = metrics.measure(leaf->title.text).width + 20;
}

void DockArea_SetTitle(DOCKAREA* leaf, const char* title)
{
    Text_AssignCut(&leaf->title, title);
    // Re-measuring keeps the group's minimum width (the sum of its tabs) in step with the new
    // title.
    DockArea_MeasureTab(leaf);
}

void DockArea_ComputeLimits(DOCKAREA* area)
{
    // A group computes its own leaves and a container recurses into its children. The root kind is
    // left alone.
    switch (area->kind) {
    case DOCK_LEAF: LimitsOfLeaf(area); break;
    case DOCK_GROUP: LimitsOfGroup(area); break;
    case DOCK_HORIZONTAL:
    case DOCK_VERTICAL: LimitsOfContainer(area); break;
    default: break;
    }
}

void DockArea_Place(DOCKAREA* area, i32 x, i32 y, i32 width, i32 height)
{
    DOCKAREA* parent = DockArea_Parent(area);
    auto* dock = static_cast<DOCKWINDOW*>(area->dock);
    // A root area of a large-style dock ignores the given rectangle and fills the client area with
    // a 3-pixel margin.
    if (parent && parent->kind == DOCK_ROOT && dock && (dock->dockStyle & DOCK_STYLE_LARGE)) {
        x = y = 3;
        width = Window_GetClientWidth(dock) - 6;
        height = Window_GetClientHeight(dock) - 6;
    }
    // The rectangle only grows to the minimums; maximums are not applied here.
    area->rect = {x, y, std::max(width, area->minWidth), std::max(height, area->minHeight)};
    switch (area->kind) {
    case DOCK_GROUP: PlaceGroup(area); break;
    case DOCK_HORIZONTAL:
    case DOCK_VERTICAL: PlaceContainer(area); break;
    case DOCK_LEAF:
        if (WINDOW* w = DockArea_LeafWindow(area)) Window_SetLayout(w, x, y, area->rect.width, area->rect.height, 0);
        break;
    default: break;
    }
}

// A collapsed child keeps its weight, and that weight is taken off the total. The open children
// split the rest by length, each taking a rounded-up share of what remains. Example: 1000000 over
// lengths 100 and 200 gives 333334, then 666666 / 200 x 200 = 666666, adding to exactly 1000000.
void DockArea_RecomputeWeights(DOCKAREA* c)
{
    bool horizontal = c->kind == DOCK_HORIZONTAL;
    i64 R = DOCK_WEIGHT_TOTAL, S = 0;
    for (DOCKAREA* child = c->first; child; child = child->next) {
        if (child->flags & DOCKAREA_COLLAPSED)
            R -= child->weight;
        else
            S += std::max(0, Length(child, horizontal));
    }
    R = std::max<i64>(0, R);
    for (DOCKAREA* child = c->first; child; child = child->next) {
        if (child->flags & DOCKAREA_COLLAPSED) continue;
        i64 len = std::max(0, Length(child, horizontal));
        // Rounded up, so that placing again at the same length gives back
        // each length exactly (a layout saved and loaded again is the same).
        i64 w = S > 0 ? (R * len + S - 1) / S : 0;
        w = std::min(w, R);
        child->weight = i32(w);
        S -= len;
        R -= w;
    }
}

void DockArea_SetLength(DOCKAREA* area, i32 length)
{
    DOCKAREA* c = DockArea_Parent(area);
    // Does nothing for a collapsed area or one whose parent is not a row or column.
    if (!c || !IsContainer(c) || (area->flags & DOCKAREA_COLLAPSED)) return;
    bool horizontal = c->kind == DOCK_HORIZONTAL;
    i64 total = 0, others = 0;
    DOCKAREA* lastOther = nullptr;
    for (DOCKAREA* child = c->first; child; child = child->next) {
        if (child->flags & DOCKAREA_COLLAPSED) continue;
        i64 len = std::max(0, Length(child, horizontal));
        total += len;
        if (child != area) others += len, lastOther = child;
    }
    // The length is bounded by the open children's total, splitters excluded. Example: others of
    // 100 and 300 in a total of 600 with mine = 200 leaves 400, split as 100 and 300.
    i64 mine = std::clamp<i64>(length, 0, total);
    // The others share what is left as they share their lengths now, the
    // last taking the rounding; weights then reproduce these lengths.
    i64 left = total - mine, given = 0;
    for (DOCKAREA* child = c->first; child; child = child->next) {
        if (child->flags & DOCKAREA_COLLAPSED) continue;
        i64 len = child == area        ? mine
                  : child == lastOther ? left - given
                                       : (others > 0 ? left * std::max(0, Length(child, horizontal)) / others : 0);
        if (child != area) given += len;
        (horizontal ? child->rect.width : child->rect.height) = i32(len);
    }
    DockArea_RecomputeWeights(c);
}

bool Dock_PruneLeaves(DOCKWINDOW* dock)
{
    // One at a time: a removal may activate, lay out and prune again.
    bool removed = false;
    // The walk restarts after each removal, because removing a leaf can delete or replace areas
    // the walk has yet to visit.
    for (;;) {
        DOCKAREA* dead = nullptr;
        DockArea_Walk(&dock->root, [&](DOCKAREA* a) {
            if (!dead && a->kind == DOCK_LEAF && !DockArea_LeafWindow(a)) dead = a;
        });
        if (!dead) return removed;
        DockArea_RemoveLeaf(dead);
        DockArea_Delete(dead);
        removed = true;
    }
}

void Dock_LayOut(DOCKWINDOW* dock)
{
    Dock_PruneLeaves(dock);
    DOCKAREA* root = Dock_FirstRoot(dock);
    if (!root) return;
    DockArea_ComputeLimits(root);
    DockArea_Place(root, root->rect.x, root->rect.y, root->rect.width, root->rect.height);
    WINDOWLAYOUT layout = dock->layout;
    layout.minWidth = root->minWidth;
    layout.minHeight = root->minHeight;
    // A floating dock adds 4 pixels of border on each side and the title strip of height T, and is
    // resized to its root.
    if (dock->floating) {
        layout.minWidth = Clamp32(i64(layout.minWidth) + 8);
        layout.minHeight = Clamp32(i64(layout.minHeight) + Dock_GetTabBarHeight() + 8);
        layout.width = Clamp32(i64(root->rect.width) + 8);
        layout.height = Clamp32(i64(root->rect.height) + Dock_GetTabBarHeight() + 8);
    }
    // The layout record is written only when one of the four values differs.
    if (layout.minWidth != dock->layout.minWidth || layout.minHeight != dock->layout.minHeight ||
        layout.width != dock->layout.width || layout.height != dock->layout.height)
        Window_SetLayoutRecord(dock, &layout);
}

void Dock_LayOutInClient(DOCKWINDOW* dock)
{
    Dock_PruneLeaves(dock);
    DOCKAREA* root = Dock_FirstRoot(dock);
    if (!root) return;
    DockArea_ComputeLimits(root);
    // Unlike Dock_LayOut, this leaves the dock's own layout record untouched.
    DockArea_Place(root, root->rect.x, root->rect.y, Window_GetClientWidth(dock), Window_GetClientHeight(dock));
}

DOCKAREA* DockArea_VisibleLeaf(DOCKAREA* group)
{
    for (DOCKAREA* leaf = group->first; leaf; leaf = leaf->next) {
        WINDOW* w = DockArea_LeafWindow(leaf);
        if (w && Window_IsVisible(w)) return leaf;
    }
    // Null only for a group with no leaves. Otherwise this may be a leaf whose window is gone.
    return group->first;
}

void DockArea_Activate(DOCKAREA* leaf)
{
    DOCKAREA* group = DockArea_Parent(leaf);
    if (!group || group->kind != DOCK_GROUP) return;
    auto* dock = static_cast<DOCKWINDOW*>(leaf->dock);
    // Expanding a collapsed group shows its first window and lays out again before the chosen leaf
    // is shown.
    if (group->flags & DOCKAREA_COLLAPSED) {
        group->flags &= ~DOCKAREA_COLLAPSED;
        if (WINDOW* w = DockArea_LeafWindow(group->first)) Window_Show(w, 1, 0);
        Dock_LayOut(dock);
        Window_Invalidate(dock);
    }
    // Exactly this leaf's window is shown and every other window in the group is hidden.
    for (DOCKAREA* other = group->first; other; other = other->next)
        if (WINDOW* w = DockArea_LeafWindow(other)) Window_Show(w, other == leaf, 0);
}

void DockArea_ToggleCollapse(DOCKAREA* group)
{
    DOCKAREA* parent = DockArea_Parent(group);
    // Only a group inside a column that has at least two children can collapse.
    if (!group || group->kind != DOCK_GROUP || !parent || parent->kind != DOCK_VERTICAL || parent->count < 2) return;
    if (group->flags & DOCKAREA_COLLAPSED) {
        DockArea_Activate(DockArea_VisibleLeaf(group));
        return;
    }
    // Weights are taken while the group still counts as open, so its weight keeps its expanded
    // share. Collapsed weights are held back from the others by placement and by later recomputes.
    DockArea_RecomputeWeights(parent);
    group->flags |= DOCKAREA_COLLAPSED;
    for (DOCKAREA* leaf = group->first; leaf; leaf = leaf->next)
        if (WINDOW* w = DockArea_LeafWindow(leaf)) Window_Show(w, 0, 0);
    auto* dock = static_cast<DOCKWINDOW*>(group->dock);
    Dock_LayOut(dock);
    Window_Invalidate(dock);
}
