// The host's static set-up in its order (see statics.h).
#include <cstdlib>

#include "host/net.h"
#include "host/oswindow.h"
#include "host/statics.h"

static void (*s_portStatics)();

void Host_SetPortStatics(void (*setup)()) { s_portStatics = setup; }

void Mac_InitStatics()
{
    // The flag makes every later call return at once, so each set-up and each atexit registration
    // happens only once per process.
    static bool done = false;
    if (done) return;
    done = true;
    HostWindow_InitList();
    std::atexit(HostWindow_ForgetAll);
    Host_InitNetRecord();
    // The network record's set-up also serves as its tear-down, run again at exit.
    std::atexit(Host_InitNetRecord);
    if (s_portStatics) s_portStatics();
}
