// The MultiSlider's two pages: orientation, labels, sliders, gradient and
// colours with their brightness; grid, capture, string physics and its
// expressions.
#include "editor/inspector/inspector.h"
#include "objects/multislider.h"

namespace {

// Tag that lets Inspector_ShowRow find the Color row after it is built.
constexpr u32 COLOR_ROW = 0x02C1D77C;
// Border colours for the light row and for the three physics expression rows.
constexpr u32 LIGHT_BORDER = 0x808050, PHYSICS_BORDER = 0x807070;

} // namespace

// The object is looked up by class name, and the page does nothing when the handle is not a
// MultiSlider.
int MultiSlider_UpdatePropertiesInspector(WINDOW* frame, EditorWindowHandle* handle, int create)
{
    MULTISLIDER* o = Inspector_ObjectOf<MULTISLIDER>(handle, "MultiSlider");
    if (!o) return 1;
    const char* const texts[] = {"Horizontal", "Bipolar",    "Label", "Slider",
                                 "Gradient",   "Multicolor", "Color", "light ="};
    const INSPECTOR_ROW rows[] = {
        Row_Flag("hori", "Horizontal", "Horizontal left-to-right MultiSlider", "horizontal", &o->horizontal),
        Row_Flag("bipo", "Bipolar", nullptr, "bipolar", &o->bipolar),
        Row_Flag("jlab", "Label", "Display object name", "label", &o->label),
        Row_Int("Slider", "jnbr", "Sliders in the object \x06(1..64)", "nbr", &o->nbr, 1, MULTISLIDER_MAX),
        Row_Flag("grad", "Gradient", nullptr, "gradient", &o->gradient),
        Row_Flag("mulc", "Multicolor", nullptr, "multicolor", &o->multicolor),
        Row_Color("Color", "rgb0", "Color of the object", &o->color, &o->drawColor, 0, 1).row(COLOR_ROW),
        Row_Expression("light =", "ligh", "Brightness of the object \x06(-2..2)", &o->light, LIGHT_BORDER),
    };
    Inspector_RowPage(frame, create, texts, 8, rows, 8, o);
    // With multicolor on, the single Color row is hidden. The check runs on every update, so
    // toggling Multicolor takes effect at once.
    Inspector_ShowRow(frame, COLOR_ROW, o->multicolor == 0);
    return 1;
}

int MultiSlider_UpdateBehaviorInspector(WINDOW* frame, EditorWindowHandle* handle, int create)
{
    MULTISLIDER* o = Inspector_ObjectOf<MULTISLIDER>(handle, "MultiSlider");
    if (!o) return 1;
    // The XXXX padding makes the measured grid label wider than the one shown, which leaves room
    // for the grid row's extra controls.
    const char* const texts[] = {"grid = XXXX", "Capture", "Physic", "tension =", "friction =", "height ="};
    const INSPECTOR_ROW rows[] = {
        Row_Custom([&](StackBuilder& b, const INSPECTOR_METRICS& m) {
            // The grid row creates a checkbox jgro and a step field jgrv, which are refreshed by
            // hand below.
            Inspector_GridRow(b, m, "grid =", &o->grid, &o->grid_steps, o);
        }),
        Row_Flag("jcap", "Capture", nullptr, "capture", &o->capture).choice(),
        Row_Flag("jph2", "Physic", "Emulate string physics", "physic", &o->physic),
        Row_Expression("tension =", "jten", "Physics only : Tension of string \x06(0..1)", &o->tension, PHYSICS_BORDER),
        Row_Expression("friction =", "jfri", "Mass-Spring only : Friction of the environment \x06(0..1)", &o->friction,
                       PHYSICS_BORDER),
        Row_Expression("height =", "jhei", "Physics only : Position of equilibrium state \x06(0..1)", &o->height,
                       PHYSICS_BORDER),
    };
    Inspector_RowPage(frame, create, texts, 6, rows, 6, o);
    // Only bit 0 of grid drives the checkbox.
    Inspector_CheckById(frame, FOURCC("jgro"), o->grid & 1);
    Inspector_SetIntById(frame, FOURCC("jgrv"), o->grid_steps);
    return 1;
}
