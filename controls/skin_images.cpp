#include "controls/skin_images.h"

#include <cstring>

#include "controls/dock_skin.h"
#include "render/resources/resource_manager.h"

const char* const SkinImages_Names[] = {
    SKIN_ARROW_RIGHT,          SKIN_ARROW_DOWN,          SKIN_TREECHECK_ON,          SKIN_TREECHECK_OFF,
    DOCK_SKIN_CORNER,          DOCK_SKIN_LARGE_COLLAPSE, DOCK_SKIN_LARGE_UNCOLLAPSE, DOCK_SKIN_GRID,
    DOCK_SKIN_LARGE_TOPCORNER, DOCK_SKIN_TOPCORNER,      DOCK_SKIN_CORNER_OFF,
};
const int SkinImages_Count = int(sizeof(SkinImages_Names) / sizeof(SkinImages_Names[0]));

namespace {
RESOURCE_ENTRY* g_entries[sizeof(SkinImages_Names) / sizeof(SkinImages_Names[0])];
}

BITMAP* SkinImage_Get(const char* name)
{
    for (int i = 0; i < SkinImages_Count; i++) {
        if (std::strcmp(SkinImages_Names[i], name) != 0) continue;
        if (!g_entries[i]) g_entries[i] = Resource_GetBitmap(&Resource_Manager, name);
        return g_entries[i] ? static_cast<BITMAP*>(g_entries[i]->data) : nullptr;
    }
    return nullptr;
}

int SkinImage_Width(const char* name)
{
    BITMAP* b = SkinImage_Get(name);
    return b ? b->width >> b->scaleShift : 0;
}
