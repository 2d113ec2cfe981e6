// The XTest poster under a private Xvfb: the pointer lands where asked
// (clamped to the screen), and a window of the test's own records the keys
// and buttons it receives.
// GoogleTest before Xlib, whose macros (None, Bool) it would trip over.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "host/input_poster.h"
#include "tests/support/xvfb.h"

namespace {

// What the window received: keysyms as looked up with the event's modifiers,
// and buttons.
std::vector<std::string> Received(Display* display)
{
    std::vector<std::string> seen;
    XSync(display, False);
    while (XPending(display)) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == KeyPress) {
            KeySym keysym = NoSymbol;
            char text[8];
            XLookupString(&event.xkey, text, sizeof text, &keysym, nullptr);
            seen.push_back("key " + std::string(XKeysymToString(keysym)));
        } else if (event.type == ButtonPress) {
            seen.push_back("button " + std::to_string(event.xbutton.button));
        }
    }
    return seen;
}

TEST(InputPosterXTest, PointerKeysAndButtonsReachTheServer)
{
    XvfbServer server("800x600x24");
    if (server.display().empty()) GTEST_SKIP() << "Xvfb could not start";
    setenv("DISPLAY", server.display().c_str(), 1);
    const INPUT_POSTER* poster = InputPoster_XTest();
    std::string error;
    ASSERT_TRUE(poster->open(&error)) << error;

    i32 x = 0, y = 0, width = 0, height = 0;
    poster->screen(&width, &height);
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);
    poster->moveTo(100, 200);
    ASSERT_TRUE(poster->pointer(&x, &y));
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 200);
    poster->moveTo(-5, 99999);
    ASSERT_TRUE(poster->pointer(&x, &y));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 599);

    // A window over the whole screen with the focus.
    Display* display = XOpenDisplay(server.display().c_str());
    ASSERT_NE(display, nullptr);
    Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 800, 600, 0, 0, 0);
    XSelectInput(display, window, KeyPressMask | ButtonPressMask | StructureNotifyMask);
    XMapWindow(display, window);
    for (XEvent event;;) {
        XNextEvent(display, &event);
        if (event.type == MapNotify) break;
    }
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XSync(display, False);

    poster->moveTo(50, 50);
    poster->type('!');
    poster->type('a');
    poster->key(XK_Up, true);
    poster->key(XK_Up, false);
    poster->button(1, true);
    poster->button(1, false);
    poster->button(3, true);
    poster->button(3, false);
    i32 px, py;
    poster->pointer(&px, &py); // a round trip: the posted events are through
    std::vector<std::string> seen = Received(display);
    std::vector<std::string> keys;
    for (const std::string& s : seen)
        if (s != "key Shift_L") keys.push_back(s);
    EXPECT_EQ(keys, (std::vector<std::string>{"key exclam", "key a", "key Up", "button 1", "button 3"}));

    XCloseDisplay(display);
    poster->close();
    unsetenv("DISPLAY");
}

} // namespace
