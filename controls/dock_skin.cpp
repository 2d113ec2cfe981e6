#include "controls/dock_skin.h"

#include <cstring>

#include "controls/dock_area.h"
#include "render/resources/resource_manager.h"

namespace {

const char* const kNames[] = {DOCK_SKIN_CORNER,    DOCK_SKIN_LARGE_COLLAPSE,  DOCK_SKIN_LARGE_UNCOLLAPSE,
                              DOCK_SKIN_GRID,      DOCK_SKIN_LARGE_TOPCORNER, DOCK_SKIN_TOPCORNER,
                              DOCK_SKIN_CORNER_OFF};
RESOURCE_ENTRY* g_entries[7];

RESOURCE_ENTRY* Entry(const char* name)
{
    for (int i = 0; i < 7; i++)
        if (std::strcmp(kNames[i], name) == 0) return g_entries[i];
    return nullptr;
}

} // namespace

void DockSkin_Load()
{
    for (int i = 0; i < 7; i++)
        if (!g_entries[i]) g_entries[i] = Resource_GetBitmap(&Resource_Manager, kNames[i]);
    if (int T = DockSkin_Width(DOCK_SKIN_CORNER)) Dock_SetTabBarHeight(T);
}

BITMAP* DockSkin_Bitmap(const char* name)
{
    RESOURCE_ENTRY* e = Entry(name);
    return e ? static_cast<BITMAP*>(e->data) : nullptr;
}

int DockSkin_Width(const char* name)
{
    BITMAP* b = DockSkin_Bitmap(name);
    return b ? b->width >> b->scaleShift : 0;
}
