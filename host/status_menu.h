// The status-area menu: an icon with a menu of entries whose choice calls a
// window message procedure with MSG_COMMAND and the entry's command. The
// entries are handed over at once and applied lazily, when the menu is next
// about to open.
#pragma once

#include <string>
#include <vector>

#include "foundation/base.h"

struct WINDOW;

// A menu entry: text, a marker (not read here) and a 32-bit command.
struct MENU {
    const char* text;
    u32 marker;
    u32 command;
};

typedef long (*STATUSMENU_CALLBACK)(WINDOW* window, int message, long a, long b, long c);

// With a callback, shows or updates the status item (at most 256 entries,
// texts cut at 255 bytes on a character boundary); with null, removes it.
// Always 1.
int Mac_SetStatusMenu(STATUSMENU_CALLBACK callback, const MENU* entries, int count, const char* imageName);

// ---- Backends ---------------------------------------------------------------------------

struct STATUSMENU_ENTRY {
    std::string text;
    u32 command;
};

struct HOSTSTATUSMENU_BACKEND {
    void (*show)(const char* imageName); // the item appears (or stays)
    void (*remove)();
    // The entries to show from now on (called from StatusMenu_WillOpen).
    void (*apply)(const std::vector<STATUSMENU_ENTRY>& entries);
};

// Installs a backend; null goes back to the recording one.
void HostStatusMenu_SetBackend(const HOSTSTATUSMENU_BACKEND* backend);
// The desktop's: an indicator where a StatusNotifier host answers, else a
// small window with one button per entry. Both run on GLib's main context,
// which the pump then iterates.
const HOSTSTATUSMENU_BACKEND* HostStatusMenu_Gtk();

// Backends call these: the menu is about to open (waiting entries are applied
// first), and an entry was chosen.
void StatusMenu_WillOpen();
void StatusMenu_Choose(u32 command);

// The recording backend: what is shown now, as tests read it.
struct STATUSMENU_RECORD {
    bool shown;
    std::string image;
    std::vector<STATUSMENU_ENTRY> entries; // applied entries
    int applyCount;
};
const STATUSMENU_RECORD& StatusMenu_Recorded();
void StatusMenu_ResetRecord();
