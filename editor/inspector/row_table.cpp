// Pages as tables of rows: one entry names a row's label, control, hint and
// binding, and the same entry builds the row and shows the object's value in
// it again, so a kind's page is its table and a few visibility rules.
#include "controls/checkbox.h"
#include "controls/combo.h"
#include "controls/rgb_color.h"
#include "controls/text_field.h"
#include "editor/inspector/inspector.h"
#include "runtime/variable.h"

#include <vector>

namespace {

// The shared rows edit the owner window itself; the others need a value.
bool Bound(const INSPECTOR_ROW& row) { return row.kind != ROW_CUSTOM && (row.value || row.kind >= ROW_FONT_SIZE); }

// Reads element index of the i32 array, or 0 when there is no value or index is not below count.
// For example, index 1 with count 2 reads the second colour.
i32 Element(const INSPECTOR_ROW& row)
{
    return row.value && row.index < row.count ? static_cast<const i32*>(row.value)[row.index] : 0;
}

void BindRow(EDITOR_DOCUMENT* d, WINDOW* w, const INSPECTOR_ROW& row, WINDOW* owner)
{
    // Unbound rows still get their control, just without a binding.
    if (!Bound(row)) return;
    switch (row.kind) {
    // A flag row keeps its mask in minimum.
    case ROW_FLAG: Inspector_BindFlag(d, w, row.name, static_cast<u32*>(row.value), u32(row.minimum), owner); break;
    case ROW_INT:
    case ROW_COMBO:
        // With a handler, the row's raw value goes to that filter, and the range, index and count
        // are not used.
        if (row.handler) {
            Inspector_BindExpression(d, w, row.name, row.value, 0, row.handler, owner);
            break;
        }
        Inspector_BindInt(d, w, row.name, static_cast<i32*>(row.value), row.minimum, row.maximum, owner, row.index,
                          row.count);
        break;
    case ROW_RESOURCE: Inspector_BindResourceCombo(d, w, row.name, static_cast<string*>(row.value), owner); break;
    case ROW_COLOR:
        // Style 3 and the same "color" pair binding as Inspector_ColorRow.
        RGBColor_SetStyle(w, 3);
        Inspector_BindIntPair(d, w, "color", static_cast<i32*>(row.value), static_cast<i32*>(row.live), row.index,
                              row.count, owner);
        break;
    case ROW_EXPRESSION: {
        auto* record = static_cast<VARIABLE*>(row.value);
        Inspector_BindEditableExpression(w, record);
        Inspector_ShowExpressionField(w, record);
        // A zero border keeps the field's default.
        if (row.border) TextField_SetBorderColor(w, row.border);
        break;
    }
    case ROW_TEXT: {
        auto* text = static_cast<string*>(row.value);
        // One below the text buffer's capacity.
        TextField_SetMaxLength(w, i32(text->capacity) - 1);
        Inspector_BindText(d, w, row.name, text, owner);
        break;
    }
    case ROW_FONT_SIZE: Inspector_BindFontSize(d, w, owner); break;
    case ROW_ALIGNMENT: Inspector_BindAlignment(d, w, owner); break;
    case ROW_TRANSPARENT: Inspector_BindTransparent(d, w, owner); break;
    case ROW_CUSTOM: break;
    }
}

// Only these six fields are set here. Every other field keeps the value INSPECTOR_ROW gives it by
// default.
INSPECTOR_ROW Base(INSPECTOR_ROW_KIND kind, const char* id, const char* label, const char* hint, const char* name,
                   void* value)
{
    INSPECTOR_ROW r;
    r.kind = kind;
    r.id = id;
    r.label = label;
    r.hint = hint;
    r.name = name;
    r.value = value;
    return r;
}

} // namespace

INSPECTOR_ROW Row_Flag(const char* id, const char* text, const char* hint, const char* name, i32* word, u32 mask)
{
    INSPECTOR_ROW r = Base(ROW_FLAG, id, text, hint, name, word);
    // The mask goes into both minimum and maximum. Binding and filling read it from minimum.
    r.minimum = r.maximum = i32(mask);
    return r;
}

