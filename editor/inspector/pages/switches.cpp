// The Switches' two pages: labels, radio, grid size, per-switch texts and
// colours, style with its images or colours, font size and brightness;
// capture and paint.
#include "editor/inspector/inspector.h"
#include "objects/switches.h"

int Switches_UpdatePropertiesInspector(WINDOW* frame, EditorWindowHandle* handle, int create)
{
    // Returns 1 without building anything when the handle is not a Switches, which leaves the
    // frame untouched. Both pages return 1 on every path.
    SWITCHES* o = Inspector_ObjectOf<SWITCHES>(handle, "Switches");
    if (!o) return 1;
    // These nine strings only size the label column: Inspector_CellKindPage hands them to
    // Inspector_RowPage, which measures the widest of them.
    const char* const texts[] = {"Columns",   "Rows",     "Style",     "Bitmap Off", "Bitmap On",
                                 "Color Off", "Color On", "Font Size", "light ="};
    const INSPECTOR_CELL_KIND k = {&o->label,
                                   &o->radio,
                                   &o->column,
                                   &o->row,
                                   &o->multilabel,
                                   &o->multicolor,
                                   &o->style,
                                   &o->bitmap_off,
                                   &o->bitmap_on,
                                   o->color,
                                   o->activeColor,
                                   &o->light,
                                   "Display switches indices"};
    // The rows are built once on create. Every call, the first included, then refills them and
    // reapplies the style-dependent row visibility.
    Inspector_CellKindPage(frame, create, texts, 9, k, o);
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
    // No label texts are passed because both rows are checkboxes, which have no label column, so
    // the label width is 0.
    Inspector_RowPage(frame, create, nullptr, 0, rows, 2, o);
    return 1;
}
