// Stand-in PROGRESS: keeps its value and paints nothing.
#include "controls/progress.h"

#include "controls/registration.h"

namespace {

// Adds the value, which is set only through Progress_SetValue.
struct PROGRESSBAR : CONTROLWINDOW {
    float value = 0.0f;
};

WINDOW Progress_Prototype;

WINDOW* Progress_New()
{
    WINDOW* w = new PROGRESSBAR();
    if (w) {
        // Cleared so the instance uses its class's procedures.
        w->Message = nullptr;
        w->Redraw = nullptr;
    }
    return w;
}

} // namespace

void Progress_Register()
{
    Control_RegisterStandIn(&Progress_Prototype, "PROGRESS", FOURCC("_PRG"));
    Progress_Prototype.New = Progress_New;
}

void Progress_SetValue(WINDOW* bar, float value)
{
    // Ignores windows of another class; setting the current value again skips the repaint.
    auto* p = Control_CastAs<PROGRESSBAR>(bar, &Progress_Prototype);
    if (!p || p->value == value) return;
    p->value = value;
    Window_Invalidate(bar);
}
