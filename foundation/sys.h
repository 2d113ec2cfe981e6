// Process-wide odds and ends of the foundation library: the last-error text,
// the progress callback, the key-state bitmap, the shared lookup tables with
// their accessors, CRC-32 and a few small platform stubs.
#pragma once

#include <array>

#include "foundation/base.h"

// ---- Last error --------------------------------------------------------------

// printf-style: formats the message (at most 255 characters are kept) and makes
// it the last error; a null format empties it. Returns 0. Safe from any thread.
int Sys_SetLastError(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The last error's text, or null when it is empty. The text is a snapshot held
// per thread: it stays valid and unchanged until this thread's next call, so a
// message set meanwhile by another thread never tears it.
const char* Sys_GetLastError();

// ---- Progress ------------------------------------------------------------------

typedef void (*SYS_PROGRESS_CALLBACK)(void* context, u32 done, u32 total);
// Stores the callback and its context (null callback = none).
void Sys_SetProgressCallback(SYS_PROGRESS_CALLBACK callback, void* context);
// Calls the stored callback, if any, with (context, done, total).
void Sys_ReportProgress(u32 done, u32 total);

// ---- Key state ---------------------------------------------------------------------

constexpr u32 SYS_KEY_COUNT = 512;
// Key code k is bit k % 32 of word k / 32; all keys start up.
extern u32 Sys_KeyState[SYS_KEY_COUNT / 32];
// The bit of the key; codes above 511 read as up.
bool Sys_IsKeyDown(u32 code);
// Sets or clears the bit of the key; codes above 511 are ignored.
void Sys_SetKeyDown(u32 code, bool down);

// ---- Small platform stubs ------------------------------------------------------------

// Removes every stored preference of the application.
void Sys_ResetPreferences();
// This platform has no motion sensor: false, the outputs are not written.
bool Sys_ReadAccelerometer(float* x, float* y, float* z);
// Always 1.0 (mains powered).
float Sys_GetBatteryLevel();
// rand().
int Sys_Rand();
// One 64-bit word kept by the system layer.
void Sys_GetSavedWord(u64* out);
void Sys_SetSavedWord(u64 value);

// ---- Lookup tables -------------------------------------------------------------------

constexpr u32 MATH_TRIG_SIZE = 4096;
constexpr u32 MATH_CIRCLE_SIZE = 4097;
constexpr u32 MATH_RECIP_SIZE = 65536;

// Half-circle profile, 12 fraction bits: entry i = sqrt(1 - ((i - 2048) / 2048)^2)
// * 4096 truncated, entry 4096 = 0. Filled by Math_BuildCircleTable.
extern i32 Math_CircleTable[MATH_CIRCLE_SIZE];
// sin, cos, tan of 2*pi*i/4096. Filled by Math_BuildTrigTables.
extern float Math_SinTable[MATH_TRIG_SIZE];
extern float Math_CosTable[MATH_TRIG_SIZE];
extern float Math_TanTable[MATH_TRIG_SIZE];
// Entry 0 = 0, entry n = 1/n. Filled by Math_BuildRecipTable.
extern float Math_RecipTable[MATH_RECIP_SIZE];

void Math_BuildCircleTable();
void Math_InitCircleTable(); // identical to Math_BuildCircleTable
void Math_BuildTrigTables();
void Math_BuildRecipTable();

// Table lookups at index trunc(x * 4096 / (2*pi)) & 4095, so negative angles
// wrap. An angle too large for a 32-bit index (or NaN) reads entry 0.
float Math_FastSin(float x);
float Math_FastCos(float x);
float Math_FastTan(float x);
// Rounds halves away from zero; the result is integral (a float too large
// for a 32-bit integer is already integral and comes back unchanged).
float Math_Round(float x);
// n itself when it is 0 or a power of two, else the next power of two (0 when
// that does not fit in 32 bits).
u32 Math_NextPow2(u32 n);
// n itself when it is 0 or a power of two, else the power of two below n.
u32 Math_PrevPow2(u32 n);

// ---- CRC-32 --------------------------------------------------------------------------

// Reflected CRC-32, polynomial 0x04C11DB7 (the one of zlib and PNG). The table is
// built at compile time, so it is ready before start-up runs.
extern const std::array<u32, 256> Crc32_Table;
// CRC-32 over n bytes (initial value 0xFFFFFFFF, final complement); 0 when n < 1.
u32 Crc32_Compute(const void* bytes, i32 n);
