// Progress of a long operation, reported to one callback.
#pragma once

#include "foundation/base.h"

typedef void (*SYS_PROGRESS_CALLBACK)(void* context, u32 done, u32 total);
// Stores the callback and its context (null callback = none).
void Sys_SetProgressCallback(SYS_PROGRESS_CALLBACK callback, void* context);
// Calls the stored callback, if any, with (context, done, total).
void Sys_ReportProgress(u32 done, u32 total);
