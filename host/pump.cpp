// The frame-paced event pump over whichever backend is installed.
#include <atomic>

#include "foundation/clock.h"
#include "host/headless/headless.h"
#include "host/pump.h"

static const HOSTPUMP_BACKEND* s_backend;
static HOSTPUMP_DISPATCH s_dispatch;
// Atomic so that a signal handler may request quit.
static std::atomic<bool> s_quit;
static bool s_gridStarted;
static i64 s_gridOrigin; // microseconds
static i64 s_gridFrame;  // the deadline is frame 1/60 s after the origin

static i64 Deadline()
{
    // Computed from the origin each time so that the grid never drifts.
    return s_gridOrigin + s_gridFrame * 1000000 / 60;
}

void HostPump_SetBackend(const HOSTPUMP_BACKEND* backend) { s_backend = backend; }

void HostPump_SetDispatch(HOSTPUMP_DISPATCH dispatch) { s_dispatch = dispatch; }

void Mac_RequestQuit()
{
    s_quit = true;
    HostPump_Wake();
}

bool Mac_IsQuitRequested() { return s_quit; }

void HostPump_RestartGrid()
{
    s_gridStarted = false;
    s_quit = false;
}

i64 HostPump_GridOrigin() { return s_gridStarted ? s_gridOrigin : 0; }

i64 HostPump_NextDeadline() { return s_gridStarted ? Deadline() : 0; }

static void (*s_poll)();

void HostPump_SetPoll(void (*poll)()) { s_poll = poll; }

int Mac_PumpEvents()
{
    if (s_poll && !s_quit) s_poll();
    const HOSTPUMP_BACKEND* backend = s_backend ? s_backend : HostPump_HeadlessBackend();
    if (!s_gridStarted) {
        s_gridStarted = true;
        s_gridOrigin = Mac_GetMicroseconds();
        s_gridFrame = 1;
    }
    while (!s_quit) {
        HOSTEVENT event;
        if (!backend->next(Deadline(), &event)) break;
        if (event.code == HOSTEVENT_QUIT)
            s_quit = true;
        else if (s_dispatch)
            s_dispatch(event.code, event.p1, event.p2);
        if (Mac_GetMicroseconds() >= Deadline()) break;
    }
    i64 now = Mac_GetMicroseconds();
    while (Deadline() <= now) s_gridFrame++;
    return s_quit ? 0 : 1;
}
