// Routing cursors to the window under them, buttons, capture, and delivery of
// pointer messages with bubbling. Every step after a message checks that the
// cursor and the window still exist: handlers may release the one or destroy
// the other.
#include <cmath>

#include "host/oswindow.h"
#include "windows/hint.h"
#include "windows/input.h"
#include "windows/modal.h"
#include "windows/window.h"
#include "windows/winsys.h"

// Rounds half away from zero: 2.5 gives int(3.0) = 3 and -2.5 gives int(-3.0) = -3, where a plain
// int cast would truncate both toward zero.
static int RoundAway(float v) { return int(v + (v < 0 ? -0.5f : 0.5f)); }

// A device point in a window's unscaled screen coordinates.
static void ToWindow(WINDOW* w, int x, int y, int* ux, int* uy)
{
    // A scale of zero or below leaves the device point as it is; otherwise the screen offset is
    // removed and the rest divided by the scale, so offset 10 and scale 2 turn device x 31 into
    // (31 - 10) / 2 = 10.5, rounded to 11.
    if (w->scale > 0) {
        *ux = RoundAway((x - w->screenOffsetX) / w->scale);
        *uy = RoundAway((y - w->screenOffsetY) / w->scale);
    } else {
        *ux = x;
        *uy = y;
    }
}

// Stores the cursor's current and previous screen points as local positions for w, so handlers of
// the next message read them in that window's terms.
static void StoreIn(CURSOR* c, WINDOW* w)
{
    Cursor_SetLocalPosition(c, w, c->screenX, c->screenY, c->prevScreenX, c->prevScreenY);
}

// Takes the cursor out of whatever list holds it and puts it at the front of w's list, or of the
// windowless list when w is null; c->window is set to match, so list membership and c->window
// always agree after this call.
static void MoveToList(CURSOR* c, WINDOW* w)
{
    List_UnlinkNode<CURSORLIST, CURSOR>(c);
    List_Prepend<CURSORLIST, CURSOR>(w ? &w->cursors : &Window_Globals.windowless, c);
    c->window = w;
}

// Checked after every sent message, since a handler may deactivate the cursor or destroy the
// window.
static bool Alive(CURSOR* c, WINDOW* w) { return Cursor_IsActive(c) && Window_IsWindow(w); }

// Highlight, hint delay and cursor shape follow only for the first cursor in the window. A
// captured cursor is already counted there, so the count must be exactly 1. A routed one counts
// itself too, so a count above 1 means another cursor already lit the window.
static void Enter(CURSOR* c, WINDOW* w, bool captured)
{
    c->flags |= CURSOR_INSIDE;
    StoreIn(c, w);
    Window_SendMessage(w, MSG_MOUSEENTER, long(c), c->x - w->screenX, c->y - w->screenY);
    // A handler that routed the cursor elsewhere ends the enter here.
    if (!Alive(c, w) || c->window != w) return;
    u32 n = w->cursors.count;
    if (captured ? n != 1 : n > 1) return;
    Window_SendMessage(w, MSG_HIGHLIGHT, 1, 0, 0);
    if (!Alive(c, w) || c->window != w) return;
    if (Window_GetHintsEnabled()) Window_StartHintDelay();
    // Only the system mouse sets the platform cursor shape, and not while captured.
    if (!captured && c == Window_Globals.mouse) Mac_SetCursorShape(int(c->shape));
}

