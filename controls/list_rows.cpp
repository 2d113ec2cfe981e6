// The list's programming interface: columns, rows, cells, selection and
// lookups. Every row and cell handle is checked against its own tag.
#include <algorithm>
#include <new>

#include "controls/list.h"
#include "controls/text_cut.h"
#include "foundation/mem.h"
#include "foundation/text.h"
#include "render/resources/resource_manager.h"

namespace {

LISTWINDOW* ListOf(const LISTROW* row) { return row ? ListBox_Cast(row->list) : nullptr; }
LISTWINDOW* ListOf(const LISTCELL* cell) { return cell ? ListBox_Cast(cell->list) : nullptr; }

// A cell's owner is either a row or the header row embedded in the list record. Only the first
// kind is returned, which is why columns never reach row-ordering code.
LISTROW* RowOf(LISTCELL* cell)
{
    LISTWINDOW* list = ListOf(cell);
    if (!list || !cell->owner || cell->owner == &list->columns) return nullptr;
    return static_cast<LISTROW*>(cell->owner);
}

bool IsColumn(const LISTCELL* cell)
{
    LISTWINDOW* list = ListOf(cell);
    return list && cell->owner == &list->columns;
}

// The block is allocated with the cell tag so that ListCell_Check accepts it. The resource
// references are taken only once allocation has succeeded, so a failed call leaves no count
// raised.
LISTCELL* NewCell(LISTWINDOW* list, const char* text, BITMAP* image, u64 data, u64 value, BITMAP* smallImage,
                  RESOURCE_ENTRY* imageRef, RESOURCE_ENTRY* smallImageRef)
{
    void* block = Mem_Alloc(sizeof(LISTCELL), LISTCELL_TAG);
    if (!block) return nullptr;
    auto* cell = new (block) LISTCELL();
    cell->list = list;
    Text_AssignCut(&cell->text, text);
    cell->image = image;
    cell->smallImage = smallImage;
    cell->data = data;
    cell->value = value;
    cell->imageRef = imageRef;
    cell->smallImageRef = smallImageRef;
    if (imageRef) Resource_AddRef(&Resource_Manager, imageRef);
    if (smallImageRef) Resource_AddRef(&Resource_Manager, smallImageRef);
    return cell;
}

// The cell is unlinked first, then its resource references are released, and only then is the
// block freed. No list keeps a pointer to freed memory.
void FreeCell(LISTCELL* cell)
{
    List_UnlinkNode<LISTCELLLIST, LISTCELL>(cell);
    if (cell->imageRef) Resource_Release(&Resource_Manager, cell->imageRef);
    if (cell->smallImageRef) Resource_Release(&Resource_Manager, cell->smallImageRef);
    cell->~LISTCELL();
    Mem_Free(cell, LISTCELL_TAG);
}

void FreeRow(LISTWINDOW* list, LISTROW* row)
{
    // The sort cell is looked up before the cells are freed. Once they are gone, every row would
    // look as if it had no sort cell and the count would be lowered wrongly.
    if (list && !ListOrder_SortCell(list, row) && list->missing) list->missing--;
    while (LISTCELL* c = row->first) FreeCell(c);
    List_UnlinkNode<LISTROWLIST, LISTROW>(row);
    if (list && list->selected == row) list->selected = nullptr;
    row->placeSeq = 0;
    row->~LISTROW();
    Mem_Free(row, LISTROW_TAG);
}

LISTROW* AddRow(WINDOW* window, const char* text, BITMAP* image, u64 data, u64 value, BITMAP* smallImage,
                RESOURCE_ENTRY* imageRef, RESOURCE_ENTRY* smallImageRef)
{
    LISTWINDOW* list = ListBox_Cast(window);
    if (!list) return nullptr;
    void* block = Mem_Alloc(sizeof(LISTROW), LISTROW_TAG);
    if (!block) return nullptr;
    auto* row = new (block) LISTROW();
    row->list = list;
    LISTCELL* cell = NewCell(list, text, image, data, value, smallImage, imageRef, smallImageRef);
    if (!cell) {
        // The list is passed as null here, so this unfinished row leaves the list's count,
        // selection and links untouched; it was never linked and has no cells.
        FreeRow(nullptr, row);
        return nullptr;
    }
    List_Append<LISTCELLLIST, LISTCELL>(row, cell);
    // A new row has only one cell, so any sort column after the first finds it without a sort
    // cell. Pending rows are settled before the row joins, and ListOrder_RequestPlace below then
    // leaves the row at the end.
    if (list->sortColumn > 0) ListOrder_AddingRowWithoutSortCell(list);
    List_Append<LISTROWLIST, LISTROW>(&list->rows, row);
    list->orderValid = false;
    ListOrder_RequestPlace(list, row);
    // When nothing is selected, the first row added becomes the selection, without any
    // notification.
    if (!list->selected) list->selected = row;
    Window_Invalidate(list);
    return row;
}

LISTCELL* AddCell(LISTROW* handle, const char* text, BITMAP* image, u64 data, u64 value, BITMAP* smallImage,
                  RESOURCE_ENTRY* imageRef, RESOURCE_ENTRY* smallImageRef)
{
    LISTROW* row = ListRow_Check(handle);
    LISTWINDOW* list = ListOf(row);
    if (!list) return nullptr;
    LISTCELL* cell = NewCell(list, text, image, data, value, smallImage, imageRef, smallImageRef);
    if (!cell) return nullptr;
    List_Append<LISTCELLLIST, LISTCELL>(row, cell);
    // For example, with sort column 2, the row gains its sort cell exactly when its third cell is
    // added. That makes the count 3, so the row leaves the set of rows without a sort cell.
    if (row->count == list->sortColumn + 1 && list->missing) list->missing--; // it has its sort cell now
    ListOrder_RequestPlace(list, row);
    Window_Invalidate(list);
    return cell;
}

LISTCELL* AddColumn(WINDOW* window, const char* text, BITMAP* image, u64 data, u64 value, BITMAP* smallImage,
                    RESOURCE_ENTRY* imageRef, RESOURCE_ENTRY* smallImageRef)
{
    LISTWINDOW* list = ListBox_Cast(window);
    if (!list) return nullptr;
    LISTCELL* column = NewCell(list, text, image, data, value, smallImage, imageRef, smallImageRef);
    if (!column) return nullptr;
    // A column's width starts as its measured title plus 7 pixels of margin.
    column->width = list->metrics.measure(column->text.text).width + 7;
    column->align = 0xD0;
    List_Append<LISTCELLLIST, LISTCELL>(&list->columns, column);
    return column;
}

const char* TextOf(const string* s) { return s && s->text ? s->text : ""; }

// A cell's row is placed again after a change that the compare callback reads.
void Replace(LISTCELL* cell)
{
    LISTWINDOW* list = ListOf(cell);
    LISTROW* row = RowOf(cell);
    if (list && row && list->compare) ListOrder_RequestPlace(list, row);
}

} // namespace

