// The headless backend: OS windows as records, one display from a setting and
// an event queue that tests and scripted runs fill. Nothing here needs a
// display, a sound card or an input device.
#pragma once

#include "host/display.h"
#include "host/oswindow.h"
#include "host/pump.h"

extern const HOSTWINDOW_BACKEND Host_HeadlessWindows;
const HOSTPUMP_BACKEND* HostPump_HeadlessBackend();
