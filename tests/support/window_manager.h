// openbox on a test's X server for the life of the object: a desktop where a
// window manager decides about focus, placement and frames.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/support/xvfb.h"

class XWindowManager {
public:
    explicit XWindowManager(const XvfbServer& server)
    {
        if (server.display().empty()) return;
        pid = fork();
        if (pid == 0) {
            setenv("DISPLAY", server.display().c_str(), 1);
            // Its notes about menus it does not find are not the test's.
            if (int null = open("/dev/null", O_WRONLY); null >= 0) dup2(null, 2);
            execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
            _exit(127);
        }
        // It is in charge once it names its check window on the root.
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (pid > 0 && std::chrono::steady_clock::now() < end) {
            if (server.Run("xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'") == 0) {
                ready = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    ~XWindowManager()
    {
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    XWindowManager(const XWindowManager&) = delete;
    XWindowManager& operator=(const XWindowManager&) = delete;

    bool ready = false;

private:
    pid_t pid = -1;
};
