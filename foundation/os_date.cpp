// The local date.
#include <time.h>

#include "foundation/os.h"

void Time_GetLocalDate(LOCALDATE* date)
{
    if (!date) return;
    time_t now = time(nullptr);
    tm local = {};
    // When localtime_r fails, the record is left unchanged.
    if (!localtime_r(&now, &local)) return;
    // tm counts years from 1900 and months from 0, hence the offsets.
    date->year = (u16)(local.tm_year + 1900);
    date->month = (u16)(local.tm_mon + 1);
    date->day = (u8)local.tm_mday;
    date->hour = (u8)local.tm_hour;
    date->minute = (u8)local.tm_min;
    date->second = (u8)local.tm_sec;
}