LISTROW* ListRow_Check(const void* row)
{
    // Only the block's tag is checked. Rows and cells carry different tags, so a cell passed as a
    // row yields null.
    return Mem_IsTagged(row, LISTROW_TAG) ? static_cast<LISTROW*>(const_cast<void*>(row)) : nullptr;
}

LISTCELL* ListCell_Check(const void* cell)
{
    return Mem_IsTagged(cell, LISTCELL_TAG) ? static_cast<LISTCELL*>(const_cast<void*>(cell)) : nullptr;
}

int ListBox_CompareNatural(const char* textA, const char* textB, u64, u64, BITMAP* imageA, BITMAP* imageB)
{
    // The data values are ignored. Equal image pointers fall back to natural text order; otherwise
    // the row whose image has the lower address goes after in ascending order.
    if (imageA == imageB) return Str_CompareNatural(textA, textB);
    return imageA < imageB ? 1 : -1;
}

i32 ListBox_RowHeight(const LISTWINDOW* list) { return list->rowTextHeight + 3; }
i32 ListBox_HeaderHeight(const LISTWINDOW* list) { return list->rowTextHeight + 6; }

void ListBox_FreeAll(LISTWINDOW* list)
{
    while (LISTROW* r = list->rows.first) FreeRow(list, r);
    while (LISTCELL* c = list->columns.first) FreeCell(c);
    list->pending.clear();
    list->missing = 0;
    list->order.clear();
    list->orderValid = true;
    list->selected = nullptr;
    list->resizing = nullptr;
}

