// Quit signals noted in a flag and a self-pipe.
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#include "host/pump.h"
#include "host/quit_signals.h"

namespace {

std::atomic<bool> s_pending{false};
std::atomic<int> s_read{-1}, s_write{-1};

void OnQuitSignal(int)
{
    int saved = errno;
    s_pending = true;
    char byte = 1;
    // A full pipe already says so.
    if (int fd = s_write.load(); fd >= 0) (void)!write(fd, &byte, 1);
    // The pump may be sleeping between frames.
    HostPump_Wake();
    errno = saved;
}

} // namespace

bool HostQuitSignals_Install()
{
    if (s_read.load() >= 0) return true;
    int fds[2];
    if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) return false;
    s_read = fds[0];
    s_write = fds[1];
    struct sigaction action = {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    // Reads and writes elsewhere carry on; the pump looks every frame.
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
    return true;
}

bool HostQuitSignals_Pending() { return s_pending; }

bool HostQuitSignals_Take()
{
    if (!s_pending.exchange(false)) return false;
    HostQuitSignals_Drain();
    return true;
}

int HostQuitSignals_Fd() { return s_read; }

void HostQuitSignals_Drain()
{
    int fd = s_read;
    char drain[64];
    while (fd >= 0 && read(fd, drain, sizeof drain) > 0) {}
}
