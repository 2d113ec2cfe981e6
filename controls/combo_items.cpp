// The combo's items: sorted insertion, deletion, selection and lookups.
#include <new>

#include "controls/combo.h"
#include "controls/text_cut.h"
#include "foundation/mem.h"
#include "foundation/text.h"
#include "render/resources/resource_manager.h"
#include "windows/modal.h"

namespace {

// Null for a null item; otherwise whatever Combo_Cast makes of the item's combo pointer, and
// callers stop on a null result.
COMBOWINDOW* ComboOf(const COMBOITEM* item) { return item ? Combo_Cast(item->combo) : nullptr; }

// Stores the text's pixel width, measured with metrics built from the requested size of the
// combo's current font, or size 0 when the combo has no font.
void LayOutLabel(COMBOWINDOW* combo, COMBOITEM* item)
{
    RESOURCE_ENTRY* font = Window_GetFont(combo);
    zvOskelBridge::FontMetrics metrics(font ? u32(font->request.size) : 0u);
    item->textWidth = metrics.measure(item->text.text).width;
}

// Scans from the head for the first item the callback puts after the new one (a strictly negative
// result) and inserts before it, so an item comparing equal lands after its equals. Example: with
// A, B, C and the new item reported after A but before B, the scan stops at B. Without a callback,
// pos stays null.
void Insert(COMBOWINDOW* combo, COMBOITEM* item)
{
    COMBOITEM* pos = nullptr;
    if (combo->compare && combo->items.first) {
        BITMAP* mine = ComboItem_Picture(item);
        for (COMBOITEM* i = combo->items.first; i && !pos; i = i->next)
            if (combo->compare(item->text.text, i->text.text, item->data, i->data, mine, ComboItem_Picture(i)) < 0)
                pos = i;
    }
    List_InsertBefore<COMBOITEMLIST, COMBOITEM>(&combo->items, pos, item);
}

// Unlinks first, then drops the image reference the item holds and runs the destructor by hand,
// because the item was built with placement new in a tagged block.
void FreeItem(COMBOITEM* item)
{
    List_UnlinkNode<COMBOITEMLIST, COMBOITEM>(item);
    if (item->image) Resource_Release(&Resource_Manager, item->image);
    item->~COMBOITEM();
    Mem_Free(item, COMBOITEM_TAG);
}

COMBOITEM* Add(WINDOW* window, const char* text, BITMAP* bitmap, RESOURCE_ENTRY* image, u64 data, u64 tag)
{
    COMBOWINDOW* combo = Combo_Cast(window);
    // A drop-down (owner set) holds no items of its own, so adding to one yields null.
    if (!combo || combo->owner) return nullptr;
    // The tag is what ComboItem_Check tests, so handles made here pass it.
    void* block = Mem_Alloc(sizeof(COMBOITEM), COMBOITEM_TAG);
    if (!block) return nullptr;
    auto* item = new (block) COMBOITEM();
    item->combo = combo;
    Text_AssignCut(&item->text, text);
    item->data = data;
    item->tag = tag;
    item->bitmap = bitmap;
    item->image = image;
    // The item keeps its own reference to the image until FreeItem or ComboItem_SetImage releases
    // it.
    if (image) Resource_AddRef(&Resource_Manager, image);
    item->rowHeight = combo->rowHeight;
    LayOutLabel(combo, item);
    if (!combo->items.first) Window_SetText(combo, item->text.text);
    Insert(combo, item);
    // With no selection, the head of the sorted list is taken, which is the new item only when the
    // list was empty; no notification is sent.
    if (!combo->selection) combo->selection = combo->items.first;
    Window_Invalidate(combo);
    return item;
}

// The drop-down paints its owner's items, so it is repainted as well.
void Repaint(COMBOWINDOW* combo)
{
    Window_Invalidate(combo);
    if (Window_IsWindow(combo->dropDown)) Window_Invalidate(combo->dropDown);
}

} // namespace

COMBOITEM* ComboItem_Check(const void* item)
{
    // Memory without the item tag yields null, which the public item functions below treat as a
    // no-op.
    return Mem_IsTagged(item, COMBOITEM_TAG) ? static_cast<COMBOITEM*>(const_cast<void*>(item)) : nullptr;
}

BITMAP* ComboItem_Picture(const COMBOITEM* item)
{
    // An image entry wins over the plain bitmap; item must not be null.
    if (item->image) return static_cast<BITMAP*>(item->image->data);
    return item->bitmap;
}

