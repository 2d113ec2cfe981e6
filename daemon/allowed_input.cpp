// "Allowed Devices": the devices the user allowed to control the mouse and
// keyboard, by name and address; "Withdraw" takes the selected one's
// consent back (it is asked about again when it asks again).
#include <vector>

#include "controls/frame.h"
#include "controls/list.h"
#include "daemon/daemon_windows.h"
#include "daemon/input_consent.h"
#include "windows/builder.h"
#include "windows/modal.h"
#include "windows/window.h"
#include "windows/window_msg.h"

namespace {

// Each row's data is its index into this vector. Refilling replaces the vector, so indices from
// earlier rows no longer match.
std::vector<CONSENT_ENTRY> s_shown; // the rows' entries, by row data

void FillAllowed(WINDOW* list)
{
    // The list is cleared and s_shown replaced together, so every row's index refers to the
    // current entries.
    ListBox_Clear(list);
    s_shown = Consent_Allowed();
    for (size_t i = 0; i < s_shown.size(); i++) {
        // The row's own text is its first cell ("Device"); the address follows.
        LISTROW* row =
            ListBox_AddRow(list, Consent_ShownName(s_shown[i].name.c_str()).c_str(), nullptr, u64(i), 0, nullptr);
        // If a row cannot be added the loop stops; later entries stay in s_shown with no row.
        if (!row) break;
        // An entry with an empty address is shown with placeholder text instead of a blank cell.
        const char* address = s_shown[i].address.empty() ? "(any, asked again)" : s_shown[i].address.c_str();
        ListBox_AddCell(row, Consent_ShownName(address).c_str(), nullptr, 0, 0, nullptr);
    }
}

void BuildAllowed(WINDOW* window)
{
    Frame_SetStyle(window, 128);
    StackBuilder::vertical(window, 0, Window_MakeLayout(8, 8, 8, 8, 0x33))
        .staticText(0, "Devices allowed to control the mouse and keyboard")
        .fixed(25)
        .control("LIST", int(DAEMONWIN_ALLOWED_LIST),
                 [](WINDOW* list) {
                     ListBox_SetColumnWidth(ListBox_AddColumn(list, "Device", nullptr, 0, 0, nullptr), 260);
                     ListBox_SetColumnWidth(ListBox_AddColumn(list, "Address", nullptr, 0, 0, nullptr), 200);
                     DaemonList_KeepLastColumnFitted(list);
                     FillAllowed(list);
                 })
        .flexible(1)
        .horizontalStack(0,
                         [](StackBuilder& row) {
                             row.button(int(DAEMONWIN_WITHDRAW), "Withdraw").fixed(90);
                             row.custom(0).flexible(1);
                             row.button(int(DAEMONWIN_CANCEL), "Close").fixed(70);
                         })
        .fixed(25);
}

} // namespace

long AllowedInput_Message(WINDOW* window, int message, long a, long b, long c)
{
    // The class handler is asked first, and any nonzero result is returned unchanged.
    if (long handled = Window_CallClassMessage(window, message, a, b, c)) return handled;
    switch (message) {
    case MSG_INIT: BuildAllowed(window); return 1;
    case MSG_BUTTON_PUSHED:
        if (u32(a) == DAEMONWIN_WITHDRAW) {
            WINDOW* list = Window_FindById(window, DAEMONWIN_ALLOWED_LIST);
            LISTROW* row = list ? ListBox_GetSelectedRow(list) : nullptr;
            // The row data is checked against the size of s_shown before it is used as an index.
            if (row && ListRow_Check(row) && ListBox_GetRowData(row) < s_shown.size()) {
                Consent_Withdraw(s_shown[size_t(ListBox_GetRowData(row))]);
                // Refilling reads Consent_Allowed again, so the withdrawn device's row disappears
                // and the remaining rows are renumbered.
                FillAllowed(list);
                DaemonList_FollowRows(list);
            }
            return 1;
        }
        if (u32(a) == DAEMONWIN_CANCEL) {
            Window_EndModal(window, 0);
            return 1;
        }
        // Other buttons are left unhandled.
        return 0;
    default: return 0;
    }
}
