// The LIST class: creation, keys, presses in the header and the rows,
// column resizing.
#include "controls/control_keys.h"
#include "controls/control_new.h"
#include "controls/list.h"

#include <algorithm>
#include <cstdlib>

#include "controls/scrollbar.h"
#include "controls/skin_images.h"
#include "render/resources/resource_manager.h"
#include "windows/input.h"

namespace {

WINDOW g_listPrototype;

// The parent gets the list's id in a, plus the caller's b and c. Nothing is sent when there is no
// parent.
void Notify(LISTWINDOW* list, int message, long b, long c)
{
    if (WINDOW* parent = Window_GetParent(list)) Window_SendMessage(parent, message, Window_GetId(list), b, c);
}

void SetFontSize(LISTWINDOW* list)
{
    RESOURCE_ENTRY* font = Window_GetFont(list);
    list->metrics.setSize(font ? u32(font->request.size) : 0u);
    // Row text height is the line height plus 2; KeyDown uses it to size a page.
    list->rowTextHeight = list->metrics.lineMetrics() + 2;
}

// The neighbour of the selection n rows away (negative: up), stopping at
// the ends; the first row when nothing is selected.
LISTROW* Step(LISTWINDOW* list, i64 n)
{
    const std::vector<LISTROW*>& rows = ListOrder_Rows(list);
    if (rows.empty()) return nullptr;
    if (!list->selected) return rows.front();
    // The selection's index must be its position in ListOrder_Rows. Index 3 with n -5 clamps to
    // row 0.
    i64 i = std::clamp<i64>(i64(list->selected->index) + n, 0, i64(rows.size()) - 1);
    return rows[size_t(i)];
}

long KeyDown(LISTWINDOW* list, long key)
{
    const std::vector<LISTROW*>& rows = ListOrder_Rows(list);
    LISTROW* to = nullptr;
    // Rows per page: a 200 px view, text height 14 and rows of 18 give (200 - 14 - 6) / 18 = 10.
    i32 page = (Window_GetViewHeight(list) - list->rowTextHeight - 6) / ListBox_RowHeight(list);
    switch (key) {
    case CONTROL_KEY_UP:
    case CONTROL_KEY_LEFT: to = Step(list, -1); break;
    case CONTROL_KEY_DOWN:
    case CONTROL_KEY_RIGHT: to = Step(list, 1); break;
    // With no full page, these keys re-select the current row, or the first row when nothing is
    // selected.
    case CONTROL_KEY_PREVIOUS: to = page < 1 ? Step(list, 0) : Step(list, -page); break;
    case CONTROL_KEY_NEXT: to = page == 0 ? Step(list, 0) : Step(list, page); break;
    case CONTROL_KEY_BEGIN: to = rows.empty() ? nullptr : rows.front(); break;
    case CONTROL_KEY_END: to = rows.empty() ? nullptr : rows.back(); break;
    case CONTROL_KEY_RETURN:
        if (LISTROW* row = list->selected) {
            ListBox_ScrollToRow(row);
            Notify(list, MSG_ITEM_OPENED, long(row), 0);
        }
        return 1;
    case CONTROL_KEY_BACK:
    case CONTROL_KEY_DELETE:
        if (LISTROW* row = list->selected) {
            Notify(list, MSG_ITEM_DELETE, long(row), 0);
            // The parent may remove the row in answer to the notice, so focus is set back only if
            // the list still exists.
            if (Window_IsWindow(list)) Window_SetFocus(list, 0);
        }
        return 1;
    default: return 0;
    }
    if (to) ListBox_SelectRow(to, 1);
    return 1;
}

void StartResize(LISTWINDOW* list, LISTCELL* column, long cursor, i32 x)
{
    list->resizing = column;
    list->pressX = x;
    list->pressWidth = column->width;
    auto* c = reinterpret_cast<CURSOR*>(cursor);
    if (Cursor_IsCursor(c)) {
        Cursor_SetShape(c, 2);
        Cursor_Capture(c, list);
    }
}

long Press(LISTWINDOW* list, int message, long cursor, i32 x, i32 y)
{
    i32 sx = 0, sy = 0;
    Window_GetScrollPos(list, &sx, &sy);
    if (y < ListBox_HeaderHeight(list)) {
        // Header presses walk the columns, taking each width off the position. More than 3 px left
        // of a column's right edge sorts by it, and a second press reverses the order. Within 3 px
        // of the edge starts a resize, and a double-click first fits the width to the title plus
        // 20 with the sort arrow, or plus 7. With widths 100 and 80 at scroll 0, x 150 sorts by
        // column 1 and x 101 resizes column 0.
        i32 at = x + sx;
        u32 index = 0;
        for (LISTCELL* column = list->columns.first; column; column = column->next, index++) {
            if (at < column->width - 3) {
                if (index == list->sortColumn) {
                    list->descending = !list->descending;
                } else {
                    list->sortColumn = index;
                    list->descending = 0;
                }
                ListOrder_Resort(list);
                Window_Invalidate(list);
                return 1;
            }
            if (at <= column->width + 3) {
                if (message == MSG_LBUTTONDBLCLK) {
                    column->width =
                        list->metrics.measure(column->text.text).width + (index == list->sortColumn ? 20 : 7);
                    Window_Invalidate(list);
                }
                StartResize(list, column, cursor, x);
                return 1;
            }
            at -= column->width;
        }
        // A press right of the last column is claimed and does nothing.
        return 1;
    }
    // The row is found by its index from the press and the scroll position.
    const std::vector<LISTROW*>& rows = ListOrder_Rows(list);
    // Header 20, rows of 18, y 60 and scroll 36 give content 76 and row 4. A press off the rows
    // only takes focus.
    i64 content = i64(y) + sy - ListBox_HeaderHeight(list);
    i64 index = content >= 0 ? content / ListBox_RowHeight(list) : -1;
    if (index < 0 || index >= i64(rows.size())) {
        Window_SetFocus(list, 0);
        return 1;
    }
    LISTROW* row = rows[size_t(index)];
    if (row != list->selected) ListBox_SelectRow(row, 1);
    // The list and the row are checked again after selecting, since either may be gone by then.
    if (!Window_IsWindow(list) || !ListRow_Check(row)) return 1;
    if (message == MSG_LBUTTONDBLCLK)
        Notify(list, MSG_ITEM_OPENED, long(row), 0);
    else
        Window_SetFocus(list, 0);
    return 1;
}

long MouseMove(LISTWINDOW* list, long cursor, i32 x, i32 y)
{
    if (LISTCELL* column = ListCell_Check(list->resizing)) {
        // A column never gets narrower than 24 px. An unchanged width returns 0 without a repaint.
        i32 width = std::max(24, list->pressWidth + x - list->pressX);
        if (width == column->width) return 0;
        column->width = width;
        Window_Invalidate(list);
        return 1;
    }
    if (y >= ListBox_HeaderHeight(list)) return 0;
    i32 sx = 0, sy = 0;
    Window_GetScrollPos(list, &sx, &sy);
    // Without a resize, the header shows the resize cursor within 3 px of any column edge. Edges
    // are shifted by the horizontal scroll, as in Press.
    i32 edge = -sx;
    for (LISTCELL* column = list->columns.first; column; column = column->next) {
        edge += column->width;
        if (std::abs(x - edge) <= 3) {
            auto* c = reinterpret_cast<CURSOR*>(cursor);
            if (Cursor_IsCursor(c)) Cursor_SetShape(c, 2);
            return 1;
        }
    }
    return 0;
}

} // namespace

