// The editor plug-in's small images: the lock of a container's row, the
// item editor's delete, add, up and down buttons and the text decoration of
// the custom button's rows. 16 x 16 logical units, dark grey on transparent:
// they stand on the inspector's light faces and lists. mkskin writes the
// ones of Skin_PluginImages; mkicons draws the item editor's buttons with the
// rest of the plug-in's "icon_button_" images.
#include <cmath>
#include <cstring>

#include "tools/mkskin/skin_art.h"

const SKIN_PLUGIN_IMAGE Skin_PluginImages[] = {
    {"tavikplugin/locked", 16, 16},
    {"tavikplugin/unlock", 16, 16},
    {"tavikplugin/icon_text", 16, 16},
};
const int Skin_PluginImageCount = int(sizeof(Skin_PluginImages) / sizeof(Skin_PluginImages[0]));

namespace {

constexpr float INK = 0.15f;
constexpr float PI = 3.14159265f;

SKIN_SHAPE Padlock(bool open)
{
    SKIN_SHAPE body = Shape_Minus(Shape_RoundRect(3.0f, 7.0f, 13.0f, 15.0f, 1.5f), Shape_Circle(8.0f, 11.0f, 1.2f));
    // The shackle: an arch over the body, lifted and with one leg free when open.
    float lift = open ? 2.5f : 0.0f;
    SKIN_SHAPE arch = Shape_Arc(8.0f, 5.5f - lift, 3.2f, 1.6f, PI, 2.0f * PI);
    SKIN_SHAPE left = Shape_Rect(4.0f, 5.5f - lift, 5.6f, 7.0f);
    SKIN_SHAPE right = Shape_Rect(10.4f, 5.5f - lift, 12.0f, open ? 5.5f : 7.0f);
    SKIN_SHAPE shackle = Shape_Union(arch, Shape_Union(left, right));
    return Shape_Union(body, shackle);
}

} // namespace

int SkinArt_DrawPlugin(const char* name, SKIN_CANVAS* canvas)
{
    SKIN_SHAPE shape;
    if (!std::strcmp(name, "tavikplugin/locked"))
        shape = Padlock(false);
    else if (!std::strcmp(name, "tavikplugin/unlock"))
        shape = Padlock(true);
    else if (!std::strcmp(name, "tavikplugin/icon_button_minimize"))
        shape = Shape_RoundRect(3.0f, 7.0f, 13.0f, 9.0f, 0.8f);
    else if (!std::strcmp(name, "tavikplugin/icon_button_maximize"))
        shape =
            Shape_Union(Shape_RoundRect(3.0f, 7.0f, 13.0f, 9.0f, 0.8f), Shape_RoundRect(7.0f, 3.0f, 9.0f, 13.0f, 0.8f));
    else if (!std::strcmp(name, "tavikplugin/icon_button_up"))
        shape = Shape_Polygon({{8.0f, 4.0f}, {13.0f, 11.0f}, {3.0f, 11.0f}});
    else if (!std::strcmp(name, "tavikplugin/icon_button_down"))
        shape = Shape_Polygon({{3.0f, 5.0f}, {13.0f, 5.0f}, {8.0f, 12.0f}});
    else if (!std::strcmp(name, "tavikplugin/icon_text")) // a capital T over a line of text
        shape = Shape_Union(Shape_Union(Shape_Rect(3.0f, 2.5f, 13.0f, 4.5f), Shape_Rect(7.0f, 2.5f, 9.0f, 11.0f)),
                            Shape_Rect(2.0f, 12.5f, 14.0f, 13.5f));
    else
        return 0;
    Canvas_Fill(canvas, shape, INK, 1.0f);
    return 1;
}