LISTCELL* ListBox_AddColumn(WINDOW* list, const char* text, BITMAP* image, u64 data, u64 value, BITMAP* smallImage)
{
    return AddColumn(list, text, image, data, value, smallImage, nullptr, nullptr);
}

LISTCELL* ListBox_AddColumnWithImages(WINDOW* list, const char* text, RESOURCE_ENTRY* image, u64 data, u64 value,
                                      RESOURCE_ENTRY* smallImage)
{
    return AddColumn(list, text, nullptr, data, value, nullptr, image, smallImage);
}

LISTCELL* ListBox_AddColumnWithImages(WINDOW* list, const string* text, RESOURCE_ENTRY* image, u64 data, u64 value,
                                      RESOURCE_ENTRY* smallImage)
{
    return AddColumn(list, TextOf(text), nullptr, data, value, nullptr, image, smallImage);
}

void ListBox_SetColumnWidth(LISTCELL* handle, i32 width)
{
    LISTCELL* column = ListCell_Check(handle);
    if (!column || !IsColumn(column)) return;
    // Widths below 25 become 24. For example, 10 gives 24, while 25 stays 25.
    column->width = width < 25 ? 24 : width;
    Window_Invalidate(column->list);
}

LISTROW* ListBox_AddRow(WINDOW* list, const char* text, BITMAP* image, u64 data, u64 value, BITMAP* smallImage)
{
    return AddRow(list, text, image, data, value, smallImage, nullptr, nullptr);
}

LISTROW* ListBox_AddRowString(WINDOW* list, const string* text, BITMAP* image, u64 data, u64 value, BITMAP* smallImage)
{
    return AddRow(list, TextOf(text), image, data, value, smallImage, nullptr, nullptr);
}

LISTROW* ListBox_AddRowWithImages(WINDOW* list, const char* text, RESOURCE_ENTRY* image, u64 data, u64 value,
                                  RESOURCE_ENTRY* smallImage)
{
    return AddRow(list, text, nullptr, data, value, nullptr, image, smallImage);
}

LISTROW* ListBox_AddRowWithImages(WINDOW* list, const string* text, RESOURCE_ENTRY* image, u64 data, u64 value,
                                  RESOURCE_ENTRY* smallImage)
{
    return AddRow(list, TextOf(text), nullptr, data, value, nullptr, image, smallImage);
}

LISTCELL* ListBox_AddCell(LISTROW* row, const char* text, BITMAP* image, u64 data, u64 value, BITMAP* smallImage)
{
    return AddCell(row, text, image, data, value, smallImage, nullptr, nullptr);
}

LISTCELL* ListBox_AddCellString(LISTROW* row, const string* text, BITMAP* image, u64 data, u64 value,
                                BITMAP* smallImage)
{
    return AddCell(row, TextOf(text), image, data, value, smallImage, nullptr, nullptr);
}

LISTCELL* ListBox_AddCellWithImages(LISTROW* row, const char* text, RESOURCE_ENTRY* image, u64 data, u64 value,
                                    RESOURCE_ENTRY* smallImage)
{
    return AddCell(row, text, nullptr, data, value, nullptr, image, smallImage);
}

LISTCELL* ListBox_AddCellWithImages(LISTROW* row, const string* text, RESOURCE_ENTRY* image, u64 data, u64 value,
                                    RESOURCE_ENTRY* smallImage)
{
    return AddCell(row, TextOf(text), nullptr, data, value, nullptr, image, smallImage);
}

int ListBox_DeleteRow(LISTROW* handle)
{
    LISTROW* row = ListRow_Check(handle);
    LISTWINDOW* list = ListOf(row);
    if (!list) return 0;
    // Settling first makes next and prev the display neighbours, so the selection moves to the row
    // below the deleted one, or to the one above if it was last.
    ListOrder_Settle(list);
    if (list->selected == row) list->selected = row->next ? row->next : row->prev;
    FreeRow(list, row);
    list->orderValid = false;
    // The new selection is announced to the parent with notify set, and the view scrolls to it.
    if (list->selected) ListBox_SelectRow(list->selected, 1);
    if (Window_IsWindow(list)) Window_Invalidate(list);
    return 0;
}

