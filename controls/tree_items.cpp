// Tree items: creation in sorted order, deletion with the selection and the
// drop target kept sound, selection, layout, hit test and showing an item.
#include <algorithm>
#include <new>

#include "controls/text_cut.h"
#include "controls/tree.h"
#include "foundation/log.h"
#include "foundation/mem.h"
#include "foundation/text.h"
#include "render/resources/resource_manager.h"

namespace {

// Null for a null item, or when the item's window no longer casts to a tree.
TREEWINDOW* TreeOf(const TREEITEM* item) { return item ? TreeView_Cast(item->tree) : nullptr; }

// A TREEITEM is itself a TREEITEMLIST holding its children; a null parent means the top-level
// list.
TREEITEMLIST* ChildrenOf(TREEWINDOW* tree, TREEITEM* parent)
{
    return parent ? static_cast<TREEITEMLIST*>(parent) : &tree->root;
}

// A resource entry's bitmap takes precedence over the plain bitmap.
BITMAP* BitmapOf(RESOURCE_ENTRY* ref, BITMAP* plain) { return ref ? static_cast<BITMAP*>(ref->data) : plain; }

void Dirty(TREEWINDOW* tree)
{
    tree->state |= TREE_LAYOUT_DIRTY;
    Window_Invalidate(tree);
}

// Puts the item among the parent's children: before the first sibling that
// the callback puts after it, else last.
void Insert(TREEWINDOW* tree, TREEITEMLIST* siblings, TREEITEM* item)
{
    // Null means append at the end.
    TREEITEM* pos = nullptr;
    if (tree->compare) {
        BITMAP* mine = TreeItem_FirstImage(item);
        auto before = [&](TREEITEM* s) {
            return tree->compare(item->text.text, s->text.text, item->data, s->data, mine, TreeItem_FirstImage(s)) < 0;
        };
        // Items often come in order: one that does not sort before the last goes last at once.
        TREEITEM* last = siblings->last;
        // The front-to-back scan runs only when the new item sorts before the last sibling.
        // Example: with siblings a, b, d and new item c, before(d) holds, so the scan skips a and
        // b and inserts before d. An item that compares equal goes after its equals.
        if (last && before(last))
            for (TREEITEM* s = siblings->first; s && !pos; s = s->next)
                if (before(s)) pos = s;
    }
    List_InsertBefore<TREEITEMLIST, TREEITEM>(siblings, pos, item);
}

// Whether the item still sorts after its previous sibling and before its
// next one, as Insert would place it.
bool InPlace(TREEWINDOW* tree, TREEITEM* item)
{
    BITMAP* mine = TreeItem_FirstImage(item);
    TREEITEM* prev = item->prev;
    TREEITEM* next = item->next;
    // True only when the item is not before its previous sibling and strictly before its next. An
    // item equal to its next sibling is therefore reinserted, landing after it just as Insert
    // would place it.
    if (prev &&
        tree->compare(item->text.text, prev->text.text, item->data, prev->data, mine, TreeItem_FirstImage(prev)) < 0)
        return false;
    return !next ||
           tree->compare(item->text.text, next->text.text, item->data, next->data, mine, TreeItem_FirstImage(next)) < 0;
}

// Unlinks the item and reinserts it into the same sibling list. Only the dirty flag is set, so
// callers repaint. Without a compare callback the order is never touched.
void PlaceAgain(TREEITEM* item)
{
    TREEWINDOW* tree = TreeOf(item);
    if (!tree || !tree->compare) return;
    // A change that keeps the order (most renames and image changes) moves nothing.
    if (InPlace(tree, item)) return;
    // The sibling list is taken before the unlink detaches the item from it.
    auto* siblings = static_cast<TREEITEMLIST*>(item->owner);
    List_UnlinkNode<TREEITEMLIST, TREEITEM>(item);
    Insert(tree, siblings, item);
    tree->state |= TREE_LAYOUT_DIRTY;
}

void Measure(TREEWINDOW* tree, TREEITEM* item) { item->textWidth = tree->metrics.measure(item->text.text).width; }

// Order: validate the tree and parent, allocate a tagged block so TreeItem_Check accepts the item,
// construct it in place, fill the fields, then insert. A missing second image or reference falls
// back to the first. Each non-null reference is counted separately, so a shared entry gets two
// references, matching the two releases in Destroy.
TREEITEM* Create(WINDOW* window, const char* text, BITMAP* image1, BITMAP* image2, RESOURCE_ENTRY* ref1,
                 RESOURCE_ENTRY* ref2, TREEITEM* parentHandle, u64 data, u64 tag, TREERELEASEPROC release, u64 context)
{
    TREEWINDOW* tree = TreeView_Cast(window);
    if (!tree) return nullptr;
    TREEITEM* parent = nullptr;
    if (parentHandle) {
        // A parent must be a live item of this very tree.
        parent = TreeItem_Check(parentHandle);
        if (!parent || parent->tree != tree) return nullptr;
    }
    void* block = Mem_Alloc(sizeof(TREEITEM), TREEITEM_TAG);
    if (!block) return nullptr;
    auto* item = new (block) TREEITEM();
    item->tree = tree;
    Text_AssignCut(&item->text, text);
    item->data = data;
    item->tag = tag;
    item->image1 = image1;
    item->image2 = image2 ? image2 : image1;
    if (!ref2) ref2 = ref1;
    item->ref1 = ref1;
    item->ref2 = ref2;
    if (ref1) Resource_AddRef(&Resource_Manager, ref1);
    if (ref2) Resource_AddRef(&Resource_Manager, ref2);
    item->release = release;
    item->context = context;
    // New items start shown. They get a check box only if the tree has the check box style at
    // creation time. The text colour is taken from the window's style value.
    item->state = TREEITEM_SHOWN | ((tree->state & TREE_STYLE_CHECKBOXES) ? TREEITEM_CHECKBOX : 0);
    item->textColor = COLOR(Window_GetStyle(tree));
    // Measured before insertion so that the next layout has the width.
    Measure(tree, item);
    Insert(tree, ChildrenOf(tree, parent), item);
    Dirty(tree);
    return item;
}

// Also true when the item is the ancestor itself.
bool Inside(const TREEITEM* item, const TREEITEM* ancestor)
{
    for (const TREEITEM* a = item; a; a = TreeItem_Parent(a))
        if (a == ancestor) return true;
    return false;
}

// The last entry fills the gap, so the order of the others is not kept. Example: [A, B, C] minus A
// gives [C, B], making C primary. The selected bit is cleared even if the item was not found.
void RemoveFromSelection(TREEWINDOW* tree, TREEITEM* item)
{
    for (i32 i = 0; i < tree->selectionCount; i++) {
        if (tree->selection[i] != item) continue;
        // The last entry takes its place.
        tree->selection[i] = tree->selection[--tree->selectionCount];
        tree->selection[tree->selectionCount] = nullptr;
        break;
    }
    item->state &= ~TREEITEM_SELECTED;
}

// Frees the subtree depth first: images released, children destroyed, then
// the release callback, then the item itself.
void Destroy(TREEWINDOW* tree, TREEITEM* item)
{
    TREEITEM* top = item;
    TREEITEM* a = item;
    // Post-order without recursion: go down to a leaf, free it, then return to its parent, which
    // now has one child fewer. The top item's parent counts as null, so the walk ends after the
    // top item and never climbs past it.
    while (a) {
        if (a->first) {
            a = a->first;
            continue;
        }
        // The parent is read before the node is freed.
        TREEITEM* parent = a == top ? nullptr : TreeItem_Parent(a);
        if (a->ref1) Resource_Release(&Resource_Manager, a->ref1);
        if (a->ref2) Resource_Release(&Resource_Manager, a->ref2);
        a->ref1 = a->ref2 = nullptr;
        // The release callback runs while the item is still linked, after its images have already
        // been released.
        if (a->release) a->release(a, a->context);
        List_UnlinkNode<TREEITEMLIST, TREEITEM>(a);
        a->~TREEITEM();
        Mem_Free(a, TREEITEM_TAG);
        a = parent;
    }
    // Rows may point at freed items, so they are dropped until the next layout.
    tree->rows.clear();
    tree->state |= TREE_LAYOUT_DIRTY;
}

// Display-order neighbours over every shown item under expanded parents.
TREEITEM* NextInOrder(TREEITEM* item)
{
    // Descends only into expanded items. Otherwise it moves to the next sibling of the nearest
    // ancestor that has one.
    if ((item->state & TREEITEM_EXPANDED) && item->first) return item->first;
    for (TREEITEM* a = item; a; a = TreeItem_Parent(a))
        if (a->next) return a->next;
    return nullptr;
}

} // namespace

