// Skin images of the lists, trees and docks ("api/..."), drawn by the skin
// tool at 1x and @2x, and their lookup. An image is fetched once and kept.
#pragma once

#include "controls/skin_names.h"
#include "render/gfx.h"

#define SKIN_ARROW_RIGHT   "api/arrow_right"
#define SKIN_ARROW_DOWN    "api/arrow_down"
#define SKIN_TREECHECK_ON  "api/treecheck_on"
#define SKIN_TREECHECK_OFF "api/treecheck_off"

// Every image of the lists, trees and docks with its logical size, as the
// skin tool draws them (the dock's tab bar is as high as "api/dock_corner"
// is wide).
inline constexpr CONTROL_SKIN_IMAGE Skin_ListTreeDockImages[] = {
    {"api/arrow_right", 10, 10},           {"api/arrow_down", 10, 10},     {"api/treecheck_on", 12, 12},
    {"api/treecheck_off", 12, 12},         {"api/dock_corner", 20, 20},    {"api/dock_large_collapse", 12, 12},
    {"api/dock_large_uncollapse", 12, 12}, {"api/grid2x2", 4, 4},          {"api/dock_large_topcorner", 8, 8},
    {"api/dock_topcorner", 8, 20},         {"api/dock_corner_off", 8, 20},
};
inline constexpr int SkinImages_Count = int(sizeof(Skin_ListTreeDockImages) / sizeof(Skin_ListTreeDockImages[0]));

// The bitmap of a skin image, null while it is missing.
BITMAP* SkinImage_Get(const char* name);
// Its logical width (pixels >> scale shift), 0 when missing.
int SkinImage_Width(const char* name);
// Lets every fetched image go, missing ones too: the next lookup fetches it
// again from the resource folders of that time (a registration again).
void SkinImages_Release();
