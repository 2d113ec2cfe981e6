// The SignalScope's two pages: label, XY mode, transparency and colour; the
// X, Y and time base expressions.
#include "editor/inspector/inspector.h"
#include "objects/signal_scope.h"

namespace {

// Border colours: one for the x and y rows, another for the time base row.
constexpr u32 AXIS_BORDER = 0x808050, TIMEBASE_BORDER = 0x807070;

} // namespace

// The whole page is a row table, which handles both building and refreshing the values.
int SignalScope_UpdatePropertiesInspector(WINDOW* frame, EditorWindowHandle* handle, int create)
{
    SIGNALSCOPE* o = Inspector_ObjectOf<SIGNALSCOPE>(handle, "SignalScope");
    if (!o) return 1;
    const char* const texts[] = {"Label XXX", "Mode XY XXX", "Transparent XXX", "Color XXX"};
    const INSPECTOR_ROW rows[] = {
        Row_Flag("jlab", "Label", "Display object name", "label", &o->label),
        Row_Flag("jmxy", "Mode XY", "Display X and Y expressions as points in 2D area", "mode", &o->mode),
        Row_Transparent(),
        Row_Color("Color", "rgb0", "Color of the object", &o->color, &o->drawnColor, 0, 1),
    };
    Inspector_RowPage(frame, create, texts, 4, rows, 4, o);
    return 1;
}

int SignalScope_UpdateBehaviorInspector(WINDOW* frame, EditorWindowHandle* handle, int create)
{
    SIGNALSCOPE* o = Inspector_ObjectOf<SIGNALSCOPE>(handle, "SignalScope");
    if (!o) return 1;
    // These strings are only measured for the label column, so their order need not follow the
    // rows.
    const char* const texts[] = {"timebase =", "x =", "y ="};
    const INSPECTOR_ROW rows[] = {
        Row_Expression("x =", "jx  ", nullptr, &o->x, AXIS_BORDER),
        Row_Expression("y =", "jy  ", nullptr, &o->y, AXIS_BORDER),
        Row_Expression("timebase =", "jtim", nullptr, &o->timebase, TIMEBASE_BORDER),
    };
    Inspector_RowPage(frame, create, texts, 3, rows, 3, o);
    return 1;
}
