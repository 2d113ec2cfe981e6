// Class registration and message delivery through a window's own procedures
// or its prototype's.
#include "windows/window.h"

// The tag is stored in the prototype's flags, where Window_IsClass compares it. Prepending makes
// the newest registration win name lookups.
int Window_RegisterClass(WINDOW* prototype, u32 tag)
{
    if (!prototype) return 0;
    prototype->flags = tag;
    // Registering the same prototype again moves it to the head.
    if (prototype->owner == &Window_ClassList) Window_Unlink(prototype);
    List_Prepend<WINDOW, WINDOW>(&Window_ClassList, prototype);
    return 1;
}

// A window's own procedure overrides its class's. Returns 0 for a stale window or when neither
// procedure exists.
long Window_SendMessage(WINDOW* window, int message, long a, long b, long c)
{
    if (!Window_IsWindow(window)) return 0;
    WINDOW_MESSAGEPROC proc = window->Message;
    if (!proc && window->klass) proc = window->klass->Message;
    return proc ? proc(window, message, a, b, c) : 0;
}

// Goes straight to the class procedure, skipping the window's own. Returns 0 when there is none.
long Window_CallClassMessage(WINDOW* window, int message, long a, long b, long c)
{
    if (!Window_IsWindow(window) || !window->klass || !window->klass->Message) return 0;
    return window->klass->Message(window, message, a, b, c);
}

int Window_CallClassRedraw(WINDOW* window, int width, int height)
{
    if (!Window_IsWindow(window) || !window->klass || !window->klass->Redraw) return 0;
    return window->klass->Redraw(window, width, height);
}

int Window_IsClass(WINDOW* window, u32 tag)
{
    if (!Window_IsWindow(window)) return 0;
    // Tag 0 matches any live window, plain ones included.
    if (tag == 0) return 1;
    return window->klass && window->klass->flags == tag ? 1 : 0;
}

WINDOW* Window_CastClass(WINDOW* window, u32 tag)
{
    // A window of another class (or a plain one) is never handed out as this class.
    return Window_IsClass(window, tag) ? window : nullptr;
}

// Message is always replaced. A changed Redraw repaints the window. With init, MSG_INIT is sent
// and the current size is passed back through Window_SetSize, which clamps it to the layout bounds
// and does nothing more when it is unchanged.
void Window_SetProcs(WINDOW* window, WINDOW_MESSAGEPROC message, WINDOW_REDRAWPROC redraw, int init)
{
    if (!Window_IsWindow(window)) return;
    window->Message = message;
    if (redraw != window->Redraw) {
        window->Redraw = redraw;
        Window_Invalidate(window);
    }
    if (!init) return;
    Window_SendMessage(window, MSG_INIT, 0, 0, 0);
    if (Window_IsWindow(window)) Window_SetSize(window, window->rect.width, window->rect.height, 0);
}

// Unlike Window_SetProcs, no size pass follows MSG_INIT.
void Window_SetMessageProc(WINDOW* window, WINDOW_MESSAGEPROC message, int init)
{
    if (!Window_IsWindow(window)) return;
    window->Message = message;
    if (init) Window_SendMessage(window, MSG_INIT, 0, 0, 0);
}

void Window_SetRedrawProc(WINDOW* window, WINDOW_REDRAWPROC redraw)
{
    if (!Window_IsWindow(window) || redraw == window->Redraw) return;
    window->Redraw = redraw;
    Window_Invalidate(window);
}

WINDOW_MESSAGEPROC Window_GetMessageProc(WINDOW* window) { return Window_IsWindow(window) ? window->Message : nullptr; }

WINDOW_REDRAWPROC Window_GetRedrawProc(WINDOW* window) { return Window_IsWindow(window) ? window->Redraw : nullptr; }
