// Stacking on X: the root's children come bottom to top, and a window is
// seen where none of the viewable ones above its own top-level window lies.
#include "host/sdl2/x_cover.h"

#include <SDL2/SDL.h>

#include "host/sdl2/sdl2_local.h"

// Last: Xlib's macros.
#include <X11/Xlib.h>

namespace {

// Another client's window may go between two requests: its error is no reason to stop.
int IgnoreError(Display*, XErrorEvent*) { return 0; }

// The root's child that holds the window (itself, or the window manager's frame).
::Window TopLevel(Display* d, ::Window id, ::Window root)
{
    for (;;) {
        ::Window r = 0, parent = 0, *children = nullptr;
        unsigned int n = 0;
        if (!XQueryTree(d, id, &r, &parent, &children, &n)) return 0;
        if (children) XFree(children);
        if (!parent || parent == root) return id;
        id = parent;
    }
}

bool Overlaps(const XWindowAttributes& a, int x, int y, int width, int height)
{
    int w = a.width + 2 * a.border_width, h = a.height + 2 * a.border_width;
    return a.x < x + width && x < a.x + w && a.y < y + height && y < a.y + h;
}

bool Covered(Display* d, ::Window id, int x, int y, int width, int height)
{
    XWindowAttributes own;
    if (!XGetWindowAttributes(d, id, &own) || own.map_state != IsViewable) return true;
    int rootX = 0, rootY = 0;
    ::Window child = 0;
    if (!XTranslateCoordinates(d, id, own.root, x, y, &rootX, &rootY, &child)) return true;
    ::Window top = TopLevel(d, id, own.root);
    ::Window r = 0, parent = 0, *children = nullptr;
    unsigned int n = 0;
    if (!top || !XQueryTree(d, own.root, &r, &parent, &children, &n)) return true;
    bool above = false, covered = false;
    for (unsigned int i = 0; i < n && !covered; i++) {
        if (children[i] == top) {
            above = true;
            continue;
        }
        XWindowAttributes a;
        if (!above || !XGetWindowAttributes(d, children[i], &a)) continue;
        covered = a.map_state == IsViewable && a.c_class == InputOutput && Overlaps(a, rootX, rootY, width, height);
    }
    if (children) XFree(children);
    return covered;
}

} // namespace

bool Sdl2X_AreaCovered(SDL_Window* window, int x, int y, int width, int height)
{
    Display* d = Sdl2_X11Display();
    ::Window id = Sdl2X_Window(window);
    if (!d || !id) return false;
    XSync(d, False);
    XErrorHandler previous = XSetErrorHandler(IgnoreError);
    bool covered = Covered(d, id, x, y, width, height);
    XSync(d, False);
    XSetErrorHandler(previous);
    return covered;
}
