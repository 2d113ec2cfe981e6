// The key-state bitmap and the progress callback.
#include "foundation/sys.h"

// Static storage starts every word at zero, so each key reads up until Sys_SetKeyDown sets its
// bit; code 37 lives in word 1, bit 5.
u32 Sys_KeyState[SYS_KEY_COUNT / 32];

bool Sys_IsKeyDown(u32 code)
{
    if (code >= SYS_KEY_COUNT) return false;
    return (Sys_KeyState[code / 32] >> (code % 32)) & 1;
}

void Sys_SetKeyDown(u32 code, bool down)
{
    if (code >= SYS_KEY_COUNT) return;
    u32 bit = 1u << (code % 32);
    if (down)
        Sys_KeyState[code / 32] |= bit;
    else
        Sys_KeyState[code / 32] &= ~bit;
}

// Null until Sys_SetProgressCallback runs, so Sys_ReportProgress does nothing before then.
static SYS_PROGRESS_CALLBACK progressCallback;
static void* progressContext;

void Sys_SetProgressCallback(SYS_PROGRESS_CALLBACK callback, void* context)
{
    progressCallback = callback;
    progressContext = context;
}

void Sys_ReportProgress(u32 done, u32 total)
{
    if (progressCallback) progressCallback(progressContext, done, total);
}
