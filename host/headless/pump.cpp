// The headless event source: a queue of scripted events, released as the host
// clock reaches their due times.
#include <cstdint>
#include <ctime>
#include <deque>
#include <iterator>
#include <string>

#include "foundation/clock.h"
#include "host/pump.h"

void HostPump_RestartGrid();

namespace {

struct QUEUED {
    HOSTEVENT event;
    i64 due;
    GFXRECT rect;     // pointed at by p2 of size and content events
    std::string path; // pointed at by p1 of document events
    bool pointsAtRect;
    bool pointsAtPath;
};

std::deque<QUEUED> s_queue;
QUEUED s_current; // the event last handed out, kept alive until the next one
void (*s_wait)(i64 until);

void SleepUntil(i64 until)
{
    i64 now = Mac_GetMicroseconds();
    if (until <= now) return;
    timespec ts;
    i64 us = until - now;
    ts.tv_sec = time_t(us / 1000000);
    ts.tv_nsec = long(us % 1000000) * 1000;
    nanosleep(&ts, nullptr);
}

void Enqueue(QUEUED item)
{
    // Stable by due time: after every event due at or before it.
    auto it = s_queue.end();
    while (it != s_queue.begin() && std::prev(it)->due > item.due) --it;
    s_queue.insert(it, std::move(item));
}

bool Next(i64 deadline, HOSTEVENT* event)
{
    for (;;) {
        i64 now = Mac_GetMicroseconds();
        if (!s_queue.empty() && s_queue.front().due <= now) {
            s_current = std::move(s_queue.front());
            s_queue.pop_front();
            *event = s_current.event;
            if (s_current.pointsAtRect) event->p2 = long(&s_current.rect);
            if (s_current.pointsAtPath) {
                event->p1 = long(s_current.path.c_str());
                event->p2 = long(s_current.path.size());
            }
            return true;
        }
        if (now >= deadline) return false;
        i64 until = deadline;
        if (!s_queue.empty() && s_queue.front().due < until) until = s_queue.front().due;
        (s_wait ? s_wait : SleepUntil)(until);
    }
}

void Sleep(HOSTPUMP_SLEEP* sleep)
{
    if (!s_queue.empty() && s_queue.front().due < sleep->until) sleep->until = s_queue.front().due;
    if (!s_wait) {
        HostPump_PollSleep(sleep);
        return;
    }
    // A test clock: a descriptor ready now ends the sleep, else the clock
    // moves to its end.
    i64 until = sleep->until;
    sleep->until = Mac_GetMicroseconds();
    if (!HostPump_PollSleep(sleep) && until != INT64_MAX) s_wait(until);
    sleep->until = until;
}

const HOSTPUMP_BACKEND s_headless = {Next, Sleep};

} // namespace

const HOSTPUMP_BACKEND* HostPump_HeadlessBackend() { return &s_headless; }

void HostPump_Post(int code, long p1, long p2, i64 due)
{
    QUEUED q{};
    q.event = {code, p1, p2};
    q.due = due;
    Enqueue(std::move(q));
}

void HostPump_PostSize(OSWindow* window, GFXRECT rect, i64 due)
{
    QUEUED q{};
    q.event = {HOSTEVENT_SIZE, long(window), 0};
    q.due = due;
    q.rect = rect;
    q.pointsAtRect = true;
    Enqueue(std::move(q));
}

void HostPump_PostContentRect(GFXRECT rect, i64 due)
{
    QUEUED q{};
    q.event = {HOSTEVENT_OSWINDOW, 1, 0};
    q.due = due;
    q.rect = rect;
    q.pointsAtRect = true;
    Enqueue(std::move(q));
}

void HostPump_PostDocument(int code, const char* path, i64 due)
{
    QUEUED q{};
    q.event = {code, 0, 0};
    q.due = due;
    q.path = path ? path : "";
    q.pointsAtPath = true;
    Enqueue(std::move(q));
}

int HostPump_Pending() { return int(s_queue.size()); }

void HostPump_SetWait(void (*wait)(i64 until)) { s_wait = wait; }

void HostPump_Reset()
{
    s_queue.clear();
    s_current = QUEUED{};
    HostPump_RestartGrid();
}