// Finds the window under the cursor's screen point and moves the cursor into that window's list,
// sending MSG_MOUSELEAVE to the old window and then an enter to the new one. The hit is also
// cached in the globals for Cursor_GetWindowUnder. A captured cursor never changes window here;
// only its inside flag follows the hit.
void Cursor_Route(CURSOR* c)
{
    if (!Cursor_IsActive(c) || (c->flags & CURSOR_NO_TRACKING)) return;
    Cursor_UpdateLocalPosition(c);
    WINDOW* hit = Window_HitTestScreen(c->screenX, c->screenY);
    // Checked again after the hit test, so a cursor released during it leaves the hover cache
    // untouched.
    if (!Cursor_IsActive(c)) return;
    // The cache stays valid only for this cursor at this exact screen point.
    Window_Globals.hover = hit;
    Window_Globals.hoverCursor = c;
    Window_Globals.hoverX = c->screenX;
    Window_Globals.hoverY = c->screenY;

    // A captured cursor stays listed in its window wherever it goes: coming back over it sends an
    // enter, going off it sends a leave.
    if (c->flags & CURSOR_CAPTURED) {
        WINDOW* w = c->window;
        if (!Window_IsWindow(w)) return;
        if (hit == w && !(c->flags & CURSOR_INSIDE)) {
            Enter(c, w, true);
        } else if (hit != w && (c->flags & CURSOR_INSIDE)) {
            c->flags &= ~CURSOR_INSIDE;
            Window_SendMessage(w, MSG_MOUSELEAVE, long(c), 0, 0);
            // The highlight is switched off only when this cursor is the sole one listed, so
            // another cursor still in the window keeps it lit.
            if (Alive(c, w) && c->window == w && w->cursors.count == 1) Window_SendMessage(w, MSG_HIGHLIGHT, 0, 0, 0);
        }
        return;
    }

    WINDOW* modal = Window_GetModal();
    // Under a modal window, a hit outside it counts as no window: the cursor goes to the
    // windowless list and the hover cache is cleared.
    if (modal && !Window_IsAncestorOf(modal, hit)) {
        hit = Window_Globals.hover = nullptr;
        Window_Globals.hoverCursor = nullptr;
    }
    if (c == Window_Globals.mouse) Window_TrackDisabledHint(hit, c->screenX, c->screenY);
    if (hit == c->window) {
        // A capture that ended while the cursor was outside (a button let go
        // there, the OS window losing focus) leaves it listed in the window it
        // is now over but not inside: it enters now.
        if (hit && !(c->flags & CURSOR_INSIDE) && Window_IsWindow(hit)) Enter(c, hit, false);
        return;
    }
    WINDOW* old = c->window;
    // The cursor is moved before the old window hears the leave, so that window's count already
    // excludes it: a count of 0 means no cursor is left, and its highlight and hint are closed.
    MoveToList(c, hit);
    if (Window_IsWindow(old)) {
        StoreIn(c, old);
        Window_SendMessage(old, MSG_MOUSELEAVE, long(c), 0, 0);
        // A leave handler that released or re-routed the cursor has already settled where it is.
        if (!Cursor_IsActive(c) || c->window != hit) return;
        if (Window_IsWindow(old) && old->cursors.count == 0) {
            Window_SendMessage(old, MSG_HIGHLIGHT, 0, 0, 0);
            if (!Cursor_IsActive(c) || c->window != hit) return;
            Window_Globals.hintTarget = nullptr;
            Window_CloseHint();
        }
    }
    // Owner data and shape belonged to the window left; they are cleared before the new window's
    // enter may set its own.
    c->ownerData = 0;
    c->shape = 0;
    if (hit) {
        if (Window_IsWindow(hit)) Enter(c, hit, false);
    } else {
        c->flags &= ~CURSOR_INSIDE;
        Cursor_SetLocalPosition(c, nullptr, c->screenX, c->screenY, c->prevScreenX, c->prevScreenY);
    }
}

// Answers from the hover cache when it was filled for this cursor at its current screen point and
// the cached window, if any, still exists; otherwise it hit-tests again.
WINDOW* Cursor_GetWindowUnder(CURSOR* c)
{
    if (!Cursor_IsActive(c)) return nullptr;
    WINDOWGLOBALS& g = Window_Globals;
    if (g.hoverCursor == c && g.hoverX == c->screenX && g.hoverY == c->screenY &&
        (!g.hover || Window_IsWindow(g.hover)))
        return g.hover;
    return Window_HitTestScreen(c->screenX, c->screenY);
}

