// Skin images of the lists, trees and docks ("api/..."), drawn by the skin
// tool at 1x and @2x, and their lookup. An image is fetched once and kept.
#pragma once

#include "render/gfx.h"

#define SKIN_ARROW_RIGHT   "api/arrow_right"
#define SKIN_ARROW_DOWN    "api/arrow_down"
#define SKIN_TREECHECK_ON  "api/treecheck_on"
#define SKIN_TREECHECK_OFF "api/treecheck_off"

// Every name this header and dock_skin.h list, for the skin tool.
extern const char* const SkinImages_Names[];
extern const int SkinImages_Count;

// The bitmap of a skin image, null while it is missing.
BITMAP* SkinImage_Get(const char* name);
// Its logical width (pixels >> scale shift), 0 when missing.
int SkinImage_Width(const char* name);