TREEITEM* TreeItem_Check(const void* item)
{
    // Every public item function goes through this check, and a pointer without the item tag
    // answers null. DeleteItem relies on it to detect items freed by release callbacks.
    return Mem_IsTagged(item, TREEITEM_TAG) ? static_cast<TREEITEM*>(const_cast<void*>(item)) : nullptr;
}

TREEITEM* TreeItem_Parent(const TREEITEM* item)
{
    TREEWINDOW* tree = TreeOf(item);
    // The owner is the sibling list, and the tree's root list means a top-level item.
    if (!tree || !item->owner || item->owner == &tree->root) return nullptr;
    return static_cast<TREEITEM*>(item->owner);
}

BITMAP* TreeItem_FirstImage(const TREEITEM* item) { return BitmapOf(item->ref1, item->image1); }

BITMAP* TreeItem_ShownImage(const TREEITEM* item)
{
    // The first image shows only while the item is expanded and has children; the second also
    // prefers its resource over the plain bitmap.
    if ((item->state & TREEITEM_EXPANDED) && item->first) return TreeItem_FirstImage(item);
    return BitmapOf(item->ref2, item->image2);
}

TREEITEM* TreeView_InsertItem(WINDOW* tree, const char* text, BITMAP* image1, BITMAP* image2, TREEITEM* parent,
                              u64 data, u64 tag, TREERELEASEPROC release, u64 context)
{
    return Create(tree, text, image1, image2, nullptr, nullptr, parent, data, tag, release, context);
}

