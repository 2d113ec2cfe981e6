// Whether the frame tick has anything to do: a program with no window on
// screen need not run it on every frame deadline.
#include "host/oswindow.h"
#include "render/gfx.h"
#include "windows/hint.h"
#include "windows/timer.h"
#include "windows/window.h"
#include "windows/winsys.h"

int Window_GetIdleDelay()
{
    WINDOWGLOBALS& g = Window_Globals;
    if (g.repaint || Window_IsHintPending()) return 0;
    // A window on screen keeps the frame pace: its caret blinks, and its
    // controls animate from their own ticks.
    if (g.root)
        for (WINDOW* top = g.root->first; top; top = top->next)
            if ((top->flags & WINDOW_VISIBLE) && top->osWindow && Mac_IsOSWindowVisible(&Gfx_Driver, top->osWindow))
                return 0;
    return Window_GetNextTimerDelay();
}
