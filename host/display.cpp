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
    // A negative count from a backend reads as zero displays.
    int n = HostDisplay_Backend()->count();
    return n > 0 ? n : 0;
}

bool HostDisplay_Get(int index, HOSTDISPLAY* out)
{
    if (!out || index < 0) return false;
    // Cleared and given scale 1 first, so fields a backend leaves unset read as zero or as the
    // unknown scale.
    memset(out, 0, sizeof(*out));
    out->scale = 1.0f;
    return HostDisplay_Backend()->get(index, out);
}

static GFXRECT g_desktop;
static bool g_desktopKnown;

void Mac_UpdateDesktopRect()
{
    // Edges are summed in 64 bits so x + width cannot overflow before the result is narrowed.
    i64 left = 0, top = 0, right = 0, bottom = 0;
    bool any = false;
    for (int i = 0, n = HostDisplay_Count(); i < n; i++) {
        HOSTDISPLAY d;
        // Empty frames are skipped; frames (0,0,1920x1080) and (1920,0,1280x1024) give the desktop
        // (0,0,3200x1080).
        if (!HostDisplay_Get(i, &d) || d.width < 1 || d.height < 1) continue;
        if (!any || d.x < left) left = d.x;
        if (!any || d.y < top) top = d.y;
        if (!any || i64(d.x) + d.width > right) right = i64(d.x) + d.width;
        if (!any || i64(d.y) + d.height > bottom) bottom = i64(d.y) + d.height;
        any = true;
    }
    if (!any) return;
    g_desktop = {i32(left), i32(top), i32(right - left), i32(bottom - top)};
    g_desktopKnown = true;
}

bool HostDisplay_GetDesktopRect(GFXRECT* out)
{
    if (!g_desktopKnown) return false;
    if (out) *out = g_desktop;
    return true;
}
