// The SDL event source of the pump: waits for SDL's events until the frame
// deadline and hands them out one message at a time.
#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <iterator>

#include "foundation/clock.h"
#include "host/display.h"
#include "host/quit_signals.h"
#include "host/sdl2/event_map.h"
#include "host/sdl2/frame_drag.h"
#include "host/sdl2/sdl2_local.h"
#include "host/sdl2/x_focus.h"
#include "host/sdl2/x_pointer.h"
#include "host/window_frame.h"

namespace {

// How long the pump waits for an event at most while a window is dragged.
constexpr i64 DRAG_POLL_US = 16000;

std::deque<SDL2_MESSAGE> s_pending;
SDL2_MESSAGE s_current; // the message handed out last, alive until the next
// While an event is translated: frames reported meanwhile, which follow the
// event's own messages (a drag's last frame comes after its release).
std::vector<SDL2_MESSAGE>* s_reports;
SDL2_INPUT s_input;
// On X: X's record of the last press or release, kept for SDL's event for it.
bool s_onX;
bool s_xButtonKept;
SDL2_POINT s_xButton;
SDL2_XPOINTER s_xKept; // the record kept (X's time of the last press or release)
int s_xClicks;         // the press's click count
bool s_xMotionSeen;    // X's record of a motion was the last event
// Whether a window of the program has the keyboard, as last told: the
// keyboard moving between its own windows is no loss (SDL says the one
// lost it and the other gained it, in either order: it tells of a loss
// 200 ms after X, in case the focus comes straight back).
bool s_programFocused;

// Presses counted as SDL counts them (the same button again in the same
// window within the double-click time and radius), but by X's times: a busy
// program handles the two presses of a double-click late, and maybe far
// apart. A press in another window starts anew: the press that follows a
// double-click which closed a dialog is no third click.
struct CLICKS {
    bool any;
    u32 time;
    int x, y;
    unsigned long window;
    int count;
};
CLICKS s_clicks[16]; // by X's button

int HintOr(const char* name, int fallback)
{
    const char* hint = SDL_GetHint(name);
    return hint && *hint ? SDL_atoi(hint) : fallback;
}

int CountClick(const SDL2_XPOINTER& x)
{
    if (x.button < 0 || x.button >= int(std::size(s_clicks))) return 1;
    CLICKS& c = s_clicks[x.button];
    const u32 time = u32(HintOr(SDL_HINT_MOUSE_DOUBLE_CLICK_TIME, 500));
    const int radius = HintOr(SDL_HINT_MOUSE_DOUBLE_CLICK_RADIUS, 32);
    if (!c.any || x.window != c.window || x.time - c.time > time || std::abs(x.rootX - c.x) > radius ||
        std::abs(x.rootY - c.y) > radius)
        c.count = 0;
    c = {true, x.time, x.rootX, x.rootY, x.window, std::min(c.count + 1, 255)};
    return c.count;
}

bool WindowPosition(u32 id, int* x, int* y)
{
    OSWindow* w = Sdl2_WindowFromId(id);
    if (!w) return false;
    *x = w->x;
    *y = w->y;
    return true;
}

void Add(std::vector<SDL2_MESSAGE>* out, int code, long p1, long p2)
{
    SDL2_MESSAGE m = {};
    m.code = code;
    m.p1 = p1;
    m.p2 = p2;
    out->push_back(std::move(m));
}

void Geometry(OSWindow* w, std::vector<SDL2_MESSAGE>* out)
{
    GFXRECT r;
    if (!Mac_OnOSWindowGeometry(w, &r)) return;
    SDL2_MESSAGE m = {};
    m.code = HOSTEVENT_OSWINDOW;
    m.p1 = 1;
    m.rect = r;
    m.pointsAtRect = true;
    out->push_back(std::move(m));
}

void WindowEvent(const SDL_WindowEvent& e, std::vector<SDL2_MESSAGE>* out)
{
    OSWindow* w = Sdl2_WindowFromId(e.windowID);
    if (!w) return;
    // The event says that the frame changed; where it is now is SDL's to
    // tell. An event still queued from before the host's latest move carries
    // a place the window has left, and the move's own notice never comes (SDL
    // drops the one that matches what it already knows).
    SDL_Window* native = static_cast<SDL_Window*>(w->native);
    switch (e.event) {
    case SDL_WINDOWEVENT_MOVED:
        w->x = e.data1;
        w->y = e.data2;
        if (native) SDL_GetWindowPosition(native, &w->x, &w->y);
        Geometry(w, out);
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED: {
        int width = e.data1, height = e.data2;
        if (native) SDL_GetWindowSize(native, &width, &height);
        if (w->width != width || w->height != height) w->resized = 1;
        w->width = width;
        w->height = height;
        Sdl2_ReportScale(w);
        Geometry(w, out);
        break;
    }
    case SDL_WINDOWEVENT_EXPOSED:
        // X lost what the window showed (no backing store without a window
        // manager): the window system paints that window again.
        Add(out, HOSTEVENT_OSWINDOW, 2, reinterpret_cast<long>(w));
        break;
    case SDL_WINDOWEVENT_CLOSE: Add(out, 0xD /* MSG_CLOSE */, 0, 0); break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        if (!s_programFocused) Add(out, HOSTEVENT_FOCUS, 1, reinterpret_cast<long>(w));
        s_programFocused = true;
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        // SDL's record is as of its last look, after both halves of a move
        // between the program's own windows.
        if (s_programFocused && !SDL_GetKeyboardFocus()) {
            s_programFocused = false;
            Add(out, HOSTEVENT_FOCUS, 0, reinterpret_cast<long>(w));
        }
        break;
    case SDL_WINDOWEVENT_MINIMIZED: w->minimized = 1; break;
    case SDL_WINDOWEVENT_RESTORED: w->minimized = 0; break;
    default: break;
    }
}

bool IsButtonOrWheel(const SDL_Event& e)
{
    return e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP || e.type == SDL_MOUSEWHEEL;
}

// X's record of the pointer: a motion goes to the window system at once, at
// the place X recorded; a press or release waits for SDL's event for it.
void XPointer(const SDL2_XPOINTER& x, std::vector<SDL2_MESSAGE>* out)
{
    if (x.kind == SDL2X_MOTION) {
        s_xMotionSeen = true;
        return Add(out, 0x20 /* MSG_MOUSEMOVE */, x.rootX, x.rootY);
    }
    // A press SDL made no event of: SDL never saw the release before it (a
    // window manager's grab took it), so it took the button for held still.
    // The window system is told of both here, or it would miss this click.
    if (s_xButtonKept && s_xKept.kind == SDL2X_PRESS && x.kind == SDL2X_RELEASE && x.button == s_xKept.button &&
        x.button >= 1 && x.button <= 3) {
        SDL_Event swallowed = {};
        swallowed.type = SDL_MOUSEBUTTONUP;
        swallowed.button.button = u8(x.button); // SDL numbers the first three as X does
        Sdl2_MapEvent(swallowed, &s_input, WindowPosition, out, &s_xButton);
        swallowed.type = SDL_MOUSEBUTTONDOWN;
        swallowed.button.clicks = u8(s_xClicks);
        Sdl2_MapEvent(swallowed, &s_input, WindowPosition, out, &s_xButton);
    }
    s_xButtonKept = true;
    s_xKept = x;
    s_xButton = {x.rootX, x.rootY};
    if (x.kind == SDL2X_PRESS) s_xClicks = CountClick(x);
    // The release of the last button held ends the window system's grab, as
    // it does when the program is quick: a busy program would otherwise take
    // the presses that follow for the grabbing window.
    if (x.lastUp) Sdl2X_GrabPointer(nullptr);
}

void Translate(const SDL_Event& e, std::vector<SDL2_MESSAGE>* out)
{
    // SDL's own event for a motion whose record came just before it.
    bool recorded = s_xMotionSeen && e.type != SDL_SYSWMEVENT;
    if (e.type != SDL_SYSWMEVENT) s_xMotionSeen = false;
    if (Sdl2Frame_Event(e)) {
        // The record kept was for the event the frame took.
        if (IsButtonOrWheel(e)) s_xButtonKept = false;
        return;
    }
    if (s_onX) {
        SDL2_XPOINTER x;
        if (Sdl2X_PointerRecord(e, &x)) return XPointer(x, out);
        // SDL's motions are clamped into a window, or dropped outside it:
        // X's record of the motion stands for it. Where X sends the motion to
        // SDL in its input extension's form (no record comes then), the
        // window that it went to holds it.
        if (e.type == SDL_MOUSEMOTION && recorded) return;
        if (IsButtonOrWheel(e) && s_xButtonKept) {
            s_xButtonKept = false;
            SDL_Event button = e;
            if (e.type == SDL_MOUSEBUTTONDOWN) button.button.clicks = u8(s_xClicks);
            // A click into a window shown without the focus gives it the
            // keyboard once it is over: the focus arriving between the press
            // and the release would cost the click its release.
            OSWindow* w = e.type == SDL_MOUSEBUTTONUP ? Sdl2_WindowFromId(e.button.windowID) : nullptr;
            if (w && w->passive) Sdl2X_FocusOnClick(static_cast<SDL_Window*>(w->native), s_xKept.time);
            return Sdl2_MapEvent(button, &s_input, WindowPosition, out, &s_xButton);
        }
    }
    if (e.type == SDL_WINDOWEVENT) return WindowEvent(e.window, out);
    if (e.type == SDL_DISPLAYEVENT) {
        // The screens changed: the main window is fitted again, then told.
        Mac_UpdateDesktopRect();
        Mac_KeepOSWindowOnScreen(Mac_GetMainOSWindow());
        Add(out, HOSTEVENT_OSWINDOW, 0, 0);
        return;
    }
    Sdl2_MapEvent(e, &s_input, WindowPosition, out);
    if (e.type == SDL_DROPFILE || e.type == SDL_DROPTEXT) SDL_free(e.drop.file);
}

bool TakePending(HOSTEVENT* event)
{
    if (s_pending.empty()) return false;
    s_current = std::move(s_pending.front());
    s_pending.pop_front();
    event->code = s_current.code;
    event->p1 = s_current.p1;
    event->p2 = s_current.p2;
    if (s_current.pointsAtPath) {
        event->p1 = long(s_current.path.c_str());
        event->p2 = long(s_current.path.size());
    }
    if (s_current.pointsAtRect) event->p2 = long(&s_current.rect);
    return true;
}

// A quit signal arrives as the quit event SDL itself would have made of it.
void TakeQuitSignal()
{
    if (!HostQuitSignals_Take()) return;
    SDL_Event quit = {};
    quit.type = SDL_QUIT;
    std::vector<SDL2_MESSAGE> out;
    Translate(quit, &out);
    for (auto& m : out) s_pending.push_back(std::move(m));
}

bool Next(i64 deadline, HOSTEVENT* event)
{
    Sdl2_ForgetClipboardRead();
    for (;;) {
        TakeQuitSignal();
        if (TakePending(event)) return true;
        i64 left = deadline - Mac_GetMicroseconds();
        bool dragging = Sdl2Frame_Dragging();
        if (dragging) left = std::min<i64>(left, DRAG_POLL_US);
        SDL_Event e;
        int got;
        if (left <= 0)
            got = SDL_PollEvent(&e);
        else
            got = SDL_WaitEventTimeout(&e, int((left + 999) / 1000));
        if (!got) {
            // No event for a frame: a drag catches up with the pointer.
            if (dragging) Sdl2Frame_Follow();
            if (Mac_GetMicroseconds() >= deadline && s_pending.empty()) return false;
            continue;
        }
        std::vector<SDL2_MESSAGE> out, reports;
        s_reports = &reports;
        Translate(e, &out);
        s_reports = nullptr;
        for (auto& m : out) s_pending.push_back(std::move(m));
        for (auto& m : reports) s_pending.push_back(std::move(m));
    }
}

} // namespace

void Sdl2_ReportGeometry(OSWindow* w)
{
    std::vector<SDL2_MESSAGE> out;
    Geometry(w, &out);
    for (auto& m : out) {
        if (s_reports)
            s_reports->push_back(std::move(m));
        else
            s_pending.push_back(std::move(m));
    }
}

void Sdl2_ResetEvents()
{
    Sdl2Frame_Forget(nullptr);
    s_pending.clear();
    s_current = SDL2_MESSAGE();
    s_input = SDL2_INPUT();
    s_onX = Sdl2X_Active();
    Sdl2X_ForgetGrab(nullptr);
    s_xButtonKept = s_xMotionSeen = s_programFocused = false;
    s_xKept = SDL2_XPOINTER();
    for (CLICKS& c : s_clicks) c = CLICKS();
}

const HOSTPUMP_BACKEND Sdl2_Events = {Next, Sdl2_Sleep};