int Combo_DefaultCompare(const char* text, const char* otherText, u64, u64, BITMAP*, BITMAP*)
{
    return Str_CompareNatural(text, otherText);
}

COMBOITEM* Combo_AddItem(WINDOW* combo, const char* text, BITMAP* bitmap, u64 data, u64 tag)
{
    return Add(combo, text, bitmap, nullptr, data, tag);
}

COMBOITEM* Combo_AddImageItem(WINDOW* combo, const char* text, RESOURCE_ENTRY* image, u64 data, u64 tag)
{
    return Add(combo, text, nullptr, image, data, tag);
}

void Combo_FreeItems(COMBOWINDOW* combo)
{
    while (COMBOITEM* item = combo->items.first) FreeItem(item);
    combo->selection = nullptr;
}

void Combo_Clear(WINDOW* window)
{
    COMBOWINDOW* combo = Combo_Cast(window);
    if (!combo || combo->owner) return;
    // An open drop-down ends with no choice.
    if (Window_IsWindow(combo->dropDown)) Window_EndModal(combo->dropDown, 0);
    // The modal ends before the items are freed, so the drop-down no longer reads them.
    Combo_FreeItems(combo);
    Window_SetText(combo, "");
    Window_SetScrollSize(combo, 0, 0);
    Window_SetScrollPos(combo, 0, 0);
    Window_Invalidate(combo);
}

void Combo_Choose(COMBOWINDOW* combo, COMBOITEM* item)
{
    // Re-choosing the selected item sends no second MSG_ITEM_SELECTED.
    if (!item || item == combo->selection) return;
    combo->selection = item;
    Window_SetText(combo, item->text.text);
    Window_Invalidate(combo);
    // Notifying comes last because the parent may act on the combo, even destroy it; the message
    // carries the id, the item pointer and its data.
    if (WINDOW* parent = Window_GetParent(combo))
        Window_SendMessage(parent, MSG_ITEM_SELECTED, Window_GetId(combo), long(item), long(item->data));
}

int ComboItem_Delete(COMBOITEM* handle)
{
    COMBOITEM* item = ComboItem_Check(handle);
    COMBOWINDOW* combo = ComboOf(item);
    if (!combo) return 0;
    COMBOITEM* next = nullptr;
    // The replacement is picked before freeing: the following item, else the preceding one, so
    // deleting B from A, B, C chooses C, and deleting C chooses B. The selection is nulled so it
    // never points at the freed item; a sole item leaves it null.
    if (combo->selection == item) {
        next = item->next ? item->next : item->prev;
        combo->selection = nullptr;
    }
    FreeItem(item);
    if (next) {
        Combo_Choose(combo, next);
        // The parent, notified by Combo_Choose, may have destroyed the combo; the repaint is then
        // skipped, but the item is gone, so 1 is returned.
        if (!Window_IsWindow(combo)) return 1;
    }
    Repaint(combo);
    return 1;
}

void ComboItem_Select(COMBOITEM* handle)
{
    COMBOITEM* item = ComboItem_Check(handle);
    COMBOWINDOW* combo = ComboOf(item);
    // Unlike Combo_Choose, no notification is sent.
    if (!combo || combo->selection == item) return;
    combo->selection = item;
    Window_SetText(combo, item->text.text);
    Window_Invalidate(combo);
}

void Combo_ClearSelection(WINDOW* window)
{
    // Only the selection pointer is cleared; the field's text stays.
    if (COMBOWINDOW* combo = Combo_Cast(window)) combo->selection = nullptr, Window_Invalidate(combo);
}

COMBOITEM* Combo_GetSelectedItem(WINDOW* window)
{
    COMBOWINDOW* combo = Combo_Cast(window);
    return combo ? combo->selection : nullptr;
}

void Combo_SetCompareCallback(WINDOW* window, COMBOCOMPAREPROC compare)
{
    if (COMBOWINDOW* combo = Combo_Cast(window)) combo->compare = compare;
}

COMBOITEM* Combo_GetFirstItem(WINDOW* window)
{
    COMBOWINDOW* combo = Combo_Cast(window);
    return combo ? combo->items.first : nullptr;
}

COMBOITEM* ComboItem_GetNext(COMBOITEM* handle)
{
    COMBOITEM* item = ComboItem_Check(handle);
    return item ? item->next : nullptr;
}

