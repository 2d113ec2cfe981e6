// The Gesture's two pages, laid out by hand from the line height h of the
// default font, every control h + 5 pixels high: transparency and colour;
// the constraint with its four boundaries, acceleration and per-axis speed.
#include <cfloat>

#include "controls/checkbox.h"
#include "controls/rgb_color.h"
#include "editor/inspector/inspector.h"
#include "objects/gesture.h"
#include "render/bitmap_font.h"
#include "render/gfx.h"
#include "render/resources/resource_manager.h"
#include "windows/hint.h"

namespace {

// One control: its place is x, y0 + yh·h, and its width (0: square, h + 5).
struct PLACED {
    const char* className;
    const char* text;
    const char* id;
    i32 x, yh, y0, width;
};

// Asks the graphics driver for the default font's line height. It returns 0 when there is no
// default font or its data is null, and then every control is 5 pixels high and sits at its y0
// offset alone.
i32 LineHeight()
{
    RESOURCE_ENTRY* font = Window_GetDefaultFont();
    auto* bf = font ? static_cast<const BITMAPFONT*>(font->data) : nullptr;
    return bf ? Font_GetLineHeight(&Gfx_Driver, bf) : 0;
}

// Example with h = 14: the first Bounds entry lands at x 116, y 10 + 0·14 = 10, and is 50 wide and
// 19 high. A width of 0 gives a 19 by 19 square. A null id gives window id 0.
WINDOW* Place(WINDOW* frame, const PLACED& p, i32 h, const WINDOW_INIT& init)
{
    const i32 height = h + 5;
    return Window_Create(p.className, p.text, frame, p.id ? i32(Inspector_Id(p.id)) : 0, init,
                         Window_MakeLayout(p.x, p.y0 + p.yh * h, p.width ? p.width : height, height, 0));
}

// The four boundary fields share one row, 50 pixels apart and 50 wide each. Entry i binds
// boundaries[i], so minx, maxx, miny, maxy is also the order of the array.
const PLACED Bounds[] = {
    {"TEXTFIELD", "", "minx", 116, 0, 10, 50},
    {"TEXTFIELD", "", "maxx", 166, 0, 10, 50},
    {"TEXTFIELD", "", "miny", 216, 0, 10, 50},
    {"TEXTFIELD", "", "maxy", 266, 0, 10, 50},
};

// The static buffer is shared by every call. Values show with two decimals, so 1.5 reads "1.50".
// When no control has the id, the value is not shown.
void ShowFloat(WINDOW* frame, const char* id, float value)
{
    static cstring<32> scratch;
    scratch.Format("%.2f", double(value));
    if (WINDOW* w = Window_FindById(frame, Inspector_Id(id))) Window_SetTextString(w, &scratch);
}

} // namespace

// Controls are built only when create is nonzero; colour and transparency refresh on every call,
// and the function returns 1 in every path.
int Gesture_UpdatePropertiesInspector(WINDOW* frame, EditorWindowHandle* handle, int create)
{
    GESTURE* o = Inspector_ObjectOf<GESTURE>(handle, "Gesture");
    if (!o) return 1;
    if (create) {
        EDITOR_DOCUMENT* d = &Editor_Document;
        const i32 h = LineHeight();
        Place(frame, {"CHECKBOX", "Transparent", "jtra", 6, 0, 0, 100}, h, [&](WINDOW* w) {
            Window_SetHint(w, "See-through object");
            Inspector_BindTransparent(d, w, o);
        });
        Place(frame, {"STATIC", "Color", "colo", 6, 1, 6, 70}, h, {});
        // Width 0 makes the colour swatch square, h + 5 on each side.
        Place(frame, {"RGBCOLOR", "", "rgb0", 76, 1, 6, 0}, h, [&](WINDOW* w) {
            RGBColor_SetStyle(w, 3);
            Window_SetHint(w, "Color of the object");
            Inspector_BindIntPair(d, w, "color", &o->color, &o->activeColor, 0, 1, o);
        });
    }
    Inspector_SetColorById(frame, FOURCC("rgb0"), o->color);
    Inspector_CheckById(frame, FOURCC("jtra"), Window_IsTransparent(o));
    return 1;
}

int Gesture_UpdateBehaviorInspector(WINDOW* frame, EditorWindowHandle* handle, int create)
{
    GESTURE* o = Inspector_ObjectOf<GESTURE>(handle, "Gesture");
    if (!o) return 1;
    if (create) {
        EDITOR_DOCUMENT* d = &Editor_Document;
        const i32 h = LineHeight();
        Place(frame, {"CHECKBOX", "Constrained", "cons", 6, 0, 10, 100}, h,
              [&](WINDOW* w) { Inspector_BindFlag(d, w, "constrained", Inspector_Word(&o->constrained), 1, o); });
        for (int i = 0; i < 4; i++)
            Place(frame, Bounds[i], h, [&](WINDOW* w) {
                // Each field binds entry i of 4, bounded only by the float range.
                Inspector_BindFloat(d, w, "boundaries", o->boundaries, o, i, 4, -FLT_MAX, FLT_MAX);
            });
        Place(frame, {"STATIC", "Acceleration", nullptr, 6, 1, 16, 70}, h, {});
        // Acceleration is bound with the range 0 to 1.
        Place(frame, {"TEXTFIELD", "", "acce", 76, 1, 16, 70}, h,
              [&](WINDOW* w) { Inspector_BindFloat(d, w, "acceleration", &o->acceleration, o, 0, 1, 0, 1); });
        Place(frame, {"CHECKBOX", "Per-axis speed", "axis", 6, 2, 22, 120}, h,
              [&](WINDOW* w) { Inspector_BindFlag(d, w, "axis", Inspector_Word(&o->axis), 1, o); });
    }
    Inspector_CheckById(frame, FOURCC("cons"), o->constrained != 0);
    ShowFloat(frame, "acce", o->acceleration);
    for (int i = 0; i < 4; i++) {
        // Boundary fields are enabled only while Constrained is set. They change state only at a
        // refresh, not when the flag is edited.
        Window_Enable(Window_FindById(frame, Inspector_Id(Bounds[i].id)), o->constrained != 0);
        ShowFloat(frame, Bounds[i].id, o->boundaries[i]);
    }
    Inspector_CheckById(frame, FOURCC("axis"), o->axis != 0);
    return 1;
}
