// The main thread's idle wait: a pipe that any thread, or a signal handler,
// writes one byte into to end it.
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "host/pump.h"

namespace {

std::atomic<int> s_wakeRead{-1}, s_wakeWrite{-1};

bool OpenWakePipe()
{
    if (s_wakeRead.load() >= 0) return true;
    int fds[2];
    if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) return false;
    s_wakeRead.store(fds[0]);
    s_wakeWrite.store(fds[1]);
    return true;
}

} // namespace

void HostPump_Wake()
{
    int fd = s_wakeWrite.load();
    if (fd < 0) return;
    // Async-signal-safe; a full pipe already holds a wake-up.
    int saved = errno;
    char byte = 1;
    (void)!write(fd, &byte, 1);
    errno = saved;
}

bool HostPump_WaitIdle(int ms)
{
    // The pipe exists before the quit flag is looked at, so a request made
    // after the look still ends the wait.
    if (!OpenWakePipe()) return false;
    if (Mac_IsQuitRequested()) return true;
    pollfd p = {s_wakeRead.load(), POLLIN, 0};
    int ready = poll(&p, 1, ms);
    char drain[64];
    while (read(p.fd, drain, sizeof drain) > 0) {}
    return ready > 0;
}