TREEITEM* TreeView_InsertItemString(WINDOW* tree, const string* text, BITMAP* image1, BITMAP* image2, TREEITEM* parent,
                                    u64 data, u64 tag, TREERELEASEPROC release, u64 context)
{
    // A null string or null text becomes an empty text.
    return Create(tree, text && text->text ? text->text : "", image1, image2, nullptr, nullptr, parent, data, tag,
                  release, context);
}

TREEITEM* TreeView_InsertItemWithHandler(WINDOW* tree, const string* text, RESOURCE_ENTRY* image1,
                                         RESOURCE_ENTRY* image2, TREEITEM* parent, u64 data, u64 tag,
                                         TREERELEASEPROC release, u64 context)
{
    return Create(tree, text && text->text ? text->text : "", nullptr, nullptr, image1, image2, parent, data, tag,
                  release, context);
}

TREEITEM* TreeView_AddItem(WINDOW* tree, const char* text, RESOURCE_ENTRY* image1, RESOURCE_ENTRY* image2,
                           TREEITEM* parent, u64 data, u64 tag)
{
    // Items added this way have no release callback.
    return Create(tree, text, nullptr, nullptr, image1, image2, parent, data, tag, nullptr, 0);
}

// Order matters: choose the successor before freeing, drop selection entries and the drop target
// inside the subtree, destroy, then re-check the tree, since release callbacks may destroy it.
// Always returns 0.
int TreeView_DeleteItem(TREEITEM* handle)
{
    TREEITEM* item = TreeItem_Check(handle);
    TREEWINDOW* tree = TreeOf(item);
    if (!tree) return 0;
    // With the primary selected item in the deleted subtree, pick as if the
    // item itself were primary: never an item the deletion frees.
    TREEITEM* primary = tree->selectionCount ? tree->selection[0] : nullptr;
    TREEITEM* candidate = primary;
    if (primary && Inside(primary, item))
        candidate = item->next ? item->next : item->prev ? item->prev : TreeItem_Parent(item);
    // Runs backwards because RemoveFromSelection moves the last entry into the freed slot, and
    // that entry has already been checked.
    for (i32 i = tree->selectionCount; i-- > 0;)
        if (Inside(tree->selection[i], item)) RemoveFromSelection(tree, tree->selection[i]);
    if (tree->dropTarget && Inside(tree->dropTarget, item)) tree->dropTarget = nullptr;
    Destroy(tree, item);
    if (!Window_IsWindow(tree)) return 0;
    if (candidate && !TreeItem_Check(candidate)) candidate = nullptr; // a release callback deleted it
    // If the primary item survived, it is still selected, so TreeView_Select returns at once
    // without notifying. Only a replaced primary is announced.
    TreeView_Select(tree, candidate, true, true);
    if (Window_IsWindow(tree)) Window_Invalidate(tree);
    return 0;
}

