// Messages for the system log: standard error for whoever runs the program,
// syslog(3) for the machine's log.
#include "foundation/log.h"

#include <cstdarg>
#include <cstdio>
#include <syslog.h>

void Mac_Log(const char* format, ...)
{
    if (!format) return;
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    std::vfprintf(stderr, format, args);
    vsyslog(LOG_USER | LOG_NOTICE, format, copy);
    va_end(copy);
    va_end(args);
}
