// The gallery end to end: the suite's own Xvfb, the gallery program started
// on it and driven with xdotool, and what it prints, one line per
// notification.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/controls/gallery_process.h"
#include "tests/support/xvfb.h"

using RECT = GALLERY_PLACE;
using Gallery = GalleryProcess;

inline XvfbServer* g_server;

class GalleryX : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        g_server = new XvfbServer("1280x1120x24");
        ASSERT_FALSE(g_server->display().empty()) << "Xvfb did not start";
    }
    static void TearDownTestSuite()
    {
        delete g_server;
        g_server = nullptr;
    }
    void SetUp() override
    {
        gallery = std::make_unique<Gallery>(g_server->display(), Arguments());
        ASSERT_TRUE(gallery->ready) << "the gallery did not start";
        // Both windows are on the screen once they were painted.
        ASSERT_EQ(X("search --sync --onlyvisible --name '^Controls I$'"), 0);
        ASSERT_EQ(X("search --sync --onlyvisible --name '^Drop targets$'"), 0);
        ASSERT_EQ(X("search --sync --onlyvisible --name '^Controls II$'"), 0);
        // Windows shown later would take the pointer's focus in the middle of a drag.
        for (const char* name : {"Tree II", "Docks", "Floating", "Text"})
            ASSERT_EQ(X(std::string("search --sync --onlyvisible --name '^") + name + "$'"), 0) << name;
        gallery->Drain(300);
    }
    void TearDown() override { gallery.reset(); }
    // The gallery's command line, after the program's name.
    virtual std::vector<std::string> Arguments() { return {}; }

    // Runs xdotool with the arguments; its exit status.
    int X(const std::string& args) { return g_server->Run("timeout 60 xdotool " + args); }
    // The number of lines xdotool prints for the arguments (windows found).
    int Count(const std::string& args)
    {
        std::string command = "DISPLAY=" + g_server->display() + " timeout 60 xdotool " + args + " 2>/dev/null";
        FILE* p = popen(command.c_str(), "r");
        if (!p) return -1;
        int lines = 0;
        for (int ch; (ch = fgetc(p)) != EOF;)
            if (ch == '\n') lines++;
        pclose(p);
        return lines;
    }
    void MoveTo(int x, int y) { ASSERT_EQ(X("mousemove --sync " + std::to_string(x) + " " + std::to_string(y)), 0); }
    void ClickAt(int x, int y, int button = 1)
    {
        MoveTo(x, y);
        ASSERT_EQ(X("click " + std::to_string(button)), 0);
    }
    // Presses at (fromX, fromY), moves to (toX, toY) in eight steps, releases.
    void Drag(int fromX, int fromY, int toX, int toY)
    {
        MoveTo(fromX, fromY);
        ASSERT_EQ(X("mousedown 1"), 0);
        for (int step = 1; step <= 8; step++)
            MoveTo(fromX + (toX - fromX) * step / 8, fromY + (toY - fromY) * step / 8);
        gallery->Drain(200); // the last move handled before the release
        ASSERT_EQ(X("mouseup 1"), 0);
    }
    // The screen's pixels in the rectangle, read with ImageMagick.
    std::string Pixels(const RECT& r)
    {
        char name[] = "/tmp/tavik-gallery-pixels-XXXXXX";
        int fd = mkstemp(name);
        if (fd < 0) return "";
        close(fd);
        std::string crop = std::to_string(r.width) + "x" + std::to_string(r.height) + "+" + std::to_string(r.x) + "+" +
                           std::to_string(r.y);
        EXPECT_EQ(g_server->Run("import -window root -crop " + crop + " rgb:" + name), 0);
        std::string pixels = ReadAll(name);
        unlink(name);
        return pixels;
    }
    static std::string ReadAll(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The pixels once they differ from `old` (or equal `want`) and read the
    // same twice in a row: what the program does for an input shows on the
    // screen when it is done, however long a busy machine takes. The last
    // reading after a generous deadline otherwise.
    std::string PixelsOnceChanged(const RECT& r, const std::string& old) { return PixelsOnce(r, old, false); }
    std::string PixelsOnceEqual(const RECT& r, const std::string& want) { return PixelsOnce(r, want, true); }
    std::string PixelsOnce(const RECT& r, const std::string& than, bool equal)
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        std::string last = Pixels(r);
        while (std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            std::string now = Pixels(r);
            if (now == last && (now == than) == equal) return now;
            last = now;
        }
        return last;
    }
    const RECT& At(const char* name)
    {
        static RECT none = {0, 0, 0, 0};
        auto it = gallery->places.find(name);
        EXPECT_NE(it, gallery->places.end()) << name;
        return it == gallery->places.end() ? none : it->second;
    }

    std::unique_ptr<Gallery> gallery;
};
