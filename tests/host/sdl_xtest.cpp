// The SDL backend on a real X server (a private Xvfb) and on SDL's offscreen
// driver: windows, GL contexts, present, displays, the clipboard, and input
// injected with xdotool (XTest) all the way to the window system's messages.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_opengl.h>

#include <dlfcn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "foundation/clock.h"
#include "host/backend.h"
#include "host/clipboard.h"
#include "host/display_list.h"
#include "host/oswindow.h"
#include "host/pump.h"
#include "host/sdl2/sdl2.h"
#include "host/sdl2/sdl2_local.h"
#include "host/window_frame.h"
#include "tests/support/xvfb.h"
#include "windows/window_msg.h"

// Last: Xlib's macros (None, Status, ...) stay out of the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

XvfbServer* g_server;

class XEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // Mesa's libraries stay loaded after SDL lets them go, so that the
        // leak checker can name what they keep (tests/lsan.supp).
        for (const char* lib : {"libEGL_mesa.so.0", "libGLX_mesa.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
                                "/usr/lib/aarch64-linux-gnu/dri/swrast_dri.so", "libEGL.so.1", "libGL.so.1",
                                "libGLX.so.0", "libGLdispatch.so.0", "libX11.so.6", "libXext.so.6", "libXcursor.so.1",
                                "libXi.so.6", "libXfixes.so.3", "libXrandr.so.2", "libXss.so.1", "libX11-xcb.so.1"})
            dlopen(lib, RTLD_NOW | RTLD_NODELETE);
        g_server = new XvfbServer("1280x800x24");
        ASSERT_FALSE(g_server->display().empty()) << "Xvfb did not start";
        setenv("DISPLAY", g_server->display().c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("SDL_VIDEODRIVER");
    }
    void TearDown() override
    {
        delete g_server;
        g_server = nullptr;
    }
};

const auto* g_env = ::testing::AddGlobalTestEnvironment(new XEnvironment);

struct Msg {
    int code;
    long p1, p2;
    bool operator==(const Msg& o) const { return code == o.code && p1 == o.p1 && p2 == o.p2; }
};
void PrintTo(const Msg& m, std::ostream* os)
{
    *os << "{0x" << std::hex << m.code << std::dec << ", " << m.p1 << ", " << m.p2 << "}";
}

std::vector<Msg> g_got;
bool g_quitOnFirst;

void Record(int code, long p1, long p2)
{
    // Pointer parameters are not compared, but for the OS window a refresh names.
    if ((code == MSG_OSWINDOW_MESSAGE && p1 != 2) || code == MSG_DOCUMENT_DROP) p2 = 0;
    g_got.push_back({code, p1, p2});
    if (g_quitOnFirst) Mac_RequestQuit();
}

// GL calls of the current context.
template <class F>
F Gl(const char* name)
{
    F f = reinterpret_cast<F>(SDL_GL_GetProcAddress(name));
    EXPECT_NE(f, nullptr) << name;
    return f;
}

void PumpFor(size_t count);

