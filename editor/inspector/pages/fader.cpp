// The Fader's two pages: label, value display, unit, precision and colour;
// grid, capture, cursor mode, physics and the physics expressions.
#include "controls/rgb_color.h"
#include "controls/text_field.h"
#include "editor/inspector/inspector.h"
#include "objects/fader.h"

namespace {

constexpr u32 EXPRESSION_BORDER = 0x807070;

FADER* FaderOf(EditorWindowHandle* handle)
{
    return handle && Inspector_IsClass(handle->window, "Fader") ? static_cast<FADER*>(handle->window) : nullptr;
}

u32* Word(i32* field) { return reinterpret_cast<u32*>(field); }

} // namespace

int Fader_UpdatePropertiesInspector(WINDOW* frame, EditorWindowHandle* handle, int create)
{
    FADER* f = FaderOf(handle);
    if (!f) return 1;
    EDITOR_DOCUMENT* d = &Editor_Document;
    if (create) {
        const char* texts[] = {"Value XXXX", "Unit", "Precision", "Color"};
        INSPECTOR_METRICS m = Inspector_Metrics(texts, 4);
        StackBuilder b = StackBuilder::vertical(frame, 0, Inspector_StackLayout());
        b.checkbox(i32(FOURCC("jlab")), "Label",
                   [&](WINDOW* w) { Inspector_BindFlag(d, w, "label", Word(&f->label), 1, f); })
            .hint("Display object name")
            .fixed(m.rowHeight);
        b.horizontalStack(0, [&](StackBuilder& r) {
             r.checkbox(i32(FOURCC("jsva")), "Value", [&](WINDOW* w) {
                  Inspector_BindFlag(d, w, "value", Word(&f->value), 1, f);
              }).fixed(m.labelWidth);
             r.textField(i32(FOURCC("jval")),
                         [&](WINDOW* w) {
                             Inspector_BindEditableExpression(w, &f->valueVar);
                             Inspector_ShowExpressionField(w, &f->valueVar);
                         })
                 .hint("Numeric expression to be displayed above object")
                 .flexible(1);
         }).fixed(m.rowHeight);
        Inspector_LabelRow(b, m, "Unit", [&](StackBuilder& r) {
            r.textField(i32(FOURCC("juni")),
                        [&](WINDOW* w) {
                            TextField_SetMaxLength(w, i32(f->unit.capacity) - 1);
                            Inspector_BindText(d, w, "unit", &f->unit, f);
                        })
                .hint("Text to be appended to displayed value")
                .flexible(1);
        });
        Inspector_LabelRow(b, m, "Precision", [&](StackBuilder& r) {
            r.textField(i32(FOURCC("jprc")),
                        [&](WINDOW* w) {
                            TextField_SetMaxLength(w, 3);
                            Inspector_BindInt(d, w, "precision", &f->precision, 0, 9, f, 0, 1);
                        })
                .hint("Displayed decimals in value")
                .flexible(1);
        });
        Inspector_LabelRow(b, m, "Color", [&](StackBuilder& r) {
            r.rgbColor(i32(FOURCC("rgb0")),
                       [&](WINDOW* w) {
                           RGBColor_SetStyle(w, 3);
                           Inspector_BindIntPair(d, w, "color", &f->color, reinterpret_cast<i32*>(&f->drawColor), 0, 1,
                                                 f);
                       })
                .hint("Color of the object")
                .fixed(m.rowHeight);
        });
        Window_SetScrollSize(frame, 0, b.totalSize() + 16);
    }
    Inspector_CheckById(frame, FOURCC("jlab"), f->label & 1);
    Inspector_CheckById(frame, FOURCC("jsva"), f->value & 1);
    Inspector_FillExpressionField(Window_FindById(frame, FOURCC("jval")), &f->valueVar);
    Inspector_SetIntById(frame, FOURCC("jprc"), f->precision);
    Inspector_SetTextById(frame, FOURCC("juni"), f->unit.text);
    Inspector_SetColorById(frame, FOURCC("rgb0"), f->color);
    return 1;
}

int Fader_UpdateBehaviorInspector(WINDOW* frame, EditorWindowHandle* handle, int create)
{
    FADER* f = FaderOf(handle);
    if (!f) return 1;
    EDITOR_DOCUMENT* d = &Editor_Document;
    if (create) {
        const char* texts[] = {"Grid XXXX", "Cursor Mode", "Physics", "Attraction", "Friction", "Speed"};
        INSPECTOR_METRICS m = Inspector_Metrics(texts, 6);
        StackBuilder b = StackBuilder::vertical(frame, 0, Inspector_StackLayout());
        b.horizontalStack(0, [&](StackBuilder& r) {
             r.checkbox(i32(FOURCC("jgro")), "Grid",
                        [&](WINDOW* w) { Inspector_BindFlag(d, w, "grid", Word(&f->grid), 1, f); })
                 .hint("Divide object in equal steps")
                 .fixed(m.labelWidth);
             r.textField(i32(FOURCC("jgrv")),
                         [&](WINDOW* w) {
                             TextField_SetMaxLength(w, 3);
                             Inspector_BindInt(d, w, "grid_steps", &f->grid_steps, 1, 33, f, 0, 1);
                         })
                 .hint("Number of steps in the grid")
                 .flexible(1);
         }).fixed(m.rowHeight);
        b.checkbox(i32(FOURCC("jcap")), "Capture", [&](WINDOW* w) {
             Inspector_BindFlag(d, w, "capture", Word(&f->capture), 1, f);
         }).fixed(m.rowHeight);
        Inspector_LabelRow(b, m, "Cursor Mode", [&](StackBuilder& r) {
            r.combo(i32(FOURCC("jcur")), [&](WINDOW* w) {
                 const char* t[] = {"Limited", "Barycentric", "Get Newer", "Cap only", "Relative"};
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
        struct ROW {
            const char* label;
            const char* id;
            VARIABLE* record;
        };
        for (const ROW& row : {ROW{"Attraction", "jatr", &f->attraction}, ROW{"Friction", "jfri", &f->friction},
                               ROW{"Speed", "jspe", &f->speed}}) {
            Inspector_LabelRow(b, m, row.label, [&](StackBuilder& r) {
                r.textField(i32(Inspector_Id(row.id)), [&](WINDOW* w) {
                     Inspector_BindEditableExpression(w, row.record);
                     Inspector_ShowExpressionField(w, row.record);
                     TextField_SetBorderColor(w, EXPRESSION_BORDER);
                 }).flexible(1);
            });
        }
        Window_SetScrollSize(frame, 0, b.totalSize() + 16);
    }
    Inspector_CheckById(frame, FOURCC("jgro"), f->grid & 1);
    Inspector_SetIntById(frame, FOURCC("jgrv"), f->grid_steps);
    Inspector_CheckById(frame, FOURCC("jcap"), f->capture & 1);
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
