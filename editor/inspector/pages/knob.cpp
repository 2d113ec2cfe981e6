// The Knob's two pages: type, label, value display, unit, precision and the
// two colours; grid, cursor mode, control mode, physics and its expressions.
#include "controls/text_field.h"
#include "editor/inspector/inspector.h"
#include "objects/knob.h"

namespace {

// Border of the three physics expression rows.
constexpr u32 EXPRESSION_BORDER = 0x807070;
// Border of the value expression row on the Properties page.
constexpr u32 VALUE_BORDER = 0x648064;

// Yields the handle's window as a KNOB only when the handle is non-null and the window's class is
// "Knob"; otherwise nullptr, and both pages return 1 at once.
KNOB* KnobOf(EditorWindowHandle* handle)
{
    return handle && Inspector_IsClass(handle->window, "Knob") ? static_cast<KNOB*>(handle->window) : nullptr;
}

// Fills the combo with the n texts and their data before running bind, so the binding starts on a
// filled list. flexible(1) lets the combo take the row's spare width.
void Combo(StackBuilder& r, const char* id, const char* const* texts, const i64* values, int n,
           const std::function<void(WINDOW*)>& bind)
{
    r.combo(i32(Inspector_Id(id)), [&](WINDOW* w) {
         Inspector_AddComboItems(w, texts, values, n);
         bind(w);
     }).flexible(1);
}

} // namespace

// Builds the controls when create is nonzero, then refreshes them from the knob's fields on every
// call. It returns 1 in every path.
int Knob_UpdatePropertiesInspector(WINDOW* frame, EditorWindowHandle* handle, int create)
{
    KNOB* k = KnobOf(handle);
    if (!k) return 1;
    EDITOR_DOCUMENT* d = &Editor_Document;
    // drawnColor is viewed as i32 entries and shared by both colour rows: background at index 0,
    // foreground at 1.
    i32* live = reinterpret_cast<i32*>(k->drawnColor);
    if (create) {
        // The seven sample strings size the label column, and the count 7 passed next must match.
        const char* texts[] = {"Type", "Label XXX", "value = XXX", "Unit", "Precision", "Background", "Foreground"};
        INSPECTOR_METRICS m = Inspector_Metrics(texts, 7);
        StackBuilder b = StackBuilder::vertical(frame, 0, Inspector_StackLayout());
        Inspector_LabelRow(b, m, "Type", [&](StackBuilder& r) {
            const char* t[] = {"Standard", "Bipolar", "Endless"};
            const i64 v[] = {0, 1, 2};
            // The range 0..2 matches the data of the three type items, and the refresh selects the
            // item whose data equals k->type.
            Combo(r, "type", t, v, 3, [&](WINDOW* w) { Inspector_BindInt(d, w, "type", &k->type, 0, 2, k, 0, 1); });
        });
        Inspector_CheckboxRow(b, m, "jlab", "Label", "Display object name",
                              [&](WINDOW* w) { Inspector_BindFlag(d, w, "label", Inspector_Word(&k->label), 1, k); });
        // The refresh finds this row's checkbox as jsva and its expression field as jval.
        Inspector_ValueRow(b, m, "value =", "Numeric expression to be displayed above object", nullptr, &k->value,
                           &k->valueVar, VALUE_BORDER, k);
        Inspector_UnitRow(b, m, &k->unit, k);
        Inspector_PrecisionRow(b, m, &k->precision, k);
        // Both colour rows share k->color and live, and the two numbers pick entry 0 or 1 of 2.
        // The refresh reads color[0] into rgb0 and color[1] into rgb1.
        Inspector_ColorRow(b, m, "Background", "rgb0", "Background color", k->color, live, 0, 2, k);
        Inspector_ColorRow(b, m, "Foreground", "rgb1", "Foreground color", k->color, live, 1, 2, k);
        Window_SetScrollSize(frame, 0, b.totalSize() + 16);
    }
    // Everything from here runs on every call; the ids must match those given at creation.
    Inspector_CheckById(frame, FOURCC("jlab"), k->label & 1);
    Inspector_CheckById(frame, FOURCC("jsva"), k->value & 1);
    Inspector_FillExpressionField(Window_FindById(frame, FOURCC("jval")), &k->valueVar);
    Inspector_SelectComboData(Window_FindById(frame, FOURCC("type")), k->type);
    Inspector_SetTextById(frame, FOURCC("juni"), k->unit.text);
    Inspector_SetIntById(frame, FOURCC("jprc"), k->precision);
    Inspector_SetColorById(frame, FOURCC("rgb0"), k->color[0]);
    Inspector_SetColorById(frame, FOURCC("rgb1"), k->color[1]);
    return 1;
}

