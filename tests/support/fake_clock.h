// A test clock: installed as the program's one clock and as the headless
// pump's wait, so that script time, frames, timers and event times all read it
// and waiting for a deadline moves it there at once.
#pragma once

#include "foundation/base.h"

// Microseconds of the test clock.
i64& FakeClock_Now();
// Sets the clock to start (microseconds) and installs it.
void FakeClock_Install(i64 start);
// Goes back to the monotonic clock and the pump's own wait.
void FakeClock_Remove();
void FakeClock_AdvanceMs(u32 ms);