INSPECTOR_ROW Row_Int(const char* label, const char* id, const char* hint, const char* name, i32* values, i32 minimum,
                      i32 maximum, i32 index, i32 count)
{
    INSPECTOR_ROW r = Base(ROW_INT, id, label, hint, name, values);
    r.minimum = minimum;
    r.maximum = maximum;
    r.index = index;
    r.count = count;
    return r;
}

INSPECTOR_ROW Row_Combo(const char* label, const char* id, const char* hint, const char* name, i32* values, i32 minimum,
                        i32 maximum, const INSPECTOR_ITEMS* items)
{
    // Starts as an integer row with its range and changes only the kind and the list of items
    // added at build.
    INSPECTOR_ROW r = Row_Int(label, id, hint, name, values, minimum, maximum);
    r.kind = ROW_COMBO;
    r.items = items;
    return r;
}

INSPECTOR_ROW Row_Resource(const char* label, const char* id, const char* name, string* current)
{
    // Resource rows have no hint.
    return Base(ROW_RESOURCE, id, label, nullptr, name, current);
}

INSPECTOR_ROW Row_Color(const char* label, const char* id, const char* hint, i32* values, void* live, i32 index,
                        i32 count)
{
    // The attribute name is always "color", and live is passed to the pair binding next to values.
    INSPECTOR_ROW r = Base(ROW_COLOR, id, label, hint, "color", values);
    r.live = live;
    r.index = index;
    r.count = count;
    return r;
}

INSPECTOR_ROW Row_Expression(const char* label, const char* id, const char* hint, VARIABLE* record, u32 border)
{
    // No name: the binding gets "name" from Inspector_BindEditableExpression.
    INSPECTOR_ROW r = Base(ROW_EXPRESSION, id, label, hint, nullptr, record);
    r.border = border;
    return r;
}

INSPECTOR_ROW Row_Text(const char* label, const char* id, const char* hint, const char* name, string* text)
{
    return Base(ROW_TEXT, id, label, hint, name, text);
}

INSPECTOR_ROW Row_FontSize()
{
    INSPECTOR_ROW r = Base(ROW_FONT_SIZE, nullptr, "Font Size", Inspector_FontSizeHint(), nullptr, nullptr);
    // No id string: Inspector_RowControlId gives font size rows the shared font size id. Two
    // characters cover 8..24.
    r.maxLength = 2;
    return r;
}

INSPECTOR_ROW Row_Alignment()
{
    return Base(ROW_ALIGNMENT, nullptr, "Alignment", "Set text alignment", nullptr, nullptr);
}

INSPECTOR_ROW Row_Transparent()
{
    // "jtra" is the same id the Text page gives its own Transparent checkbox.
    return Base(ROW_TRANSPARENT, "jtra", "Transparent", "See-through object", nullptr, nullptr);
}

INSPECTOR_ROW Row_Custom(const std::function<void(StackBuilder&, const INSPECTOR_METRICS&)>& build)
{
    // Only the build callback is set. Bound is false for custom rows, so they are never bound or
    // refilled here.
    INSPECTOR_ROW r;
    r.kind = ROW_CUSTOM;
    r.build = build;
    return r;
}

u32 Inspector_RowControlId(const INSPECTOR_ROW& row)
{
    // Font size and alignment rows always use the shared ids, whatever their id string. A row with
    // no id gets 0.
    if (row.kind == ROW_FONT_SIZE) return INSPECTOR_FONT_SIZE_ID;
    if (row.kind == ROW_ALIGNMENT) return INSPECTOR_ALIGNMENT_ID;
    return row.id ? Inspector_Id(row.id) : 0;
}

