// The drawings of the product plug-in's images ("tavikplugin/...").
#pragma once

#include "tools/mkskin/skin_canvas.h"

struct ICON_SIZE {
    int width, height;
};

// The logical size of the image: 24 x 24 for the buttons, 32 x 32 for the
// creation palette, 16 x 16 for the rest.
ICON_SIZE IconArt_Size(const char* name);
// Paints the image into a canvas of its size; 0 for a name without a drawing.
int IconArt_Draw(const char* name, SKIN_CANVAS* canvas);
