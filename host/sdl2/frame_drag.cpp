// The drag follows the pointer's position on the screen (the window moves
// under it, so its own coordinates would lag), from the position and frame
// of the press.
#include "host/sdl2/frame_drag.h"

#include <SDL2/SDL.h>

#include <algorithm>

#include "host/oswindow.h"
#include "host/sdl2/sdl2_local.h"
#include "host/sdl2/x_pointer.h"
#include "host/window_frame.h"

// Last: it brings Xlib's macros.
#include <SDL2/SDL_syswm.h>

namespace {

// The smallest a user can size a window to, whatever its layout allows: room
// for its corners and a part of its title.
constexpr int SMALLEST_WIDTH = 160, SMALLEST_HEIGHT = 100;

struct ANCHOR {
    int x, y;      // the pointer on the screen
    GFXRECT frame; // the window's frame then
};

struct PRESS {
    u32 windowId; // 0: no left button held
    ANCHOR at;
};

struct DRAG {
    OSWindow* window; // null: none
    int edges;        // 0: a move
    ANCHOR at;
};

PRESS s_press;
DRAG s_drag;

// X's record of the last left press, which SDL passes on just before its own
// event: the press's place in its window and on the screen. SDL's event
// carries the pointer's last place it knew of, not the press's.
struct XPRESS {
    bool valid;
    int x, y, rootX, rootY;
};
XPRESS s_xPress;

SDL_Window* Native(const OSWindow* w) { return w ? static_cast<SDL_Window*>(w->native) : nullptr; }

// The pointer on the screen and whether the left button is held. SDL's own
// answer on X is the one of its last pointer event, which a window moving
// under the pointer makes stale: X is asked.
bool Pointer(int* x, int* y)
{
    if (Display* display = Sdl2_X11Display()) {
        ::Window root, child;
        int wx, wy;
        unsigned int mask = 0;
        if (XQueryPointer(display, DefaultRootWindow(display), &root, &child, x, y, &wx, &wy, &mask))
            return (mask & Button1Mask) != 0;
    }
    return (SDL_GetGlobalMouseState(x, y) & SDL_BUTTON_LMASK) != 0;
}

// The press's own point, in its window and on the screen. The pointer asked
// when the press is handled may already be elsewhere (a busy loop handles it
// late), and the drag would then trail the pointer by the difference.
void PressPoint(const SDL_MouseButtonEvent& e, int* x, int* y, int* rootX, int* rootY)
{
    *x = e.x;
    *y = e.y;
    if (s_xPress.valid) {
        *x = s_xPress.x;
        *y = s_xPress.y;
        *rootX = s_xPress.rootX;
        *rootY = s_xPress.rootY;
    } else {
        Pointer(rootX, rootY);
    }
    s_xPress.valid = false;
}

// A window shown without the focus is a question for the user, not the
// program's main window even when it is its only one: a press near its
// edges is a press into it.
bool Sizable(const OSWindow* w) { return w && w == Mac_GetMainOSWindow() && w->owner && Native(w) && !w->passive; }

void Follow()
{
    OSWindow* w = s_drag.window;
    int x = 0, y = 0;
    Pointer(&x, &y);
    int dx = x - s_drag.at.x, dy = y - s_drag.at.y;
    GFXRECT r = s_drag.at.frame;
    if (s_drag.edges) {
        int minW = 0, minH = 0;
        HostWindow_GetOwnerMinimumSize(w, &minW, &minH);
        r = WindowFrame_Sized(r, s_drag.edges, dx, dy, std::max(minW, SMALLEST_WIDTH), std::max(minH, SMALLEST_HEIGHT));
    } else {
        r.x += dx;
        r.y += dy;
    }
    // SDL waits for X to carry out a change: only real changes are asked for.
    bool moved = r.x != w->x || r.y != w->y, sized = r.width != w->width || r.height != w->height;
    if (moved) Mac_MoveOSWindow(nullptr, w, r.x, r.y);
    if (sized) Mac_ResizeOSWindow(nullptr, w, r.width, r.height);
    if (moved || sized) Sdl2_ReportGeometry(w);
}

void Start(OSWindow* w, int edges, const ANCHOR& at)
{
    s_drag = {w, edges, at};
    if (edges) SDL_CaptureMouse(SDL_TRUE);
    Follow();
}

void End()
{
    OSWindow* w = s_drag.window;
    if (!w) return;
    if (s_drag.edges) SDL_CaptureMouse(SDL_FALSE);
    s_drag = DRAG();
    if (w == Mac_GetMainOSWindow()) {
        Mac_KeepOSWindowOnScreen(w);
        Mac_SaveWindowFrame(w);
        // The window system had the frame of the last step, maybe above the
        // screen; SDL reports no move that it made itself.
        Sdl2_ReportGeometry(w);
    }
}

bool Press(const SDL_MouseButtonEvent& e)
{
    // A release that never came (SDL stopped watching) ends the drag.
    End();
    OSWindow* w = Sdl2_WindowFromId(e.windowID);
    s_press = PRESS();
    int x = 0, y = 0;
    PressPoint(e, &x, &y, &s_press.at.x, &s_press.at.y);
    if (!w) return false;
    s_press.windowId = e.windowID;
    s_press.at.frame = {w->x, w->y, w->width, w->height};
    int edges = Sizable(w) ? WindowFrame_EdgesAt(w->width, w->height, x, y) : 0;
    if (!edges) return false;
    Start(w, edges, s_press.at);
    return true;
}

bool Release()
{
    // A move by the window system (a drag of the title) ends here too.
    OSWindow* pressed = s_drag.window ? nullptr : Sdl2_WindowFromId(s_press.windowId);
    if (pressed && pressed == Mac_GetMainOSWindow()) {
        const GFXRECT& f = s_press.at.frame;
        if (f.x != pressed->x || f.y != pressed->y || f.width != pressed->width || f.height != pressed->height) {
            Mac_KeepOSWindowOnScreen(pressed);
            Mac_SaveWindowFrame(pressed);
            Sdl2_ReportGeometry(pressed);
        }
    }
    s_press = PRESS();
    bool sizing = s_drag.window && s_drag.edges;
    // The frame is where the pointer let go, however far the events lag.
    if (s_drag.window) Follow();
    End();
    return sizing;
}

// X's record of the pointer: a press's place is kept for SDL's event for it;
// a motion moves a dragged window (SDL drops motions outside the window that
// had the press) and is the window system's only when the drag is no sizing.
bool XRecord(const SDL_Event& e)
{
    SDL2_XPOINTER x;
    if (!Sdl2X_PointerRecord(e, &x)) return false;
    if (x.kind == SDL2X_PRESS && x.button == 1) s_xPress = {true, x.x, x.y, x.rootX, x.rootY};
    if (x.kind != SDL2X_MOTION || !s_drag.window) return false;
    Follow();
    return s_drag.edges != 0;
}

bool Motion(const SDL_MouseMotionEvent& e)
{
    if (s_drag.window) {
        // X sends the release to the window that had the press, so the
        // drag ends with the button's release event, never on a guess.
        bool sizing = s_drag.edges != 0;
        Follow();
        return sizing;
    }
    OSWindow* w = Sdl2_WindowFromId(e.windowID);
    int edges = Sizable(w) && !(e.state & SDL_BUTTON_LMASK) ? WindowFrame_EdgesAt(w->width, w->height, e.x, e.y) : 0;
    Sdl2_OverrideCursor(WindowFrame_EdgeCursor(edges));
    return false;
}

} // namespace

