// The system log: one message line goes to standard error and to syslog(3).
#pragma once

// Writes a printf-style message; a null format writes nothing.
void Mac_Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
