// The TREE class: creation, presses, keys, item drags and the drop target
// of drag-and-drop operations.
#include "controls/control_keys.h"
#include "controls/control_new.h"
#include "controls/tree.h"

#include <algorithm>

#include "controls/list.h"
#include "controls/scrollbar.h"
#include "controls/skin_images.h"
#include "foundation/keys.h"
#include "foundation/xml.h"
#include "render/resources/resource_manager.h"
#include "windows/input.h"

namespace {

// Prototype that TreeView_Cast matches windows against. TreeView_Register skips registration once
// its owner is set.
WINDOW g_treePrototype;

// Sends to the parent with the tree's id as the first argument. With no parent the answer is 0, so
// the drag-enter and drop requests are refused by default.
long Notify(TREEWINDOW* tree, int message, long b, long c)
{
    WINDOW* parent = Window_GetParent(tree);
    return parent ? Window_SendMessage(parent, message, Window_GetId(tree), b, c) : 0;
}

// Uses the size requested by the window's font, or 0 with no font. rowTextHeight is the line
// height plus 2, and every row step (rowTextHeight + 3) in layout, hit test, paging and wheel
// scrolling builds on it.
void SetFontSize(TREEWINDOW* tree)
{
    RESOURCE_ENTRY* font = Window_GetFont(tree);
    tree->metrics.setSize(font ? u32(font->request.size) : 0u);
    tree->rowTextHeight = tree->metrics.lineMetrics() + 2;
}

// Re-measures the text width of every item, collapsed and hidden ones too, because they all use
// the new font. The dirty flag then makes the next TreeView_LayOut recompute positions from these
// widths.
void Relayout(TREEWINDOW* tree)
{
    SetFontSize(tree);
    // Pre-order walk without recursion: go down to the first child, else climb to the nearest
    // ancestor with a next sibling. TreeItem_Parent answers null at top level, which ends the
    // walk.
    for (TREEITEM* item = tree->root.first; item;) {
        item->textWidth = tree->metrics.measure(item->text.text).width;
        if (item->first) {
            item = item->first;
            continue;
        }
        while (item && !item->next) item = TreeItem_Parent(item);
        if (item) item = item->next;
    }
    tree->state |= TREE_LAYOUT_DIRTY;
    Window_Invalidate(tree);
}

bool HasFocus(TREEWINDOW* tree) { return Window_GetFocus() == tree; }

// Flips the checked bit, repaints, and tells the parent the new state as 1 or 0 in the extra
// argument.
void ToggleChecked(TREEWINDOW* tree, TREEITEM* item)
{
    item->state ^= TREEITEM_CHECKED;
    Window_Invalidate(tree);
    Notify(tree, MSG_ITEM_CHECKED, long(item), (item->state & TREEITEM_CHECKED) ? 1 : 0);
}

// The new state is the opposite of the clicked item's. With Alt held it is applied to every
// sibling at that level (the top-level list when there is no parent), so siblings already in that
// state stay as they are.
void ToggleExpanded(TREEWINDOW* tree, TREEITEM* item)
{
    bool open = !(item->state & TREEITEM_EXPANDED);
    auto set = [&](TREEITEM* i) { i->state = open ? i->state | TREEITEM_EXPANDED : i->state & ~TREEITEM_EXPANDED; };
    if (Sys_IsKeyDown(CONTROL_KEY_ALT)) {
        TREEITEM* parent = TreeItem_Parent(item);
        for (TREEITEM* s = parent ? parent->first : tree->root.first; s; s = s->next) set(s);
    } else {
        set(item);
    }
    tree->state |= TREE_LAYOUT_DIRTY;
    Window_Invalidate(tree);
}

// The point is hit-tested in view coordinates. A press on empty space clears the selection only on
// a double click or when the tree already has the focus, and never with the keep-selection style.
long Press(TREEWINDOW* tree, int message, long cursor, i32 x, i32 y)
{
    TREEHIT hit = TreeView_HitTest(tree, x, y);
    bool dbl = message == MSG_LBUTTONDBLCLK;
    if (!hit.item) {
        if ((dbl || HasFocus(tree)) && !(tree->state & TREE_STYLE_KEEP_SELECTION))
            TreeView_Select(tree, nullptr, true, true);
        return 1;
    }
    TREEITEM* item = hit.item;
    switch (hit.part) {
    // Check box part: select and notify first. The parent's selection handler may delete the item,
    // so it is re-validated before its state is touched.
    case 3:
        TreeView_Select(tree, item, true, true);
        if (!TreeItem_Check(item)) return 1;
        item->state ^= TREEITEM_CHECKED;
        Window_Invalidate(tree);
        // The focus moves only on a single press; the double click's press returns 0 instead of 1.
        if (!dbl) Window_SetFocus(tree, 0);
        Notify(tree, MSG_ITEM_CHECKED, long(item), (item->state & TREEITEM_CHECKED) ? 1 : 0);
        return dbl ? 0 : 1;
    // Arrow part: only items with children toggle, and the selection is left alone.
    case 1:
        if (item->first) ToggleExpanded(tree, item);
        if (!dbl) Window_SetFocus(tree, 0);
        return dbl ? 0 : 1;
    default:
        // Double click on the image or text: a leaf is announced as opened, while an item with
        // children toggles open or closed instead.
        if (dbl) {
            TreeView_Select(tree, item, true, true);
            if (!TreeItem_Check(item)) return 1;
            if (!item->first)
                Notify(tree, MSG_ITEM_OPENED, long(item), 0);
            else
                ToggleExpanded(tree, item);
            return 1;
        }
        // Arms a drag on a plain left press with the drag style. The cursor pointer stored here is
        // matched against MSG_MOUSEMOVE's cursor to start the drag, and it is cleared on the
        // matching left button up.
        if ((tree->state & TREE_STYLE_DRAG) && message == MSG_LBUTTONDOWN && !tree->pendingDrag)
            tree->pendingDrag = reinterpret_cast<CURSOR*>(cursor);
        // Focus comes before selection, so the parent's MSG_ITEM_SELECTED handler runs with the
        // tree already focused.
        Window_SetFocus(tree, 0);
        TreeView_Select(tree, item, true, true);
        return 1;
    }
}

// The first selection entry serves as the keyboard cursor.
TREEITEM* Primary(TREEWINDOW* tree) { return tree->selectionCount ? tree->selection[0] : nullptr; }

// Lays out first when dirty, so the rows match the current expansion.
TREEITEM* LastVisible(TREEWINDOW* tree)
{
    TreeView_LayOut(tree);
    // The last laid-out row is the last visible item.
    return tree->rows.empty() ? nullptr : tree->rows.back();
}

// Moves from the primary item. A page is the number of whole row steps in the view height, at
// least 1. For example, view height 100 with rowTextHeight 17 gives a step of 20 and a page of 5.
// Keys it does not handle return 0.
long KeyDown(TREEWINDOW* tree, long key)
{
    TREEITEM* item = Primary(tree);
    TREEITEM* to = nullptr;
    i32 page = std::max(1, Window_GetViewHeight(tree) / (tree->rowTextHeight + 3));
    switch (key) {
    case CONTROL_KEY_UP:
        // At either end the item stays where it is. With no selection, Up and Down both go to the
        // first top-level item.
        to = item ? (TreeItem_PrevVisible(item) ? TreeItem_PrevVisible(item) : item) : tree->root.first;
        break;
    case CONTROL_KEY_DOWN:
        to = item ? (TreeItem_NextVisible(item) ? TreeItem_NextVisible(item) : item) : tree->root.first;
        break;
    case CONTROL_KEY_PREVIOUS:
    case CONTROL_KEY_NEXT:
        if (!item) {
            to = tree->root.first;
            break;
        }
        to = item;
        // Steps at most one page and stops at the first or last visible item; it does not wrap.
        for (i32 i = 0; i < page; i++) {
            TREEITEM* n = key == CONTROL_KEY_NEXT ? TreeItem_NextVisible(to) : TreeItem_PrevVisible(to);
            if (!n) break;
            to = n;
        }
        break;
    case CONTROL_KEY_BEGIN: to = tree->root.first; break;
    // End with no selection picks the first top-level item, not the last.
    case CONTROL_KEY_END: to = item ? LastVisible(tree) : tree->root.first; break;
    // Left collapses an expanded item that has children; otherwise it moves to the parent, and a
    // top-level item stays put.
    case CONTROL_KEY_LEFT:
        if (!item) return 1;
        if ((item->state & TREEITEM_EXPANDED) && item->first) {
            item->state &= ~TREEITEM_EXPANDED;
            tree->state |= TREE_LAYOUT_DIRTY;
            TreeView_ShowItem(item);
            Window_Invalidate(tree);
            return 1;
        }
        to = TreeItem_Parent(item);
        if (!to) return 1;
        break;
    // Right expands a collapsed item with children; an expanded one moves to its first child.
    case CONTROL_KEY_RIGHT:
        if (!item || !item->first) return 1;
        if (!(item->state & TREEITEM_EXPANDED)) {
            item->state |= TREEITEM_EXPANDED;
            tree->state |= TREE_LAYOUT_DIRTY;
            TreeView_ShowItem(item);
            Window_Invalidate(tree);
            return 1;
        }
        to = item->first;
        break;
    // Return scrolls the primary item into view and announces it as opened; the selection does not
    // change.
    case CONTROL_KEY_RETURN:
        if (item) {
            TreeView_ShowItem(item);
            Notify(tree, MSG_ITEM_OPENED, long(item), 0);
        }
        return 1;
    // Space with no selection selects the first item. The toggle notifies the parent, which may
    // delete the item, so it is re-validated before scrolling.
    case CONTROL_KEY_SPACE:
        if (!item) {
            to = tree->root.first;
            break;
        }
        if ((tree->state & TREE_STYLE_CHECKBOXES) && (item->state & TREEITEM_CHECKBOX)) ToggleChecked(tree, item);
        if (TreeItem_Check(item)) TreeView_ShowItem(item);
        return 1;
    // Back and Delete only ask the parent. The parent may destroy the tree in its handler, so the
    // window is checked before the focus is set.
    case CONTROL_KEY_BACK:
    case CONTROL_KEY_DELETE:
        if (item) Notify(tree, MSG_ITEM_DELETE, long(item), 0);
        if (Window_IsWindow(tree)) Window_SetFocus(tree, 0);
        return 1;
    default: return 0;
    }
    // Every move replaces the selection and notifies the parent.
    if (to) TreeView_Select(tree, to, true, true);
    return 1;
}

// The mark is cleared only when the stored pointer is still a live item; the field is cleared
// either way.
void Unmark(TREEWINDOW* tree)
{
    if (TREEITEM* target = TreeItem_Check(tree->dropTarget)) target->state &= ~TREEITEM_DROPTARGET;
    tree->dropTarget = nullptr;
}

// The parent's answer to MSG_ITEM_DRAGENTER decides whether an item becomes the drop target. After
// each notification the tree and the item are checked again, because the parent may delete either
// one.
long Drag(TREEWINDOW* tree, int message, long payload, i32 x, i32 y)
{
    switch (message) {
    // Returns 1 only when an item was accepted and marked.
    case MSG_DRAG_ENTER: {
        TREEITEM* item = TreeView_HitTest(tree, x, y).item;
        if (!item || !Notify(tree, MSG_ITEM_DRAGENTER, long(item), payload)) return 0;
        if (!Window_IsWindow(tree) || !TreeItem_Check(item)) return 0;
        Unmark(tree);
        item->state |= TREEITEM_DROPTARGET;
        tree->dropTarget = item;
        Window_Invalidate(tree);
        return 1;
    }
    case MSG_DRAG_MOVE: {
        TREEITEM* item = TreeView_HitTest(tree, x, y).item;
        // Staying on the same item, or on empty space with no target, changes nothing and returns
        // 0.
        if (item == tree->dropTarget) return 0;
        // The old target's mark is cleared before the parent hears the drag leave.
        if (TREEITEM* old = TreeItem_Check(tree->dropTarget)) {
            Unmark(tree);
            Notify(tree, MSG_ITEM_DRAGLEAVE, long(old), payload);
            if (!Window_IsWindow(tree)) return 0;
        }
        tree->dropTarget = nullptr;
        Window_Invalidate(tree);
        // Empty space or a dead item leaves no target and returns 0. An item the parent refuses
        // returns 1 with no target.
        if (!item || !TreeItem_Check(item)) return 0;
        if (Notify(tree, MSG_ITEM_DRAGENTER, long(item), payload) && Window_IsWindow(tree) && TreeItem_Check(item)) {
            item->state |= TREEITEM_DROPTARGET;
            tree->dropTarget = item;
        }
        return 1;
    }
    case MSG_DRAG_LEAVE: {
        TREEITEM* old = TreeItem_Check(tree->dropTarget);
        Unmark(tree);
        if (old) Notify(tree, MSG_ITEM_DRAGLEAVE, long(old), payload);
        if (Window_IsWindow(tree)) Window_Invalidate(tree);
        return 1;
    }
    // A drop needs a live target. The mark is cleared before the parent is notified, and the
    // parent's answer becomes the result.
    case MSG_DRAG_DROP: {
        TREEITEM* target = TreeItem_Check(tree->dropTarget);
        if (!target) return 0;
        Unmark(tree);
        Window_Invalidate(tree);
        return Notify(tree, MSG_ITEM_DRAGDROP, long(target), payload);
    }
    default: return 0;
    }
}

} // namespace

