// Window destruction: a window and its subtree release what they hold, are
// told with MSG_DESTROY, hand their cursors to the parent, drop every global
// reference and are freed.
#include "host/oswindow.h"
#include "render/resources/resource_manager.h"
#include "windows/hint.h"
#include "windows/input.h"
#include "windows/modal.h"
#include "windows/timer.h"
#include "windows/window.h"
#include "windows/winsys.h"

// The first child whose destruction is not already under way. A child that is
// being destroyed further up the call stack (its own MSG_DESTROY handler
// started this) is left to that call: offering it again would be refused
// forever.
static WINDOW* FirstDestroyable(WINDOW* window)
{
    for (WINDOW* c = window->first; c; c = c->next)
        if (!(c->flags & WINDOW_DESTROYING)) return c;
    return nullptr;
}

static void DestroyChildren(WINDOW* window)
{
    while (Window_IsWindow(window)) {
        WINDOW* child = FirstDestroyable(window);
        if (!child) break;
        Window_Destroy(child);
    }
}

static void ForgetEverywhere(WINDOW* window)
{
    WINDOWGLOBALS& g = Window_Globals;
    Window_ForgetEventWindow(window);
    if (g.hover == window) {
        g.hover = nullptr;
        g.hoverCursor = nullptr;
    }
    if (g.prevFocus == window) g.prevFocus = nullptr;
    if (g.focus == window) g.focus = nullptr;
    Window_ForgetModal(window);
    if (g.marked == window) g.marked = nullptr;
    if (g.hintWindow == window) g.hintWindow = nullptr;
    if (g.hintTarget == window) {
        g.hintTarget = nullptr;
        Window_CloseHint();
    }
}

long Window_Destroy(WINDOW* window)
{
    if (!Window_IsWindow(window) || (window->flags & WINDOW_DESTROYING)) return 0;
    Window_KillTimer(window);
    if (window->font) {
        Resource_Release(&Resource_Manager, window->font);
        window->font = nullptr;
    }
    if (window->layer) Window_FreeLayer(window, 0, 0, 0);
    if (window->osWindow) {
        Mac_DestroyOSWindow(&Gfx_Driver, window->osWindow);
        window->osWindow = nullptr;
    }
    window->flags |= WINDOW_DESTROYING;
    Window_Globals.destroyCount++;
    DestroyChildren(window);
    if (!Window_IsWindow(window)) return 0;
    long result = Window_SendMessage(window, MSG_DESTROY, 0, 0, 0);
    if (!Window_IsWindow(window)) return result;
    // The procedure may have set a timer or a font while answering
    // MSG_DESTROY; neither may outlive the window.
    Window_KillTimer(window);
    if (window->font) {
        Resource_Release(&Resource_Manager, window->font);
        window->font = nullptr;
    }
    Cursor_HandOver(window);
    ForgetEverywhere(window);

    WINDOW* parent = window->owner;
    WINDOW_DELETEPROC remove = window->klass ? window->klass->Delete : window->Delete;
    if (!window->klass) Window_Unlink(window);
    if (remove)
        remove(window);
    else
        delete window;

    WINDOW* root = Window_Globals.root;
    if (parent == root && root && root->first) parent = root->first;
    if (Window_IsWindow(parent)) Window_MarkDirty(parent, 1);
    return result;
}

int Window_DestroyChildren(WINDOW* window)
{
    if (!Window_IsWindow(window)) return 0;
    DestroyChildren(window);
    return 1;
}
