// What the grid classes (Pads, Switches) share: the off and on images of
// styles 1 and 2, loaded by name when the names change, and the header strip
// height of the small label font.
#pragma once

#include "foundation/base.h"
#include "foundation/geometry.h"
#include "foundation/str.h"

struct BITMAP;
struct ENGINE;
struct RESOURCE_ENTRY;

struct GRID_IMAGES {
    cstring<256> loadedOff;
    cstring<256> loadedOn;
    RESOURCE_ENTRY* off = nullptr;
    RESOURCE_ENTRY* on = nullptr;
};

// Style 0 clears the names and releases both; styles 1 and 2 load an image
// whose wanted name differs from the loaded one.
void GridImages_Update(GRID_IMAGES* images, i32 style, const string* wantedOff, const string* wantedOn);
void GridImages_Release(GRID_IMAGES* images);
// The bitmap of an entry now; a bitmap of logical width or height 0 (one
// pixel at @2x) counts as missing, so that fitting never divides by zero.
BITMAP* GridImages_Bitmap(RESOURCE_ENTRY* entry);
// With label bit 0: the line height of the engine's small label font plus 4.
i32 Grid_HeaderHeight(ENGINE* engine, i32 label);
// The small label font's size (0 without one).
i32 Grid_SmallFontSize(ENGINE* engine);
// A colour between base and on by b / 256 per channel (alpha and blend bits of base).
COLOR Grid_Mix(COLOR base, COLOR on, i32 b);
