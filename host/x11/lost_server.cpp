// The handler of a lost X connection.
#include <X11/Xlib.h>

#include <atomic>
#include <pthread.h>
#include <unistd.h>

#include "foundation/log.h"
#include "host/lost_display.h"
#include "host/pump.h"

namespace {

const char* s_program = "";
void (*s_orderly)();
pthread_t s_main;
std::atomic<bool> s_told{false}, s_ending{false};

int OnLostServer(Display*)
{
    if (!s_told.exchange(true)) Mac_Log("%s: the X server went away; ending\n", s_program);
    Mac_RequestQuit();
    // Xlib ends the process when this returns: the main thread ends it in
    // order, any other waits here for that (its connection is dead anyway).
    if (!pthread_equal(pthread_self(), s_main) || s_ending.exchange(true))
        for (;;) pause();
    if (s_orderly) s_orderly();
    _exit(0);
}

} // namespace

void HostDisplay_OnLostServer(const char* program, void (*orderly)())
{
    s_program = program ? program : "";
    s_orderly = orderly;
    s_main = pthread_self();
    XSetIOErrorHandler(OnLostServer);
}
