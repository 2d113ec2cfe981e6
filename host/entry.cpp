// Platform start-up.
#include "foundation/clock.h"
#include "host/entry.h"
#include "host/oswindow.h"
#include "host/status.h"
#include "host/window_frame.h"

int Mac_Init()
{
    HostStatus_Init();
    Mac_SetCursorShape(0);
    Mac_InitBackingScale();
    Mac_InitClock();
    return 1;
}

int Mac_CheckStart(void*, int, char**, u32) { return 1; }

void Mac_BringToFront()
{
    if (OSWindow* main = Mac_GetMainOSWindow()) Mac_ShowOSWindow(nullptr, main);
}