LISTWINDOW* ListBox_Cast(WINDOW* window) { return Control_CastAs<LISTWINDOW>(window, &g_listPrototype); }

WINDOW* ListBox_New() { return Control_NewInstance<LISTWINDOW>(); }

void ListBox_Delete(WINDOW* window)
{
    // Rows and columns are freed before the window itself.
    if (LISTWINDOW* list = ListBox_Cast(window)) ListBox_FreeAll(list);
    delete window;
}

// The sort arrow is loaded here; without it lists are drawn without the
// arrow, so that a dialog holding a list still opens.
void ListBox_Register()
{
    SkinImage_Get(SKIN_ARROW_DOWN);
    // The owner test skips a second registration; the sort arrow is still requested each time.
    if (g_listPrototype.owner) return;
    Control_RegisterPrototype(&g_listPrototype, "LIST", LIST_TAG, ListBox_New, ListBox_Delete, ListBox_Message,
                              ListBox_Redraw);
}

void ListBox_UpdateScrollSize(LISTWINDOW* list)
{
    i64 width = 0;
    for (LISTCELL* c = list->columns.first; c; c = c->next) width += c->width;
    // Scroll size sums the column widths and the header plus all rows, computed in 64 bits and
    // clamped to INT_MAX.
    i64 height = ListBox_HeaderHeight(list) + i64(list->rows.count) * ListBox_RowHeight(list);
    Window_SetScrollSize(list, i32(std::min<i64>(width, INT_MAX)), i32(std::min<i64>(height, INT_MAX)));
}

long ListBox_Message(WINDOW* window, int message, long a, long b, long c)
{
    LISTWINDOW* list = ListBox_Cast(window);
    if (!list) return 0;
    if (long r = ScrollBar_HandleMessage(window, message, a, b, c)) return r;
    switch (message) {
    case MSG_CREATE:
        // New lists sort naturally, and their column list points back to the list.
        list->compare = ListBox_CompareNatural;
        list->columns.list = list;
        SetFontSize(list);
        Window_SetTextAlign(list, 0x50);
        return 1;
    case MSG_SIZE: return 1;
    case MSG_SETFOCUS: Window_Invalidate(list); return 0;
    case MSG_SETFONT: SetFontSize(list); return 0;
    case MSG_MOUSEMOVE: return MouseMove(list, a, i32(b), i32(c));
    case MSG_LBUTTONDOWN:
    case MSG_LBUTTONDBLCLK:
    case MSG_LBUTTONTRPLCLK: return Press(list, message, a, i32(b), i32(c));
    case MSG_LBUTTONUP:
        // Any left release ends a column resize.
        Window_ReleaseCapture(list);
        list->resizing = nullptr;
        return 1;
    case MSG_RBUTTONUP:
        // A right release reports the selected row, with a passed on in c.
        if (list->selected) Notify(list, MSG_ITEM_MENU, long(list->selected), a);
        return 1;
    case MSG_KEYDOWN: return KeyDown(list, a);
    case MSG_VSCROLL_UP:
    case MSG_VSCROLL_DOWN: {
        i32 sx = 0, sy = 0;
        Window_GetScrollPos(list, &sx, &sy);
        // Each of these messages scrolls by three rows.
        i32 step = 3 * ListBox_RowHeight(list);
        Window_SetScrollPos(list, sx, message == MSG_VSCROLL_UP ? sy - step : sy + step);
        return 1;
    }
    default: return 0;
    }
}
