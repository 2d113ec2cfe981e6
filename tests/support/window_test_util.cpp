/*
 * Sets up and tears down the shared state for window tests. SetUp resets the globals and installs
 * the recording driver with a fresh context at scale 1. It then makes a visible 1000 x 800 root,
 * and Make links new windows under that root. TearDown destroys the root's children before
 * deleting the root. LoggingMessage appends to the shared MessageLog, which SetUp empties.
 */
#include "tests/support/window_test_util.h"

#include "tests/support/test_fonts.h"

#include "windows/window_msg.h"

void WindowTest::SetUp()
{
    TestFonts_UseBundleFonts();
    // The globals are reset before the root exists, and Window_Globals.root is set only once the
    // root is fully configured.
    Window_Globals = WINDOWGLOBALS();
    RecordingDriver_Install(&Gfx_Driver);
    Gfx_Driver.context = GFXCONTEXT();
    Gfx_Driver.context.viewScale = 1.0f;
    root = Window_NewPlain();
    ASSERT_NE(root, nullptr);
    root->flags = WINDOW_VISIBLE;
    root->rect = {0, 0, 1000, 800};
    root->clientRect = {0, 0, 1000, 800};
    Window_Globals.root = root;
    MessageLog().clear();
}

void WindowTest::TearDown()
{
    // Children are destroyed while the root they are linked into is still alive.
    Window_DestroyChildren(root);
    delete root;
    Window_Globals = WINDOWGLOBALS();
}

WINDOW* WindowTest::Make(WINDOW* parent, int x, int y, int w, int h, u32 id)
{
    WINDOW* win = Window_NewPlain();
    win->flags = WINDOW_VISIBLE;
    win->layout = Window_MakeLayout(x, y, w, h, 0);
    win->rect = {x, y, w, h};
    win->clientRect = {0, 0, w, h};
    win->clientLayout.flags = LAYOUT_STRETCH;
    win->id = id;
    Window_LinkChild(parent ? parent : root, win);
    // Called after the link, once the window has its parent.
    Window_UpdateScreenTransform(win);
    return win;
}

std::vector<std::string>& MessageLog()
{
    static std::vector<std::string> log;
    return log;
}

long LoggingMessage(WINDOW* window, int message, long a, long b, long c)
{
    const char* name = Window_MessageName(message);
    MessageLog().push_back(std::string(name ? name : "?") + ":" + (window->text.text ? window->text.text : "") + ":" +
                           std::to_string(a));
    // Only MSG_CREATE gets a non-zero answer.
    return message == MSG_CREATE ? 1 : 0;
}