// Bubbles a pointer message up the owner chain from window. A positive result stops it, zero
// passes it to the owner, and a negative one re-routes the cursor and offers the message to the
// window now under it. A disabled or dead target gets nothing and returns 0. Without an active
// cursor, any non-zero result stops the bubbling.
long Window_SendCursorMessage(WINDOW* window, int message, CURSOR* c, int x, int y)
{
    if (!Window_IsWindow(window) || (window->flags & WINDOW_DISABLED)) return 0;
    bool isCursor = Cursor_IsActive(c);
    WINDOW* root = Window_Globals.root;
    WINDOW* w = window;
    for (;;) {
        int ux, uy;
        // Each window in the chain gets the point in its own unscaled coordinates, then relative
        // to its screen position.
        ToWindow(w, x, y, &ux, &uy);
        // Handlers read the cursor's positions in their own coordinates.
        if (isCursor) Cursor_SetLocalPosition(c, w, x, y, c->prevScreenX, c->prevScreenY);
        bool wasRoot = w == root;
        long r = Window_SendMessage(w, message, long(c), ux - w->screenX, uy - w->screenY);
        WINDOW* next;
        if (isCursor) {
            if (!Cursor_IsActive(c)) return r;
            if (r > 0) {
                Cursor_UpdateLocalPosition(c);
                return r;
            }
            if (r < 0) {
                Cursor_Route(c);
                if (!Cursor_IsActive(c)) return r;
                next = c->window;
                // Offering the message again to the window that just re-routed
                // it would never end.
                if (!next || next == w) {
                    Cursor_UpdateLocalPosition(c);
                    return r;
                }
            } else {
                if (!Window_IsWindow(w)) {
                    Cursor_UpdateLocalPosition(c);
                    return r;
                }
                next = w->owner;
            }
        } else {
            if (r != 0 || !Window_IsWindow(w)) return r;
            next = w->owner;
        }
        // A message reaching the root goes no further, and one whose next window would be the root
        // stops before it.
        if (wasRoot || !next || next == root) {
            if (isCursor) Cursor_UpdateLocalPosition(c);
            return r;
        }
        w = next;
    }
}

static void SendButton(CURSOR* c, int message)
{
    // A windowless cursor sends no button message.
    if (c->window) Window_SendCursorMessage(c->window, message, c, c->screenX, c->screenY);
}

// Routes first so that a button reaches the window now under the cursor. Each call handles one
// change: the first of left, middle and right set in buttons is pressed, unless it is already
// held, in which case nothing is sent. A call with none of them releases one held button, left
// before middle before right.
void Cursor_SetButtons(CURSOR* c, u32 buttons)
{
    if (!Cursor_IsActive(c)) return;
    Cursor_Route(c);
    if (!Cursor_IsActive(c)) return;
    static const u32 bits[3] = {CURSOR_LEFT, CURSOR_MIDDLE, CURSOR_RIGHT};
    for (int i = 0; i < 3; i++) {
        if (!(buttons & bits[i])) continue;
        if (c->flags & bits[i]) return;
        c->flags |= bits[i];
        static const int down[3] = {MSG_LBUTTONDOWN, MSG_MBUTTONDOWN, MSG_RBUTTONDOWN};
        // With CURSOR_DOUBLECLICK, a left press goes out as MSG_LBUTTONDBLCLK.
        int message = i == 0 && (buttons & CURSOR_DOUBLECLICK) ? MSG_LBUTTONDBLCLK : down[i];
        SendButton(c, message);
        return;
    }
    if (c->flags & CURSOR_LEFT) {
        c->flags &= ~CURSOR_LEFT;
        SendButton(c, MSG_LBUTTONUP);
        if (!Cursor_IsActive(c) || c->kind != 1 || !c->window) return;
        WINDOW* w = c->window;
        Window_SendMessage(w, MSG_HIGHLIGHT, 0, 0, 0);
        if (!Cursor_IsActive(c)) return;
        // Detached from its window; it stays in that window's list until routed again.
        c->window = nullptr;
        Cursor_UpdateLocalPosition(c);
    } else if (c->flags & CURSOR_MIDDLE) {
        c->flags &= ~(CURSOR_LEFT | CURSOR_MIDDLE);
        SendButton(c, MSG_MBUTTONUP);
    } else if (c->flags & CURSOR_RIGHT) {
        c->flags &= ~(CURSOR_LEFT | CURSOR_MIDDLE | CURSOR_RIGHT);
        SendButton(c, MSG_RBUTTONUP);
    }
}

