// Platform events: what each message number from the host does.
#include "foundation/keys.h"
#include "host/pump.h"
#include "windows/hint.h"
#include "windows/input.h"
#include "windows/modal.h"
#include "windows/window.h"
#include "windows/winsys.h"

// The host produces these events under the window system's message numbers.
static_assert(HOSTEVENT_SIZE == MSG_SIZE && HOSTEVENT_FOCUS == MSG_SETFOCUS);
static_assert(HOSTEVENT_DOCUMENT_OPEN == MSG_DOCUMENT_OPEN && HOSTEVENT_DOCUMENT_DROP == MSG_DOCUMENT_DROP);
static_assert(HOSTEVENT_OSWINDOW == MSG_OSWINDOW_MESSAGE);

static WINDOW* s_main;            // receives close, command and document events
static WINDOW* s_keyWindow;       // the window being offered a key
static WINDOW* s_rememberedFocus; // the focus when the application lost it
static u32 s_buttons;             // bit 0x1: left button down as the platform last said

void WinSys_ResetEvents()
{
    s_main = s_keyWindow = s_rememberedFocus = nullptr;
    s_buttons = 0;
}

WINDOW* Window_GetMainWindow() { return s_main; }

void Window_SetMainWindow(WINDOW* window)
{
    if (!window || Window_IsWindow(window)) s_main = window;
}

WINDOW* Window_GetKeyWindow() { return s_keyWindow; }

void Window_ForgetEventWindow(WINDOW* window)
{
    if (s_main == window) s_main = nullptr;
    if (s_keyWindow == window) s_keyWindow = nullptr;
    if (s_rememberedFocus == window) s_rememberedFocus = nullptr;
}

static void SendToMain(int message, long a, long b)
{
    if (Window_IsWindow(s_main)) Window_SendMessage(s_main, message, a, b, 0);
}

static void DeliverKey(int code, long key)
{
    WINDOWGLOBALS& g = Window_Globals;
    // A press closes the hint; its release and character do not, so that a
    // hint the press itself opened (a refused field's reason) stays up.
    if (code == MSG_KEYDOWN) {
        g.hintTarget = nullptr;
        Window_CloseHint();
    }
    bool repeat = Sys_IsKeyDown(u32(key));
    if (code == MSG_KEYDOWN)
        Sys_SetKeyDown(u32(key), true);
    else if (code == MSG_KEYUP)
        Sys_SetKeyDown(u32(key), false);

    WINDOW* target = Window_IsWindow(g.focus) ? g.focus : s_main;
    if (!Window_IsWindow(target)) return;
    WINDOW* modal = Window_GetModal();
    if (Window_IsWindow(modal) && !Window_IsAncestorOf(modal, target)) target = modal;
    if (target->flags & WINDOW_DISABLED) return;
    for (;;) {
        s_keyWindow = target;
        long handled = Window_SendMessage(target, code, key, repeat ? 1 : 0, 0);
        if (handled || s_keyWindow != target || !Window_IsWindow(target) || target == modal) break;
        target = target->owner;
        if (!target || target == g.root) break;
    }
    s_keyWindow = nullptr;
}

static void SizeEvent(OSWindow* os, const GFXRECT* r)
{
    WINDOW* root = Window_Globals.root;
    if (!r || !os || r->width < 1 || r->height < 1) return;
    WINDOW* top = root->first;
    while (top && top->osWindow != os) top = top->next;
    if (!top) return;
    Window_Move(top, r->x, r->y, 0);
    if (Window_IsWindow(top)) Window_SetSize(top, r->width, r->height, 0);
}

// gained: the OS window that has the keyboard again (none: any). The focus
// is given back only inside it: the user who clicked into another of the
// program's windows meant that one, and a click there may have set the
// focus already.
static void FocusEvent(long regained, OSWindow* gained)
{
    WINDOWGLOBALS& g = Window_Globals;
    if (!regained) {
        Cursor_ReleaseCapture(g.mouse);
        s_rememberedFocus = g.focus;
        Window_SetFocus(nullptr, 0);
    } else if (Window_IsWindow(s_rememberedFocus) && (!gained || Window_GetOSWindow(s_rememberedFocus) == gained)) {
        Window_SetFocus(s_rememberedFocus, 0);
    }
}

