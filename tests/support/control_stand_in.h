// A window class for tests whose windows answer MSG_CREATE and paint nothing
// (message and redraw may be given to replace the plain ones): a twin of a
// control under another name or tag.
#pragma once

#include "windows/window.h"

void Control_RegisterStandIn(WINDOW* prototype, const char* name, u32 tag, WINDOW_MESSAGEPROC message = nullptr,
                             WINDOW_REDRAWPROC redraw = nullptr);
