// The Pads' two pages: labels, grid size, per-pad texts and colours, style
// with its images or colours, font size and brightness; capture and the
// envelope expressions.
#include "editor/inspector/inspector.h"
#include "objects/pads.h"

namespace {

constexpr u32 LIGHT_BORDER = 0x808050, ENVELOPE_BORDER = 0x707080;

} // namespace

int Pads_UpdatePropertiesInspector(WINDOW* frame, EditorWindowHandle* handle, int create)
{
    PADS* o = Inspector_ObjectOf<PADS>(handle, "Pads");
    if (!o) return 1;
    const char* const texts[] = {"Columns",  "Rows",      "Style",   "Bitmap Off",      "Bitmap On",      "Color Off",
                                 "Color On", "Font Size", "light =", "Multilabel XXXX", "Multicolor XXXX"};
    INSPECTOR_CELL_ROWS cells = Inspector_CellRows(&o->style, &o->bitmap_off, &o->bitmap_on, o->color, o->drawnColor);
    const INSPECTOR_ROW rows[] = {
        Row_Flag("jlab", "Label", "Display object name", "label", &o->label, 1),
        Row_Flag("jlnb", "Numbers", "Display pad indices", "label", &o->label, 2),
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
        Row_Expression("light =", "ligh", "Brightness of the object \x06(-2..2)", &o->light, LIGHT_BORDER),
    };
    Inspector_RowPage(frame, create, texts, 11, rows, 13, o);
    Inspector_ShowCellRows(frame, o->style, o->multicolor, false);
    return 1;
}

int Pads_UpdateBehaviorInspector(WINDOW* frame, EditorWindowHandle* handle, int create)
{
    PADS* o = Inspector_ObjectOf<PADS>(handle, "Pads");
    if (!o) return 1;
    const char* const texts[] = {"attack =", "decay =", "sustain =", "release =", "hold ="};
    const INSPECTOR_ROW rows[] = {
        Row_Flag("jcap", "Capture", nullptr, "capture", &o->capture).choice(),
        Row_Expression("attack =", "jata", "Attack duration in seconds", &o->attack, ENVELOPE_BORDER),
        Row_Expression("decay =", "jdec", "Decay duration in seconds", &o->decay, ENVELOPE_BORDER),
        Row_Expression("sustain =", "jsus", "Sustain level \x06(0..1)", &o->sustain, ENVELOPE_BORDER),
        Row_Expression("release =", "jrel", "Release duration in seconds", &o->release, ENVELOPE_BORDER),
        Row_Expression("hold =", "jhol", "Hold envelope state if not null", &o->hold, ENVELOPE_BORDER),
    };
    Inspector_RowPage(frame, create, texts, 5, rows, 6, o);
    return 1;
}
