// The Monitor's page: label, the shown expression, unit, precision, font
// size, alignment, transparency and colour. The Monitor has no Behavior page.
#include "editor/inspector/inspector.h"
#include "objects/monitor.h"

int Monitor_UpdatePropertiesInspector(WINDOW* frame, EditorWindowHandle* handle, int create)
{
    MONITOR* o = Inspector_ObjectOf<MONITOR>(handle, "Monitor");
    if (!o) return 1;
    const char* const texts[] = {"Unit", "Precision", "Font Size", "Color", "value =", "Alignment"};
    const INSPECTOR_ROW rows[] = {
        Row_Flag("jlab", "Label", "Display object name", "label", &o->label),
        Row_Expression("value =", "jval", nullptr, &o->valueVariable, 0x648064),
        Row_Text("Unit", "juni", "Text to be appended to displayed value", "unit", &o->unit),
        Row_Int("Precision", "jprc", "Displayed decimals in value", "precision", &o->precision, 0, 9),
        Row_FontSize(),
        Row_Alignment(),
        Row_Transparent(),
        Row_Color("Color", "rgb0", "Color of the object", &o->color, &o->drawColor, 0, 1),
    };
    Inspector_RowPage(frame, create, texts, 6, rows, 8, o);
    return 1;
}