// The inverse of ToWindow: v 10, scale 2 and offset 10 give 30.
static int ToScreen(int v, float scale, float offset) { return RoundAway(v * scale + offset); }

// Climbs to the window whose owner is the root; null when the chain never reaches the root.
static WINDOW* TopLevelOf(WINDOW* w)
{
    WINDOW* root = Window_Globals.root;
    while (w && w->owner && w->owner != root) w = w->owner;
    return w && w->owner == root ? w : nullptr;
}

void Cursor_Capture(CURSOR* c, WINDOW* window)
{
    if (!Cursor_IsActive(c)) return;
    // A cursor without a valid screen point gets one from its local positions in its current
    // window.
    if (!c->screenValid && Window_IsWindow(c->window)) {
        WINDOW* w = c->window;
        c->screenX = ToScreen(c->x, w->scale, w->screenOffsetX);
        c->screenY = ToScreen(c->y, w->scale, w->screenOffsetY);
        c->prevScreenX = ToScreen(c->prevX, w->scale, w->screenOffsetX);
        c->prevScreenY = ToScreen(c->prevY, w->scale, w->screenOffsetY);
        c->screenValid = 1;
    }
    if (window) {
        // A dead target leaves the cursor uncaptured.
        if (!Window_IsWindow(window)) return;
        MoveToList(c, window);
        StoreIn(c, window);
    }
    c->flags |= CURSOR_CAPTURED;
    Cursor_Route(c);
    if (!Cursor_IsActive(c) || c != Window_Globals.mouse) return;
    // The platform capture is cleared, then set to the OS window of the captured window's top
    // level, or of the first top-level window when the cursor is windowless.
    Mac_SetMouseCapture(&Gfx_Driver, nullptr);
    WINDOW* root = Window_Globals.root;
    WINDOW* top = c->window ? TopLevelOf(c->window) : (root ? root->first : nullptr);
    Mac_SetMouseCapture(&Gfx_Driver, top ? top->osWindow : nullptr);
}

void Window_ReleaseCapture(WINDOW* window)
{
    if (!Window_IsWindow(window)) return;
    for (CURSOR* c = window->cursors.first; c; c = c->next) Cursor_ReleaseCapture(c);
}

int Window_HasCapture(WINDOW* window)
{
    if (!Window_IsWindow(window)) return 0;
    for (CURSOR* c = window->cursors.first; c; c = c->next)
        if (c->flags & CURSOR_CAPTURED) return 1;
    return 0;
}

// Moves every cursor of the window to its owner, or to the windowless list when it has none,
// releasing captures on the way. The loop always takes the list head, so it ends once the window
// holds no cursor.
void Cursor_HandOver(WINDOW* window)
{
    WINDOW* parent = window->owner;
    while (CURSOR* c = window->cursors.first) {
        if (c->flags & CURSOR_CAPTURED) Cursor_ReleaseCapture(c);
        List_UnlinkNode<CURSORLIST, CURSOR>(c);
        List_Prepend<CURSORLIST, CURSOR>(parent ? &parent->cursors : &Window_Globals.windowless, c);
        c->window = parent;
        StoreIn(c, parent);
        c->ownerData = 0;
        c->shape = 0;
    }
}
