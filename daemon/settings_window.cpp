// The settings window and its port list.
#include <algorithm>

#include "controls/checkbox.h"
#include "controls/frame.h"
#include "controls/list.h"
#include "daemon/daemon_hub.h"
#include "daemon/daemon_windows.h"
#include "host/entry.h"
#include "host/pump.h"
#include "host/status.h"
#include "host/window_frame.h"
#include "windows/builder.h"
#include "windows/timer.h"
#include "windows/window.h"
#include "windows/window_msg.h"

namespace {

// The one settings window, or a stale pointer after the window is gone; every use checks it with
// Window_IsWindow, and MSG_CLOSE and DaemonApp_ForgetWindows set it back to null.
WINDOW* s_settings = nullptr;

constexpr int SETTINGS_WIDTH = 600, SETTINGS_HEIGHT = 360;

// A second "open" reuses the live window and only brings it forward and focuses it; a new one is
// built only when s_settings no longer names a window.
void OpenSettings()
{
    if (!Window_IsWindow(s_settings)) {
        // Cleared before the attempt, so a missing frame or a failed create leaves null rather
        // than the dead pointer.
        s_settings = nullptr;
        WINDOWLAYOUT layout;
        if (!Mac_GetInitialWindowFrame(&layout, SETTINGS_WIDTH, SETTINGS_HEIGHT, SETTINGS_WIDTH, SETTINGS_HEIGHT))
            return;
        // The message proc is set in the creation callback, so Settings_Message already handles
        // MSG_INIT and builds the contents.
        s_settings = Window_Create(
            "FRAME", "Tavik Daemon 5.8.0", nullptr, 0, [](WINDOW* w) { Window_SetMessageProc(w, Settings_Message, 1); },
            layout);
        if (!s_settings) return;
    }
    Mac_BringToFront();
    Window_SetFocus(s_settings, 0);
}

// The port a row stands for, copied out of the row's view.
bool ChoiceOfRow(LISTROW* row, DAEMONCHOICE* choice)
{
    // A null or no longer valid row gives false; otherwise the row's data is handed to
    // DaemonApp_ChoiceOf, which fills choice.
    if (!row || !ListRow_Check(row)) return false;
    return DaemonApp_ChoiceOf(reinterpret_cast<const void*>(uintptr_t(ListBox_GetRowData(row))), choice);
}

void BuildSettings(WINDOW* window)
{
    Frame_SetStyle(window, 237);
    // The port list frame is flexible and takes the height; the button row below is fixed at 32.
    StackBuilder::vertical(window, 0, Window_MakeLayout(8, 8, 8, 8, 0x33))
        .control("FRAME", int(DAEMONWIN_PORTS), [](WINDOW* w) { Window_SetMessageProc(w, MidiSetup_Message, 1); })
        .flexible(1)
        .horizontalStack(0,
                         [](StackBuilder& row) {
                             row.button(int(DAEMONWIN_CLOSE), "Close").fixed(80);
                             // Shows the current launch-at-startup state when built; a click
                             // reaches Settings_Message as MSG_ITEM_CHECKED.
                             row.checkbox(int(DAEMONWIN_LAUNCH), "Launch Daemon at startup",
                                          [](WINDOW* w) { Checkbox_SetCheck(w, Mac_GetLaunchAtStartup()); })
                                 .flexible(1);
                             row.button(int(DAEMONWIN_ALLOWED), "Allowed Devices").fixed(130);
                         })
        .fixed(32);
}

// The remote port's column starts at its width and takes what the list's
// width leaves after the others: a wider window shows more of the device
// and port names.
constexpr i32 LOCAL_WIDTH = 180, CONNECTION_WIDTH = 110, REMOTE_WIDTH = 200;

void BuildPortList(WINDOW* window)
{
    Frame_SetStyle(window, 128);
    StackBuilder::vertical(window, 0, Window_MakeLayout(8, 8, 8, 8, 0x33))
        .control(
            "LIST", int(DAEMONWIN_LIST),
            [](WINDOW* list) {
                // The column order matters: DaemonList_KeepLastColumnFitted takes the last one
                // added, Remote Port, and keeps its 200 as the least width. In a 600-wide view it
                // gets max(200, 600 - 180 - 110 - 1) = 309.
                ListBox_SetColumnWidth(ListBox_AddColumn(list, "Local Port", nullptr, 0, 0, nullptr), LOCAL_WIDTH);
                ListBox_SetColumnWidth(ListBox_AddColumn(list, "Connection", nullptr, 0, 0, nullptr), CONNECTION_WIDTH);
                ListBox_SetColumnWidth(ListBox_AddColumn(list, "Remote Port", nullptr, 0, 0, nullptr), REMOTE_WIDTH);
                DaemonList_KeepLastColumnFitted(list);
                // An absent device's row is dimmed; an address stays whole.
                ListBox_SetMarkedText(list, true);
                // The hub fills this list; MSG_CLOSE and DaemonApp_ForgetWindows null it again, so
                // the hub never keeps a destroyed list.
                DaemonApp_Hub()->connectionList = list;
            })
        .flexible(1)
        .horizontalStack(0,
                         [](StackBuilder& row) {
                             row.button(int(DAEMONWIN_ADD), "Add").fixed(80);
                             row.button(int(DAEMONWIN_REMOVE), "Remove").fixed(80);
                             row.custom(0).flexible(1);
                         })
        .fixed(25);
    Window_SetTimer(window, 1000, 1);
}

} // namespace