void Inspector_AddRow(StackBuilder& b, const INSPECTOR_METRICS& m, const INSPECTOR_ROW& row, WINDOW* owner)
{
    EDITOR_DOCUMENT* d = &Editor_Document;
    const i32 id = i32(Inspector_RowControlId(row));
    // Every control goes through BindRow, which skips unbound rows.
    auto bind = [&](WINDOW* w) { BindRow(d, w, row, owner); };
    if (row.kind == ROW_CUSTOM) {
        if (row.build) row.build(b, m);
        return;
    }
    // Flag and transparency rows become bare checkboxes without the label column.
    if (row.kind == ROW_FLAG || row.kind == ROW_TRANSPARENT) {
        Inspector_CheckboxRow(b, m, row.id, row.label, row.hint, bind);
        return;
    }
    Inspector_LabelRow(
        b, m, row.label,
        [&](StackBuilder& r) {
            switch (row.kind) {
            case ROW_COMBO:
            case ROW_RESOURCE:
            case ROW_ALIGNMENT:
                r.combo(id, [&](WINDOW* w) {
                    // Listed items are added first. Alignment rows get the nine alignment entries,
                    // and only then is the combo bound.
                    if (row.items) Inspector_AddComboItems(w, row.items->texts, row.items->values, row.items->count);
                    if (row.kind == ROW_ALIGNMENT) Inspector_FillAlignmentCombo(w);
                    bind(w);
                });
                break;
            case ROW_COLOR: r.rgbColor(id, bind); break;
            default:
                r.textField(id, [&](WINDOW* w) {
                    // Only integer and font size fields take maxLength.
                    if (row.kind == ROW_INT || row.kind == ROW_FONT_SIZE) TextField_SetMaxLength(w, row.maxLength);
                    bind(w);
                });
                break;
            }
            if (row.hint) r.hint(row.hint);
            // Colour controls keep one row height, and the other controls fill the rest of the
            // row.
            if (row.kind == ROW_COLOR)
                r.fixed(m.rowHeight);
            else
                r.flexible(1);
        },
        row.labelId, row.rowId);
}

void Inspector_FillRow(WINDOW* frame, const INSPECTOR_ROW& row, WINDOW* owner)
{
    // Skips unbound rows and rows whose control cannot be found.
    if (!Bound(row)) return;
    WINDOW* w = Window_FindById(frame, Inspector_RowControlId(row));
    if (!w) return;
    switch (row.kind) {
    case ROW_FLAG:
        // Checked when any bit of the mask stored in minimum is set in the word.
        if (Inspector_IsClass(w, "CHECKBOX")) Checkbox_SetCheck(w, (*static_cast<u32*>(row.value) & row.minimum) != 0);
        break;
    case ROW_INT:
        if (Inspector_IsClass(w, "TEXTFIELD")) TextField_SetInt(w, Element(row));
        break;
    case ROW_COMBO: Inspector_KeepComboData(w, Element(row)); break;
    case ROW_RESOURCE: {
        const string* name = static_cast<const string*>(row.value);
        Inspector_ShowResourceCombo(w, owner, name->text ? name->text : "");
        break;
    }
    case ROW_COLOR:
        if (Inspector_IsClass(w, "RGBCOLOR")) RGBColor_SetValue(w, COLOR(Element(row)));
        break;
    case ROW_EXPRESSION: Inspector_FillExpressionField(w, static_cast<VARIABLE*>(row.value)); break;
    case ROW_TEXT: {
        const string* text = static_cast<const string*>(row.value);
        if (Inspector_IsClass(w, "TEXTFIELD")) TextField_SetText(w, text->text ? text->text : "");
        break;
    }
    case ROW_FONT_SIZE: Inspector_ShowFontSize(w, owner); break;
    case ROW_ALIGNMENT:
        // The owner's flags under 0xF0 pick the item. When nothing matches, the current selection
        // stays.
        if (Window_IsWindow(owner)) Inspector_KeepComboData(w, i64(owner->flags & 0xF0));
        break;
    case ROW_TRANSPARENT:
        if (Inspector_IsClass(w, "CHECKBOX")) Checkbox_SetCheck(w, Window_IsTransparent(owner));
        break;
    case ROW_CUSTOM: break;
    }
    // Runs after the value is set, so the hint matches the state just shown.
    if (row.choiceHint) Inspector_UpdateChoiceHint(w);
}

void Inspector_RowPage(WINDOW* frame, int create, const char* const* texts, int textCount, const INSPECTOR_ROW* rows,
                       int rowCount, WINDOW* owner, i32 labelPad)
{
    if (create) {
        INSPECTOR_METRICS m = Inspector_Metrics(texts, textCount);
        // labelPad widens the measured label column.
        m.labelWidth += labelPad;
        StackBuilder b = StackBuilder::vertical(frame, 0, Inspector_StackLayout());
        for (int i = 0; i < rowCount; i++) Inspector_AddRow(b, m, rows[i], owner);
        Window_SetScrollSize(frame, 0, b.totalSize() + 16);
    }
    // Runs on every call, the first included, so freshly built controls show the object's values
    // at once.
    for (int i = 0; i < rowCount; i++) Inspector_FillRow(frame, rows[i], owner);
}