COMBOITEM* Combo_FindItemByData(WINDOW* window, u64 value)
{
    // Linear scan in sort order; with duplicate data the earliest item wins.
    for (COMBOITEM* i = Combo_GetFirstItem(window); i; i = i->next)
        if (i->data == value) return i;
    return nullptr;
}

COMBOITEM* Combo_FindItemByText(WINDOW* window, const char* text)
{
    // A null text is searched as the empty string.
    for (COMBOITEM* i = Combo_GetFirstItem(window); i; i = i->next)
        if (i->text.Compare(text ? text : "") == 0) return i;
    return nullptr;
}

void ComboItem_SetData(COMBOITEM* handle, u64 data)
{
    if (COMBOITEM* item = ComboItem_Check(handle)) item->data = data;
}

u64 ComboItem_GetData(COMBOITEM* handle)
{
    COMBOITEM* item = ComboItem_Check(handle);
    return item ? item->data : 0;
}

u64 ComboItem_GetTag(COMBOITEM* handle)
{
    COMBOITEM* item = ComboItem_Check(handle);
    return item ? item->tag : 0;
}

string* ComboItem_GetText(COMBOITEM* handle, string* out)
{
    // Clearing first leaves the caller an empty string on a bad handle; the returned pointer is
    // the item's own text and lives only as long as the item.
    if (out) out->Clear();
    COMBOITEM* item = ComboItem_Check(handle);
    if (!item) return nullptr;
    if (out) out->AssignString(&item->text);
    return &item->text;
}

void Combo_ResortItem(COMBOITEM* handle)
{
    COMBOITEM* item = ComboItem_Check(handle);
    COMBOWINDOW* combo = ComboOf(item);
    if (!combo) return;
    List_UnlinkNode<COMBOITEMLIST, COMBOITEM>(item);
    Insert(combo, item);
}

void ComboItem_SetText(COMBOITEM* handle, const string* text)
{
    COMBOITEM* item = ComboItem_Check(handle);
    COMBOWINDOW* combo = ComboOf(item);
    if (!combo) return;
    cstring<COMBOITEM_TEXT_BYTES> cut;
    // Cut into a temporary so the comparison sees exactly what would be stored; unchanged text
    // returns without remeasuring, resorting or repainting.
    Text_AssignCut(&cut, text && text->text ? text->text : "");
    if (cut.CompareString(&item->text) == 0) return;
    item->text.AssignString(&cut);
    LayOutLabel(combo, item);
    if (combo->compare) Combo_ResortItem(item);
    Repaint(combo);
}

BITMAP* ComboItem_GetBitmap(COMBOITEM* handle)
{
    COMBOITEM* item = ComboItem_Check(handle);
    return item ? item->bitmap : nullptr;
}

void ComboItem_SetBitmap(COMBOITEM* handle, BITMAP* bitmap)
{
    COMBOITEM* item = ComboItem_Check(handle);
    COMBOWINDOW* combo = ComboOf(item);
    if (!combo || item->bitmap == bitmap) return;
    item->bitmap = bitmap;
    // The compare callback receives pictures, so the item may move, even though with an image set
    // the picture itself is unchanged.
    if (combo->compare) Combo_ResortItem(item);
    Repaint(combo);
}

RESOURCE_ENTRY* ComboItem_GetImage(COMBOITEM* handle)
{
    COMBOITEM* item = ComboItem_Check(handle);
    return item ? item->image : nullptr;
}

void ComboItem_SetImage(COMBOITEM* handle, RESOURCE_ENTRY* image)
{
    COMBOITEM* item = ComboItem_Check(handle);
    COMBOWINDOW* combo = ComboOf(item);
    if (!combo || item->image == image) return;
    // The new image is referenced before the old one is released.
    if (image) Resource_AddRef(&Resource_Manager, image);
    if (item->image) Resource_Release(&Resource_Manager, item->image);
    item->image = image;
    if (combo->compare) Combo_ResortItem(item);
    Repaint(combo);
}

void ComboItem_SetColor(COMBOITEM* handle, u32 flags)
{
    COMBOITEM* item = ComboItem_Check(handle);
    COMBOWINDOW* combo = ComboOf(item);
    if (!combo) return;
    // No resort: the compare callback never receives pictureFlags.
    item->pictureFlags = flags;
    Repaint(combo);
}
