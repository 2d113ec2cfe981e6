// Window-system start-up and shutdown.
#include "host/oswindow.h"
#include "host/pump.h"
#include "render/resources/resource_manager.h"
#include "windows/hint.h"
#include "windows/input.h"
#include "windows/modal.h"
#include "windows/render_pass.h"
#include "windows/window.h"
#include "windows/winsys.h"

// Brings the window system up and tears it down around the host event pump. Window_Init builds a
// plain root window, clears focus, hover, modal, event and hint state, creates the cursor pool and
// mouse cursor, sizes the root to the desktop, and only then routes host events to
// Window_DispatchOSEvent; a failed step returns 0. Window_Shutdown unhooks that dispatch first,
// then releases cursors, destroys the root tree and frees the pool and fonts.
void WinSys_ResetEvents();

int Window_Init()
{
    WINDOWGLOBALS& g = Window_Globals;
    Window_SetDefaultFont(nullptr);
    g.root = Window_NewPlain();
    if (!g.root) return 0;
    g.focus = g.hover = nullptr;
    g.repaint = 0;
    g.paintStamp++;
    Window_ForgetModal(Window_GetModal());
    WinSys_ResetEvents();
    Window_ResetHints();
    if (!Cursor_CreatePool()) return 0;
    g.mouse = Cursor_Acquire(0, 0, 0, 0);
    if (!g.mouse) return 0;
    Window_UpdateRootFromScreen();
    Window_SetOverlayFont(Resource_GetFont(&Resource_Manager, nullptr, 10, 1));
    Hint_RegisterClasses();
    // From now on the host's event pump delivers to the window system.
    HostPump_SetDispatch(Window_DispatchOSEvent);
    return 1;
}

static void ReleaseAll(CURSORLIST* list)
{
    // Release can run handlers; take the head each time.
    while (CURSOR* c = list->first) {
        Cursor_Release(c);
        if (list->first == c) break; // refused: never loop on it
    }
}

void Window_Shutdown()
{
    WINDOWGLOBALS& g = Window_Globals;
    // Unhooking first means no host event reaches the windows being destroyed below.
    HostPump_SetDispatch(nullptr);
    if (WINDOW* root = g.root) {
        ReleaseAll(&root->cursors);
        Window_DestroyChildren(root);
        if (Window_IsWindow(root)) delete root;
        g.root = nullptr;
    }
    // Cursors held by no window are released after the root's own.
    ReleaseAll(&g.windowless);
    g.mouse = nullptr;
    Cursor_DestroyPool();
    Window_SetOverlayFont(nullptr);
    if (g.defaultFont) {
        Resource_Release(&Resource_Manager, g.defaultFont);
        g.defaultFont = nullptr;
    }
    WinSys_ResetEvents();
}

void Window_UpdateRootFromScreen()
{
    WINDOW* root = Window_Globals.root;
    if (!Window_IsWindow(root)) return;
    int x = 0, y = 0, w = 0, h = 0;
    // The desktop origin may be nonzero, but the client rect keeps a 0,0 origin: a desktop at
    // (100,50) sized 800x600 gives clientRect {0,0,800,600}.
    Mac_GetDesktopRect(&Gfx_Driver, &x, &y, &w, &h);
    root->rect = {x, y, w, h};
    root->screenX = x;
    root->screenY = y;
    root->clientRect = {0, 0, w, h};
    root->scrollX = root->scrollY = 0;
    root->contentWidth = w;
    root->contentHeight = h;
}

int Window_IsAncestorOf(WINDOW* a, WINDOW* b)
{
    // Walks up the owner chain from b, so a window counts as its own ancestor and a null b returns
    // 0.
    for (WINDOW* w = b; w; w = w->owner)
        if (w == a) return 1;
    return 0;
}
