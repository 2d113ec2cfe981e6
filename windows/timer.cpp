// Window timers and the caret blink, fired by the frame tick.
#include <climits>
#include <cstring>

#include "foundation/mem.h"
#include "foundation/clock.h"
#include "windows/timer.h"
#include "windows/window.h"

static TIMERLIST s_timers;
static u8 s_timersChanged; // raised when a timer is removed; the walk then restarts
static u32 s_frameTick;
static u32 s_caretStamp;

static long SendDirect(WINDOW* window, int message)
{
    // Own procedure, else the class's; Window_SendMessage does exactly that.
    return Window_SendMessage(window, message, 0, 0, 0);
}

int Window_SetTimer(WINDOW* window, u32 interval, int sendNow)
{
    if (!Window_IsWindow(window)) return 0;
    TIMER* t = window->timer;
    if (!t) {
        t = static_cast<TIMER*>(Mem_Alloc(sizeof(TIMER), 0));
        if (!t) return 0;
        memset(static_cast<void*>(t), 0, sizeof(TIMER));
        t->window = window;
        List_Append<TIMERLIST, TIMER>(&s_timers, t);
        window->timer = t;
    }
    t->interval = interval;
    t->lastFired = Mac_GetMilliseconds();
    t->tickStamp = 0;
    if (sendNow) SendDirect(window, MSG_TIMER);
    return 1;
}

int Window_KillTimer(WINDOW* window)
{
    if (!Window_IsWindow(window) || !window->timer) return 0;
    TIMER* t = window->timer;
    s_timersChanged = 1;
    window->timer = nullptr;
    List_UnlinkNode<TIMERLIST, TIMER>(t);
    Mem_Free(t, 0);
    return 1;
}

void Window_ResetCaretBlink() { s_caretStamp = Mac_GetMilliseconds(); }

u32 Window_GetTimerCount() { return s_timers.count; }

int Window_GetNextTimerDelay()
{
    u32 now = Mac_GetMilliseconds();
    int best = -1;
    for (TIMER* t = s_timers.first; t; t = t->next) {
        // A timer fires once more than its interval has passed.
        u32 since = now - t->lastFired;
        i64 left = since > t->interval ? 0 : i64(t->interval) + 1 - i64(since);
        if (left > INT_MAX) left = INT_MAX;
        if (best < 0 || left < best) best = int(left);
    }
    return best;
}

void Window_FireTimers()
{
    u32 tick = ++s_frameTick;
    TIMER* t = s_timers.first;
    while (t) {
        TIMER* next = t->next;
        if (t->tickStamp != tick) {
            t->tickStamp = tick;
            u32 now = Mac_GetMilliseconds();
            if (u32(now - t->lastFired) > t->interval) {
                t->lastFired = now;
                s_timersChanged = 0;
                // The handler may kill any timer, its own included: then the
                // remembered successor may be gone, so the walk starts over and
                // the stamps keep timers from firing twice in this tick.
                if (t->window) SendDirect(t->window, MSG_TIMER);
                if (s_timersChanged) {
                    s_timersChanged = 0;
                    next = s_timers.first;
                }
            }
        }
        t = next;
    }
}

void Window_BlinkCaret()
{
    u32 now = Mac_GetMilliseconds();
    if (u32(now - s_caretStamp) < 501) return;
    s_caretStamp = now;
    if (WINDOW* focus = Window_Globals.focus) Window_SendMessage(focus, MSG_CARET, 0, 0, 0);
}
