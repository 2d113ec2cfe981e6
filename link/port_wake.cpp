// The pump's wake-up: a counter of writes and a condition variable.
#include "link/port_wake.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

std::mutex s_lock;
std::condition_variable s_woken;
u64 s_writes = 0; // writes signalled so far
u64 s_seen = 0;   // writes the last wait returned for

} // namespace

void PortWake_Signal()
{
    {
        std::lock_guard<std::mutex> hold(s_lock);
        s_writes++;
    }
    s_woken.notify_all();
}

bool PortWake_Wait(u32 ms)
{
    std::unique_lock<std::mutex> hold(s_lock);
    bool woken = s_woken.wait_for(hold, std::chrono::milliseconds(ms), [] { return s_writes != s_seen; });
    s_seen = s_writes;
    return woken;
}
