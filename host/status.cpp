// The host status record.
#include <cstring>

#include "foundation/numeric.h"
#include "host/status.h"

static HOST_STATUS s_status = {80000000u, 0.0f, MAC_PI};
static bool s_presented;
static i64 s_lastPresent; // microseconds

void HostStatus_Init()
{
    s_status.memoryBudget = 80000000u;
    s_status.presentInterval = 0.0f;
    s_status.pi = MAC_PI;
    // The last present's time is left as it is: with the flag cleared, the next present gives 0
    // whatever it holds.
    s_presented = false;
}

HOST_STATUS* Mac_GetMemoryBudget(u64* out)
{
    // Copies the record's first 8 bytes: memoryBudget and presentInterval, as the header's one
    // 64-bit value.
    if (out) memcpy(out, &s_status, sizeof *out);
    return &s_status;
}

void HostStatus_Presented(i64 now)
{
    // Microseconds inside, f32 only in the record.
    i64 us = s_presented ? now - s_lastPresent : 0;
    if (us < 0) us = 0;
    // Microseconds to 60ths of a second: 16,667 µs gives 16667 × 60 / 1,000,000 ≈ 1.0; 33,333 µs
    // gives about 2.0.
    s_status.presentInterval = float(double(us) * 60.0 / 1000000.0);
    s_presented = true;
    s_lastPresent = now;
}
