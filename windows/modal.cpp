// Modal loops, the idle hook and the overlay painter.
#include "foundation/start.h"
#include "windows/modal.h"
#include "windows/window.h"
#include "windows/winsys.h"

// The running modal window, or null. Window_DoModal sets it back to its own window on each pass,
// so a change made during a pass lasts at most until the next one.
static WINDOW* s_modal;
// Set by Window_EndModal and returned by the innermost running Window_DoModal.
static u32 s_modalResult;
static WINDOW_IDLEHOOK s_idleHook;
static void* s_idleContext;

// A frame draws its title bar dimmed while a modal window outside it runs:
// every top-level window is painted again when one starts or ends.
static void MarkTopLevelWindows()
{
    WINDOW* root = Window_Globals.root;
    for (WINDOW* t = root ? root->first : nullptr; t; t = t->next) Window_MarkDirty(t, 0);
}

// Saves the enclosing modal window and its result so that loops nest; the inner loop's end
// restores them and repaints the outer window. Each pass pumps the system once, then runs the idle
// hook and the step, checking after each one that the window still exists.
int Window_DoModal(WINDOW* window, WINDOW_MODALSTEP step, void* context)
{
    if (!Window_IsWindow(window)) return 0;
    WINDOW* savedModal = s_modal;
    u32 savedResult = s_modalResult;
    s_modalResult = 0;
    window->flags |= WINDOW_MODAL;
    if (Window_IsWindow(savedModal)) Window_MarkDirty(savedModal, 1);
    s_modal = window;
    MarkTopLevelWindows();
    for (;;) {
        if (!Sys_Pump()) break;
        if (!Window_IsWindow(window)) break;
        s_modal = window;
        if (!(window->flags & WINDOW_MODAL)) break;
        if (s_idleHook) {
            s_idleHook(window, s_idleContext);
            if (!Window_IsWindow(window)) break;
        }
        if (step) {
            int more = step(window, context);
            if (!Window_IsWindow(window)) break;
            s_modal = window;
            if (!more) break;
        }
    }
    // A window destroyed during the loop yields 0, whatever result was set.
    int result = Window_IsWindow(window) ? int(s_modalResult) : 0;
    s_modal = nullptr;
    if (Window_IsWindow(savedModal)) {
        s_modalResult = savedResult;
        // The outer window becomes modal again only if its flag survived the inner loop.
        if (savedModal->flags & WINDOW_MODAL) s_modal = savedModal;
        Window_MarkDirty(savedModal, 1);
    } else {
        s_modalResult = u32(result);
    }
    MarkTopLevelWindows();
    return result;
}

// Starts modal state without running a loop. Window_EndModal clears the flag and records the
// result, which ends a running Window_DoModal on its next pass.
void Window_BeginModal(WINDOW* window)
{
    if (!Window_IsWindow(window)) return;
    window->flags |= WINDOW_MODAL;
    s_modal = window;
}

void Window_EndModal(WINDOW* window, int result)
{
    if (!Window_IsWindow(window)) return;
    window->flags &= ~WINDOW_MODAL;
    s_modalResult = u32(result);
}

WINDOW* Window_GetModal() { return s_modal; }

int Window_IsInModalScope(WINDOW* window)
{
    if (!Window_IsWindow(window)) return 0;
    if (!s_modal) return 1;
    return Window_IsAncestorOf(s_modal, window);
}

void Window_SetIdleHook(WINDOW_IDLEHOOK hook, void* context)
{
    s_idleHook = hook;
    // The context is dropped along with the hook.
    s_idleContext = hook ? context : nullptr;
}

void Window_RunIdleHook(WINDOW* window)
{
    if (s_idleHook) s_idleHook(window ? window : s_modal, s_idleContext);
}

void Window_SetOverlayPainter(WINDOW* window, WINDOW_OVERLAYPAINTER painter)
{
    if (!Window_IsWindow(window)) return;
    window->OverlayPainter = painter;
    Window_MarkDirty(window, 1);
}

WINDOW_OVERLAYPAINTER Window_GetOverlayPainter(WINDOW* window)
{
    return Window_IsWindow(window) ? window->OverlayPainter : nullptr;
}

void Window_ForgetModal(WINDOW* window)
{
    if (s_modal == window) s_modal = nullptr;
}
