// The one clock, read from CLOCK_MONOTONIC so that changes of the wall
// clock never make time jump.
#include <atomic>
#include <cmath>
#include <ctime>

#include "foundation/clock.h"

namespace {
constexpr i64 DAY_US = 86400000000LL;
constexpr i64 UNSET = INT64_MIN;

std::atomic<i64 (*)()> clockHook{nullptr};
std::atomic<i64> origin{UNSET};

i64 Now()
{
    if (i64(*hook)() = clockHook.load(std::memory_order_relaxed)) return hook();
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return i64(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

// The origin, set to now the first time anybody asks.
i64 Origin(i64 now)
{
    i64 o = origin.load();
    if (o == UNSET && origin.compare_exchange_strong(o, now)) return now;
    return o;
}
} // namespace

void Mac_SetClockHook(i64 (*clock)()) { clockHook.store(clock); }

void Mac_InitClock() { origin.store(Now()); }

i64 Mac_GetMicroseconds() { return Now(); }

u32 Mac_GetMilliseconds() { return u32(u64(Now() / 1000)); }

float Mac_GetSeconds()
{
    i64 now = Now();
    i64 o = Origin(now);
    // Differences in unsigned arithmetic: an injected clock may jump anywhere.
    i64 elapsed = i64(u64(now) - u64(o));
    if (elapsed >= DAY_US) {
        origin.compare_exchange_strong(o, now);
        elapsed = 0;
    }
    return float(elapsed) / 1000000.0f;
}

void Mac_SetSeconds(float seconds)
{
    // Keeps the conversion defined: NaN counts as 0, and no origin lies more
    // than a few centuries from now.
    double us = std::isnan(seconds) ? 0.0 : double(seconds) * 1000000.0;
    if (us > 1e16) us = 1e16;
    if (us < -1e16) us = -1e16;
    i64 now = Now();
    origin.store(i64(u64(now) - u64(i64(us))));
}

u64 Time_Microseconds() { return u64(Now()); }

u64 Time_Milliseconds() { return u64(Now()) / 1000; }