void ListBox_Clear(WINDOW* window)
{
    LISTWINDOW* list = ListBox_Cast(window);
    if (!list) return;
    while (LISTROW* r = list->rows.first) FreeRow(list, r);
    // Pending is emptied only after the rows are freed, since it would otherwise keep pointers to
    // freed rows. Unlike ListBox_FreeAll, the columns are kept.
    list->pending.clear();
    list->missing = 0;
    list->orderValid = false;
    list->selected = nullptr;
    Window_SetScrollSize(list, 0, 0);
    Window_SetScrollPos(list, 0, 0);
    Window_Invalidate(list);
}

void ListBox_ScrollToRow(LISTROW* handle)
{
    LISTROW* row = ListRow_Check(handle);
    LISTWINDOW* list = ListOf(row);
    if (!list) return;
    i32 index = ListOrder_IndexOf(list, row);
    i32 H = ListBox_HeaderHeight(list), R = ListBox_RowHeight(list);
    ListBox_UpdateScrollSize(list);
    i32 sx = 0, s = 0;
    Window_GetScrollPos(list, &sx, &s);
    // Positions here are in content coordinates, with rows starting below the header. For example,
    // H 20, R 17, index 10, scroll 0 and view height 100 give top 190; the row's bottom at 207
    // exceeds 100, so the scroll becomes 190+17-100 = 107.
    i64 top = H + i64(index) * R;
    i64 V = Window_GetViewHeight(list);
    i64 to = s;
    if (top - s < H)
        to = top - H;
    else if (top - s + R > V)
        to = top + R - V;
    // The result is clamped to 0..INT_MAX so a row near the top never gives a negative scroll.
    Window_SetScrollPos(list, std::max(0, sx), i32(std::clamp<i64>(to, 0, INT_MAX)));
}

void ListBox_ShowItem(LISTCELL* handle)
{
    LISTCELL* cell = ListCell_Check(handle);
    if (LISTROW* row = cell ? RowOf(cell) : nullptr) ListBox_ScrollToRow(row);
}

void ListBox_SelectRow(LISTROW* handle, i32 notify)
{
    LISTROW* row = ListRow_Check(handle);
    LISTWINDOW* list = ListOf(row);
    if (!list) return;
    list->selected = row;
    ListBox_ScrollToRow(row);
    Window_Invalidate(list);
    if (!notify) return;
    WINDOW* parent = Window_GetParent(list);
    if (parent)
        Window_SendMessage(parent, MSG_ITEM_SELECTED, Window_GetId(list), long(row), long(ListBox_GetRowData(row)));
}

void ListBox_ShowRow(LISTROW* row) { ListBox_SelectRow(row, 0); }

void ListBox_ClearSelection(WINDOW* window)
{
    LISTWINDOW* list = ListBox_Cast(window);
    if (!list) return;
    list->selected = nullptr;
    Window_Invalidate(list);
}

LISTROW* ListBox_GetSelectedRow(WINDOW* window)
{
    LISTWINDOW* list = ListBox_Cast(window);
    return list ? list->selected : nullptr;
}

LISTROW* ListBox_GetFirstRow(WINDOW* window)
{
    LISTWINDOW* list = ListBox_Cast(window);
    if (!list) return nullptr;
    // Settling first makes the row links follow display order; the indexes are not needed for a
    // walk.
    ListOrder_Settle(list);
    return list->rows.first;
}

LISTROW* ListBox_GetNextRow(LISTROW* handle)
{
    LISTROW* row = ListRow_Check(handle);
    LISTWINDOW* list = ListOf(row);
    if (!list) return nullptr;
    ListOrder_Settle(list);
    return row->next;
}

