// The real daemon program as a child process: its standard error read line
// by line, signals, and its exit status with the time it took.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

class DaemonProcess {
public:
    // Starts program with the arguments and extra environment ("NAME=value").
    DaemonProcess(const std::vector<std::string>& args, const std::vector<std::string>& env)
    {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid = fork();
        if (pid == 0) {
            dup2(fds[1], 2);
            dup2(open("/dev/null", O_WRONLY), 1);
            close(fds[0]);
            close(fds[1]);
            for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
            std::vector<char*> argv;
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(fds[1]);
        err = fds[0];
    }
    ~DaemonProcess()
    {
        if (pid > 0 && !exited) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (err >= 0) close(err);
    }
    DaemonProcess(const DaemonProcess&) = delete;
    DaemonProcess& operator=(const DaemonProcess&) = delete;

    // Reads standard error until text appears (true) or ms pass or it closes.
    bool WaitFor(const std::string& text, int ms = 60000)
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (output.find(text) == std::string::npos) {
            int left = int(
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count());
            if (left <= 0 || !ReadSome(left)) return output.find(text) != std::string::npos;
        }
        return true;
    }
    // Waits for the exit (at most ms); the status, or -1 when it did not end.
    int Wait(int ms = 30000)
    {
        auto start = std::chrono::steady_clock::now();
        for (;;) {
            int status;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                exited = true;
                elapsedMs = double(std::chrono::duration_cast<std::chrono::microseconds>(
                                       std::chrono::steady_clock::now() - start)
                                       .count()) /
                            1000.0;
                while (ReadSome(50)) {}
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(ms)) return -1;
            ReadSome(5);
        }
    }
    void Signal(int signal) { kill(pid, signal); }
    // Closes the read end of standard error: the program's next line meets a
    // pipe nobody reads.
    void CloseOutput()
    {
        if (err >= 0) close(err);
        err = -1;
    }

    pid_t pid = -1;
    bool exited = false;
    double elapsedMs = 0;
    std::string output;

private:
    bool ReadSome(int ms)
    {
        if (err < 0) {
            poll(nullptr, 0, ms); // nothing to read: only the wait
            return false;
        }
        pollfd p = {err, POLLIN, 0};
        if (poll(&p, 1, ms) <= 0) return false;
        char buffer[4096];
        ssize_t n = read(err, buffer, sizeof buffer);
        if (n <= 0) return false;
        output.append(buffer, size_t(n));
        return true;
    }
    int err = -1;
};
