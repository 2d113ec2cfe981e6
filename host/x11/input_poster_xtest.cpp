// Event posting through the X server's XTest extension. Under Wayland only X
// windows (XWayland) receive these events.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstdlib>
#include <mutex>

#include "foundation/log.h"
#include "host/input_poster.h"

namespace {

Display* s_display;
std::mutex s_mutex; // Xlib calls from the poster's thread and the opener

i32 Clamp(i32 v, i32 size) { return v < 0 ? 0 : v >= size ? size - 1 : v; }

bool Open(std::string* error)
{
    std::lock_guard<std::mutex> lock(s_mutex);
    if (s_display) return true;
    int event, errorBase, major, minor;
    Display* display = XOpenDisplay(nullptr);
    if (!display || !XTestQueryExtension(display, &event, &errorBase, &major, &minor)) {
        if (display) XCloseDisplay(display);
        *error = "Keyboard and mouse posting needs an X display";
        return false;
    }
    static bool told;
    const char* wayland = getenv("WAYLAND_DISPLAY");
    if (wayland && wayland[0] && !told) {
        told = true;
        Mac_Log("Keyboard/mouse: under Wayland only X windows receive the posted events.\n");
    }
    s_display = display;
    return true;
}

void Close()
{
    std::lock_guard<std::mutex> lock(s_mutex);
    if (s_display) XCloseDisplay(s_display);
    s_display = nullptr;
}

bool Pointer(i32* x, i32* y)
{
    std::lock_guard<std::mutex> lock(s_mutex);
    if (!s_display) return false;
    Window root, child;
    int rx, ry, wx, wy;
    unsigned mask;
    if (!XQueryPointer(s_display, DefaultRootWindow(s_display), &root, &child, &rx, &ry, &wx, &wy, &mask)) return false;
    *x = rx;
    *y = ry;
    return true;
}

void ScreenSize(i32* width, i32* height)
{
    std::lock_guard<std::mutex> lock(s_mutex);
    *width = s_display ? DisplayWidth(s_display, DefaultScreen(s_display)) : 1;
    *height = s_display ? DisplayHeight(s_display, DefaultScreen(s_display)) : 1;
}

void MoveTo(i32 x, i32 y)
{
    std::lock_guard<std::mutex> lock(s_mutex);
    if (!s_display) return;
    int screen = DefaultScreen(s_display);
    XTestFakeMotionEvent(s_display, screen, Clamp(x, DisplayWidth(s_display, screen)),
                         Clamp(y, DisplayHeight(s_display, screen)), CurrentTime);
    XFlush(s_display);
}

void Button(int button, bool down)
{
    std::lock_guard<std::mutex> lock(s_mutex);
    if (!s_display) return;
    XTestFakeButtonEvent(s_display, unsigned(button), down, CurrentTime);
    XFlush(s_display);
}

void Key(u32 keysym, bool down)
{
    std::lock_guard<std::mutex> lock(s_mutex);
    if (!s_display) return;
    KeyCode code = XKeysymToKeycode(s_display, keysym);
    if (!code) return;
    XTestFakeKeyEvent(s_display, code, down, CurrentTime);
    XFlush(s_display);
}

void Type(u32 keysym)
{
    std::lock_guard<std::mutex> lock(s_mutex);
    if (!s_display) return;
    KeyCode code = XKeysymToKeycode(s_display, keysym);
    if (!code) return;
    bool shift =
        XkbKeycodeToKeysym(s_display, code, 0, 0) != keysym && XkbKeycodeToKeysym(s_display, code, 0, 1) == keysym;
    KeyCode shiftCode = XKeysymToKeycode(s_display, XK_Shift_L);
    if (shift && shiftCode) XTestFakeKeyEvent(s_display, shiftCode, True, CurrentTime);
    XTestFakeKeyEvent(s_display, code, True, CurrentTime);
    XTestFakeKeyEvent(s_display, code, False, CurrentTime);
    if (shift && shiftCode) XTestFakeKeyEvent(s_display, shiftCode, False, CurrentTime);
    XFlush(s_display);
}

} // namespace

const INPUT_POSTER* InputPoster_XTest()
{
    static const INPUT_POSTER xtest = {Open, Close, Pointer, ScreenSize, MoveTo, Button, Key, Type};
    return &xtest;
}