void TreeView_Clear(WINDOW* window)
{
    TREEWINDOW* tree = TreeView_Cast(window);
    if (!tree) return;
    // The selection and drop target are dropped without notification before any item is freed.
    for (i32 i = 0; i < tree->selectionCount; i++) tree->selection[i] = nullptr;
    tree->selectionCount = 0;
    tree->dropTarget = nullptr;
    // Destroy unlinks the top item, so root.first moves on to the next one.
    while (TREEITEM* item = tree->root.first) {
        Destroy(tree, item);
        if (!Window_IsWindow(tree)) return;
    }
    tree->contentWidth = tree->contentHeight = 0;
    Window_SetScrollSize(tree, 0, 0);
    Window_SetScrollPos(tree, 0, 0);
    Dirty(tree);
}

// An already-selected item changes nothing and sends no notification. Adding to a full selection
// changes nothing but still repaints and announces null. Replacing with null clears the selection.
// Otherwise all ancestors are expanded and the view scrolls to the item.
void TreeView_Select(TREEWINDOW* tree, TREEITEM* item, bool replace, bool notify)
{
    if (item && (item->state & TREEITEM_SELECTED)) return;
    bool add = item && !replace;
    if (add && tree->selectionCount >= tree->selectionCapacity) {
        item = nullptr; // full: not added, but repainted and announced
    } else {
        if (!add) {
            for (i32 i = 0; i < tree->selectionCount; i++) {
                tree->selection[i]->state &= ~TREEITEM_SELECTED;
                tree->selection[i] = nullptr;
            }
            tree->selectionCount = 0;
        }
        if (item) {
            tree->selection[tree->selectionCount++] = item;
            item->state |= TREEITEM_SELECTED;
            // Expanding the ancestors gives the item a row, which ShowItem then lays out and
            // scrolls to.
            for (TREEITEM* a = TreeItem_Parent(item); a; a = TreeItem_Parent(a)) a->state |= TREEITEM_EXPANDED;
            tree->state |= TREE_LAYOUT_DIRTY;
            TreeView_ShowItem(item);
        }
    }
    Window_Invalidate(tree);
    if (!notify) return;
    // The parent receives the item and its data, or null and 0.
    TREEITEM* announced = add && !item ? nullptr : item;
    if (WINDOW* parent = Window_GetParent(tree))
        Window_SendMessage(parent, MSG_ITEM_SELECTED, Window_GetId(tree), long(announced),
                           announced ? long(announced->data) : 0);
}

void TreeView_SelectItem(TREEITEM* handle, i32 replace)
{
    TREEITEM* item = TreeItem_Check(handle);
    // Selection through the public call never notifies the parent.
    if (TREEWINDOW* tree = TreeOf(item)) TreeView_Select(tree, item, replace != 0, false);
}

void TreeView_DeselectItem(TREEITEM* handle)
{
    TREEITEM* item = TreeItem_Check(handle);
    TREEWINDOW* tree = TreeOf(item);
    if (!tree || !(item->state & TREEITEM_SELECTED)) return;
    // No notification. Removing the primary item promotes the last entry.
    RemoveFromSelection(tree, item);
    Window_Invalidate(tree);
}

void TreeView_ClearSelection(WINDOW* window)
{
    TREEWINDOW* tree = TreeView_Cast(window);
    if (!tree) return;
    for (i32 i = 0; i < tree->selectionCount; i++) {
        tree->selection[i]->state &= ~TREEITEM_SELECTED;
        tree->selection[i] = nullptr;
    }
    tree->selectionCount = 0;
    Window_Invalidate(tree);
}

i32 TreeView_GetSelectionCount(WINDOW* window)
{
    TREEWINDOW* tree = TreeView_Cast(window);
    return tree ? tree->selectionCount : 0;
}

TREEITEM* TreeView_GetSelectedItem(WINDOW* window, i32 n)
{
    TREEWINDOW* tree = TreeView_Cast(window);
    if (!tree || !tree->selectionCount) return nullptr;
    // Any n below 1 means the primary item; n past the count gives null.
    if (n < 1) n = 0;
    return n < tree->selectionCount ? tree->selection[n] : nullptr;
}