void Inspector_ShowRow(WINDOW* frame, u32 id, bool show)
{
    WINDOW* w = Window_FindById(frame, id);
    // Calls Window_Show only when the visibility actually changes.
    if (w && (Window_IsVisible(w) != 0) != show) Window_Show(w, show, 0);
}

void Inspector_KeepComboData(WINDOW* combo, i64 data)
{
    if (!Inspector_IsClass(combo, "COMBO")) return;
    COMBOITEM* item = Combo_FindItemByData(combo, u64(data));
    // Leaves the selection alone on a miss and does not reselect an item that is already selected.
    if (item && Combo_GetSelectedItem(combo) != item) ComboItem_Select(item);
}

void Inspector_GridXYRow(StackBuilder& b, const INSPECTOR_METRICS& m, const char* text, i32* grid, i32* steps,
                         WINDOW* owner, i32 axisWidth)
{
    EDITOR_DOCUMENT* d = &Editor_Document;
    b.horizontalStack(0, [&](StackBuilder& r) {
         r.checkbox(i32(FOURCC("jgro")), text,
                    [&](WINDOW* w) { Inspector_BindFlag(d, w, "grid", reinterpret_cast<u32*>(grid), 1, owner); })
             .hint("Divide object in equal steps")
             .fixed(m.labelWidth);
         const char* axes[] = {"X:", "Y:"};
         const char* ids[] = {"jgrv", "jgrw"};
         const char* hints[] = {"Number of steps in the X axis of the grid",
                                "Number of steps in the Y axis of the grid"};
         for (int axis = 0; axis < 2; axis++) {
             // Axis labels are added only when axisWidth is positive.
             if (axisWidth > 0) r.staticText(0, axes[axis]).fixed(axisWidth);
             r.textField(i32(Inspector_Id(ids[axis])),
                         [&](WINDOW* w) {
                             TextField_SetMaxLength(w, 3);
                             // Both fields bind the same steps array, at index 0 or 1 of count 2,
                             // with the range 1..33.
                             Inspector_BindInt(d, w, "grid_steps", steps, 1, 33, owner, axis, 2);
                         })
                 .hint(hints[axis])
                 .flexible(1);
         }
     }).fixed(m.rowHeight);
}

void Inspector_FillGridXY(WINDOW* frame, const i32* grid, const i32* steps)
{
    // Bit 1 of grid drives the checkbox, and the two steps fill the X and Y fields.
    Inspector_CheckById(frame, FOURCC("jgro"), *grid & 1);
    Inspector_SetIntById(frame, FOURCC("jgrv"), steps[0]);
    Inspector_SetIntById(frame, FOURCC("jgrw"), steps[1]);
}

const INSPECTOR_ITEMS* Inspector_StyleItems(int n)
{
    static const char* const texts[] = {"Standard", "Bitmap", "Colored Bitmap"};
    static const i64 values[] = {0, 1, 2};
    static const INSPECTOR_ITEMS two = {texts, values, 2}, three = {texts, values, 3};
    // Any n other than 2 gives all three styles.
    return n == 2 ? &two : &three;
}

INSPECTOR_CELL_ROWS Inspector_CellRows(i32* style, string* bitmapOff, string* bitmapOn, i32* colors, void* live)
{
    INSPECTOR_CELL_ROWS c;
    c.style = Row_Combo("Style", "styl", nullptr, "style", style, 0, 2, Inspector_StyleItems(3));
    // Each cell row carries a row id, so Inspector_ShowCellRows can hide it together with its
    // label.
    c.bitmapOff = Row_Resource("Bitmap Off", "biof", "bitmap_off", bitmapOff).row(CELL_BITMAP_OFF_ROW);
    c.bitmapOn = Row_Resource("Bitmap On", "bion", "bitmap_on", bitmapOn).row(CELL_BITMAP_ON_ROW);
    // Off and On share the colours array as elements 0 and 1 of 2.
    c.colorOff =
        Row_Color("Color Off", "rgb0", "Color of the object in Off state", colors, live, 0, 2).row(CELL_COLOR_OFF_ROW);
    c.colorOn =
        Row_Color("Color On", "rgb1", "Color of the object in On state", colors, live, 1, 2).row(CELL_COLOR_ON_ROW);
    return c;
}

