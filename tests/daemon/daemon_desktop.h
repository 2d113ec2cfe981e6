// The daemon program on a desktop of its own (Xvfb, no StatusNotifier host,
// so the status item is the small "Tavik" window), driven with xdotool: the
// fixture of the desktop checks, and how they see the keyboard and mouse
// question come on screen.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <thread>

#include "host/prefs.h"
#include "tests/daemon/daemon_process.h"
#include "tests/daemon/x_screen.h"
#include "tests/link/hub_isolation.h"
#include "tests/support/window_manager.h"
#include "tests/support/xvfb.h"

// Points inside the settings window (600 x 360): "Add", the picker's
// "Cancel", the picker's tree with its three roots collapsed, its first child
// once "Daemon MIDI Out" is open, the connect dialog's first peer and that
// peer's first port, and "Connect".
constexpr int ADD_X = 57, ADD_Y = 292, CANCEL_X = 52, CANCEL_Y = 292;
constexpr int MIDI_OUT_X = 28, MIDI_OUT_Y = 116, INPUT0_X = 117, INPUT0_Y = 135;
constexpr int PEER_X = 29, PEER_Y = 72, PEER_PORT_X = 120, PEER_PORT_Y = 91, CONNECT_X = 529, CONNECT_Y = 275;
// The port list's first row, and a row of its empty part below the rows.
constexpr int LIST_ROW_Y = 69, LIST_EMPTY_Y = 260;
// How long one step may take under any load: every wait ends at its event.
constexpr int STEP_MS = 60000;

class DaemonDesktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        LINK_REQUIRE_ISOLATION();
        if (x.display().empty()) GTEST_SKIP() << "Xvfb could not start";
        char name[] = "/tmp/tavik-daemon-x-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        config = name;
    }
    void TearDown() override
    {
        if (!config.empty()) std::filesystem::remove_all(config);
    }
    std::vector<std::string> Env() const
    {
        // Mesa kept loaded until the leak check, which may then name its two
        // blocks; the sanitizer allows a library preloaded before its own.
        const char* asan = getenv("ASAN_OPTIONS");
        return {"DISPLAY=" + x.display(),
                "WAYLAND_DISPLAY=",
                "XDG_CONFIG_HOME=" + config,
                "TAVIK_MIDI=memory",
                "TAVIK_RESOURCES=" TAVIK_BUILD_RESOURCES,
                "LD_PRELOAD=" TAVIK_KEEP_MESA,
                std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":verify_asan_link_order=0"};
    }
    // Waits up to ms for the named window; its id is empty when it did not come.
    XSCREEN_WINDOW WaitForWindow(const std::string& name, int ms = 60000, bool present = true) const
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            XSCREEN_WINDOW w = XScreen_Find(x.display(), name);
            if (w.id.empty() != present || std::chrono::steady_clock::now() > end) return w;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    void Click(int px, int py, int clicks = 1) const
    {
        x.Run("xdotool mousemove " + std::to_string(px) + " " + std::to_string(py) + " click --repeat " +
              std::to_string(clicks) + " --delay 120 1");
    }
    void Shot(const char* name) const
    {
        EXPECT_TRUE(XScreen_Shot(x.display(), std::string(TAVIK_SHOTS) + "/" + name)) << name;
    }
    typedef std::vector<unsigned long> PICTURE;
    PICTURE Picture(const XSCREEN_WINDOW& w) const { return XScreen_Pixels(x.display(), w.x, w.y, w.width, w.height); }
    // Waits until the window's picture is not before (empty: any picture)
    // and holds still between two looks: the program has drawn what it was
    // asked. False when that does not happen within ms.
    bool WaitForDrawn(const XSCREEN_WINDOW& w, const PICTURE& before = {}, int ms = STEP_MS) const
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        PICTURE last;
        while (std::chrono::steady_clock::now() < end) {
            PICTURE now = Picture(w);
            if (!now.empty() && now != before && now == last) return true;
            last = std::move(now);
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
        return false;
    }
    // Clicks a point of the window and waits until it drew the answer.
    bool ClickAndWait(const XSCREEN_WINDOW& w, int px, int py, int clicks = 1, int ms = STEP_MS) const
    {
        PICTURE before = Picture(w);
        Click(w.x + px, w.y + py, clicks);
        return WaitForDrawn(w, before, ms);
    }
    // Whether a strip of the window shows something (more than one colour):
    // a row of a list or a tree is drawn there.
    bool RowShown(const XSCREEN_WINDOW& w, int px, int py, int width) const
    {
        PICTURE strip = XScreen_Pixels(x.display(), w.x + px, w.y + py - 6, width, 12);
        for (unsigned long pixel : strip)
            if (pixel != strip[0]) return true;
        return false;
    }
    // Waits until that strip shows a row (or, shown false, none).
    bool WaitForRow(const XSCREEN_WINDOW& w, int px, int py, int width, bool shown = true) const
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(STEP_MS);
        while (std::chrono::steady_clock::now() < end) {
            if (RowShown(w, px, py, width) == shown) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
        return false;
    }
    // Clicks a point of the window once and waits until the strip there
    // shows a row (or, shown false, none).
    bool ClickForRow(const XSCREEN_WINDOW& w, int px, int py, int clicks, int rx, int ry, int width,
                     bool shown = true) const
    {
        Click(w.x + px, w.y + py, clicks);
        return WaitForRow(w, rx, ry, width, shown);
    }
    // Writes the daemon's preferences with this saved connection, as a run before would have.
    void SaveSetup(const std::string& line) const
    {
        std::filesystem::create_directories(config + "/tavik");
        FILE* f = fopen((config + "/tavik/tavik-daemon.prefs").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::string bytes = Prefs_Format({{"Setup", PREF_TEXT, line}});
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
    }
    // Clicks the status item's button, once it is drawn, and waits for the
    // settings window.
    XSCREEN_WINDOW OpenSettings(const XSCREEN_WINDOW& status) const
    {
        EXPECT_TRUE(WaitForDrawn(status)) << "the status window";
        Click(status.x + status.width / 2, status.y + 25);
        return WaitForWindow("Tavik Daemon 5.8.0", STEP_MS);
    }

    // The keyboard and mouse question drawn in the settings window: its dark
    // title bar is the first long dark run below the window's own title bar,
    // and its body is grey down to the white list below it. Width 0: none.
    XSCREEN_WINDOW QuestionIn(const XSCREEN_WINDOW& settings) const
    {
        PICTURE after = Picture(settings);
        auto dark = [](unsigned long p) { return (p >> 16 & 255) < 0x60 && (p >> 8 & 255) < 0x60 && (p & 255) < 0x60; };
        auto white = [](unsigned long p) {
            return (p >> 16 & 255) > 0xF0 && (p >> 8 & 255) > 0xF0 && (p & 255) > 0xF0;
        };
        const int middle = settings.width / 2, W = settings.width;
        if (after.size() != size_t(W) * size_t(settings.height)) return {"", 0, 0, 0, 0};
        int top = 30, left = 0, right = 0;
        for (; top < settings.height; top++) {
            if (!dark(after[size_t(top * W + middle)])) continue;
            left = right = middle;
            while (left > 0 && dark(after[size_t(top * W + left - 1)])) left--;
            while (right < W - 1 && dark(after[size_t(top * W + right + 1)])) right++;
            // The question is 300 pixels wide; the list's lines run wider.
            if (right - left > 250 && right - left < 400) break;
        }
        if (top >= settings.height) return {"", 0, 0, 0, 0};
        int bottom = top + 30;
        while (bottom < settings.height && !white(after[size_t(bottom * W + left + 2)])) bottom++;
        return {"", settings.x + left, settings.y + top, right - left + 1, bottom - top};
    }

    // Runs openbox on the test's X server from now on; false when it did not start.
    bool UnderOpenbox()
    {
        windowManager = std::make_unique<XWindowManager>(x);
        return windowManager->ready;
    }

    XvfbServer x;
    std::unique_ptr<XWindowManager> windowManager;
    std::string config;
};

