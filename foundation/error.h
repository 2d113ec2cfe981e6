// The last error: one message for the whole process, safe from any thread.
#pragma once

#include "foundation/base.h"

// printf-style: formats the message (at most 255 characters are kept) and makes
// it the last error; a null format empties it. Returns 0. Safe from any thread.
int Sys_SetLastError(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The last error's text, or null when it is empty. The text is a snapshot held
// per thread: it stays valid and unchanged until this thread's next call, so a
// message set meanwhile by another thread never tears it.
const char* Sys_GetLastError();
// Creates or frees the last-error text (part of Base_InitGlobals).
void Sys_InitLastError(int create);
