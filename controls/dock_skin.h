// The dock's skin images, loaded when the class registers. The tab bar
// height T is the logical width of "api/dock_corner".
#pragma once

#include "render/gfx.h"

#define DOCK_SKIN_CORNER           "api/dock_corner"
#define DOCK_SKIN_LARGE_COLLAPSE   "api/dock_large_collapse"
#define DOCK_SKIN_LARGE_UNCOLLAPSE "api/dock_large_uncollapse"
#define DOCK_SKIN_GRID             "api/grid2x2"
#define DOCK_SKIN_LARGE_TOPCORNER  "api/dock_large_topcorner"
#define DOCK_SKIN_TOPCORNER        "api/dock_topcorner"
#define DOCK_SKIN_CORNER_OFF       "api/dock_corner_off"

// The tab titles' colours: over "api/dock_corner" (the visible tab) and
// "api/dock_corner_off" (the others); a large dock's titles over its
// "api/dock_large_topcorner", the visible one of several over a plain fill.
constexpr COLOR DOCK_TITLE_SHOWN = 0x3B6F31;
constexpr COLOR DOCK_TITLE_HIDDEN = 0x292929;
constexpr COLOR DOCK_LARGE_TITLE = 0;
constexpr COLOR DOCK_LARGE_SHOWN_FILL = 0x404040;

// Loads the seven images (missing ones draw nothing); T from the corner.
void DockSkin_Load();
// The loaded image of that name, null when missing.
BITMAP* DockSkin_Bitmap(const char* name);
// Its logical width (pixels >> scale shift), 0 when missing.
int DockSkin_Width(const char* name);
