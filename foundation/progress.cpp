// The progress callback.
#include "foundation/progress.h"

static SYS_PROGRESS_CALLBACK progressCallback;
static void* progressContext;

void Sys_SetProgressCallback(SYS_PROGRESS_CALLBACK callback, void* context)
{
    progressCallback = callback;
    progressContext = context;
}

void Sys_ReportProgress(u32 done, u32 total)
{
    // With no callback set, reports are dropped; the context stored with the callback comes back
    // as its first argument.
    if (progressCallback) progressCallback(progressContext, done, total);
}
