// The RingArea's two pages: label, style, image and colour; capture and the
// attraction, friction, speed and attractor expressions.
#include "editor/inspector/inspector.h"
#include "objects/ringarea.h"

namespace {

// Tag that lets Inspector_ShowRow find the Bitmap row after it is built.
constexpr u32 BITMAP_ROW = 0xBFE986BA;
constexpr u32 PHYSICS_BORDER = 0x807070;

} // namespace

// Style takes only 0 or 1 here, because Inspector_StyleItems(2) and the range 0..1 allow no more.
int RingArea_UpdatePropertiesInspector(WINDOW* frame, EditorWindowHandle* handle, int create)
{
    RINGAREA* o = Inspector_ObjectOf<RINGAREA>(handle, "RingArea");
    if (!o) return 1;
    const char* const texts[] = {"Label XXX", "Style", "Bitmap", "Color"};
    const INSPECTOR_ROW rows[] = {
        Row_Flag("jlab", "Label", "Display object name", "label", &o->label),
        Row_Combo("Style", "styl", nullptr, "style", &o->style, 0, 1, Inspector_StyleItems(2)),
        Row_Resource("Bitmap", "bitm", "bitmap", &o->bitmap).row(BITMAP_ROW),
        Row_Color("Color", "rgb0", "Color of the object", &o->color, &o->drawColor, 0, 1),
    };
    Inspector_RowPage(frame, create, texts, 4, rows, 4, o);
    // The Bitmap row shows only for style 1 and is rechecked on every update.
    Inspector_ShowRow(frame, BITMAP_ROW, o->style > 0);
    return 1;
}

int RingArea_UpdateBehaviorInspector(WINDOW* frame, EditorWindowHandle* handle, int create)
{
    RINGAREA* o = Inspector_ObjectOf<RINGAREA>(handle, "RingArea");
    if (!o) return 1;
    // The Capture row has no entry here, so there are five measured strings for six rows.
    const char* const texts[] = {"attraction =", "friction =", "speed =", "attraction_x =", "attraction_y ="};
    const INSPECTOR_PHYSICS_ROWS physics = Inspector_PhysicsRows(&o->attraction, &o->friction, &o->speed);
    const INSPECTOR_ROW rows[] = {
        Row_Flag("jcap", "Capture", nullptr, "capture", &o->capture).choice(),
        physics.attraction,
        physics.friction,
        physics.speed,
        Row_Expression("attraction_x =", "jatx", "X position of attractors \x06(0..1)", &o->attraction_x,
                       PHYSICS_BORDER),
        Row_Expression("attraction_y =", "jaty", "Y position of attractors \x06(0..1)", &o->attraction_y,
                       PHYSICS_BORDER),
    };
    // The row table fixes the order on screen: capture, the three physics rows, then the attractor
    // position.
    Inspector_RowPage(frame, create, texts, 5, rows, 6, o);
    return 1;
}