// Rows are rowTextHeight + 3 apart and indented 20 per depth. The row width is one 20-pixel column
// each for the arrow, image and check box when present, plus the text width. Example: h 17, an
// item at depth 2 in the third row gets x 40 and y 40; with arrows, an image and text 50, its row
// width is 90.
void TreeView_LayOut(TREEWINDOW* tree)
{
    if (!(tree->state & TREE_LAYOUT_DIRTY)) return;
    tree->rows.clear();
    const i32 step = tree->rowTextHeight + 3;
    i64 y = 0, width = 0;
    // Iterative walk in display order over the shown items.
    TREEITEM* item = tree->root.first;
    i32 depth = 0;
    while (item) {
        // A hidden item is skipped together with its whole subtree, and so are the children of a
        // collapsed item.
        if (item->state & TREEITEM_SHOWN) {
            item->x = i32(std::min<i64>(i64(depth) * 20, INT_MAX));
            item->y = i32(std::min<i64>(y, INT_MAX));
            item->rowWidth = ((tree->state & TREE_STYLE_ARROWS) ? 20 : 0) + (TreeItem_FirstImage(item) ? 20 : 0) +
                             (((tree->state & TREE_STYLE_CHECKBOXES) && (item->state & TREEITEM_CHECKBOX)) ? 20 : 0) +
                             item->textWidth;
            width = std::max<i64>(width, i64(item->x) + item->rowWidth);
            y += step;
            tree->rows.push_back(item);
            if ((item->state & TREEITEM_EXPANDED) && item->first) {
                item = item->first;
                depth++;
                continue;
            }
        }
        // Climbs out of finished sibling lists; depth follows each step up.
        while (item && !item->next) {
            item = TreeItem_Parent(item);
            depth--;
        }
        if (item) item = item->next;
    }
    // Clamped so that adding the margins of 4 and 2 cannot overflow.
    tree->contentWidth = i32(std::min<i64>(width, INT_MAX - 4));
    tree->contentHeight = i32(std::min<i64>(y, INT_MAX - 2));
    Window_SetScrollSize(tree, tree->contentWidth + 4, tree->contentHeight + 2);
    tree->state &= ~TREE_LAYOUT_DIRTY;
}

TREEHIT TreeView_HitTest(TREEWINDOW* tree, i32 x, i32 y)
{
    TreeView_LayOut(tree);
    TREEHIT hit;
    i32 sx = 0, sy = 0;
    Window_GetScrollPos(tree, &sx, &sy);
    // Shifts the point by the scroll position and the 2-pixel margin into layout coordinates.
    i64 px = i64(x) + sx - 2, py = i64(y) + sy - 2;
    const i32 h = tree->rowTextHeight;
    // Rows are h + 3 apart and their bands reach 3 above and below: start at
    // the first row whose band ends below the point.
    auto it = std::partition_point(tree->rows.begin(), tree->rows.end(),
                                   [&](const TREEITEM* r) { return i64(r->y) + h + 3 <= py; });
    // Example with h 17 and rows at 0, 20 and 40: py 21 starts at row 20 (0 + 20 ≤ 21) and hits
    // it. py 18 starts at row 0 and hits row 0, even though it also lies inside row 20's band. A
    // row whose indent lies right of the point is skipped, and the next overlapping row is tried.
    for (; it != tree->rows.end() && i64((*it)->y) - 3 <= py; ++it) {
        TREEITEM* item = *it;
        if (item->x > px) continue;
        hit.item = item;
        i64 d = px - item->x;
        if (tree->state & TREE_STYLE_ARROWS) {
            if (d < 20) return hit.part = 1, hit;
            d -= 20;
        }
        if (TreeItem_FirstImage(item)) {
            if (d < 20) return hit.part = 2, hit;
            d -= 20;
        }
        // The check box column counts as 16 pixels for hits.
        if ((tree->state & TREE_STYLE_CHECKBOXES) && (item->state & TREEITEM_CHECKBOX) && d < 16)
            return hit.part = 3, hit;
        // Anything past the earlier columns counts as text, even beyond the end of the text.
        hit.part = 4;
        return hit;
    }
    return hit;
}

