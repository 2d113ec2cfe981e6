/*
 * Preloads the dock's skin images into the shared skin image cache and sets the dock's tab bar
 * height from the corner image's logical width.
 */
#include "controls/dock_skin.h"

#include "controls/dock_area.h"
#include "controls/skin_images.h"

void DockSkin_Load()
{
    for (const char* name : {DOCK_SKIN_CORNER, DOCK_SKIN_LARGE_COLLAPSE, DOCK_SKIN_LARGE_UNCOLLAPSE, DOCK_SKIN_GRID,
                             DOCK_SKIN_LARGE_TOPCORNER, DOCK_SKIN_TOPCORNER, DOCK_SKIN_CORNER_OFF})
        SkinImage_Get(name);
    // A missing corner measures 0, which leaves the tab bar height as it was.
    if (int T = DockSkin_Width(DOCK_SKIN_CORNER)) Dock_SetTabBarHeight(T);
}

BITMAP* DockSkin_Bitmap(const char* name) { return SkinImage_Get(name); }

int DockSkin_Width(const char* name) { return SkinImage_Width(name); }
