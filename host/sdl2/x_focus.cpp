// Showing and raising windows without taking the keyboard focus.
#include "host/sdl2/x_focus.h"

#include <SDL2/SDL.h>

#include "host/sdl2/sdl2_local.h"

// Last: Xlib's macros.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// SDL's connection to X and the window's X window; false off X.
bool XOf(SDL_Window* window, Display** display, ::Window* id)
{
    *display = Sdl2_X11Display();
    *id = Sdl2X_Window(window);
    return *display && *id;
}

// The focus set on a window that went away meanwhile is no reason to stop.
int IgnoreError(Display*, XErrorEvent*) { return 0; }

} // namespace

void Sdl2X_ShowWithoutFocus(SDL_Window* window)
{
    Display* d = nullptr;
    ::Window id = 0;
    if (!XOf(window, &d, &id)) {
        // Elsewhere SDL's own wish is all there is.
        SDL_SetHint(SDL_HINT_WINDOW_NO_ACTIVATION_WHEN_SHOWN, "1");
        SDL_ShowWindow(window);
        SDL_SetHint(SDL_HINT_WINDOW_NO_ACTIVATION_WHEN_SHOWN, nullptr);
        return;
    }
    // A user time of 0 asks the window manager not to focus the window when
    // it maps it (EWMH); read before the map, so it is set on the property.
    unsigned long zero = 0;
    XChangeProperty(d, id, XInternAtom(d, "_NET_WM_USER_TIME", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&zero), 1);
    ::Window before = None;
    int revert = RevertToParent;
    XGetInputFocus(d, &before, &revert);
    SDL_ShowWindow(window);
    XRaiseWindow(d, id);
    // Without a window manager SDL sets the focus on every window it shows.
    ::Window now = None;
    int nowRevert = RevertToParent;
    XSync(d, False);
    XGetInputFocus(d, &now, &nowRevert);
    if (now == id && before != id) XSetInputFocus(d, before, revert, CurrentTime);
    XFlush(d);
}

void Sdl2X_RaiseWithoutFocus(SDL_Window* window)
{
    Display* d = nullptr;
    ::Window id = 0;
    if (!XOf(window, &d, &id)) return;
    XRaiseWindow(d, id);
    XFlush(d);
}

void Sdl2X_FocusOnClick(SDL_Window* window, unsigned long time)
{
    Display* d = nullptr;
    ::Window id = 0;
    if (!XOf(window, &d, &id)) return;
    ::Window now = None;
    int revert = RevertToParent;
    XGetInputFocus(d, &now, &revert);
    if (now == id) return;
    XSync(d, False);
    XErrorHandler previous = XSetErrorHandler(IgnoreError);
    XSetInputFocus(d, id, RevertToParent, time ? time : CurrentTime);
    XSync(d, False);
    XSetErrorHandler(previous);
}