// Same create-then-refresh pattern for grid, cursor mode, control mode, physics and the three
// expressions.
int Knob_UpdateBehaviorInspector(WINDOW* frame, EditorWindowHandle* handle, int create)
{
    KNOB* k = KnobOf(handle);
    if (!k) return 1;
    EDITOR_DOCUMENT* d = &Editor_Document;
    if (create) {
        const char* texts[] = {"grid = XXX",   "Cursor Mode", "Control", "Physics",
                               "attraction =", "friction =",  "speed ="};
        INSPECTOR_METRICS m = Inspector_Metrics(texts, 7);
        StackBuilder b = StackBuilder::vertical(frame, 0, Inspector_StackLayout());
        Inspector_GridRow(b, m, "grid =", &k->grid, &k->grid_steps, k);
        Inspector_LabelRow(
            b, m, "Cursor Mode",
            [&](StackBuilder& r) {
                // Only three cursor modes are offered here, bound 0..2, where the Fader page
                // offers five.
                const char* t[] = {"Limited", "Barycentric", "Get Newer"};
                const i64 v[] = {0, 1, 2};
                Combo(r, "jcur", t, v, 3,
                      [&](WINDOW* w) { Inspector_BindInt(d, w, "cursor", &k->cursor, 0, 2, k, 0, 1); });
            },
            FOURCC("jcus"));
        // Only bit 0 of the mode word is the control mode; the knob reads its
        // bit value 2 as the old form of the Endless type. The row writes the
        // mode as 0 or 1, so "Linear" on a word of 3 writes 0, not 2.
        Inspector_LabelRow(
            b, m, "Control",
            [&](StackBuilder& r) {
                const char* t[] = {"Polar", "Linear"};
                // The item data, not the position, carries the mode: Polar, listed first, stores
                // 1, and Linear stores 0.
                const i64 v[] = {1, 0};
                Combo(r, "mode", t, v, 2, [&](WINDOW* w) { Inspector_BindInt(d, w, "mode", &k->mode, 0, 1, k, 0, 1); });
            },
            FOURCC("rmod"));
        Inspector_LabelRow(
            b, m, "Physics",
            [&](StackBuilder& r) {
                const char* t[] = {"None", "Interpolate", "Mass-Spring"};
                const i64 v[] = {0, 1, 2};
                Combo(r, "jphy", t, v, 3,
                      [&](WINDOW* w) { Inspector_BindInt(d, w, "physic", &k->physic, 0, 2, k, 0, 1); });
            },
            FOURCC("jphz"));
        // The ranges in these hints are display text only; nothing in these calls bounds the
        // expressions.
        Inspector_ExpressionRow(b, m, "attraction =", "jatr", &k->attraction,
                                "Attraction force imposed by cursors \x06(0..1)", EXPRESSION_BORDER);
        Inspector_ExpressionRow(b, m, "friction =", "jfri", &k->friction,
                                "Mass-Spring only : Friction of the environment \x06(0..1)", EXPRESSION_BORDER);
        Inspector_ExpressionRow(b, m, "speed =", "jspe", &k->speed, "Mass-Spring only : Speed multiplier \x06(-5..5)",
                                EXPRESSION_BORDER);
        Window_SetScrollSize(frame, 0, b.totalSize() + 16);
    }
    // jgro and jgrv are the grid row's checkbox and step count.
    Inspector_CheckById(frame, FOURCC("jgro"), k->grid & 1);
    Inspector_SetIntById(frame, FOURCC("jgrv"), k->grid_steps);
    Inspector_SelectComboData(Window_FindById(frame, FOURCC("jcur")), k->cursor);
    Inspector_UpdateChoiceHint(Window_FindById(frame, FOURCC("jcur")));
    // Selecting by mode & 1 keeps bit value 2 out of the match. A word of 3 selects Polar (data
    // 1), and a word of 2 selects Linear (data 0).
    Inspector_SelectComboData(Window_FindById(frame, FOURCC("mode")), k->mode & 1);
    Inspector_UpdateChoiceHint(Window_FindById(frame, FOURCC("mode")));
    Inspector_SelectComboData(Window_FindById(frame, FOURCC("jphy")), k->physic);
    Inspector_UpdateChoiceHint(Window_FindById(frame, FOURCC("jphy")));
    Inspector_FillExpressionField(Window_FindById(frame, FOURCC("jatr")), &k->attraction);
    Inspector_FillExpressionField(Window_FindById(frame, FOURCC("jfri")), &k->friction);
    Inspector_FillExpressionField(Window_FindById(frame, FOURCC("jspe")), &k->speed);
    return 1;
}
