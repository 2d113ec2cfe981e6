// The stand-ins.
#include "editor/tavik/stand_ins.h"

#include "editor/tavik/plugin.h"
#include "windows/window.h"

long ProjectPanel_MessageStandIn(WINDOW* panel, int message, long a, long b, long c)
{
    return Window_CallClassMessage(panel, message, a, b, c);
}

long CreationPalette_MessageStandIn(WINDOW* panel, int message, long a, long b, long c)
{
    return Window_CallClassMessage(panel, message, a, b, c);
}

void Editor_BuildCreationTableStandIn() {}

void TavikKinds_RegisterStandIn() {}

long ZoomView_MessageStandIn(WINDOW* window, int message, long a, long b, long c)
{
    // The runtime first, then what the design window had before the runtime.
    WINDOW_MESSAGEPROC runtime = Tavik_Plugin.designMessage;
    if (long r = runtime ? runtime(window, message, a, b, c) : 0) return r;
    if (!Window_IsWindow(window)) return 0;
    WINDOW_MESSAGEPROC before = Tavik_Plugin.designMessageBeforeEngine;
    return before ? before(window, message, a, b, c) : 0;
}

int ZoomView_PaintStandIn(WINDOW* window, int width, int height)
{
    WINDOW_REDRAWPROC before = Tavik_Plugin.designRedraw;
    return before ? before(window, width, height) : 0;
}

void Zoom_StepStandIn(TavikPlugin* plugin, int direction)
{
    static const i32 steps[] = {25, 50, 75, 100, 125, 150, 200};
    i32 current = plugin->zoomSelection < 0 ? 100 : plugin->zoomSelection;
    int i = 0;
    while (i < 6 && steps[i] < current) i++;
    i += direction;
    if (i < 0) i = 0;
    if (i > 6) i = 6;
    plugin->zoomSelection = steps[i];
}

void Zoom_SetStandIn(TavikPlugin* plugin, i32 selection) { plugin->zoomSelection = selection; }

void Zoom_ApplyStandIn(TavikPlugin*) {}

void Editor_CommitPendingMoveStandIn() {}
