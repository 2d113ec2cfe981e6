// A private X server for tests that need a display, with no TCP listener.
// The server lives as long as the object.
//
// The display number is chosen here, not by -displayfd: Xvfb probes numbers
// by binding their abstract sockets, and those exist per network namespace.
// A server started in a test's own namespace would take a number already in
// use outside it and replace that server's socket file, and every client
// that reaches X through the file would meet the wrong server. With the
// number given, Xvfb takes /tmp/.X<n>-lock, which every namespace sees, and
// stops at once when a live server holds it: the next number is then tried.
#pragma once

#include <fcntl.h>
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
        // Spread the processes of a parallel run over the numbers.
        int first = 10 + int(getpid() % 400) * 2;
        for (int attempt = 0; attempt < 40 && name.empty(); attempt++) Start(first + attempt, screen);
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
    // Starts the server on display :number; sets name when it is ready.
    void Start(int number, const char* screen)
    {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid = fork();
        if (pid == 0) {
            close(fds[0]);
            std::string display = ":" + std::to_string(number), fd = std::to_string(fds[1]);
            // A number in use is the normal case here: its refusal is not shown.
            if (int null = open("/dev/null", O_WRONLY); null >= 0) dup2(null, 2);
            execlp("Xvfb", "Xvfb", display.c_str(), "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0",
                   screen, "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        if (pid < 0) {
            close(fds[0]);
            return;
        }
        // The number comes back once the server listens; nothing comes back
        // when it stopped (the display is another server's).
        std::string reported;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n') reported += c;
        close(fds[0]);
        if (!reported.empty()) {
            name = ":" + reported;
            return;
        }
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }

    pid_t pid = -1;
    std::string name;
};
