// Display list and geometry, answered by the host's display backend.
#include <string.h>

#include "host/display_list.h"
#include "host/display.h"

// The active list is capped as the callers expect.
static const int DISPLAY_LIST_MAX = 256;

static int Display_Count()
{
    int n = HostDisplay_Count();
    // Counts above 256 are cut, so displays past the 256th are never listed or found.
    return n < DISPLAY_LIST_MAX ? n : DISPLAY_LIST_MAX;
}

// Index of the display in the active list, -1 when it is not active.
static int Display_Find(u32 id, HOSTDISPLAY* out)
{
    // Id 0 is never searched for, since display ids are non-zero.
    if (!id) return -1;
    int n = Display_Count();
    for (int i = 0; i < n; i++) {
        // A linear scan by index; out is meaningful only when an index is returned.
        if (HostDisplay_Get(i, out) && out->id == id) return i;
    }
    return -1;
}

u32 Sys_GetMainDisplay()
{
    HOSTDISPLAY d;
    if (Display_Count() < 1 || !HostDisplay_Get(0, &d)) return 0;
    return d.id;
}

u32 Sys_GetNextDisplay(u32 id)
{
    HOSTDISPLAY d;
    int i = Display_Find(id, &d);
    // The next display by list position: with ids 5, 9, 3 listed in that order, 9 gives 3 and 3
    // gives 0.
    if (i < 0 || i + 1 >= Display_Count() || !HostDisplay_Get(i + 1, &d)) return 0;
    return d.id;
}

int Sys_GetDisplayInfo(u32 id, DISPLAYINFO* info)
{
    if (!id || !info) return 0;
    // Cleared before the lookup, so a failed call leaves zeros and scale 1.
    memset(info, 0, sizeof(*info));
    info->scale = 1.0f;
    HOSTDISPLAY d;
    if (Display_Find(id, &d) < 0) return 0;
    if (d.width < 1 || d.height < 1) return 0;
    info->x = d.x;
    info->y = d.y;
    info->width = d.width;
    info->height = d.height;
    info->visibleX = d.visibleX;
    info->visibleY = d.visibleY;
    info->visibleWidth = d.visibleWidth;
    info->visibleHeight = d.visibleHeight;
    info->nativeWidth = d.nativeWidth;
    info->nativeHeight = d.nativeHeight;
    info->scale = d.scale > 0 ? d.scale : 1.0f;
    info->main = d.main ? 1 : 0;
    // Terminates the backend's uuid even if it filled the field; the memset above keeps
    // info->uuid's last byte zero.
    d.uuid[sizeof(d.uuid) - 1] = 0;
    strncpy(info->uuid, d.uuid, sizeof(info->uuid) - 1);
    return 1;
}

int Sys_GetDisplayFrame(u32 id, i32* x, i32* y, i32* width, i32* height)
{
    DISPLAYINFO info;
    if (!Sys_GetDisplayInfo(id, &info)) return 0;
    if (x) *x = info.x;
    if (y) *y = info.y;
    if (width) *width = info.width;
    if (height) *height = info.height;
    return 1;
}
