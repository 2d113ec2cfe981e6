// LIST: the multi-column list. A header of columns that can be resized and
// clicked to sort, rows of cells in display order kept by a compare callback
// (natural order unless the owner changes it), one selected row, keys and
// notifications to the parent.
//
// Rows and cells are tracked blocks with tags of their own, so a handle is
// checked for being a live row (or cell) before it is touched. Placing rows
// is deferred until the order is next read: rows added or changed meanwhile
// are merged into the sorted rows at once (a stable merge), which gives the
// order that placing each in turn would give.
#pragma once

#include <vector>

#include "controls/registration.h"
#include "foundation/list.h"
#include "foundation/str.h"
#include "render/bridge/font_metrics.h"

struct RESOURCE_ENTRY;
struct LISTROW;
struct LISTCELL;
struct LISTROWLIST : list<LISTROWLIST, LISTROW> {};
struct LISTCELLLIST : list<LISTCELLLIST, LISTCELL> {};

constexpr u32 LIST_TAG = FOURCC("_WLS");
constexpr u32 LISTROW_TAG = FOURCC("_WLr");
constexpr u32 LISTCELL_TAG = FOURCC("_WLc");
constexpr i32 LISTCELL_TEXT_BYTES = 64;

// Orders two rows by their sort-column cells: A is the row being placed, B a
// row already in the list. Negative: A before B in ascending order.
typedef int (*LISTCOMPAREPROC)(const char* textA, const char* textB, u64 dataA, u64 dataB, BITMAP* imageA,
                               BITMAP* imageB);

struct LISTCELL : element<LISTCELLLIST, LISTCELL> {
    u64 data = 0;
    WINDOW* list = nullptr;
    cstring<LISTCELL_TEXT_BYTES> text;
    i32 width = -1; // measured on first use for a cell; the width of a column
    u32 align = 0;  // 0: the column's
    BITMAP* image = nullptr;
    BITMAP* smallImage = nullptr;
    RESOURCE_ENTRY* imageRef = nullptr; // take precedence over the plain ones
    RESOURCE_ENTRY* smallImageRef = nullptr;
    u64 value = 0;
};

struct LISTROW : LISTCELLLIST, element<LISTROWLIST, LISTROW> {
    WINDOW* list = nullptr;
    COLOR background = 0; // 0: alternating default
    COLOR textColor = 0;
    i32 index = 0;    // position in display order, valid while the list's index is
    u32 placeSeq = 0; // the request of a pending placement, 0 when none
};

struct LISTWINDOW : CONTROLWINDOW {
    u32 state = 0;
    LISTCOMPAREPROC compare = nullptr;
    u32 sortColumn = 0;
    u32 descending = 0;
    i32 rowTextHeight = 0; // h: line height + 2
    LISTROW columns;       // the header; its cells are the columns
    LISTROWLIST rows;
    LISTROW* selected = nullptr;
    LISTCELL* resizing = nullptr;
    i32 pressX = 0, pressWidth = 0;
    zvOskelBridge::FontMetrics metrics;
    // Deferred placement: rows in request order, and whether the rows with a
    // sort cell are known to be in order.
    std::vector<LISTROW*> pending;
    u32 placeSeq = 0;
    bool sorted = true;
    u32 missing = 0; // rows without a sort cell: placements then go one at a time
    // Display order by index, rebuilt after the order changed.
    std::vector<LISTROW*> order;
    bool orderValid = true;
    bool markedText = false; // the cells carry dimming marks (controls/marked_text.h)
};

void ListBox_Register();
WINDOW* ListBox_New();
void ListBox_Delete(WINDOW* list);
long ListBox_Message(WINDOW* list, int message, long a, long b, long c);
int ListBox_Redraw(WINDOW* list, int width, int height);

// The list record of a LIST window, else null.
LISTWINDOW* ListBox_Cast(WINDOW* window);
// A live row or cell (column), else null.
LISTROW* ListRow_Check(const void* row);
LISTCELL* ListCell_Check(const void* cell);
int ListBox_CompareNatural(const char* textA, const char* textB, u64 dataA, u64 dataB, BITMAP* imageA, BITMAP* imageB);

LISTCELL* ListBox_AddColumn(WINDOW* list, const char* text, BITMAP* image, u64 data, u64 value, BITMAP* smallImage);
void ListBox_SetColumnWidth(LISTCELL* column, i32 width);
LISTROW* ListBox_AddRow(WINDOW* list, const char* text, BITMAP* image, u64 data, u64 value, BITMAP* smallImage);
LISTROW* ListBox_AddRowString(WINDOW* list, const string* text, BITMAP* image, u64 data, u64 value, BITMAP* smallImage);
LISTCELL* ListBox_AddCell(LISTROW* row, const char* text, BITMAP* image, u64 data, u64 value, BITMAP* smallImage);
LISTCELL* ListBox_AddCellString(LISTROW* row, const string* text, BITMAP* image, u64 data, u64 value,
                                BITMAP* smallImage);
