// Class-based windows: creation and the procedures that turn messages into
// virtual calls.
#include "windows/custom_window.h"

#include "host/oswindow.h"
#include "render/resources/resource_manager.h"

// The default handlers do nothing, and OnPaint reports 0, so a subclass overrides only what it
// needs.
void CUSTOMWINDOW::OnCreate() {}

void CUSTOMWINDOW::OnSize(const WINDOWRECT* rect) {}

int CUSTOMWINDOW::OnPaint(int width, int height) { return 0; }

void CUSTOMWINDOW::OnDestroy() {}

long CUSTOMWINDOW::OnMessage(int message, long a, long b, long c)
{
    // Only notifications travel up: the window's own messages (move, text,
    // show, hit tests, input, timers) concern this window, and answering them
    // from the parent would hand back the parent's text or hit answer. Input
    // already bubbles through the router in each window's own coordinates.
    if (message < MSG_TEXT_CHANGED) return 0;
    // The parent's own Message procedure wins; the class's procedure is used only when the
    // instance has none. The root never receives forwarded notifications.
    if (!Window_IsWindow(this)) return 0;
    WINDOW* parent = owner;
    if (!Window_IsWindow(parent) || parent == Window_Globals.root) return 0;
    WINDOW_MESSAGEPROC proc = parent->Message;
    if (!proc && parent->klass) proc = parent->klass->Message;
    return proc ? proc(parent, message, a, b, c) : 0;
}

static CUSTOMWINDOW* AsCustom(WINDOW* window)
{
    // The tag check comes before dynamic_cast, so a pointer that is not a live window is never
    // cast; a live window of another type yields null.
    return Window_IsWindow(window) ? dynamic_cast<CUSTOMWINDOW*>(window) : nullptr;
}

long CustomWindow_Message(WINDOW* window, int message, long a, long b, long c)
{
    CUSTOMWINDOW* w = AsCustom(window);
    if (!w) return 0;
    // Any non-zero answer from OnMessage, negative included, ends handling before the built-in
    // cases. The window is then checked again because OnMessage may have destroyed it.
    if (long r = w->OnMessage(message, a, b, c)) return r;
    if (!Window_IsWindow(w)) return 0;
    switch (message) {
    case MSG_CREATE: w->OnCreate(); return 1;
    case MSG_DESTROY: w->OnDestroy(); return 1;
    case MSG_SIZE:
        // For MSG_SIZE, a carries a WINDOWRECT pointer. A null a skips OnSize but still reports
        // the message handled.
        if (a) w->OnSize(reinterpret_cast<const WINDOWRECT*>(a));
        return 1;
    default: return 0;
    }
}

int CustomWindow_Redraw(WINDOW* window, int width, int height)
{
    CUSTOMWINDOW* w = AsCustom(window);
    // Non-custom windows draw nothing and report 0; otherwise OnPaint's result is returned.
    return w ? w->OnPaint(width, height) : 0;
}

// Clamps v to [lo, hi]. For example, Bound(50, 100, 300) is 100 and Bound(400, 100, 300) is 300.
static i32 Bound(i32 v, i32 lo, i32 hi)
{
    if (v < lo) return lo;
    if (v > hi) return hi;
    return v;
}

WINDOW* CustomWindow_Create(CUSTOMWINDOW* window, const char* text, WINDOW* parent, int id,
                            const CUSTOMWINDOW_INIT& init, WINDOWLAYOUT layout)
{
    // Only a tracked block can later be destroyed and freed like any window.
    if (!window || !Window_IsWindow(window)) return nullptr;
    // This is checked before anything changes, so a bad parent leaves the window untouched and
    // unattached.
    if (parent && !Window_IsWindow(parent)) return nullptr;
    if (!parent) parent = Window_Globals.root;
    // When both parent and root are null, the window is never linked and p below is null.
    if (parent) Window_LinkChild(parent, window);
    window->Message = CustomWindow_Message;
    window->Redraw = CustomWindow_Redraw;
    window->font = Window_Globals.defaultFont;
    // The window holds its own reference to the shared default font.
    if (window->font) Resource_AddRef(&Resource_Manager, window->font);
    window->flags = WINDOW_VISIBLE | WINDOW_TRANSPARENT;
    window->text.Assign(text ? text : "");
    window->layout = layout;
    window->id = u32(id);
    WINDOW* p = window->owner;
    // The layout is resolved against the parent's client size, or against 0 x 0 when there is no
    // parent.
    window->rect = Window_ComputeLayout(&layout, p ? p->clientRect.width : 0, p ? p->clientRect.height : 0);
    Window_UpdateScreenTransform(window);
    window->clientRect = {0, 0, window->rect.width, window->rect.height};
    window->clientLayout = Window_MakeLayout(0, 0, 0, 0, LAYOUT_STRETCH);
    // Only direct children of the root get an OS window. If it cannot be created, the window is
    // destroyed and null is returned.
    if (p && p == Window_Globals.root) {
        window->osWindow = Mac_CreateOSWindow(&Gfx_Driver, window->text.text, window->rect.x, window->rect.y,
                                              window->rect.width, window->rect.height, window);
        if (!window->osWindow) {
            Window_Destroy(window);
            return nullptr;
        }
    }
    // MSG_CREATE passes the address of the window's text in a. The handler may destroy the window,
    // hence the check that follows.
    Window_SendMessage(window, MSG_CREATE, long(&window->text), 0, 0);
    if (!Window_IsWindow(window)) return nullptr;
    // The size is clamped to the layout's limits. For example, width 50 with minWidth 100 and
    // maxWidth 300 becomes 100.
    int width = Bound(window->rect.width, layout.minWidth, layout.maxWidth);
    int height = Bound(window->rect.height, layout.minHeight, layout.maxHeight);
    if (Window_SetRect(window, window->rect.x, window->rect.y, width, height) < 0) return nullptr;
    Window_UpdateScreenTransform(window);
    if (!Window_IsWindow(window) || (window->flags & WINDOW_DESTROYING)) return nullptr;
    // The OS window is shown or kept hidden according to the WINDOW_VISIBLE flag.
    if (window->osWindow) Mac_RestoreOSWindow(&Gfx_Driver, window->osWindow, window->flags & WINDOW_VISIBLE);
    // The init callback runs after creation and sizing and may destroy the window, so liveness is
    // checked again afterwards.
    if (init) {
        init(window);
        if (!Window_IsWindow(window)) return nullptr;
    }
    // Both the window and its parent are repainted so the new child's area is redrawn.
    Window_MarkDirty(window, 1);
    if (Window_IsWindow(window) && Window_IsWindow(window->owner)) Window_MarkDirty(window->owner, 1);
    return Window_IsWindow(window) ? window : nullptr;
}
