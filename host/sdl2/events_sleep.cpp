// The SDL event source's sleep: SDL's connection to the X server is waited on
// beside the pump's own descriptors.
#include <SDL2/SDL.h>
#include <X11/Xlib.h>

#include "foundation/clock.h"
#include "host/sdl2/sdl2_local.h"

void Sdl2_Sleep(HOSTPUMP_SLEEP* sleep)
{
    // Events SDL has read already, or that another thread pushed, end it at once.
    SDL_PumpEvents();
    if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return;
    Display* display = Sdl2_X11Display();
    if (!display) {
        // Another video driver: no connection to wait on, so the sleep ends on
        // the frame grid's pace.
        i64 frame = Mac_GetMicroseconds() + 1000000 / 60;
        if (frame < sleep->until) sleep->until = frame;
    } else {
        // Requests still buffered go out first; events Xlib has read already
        // would not make the connection readable.
        if (XEventsQueued(display, QueuedAfterFlush) > 0) return;
        sleep->fds.push_back({ConnectionNumber(display), POLLIN, 0});
    }
    HostPump_PollSleep(sleep);
}
