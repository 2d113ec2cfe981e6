// The Pads' two pages: labels, grid size, per-pad texts and colours, style
// with its images or colours, font size and brightness; capture and the
// envelope expressions.
#include "editor/inspector/inspector.h"
#include "objects/pads.h"

int Pads_UpdatePropertiesInspector(WINDOW* frame, EditorWindowHandle* handle, int create)
{
    PADS* o = Inspector_ObjectOf<PADS>(handle, "Pads");
    if (!o) return 1;
    // The last two are measured though no label shows them.
    const char* const texts[] = {"Columns",  "Rows",      "Style",   "Bitmap Off",      "Bitmap On",      "Color Off",
                                 "Color On", "Font Size", "light =", "Multilabel XXXX", "Multicolor XXXX"};
    const INSPECTOR_CELL_KIND k = {&o->label,      nullptr,   &o->column,           &o->row,       &o->multilabel,
                                   &o->multicolor, &o->style, &o->bitmap_off,       &o->bitmap_on, o->color,
                                   o->drawnColor,  &o->light, "Display pad indices"};
    Inspector_CellKindPage(frame, create, texts, 11, k, o);
    return 1;
}

int Pads_UpdateBehaviorInspector(WINDOW* frame, EditorWindowHandle* handle, int create)
{
    PADS* o = Inspector_ObjectOf<PADS>(handle, "Pads");
    if (!o) return 1;
    const char* const texts[] = {"attack =", "decay =", "sustain =", "release =", "hold ="};
    const INSPECTOR_ENVELOPE_ROWS envelope =
        Inspector_EnvelopeRows(&o->attack, &o->decay, &o->sustain, &o->release, &o->hold);
    const INSPECTOR_ROW rows[] = {
        Row_Flag("jcap", "Capture", nullptr, "capture", &o->capture).choice(),
        envelope.attack,
        envelope.decay,
        envelope.sustain,
        envelope.release,
        envelope.hold,
    };
    Inspector_RowPage(frame, create, texts, 5, rows, 6, o);
    return 1;
}
