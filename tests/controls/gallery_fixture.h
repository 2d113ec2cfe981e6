// The gallery end to end: the suite's own Xvfb, the gallery program started
// on it and driven with xdotool, and what it prints, one line per
// notification.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/xvfb.h"

struct RECT {
    int x, y, width, height;
    int cx() const { return x + width / 2; }
    int cy() const { return y + height / 2; }
};

// The gallery as a child process on the test's X server; its standard output
// is read line by line.
class Gallery {
public:
    explicit Gallery(const std::string& display, std::vector<std::string> args = {})
    {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid = fork();
        if (pid == 0) {
            dup2(fds[1], 1);
            close(fds[0]);
            close(fds[1]);
            setenv("DISPLAY", display.c_str(), 1);
            unsetenv("WAYLAND_DISPLAY");
            setenv("TAVIK_RESOURCES", TAVIK_BUILD_RESOURCES, 1);
            // Mesa's allocations outlive the program; leaks are checked by the unit tests.
            setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
            std::vector<char*> argv = {const_cast<char*>(GALLERY_PATH)};
            for (std::string& arg : args) argv.push_back(arg.data());
            argv.push_back(nullptr);
            execv(GALLERY_PATH, argv.data());
            _exit(127);
        }
        close(fds[1]);
        out = fds[0];
        for (std::string line; Next(&line, 20000);) {
            if (line == "READY 0 - 0 0") {
                ready = true;
                break;
            }
            std::istringstream in(line);
            std::string word, name;
            RECT r;
            if (in >> word >> name >> r.x >> r.y >> r.width >> r.height && word == "PLACE") places[name] = r;
        }
    }
    ~Gallery()
    {
        if (pid > 0) {
            kill(pid, SIGTERM);
            int status;
            waitpid(pid, &status, 0);
        }
        if (out >= 0) close(out);
    }

    // The next printed line, waiting at most ms milliseconds.
    bool Next(std::string* line, int ms)
    {
        line->clear();
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            size_t nl = buffer.find('\n');
            if (nl != std::string::npos) {
                *line = buffer.substr(0, nl);
                buffer.erase(0, nl + 1);
                return true;
            }
            int left = int(
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count());
            if (left <= 0) return false;
            pollfd p = {out, POLLIN, 0};
            if (poll(&p, 1, left) <= 0) return false;
            char chunk[512];
            ssize_t n = read(out, chunk, sizeof chunk);
            if (n <= 0) return false;
            buffer.append(chunk, size_t(n));
        }
    }
    // Every line printed within ms milliseconds of quiet.
    std::vector<std::string> Drain(int ms = 700)
    {
        std::vector<std::string> lines;
        for (std::string line; Next(&line, ms);) lines.push_back(line);
        return lines;
    }

    pid_t pid = -1;
    int out = -1;
    bool ready = false;
    std::string buffer;
    std::map<std::string, RECT> places;
};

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
    int X(const std::string& args) { return g_server->Run("timeout 20 xdotool " + args); }
    // The number of lines xdotool prints for the arguments (windows found).
    int Count(const std::string& args)
    {
        std::string command = "DISPLAY=" + g_server->display() + " timeout 20 xdotool " + args + " 2>/dev/null";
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
    const RECT& At(const char* name)
    {
        static RECT none = {0, 0, 0, 0};
        auto it = gallery->places.find(name);
        EXPECT_NE(it, gallery->places.end()) << name;
        return it == gallery->places.end() ? none : it->second;
    }

    std::unique_ptr<Gallery> gallery;
};
