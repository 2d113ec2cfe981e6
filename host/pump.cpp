// The frame-paced event pump over whichever backend is installed.
#include <atomic>
#include <cstdint>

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
    // A wake-up left by the quit request would end the next sleep.
    HostPump_DrainWake();
}

i64 HostPump_GridOrigin() { return s_gridStarted ? s_gridOrigin : 0; }

i64 HostPump_NextDeadline() { return s_gridStarted ? Deadline() : 0; }

static void (*s_poll)();

void HostPump_SetPoll(void (*poll)()) { s_poll = poll; }

static const HOSTPUMP_SOURCE* s_source;
static int (*s_idle)();

void HostPump_SetSource(const HOSTPUMP_SOURCE* source) { s_source = source; }

void HostPump_SetIdle(int (*idle)())
{
    s_idle = idle;
    // The pipe is open before any thread may wake the sleep: a wake-up sent
    // before the first sleep stays in it and ends that sleep.
    if (idle) HostPump_WakeFd();
}

static void Handle(const HOSTEVENT& event)
{
    if (event.code == HOSTEVENT_QUIT)
        s_quit = true;
    else if (s_dispatch)
        s_dispatch(event.code, event.p1, event.p2);
}

// Hands out the events that are ready now (for a frame's time at most); true
// when there was one.
static bool DispatchReady(const HOSTPUMP_BACKEND* backend)
{
    i64 end = Mac_GetMicroseconds() + 1000000 / 60;
    bool any = false;
    HOSTEVENT event;
    while (!s_quit && backend->next(Mac_GetMicroseconds(), &event)) {
        any = true;
        Handle(event);
        if (Mac_GetMicroseconds() >= end) break;
    }
    return any;
}

// Nothing needs drawing for ms milliseconds (-1: until something comes): the
// main thread sleeps until a platform event, the source's work, a wake-up or
// that time, instead of waking on every frame deadline.
static void Sleep(const HOSTPUMP_BACKEND* backend, int ms)
{
    // An event already waiting may give something to draw: the caller asks again.
    if (DispatchReady(backend)) return;
    HOSTPUMP_SLEEP sleep;
    sleep.fds.push_back({HostPump_WakeFd(), POLLIN, 0});
    // The pipe is open before quit is looked at, so a later request ends the sleep.
    if (s_quit) return;
    sleep.until = ms < 0 ? INT64_MAX : Mac_GetMicroseconds() + i64(ms) * 1000;
    size_t first = sleep.fds.size();
    if (s_source) s_source->prepare(&sleep);
    backend->sleep(&sleep);
    HostPump_DrainWake();
    if (s_source) s_source->finish(&sleep, first);
    DispatchReady(backend);
}

// The first deadline after now, skipping the frames slept through.
static void SkipTo(i64 now)
{
    i64 frame = (now - s_gridOrigin) * 60 / 1000000;
    if (frame > s_gridFrame) s_gridFrame = frame;
    while (Deadline() <= now) s_gridFrame++;
}

int Mac_PumpEvents()
{
    if (s_poll && !s_quit) s_poll();
    const HOSTPUMP_BACKEND* backend = s_backend ? s_backend : HostPump_HeadlessBackend();
    if (!s_gridStarted) {
        s_gridStarted = true;
        s_gridOrigin = Mac_GetMicroseconds();
        s_gridFrame = 1;
    }
    if (s_idle && backend->sleep && !s_quit && HostPump_WakeFd() >= 0) {
        if (int ms = s_idle(); ms != 0) {
            Sleep(backend, ms);
            SkipTo(Mac_GetMicroseconds());
            return s_quit ? 0 : 1;
        }
    }
    while (!s_quit) {
        HOSTEVENT event;
        if (!backend->next(Deadline(), &event)) break;
        Handle(event);
        if (Mac_GetMicroseconds() >= Deadline()) break;
    }
    i64 now = Mac_GetMicroseconds();
    while (Deadline() <= now) s_gridFrame++;
    return s_quit ? 0 : 1;
}