static void OSWindowEvent(long sub, long p2)
{
    switch (sub) {
    case 0:
        Window_UpdateRootFromScreen();
        if (Window_IsWindow(s_main)) Window_MarkDirty(s_main, 1);
        break;
    case 1: {
        const GFXRECT* r = reinterpret_cast<const GFXRECT*>(p2);
        WINDOW* main = s_main;
        if (!r || !Window_IsWindow(main) || main->owner != Window_Globals.root) break;
        const GFXRECT& cur = main->rect;
        if (cur.x == r->x && cur.y == r->y && cur.width == r->width && cur.height == r->height) break;
        main->layout.x = r->x;
        main->layout.y = r->y;
        main->layout.width = r->width;
        main->layout.height = r->height;
        main->layout.flags = 0;
        if (Window_SetRect(main, r->x, r->y, r->width, r->height) > 0 && Window_IsWindow(main))
            Window_UpdateScreenTransform(main);
        break;
    }
    case 2: {
        // The OS window X exposed (none: the main one). It is only compared,
        // never followed: a window closed since the notice matches nothing.
        WINDOW* exposed = p2 ? nullptr : s_main;
        for (WINDOW* top = Window_Globals.root ? Window_Globals.root->first : nullptr; top && p2; top = top->next)
            if (reinterpret_cast<long>(top->osWindow) == p2) exposed = top;
        if (Window_IsWindow(exposed)) Window_MarkDirty(exposed, 1);
        break;
    }
    default: break;
    }
}

void Window_DispatchOSEvent(int code, long p1, long p2)
{
    if (!Window_Globals.root) return;
    CURSOR* mouse = Window_Globals.mouse;
    switch (code) {
    case MSG_MOUSEMOVE: Cursor_MoveTo(mouse, int(p1), int(p2)); break;
    case MSG_LBUTTONDOWN:
    case MSG_LBUTTONUP:
        if (!Cursor_IsActive(mouse)) break;
        if (mouse->screenX != p1 || mouse->screenY != p2) Cursor_MoveTo(mouse, int(p1), int(p2));
        if (code == MSG_LBUTTONDOWN)
            s_buttons |= CURSOR_LEFT;
        else
            s_buttons &= ~CURSOR_LEFT;
        Cursor_SetButtons(mouse, s_buttons);
        break;
    case MSG_LBUTTONDBLCLK:
    case MSG_LBUTTONTRPLCLK:
        Cursor_Route(mouse);
        if (!Cursor_IsActive(mouse)) break;
        mouse->flags |= CURSOR_LEFT;
        if (mouse->window) Window_SendCursorMessage(mouse->window, code, mouse, int(p1), int(p2));
        break;
    case MSG_KEYDOWN:
    case MSG_KEYUP:
    case MSG_CHAR: DeliverKey(code, p1); break;
    case MSG_SIZE: SizeEvent(reinterpret_cast<OSWindow*>(p1), reinterpret_cast<const GFXRECT*>(p2)); break;
    case MSG_SETFOCUS: FocusEvent(p1, reinterpret_cast<OSWindow*>(p2)); break;
    case MSG_CLOSE: SendToMain(MSG_CLOSE, 0, 0); break;
    case MSG_COMMAND: SendToMain(MSG_COMMAND, p1, 0); break;
    case MSG_DOCUMENT_OPEN:
    case MSG_DOCUMENT_DROP: SendToMain(code, p1, p2); break;
    case MSG_OSWINDOW_MESSAGE: OSWindowEvent(p1, p2); break;
    default:
        // The middle and right buttons, the wheel, enter, leave and hit.
        if (code >= MSG_MBUTTONDOWN && code <= MSG_MOUSE_HIT) {
            Cursor_Route(mouse);
            if (Cursor_IsActive(mouse) && mouse->window)
                Window_SendCursorMessage(mouse->window, code, mouse, int(p1), int(p2));
        }
        break;
    }
}