void Inspector_ShowCellRows(WINDOW* frame, i32 style, i32 multicolor, bool colorOnFollowsMulticolor)
{
    // For example, style 0 with multicolor 0 hides both bitmaps and shows both colours, while
    // style 1 shows the bitmaps and hides both colours. Style 2 with multicolor 1 and false shows
    // both bitmaps, hides Color Off and shows Color On.
    Inspector_ShowRow(frame, CELL_BITMAP_OFF_ROW, style > 0);
    Inspector_ShowRow(frame, CELL_BITMAP_ON_ROW, style > 0);
    Inspector_ShowRow(frame, CELL_COLOR_OFF_ROW, style != 1 && multicolor == 0);
    Inspector_ShowRow(frame, CELL_COLOR_ON_ROW, style != 1 && (multicolor == 0 || !colorOnFollowsMulticolor));
}

void Inspector_CellKindPage(WINDOW* frame, int create, const char* const* texts, int textCount,
                            const INSPECTOR_CELL_KIND& k, WINDOW* owner)
{
    INSPECTOR_CELL_ROWS cells = Inspector_CellRows(k.style, k.bitmapOff, k.bitmapOn, k.colors, k.live);
    // The table is rebuilt on every call and used both to build and to refill. Label and Numbers
    // are bits 1 and 2 of the same label word.
    std::vector<INSPECTOR_ROW> rows = {
        Row_Flag("jlab", "Label", "Display object name", "label", k.label, 1),
        Row_Flag("jlnb", "Numbers", k.numbersHint, "label", k.label, 2),
    };
    // The Radio row exists only when the kind gives a radio word.
    if (k.radio) rows.push_back(Row_Flag("jrad", "Radio", "Restrict enable switches count to 1", "radio", k.radio));
    rows.insert(rows.end(),
                {
                    Row_Int("Columns", "jcol", "Number of columns in the object", "column", k.column, 1, 16),
                    Row_Int("Rows", "jrow", "Number of rows in the object", "row", k.row, 1, 16),
                    Row_Flag("mull", "Multilabel", nullptr, "multilabel", k.multilabel),
                    Row_Flag("mulc", "Multicolor", nullptr, "multicolor", k.multicolor),
                    cells.style,
                    cells.bitmapOff,
                    cells.bitmapOn,
                    cells.colorOff,
                    cells.colorOn,
                    Row_FontSize(),
                    Row_Expression("light =", "ligh", "Brightness of the object \x06(-2..2)", k.light, 0x808050),
                });
    Inspector_RowPage(frame, create, texts, textCount, rows.data(), int(rows.size()), owner);
    // Visibility is reapplied after each fill from the current style and multicolor. This page
    // passes false, so Color On stays shown while multicolor is set.
    Inspector_ShowCellRows(frame, *k.style, *k.multicolor, false);
}

INSPECTOR_PHYSICS_ROWS Inspector_PhysicsRows(VARIABLE* attraction, VARIABLE* friction, VARIABLE* speed)
{
    // All three physics expressions share one border colour.
    constexpr u32 border = 0x807070;
    return {
        Row_Expression("attraction =", "jatr", "Attraction force imposed by cursors \x06(0..1)", attraction, border),
        Row_Expression("friction =", "jfri", "Mass-Spring only : Friction of the environment \x06(0..1)", friction,
                       border),
        Row_Expression("speed =", "jspe", "Mass-Spring only : Speed multiplier \x06(-5..5)", speed, border)};
}

INSPECTOR_ENVELOPE_ROWS Inspector_EnvelopeRows(VARIABLE* attack, VARIABLE* decay, VARIABLE* sustain, VARIABLE* release,
                                               VARIABLE* hold)
{
    // All five envelope expressions share one border colour.
    constexpr u32 border = 0x707080;
    return {Row_Expression("attack =", "jata", "Attack duration in seconds", attack, border),
            Row_Expression("decay =", "jdec", "Decay duration in seconds", decay, border),
            Row_Expression("sustain =", "jsus", "Sustain level \x06(0..1)", sustain, border),
            Row_Expression("release =", "jrel", "Release duration in seconds", release, border),
            Row_Expression("hold =", "jhol", "Hold envelope state if not null", hold, border)};
}
