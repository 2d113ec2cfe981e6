// The Switches' two pages: labels, radio, grid size, per-switch texts and
// colours, style with its images or colours, font size and brightness;
// capture and paint.
#include "editor/inspector/inspector.h"
#include "objects/switches.h"

int Switches_UpdatePropertiesInspector(WINDOW* frame, EditorWindowHandle* handle, int create)
{
    SWITCHES* o = Inspector_ObjectOf<SWITCHES>(handle, "Switches");
    if (!o) return 1;
    const char* const texts[] = {"Columns",   "Rows",     "Style",     "Bitmap Off", "Bitmap On",
                                 "Color Off", "Color On", "Font Size", "light ="};
    INSPECTOR_CELL_ROWS cells = Inspector_CellRows(&o->style, &o->bitmap_off, &o->bitmap_on, o->color, o->activeColor);
    const INSPECTOR_ROW rows[] = {
        Row_Flag("jlab", "Label", "Display object name", "label", &o->label, 1),
        Row_Flag("jlnb", "Numbers", "Display switches indices", "label", &o->label, 2),
        Row_Flag("jrad", "Radio", "Restrict enable switches count to 1", "radio", &o->radio),
        Row_Int("Columns", "jcol", "Number of columns in the object", "column", &o->column, 1, 16),
        Row_Int("Rows", "jrow", "Number of rows in the object", "row", &o->row, 1, 16),
        Row_Flag("mull", "Multilabel", nullptr, "multilabel", &o->multilabel),
        Row_Flag("mulc", "Multicolor", nullptr, "multicolor", &o->multicolor),
        cells.style,
        cells.bitmapOff,
        cells.bitmapOn,
        cells.colorOff,
        cells.colorOn,
        Row_FontSize(),
        Row_Expression("light =", "ligh", "Brightness of the object \x06(-2..2)", &o->light, 0x808050),
    };
    Inspector_RowPage(frame, create, texts, 9, rows, 14, o);
    Inspector_ShowCellRows(frame, o->style, o->multicolor, false);
    return 1;
}

int Switches_UpdateBehaviorInspector(WINDOW* frame, EditorWindowHandle* handle, int create)
{
    SWITCHES* o = Inspector_ObjectOf<SWITCHES>(handle, "Switches");
    if (!o) return 1;
    const INSPECTOR_ROW rows[] = {
        Row_Flag("jcap", "Capture", nullptr, "capture", &o->capture).choice(),
        Row_Flag("jpnt", "Paint", "Allow contiguous switch activation from cursor move", "paint", &o->paint),
    };
    Inspector_RowPage(frame, create, nullptr, 0, rows, 2, o);
    return 1;
}
