// The pump's sleep: a poll of its descriptors, among them a pipe that any
// thread, or a signal handler, writes one byte into to end it.
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "foundation/clock.h"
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

int HostPump_WakeFd() { return OpenWakePipe() ? s_wakeRead.load() : -1; }

void HostPump_DrainWake()
{
    int fd = s_wakeRead.load();
    if (fd < 0) return;
    char drain[64];
    while (read(fd, drain, sizeof drain) > 0) {}
}

bool HostPump_PollSleep(HOSTPUMP_SLEEP* sleep)
{
    int timeout = -1;
    if (sleep->until != INT64_MAX) {
        i64 left = sleep->until - Mac_GetMicroseconds();
        // Rounded up: a sleep never ends before its time, so the timer that
        // set it is due when it ends.
        i64 ms = left <= 0 ? 0 : (left + 999) / 1000;
        timeout = ms > INT_MAX ? INT_MAX : int(ms);
    }
    for (pollfd& p : sleep->fds) p.revents = 0;
    // A signal ends it early too (EINTR): the pump then looks again.
    return poll(sleep->fds.data(), nfds_t(sleep->fds.size()), timeout) > 0;
}