class Sdl : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        if (std::string(GetParam()) == "offscreen")
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
        else
            unsetenv("SDL_VIDEODRIVER");
        std::string why;
        ASSERT_TRUE(Sdl2_Start(&why)) << why;
        Host_SetBackend(Host_Sdl2Backend());
        HostPump_Reset();
        HostPump_SetDispatch(Record);
        g_got.clear();
        g_quitOnFirst = false;
    }
    void TearDown() override
    {
        for (OSWindow* w : windows) Mac_DestroyOSWindow(nullptr, w);
        HostPump_SetDispatch(nullptr);
        HostPump_Reset();
        Host_SetBackend(nullptr);
        Sdl2_Stop();
        unsetenv("SDL_VIDEODRIVER");
    }
    OSWindow* Window(int x, int y, int w, int h, const char* title = "tavik test")
    {
        OSWindow* window = Mac_CreateOSWindow(nullptr, title, x, y, w, h, nullptr);
        if (window) windows.push_back(window);
        return window;
    }
    // A black window on screen with the keyboard, the pointer on it at
    // (px, py) and what came meanwhile forgotten; null when any of it failed.
    OSWindow* FocusedWindow(int x, int y, int w, int h, const char* title, int px, int py)
    {
        OSWindow* window = Window(x, y, w, h, title);
        if (!window) return nullptr;
        Sdl2_ClearWindow(window, 0, 0, 0);
        Mac_PresentOSWindow(nullptr, window, nullptr, 0);
        g_server->Run(std::string("timeout 5 xdotool search --sync --name '") + title + "' windowfocus --sync");
        if (g_server->Run("xdotool mousemove " + std::to_string(px) + " " + std::to_string(py)) != 0) return nullptr;
        PumpFor(100);
        g_got.clear();
        return window;
    }
    // Both windows filled with one colour and put on screen.
    static void ShowFilled(OSWindow* a, OSWindow* b, float blue)
    {
        for (OSWindow* w : {a, b}) {
            Sdl2_ClearWindow(w, 0, 0, blue);
            Mac_PresentOSWindow(nullptr, w, nullptr, 0);
        }
    }
    std::vector<OSWindow*> windows;
};

// Pumps until the messages arrived or two seconds passed.
void PumpFor(size_t count)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (g_got.size() < count && std::chrono::steady_clock::now() < end) Mac_PumpEvents();
}

std::vector<Msg> Only(std::initializer_list<int> codes)
{
    std::vector<Msg> out;
    for (const Msg& m : g_got)
        for (int c : codes)
            if (m.code == c) out.push_back(m);
    return out;
}

} // namespace

TEST_P(Sdl, AWindowAppearsAtItsFirstPresent)
{
    OSWindow* w = Window(40, 30, 120, 80);
    ASSERT_NE(w, nullptr);
    SDL_Window* native = static_cast<SDL_Window*>(Sdl2_NativeWindow(w));
    EXPECT_FALSE(SDL_GetWindowFlags(native) & SDL_WINDOW_SHOWN);
    EXPECT_TRUE(SDL_GetWindowFlags(native) & SDL_WINDOW_BORDERLESS);
    Sdl2_ClearWindow(w, 1, 0, 0);
    Mac_PresentOSWindow(nullptr, w, nullptr, 0);
    EXPECT_TRUE(SDL_GetWindowFlags(native) & SDL_WINDOW_SHOWN);
    EXPECT_EQ(w->presentCount, 1u);
    EXPECT_EQ(w->shown, 1);
}

TEST_P(Sdl, AZeroSizeWindowIsNotFlushed)
{
    OSWindow* w = Window(0, 0, 0, 50);
    ASSERT_NE(w, nullptr);
    Mac_PresentOSWindow(nullptr, w, nullptr, 0);
    EXPECT_EQ(w->presentCount, 0u);
    EXPECT_EQ(w->shown, 1);
}

