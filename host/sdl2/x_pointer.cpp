// X's records of the pointer and the pointer grab that carries the window
// system's capture.
#include "host/sdl2/x_pointer.h"

#include <SDL2/SDL.h>

#include "host/sdl2/sdl2_local.h"

// Last: it brings Xlib's macros.
#include <SDL2/SDL_syswm.h>

namespace {

::Window s_grabbed; // the X window holding the grab, 0 for none

} // namespace

unsigned long Sdl2X_Window(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
    return info.info.x11.window;
}

bool Sdl2X_PointerRecord(const SDL_Event& e, SDL2_XPOINTER* r)
{
    if (e.type != SDL_SYSWMEVENT || !e.syswm.msg || e.syswm.msg->subsystem != SDL_SYSWM_X11) return false;
    const XEvent& x = e.syswm.msg->msg.x11.event;
    switch (x.type) {
    case ButtonPress:
    case ButtonRelease: {
        const XButtonEvent& b = x.xbutton;
        // The state is the one before the event: the button itself still shows as held.
        unsigned int held = b.state & (Button1Mask | Button2Mask | Button3Mask);
        if (b.button >= 1 && b.button <= 3) held &= ~(Button1Mask << (b.button - 1));
        *r = {x.type == ButtonPress ? SDL2X_PRESS : SDL2X_RELEASE,
              int(b.button),
              b.x,
              b.y,
              b.x_root,
              b.y_root,
              x.type == ButtonRelease && b.button >= 1 && b.button <= 3 && !held,
              u32(b.time),
              b.window};
        return true;
    }
    case MotionNotify:
        *r = {SDL2X_MOTION,     0,     x.xmotion.x,         x.xmotion.y,     x.xmotion.x_root,
              x.xmotion.y_root, false, u32(x.xmotion.time), x.xmotion.window};
        return true;
    case EnterNotify:
    case LeaveNotify:
        // A grab's start or end moves nothing.
        if (x.xcrossing.mode != NotifyNormal) return false;
        *r = {SDL2X_MOTION,       0,     x.xcrossing.x,         x.xcrossing.y,     x.xcrossing.x_root,
              x.xcrossing.y_root, false, u32(x.xcrossing.time), x.xcrossing.window};
        return true;
    default: return false;
    }
}

bool Sdl2X_Active()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && SDL_strcmp(driver, "x11") == 0;
}

void Sdl2X_GrabPointer(SDL_Window* window)
{
    Display* display = Sdl2_X11Display();
    if (!display) return;
    ::Window w = Sdl2X_Window(window);
    if (w == s_grabbed) return;
    if (!w) {
        XUngrabPointer(display, CurrentTime);
        s_grabbed = 0;
    } else {
        // Owner events: a drag into another of the program's windows reaches
        // that window, with the place X recorded.
        const unsigned int mask =
            ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask | LeaveWindowMask;
        int rc = XGrabPointer(display, w, True, mask, GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
        s_grabbed = rc == GrabSuccess ? w : 0;
    }
    XFlush(display);
}

void Sdl2X_ForgetGrab(SDL_Window* window)
{
    if (!window || (s_grabbed && Sdl2X_Window(window) == s_grabbed)) s_grabbed = 0;
}
