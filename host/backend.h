// The host backend: one table of the facilities a platform supplies (OS
// windows, displays, the event source), chosen once at start. Tests and runs
// without a display use the headless backend, which is also the default.
#pragma once

#include "host/clipboard.h"
#include "host/display.h"
#include "host/oswindow.h"
#include "host/pump.h"

struct HOST_BACKEND {
    const char* name; // "headless", ...
    const HOSTWINDOW_BACKEND* windows;
    const HOSTDISPLAY_BACKEND* displays;
    const HOSTPUMP_BACKEND* events;
    const HOSTCLIPBOARD_BACKEND* clipboard;
    // Its windows have GL contexts: Mac_Init installs the GL drawing driver.
    bool drawsWithGl = false;
};

// The backend that needs nothing of the machine.
const HOST_BACKEND* Host_HeadlessBackend();
// Installs every table of the backend; null goes back to the headless one.
void Host_SetBackend(const HOST_BACKEND* backend);
// The backend installed last (the headless one until another is).
const HOST_BACKEND* Host_GetBackend();
