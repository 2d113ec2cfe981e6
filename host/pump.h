// The event pump: platform events are taken and dispatched to the window
// system until the next frame deadline, which lies on a 1/60 s grid of the
// host's monotonic clock. A backend supplies the events; the headless one,
// in use until another is installed, takes them from a queue that tests and
// scripted runs fill.
#pragma once

#include <poll.h>

#include <vector>

#include "foundation/base.h"
#include "foundation/geometry.h"

struct OSWindow;

// One platform event as the window system receives it (code, p1, p2). For
// events whose p2 points at a rectangle or whose p1 at a path, the backend
// keeps the rectangle and the text alive until it is asked for the next event.
struct HOSTEVENT {
    int code;
    long p1;
    long p2;
};

// What a sleep of the pump waits for: descriptors that end it when they
// become readable (the wake pipe first), and when it ends at the latest (host
// microseconds; INT64_MAX: no limit).
struct HOSTPUMP_SLEEP {
    std::vector<pollfd> fds;
    i64 until;
};

struct HOSTPUMP_BACKEND {
    // Waits at most until the deadline (host microseconds) for the next event;
    // false when none arrived before it.
    bool (*next)(i64 deadline, HOSTEVENT* event);
    // Sleeps until the sleep's end, one of its descriptors or an event of the
    // backend's own (null: the backend cannot sleep, and the pump keeps the
    // frame grid).
    void (*sleep)(HOSTPUMP_SLEEP* sleep);
};

// Waits on the sleep's descriptors until its end; false when none became
// readable. The backends' sleeps end here.
bool HostPump_PollSleep(HOSTPUMP_SLEEP* sleep);

// Installs a backend; null goes back to the headless one.
void HostPump_SetBackend(const HOSTPUMP_BACKEND* backend);

// Where the pump hands each event: the window system installs its dispatcher
// when it starts and removes it (null) when it shuts down. Without one, events
// are taken and dropped.
typedef void (*HOSTPUMP_DISPATCH)(int code, long p1, long p2);
void HostPump_SetDispatch(HOSTPUMP_DISPATCH dispatch);

// A step run at the start of every pump (one at most; null removes it): the
// status menu iterates GLib's main context here.
void HostPump_SetPoll(void (*poll)());

// The same work seen from a sleep (one at most; null removes it): prepare
// adds its descriptors to the sleep and brings its end forward to its own
// next timeout; finish is handed the sleep back, its descriptors from first
// on, and handles what became ready.
struct HOSTPUMP_SOURCE {
    void (*prepare)(HOSTPUMP_SLEEP* sleep);
    void (*finish)(const HOSTPUMP_SLEEP* sleep, size_t first);
};
void HostPump_SetSource(const HOSTPUMP_SOURCE* source);

// A program whose windows may all be hidden installs (at start) a query of
// how long the pump may sleep instead of keeping the frame grid: 0 while
// something needs drawing (the pump keeps the grid), else the milliseconds
// until the next thing due, or -1 when nothing is due. Without one (the
// default) every pump keeps the grid. A sleep also ends for a platform event,
// the source's work, HostPump_Wake or a quit request. Set it before the
// threads that wake the pump start: a wake-up sent earlier is lost.
void HostPump_SetIdle(int (*idle)());

// The grid: its origin (the first pump's time) and the next deadline, in
// microseconds of the monotonic clock; 0 before the first pump.
i64 HostPump_GridOrigin();
i64 HostPump_NextDeadline();

// Processes platform events until the next frame deadline: 0 once quit has
// been requested, else 1.
int Mac_PumpEvents();
// Asks the program to quit: every later pump returns 0, and a sleep of the
// pump ends. Safe in a signal handler.
void Mac_RequestQuit();
bool Mac_IsQuitRequested();

// Ends a sleep of the pump from any thread, or a signal handler, through a
// pipe; a wake-up while none sleeps ends the next one.
void HostPump_Wake();
// The wake pipe's read end, opened on first use (-1 when it cannot be), and
// the emptying of it once a wait has ended.
int HostPump_WakeFd();
void HostPump_DrainWake();

// ---- The headless backend -------------------------------------------------------

// Queue codes that are not window messages.
enum : int {
    HOSTEVENT_QUIT = -1, // a quit request arriving as an event
};

// Event codes the host itself produces; they are the window system's message
// numbers for the same events (its dispatcher checks that they agree).
enum : int {
    HOSTEVENT_SIZE = 0x4, // p1 = the OS window, p2 = its rectangle
    // The program lost the keyboard (p1 = 0: none of its OS windows has it)
    // or has it again (p1 = 1); p2 = the OS window that lost or gained it,
    // or none.
    HOSTEVENT_FOCUS = 0x7,
    HOSTEVENT_DOCUMENT_OPEN = 0x200, // p1 = the path, p2 = its length
    HOSTEVENT_DOCUMENT_DROP = 0x201,
    HOSTEVENT_OSWINDOW = 0xF001, // sub-code in p1 (1 = the main window's content rectangle)
};

// Appends an event that may be taken once the host clock reaches due
// (microseconds; 0 = at once). Events are taken in due order, posting order
// among equals.
void HostPump_Post(int code, long p1, long p2, i64 due = 0);
// A size event of an OS window: p1 = the window, p2 = its rectangle.
void HostPump_PostSize(OSWindow* window, GFXRECT rect, i64 due = 0);
// MSG_OSWINDOW_MESSAGE sub-code 1: the main window's content rectangle.
void HostPump_PostContentRect(GFXRECT rect, i64 due = 0);
// MSG_DOCUMENT_OPEN or MSG_DOCUMENT_DROP: p1 = the path, p2 = its length.
void HostPump_PostDocument(int code, const char* path, i64 due = 0);
// Events still queued.
int HostPump_Pending();
// How the headless backend waits for the host clock to reach a time; the
// default sleeps on the monotonic clock. A test clock advances itself here.
void HostPump_SetWait(void (*wait)(i64 until));
// Empties the queue, clears the quit request and restarts the frame grid.
void HostPump_Reset();
