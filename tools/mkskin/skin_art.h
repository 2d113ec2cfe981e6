// The drawings of the skin images, by resource name.
#pragma once

#include "tools/mkskin/skin_canvas.h"

// Paints the image of that name into a canvas of its size; 0 for a name
// that has no drawing.
int SkinArt_Draw(const char* name, SKIN_CANVAS* canvas);
// The same for the toolkit's control images ("api/...").
int SkinArt_DrawControl(const char* name, SKIN_CANVAS* canvas);
// The pictogram of that name ("square", "wavesine" ...) in a box of size x size.
SKIN_SHAPE SkinArt_Pictogram(const char* name, float size);

// The editor plug-in's images ("tavikplugin/..."), drawn by SkinArt_DrawPlugin.
struct SKIN_PLUGIN_IMAGE {
    const char* name;
    unsigned short width, height;
};
extern const SKIN_PLUGIN_IMAGE Skin_PluginImages[];
extern const int Skin_PluginImageCount;
int SkinArt_DrawPlugin(const char* name, SKIN_CANVAS* canvas);
