// The wake-up of the input pump: every write into a port's ring signals it,
// so the thread that forwards local inputs to peers sleeps only while nothing
// waits to be read.
#pragma once

#include "foundation/base.h"

// Any thread: something was written into a ring.
void PortWake_Signal();
// Waits until a write comes after the previous wait returned, or ms
// milliseconds pass; true when woken by a write.
bool PortWake_Wait(u32 ms);
