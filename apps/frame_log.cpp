/*
 * Wraps a host backend so that each present of the main OS window, after the backend's own
 * present, writes one line to the file TAVIK_FRAME_LOG names, holding the time in microseconds.
 * FrameLog_Wrap copies the backend and its window table into file statics and swaps
 * FrameLog_Present into the copy; FrameLog_Close ends the log. Without the variable, or when the
 * file cannot be opened, the backend is returned unchanged.
 */
#include "apps/frame_log.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "foundation/clock.h"
#include "host/oswindow.h"

static FILE* s_log;
static HOST_BACKEND s_backend;
static HOSTWINDOW_BACKEND s_windows;
// The backend's own window table, which each logged present calls first.
static const HOSTWINDOW_BACKEND* s_inner;

static void FrameLog_Present(GFX_DRIVER* gfx, OSWindow* window, const GFXRECT* rects, int count)
{
    s_inner->presentOSWindow(gfx, window, rects, count);
    if (s_log && window == Mac_GetMainOSWindow()) {
        // Flushed at once: the reader counts lines while the program runs.
        fprintf(s_log, "%" PRId64 "\n", Mac_GetMicroseconds());
        fflush(s_log);
    }
}

const HOST_BACKEND* FrameLog_Wrap(const HOST_BACKEND* backend)
{
    const char* path = getenv("TAVIK_FRAME_LOG");
    if (!path || !*path || !backend || !backend->windows || !backend->windows->presentOSWindow) return backend;
    // A log left from an earlier wrap is closed before the file is opened again with "w", which
    // empties it.
    FrameLog_Close();
    s_log = fopen(path, "w");
    if (!s_log) {
        fprintf(stderr, "TAVIK_FRAME_LOG: cannot write %s\n", path);
        return backend;
    }
    s_inner = backend->windows;
    s_windows = *s_inner;
    s_windows.presentOSWindow = FrameLog_Present;
    s_backend = *backend;
    s_backend.windows = &s_windows;
    return &s_backend;
}

void FrameLog_Close()
{
    if (s_log) fclose(s_log);
    s_log = nullptr;
}
