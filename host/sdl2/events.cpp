// The SDL event source of the pump: waits for SDL's events until the frame
// deadline and hands them out one message at a time.
#include <SDL2/SDL.h>

#include <deque>

#include "foundation/clock.h"
#include "host/display.h"
#include "host/quit_signals.h"
#include "host/sdl2/event_map.h"
#include "host/sdl2/frame_drag.h"
#include "host/sdl2/sdl2_local.h"
#include "host/window_frame.h"

namespace {

std::deque<SDL2_MESSAGE> s_pending;
SDL2_MESSAGE s_current; // the message handed out last, alive until the next
SDL2_INPUT s_input;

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
    case SDL_WINDOWEVENT_FOCUS_GAINED: Add(out, 0x7 /* MSG_SETFOCUS */, 0, 0); break;
    case SDL_WINDOWEVENT_MINIMIZED: w->minimized = 1; break;
    case SDL_WINDOWEVENT_RESTORED: w->minimized = 0; break;
    default: break;
    }
}

void Translate(const SDL_Event& e, std::vector<SDL2_MESSAGE>* out)
{
    if (Sdl2Frame_Event(e)) return;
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
        SDL_Event e;
        int got;
        if (left <= 0)
            got = SDL_PollEvent(&e);
        else
            got = SDL_WaitEventTimeout(&e, int((left + 999) / 1000));
        if (!got) {
            if (Mac_GetMicroseconds() >= deadline) return false;
            continue;
        }
        std::vector<SDL2_MESSAGE> out;
        Translate(e, &out);
        for (auto& m : out) s_pending.push_back(std::move(m));
    }
}

} // namespace

void Sdl2_ReportGeometry(OSWindow* w)
{
    std::vector<SDL2_MESSAGE> out;
    Geometry(w, &out);
    for (auto& m : out) s_pending.push_back(std::move(m));
}

void Sdl2_ResetEvents()
{
    Sdl2Frame_Forget(nullptr);
    s_pending.clear();
    s_current = SDL2_MESSAGE();
    s_input = SDL2_INPUT();
}

const HOSTPUMP_BACKEND Sdl2_Events = {Next, Sdl2_Sleep};
