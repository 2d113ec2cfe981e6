// The one clock of the program. Every time in the system (script time, frames,
// timers, event times, the Time_* calls) is read from it, so a test that
// installs a clock hook moves all of them together.
#pragma once

#include "foundation/base.h"

// ---- Clocks (CLOCK_MONOTONIC; the wall clock is never used) ----------------------

// Sets the time origin to now. Start-up calls it; the clocks set it themselves
// on first use when nobody did.
void Mac_InitClock();
// Microseconds of the monotonic clock.
i64 Mac_GetMicroseconds();
// Microseconds / 1000 truncated to 32 bits: wraps after about 49.7 days, so
// take differences as unsigned values.
u32 Mac_GetMilliseconds();
// Seconds since the time origin; once 24 hours have passed the origin moves to
// now and counting restarts at 0.
float Mac_GetSeconds();
// Moves the origin so that Mac_GetSeconds answers seconds now.
void Mac_SetSeconds(float seconds);
// Replaces the microsecond clock (tests and headless runs); null restores the
// monotonic clock.
void Mac_SetClockHook(i64 (*clock)());

// Microseconds of the same clock (the hook's value while one is installed).
u64 Time_Microseconds();
// Milliseconds of the same clock.
u64 Time_Milliseconds();
