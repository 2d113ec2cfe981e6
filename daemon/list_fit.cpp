// The daemon's lists: the last column takes the width the others leave, so
// that no empty column stands at its right and a wider window widens it.
#include <algorithm>

#include "controls/list.h"
#include "daemon/daemon_windows.h"
#include "foundation/str.h"
#include "windows/window.h"
#include "windows/window_msg.h"

namespace {

// The list's properties: the last column's least width (the width it was
// made with) and the view width it was last fitted to.
string* Property(const char* text)
{
    static cstring<16> least, view;
    cstring<16>* name = text[0] == 'l' ? &least : &view;
    if (name->length == 0) name->Assign(text[0] == 'l' ? "fitLeast" : "fitView");
    return name;
}

long FittedList_Message(WINDOW* list, int message, long a, long b, long c)
{
    long result = Window_CallClassMessage(list, message, a, b, c);
    if (message == MSG_SIZE) DaemonList_FitLastColumn(list);
    return result;
}

} // namespace

void DaemonList_FitLastColumn(WINDOW* list)
{
    LISTCELL* last = nullptr;
    i32 others = 0;
    for (LISTCELL* column = ListBox_GetFirstColumn(list); column; column = ListBox_GetNextCell(column)) {
        if (last) others += last->width;
        last = column;
    }
    if (!last) return;
    i32 view = Window_GetViewWidth(list);
    Window_SetProperty(list, Property("view"), u64(view));
    // Its separator falls on the list's border, inside the view: no scroll bar for it.
    i32 least = i32(Window_GetProperty(list, Property("least")));
    i32 width = std::max(least, view - others - 1);
    if (last->width != width) ListBox_SetColumnWidth(last, width);
}

void DaemonList_FollowRows(WINDOW* list)
{
    // Rows that bring the vertical scroll bar narrow the view: the last
    // column gives up that width (a column the user sized stays as it is).
    ListBox_UpdateScrollSize(ListBox_Cast(list));
    if (u64(Window_GetViewWidth(list)) != Window_GetProperty(list, Property("view"))) DaemonList_FitLastColumn(list);
}

void DaemonList_KeepLastColumnFitted(WINDOW* list)
{
    LISTCELL* last = nullptr;
    for (LISTCELL* column = ListBox_GetFirstColumn(list); column; column = ListBox_GetNextCell(column)) last = column;
    if (!last) return;
    Window_SetProperty(list, Property("least"), u64(last->width));
    Window_SetMessageProc(list, FittedList_Message, 0);
}