// Scrolls as little as needed, using positions from the last layout. Horizontally it keeps 24
// pixels of the row start in view, vertically rowTextHeight + 5. Example: view height 100, h 17,
// item y 120, scroll 0: 120 + 22 > 100, so the new scroll is 42.
void TreeView_ShowItem(TREEITEM* handle)
{
    TREEITEM* item = TreeItem_Check(handle);
    if (!item) return;
    TREEWINDOW* tree = TreeOf(item);
    if (!tree) {
        Mac_Log("ShowItem called with item having null tree\n");
        return;
    }
    TreeView_LayOut(tree);
    i32 sx = 0, sy = 0;
    Window_GetScrollPos(tree, &sx, &sy);
    i64 V = Window_GetViewWidth(tree), VH = Window_GetViewHeight(tree);
    i64 x = item->x, y = item->y, nx = sx, ny = sy;
    if (x < sx)
        nx = x;
    else if (x - sx + 24 > V)
        nx = x - V + 24;
    if (y < sy)
        ny = y;
    else if (y - sy + tree->rowTextHeight + 5 > VH)
        ny = y + tree->rowTextHeight + 5 - VH;
    Window_SetScrollPos(tree, i32(std::clamp<i64>(nx, 0, INT_MAX)), i32(std::clamp<i64>(ny, 0, INT_MAX)));
}

TREEITEM* TreeItem_NextVisible(TREEITEM* item)
{
    // The first shown item after this one in display order.
    for (TREEITEM* n = NextInOrder(item); n; n = NextInOrder(n))
        if (n->state & TREEITEM_SHOWN) return n;
    return nullptr;
}

TREEITEM* TreeItem_PrevVisible(TREEITEM* item)
{
    // The previous sibling's last visible descendant, else the parent.
    for (TREEITEM* p = item->prev; p; p = p->prev) {
        if (!(p->state & TREEITEM_SHOWN)) continue;
        TREEITEM* last = p;
        for (;;) {
            // Descends only through expanded items. An item with no shown children stays the
            // answer.
            if (!(last->state & TREEITEM_EXPANDED)) break;
            TREEITEM* c = last->last;
            while (c && !(c->state & TREEITEM_SHOWN)) c = c->prev;
            if (!c) break;
            last = c;
        }
        return last;
    }
    return TreeItem_Parent(item);
}

// ---- Item properties ------------------------------------------------------------

void TreeView_SetItemData(TREEITEM* handle, u64 data)
{
    TREEITEM* item = TreeItem_Check(handle);
    // The data is passed to the compare callback, so a change may reorder the siblings. An
    // unchanged value does nothing.
    if (!item || item->data == data) return;
    item->data = data;
    PlaceAgain(item);
    if (TREEWINDOW* tree = TreeOf(item)) Window_Invalidate(tree);
}

u64 TreeView_GetItemData(TREEITEM* handle)
{
    TREEITEM* item = TreeItem_Check(handle);
    return item ? item->data : 0;
}

void TreeView_SetItemCallback(TREEITEM* handle, u64 tag)
{
    TREEITEM* item = TreeItem_Check(handle);
    if (!item || item->tag == tag) return;
    // The tag is not among the compare callback's arguments, so PlaceAgain sees the same order as
    // before.
    item->tag = tag;
    PlaceAgain(item);
    if (TREEWINDOW* tree = TreeOf(item)) Window_Invalidate(tree);
}

u64 TreeView_GetItemCallback(TREEITEM* handle)
{
    TREEITEM* item = TreeItem_Check(handle);
    return item ? item->tag : 0;
}

void TreeView_SetItemHandler(TREEITEM* handle, TREERELEASEPROC release, u64 context)
{
    // Only the callback is replaced; nothing is repainted.
    if (TREEITEM* item = TreeItem_Check(handle)) item->release = release, item->context = context;
}

TREEITEM* TreeView_GetParentItem(TREEITEM* handle) { return TreeItem_Parent(TreeItem_Check(handle)); }

TREEITEM* TreeView_GetFirstItem(WINDOW* window)
{
    TREEWINDOW* tree = TreeView_Cast(window);
    return tree ? tree->root.first : nullptr;
}

TREEITEM* TreeView_GetFirstChild(TREEITEM* handle)
{
    TREEITEM* item = TreeItem_Check(handle);
    return item ? item->first : nullptr;
}

