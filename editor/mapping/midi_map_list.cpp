// The MIDI map list: a modal window listing every MIDI mapping of the project.
#include <algorithm>
#include <climits>

#include "controls/button.h"
#include "controls/frame.h"
#include "controls/list.h"
#include "editor/mapping/mapping.h"
#include "windows/modal.h"

namespace {

// LIST_ID lets the Refresh handler find the list again with Window_FindById. CLOSE_ID and
// REFRESH_ID are the ids that MSG_BUTTON_PUSHED compares against.
constexpr u32 LIST_ID = 10;
constexpr u32 CLOSE_ID = 2;
constexpr u32 REFRESH_ID = FOURCC("refr");
constexpr int KEY_ESCAPE = 259;

// For the whole run; updated when the window goes.
i32 MidiMap_Width = 540, MidiMap_Height = 400;

WINDOWLAYOUT Layout(int x, int y, int w, int h, u32 flags) { return Window_MakeLayout(x, y, w, h, flags); }

// The window takes the size saved when the last map list was destroyed, so a reopened list comes
// back at that size (540 by 400 the first time). Then the columns and rows are built, and the
// buttons are added after them.
void MidiMap_Init(WINDOW* window)
{
    Frame_SetStyle(window, 205);
    Window_SetSize(window, MidiMap_Width, MidiMap_Height, 0);
    Window_CenterInParent(window);
    WINDOW* list = Window_Create("LIST", "", window, LIST_ID, {}, Layout(10, 10, 10, 40, LAYOUT_STRETCH));
    if (list) {
        // Rows stay in the order of the objects, as they are added.
        ListBox_SetCompareCallback(list, nullptr);
        static const char* const columns[] = {"Name", "Msg", "Ch", "Message Name", "Param 1", "Param 2", "Target"};
        for (const char* c : columns) {
            LISTCELL* column = ListBox_AddColumn(list, c, nullptr, 0, 0, nullptr);
            // Only the first column (Name) and the sixth (Param 2) get a set width; the others
            // keep the list's default. Comparing pointers works because c walks the same array.
            if (column && (c == columns[0])) ListBox_SetColumnWidth(column, 120);
            if (column && (c == columns[5])) ListBox_SetColumnWidth(column, 150);
        }
        // MidiMap_Refresh fills the rows, then selects the first row and scrolls to it.
        MidiMap_Refresh(list);
    }
    Window_Create("BUTTON", "Refresh", window, REFRESH_ID, {}, Layout(90, 10, 50, 25, 0x11));
    Window_Create("BUTTON", "Close", window, CLOSE_ID, {}, Layout(10, 10, 70, 25, 0x11));
    if (list) Window_SetFocus(list, 0);
}

} // namespace

void MidiMap_GetSize(i32* width, i32* height)
{
    if (width) *width = MidiMap_Width;
    if (height) *height = MidiMap_Height;
}

long MidiMap_Message(WINDOW* window, int message, long a, long b, long c)
{
    switch (message) {
    case MSG_INIT: MidiMap_Init(window); return 1;
    case MSG_KEYDOWN:
        // Escape goes through MSG_CLOSE, so it ends the modal loop the same way the Close button
        // does.
        if (a == KEY_ESCAPE) return Window_SendMessage(window, MSG_CLOSE, 0, 0, 0);
        break;
    case MSG_DESTROY:
        // The size is saved before the class handler frees the frame, so MidiMap_GetSize and the
        // next Init see the last size.
        MidiMap_Width = window->rect.width;
        MidiMap_Height = window->rect.height;
        // The frame frees what it holds.
        return Window_CallClassMessage(window, message, a, b, c);
    case MSG_SIZE: {
        WINDOWRECT* r = reinterpret_cast<WINDOWRECT*>(a);
        // Parameter a carries the proposed rect. It is floored at 200 by 160 before the class
        // handler applies it, so a drag to 150 wide gives 200.
        if (r) {
            r->width = std::max(r->width, 200);
            r->height = std::max(r->height, 160);
        }
        Window_CallClassMessage(window, message, a, b, c);
        return 1;
    }
    case MSG_CLOSE: Window_EndModal(window, 0); return 1;
    case MSG_BUTTON_PUSHED:
        if (u32(a) == CLOSE_ID) {
            Window_EndModal(window, 0);
            return 1;
        }
        if (u32(a) == REFRESH_ID) {
            MidiMap_Refresh(Window_FindById(window, LIST_ID));
            return 1;
        }
        break;
    }
    return Window_CallClassMessage(window, message, a, b, c);
}
