/*
 * A microsecond counter replaces the program clock and the pump's wait, so waits jump time
 * forward.
 */
#include "tests/support/fake_clock.h"
#include "foundation/clock.h"
#include "host/pump.h"

static i64 s_now;

i64& FakeClock_Now() { return s_now; }

static i64 Read() { return s_now; }

static void Wait(i64 until)
{
    // Never moves backward: with now at 500 and until at 300, now stays 500.
    if (until > s_now) s_now = until;
}

void FakeClock_Install(i64 start)
{
    s_now = start;
    Mac_SetClockHook(Read);
    HostPump_SetWait(Wait);
}

void FakeClock_Remove()
{
    HostPump_SetWait(nullptr);
    Mac_SetClockHook(nullptr);
}

void FakeClock_AdvanceMs(u32 ms) { s_now += i64(ms) * 1000; }