TREEITEM* TreeView_GetNextItem(TREEITEM* handle)
{
    TREEITEM* item = TreeItem_Check(handle);
    return item ? item->next : nullptr;
}

TREEITEM* TreeView_GetFirstSibling(TREEITEM* handle)
{
    TREEITEM* item = TreeItem_Check(handle);
    if (!item) return nullptr;
    TREEITEM* parent = TreeItem_Parent(item);
    // A top-level item returns itself, not the tree's first item.
    return parent ? parent->first : item;
}

TREEITEM* TreeView_FindSibling(TREEITEM* handle, const string* text)
{
    // Searches forward from this item only, matching the exact text; a null text matches an empty
    // item text.
    for (TREEITEM* item = TreeItem_Check(handle); item; item = item->next)
        if (item->text.Compare(text && text->text ? text->text : "") == 0) return item;
    return nullptr;
}

TREEITEM* TreeView_FindSiblingByData(TREEITEM* handle, u64 data)
{
    for (TREEITEM* item = TreeItem_Check(handle); item; item = item->next)
        if (item->data == data) return item;
    return nullptr;
}

void TreeView_SetItemChecked(TREEITEM* handle, i32 on)
{
    TREEITEM* item = TreeItem_Check(handle);
    if (!item) return;
    // Sends no notification; repaints only on a change.
    u32 state = on ? item->state | TREEITEM_CHECKED : item->state & ~TREEITEM_CHECKED;
    if (state == item->state) return;
    item->state = state;
    if (TREEWINDOW* tree = TreeOf(item)) Window_Invalidate(tree);
}

void TreeView_SetItemCheckable(TREEITEM* handle, i32 on)
{
    TREEITEM* item = TreeItem_Check(handle);
    if (!item) return;
    // Row width depends on this bit, so the layout is dirtied.
    u32 state = on ? item->state | TREEITEM_CHECKBOX : item->state & ~TREEITEM_CHECKBOX;
    if (state == item->state) return;
    item->state = state;
    if (TREEWINDOW* tree = TreeOf(item)) Dirty(tree);
}

void TreeView_SetItemText(TREEITEM* handle, const string* text)
{
    TREEITEM* item = TreeItem_Check(handle);
    TREEWINDOW* tree = TreeOf(item);
    if (!tree) return;
    cstring<TREEITEM_TEXT_BYTES> cut;
    // Cut the same way as at creation, so an unchanged text is recognised and skipped. Otherwise
    // the item is re-measured and re-sorted.
    Text_AssignCut(&cut, text && text->text ? text->text : "");
    if (cut.CompareString(&item->text) == 0) return;
    item->text.AssignString(&cut);
    Measure(tree, item);
    PlaceAgain(item);
    Dirty(tree);
}

string* TreeView_GetItemText(TREEITEM* handle, string* out)
{
    // out is cleared first, so a dead handle leaves it empty. The returned pointer is the item's
    // own text and is valid only while the item lives.
    if (out) out->Clear();
    TREEITEM* item = TreeItem_Check(handle);
    if (!item) return nullptr;
    if (out) out->AssignString(&item->text);
    return &item->text;
}

void TreeView_SetItemImages(TREEITEM* handle, RESOURCE_ENTRY* image1, RESOURCE_ENTRY* image2)
{
    TREEITEM* item = TreeItem_Check(handle);
    if (!item) return;
    // Each missing image takes the other one.
    if (!image1) image1 = image2;
    if (!image2) image2 = image1;
    // New references are taken before the old ones are released, so passing the current entry
    // again never drops its count to zero in between.
    if (image1) Resource_AddRef(&Resource_Manager, image1);
    if (image2) Resource_AddRef(&Resource_Manager, image2);
    if (item->ref1) Resource_Release(&Resource_Manager, item->ref1);
    if (item->ref2) Resource_Release(&Resource_Manager, item->ref2);
    item->ref1 = image1;
    item->ref2 = image2;
    PlaceAgain(item);
    if (TREEWINDOW* tree = TreeOf(item)) Dirty(tree);
}