LISTROW* ListBox_GetPrevRow(LISTROW* handle)
{
    LISTROW* row = ListRow_Check(handle);
    LISTWINDOW* list = ListOf(row);
    if (!list) return nullptr;
    ListOrder_Settle(list);
    return row->prev;
}

LISTCELL* ListBox_GetFirstCell(LISTROW* handle)
{
    LISTROW* row = ListRow_Check(handle);
    return row ? row->first : nullptr;
}

LISTCELL* ListBox_GetNextCell(LISTCELL* handle)
{
    LISTCELL* cell = ListCell_Check(handle);
    return cell ? cell->next : nullptr;
}

LISTCELL* ListBox_GetCellAt(LISTROW* handle, u32 index)
{
    LISTROW* row = ListRow_Check(handle);
    if (!row) return nullptr;
    u32 i = 0;
    for (LISTCELL* c = row->first; c; c = c->next, i++)
        if (i == index) return c;
    return nullptr;
}

void ListBox_SetRowData(LISTROW* handle, u64 data)
{
    LISTROW* row = ListRow_Check(handle);
    // A row's data and value are stored in its first cell, so a row with no cells ignores the call
    // and reads back 0.
    if (row && row->first) row->first->data = data;
}

u64 ListBox_GetRowData(LISTROW* handle)
{
    LISTROW* row = ListRow_Check(handle);
    return row && row->first ? row->first->data : 0;
}

u64 ListBox_GetRowValue(LISTROW* handle)
{
    LISTROW* row = ListRow_Check(handle);
    return row && row->first ? row->first->value : 0;
}

void ListBox_SetRowValue(LISTROW* handle, u64 value)
{
    LISTROW* row = ListRow_Check(handle);
    if (row && row->first) row->first->value = value;
}

u64 ListBox_GetItemData(LISTCELL* handle)
{
    LISTCELL* cell = ListCell_Check(handle);
    return cell ? cell->data : 0;
}

u64 ListBox_GetItemValue(LISTCELL* handle)
{
    LISTCELL* cell = ListCell_Check(handle);
    return cell ? cell->value : 0;
}

void ListBox_SetItemData(LISTCELL* handle, u64 data)
{
    LISTCELL* cell = ListCell_Check(handle);
    if (!cell) return;
    cell->data = data;
    Replace(cell);
}

void ListBox_SetItemValue(LISTCELL* handle, u64 value)
{
    if (LISTCELL* cell = ListCell_Check(handle)) cell->value = value;
}

void ListBox_SetItemText(LISTCELL* handle, const string* text)
{
    LISTCELL* cell = ListCell_Check(handle);
    if (!cell) return;
    cstring<LISTCELL_TEXT_BYTES> cut;
    Text_AssignCut(&cut, TextOf(text));
    // The new text is cut to the cell's size before comparing. Setting the same text therefore
    // skips the re-placement and the redraw.
    if (cut.CompareString(&cell->text) == 0) return;
    cell->text.AssignString(&cut);
    // A row's cell width is reset to -1 so it is measured again on next use. A column keeps its
    // width as set.
    if (!IsColumn(cell)) cell->width = -1;
    Replace(cell);
    Window_Invalidate(cell->list);
}

string* ListBox_GetItemText(LISTCELL* handle, string* out)
{
    // The output is cleared first, so a bad handle leaves it empty. The returned pointer is the
    // cell's own text storage, not a copy.
    if (out) out->Clear();
    LISTCELL* cell = ListCell_Check(handle);
    if (!cell) return nullptr;
    if (out) out->AssignString(&cell->text);
    return &cell->text;
}

void ListBox_SetItemAlignment(LISTCELL* handle, u32 bits)
{
    LISTCELL* cell = ListCell_Check(handle);
    if (!cell) return;
    // Only bits 0xF0 are kept. A result of 0 means the cell uses its column's alignment when
    // drawn.
    cell->align = bits & 0xF0;
    Window_Invalidate(cell->list);
}

void ListBox_SetItemImages(LISTCELL* handle, BITMAP* image, BITMAP* smallImage)
{
    LISTCELL* cell = ListCell_Check(handle);
    if (!cell) return;
    cell->image = image;
    cell->smallImage = smallImage;
    Replace(cell);
    Window_Invalidate(cell->list);
}

