// The Fader's two pages: label, value display, unit, precision and colour;
// grid, capture, cursor mode, physics and the physics expressions.
#include "controls/text_field.h"
#include "editor/inspector/inspector.h"
#include "objects/fader.h"

namespace {

// Border passed to each of the three physics expression rows on the Behavior page; the Knob file
// keeps its own constant of the same value.
constexpr u32 EXPRESSION_BORDER = 0x807070;

// Yields the handle's window as a FADER only when the handle is non-null and the window's class is
// "Fader". Otherwise it yields nullptr, and both pages then return 1 without touching the frame.
FADER* FaderOf(EditorWindowHandle* handle)
{
    return handle && Inspector_IsClass(handle->window, "Fader") ? static_cast<FADER*>(handle->window) : nullptr;
}

} // namespace

// Builds the controls only when create is nonzero, then on every call copies the fader's fields
// into them by id. One call therefore both creates and refreshes the page, and it returns 1 in
// every path.
int Fader_UpdatePropertiesInspector(WINDOW* frame, EditorWindowHandle* handle, int create)
{
    FADER* f = FaderOf(handle);
    if (!f) return 1;
    EDITOR_DOCUMENT* d = &Editor_Document;
    if (create) {
        // The metrics are measured from these sample strings, not from the row labels, and the
        // count 4 passed next must match the array's length.
        const char* texts[] = {"Value XXXX", "Unit", "Precision", "Color"};
        INSPECTOR_METRICS m = Inspector_Metrics(texts, 4);
        StackBuilder b = StackBuilder::vertical(frame, 0, Inspector_StackLayout());
        // The binding flips the lowest bit (mask 1) of the label word through the document d, and
        // the refresh reads the same bit back with label & 1.
        b.checkbox(i32(FOURCC("jlab")), "Label",
                   [&](WINDOW* w) { Inspector_BindFlag(d, w, "label", Inspector_Word(&f->label), 1, f); })
            .hint("Display object name")
            .fixed(m.rowHeight);
        Inspector_ValueRow(b, m, "Value", nullptr, "Numeric expression to be displayed above object", &f->value,
                           &f->valueVar, 0, f);
        Inspector_UnitRow(b, m, &f->unit, f);
        Inspector_PrecisionRow(b, m, &f->precision, f);
        // The last two numbers pick entry 0 of a count of 1. The Knob passes 0 and 1 of 2 for its
        // two-entry colour array.
        Inspector_ColorRow(b, m, "Color", "rgb0", "Color of the object", &f->color,
                           reinterpret_cast<i32*>(&f->drawColor), 0, 1, f);
        // The scroll height is set once, at creation: the stacked rows' total plus 16 pixels.
        Window_SetScrollSize(frame, 0, b.totalSize() + 16);
    }
    // Everything from here runs on every call, after creation too. Each control is found by its
    // id, so jsva, jval, jprc and juni must stay the ids of the value, unit and precision rows
    // built above.
    Inspector_CheckById(frame, FOURCC("jlab"), f->label & 1);
    Inspector_CheckById(frame, FOURCC("jsva"), f->value & 1);
    Inspector_FillExpressionField(Window_FindById(frame, FOURCC("jval")), &f->valueVar);
    Inspector_SetIntById(frame, FOURCC("jprc"), f->precision);
    Inspector_SetTextById(frame, FOURCC("juni"), f->unit.text);
    Inspector_SetColorById(frame, FOURCC("rgb0"), f->color);
    return 1;
}

// Same create-then-refresh pattern as the Properties page, here for grid, capture, cursor mode,
// physics and the three expressions. It returns 1 in every path.
int Fader_UpdateBehaviorInspector(WINDOW* frame, EditorWindowHandle* handle, int create)
{
    FADER* f = FaderOf(handle);
    if (!f) return 1;
    EDITOR_DOCUMENT* d = &Editor_Document;
    if (create) {
        const char* texts[] = {"Grid XXXX", "Cursor Mode", "Physics", "Attraction", "Friction", "Speed"};
        INSPECTOR_METRICS m = Inspector_Metrics(texts, 6);
        StackBuilder b = StackBuilder::vertical(frame, 0, Inspector_StackLayout());
        Inspector_GridRow(b, m, "Grid", &f->grid, &f->grid_steps, f);
        b.checkbox(i32(FOURCC("jcap")), "Capture", [&](WINDOW* w) {
             Inspector_BindFlag(d, w, "capture", Inspector_Word(&f->capture), 1, f);
         }).fixed(m.rowHeight);
        Inspector_LabelRow(b, m, "Cursor Mode", [&](StackBuilder& r) {
            r.combo(i32(FOURCC("jcur")), [&](WINDOW* w) {
                 const char* t[] = {"Limited", "Barycentric", "Get Newer", "Cap only", "Relative"};
                 // The item data equals the position, and the binding's range 0..4 covers all five
                 // items. The refresh selects by matching f->cursor against this data.
                 const i64 v[] = {0, 1, 2, 3, 4};
                 Inspector_AddComboItems(w, t, v, 5);
                 Inspector_BindInt(d, w, "cursor", &f->cursor, 0, 4, f, 0, 1);
             }).flexible(1);
        });
        Inspector_LabelRow(b, m, "Physics", [&](StackBuilder& r) {
            r.combo(i32(FOURCC("jphy")), [&](WINDOW* w) {
                 const char* t[] = {"None", "Interpolate", "Mass-Spring"};
                 const i64 v[] = {0, 1, 2};
                 Inspector_AddComboItems(w, t, v, 3);
                 Inspector_BindInt(d, w, "physic", &f->physic, 0, 2, f, 0, 1);
             }).flexible(1);
        });
        Inspector_ExpressionRow(b, m, "Attraction", "jatr", &f->attraction, nullptr, EXPRESSION_BORDER);
        Inspector_ExpressionRow(b, m, "Friction", "jfri", &f->friction, nullptr, EXPRESSION_BORDER);
        Inspector_ExpressionRow(b, m, "Speed", "jspe", &f->speed, nullptr, EXPRESSION_BORDER);
        Window_SetScrollSize(frame, 0, b.totalSize() + 16);
    }
    // jgro and jgrv are the grid row's checkbox and its step count.
    Inspector_CheckById(frame, FOURCC("jgro"), f->grid & 1);
    Inspector_SetIntById(frame, FOURCC("jgrv"), f->grid_steps);
    Inspector_CheckById(frame, FOURCC("jcap"), f->capture & 1);
    // Each choice control has its hint refreshed after its state is set, the capture checkbox
    // included.
    Inspector_UpdateChoiceHint(Window_FindById(frame, FOURCC("jcap")));
    Inspector_SelectComboData(Window_FindById(frame, FOURCC("jcur")), f->cursor);
    Inspector_UpdateChoiceHint(Window_FindById(frame, FOURCC("jcur")));
    Inspector_SelectComboData(Window_FindById(frame, FOURCC("jphy")), f->physic);
    Inspector_UpdateChoiceHint(Window_FindById(frame, FOURCC("jphy")));
    Inspector_FillExpressionField(Window_FindById(frame, FOURCC("jatr")), &f->attraction);
    Inspector_FillExpressionField(Window_FindById(frame, FOURCC("jfri")), &f->friction);
    Inspector_FillExpressionField(Window_FindById(frame, FOURCC("jspe")), &f->speed);
    return 1;
}