// The question as a window of its own: its "Allow" is the left half of the
// button row along its bottom, "Don't Allow" the right half.
constexpr int QUESTION_BUTTONS_FROM_BOTTOM = 22;
// A click this long after the question was drawn is surely in its first
// moment (0.7 s).
constexpr int CONSENT_MOMENT_CHECKED_MS = 500;
// A click late in the moment: this long after the question was last seen
// not shown yet.
constexpr int CONSENT_MOMENT_LATE_MS = 685;

// The question, a window of its own, as it comes on screen: its place, and
// a time before it was first drawn (the start of the last look that found
// it not shown yet: unmapped, not sized, or its button row still showing
// what was there before), none when the first look found it drawn already.
struct QUESTION_SEEN {
    XSCREEN_WINDOW window = {"", 0, 0, 0, 0};
    bool timed = false;
    std::chrono::steady_clock::time_point before;
};

inline QUESTION_SEEN WatchQuestionAppear(const std::string& display, int ms)
{
    QUESTION_SEEN seen;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    XSCREEN_WINDOW listed = XScreen_Find(display, "Tavik Daemon");
    while (listed.id.empty() && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        listed = XScreen_Find(display, "Tavik Daemon");
    }
    Display* d = listed.id.empty() ? nullptr : XOpenDisplay(display.c_str());
    if (!d) return seen;
    // A window gone between two looks is no reason to end the test program.
    XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    Window id = std::stoul(listed.id);
    // What each place the window was seen at, unmapped, showed where its
    // button row goes: a window manager first takes the window into its
    // frame at the screen's corner, then shows it where it was asked, and
    // until the program draws, the screen there keeps what was under it.
    std::map<std::pair<int, int>, std::vector<unsigned long>> under;
    auto strip = [d](const XWindowAttributes& a) {
        std::vector<unsigned long> pixels;
        int y = a.y + a.height - QUESTION_BUTTONS_FROM_BOTTOM;
        if (XImage* image =
                XGetImage(d, DefaultRootWindow(d), a.x + 12, y - 6, unsigned(a.width - 24), 12, AllPlanes, ZPixmap)) {
            for (int row = 0; row < 12; row++)
                for (int column = 0; column < a.width - 24; column++) pixels.push_back(XGetPixel(image, column, row));
            XDestroyImage(image);
        }
        return pixels;
    };
    while (std::chrono::steady_clock::now() < end) {
        auto look = std::chrono::steady_clock::now();
        XWindowAttributes a;
        if (!XGetWindowAttributes(d, id, &a)) break;
        // Under a window manager the window is inside its frame: its place on the screen.
        ::Window child;
        if (!XTranslateCoordinates(d, id, DefaultRootWindow(d), 0, 0, &a.x, &a.y, &child)) break;
        bool sized = a.width >= 280 && a.height >= 100;
        std::vector<unsigned long> now = sized ? strip(a) : std::vector<unsigned long>{};
        bool marked = std::any_of(now.begin(), now.end(), [&](unsigned long p) { return p != now[0]; });
        if (a.map_state != IsViewable) {
            if (sized) under[{a.x, a.y}] = now;
            seen.timed = true;
            seen.before = look;
        } else if (sized && (!marked || now == under[{a.x, a.y}])) {
            seen.before = look; // mapped, its frame not shown yet
        } else if (sized) {
            seen.window = {listed.id, a.x, a.y, a.width, a.height};
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    XSetErrorHandler(previous);
    XCloseDisplay(d);
    return seen;
}
