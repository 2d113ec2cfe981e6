// Choosing the host backend.
#include "host/backend.h"
#include "host/headless/headless.h"

// Null until Host_SetBackend installs a table; Host_GetBackend then reports the headless backend.
static const HOST_BACKEND* s_current;

const HOST_BACKEND* Host_HeadlessBackend()
{
    // Built on the first call from each facility's headless table; drawsWithGl keeps its default
    // of false, so Mac_Init installs no GL driver for it.
    static const HOST_BACKEND headless = {"headless", &Host_HeadlessWindows, HostDisplay_Headless(),
                                          HostPump_HeadlessBackend(), HostClipboard_Headless()};
    return &headless;
}

void Host_SetBackend(const HOST_BACKEND* backend)
{
    s_current = backend;
    HostWindow_SetBackend(backend ? backend->windows : nullptr);
    HostDisplay_SetBackend(backend ? backend->displays : nullptr);
    HostPump_SetBackend(backend ? backend->events : nullptr);
    HostClipboard_SetBackend(backend ? backend->clipboard : nullptr);
}

const HOST_BACKEND* Host_GetBackend() { return s_current ? s_current : Host_HeadlessBackend(); }