// Null unless the window matches the tree prototype.
TREEWINDOW* TreeView_Cast(WINDOW* window) { return Control_CastAs<TREEWINDOW>(window, &g_treePrototype); }

WINDOW* TreeView_New() { return Control_NewInstance<TREEWINDOW>(); }

// For a tree, the items are freed first (image references, release callbacks). Any other window is
// deleted as is.
void TreeView_Delete(WINDOW* window)
{
    if (TREEWINDOW* tree = TreeView_Cast(window)) TreeView_Clear(tree);
    delete window;
}

// The skin images are requested on every call; the class itself is registered only once.
void TreeView_Register()
{
    // A missing image is drawn as nothing: the tree still registers.
    for (const char* name : {SKIN_ARROW_RIGHT, SKIN_ARROW_DOWN, SKIN_TREECHECK_ON, SKIN_TREECHECK_OFF})
        SkinImage_Get(name);
    if (g_treePrototype.owner) return;
    Control_RegisterPrototype(&g_treePrototype, "TREE", TREE_TAG, TreeView_New, TreeView_Delete, TreeView_Message,
                              TreeView_Redraw);
}

long TreeView_Message(WINDOW* window, int message, long a, long b, long c)
{
    TREEWINDOW* tree = TreeView_Cast(window);
    if (!tree) return 0;
    // The scroll bar handler sees each message first, and any nonzero answer from it ends the
    // handling here.
    if (long r = ScrollBar_HandleMessage(window, message, a, b, c)) return r;
    switch (message) {
    case MSG_CREATE:
        tree->compare = ListBox_CompareNatural; // the same built-in order as the list
        SetFontSize(tree);
        Window_SetTextAlign(tree, 0x50);
        tree->background = 0x808080;
        tree->selectionColor = 0x606060;
        return 1;
    case MSG_SIZE:
    // A resize or font change re-measures every item and relays out.
    case MSG_SETFONT: Relayout(tree); return 1;
    // Repaints for the focus change but reports the message as unhandled.
    case MSG_SETFOCUS: Window_Invalidate(tree); return 0;
    case MSG_LBUTTONDOWN:
    case MSG_RBUTTONDOWN:
    // a carries the cursor, b and c the point in view coordinates.
    case MSG_LBUTTONDBLCLK: return Press(tree, message, a, i32(b), i32(c));
    case MSG_MOUSEMOVE:
        // The drag starts on the first move of the cursor that armed it, and only while something
        // is selected. The parent gets the primary item and the cursor.
        if ((tree->state & TREE_STYLE_DRAG) && tree->pendingDrag && tree->pendingDrag == reinterpret_cast<CURSOR*>(a) &&
            tree->selectionCount) {
            // Cleared first: the parent may run a modal drag in its handler.
            tree->pendingDrag = nullptr;
            Notify(tree, MSG_ITEM_DRAGGED, long(tree->selection[0]), a);
            return 1;
        }
        return 0;
    case MSG_LBUTTONUP:
        // Without the drag style the release is left unhandled.
        if (!(tree->state & TREE_STYLE_DRAG)) return 0;
        if (tree->pendingDrag == reinterpret_cast<CURSOR*>(a)) tree->pendingDrag = nullptr;
        return 1;
    case MSG_RBUTTONUP:
        // The menu request is sent only when exactly one item is selected.
        if (tree->selectionCount == 1) Notify(tree, MSG_ITEM_MENU, long(tree->selection[0]), a);
        return 1;
    case MSG_KEYDOWN: return KeyDown(tree, a);
    case MSG_DRAG_ENTER:
    case MSG_DRAG_MOVE:
    case MSG_DRAG_LEAVE:
    case MSG_DRAG_DROP: return Drag(tree, message, a, i32(b), i32(c));
    // The style attribute replaces only the low 24 bits, so the layout-dirty bit and other high
    // bits survive.
    case MSG_XML_READ: {
        auto* tag = reinterpret_cast<XML_TAG*>(a);
        if (!tag) return 0;
        cstring<8> name;
        name.Assign("style");
        u32 style = tree->state & 0xFFFFFF;
        Xml_TakeAttrUInts(&tag->attributes, &name, &style, 0, 0xFFFFFF, style, 1);
        tree->state = (tree->state & ~0xFFFFFFu) | style;
        tree->state |= TREE_LAYOUT_DIRTY;
        Window_Invalidate(tree);
        return 1;
    }
    case MSG_XML_WRITE: {
        auto* out = reinterpret_cast<string*>(a);
        if (!out) return 0;
        // Writes only the style bits, as decimal.
        out->AppendFormat(" style=\"%u\"", tree->state & 0xFFFFFF);
        return 1;
    }
    case MSG_VSCROLL_UP:
    case MSG_VSCROLL_DOWN: {
        i32 sx = 0, sy = 0;
        Window_GetScrollPos(tree, &sx, &sy);
        // One wheel step is three row steps: 3 × (h + 3). For example, h 17 scrolls 60 pixels.
        i32 step = 3 * tree->rowTextHeight + 9;
        Window_SetScrollPos(tree, sx, message == MSG_VSCROLL_UP ? sy - step : sy + step);
        return 1;
    }
    default: return 0;
    }
}
