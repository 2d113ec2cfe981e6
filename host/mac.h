// Small host services the portable layers call: clocks and helpers.
#pragma once

#include <cstddef>

#include "foundation/base.h"

// pi as the host keeps it (single precision 3.14159274).
constexpr float MAC_PI = 3.14159274f;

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

// ---- Helpers -------------------------------------------------------------------------

// The four bytes in reverse order.
u32 Mac_Swap32(u32 value);
// |x|.
float Mac_AbsF(float x);
// x clamped into [min(a, b), max(a, b)]; a NaN x stays NaN.
float Mac_ClampF(float x, float a, float b);
// The angle of the vector (x, y) in radians, arguments in that order:
// atan(y / x) corrected by pi for x < 0; for x = 0, -pi/2 when y < 0, else pi/2.
float Mac_Atan2(float x, float y);
// Copies n bytes, overlap allowed; nothing when the areas are the same, either
// pointer is null or n is 0.
void Mac_MemMove(void* dst, const void* src, size_t n);
// memcmp, but 0 when either pointer is null or n is 0.
int Mac_MemCompare(const void* a, const void* b, size_t n);
// Decodes Base64 text (characters outside the alphabet are skipped, a '='
// ends the data) into a block from Sys_Malloc that the caller frees with
// Sys_Free; *size = the decoded byte count (0 for text that is not Base64).
// False only when no block could be allocated (outputs then 0 / null).
bool Mac_Base64Decode(const char* text, u8** data, u32* size);

// Removes every key of the application's preferences (the preferences store).
void Mac_ClearPreferences();
