/*
 * Looks up the list, tree and dock skin images by name in Skin_ListTreeDockImages, fetches a
 * slot's bitmap from the resource manager on first use and keeps it until SkinImages_Release.
 */
#include "controls/skin_images.h"

#include <cstring>

#include "render/resources/resource_manager.h"

namespace {
RESOURCE_ENTRY* g_entries[SkinImages_Count];
}

BITMAP* SkinImage_Get(const char* name)
{
    for (int i = 0; i < SkinImages_Count; i++) {
        if (std::strcmp(Skin_ListTreeDockImages[i].name, name) != 0) continue;
        // A missing image leaves its slot null, so every later lookup asks the resource manager
        // again.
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

void SkinImages_Release()
{
    for (RESOURCE_ENTRY*& entry : g_entries) {
        if (entry) Resource_Release(&Resource_Manager, entry);
        entry = nullptr;
    }
}