bool Sdl2Frame_Event(const SDL_Event& e)
{
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN: return e.button.button == SDL_BUTTON_LEFT && Press(e.button);
    case SDL_MOUSEBUTTONUP: return e.button.button == SDL_BUTTON_LEFT && Release();
    case SDL_MOUSEMOTION: return Motion(e.motion);
    case SDL_SYSWMEVENT: return XRecord(e);
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_LEAVE && !s_drag.window) Sdl2_OverrideCursor(-1);
        return false;
    default: return false;
    }
}

bool Sdl2Frame_BeginMove(OSWindow* w)
{
    if (!w) return false;
    if (s_drag.window) return s_drag.window == w;
    if (!s_press.windowId || s_press.windowId != SDL_GetWindowID(Native(w))) return false;
    int x, y;
    if (!Pointer(&x, &y)) return false;
    Start(w, 0, s_press.at);
    return true;
}

bool Sdl2Frame_Dragging() { return s_drag.window != nullptr; }

void Sdl2Frame_Follow()
{
    if (s_drag.window) Follow();
}

bool Sdl2Frame_Sizing(const OSWindow* w) { return w && s_drag.window == w && s_drag.edges; }

void Sdl2Frame_Forget(const OSWindow* w)
{
    // Null forgets whatever there is.
    if (w && s_drag.window != w && (!s_press.windowId || Sdl2_WindowFromId(s_press.windowId) != w)) return;
    if (s_drag.window && s_drag.edges) SDL_CaptureMouse(SDL_FALSE);
    s_drag = DRAG();
    s_press = PRESS();
    Sdl2_OverrideCursor(-1);
}