int ListBox_DeleteRow(LISTROW* row);
void ListBox_Clear(WINDOW* list);
void ListBox_SelectRow(LISTROW* row, i32 notify);
void ListBox_ShowRow(LISTROW* row);
void ListBox_ClearSelection(WINDOW* list);
LISTROW* ListBox_GetSelectedRow(WINDOW* list);
LISTROW* ListBox_GetFirstRow(WINDOW* list);
LISTROW* ListBox_GetNextRow(LISTROW* row);
LISTROW* ListBox_GetPrevRow(LISTROW* row);
LISTCELL* ListBox_GetFirstCell(LISTROW* row);
LISTCELL* ListBox_GetNextCell(LISTCELL* cell);
LISTCELL* ListBox_GetCellAt(LISTROW* row, u32 index);
void ListBox_SetRowData(LISTROW* row, u64 data);
u64 ListBox_GetRowData(LISTROW* row);
u64 ListBox_GetRowValue(LISTROW* row);
void ListBox_SetRowValue(LISTROW* row, u64 value);
u64 ListBox_GetItemData(LISTCELL* cell);
u64 ListBox_GetItemValue(LISTCELL* cell);
void ListBox_SetItemData(LISTCELL* cell, u64 data);
void ListBox_SetItemValue(LISTCELL* cell, u64 value);
void ListBox_SetItemText(LISTCELL* cell, const string* text);
string* ListBox_GetItemText(LISTCELL* cell, string* out);
void ListBox_SetItemAlignment(LISTCELL* cell, u32 bits);
void ListBox_SetItemImages(LISTCELL* cell, BITMAP* image, BITMAP* smallImage);
void ListBox_SetItemResourceImages(LISTCELL* cell, RESOURCE_ENTRY* image, RESOURCE_ENTRY* smallImage);
BITMAP* ListBox_GetItemImage(LISTCELL* cell);
void ListBox_SetRowColor(LISTROW* row, COLOR color);
void ListBox_SetRowBackground(LISTROW* row, COLOR color);
void ListBox_SetCompareCallback(WINDOW* list, LISTCOMPAREPROC compare);
// The rows' cells are drawn as marked texts (controls/marked_text.h): dimmed
// parts, and an address kept whole where the text does not fit. Off at first.
void ListBox_SetMarkedText(WINDOW* list, bool on);
void ListBox_ShowItem(LISTCELL* cell);
void ListBox_ScrollToRow(LISTROW* row);
LISTCELL* ListBox_AddColumnWithImages(WINDOW* list, const char* text, RESOURCE_ENTRY* image, u64 data, u64 value,
                                      RESOURCE_ENTRY* smallImage);
LISTCELL* ListBox_AddColumnWithImages(WINDOW* list, const string* text, RESOURCE_ENTRY* image, u64 data, u64 value,
                                      RESOURCE_ENTRY* smallImage);
LISTROW* ListBox_AddRowWithImages(WINDOW* list, const char* text, RESOURCE_ENTRY* image, u64 data, u64 value,
                                  RESOURCE_ENTRY* smallImage);
LISTROW* ListBox_AddRowWithImages(WINDOW* list, const string* text, RESOURCE_ENTRY* image, u64 data, u64 value,
                                  RESOURCE_ENTRY* smallImage);
LISTCELL* ListBox_AddCellWithImages(LISTROW* row, const char* text, RESOURCE_ENTRY* image, u64 data, u64 value,
                                    RESOURCE_ENTRY* smallImage);
LISTCELL* ListBox_AddCellWithImages(LISTROW* row, const string* text, RESOURCE_ENTRY* image, u64 data, u64 value,
                                    RESOURCE_ENTRY* smallImage);
LISTCELL* ListBox_GetFirstColumn(WINDOW* list);
LISTCELL* ListBox_FindColumn(WINDOW* list, const char* text);
LISTCELL* ListBox_FindColumn(WINDOW* list, const string* text);
LISTROW* ListBox_FindRow(WINDOW* list, const char* text, u32 column);
LISTROW* ListBox_FindRow(WINDOW* list, const string* text, u32 column);
LISTCELL* ListBox_FindCell(LISTROW* row, const char* text);
LISTCELL* ListBox_FindCell(LISTROW* row, const string* text);

// ---- Order (list_order.cpp) --------------------------------------------------------

// Asks for the row to be placed again by the compare callback (done when
// the order is next read).
void ListOrder_RequestPlace(LISTWINDOW* list, LISTROW* row);
// Counts the rows without a sort cell again (after the sort column changed).
void ListOrder_Recount(LISTWINDOW* list);
// Before a row without a sort cell joins the list: every pending row is
// placed first, as it would have been before that row existed.
void ListOrder_AddingRowWithoutSortCell(LISTWINDOW* list);
// Places every pending row.
void ListOrder_Settle(LISTWINDOW* list);
// Takes every row out and places it again in turn.
void ListOrder_Resort(LISTWINDOW* list);
// The display order by index (settled first).
const std::vector<LISTROW*>& ListOrder_Rows(LISTWINDOW* list);
// The row's index in display order.
i32 ListOrder_IndexOf(LISTWINDOW* list, LISTROW* row);
// The cell at the sort column, null when the row has none.
LISTCELL* ListOrder_SortCell(const LISTWINDOW* list, const LISTROW* row);
// Places one row by walking the rows from the first (rows without a sort
// cell passed over): the order the placement rule defines.
void ListOrder_PlaceLiterally(LISTWINDOW* list, LISTROW* row);

// Frees every row, cell and column (the list's destruction).
void ListBox_FreeAll(LISTWINDOW* list);
// The content size given to the scroll bars: the columns' widths by the
// header and the rows.
void ListBox_UpdateScrollSize(LISTWINDOW* list);

// ---- Geometry ----------------------------------------------------------------------
i32 ListBox_RowHeight(const LISTWINDOW* list);    // h + 3
i32 ListBox_HeaderHeight(const LISTWINDOW* list); // h + 6