void ListBox_SetItemResourceImages(LISTCELL* handle, RESOURCE_ENTRY* image, RESOURCE_ENTRY* smallImage)
{
    LISTCELL* cell = ListCell_Check(handle);
    if (!cell) return;
    // The new references are taken before the old ones are released. Passing the entries a cell
    // already holds therefore never drops their count to zero in between.
    if (image) Resource_AddRef(&Resource_Manager, image);
    if (smallImage) Resource_AddRef(&Resource_Manager, smallImage);
    if (cell->imageRef) Resource_Release(&Resource_Manager, cell->imageRef);
    if (cell->smallImageRef) Resource_Release(&Resource_Manager, cell->smallImageRef);
    cell->imageRef = image;
    cell->smallImageRef = smallImage;
    Replace(cell);
    Window_Invalidate(cell->list);
}

BITMAP* ListBox_GetItemImage(LISTCELL* handle)
{
    LISTCELL* cell = ListCell_Check(handle);
    return cell ? cell->image : nullptr;
}

void ListBox_SetRowColor(LISTROW* handle, COLOR color)
{
    LISTROW* row = ListRow_Check(handle);
    if (!row) return;
    row->textColor = color;
    Window_Invalidate(row->list);
}

void ListBox_SetRowBackground(LISTROW* handle, COLOR color)
{
    LISTROW* row = ListRow_Check(handle);
    if (!row) return;
    row->background = color;
    Window_Invalidate(row->list);
}

void ListBox_SetCompareCallback(WINDOW* window, LISTCOMPAREPROC compare)
{
    LISTWINDOW* list = ListBox_Cast(window);
    if (!list) return;
    list->compare = compare;
    // Every row is placed again under the new callback. With a null callback the rows keep their
    // current order.
    ListOrder_Resort(list);
    Window_Invalidate(list);
}

void ListBox_SetMarkedText(WINDOW* window, bool on)
{
    LISTWINDOW* list = ListBox_Cast(window);
    // Setting the current state again returns early without a redraw.
    if (!list || list->markedText == on) return;
    list->markedText = on;
    Window_Invalidate(list);
}

LISTCELL* ListBox_GetFirstColumn(WINDOW* window)
{
    LISTWINDOW* list = ListBox_Cast(window);
    return list ? list->columns.first : nullptr;
}

LISTCELL* ListBox_FindColumn(WINDOW* window, const char* text)
{
    LISTWINDOW* list = ListBox_Cast(window);
    if (!list) return nullptr;
    cstring<LISTCELL_TEXT_BYTES> cut;
    cut.Assign(text ? text : "");
    for (LISTCELL* c = list->columns.first; c; c = c->next)
        if (c->text.CompareString(&cut) == 0) return c;
    return nullptr;
}

LISTCELL* ListBox_FindColumn(WINDOW* list, const string* text) { return ListBox_FindColumn(list, TextOf(text)); }

LISTROW* ListBox_FindRow(WINDOW* window, const char* text, u32 column)
{
    LISTWINDOW* list = ListBox_Cast(window);
    if (!list) return nullptr;
    // Settling makes the match the first one in display order. Rows that lack a cell at that index
    // are skipped, and a null text matches an empty cell.
    ListOrder_Settle(list);
    for (LISTROW* r = list->rows.first; r; r = r->next) {
        LISTCELL* c = ListBox_GetCellAt(r, column);
        if (c && c->text.Compare(text ? text : "") == 0) return r;
    }
    return nullptr;
}

LISTROW* ListBox_FindRow(WINDOW* list, const string* text, u32 column)
{
    return ListBox_FindRow(list, TextOf(text), column);
}

LISTCELL* ListBox_FindCell(LISTROW* handle, const char* text)
{
    LISTROW* row = ListRow_Check(handle);
    if (!row) return nullptr;
    for (LISTCELL* c = row->first; c; c = c->next)
        if (c->text.Compare(text ? text : "") == 0) return c;
    return nullptr;
}

LISTCELL* ListBox_FindCell(LISTROW* row, const string* text) { return ListBox_FindCell(row, TextOf(text)); }
