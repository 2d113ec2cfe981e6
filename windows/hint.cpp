// When hints open and close.
#include "foundation/clock.h"
#include "windows/hint.h"
#include "windows/window.h"

static u8 s_enabled;
// Set only by Window_StartHintDelay and cleared when the delay fires or hints are disabled.
static u8 s_pending;     // a hover delay is running
// Measured with Mac_GetMilliseconds. Unsigned subtraction keeps elapsed times correct across
// wraparound.
static u32 s_hoverStart; // ms
// A disabled window under the mouse, whose hint shows as if it were hovered.
static WINDOW* s_disabledHover;

// Does not close an open hint; it only forgets the local state.
void Window_ResetHints()
{
    s_enabled = 0;
    s_pending = 0;
    s_hoverStart = 0;
    s_disabledHover = nullptr;
}

void Window_CloseHint()
{
    // The global is cleared before destroying, so code run during destruction no longer finds the
    // dying window as the open hint.
    WINDOW* hint = Window_Globals.hintWindow;
    if (!hint) return;
    Window_Globals.hintWindow = nullptr;
    Window_Destroy(hint);
    // Only a hint that was really open counts as closing: moving on to a
    // neighbour soon after shows that one without the delay.
    Window_Globals.hintCloseTime = Mac_GetMilliseconds();
}

void Window_EnableHints(int on)
{
    // Enabling only sets the switch. Disabling also stops a pending delay and closes any open
    // hint.
    if (on) {
        s_enabled = 1;
        return;
    }
    s_enabled = 0;
    s_pending = 0;
    Window_CloseHint();
}

int Window_GetHintsEnabled() { return s_enabled; }

WINDOW* Window_GetHintTarget() { return Window_Globals.hintTarget; }

void Window_ShowHoverHint()
{
    // A disabled window under the pointer takes precedence over the hovered one.
    WINDOW* w = s_disabledHover;
    if (!Window_IsWindow(w)) w = Window_Globals.hover;
    if (!Window_IsWindow(w)) return;
    // MSG_GETHINT may answer with a string pointer; otherwise the window's stored hint is used. An
    // empty text opens nothing.
    long r = Window_SendMessage(w, MSG_GETHINT, 0, 0, 0);
    if (!Window_IsWindow(w)) return;
    const string* text = r ? reinterpret_cast<const string*>(r) : &w->hint;
    if (text->length > 0) Window_ShowHint(w, text);
}

void Window_StartHintDelay()
{
    u32 now = Mac_GetMilliseconds();
    // For example, with a close at 1000 ms: now 1500 gives since 500, so the hint shows at once
    // with nothing pending; now 2000 gives since 1000, so the delay starts and pending becomes 1.
    u32 since = now - Window_Globals.hintCloseTime;
    if (since <= 799)
        Window_ShowHoverHint();
    else
        s_hoverStart = now;
    s_pending = since >= 800;
}

// The topmost visible, disabled child of hit under the point that has a hint.
static WINDOW* DisabledUnder(WINDOW* hit, int x, int y)
{
    if (!Window_IsWindow(hit)) return nullptr;
    // Children are scanned from last to first. The first visible, disabled one containing the
    // point decides, even when it has no hint, so nothing beneath it is tried. Enabled children
    // are skipped over.
    for (WINDOW* c = hit->last; c; c = c->prev) {
        if ((c->flags & (WINDOW_VISIBLE | WINDOW_DISABLED)) != (WINDOW_VISIBLE | WINDOW_DISABLED)) continue;
        GFXRECT r;
        Window_GetScreenRect(c, &r);
        // Right and bottom edges are computed in 64 bits so x + width cannot overflow; the
        // rectangle is half-open.
        if (x < r.x || y < r.y || i64(x) >= i64(r.x) + r.width || i64(y) >= i64(r.y) + r.height) continue;
        return c->hint.length ? c : nullptr;
    }
    return nullptr;
}

void Window_TrackDisabledHint(WINDOW* hit, int x, int y)
{
    WINDOWGLOBALS& g = Window_Globals;
    WINDOW* now = DisabledUnder(hit, x, y);
    WINDOW* before = s_disabledHover;
    // Only a change of disabled window acts. A hint owned by the one just left is closed, and a
    // new one starts the delay when hints are on.
    if (now == before) return;
    s_disabledHover = now;
    if (before && g.hintTarget == before) {
        g.hintTarget = nullptr;
        Window_CloseHint();
    }
    if (now && s_enabled) Window_StartHintDelay();
}

bool Window_IsHintPending() { return s_enabled && s_pending; }

void Window_TickHint()
{
    if (!s_enabled || !s_pending) return;
    // Fires once at least 701 ms have elapsed since the hover began. Pending is cleared before
    // showing, so each delay opens at most one hint.
    if (u32(Mac_GetMilliseconds() - s_hoverStart) < 701) return;
    s_pending = 0;
    Window_ShowHoverHint();
}

void Window_SetHintString(WINDOW* window, const string* text)
{
    if (!Window_IsWindow(window)) return;
    window->hint.AssignString(text);
    // The window is told of its new hint through MSG_SETHINT and may be destroyed by it, hence the
    // recheck.
    Window_SendMessage(window, MSG_SETHINT, long(&window->hint), 0, 0);
    if (!Window_IsWindow(window)) return;
    WINDOW* open = Window_Globals.hintWindow;
    // An open hint is refreshed only when it belongs to this window and shows text that differs
    // from the new hint.
    if (!Window_IsWindow(open) || Window_Globals.hintTarget != window) return;
    long r = Window_SendMessage(open, MSG_GETTEXT, 0, 0, 0);
    if (!Window_IsWindow(open) || !Window_IsWindow(window)) return;
    // A HINT answers MSG_GETTEXT with a pointer to its own text; a null answer falls back to the
    // window's text field.
    const string* shown = r ? reinterpret_cast<const string*>(r) : &open->text;
    if (shown->CompareString(&window->hint) != 0) Window_ShowHint(window, &window->hint);
}

void Window_SetHint(WINDOW* window, const char* text)
{
    // The text is copied into a local buffer so Window_SetHintString can take a string pointer.
    cstring<256> copy;
    copy.Assign(text);
    Window_SetHintString(window, &copy);
}
