// The local date.
#pragma once

#include "foundation/base.h"

// The local date and time of day.
struct LOCALDATE {
    u16 year;  // full year
    u16 month; // 1-12
    u8 day;    // day of the month, 1-31
    u8 hour;
    u8 minute;
    u8 second;
};

// Fills the record from the current local time; null does nothing.
void Time_GetLocalDate(LOCALDATE* date);
