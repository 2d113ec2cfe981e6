// The Leds' page: label, the shown value, grid size, multicolour, style with
// its images or colours, bar graph, transparency and brightness. The Leds
// have no Behavior page.
#include "controls/combo.h"
#include "editor/inspector/inspector.h"
#include "objects/leds.h"

namespace {

// A style makes the Leds transparent and going back to "Standard" leaves them
// so: the undo of a style edit gives the window's state back as well.
long StyleFilter(PARAM_BINDING* binding, WINDOW*, int message, long, long a, long, string* redo, string* undo)
{
    if (message != MSG_ITEM_SELECTED) return 0;
    COMBOITEM* item = ComboItem_Check(reinterpret_cast<void*>(a));
    WINDOW* owner = binding->target;
    if (!item || !Window_IsWindow(owner)) return 0;
    const i64 style = i64(item->data) < 0 ? 0 : i64(item->data) > 2 ? 2 : i64(item->data);
    cstring<16> value, current;
    value.Format("%d", i32(style));
    current.Format("%d", *static_cast<const i32*>(binding->value));
    dstring stateRedo(256);
    return Inspector_WriteAttributeEdit(owner, "style", value.text, current.text, redo, undo) &&
           Inspector_WriteStateEdit(owner, owner->flags, &stateRedo, undo);
}

} // namespace

int Leds_UpdatePropertiesInspector(WINDOW* frame, EditorWindowHandle* handle, int create)
{
    LEDS* o = Inspector_ObjectOf<LEDS>(handle, "Leds");
    if (!o) return 1;
    const char* const texts[] = {"value =",   "Columns",   "Rows",     "Style",  "Bitmap Off",
                                 "Bitmap On", "Color Off", "Color On", "light ="};
    INSPECTOR_CELL_ROWS cells = Inspector_CellRows(&o->style, &o->bitmap_off, &o->bitmap_on, o->color, o->drawColor);
    cells.style.handler = StyleFilter;
    const INSPECTOR_ROW rows[] = {
        Row_Flag("jlab", "Label", "Display object name", "label", &o->label),
        Row_Expression("value =", "jsva", "Value to be represented by leds", &o->value, 0x648064),
        Row_Int("Columns", "jcol", "Number of columns in the object", "column", &o->column, 1, 16),
        Row_Int("Rows", "jrow", "Number of rows in the object", "row", &o->row, 1, 16),
        Row_Flag("mulc", "Multicolor", nullptr, "multicolor", &o->multicolor),
        cells.style,
        cells.bitmapOff,
        cells.bitmapOn,
        cells.colorOff,
        cells.colorOn,
        Row_Flag("jbar", "BarGraph", "Display single value by highlighting portion of leds", "bargraph", &o->bargraph),
        Row_Transparent(),
        Row_Expression("light =", "ligh", "Brightness of the object \x06(-2..2)", &o->light, 0x808050),
    };
    Inspector_RowPage(frame, create, texts, 9, rows, 13, o);
    Inspector_ShowCellRows(frame, o->style, o->multicolor, true);
    Inspector_ShowRow(frame, FOURCC("jbar"), o->multicolor == 0);
    Inspector_ShowRow(frame, FOURCC("jtra"), o->style == 0);
    return 1;
}
