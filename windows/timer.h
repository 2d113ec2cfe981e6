// Window timers and the caret blink. A window has at most one timer; the frame
// tick fires each timer at most once per frame, and only after more than its
// interval has passed. Times are the host's 32-bit millisecond clock, compared
// as unsigned differences so the clock may wrap.
#pragma once

#include "foundation/base.h"
#include "foundation/list.h"

struct WINDOW;
struct TIMER;

struct TIMERLIST : list<TIMERLIST, TIMER> {};

struct TIMER : element<TIMERLIST, TIMER> {
    WINDOW* window;
    u32 lastFired; // ms
    u32 interval;  // ms
    u32 tickStamp; // the frame tick at which it was last examined
};

// 1, or 0 when the window is not live or memory runs out. Setting a timer
// again keeps its record and restarts its interval. With sendNow, MSG_TIMER
// goes out at once.
int Window_SetTimer(WINDOW* window, u32 interval, int sendNow);
// 1 when a timer was removed, else 0.
int Window_KillTimer(WINDOW* window);
// Restarts the caret-blink interval (the edit field calls it while typing).
void Window_ResetCaretBlink();

// The frame tick's timer walk and caret blink (one call per frame).
void Window_FireTimers();
void Window_BlinkCaret();
// Number of live timers.
u32 Window_GetTimerCount();
// Milliseconds until the frame tick fires the next timer: 0 when one is due,
// -1 when there is none.
int Window_GetNextTimerDelay();
