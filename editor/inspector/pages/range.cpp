// The Range's two pages: orientation, label, colour and brightness; grid,
// capture, string physics and its expressions.
#include "controls/text_field.h"
#include "editor/inspector/inspector.h"
#include "objects/range.h"

namespace {

constexpr u32 EXPRESSION_BORDER = 0x807070;
constexpr u32 LIGHT_BORDER = 0x808050;

// The class name is checked before the static_cast, so a null handle or a window of another class
// yields nullptr rather than a wrong pointer.
RANGE* RangeOf(EditorWindowHandle* handle)
{
    return handle && Inspector_IsClass(handle->window, "Range") ? static_cast<RANGE*>(handle->window) : nullptr;
}

} // namespace

// Unlike the row-table pages, this page places its widgets by hand with a StackBuilder. The
// widgets are built only when create is set, while the values after the if block are refilled on
// every call. A new control therefore needs both a build step and a refill step.
int Range_UpdatePropertiesInspector(WINDOW* frame, EditorWindowHandle* handle, int create)
{
    RANGE* g = RangeOf(handle);
    if (!g) return 1;
    EDITOR_DOCUMENT* d = &Editor_Document;
    if (create) {
        // The XXX padding widens the measured label column beyond the visible labels.
        const char* texts[] = {"Horizontal XXX", "Label XXX", "Color", "light ="};
        INSPECTOR_METRICS m = Inspector_Metrics(texts, 4);
        StackBuilder b = StackBuilder::vertical(frame, 0, Inspector_StackLayout());
        Inspector_CheckboxRow(b, m, "hori", "Horizontal", "Horizontal left-to-right Range", [&](WINDOW* w) {
            // The 1 is the mask of the label's flag bit, which matches the & 1 tests used when
            // refreshing.
            Inspector_BindFlag(d, w, "horizontal", Inspector_Word(&g->horizontal), 1, g);
        });
        Inspector_CheckboxRow(b, m, "jlab", "Label", "Display object name",
                              [&](WINDOW* w) { Inspector_BindFlag(d, w, "label", Inspector_Word(&g->label), 1, g); });
        Inspector_ColorRow(b, m, "Color", "rgb0", "Color of the object", &g->color,
                           reinterpret_cast<i32*>(&g->drawColor), 0, 1, g);
        Inspector_ExpressionRow(b, m, "light =", "ligh", &g->light, "Brightness of the object \x06(-2..2)",
                                LIGHT_BORDER);
        // The scroll height is the stacked rows' total plus a 16-pixel margin.
        Window_SetScrollSize(frame, 0, b.totalSize() + 16);
    }
    // Only bit 0 of horizontal and of label drives the checkboxes.
    Inspector_CheckById(frame, FOURCC("hori"), g->horizontal & 1);
    Inspector_CheckById(frame, FOURCC("jlab"), g->label & 1);
    Inspector_SetColorById(frame, FOURCC("rgb0"), g->color);
    Inspector_FillExpressionField(Window_FindById(frame, FOURCC("ligh")), &g->light);
    return 1;
}

int Range_UpdateBehaviorInspector(WINDOW* frame, EditorWindowHandle* handle, int create)
{
    RANGE* g = RangeOf(handle);
    if (!g) return 1;
    EDITOR_DOCUMENT* d = &Editor_Document;
    if (create) {
        const char* texts[] = {"grid = XXX", "Capture XXX",  "Physic XXX",   "tension =",
                               "friction =", "min_height =", "max_height =", "drag ="};
        INSPECTOR_METRICS m = Inspector_Metrics(texts, 8);
        StackBuilder b = StackBuilder::vertical(frame, 0, Inspector_StackLayout());
        // The 48 is the grid step field's width, the same as GRID_FIELD_WIDTH on the StepSlider
        // page.
        Inspector_GridRow(b, m, "grid =", &g->grid, &g->grid_steps, g, 48);
        Inspector_CheckboxRow(b, m, "jcap", "Capture", nullptr, [&](WINDOW* w) {
            Inspector_BindFlag(d, w, "capture", Inspector_Word(&g->capture), 1, g);
        });
        Inspector_CheckboxRow(b, m, "jph2", "Physic", "Emulate string physics",
                              [&](WINDOW* w) { Inspector_BindFlag(d, w, "physic", Inspector_Word(&g->physic), 1, g); });
        Inspector_ExpressionRow(b, m, "tension =", "jten", &g->tension, "Physics only : Tension of string \x06(0..1)",
                                EXPRESSION_BORDER);
        Inspector_ExpressionRow(b, m, "friction =", "jfri", &g->friction,
                                "Mass-Spring only : Friction of the environment \x06(0..1)", EXPRESSION_BORDER);
        Inspector_ExpressionRow(b, m, "min_height =", "jhei", &g->min_height,
                                "Physics only : Position of minimum equilibrium state \x06(0..1)", EXPRESSION_BORDER);
        Inspector_ExpressionRow(b, m, "max_height =", "jhej", &g->max_height,
                                "Physics only : Position of maximum equilibrium state \x06(0..1)", EXPRESSION_BORDER);
        Inspector_ExpressionRow(b, m, "drag =", "drag", &g->drag, "Cursor drags min and max if not null",
                                EXPRESSION_BORDER);
        Window_SetScrollSize(frame, 0, b.totalSize() + 16);
    }
    // GridRow creates jgro and jgrv, so both are refreshed here from grid bit 0 and grid_steps.
    Inspector_CheckById(frame, FOURCC("jgro"), g->grid & 1);
    Inspector_SetIntById(frame, FOURCC("jgrv"), g->grid_steps);
    Inspector_CheckById(frame, FOURCC("jcap"), g->capture & 1);
    // The choice hint is refreshed after the checkbox, so the hint follows the capture state just
    // set.
    Inspector_UpdateChoiceHint(Window_FindById(frame, FOURCC("jcap")));
    Inspector_CheckById(frame, FOURCC("jph2"), g->physic & 1);
    Inspector_FillExpressionField(Window_FindById(frame, FOURCC("jten")), &g->tension);
    Inspector_FillExpressionField(Window_FindById(frame, FOURCC("jfri")), &g->friction);
    // min_height uses the id jhei, which the MultiSlider page uses for height, and max_height uses
    // jhej.
    Inspector_FillExpressionField(Window_FindById(frame, FOURCC("jhei")), &g->min_height);
    Inspector_FillExpressionField(Window_FindById(frame, FOURCC("jhej")), &g->max_height);
    Inspector_FillExpressionField(Window_FindById(frame, FOURCC("drag")), &g->drag);
    return 1;
}