WINDOW* DaemonApp_SettingsWindow() { return Window_IsWindow(s_settings) ? s_settings : nullptr; }

// A handled case returns 1; anything else goes on to the class proc. MSG_COMMAND returns 0 even
// after acting, and Close sends MSG_CLOSE, so both paths tear down the same way.
long Settings_Message(WINDOW* window, int message, long a, long b, long c)
{
    switch (message) {
    case MSG_COMMAND:
        if (u32(a) == FOURCC("exit")) Mac_RequestQuit();
        if (u32(a) == FOURCC("open")) OpenSettings();
        return 0;
    case MSG_INIT: BuildSettings(window); return 1;
    case MSG_BUTTON_PUSHED:
        if (u32(a) == DAEMONWIN_CLOSE) {
            Window_SendMessage(window, MSG_CLOSE, 0, 0, 0);
            return 1;
        }
        if (u32(a) == DAEMONWIN_ALLOWED) {
            DaemonApp_RunDialog(window, AllowedInput_Message);
            return 1;
        }
        break;
    case MSG_ITEM_CHECKED:
        if (u32(a) == DAEMONWIN_LAUNCH) {
            Mac_SetLaunchAtStartup(int(c));
            return 1;
        }
        break;
    case MSG_CLOSE: {
        DaemonHub* hub = DaemonApp_Hub();
        hub->ClearPorts();
        hub->connectionList = nullptr;
        // The frame is saved before the window is destroyed, while osWindow is still there.
        if (window->osWindow) Mac_SaveWindowFrame(window->osWindow);
        // Cleared only when this is the tracked window, so closing another frame keeps s_settings.
        if (window == s_settings) s_settings = nullptr;
        Window_Destroy(window);
        return 1;
    }
    default: break;
    }
    return Window_CallClassMessage(window, message, a, b, c);
}

long MidiSetup_Message(WINDOW* window, int message, long a, long b, long c)
{
    switch (message) {
    case MSG_INIT: BuildPortList(window); return 1;
    case MSG_TIMER:
        // Refreshing first and then following the rows lets rows that bring a vertical scroll bar
        // narrow the last column at once.
        DaemonApp_Hub()->RefreshPorts();
        if (WINDOW* list = Window_FindById(window, DAEMONWIN_LIST)) DaemonList_FollowRows(list);
        return 0;
    case MSG_ITEM_OPENED:
        // The row's port is copied into the shared DaemonApp_Choice before the connect dialog
        // runs.
        if (u32(a) == DAEMONWIN_LIST && ChoiceOfRow(reinterpret_cast<LISTROW*>(b), &DaemonApp_Choice()))
            DaemonApp_RunDialog(window, PortConnect_Message);
        return 1;
    case MSG_BUTTON_PUSHED:
        if (u32(a) == DAEMONWIN_ADD) {
            DaemonApp_RunDialog(window, AddPort_Message);
            return 1;
        }
        if (u32(a) == DAEMONWIN_REMOVE) {
            DAEMONCHOICE choice;
            WINDOW* list = Window_FindById(window, DAEMONWIN_LIST);
            // The Remove button uses a local choice, not the shared one, and does nothing without
            // a valid selected row.
            if (list && ChoiceOfRow(ListBox_GetSelectedRow(list), &choice)) DaemonApp_Bind(choice, nullptr, nullptr);
            return 0;
        }
        break;
    default: break;
    }
    return Window_CallClassMessage(window, message, a, b, c);
}

void DaemonApp_ForgetWindows()
{
    DaemonHub* hub = DaemonApp_Hub();
    // Destroys the window without MSG_CLOSE, so no frame is saved and ClearPorts is not called
    // here; the hub's pointers into the windows are dropped.
    if (WINDOW* settings = DaemonApp_SettingsWindow()) Window_Destroy(settings);
    s_settings = nullptr;
    hub->connectionList = nullptr;
    hub->peerTreeA = hub->peerTreeB = nullptr;
}
