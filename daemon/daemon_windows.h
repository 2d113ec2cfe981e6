// The daemon's windows: the settings window with its port list, the port
// picker and the connect dialog. Everything runs on the main thread; a
// binding changes only through the hub, under its list's mutex, and is saved
// at once.
#pragma once

#include "foundation/base.h"
#include "foundation/str.h"

struct WINDOW;

// Control ids.
enum : u32 {
    DAEMONWIN_PORTS = FOURCC("midi"),        // the frame holding the port list
    DAEMONWIN_CLOSE = FOURCC("clos"),        // "Close"
    DAEMONWIN_LAUNCH = FOURCC("laun"),       // "Launch Daemon at startup"
    DAEMONWIN_LIST = FOURCC("list"),         // the port LIST
    DAEMONWIN_ADD = FOURCC("add "),          // "Add"
    DAEMONWIN_REMOVE = FOURCC("remo"),       // "Remove"
    DAEMONWIN_DISCONNECT = FOURCC("disc"),   // "Disconnect"
    DAEMONWIN_ALLOWED = FOURCC("allo"),      // "Allowed Devices"
    DAEMONWIN_ALLOWED_LIST = FOURCC("alls"), // the allowed devices' LIST
    DAEMONWIN_WITHDRAW = FOURCC("wdrw"),     // "Withdraw"
    DAEMONWIN_CONNECT = 1,                   // "Connect"
    DAEMONWIN_CANCEL = 2,                    // "Cancel"
    DAEMONWIN_TREE = 100,                    // the port picker's and the connect dialog's TREE
};

// The status item's callback (no window, MSG_COMMAND "open" or "exit") and
// the settings window's procedure.
long Settings_Message(WINDOW* window, int message, long a, long b, long c);
// The frame "midi" inside the settings window.
long MidiSetup_Message(WINDOW* window, int message, long a, long b, long c);
// The port picker.
long AddPort_Message(WINDOW* window, int message, long a, long b, long c);
// The connect dialog.
long PortConnect_Message(WINDOW* window, int message, long a, long b, long c);
// "Allowed Devices": the keyboard/mouse consents and their withdrawal.
long AllowedInput_Message(WINDOW* window, int message, long a, long b, long c);

// The daemon's lists keep their last column as wide as the others leave
// room for (never narrower than it was made): on every resize once kept,
// and after rows came or went (the vertical scroll bar takes its width).
void DaemonList_KeepLastColumnFitted(WINDOW* list);
void DaemonList_FitLastColumn(WINDOW* list);
void DaemonList_FollowRows(WINDOW* list);

// The settings window while it exists, else null.
WINDOW* DaemonApp_SettingsWindow();
// Drops the windows' hold on the hub's views (at exit).
void DaemonApp_ForgetWindows();

// The port the dialogs are about: its name, kind (0 MIDI, 1 keyboard/mouse)
// and direction in the hub's lists (0 read by the hub, 1 written by it).
struct DAEMONCHOICE {
    cstring<256> name;
    u32 kind = 0;
    u32 direction = 0;
};
DAEMONCHOICE& DaemonApp_Choice();
// Copies the port a list row or tree item carries (its view record, see
// link/daemon_gui.h) into choice; false for none.
bool DaemonApp_ChoiceOf(const void* portView, DAEMONCHOICE* choice);
// Runs a dialog modally over parent: a FRAME stretched over it, its procedure
// installed with MSG_INIT; destroyed when the loop returns.
void DaemonApp_RunDialog(WINDOW* parent, long (*procedure)(WINDOW*, int, long, long, long));
// Binds the chosen port to a peer's port, or releases it (peer null), under
// the list's mutex; then saves the connections. The peer is given by identity
// and looked up under the peer list's mutex: a peer that is gone binds nothing.
void DaemonApp_Bind(const DAEMONCHOICE& choice, const void* peerIdentity, const char* remoteName);
