// Showing and raising windows without taking the keyboard focus.
#include "host/sdl2/x_focus.h"

#include <SDL2/SDL.h>

// Last: it brings Xlib's macros.
#include <SDL2/SDL_syswm.h>
#include <X11/Xatom.h>

namespace {

bool XOf(SDL_Window* window, Display** display, ::Window* id)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    *display = info.info.x11.display;
    *id = info.info.x11.window;
    return *display && *id;
}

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