TEST_P(Sdl, ATextureUploadedInOneWindowDrawsInAnother)
{
    OSWindow* a = Window(0, 0, 64, 64, "a");
    OSWindow* b = Window(100, 0, 64, 64, "b");
    ASSERT_TRUE(a && b);
    ASSERT_TRUE(Mac_MakeOSWindowCurrent(nullptr, a));
    auto genTextures = Gl<void(APIENTRY*)(GLsizei, GLuint*)>("glGenTextures");
    auto bindTexture = Gl<void(APIENTRY*)(GLenum, GLuint)>("glBindTexture");
    auto texImage =
        Gl<void(APIENTRY*)(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*)>("glTexImage2D");
    auto texParameter = Gl<void(APIENTRY*)(GLenum, GLenum, GLint)>("glTexParameteri");
    auto finish = Gl<void(APIENTRY*)()>("glFinish");
    GLuint texture = 0;
    genTextures(1, &texture);
    bindTexture(GL_TEXTURE_2D, texture);
    const u8 green[4 * 4] = {0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255};
    texImage(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, green);
    texParameter(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    texParameter(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    finish();

    ASSERT_TRUE(Mac_MakeOSWindowCurrent(nullptr, b));
    Sdl2_ClearWindow(b, 0, 0, 1);
    auto enable = Gl<void(APIENTRY*)(GLenum)>("glEnable");
    auto begin = Gl<void(APIENTRY*)(GLenum)>("glBegin");
    auto end = Gl<void(APIENTRY*)()>("glEnd");
    auto texCoord = Gl<void(APIENTRY*)(GLfloat, GLfloat)>("glTexCoord2f");
    auto vertex = Gl<void(APIENTRY*)(GLfloat, GLfloat)>("glVertex2f");
    auto readPixels = Gl<void(APIENTRY*)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*)>("glReadPixels");
    bindTexture(GL_TEXTURE_2D, texture);
    enable(GL_TEXTURE_2D);
    begin(GL_QUADS);
    texCoord(0, 0);
    vertex(-0.5f, -0.5f);
    texCoord(1, 0);
    vertex(0.5f, -0.5f);
    texCoord(1, 1);
    vertex(0.5f, 0.5f);
    texCoord(0, 1);
    vertex(-0.5f, 0.5f);
    end();
    u8 centre[4] = {}, corner[4] = {};
    readPixels(32, 32, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, centre);
    readPixels(2, 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, corner);
    EXPECT_EQ(centre[0], 0);
    EXPECT_EQ(centre[1], 255); // the shared texture
    EXPECT_EQ(centre[2], 0);
    EXPECT_EQ(corner[2], 255); // the clear colour
    Mac_PresentOSWindow(nullptr, b, nullptr, 0);
}

TEST_P(Sdl, DisplaysAndTheInitialFrame)
{
    DISPLAYINFO d;
    ASSERT_EQ(Sys_GetDisplayInfo(Sys_GetMainDisplay(), &d), 1);
    EXPECT_EQ(d.main, 1u);
    EXPECT_NE(d.uuid[0], 0);
    if (std::string(GetParam()) == "x11") {
        EXPECT_EQ(d.width, 1280);
        EXPECT_EQ(d.height, 800);
        WINDOWLAYOUT l;
        ASSERT_TRUE(WindowFrame_Initial(nullptr, 0, &l, 0, 0, 600, 360));
        EXPECT_EQ(l.x, d.visibleX + 16);
        EXPECT_EQ(l.width, d.visibleWidth - 32);
    }
}

TEST_P(Sdl, QuitStopsDispatchingWhileEventsArePending)
{
    for (int i = 0; i < 3; i++) {
        SDL_Event e = {};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = SDLK_a + i;
        SDL_PushEvent(&e);
    }
    g_quitOnFirst = true;
    EXPECT_EQ(Mac_PumpEvents(), 0);
    EXPECT_EQ(g_got, (std::vector<Msg>{{MSG_KEYDOWN, 65, 0}}));
    EXPECT_EQ(Mac_PumpEvents(), 0);
    EXPECT_EQ(g_got.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Drivers, Sdl, ::testing::Values("x11", "offscreen"));

// Input needs the X server.
class SdlInput : public Sdl {};

// A double-click in one window and a press in another just after it, close
// by (the double-click closed a dialog and the user goes on in the window
// under it): the press is a press of its own, not a third click.
TEST_P(SdlInput, APressInAnotherWindowStartsItsOwnClickCount)
{
    OSWindow* a = Window(100, 100, 100, 100, "tavik clicks a");
    OSWindow* b = Window(200, 100, 100, 100, "tavik clicks b");
    ASSERT_TRUE(a && b);
    ShowFilled(a, b, 0);
    g_server->Run("timeout 5 xdotool search --sync --name 'tavik clicks b' windowfocus --sync");
    PumpFor(100);
    g_got.clear();
    ASSERT_EQ(g_server->Run("xdotool mousemove 190 150 click --repeat 2 --delay 10 1 mousemove 210 150 click 1"), 0);
    PumpFor(6);
    EXPECT_EQ(
        Only({MSG_LBUTTONDOWN, MSG_LBUTTONDBLCLK, MSG_LBUTTONTRPLCLK}),
        (std::vector<Msg>{{MSG_LBUTTONDOWN, 190, 150}, {MSG_LBUTTONDBLCLK, 190, 150}, {MSG_LBUTTONDOWN, 210, 150}}));
}

TEST_P(SdlInput, XInputReachesTheWindowSystemMapped)
{
    ASSERT_NE(FocusedWindow(100, 100, 200, 150, "tavik input", 150, 160), nullptr);

    ASSERT_EQ(g_server->Run("xdotool key a"), 0);
    PumpFor(3);
    EXPECT_EQ(Only({MSG_KEYDOWN, MSG_KEYUP, MSG_CHAR}),
              (std::vector<Msg>{{MSG_KEYDOWN, 65, 0}, {MSG_CHAR, 97, 0}, {MSG_KEYUP, 65, 0}}));
    g_got.clear();
    // xdotool lets go of Ctrl first: its release comes with the key's.
    ASSERT_EQ(g_server->Run("xdotool key ctrl+a"), 0);
    PumpFor(4);
    EXPECT_EQ(Only({MSG_KEYDOWN, MSG_KEYUP, MSG_CHAR}),
              (std::vector<Msg>{{MSG_KEYDOWN, 2, 0}, {MSG_KEYDOWN, 65, 0}, {MSG_KEYUP, 2, 0}, {MSG_KEYUP, 65, 0}}));
    g_got.clear();
    ASSERT_EQ(g_server->Run("xdotool key shift+b"), 0);
    PumpFor(5);
    EXPECT_EQ(Only({MSG_KEYDOWN, MSG_CHAR}),
              (std::vector<Msg>{{MSG_KEYDOWN, 1, 0}, {MSG_KEYDOWN, 66, 0}, {MSG_CHAR, 66, 0}}));
    g_got.clear();
    ASSERT_EQ(g_server->Run("xdotool key Return"), 0);
    PumpFor(3);
    EXPECT_EQ(Only({MSG_KEYDOWN, MSG_CHAR}), (std::vector<Msg>{{MSG_KEYDOWN, 13, 0}, {MSG_CHAR, 13, 0}}));

    g_got.clear();
    ASSERT_EQ(g_server->Run("xdotool click 1"), 0);
    PumpFor(2);
    EXPECT_EQ(Only({MSG_LBUTTONDOWN, MSG_LBUTTONUP}),
              (std::vector<Msg>{{MSG_LBUTTONDOWN, 150, 160}, {MSG_LBUTTONUP, 150, 160}}));
    g_got.clear();
    ASSERT_EQ(g_server->Run("xdotool click 3"), 0);
    PumpFor(2);
    EXPECT_EQ(Only({MSG_RBUTTONDOWN, MSG_RBUTTONUP}),
              (std::vector<Msg>{{MSG_RBUTTONDOWN, 150, 160}, {MSG_RBUTTONUP, 150, 160}}));
    // The wheel: X buttons 4 and 5 scroll up and down, 6 and 7 left and right.
    g_got.clear();
    ASSERT_EQ(g_server->Run("xdotool click 4 click 5 click 6 click 7"), 0);
    PumpFor(4);
    EXPECT_EQ(Only({MSG_VWHEELUP, MSG_VWHEELDOWN, MSG_VWHEELLEFT, MSG_VWHEELRIGHT}),
              (std::vector<Msg>{{MSG_VWHEELUP, 150, 160},
                                {MSG_VWHEELDOWN, 150, 160},
                                {MSG_VWHEELLEFT, 150, 160},
                                {MSG_VWHEELRIGHT, 150, 160}}));
    // Ctrl+Q is a close request.
    g_got.clear();
    ASSERT_EQ(g_server->Run("xdotool key ctrl+q"), 0);
    PumpFor(3);
    EXPECT_EQ(Only({MSG_CLOSE}), (std::vector<Msg>{{MSG_CLOSE, 0, 0}}));
}

// Without a window manager a shown window takes the keyboard and X gives it to
// no window when that one goes: a closed drop-down hands it back to the main
// window, which reads the next keys.
TEST_P(SdlInput, KeysReachTheMainWindowAfterADropDownCloses)
{
    OSWindow* main = Window(100, 100, 200, 150, "tavik main");
    ASSERT_NE(main, nullptr);
    Sdl2_ClearWindow(main, 0, 0, 0);
    Mac_PresentOSWindow(nullptr, main, nullptr, 0);
    g_server->Run("timeout 5 xdotool search --sync --name 'tavik main' windowfocus --sync");
    OSWindow* drop = Mac_CreateOSWindow(nullptr, "", 120, 200, 80, 60, nullptr);
    ASSERT_NE(drop, nullptr);
    Sdl2_ClearWindow(drop, 0, 0, 0);
    Mac_PresentOSWindow(nullptr, drop, nullptr, 0);
    PumpFor(1000); // the drop-down shown
    Mac_DestroyOSWindow(nullptr, drop);
    PumpFor(1000);
    g_got.clear();
    ASSERT_EQ(g_server->Run("xdotool key a"), 0);
    PumpFor(3);
    EXPECT_EQ(Only({MSG_KEYDOWN}), (std::vector<Msg>{{MSG_KEYDOWN, 65, 0}}));
}

// A top-level window is made without a size and sized by its layout before
// its first frame. That frame fills the whole window on the screen, also while
// another window is open (the repaint on exposure is only the main window's).
TEST_P(SdlInput, AWindowSizedBeforeItsFirstFrameShowsItWhole)
{
    OSWindow* main = Window(0, 0, 400, 300, "tavik main");
    ASSERT_NE(main, nullptr);
    Sdl2_ClearWindow(main, 0, 0, 1);
    Mac_PresentOSWindow(nullptr, main, nullptr, 0);
    OSWindow* w = Window(0, 0, 0, 0, "tavik sized later");
    ASSERT_NE(w, nullptr);
    Mac_ResizeOSWindow(nullptr, w, 300, 150);
    Mac_MoveOSWindow(nullptr, w, 200, 120);
    ASSERT_TRUE(Mac_BeginOSWindowRender(nullptr, w));
    Sdl2_ClearWindow(w, 1, 0, 0);
    Mac_EndOSWindowRender(nullptr);
    Mac_PresentOSWindow(nullptr, w, nullptr, 0);

    Display* x = XOpenDisplay(g_server->display().c_str());
    ASSERT_NE(x, nullptr);
    // Its corners and its middle, read from the screen.
    const int points[][2] = {{202, 122}, {497, 122}, {202, 267}, {497, 267}, {350, 195}};
    auto red = [&](int px, int py) {
        XImage* image = XGetImage(x, DefaultRootWindow(x), px, py, 1, 1, AllPlanes, ZPixmap);
        if (!image) return false;
        unsigned long pixel = XGetPixel(image, 0, 0);
        XDestroyImage(image);
        return pixel == 0xFF0000;
    };
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    bool whole = false;
    while (!whole && std::chrono::steady_clock::now() < end) {
        Mac_PumpEvents();
        whole = true;
        for (const auto& p : points) whole = whole && red(p[0], p[1]);
    }
    for (const auto& p : points) EXPECT_TRUE(red(p[0], p[1])) << p[0] << "," << p[1];
    XCloseDisplay(x);
}

// Without a window manager X keeps nothing of a covered window: when another
// program's window over it goes, the window that lost its pixels is named in
// the refresh the window system gets, the main window or not.
TEST_P(SdlInput, AnUncoveredWindowIsNamedInItsRefresh)
{
    OSWindow* main = Window(0, 0, 200, 150, "tavik main");
    OSWindow* other = Window(300, 100, 200, 150, "tavik other");
    ASSERT_TRUE(main && other);
    ShowFilled(main, other, 1);
    PumpFor(1000); // settle
    Display* x = XOpenDisplay(g_server->display().c_str());
    ASSERT_NE(x, nullptr);
    XSetWindowAttributes attributes = {};
    attributes.override_redirect = True;
    ::Window cover = XCreateWindow(x, DefaultRootWindow(x), 320, 120, 100, 80, 0, CopyFromParent, InputOutput,
                                   CopyFromParent, CWOverrideRedirect, &attributes);
    XMapRaised(x, cover);
    XSync(x, False);
    PumpFor(1000);
    g_got.clear();
    XUnmapWindow(x, cover);
    XSync(x, False);
    const Msg refresh = {MSG_OSWINDOW_MESSAGE, 2, reinterpret_cast<long>(other)};
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end && std::find(g_got.begin(), g_got.end(), refresh) == g_got.end())
        Mac_PumpEvents();
    EXPECT_NE(std::find(g_got.begin(), g_got.end(), refresh), g_got.end());
    XDestroyWindow(x, cover);
    XCloseDisplay(x);
}

TEST_P(SdlInput, TheGridHoldsAfterASlowFrame)
{
    OSWindow* w = Window(0, 0, 32, 32);
    ASSERT_NE(w, nullptr);
    Mac_PumpEvents(); // the grid starts here: deadlines at origin + k/60 s
    i64 origin = HostPump_GridOrigin();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    Mac_PumpEvents(); // the deadline has passed: back at once
    i64 afterLate = Mac_GetMicroseconds();
    i64 deadline = HostPump_NextDeadline();
    // The next deadline is the next point of the grid, not 1/60 s after the
    // slow frame.
    i64 frame = ((deadline - origin) * 60 + 60) / 1000000; // the deadline is origin + frame * 1000000 / 60, truncated
    EXPECT_EQ(deadline, origin + frame * 1000000 / 60);
    EXPECT_GE(frame, 5); // at least 1/60 s and the 50 ms frame have passed
    EXPECT_LE(deadline - afterLate, 16667);
    Mac_PumpEvents();
    EXPECT_GE(Mac_GetMicroseconds(), deadline);
}

TEST_P(SdlInput, ClipboardRoundTripsUtf8)
{
    OSWindow* w = Window(0, 0, 32, 32);
    ASSERT_NE(w, nullptr);
    Mac_SetClipboardText("Grüße aus Tavik", 17);
    char buffer[64];
    EXPECT_EQ(Mac_GetClipboardTextLength(), 17);
    EXPECT_EQ(Mac_GetClipboardText(buffer, sizeof buffer), 17);
    EXPECT_STREQ(buffer, "Grüße aus Tavik");
}

INSTANTIATE_TEST_SUITE_P(X11, SdlInput, ::testing::Values("x11"));

TEST_P(SdlInput, EveryCursorShapeHasACursor)
{
    std::vector<SDL_Cursor*> seen;
    for (int shape = 0; shape <= CURSOR_SHAPE_BUSY; shape++) {
        Mac_SetCursorShape(shape);
        SDL_Cursor* c = SDL_GetCursor();
        ASSERT_NE(c, nullptr) << shape;
        for (SDL_Cursor* other : seen) EXPECT_NE(c, other) << shape;
        seen.push_back(c);
    }
    Mac_SetCursorShape(CURSOR_SHAPE_BUSY + 1); // out of range: unchanged
    EXPECT_EQ(SDL_GetCursor(), seen.back());
    Mac_SetCursorShape(0);
    EXPECT_EQ(SDL_GetCursor(), seen.front());
    // One slot rebuilt from an image pair; slots beyond 7 are refused.
    std::vector<u8> image16(16 * 16 * 4, 0xFF), image32(32 * 32 * 4, 0xFF);
    EXPECT_FALSE(Mac_MakeCursor(8, image16.data(), image32.data()));
    EXPECT_FALSE(Mac_MakeCursor(-1, image16.data(), image32.data()));
    ASSERT_TRUE(Mac_MakeCursor(5, image16.data(), image32.data()));
    Mac_SetCursorShape(5);
    EXPECT_NE(SDL_GetCursor(), nullptr);
}

// A window dragged by its title ends under the pointer where the pointer
// stops. While the window system holds the capture, X tells of motions only
// in its input extension's form, with the place in the window as it was
// then: after the window caught up with one step, the next step of the same
// size has the place of the one before, and SDL passes it on as no move.
TEST_P(SdlInput, ADraggedWindowEndsWhereThePointerStops)
{
    OSWindow* w = FocusedWindow(100, 100, 200, 150, "tavik drag", 150, 110);
    ASSERT_NE(w, nullptr);
    const int x0 = w->x;
    ASSERT_EQ(g_server->Run("xdotool mousedown 1"), 0);
    PumpFor(1);
    ASSERT_EQ(Only({MSG_LBUTTONDOWN}).size(), 1u);
    Mac_SetMouseCapture(nullptr, w);
    ASSERT_TRUE(Mac_BeginOSWindowDrag(nullptr, w));
    for (int step = 1; step <= 3; step++) {
        ASSERT_EQ(g_server->Run("xdotool mousemove " + std::to_string(150 + 10 * step) + " 110"), 0);
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (w->x != x0 + 10 * step && std::chrono::steady_clock::now() < end) Mac_PumpEvents();
        EXPECT_EQ(w->x, x0 + 10 * step) << "step " << step;
    }
    ASSERT_EQ(g_server->Run("xdotool mouseup 1"), 0);
    PumpFor(2);
    EXPECT_EQ(w->x, x0 + 30);
}

TEST_P(SdlInput, MovesOfTheMainWindowAreReportedAndOthersOnlyRecorded)
{
    OSWindow* main = Window(100, 100, 200, 150, "tavik main");
    OSWindow* other = Window(400, 100, 100, 100, "tavik other");
    ASSERT_TRUE(main && other);
    for (OSWindow* w : {main, other}) {
        Sdl2_ClearWindow(w, 0, 0, 0);
        Mac_PresentOSWindow(nullptr, w, nullptr, 0);
    }
    PumpFor(1000); // settle
    g_got.clear();
    Mac_MoveOSWindow(nullptr, other, 420, 130);
    Mac_MoveOSWindow(nullptr, main, 150, 120);
    Mac_ResizeOSWindow(nullptr, main, 260, 170);
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (std::chrono::steady_clock::now() < end && main->width != 260) Mac_PumpEvents();
    for (int i = 0; i < 10; i++) Mac_PumpEvents();
    EXPECT_EQ(other->x, 420);
    EXPECT_EQ(other->y, 130);
    EXPECT_EQ(main->x, 150);
    EXPECT_EQ(main->width, 260);
    EXPECT_EQ(main->height, 170);
    // Only the main window's changes reach the window system (besides the
    // refresh, sub-code 2, that X's exposures of the main window ask for).
    for (const Msg& m : g_got)
        if (m.code == MSG_OSWINDOW_MESSAGE && m.p1 != 2) EXPECT_EQ(m.p1, 1);
    EXPECT_FALSE(Only({MSG_OSWINDOW_MESSAGE}).empty());

    // Notices still queued from before the last move and size (a busy loop
    // reads them late) name a frame the window has left: it stays where X
    // has it, and X's notice of the move itself never comes again.
    SDL_Event stale = {};
    stale.type = SDL_WINDOWEVENT;
    stale.window.windowID = SDL_GetWindowID(static_cast<SDL_Window*>(main->native));
    stale.window.event = SDL_WINDOWEVENT_MOVED;
    stale.window.data1 = 100;
    stale.window.data2 = 100;
    SDL_PushEvent(&stale);
    stale.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    stale.window.data1 = 200;
    stale.window.data2 = 150;
    SDL_PushEvent(&stale);
    for (int i = 0; i < 10; i++) Mac_PumpEvents();
    EXPECT_EQ((std::vector<int>{main->x, main->y, main->width, main->height}), (std::vector<int>{150, 120, 260, 170}));
}

namespace {

// A text of this size with a line number every 64 bytes.
std::string Text(size_t size)
{
    std::string text;
    text.reserve(size + 64);
    for (size_t line = 0; text.size() < size; line++) {
        char row[65];
        snprintf(row, sizeof row, "%010zu the quick brown fox jumps over the lazy dog, grüße\n", line);
        text += row;
    }
    text.resize(size);
    return text;
}

// Waits up to ten seconds for the child to end: true when it has.
bool Ends(pid_t pid)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return false;
}

// Who owns the clipboard, asked on a connection of the test's own.
unsigned long ClipboardOwner(Display* display)
{
    return XGetSelectionOwner(display, XInternAtom(display, "CLIPBOARD", False));
}

} // namespace

