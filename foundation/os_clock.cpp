// Monotonic clocks and the local date.
#include <time.h>

#include "foundation/os.h"

// Nanoseconds on the monotonic clock, whose starting point is unspecified: only the difference of
// two readings is meaningful, and setting the wall clock does not move it.
static u64 Time_Nanoseconds()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (u64)ts.tv_sec * 1000000000ull + (u64)ts.tv_nsec;
}

u64 Time_Microseconds() { return Time_Nanoseconds() / 1000ull; }

u64 Time_Milliseconds() { return Time_Nanoseconds() / 1000000ull; }

void Time_GetLocalDate(LOCALDATE* date)
{
    if (!date) return;
    time_t now = time(nullptr);
    tm local = {};
    // When the conversion fails, the record keeps its old contents.
    if (!localtime_r(&now, &local)) return;
    date->year = (u16)(local.tm_year + 1900);
    date->month = (u16)(local.tm_mon + 1);
    date->day = (u8)local.tm_mday;
    date->hour = (u8)local.tm_hour;
    date->minute = (u8)local.tm_min;
    date->second = (u8)local.tm_sec;
}
