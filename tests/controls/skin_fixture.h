// Stand-in skin images for the control tests: every name the lists, trees
// and docks load, as bitmap headers in the resource manager's memory source
// (20 x 16, so the dock's tab bar is 20 high). Added before any control
// test that registers the control classes (once per process; entries
// looked up earlier are reloaded).
#pragma once

#include "controls/skin_images.h"
#include "render/resources/resource_manager.h"

inline void AddSkinImages()
{
    static BITMAP images[32];
    static bool added = false;
    if (added) return;
    added = true;
    for (int i = 0; i < SkinImages_Count && i < 32; i++) {
        images[i].width = 20;
        images[i].height = 16;
        Resource_AddMemoryBitmap(&Resource_Manager, Skin_ListTreeDockImages[i].name, &images[i]);
    }
    // Entries asked for before (still missing) pick the images up.
    Resource_ReloadAll(&Resource_Manager);
}