// xclip gives up to about a megabyte in one piece and more in the X
// incremental transfer: each size is read whole within a second, and xclip,
// told to serve one request, is gone after it.
TEST_P(SdlInput, LargeClipboardTextsOfAnotherProgramArePastedWhole)
{
    OSWindow* w = Window(0, 0, 32, 32);
    ASSERT_NE(w, nullptr);
    Display* x = XOpenDisplay(g_server->display().c_str());
    ASSERT_NE(x, nullptr);
    char folder[] = "/tmp/tavik-clip-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    for (size_t size : {size_t(700) << 10, size_t(1536) << 10, size_t(10) << 20}) {
        SCOPED_TRACE(size);
        std::string text = Text(size), path = std::string(folder) + "/text";
        FILE* f = fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        fwrite(text.data(), 1, text.size(), f);
        fclose(f);
        Mac_SetClipboardText("ours", 4); // so that xclip's ownership can be told
        unsigned long before = ClipboardOwner(x);
        pid_t xclip = fork();
        if (xclip == 0) {
            execlp("xclip", "xclip", "-quiet", "-loops", "1", "-selection", "clipboard", "-i", path.c_str(),
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        ASSERT_GT(xclip, 0);
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (ClipboardOwner(x) == before && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_NE(ClipboardOwner(x), before) << "xclip did not take the clipboard";
        Mac_PumpEvents(); // a new event: the clipboard is read afresh

        auto start = std::chrono::steady_clock::now();
        int length = Mac_GetClipboardTextLength();
        std::vector<char> buffer(size_t(std::max(length, 0)) + 1);
        int got = Mac_GetClipboardText(buffer.data(), int(buffer.size()));
        auto took = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(length, int(size));
        EXPECT_EQ(got, int(size));
        EXPECT_TRUE(got == int(size) && memcmp(buffer.data(), text.data(), size) == 0);
        // Well within a second on an idle machine; the bound leaves room for
        // the sanitizers on a loaded one, and is far from a hang.
        EXPECT_LT(took, std::chrono::seconds(5));
        EXPECT_TRUE(Ends(xclip)) << "xclip still waits";
    }
    // Our own copy is read back after another program's.
    Mac_SetClipboardText("ours again", 10);
    char buffer[16];
    EXPECT_EQ(Mac_GetClipboardText(buffer, sizeof buffer), 10);
    EXPECT_STREQ(buffer, "ours again");
    std::filesystem::remove_all(folder);
    XCloseDisplay(x);
}

// An owner that never answers: no text, within about a second.
TEST_P(SdlInput, AClipboardOwnerThatDoesNotAnswerIsGivenUp)
{
    OSWindow* w = Window(0, 0, 32, 32);
    ASSERT_NE(w, nullptr);
    Display* x = XOpenDisplay(g_server->display().c_str());
    ASSERT_NE(x, nullptr);
    ::Window mute = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(x, XInternAtom(x, "CLIPBOARD", False), mute, CurrentTime);
    XSync(x, False);
    Mac_PumpEvents();
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Mac_GetClipboardTextLength(), 0);
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, std::chrono::milliseconds(1500));
    XCloseDisplay(x);
}
