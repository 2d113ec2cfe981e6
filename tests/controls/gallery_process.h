// The gallery program as a child process on a test's X server, with the
// given arguments: its standard output read line by line, the "PLACE" lines
// it prints at start kept by name.
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <sstream>
#include <string>
#include <vector>

struct GALLERY_PLACE {
    int x, y, width, height;
    int cx() const { return x + width / 2; }
    int cy() const { return y + height / 2; }
};

class GalleryProcess {
public:
    explicit GalleryProcess(const std::string& display, std::vector<std::string> args = {})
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
        for (std::string line; Next(&line, 60000);) {
            if (line == "READY 0 - 0 0") {
                ready = true;
                break;
            }
            std::istringstream in(line);
            std::string word, name;
            GALLERY_PLACE r;
            if (in >> word >> name >> r.x >> r.y >> r.width >> r.height && word == "PLACE") places[name] = r;
        }
    }
    ~GalleryProcess()
    {
        if (pid > 0) {
            kill(pid, SIGTERM);
            int status;
            waitpid(pid, &status, 0);
        }
        if (out >= 0) close(out);
    }
    GalleryProcess(const GalleryProcess&) = delete;
    GalleryProcess& operator=(const GalleryProcess&) = delete;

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
            if (left <= 0 || out < 0) return false;
            pollfd p = {out, POLLIN, 0};
            if (poll(&p, 1, left) <= 0) return false;
            char chunk[512];
            ssize_t n = read(out, chunk, sizeof chunk);
            if (n <= 0) return false;
            buffer.append(chunk, size_t(n));
        }
    }
    // Every line printed until ms milliseconds pass without one.
    std::vector<std::string> Drain(int ms = 700)
    {
        std::vector<std::string> lines;
        for (std::string line; Next(&line, ms);) lines.push_back(line);
        return lines;
    }
    // The next `count` lines (a busy machine may take seconds for each), then
    // any that follow before the program falls quiet: a check waits for the
    // lines it expects and still sees one too many.
    std::vector<std::string> Take(size_t count, int ms = 60000)
    {
        std::vector<std::string> lines;
        for (std::string line; lines.size() < count && Next(&line, ms);) lines.push_back(line);
        for (std::string& line : Drain(300)) lines.push_back(line);
        return lines;
    }
    // Lines until one equals `want` (at most ms), then any that follow before
    // the program falls quiet; all of them.
    std::vector<std::string> Until(const std::string& want, int ms = 60000)
    {
        std::vector<std::string> lines;
        for (std::string line; Next(&line, ms);) {
            lines.push_back(line);
            if (line == want) break;
        }
        for (std::string& line : Drain(500)) lines.push_back(line);
        return lines;
    }

    pid_t pid = -1;
    int out = -1;
    bool ready = false;
    std::string buffer;
    std::map<std::string, GALLERY_PLACE> places;
};