void TreeView_SetItemPlainImages(TREEITEM* handle, BITMAP* image1, BITMAP* image2)
{
    TREEITEM* item = TreeItem_Check(handle);
    if (!item) return;
    // No references are taken. A resource already set on the item still takes precedence when
    // drawing and sorting.
    item->image1 = image1 ? image1 : image2;
    item->image2 = image2 ? image2 : image1;
    PlaceAgain(item);
    if (TREEWINDOW* tree = TreeOf(item)) Dirty(tree);
}

BITMAP* TreeView_GetItemImage(TREEITEM* handle, i32 first)
{
    TREEITEM* item = TreeItem_Check(handle);
    // Answers only the plain bitmaps, never the ones from resource entries.
    return item ? (first ? item->image1 : item->image2) : nullptr;
}

void TreeView_SetItemVisible(TREEITEM* handle, i32 visible)
{
    TREEITEM* item = TreeItem_Check(handle);
    TREEWINDOW* tree = TreeOf(item);
    if (!tree) return;
    if (visible)
        item->state |= TREEITEM_SHOWN;
    else
        item->state &= ~TREEITEM_SHOWN;
    // Showing also lays out and scrolls to the item. Hiding leaves the selection as it is.
    Dirty(tree);
    if (visible) TreeView_ShowItem(item);
}

i32 TreeView_IsItemExpanded(TREEITEM* handle)
{
    TREEITEM* item = TreeItem_Check(handle);
    return item && (item->state & TREEITEM_EXPANDED) ? 1 : 0;
}

void TreeView_SetItemExpanded(TREEITEM* handle, i32 on)
{
    TREEITEM* item = TreeItem_Check(handle);
    if (!item) return;
    u32 state = on ? item->state | TREEITEM_EXPANDED : item->state & ~TREEITEM_EXPANDED;
    if (state == item->state) return;
    // No notification and no scrolling.
    item->state = state;
    if (TREEWINDOW* tree = TreeOf(item)) Dirty(tree);
}

i32 TreeView_IsItemChecked(TREEITEM* handle)
{
    TREEITEM* item = TreeItem_Check(handle);
    // Answers the raw bit (2), not 1.
    return item ? i32(item->state & TREEITEM_CHECKED) : 0;
}

i32 TreeView_IsItemCheckable(TREEITEM* handle)
{
    TREEITEM* item = TreeItem_Check(handle);
    // Answers the raw bit (4), not 1.
    return item ? i32(item->state & TREEITEM_CHECKBOX) : 0;
}

void TreeView_SetItemBackgroundColor(TREEITEM* handle, COLOR color)
{
    TREEITEM* item = TreeItem_Check(handle);
    if (!item) return;
    item->background = color;
    if (TREEWINDOW* tree = TreeOf(item)) Window_Invalidate(tree);
}

void TreeView_SetItemTextColor(TREEITEM* handle, COLOR color)
{
    TREEITEM* item = TreeItem_Check(handle);
    if (!item) return;
    item->textColor = color;
    if (TREEWINDOW* tree = TreeOf(item)) Window_Invalidate(tree);
}

void TreeView_SetStyle(WINDOW* window, u32 style)
{
    TREEWINDOW* tree = TreeView_Cast(window);
    if (!tree || (tree->state & 0xFFFFFF) == (style & 0xFFFFFF)) return;
    // Only the low 24 bits change. Existing items keep their check box bit, since only Create
    // reads the check box style.
    tree->state = (tree->state & ~0xFFFFFFu) | (style & 0xFFFFFF);
    Dirty(tree);
}

void TreeView_SetBackgroundColor(WINDOW* window, COLOR color)
{
    if (TREEWINDOW* tree = TreeView_Cast(window)) tree->background = color, Window_Invalidate(tree);
}

void TreeView_SetSelectionColor(WINDOW* window, COLOR color)
{
    if (TREEWINDOW* tree = TreeView_Cast(window)) tree->selectionColor = color, Window_Invalidate(tree);
}

void TreeView_SetMarkedText(WINDOW* window, bool on)
{
    if (TREEWINDOW* tree = TreeView_Cast(window)) tree->markedText = on, Window_Invalidate(tree);
}

void TreeView_SetCompareCallback(WINDOW* window, TREECOMPAREPROC compare)
{
    // Existing items are not re-sorted; the callback applies to later insertions and to
    // PlaceAgain. Null stops sorting, and new items go last.
    if (TREEWINDOW* tree = TreeView_Cast(window)) tree->compare = compare;
}
