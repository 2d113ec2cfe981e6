// The host status record that the engine reads every frame, and the small
// answers about the program's place in the session.
#pragma once

#include <string>

#include "foundation/base.h"

struct HOST_STATUS {
    u32 memoryBudget;      // device memory budget in bytes (80,000,000)
    float presentInterval; // time between the last two presents in 1/60 s, 0 before
    float pi;              // 3.14159274
};

// Sets the budget, clears the present interval and stores pi (start-up).
void HostStatus_Init();
// The record's address; with out, its first two fields as one 64-bit value.
HOST_STATUS* Mac_GetMemoryBudget(u64* out);
// A present at now (microseconds of the monotonic clock): stores the time
// since the previous present as the present interval. The first present and
// a clock that went back give 0, never a negative interval.
void HostStatus_Presented(i64 now);

// Launching at log-in, the desktops' way: a flag writes the program's entry
// $XDG_CONFIG_HOME/autostart/<program>.desktop (atomically), 0 removes it;
// the answer is whether the entry is there (autostart.cpp).
void Mac_SetLaunchAtStartup(int flag);
int Mac_GetLaunchAtStartup();
// The entry's path ("" when no home is known).
std::string HostStatus_AutostartPath();

// The resources folder: TAVIK_RESOURCES when set, else "resources" beside the
// program (/proc/self/exe). Its length, 0 when it does not fit or is unknown.
int Mac_GetResourcesPath(char* buffer, int size);
