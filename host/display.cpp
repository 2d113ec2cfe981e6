// Dispatches display queries to the installed backend.
#include "host/display.h"

#include <string.h>

static const HOSTDISPLAY_BACKEND* g_displayBackend;

void HostDisplay_SetBackend(const HOSTDISPLAY_BACKEND* backend) { g_displayBackend = backend; }

static const HOSTDISPLAY_BACKEND* HostDisplay_Backend()
{
    return g_displayBackend ? g_displayBackend : HostDisplay_Headless();
}

int HostDisplay_Count()
{
    int n = HostDisplay_Backend()->count();
    return n > 0 ? n : 0;
}

bool HostDisplay_Get(int index, HOSTDISPLAY* out)
{
    if (!out || index < 0) return false;
    memset(out, 0, sizeof(*out));
    out->scale = 1.0f;
    return HostDisplay_Backend()->get(index, out);
}
