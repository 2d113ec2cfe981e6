// A private X server for tests that need a display: Xvfb started with
// -displayfd (it picks a free display number and reports it) and no TCP
// listener. The server lives as long as the object.
#pragma once

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

class XvfbServer {
public:
    // Starts Xvfb with one screen of the given size; display() is empty when
    // it could not start.
    explicit XvfbServer(const char* screen = "1280x800x24")
    {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid = fork();
        if (pid == 0) {
            close(fds[0]);
            std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", screen, "-noreset",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        if (pid < 0) {
            close(fds[0]);
            return;
        }
        std::string number;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (!number.empty()) name = ":" + number;
    }
    ~XvfbServer()
    {
        if (pid > 0) {
            kill(pid, SIGTERM);
            int status;
            waitpid(pid, &status, 0);
        }
    }
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    const std::string& display() const { return name; }
    // Ends the server as a crash would: its clients lose their connections.
    void Kill()
    {
        if (pid <= 0) return;
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }
    // Runs a command with this display, quietly; its exit status.
    int Run(const std::string& command) const
    {
        return system(("DISPLAY=" + name + " " + command + " >/dev/null 2>&1").c_str());
    }

private:
    pid_t pid = -1;
    std::string name;
};
