// The control-surface LCD's page: transparency, the MIDI input it listens
// to, what it displays, font size and the colours of its two lines. It has
// no Behavior page.
#include "editor/inspector/inspector.h"
#include "objects/surface_lcd.h"

namespace {

const char* const TargetTexts[] = {"MIDI 0", "MIDI 1", "MIDI 2", "MIDI 3", "MIDI 4", "MIDI 5", "MIDI 6", "MIDI 7"};
const i64 TargetValues[] = {0, 1, 2, 3, 4, 5, 6, 7};
const INSPECTOR_ITEMS TargetItems = {TargetTexts, TargetValues, 8};
const char* const DisplayTexts[] = {"Main LCD", "Timecode", "Assignment"};
const INSPECTOR_ITEMS DisplayItems = {DisplayTexts, TargetValues, 3};

} // namespace

int MackieDisplay_UpdatePropertiesInspector(WINDOW* frame, EditorWindowHandle* handle, int create)
{
    MACKIEDISPLAY* o = Inspector_ObjectOf<MACKIEDISPLAY>(handle, "SurfaceLCD");
    if (!o) return 1;
    const char* const texts[] = {"Transparent", "Target", "Display", "Font Size", "Top", "Bottom"};
    const INSPECTOR_ROW rows[] = {
        Row_Transparent(),
        Row_Combo("Target", "lcdt", "Midi input to listen for control surface messages", "target", &o->target, 0, 7,
                  &TargetItems),
        Row_Combo("Display", "cdis", nullptr, "display", &o->display, 0, 2, &DisplayItems).choice(),
        Row_FontSize(),
        Row_Color("Top", "rgb0", "Color of the top display line", o->color, o->activeColor, 0, 2),
        Row_Color("Bottom", "rgb1", "LCD display only : Color of the bottom display line", o->color, o->activeColor, 1,
                  2),
    };
    Inspector_RowPage(frame, create, texts, 6, rows, 6, o);
    return 1;
}
