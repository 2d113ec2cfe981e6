// Stand-ins until the project header and device connection land: the host
// window keeps behaving as before the engine took it, and the link reads
// nothing.
#include "runtime/engine.h"

long Engine_HostMessage(WINDOW* window, int message, long a, long b, long c)
{
    ENGINE* engine = Object_FindEngine(window);
    if (engine && engine->savedHostMessage) return engine->savedHostMessage(window, message, a, b, c);
    return 0;
}

int Engine_HostRedraw(WINDOW* window, int width, int height)
{
    ENGINE* engine = Object_FindEngine(window);
    if (engine && engine->savedHostRedraw) return engine->savedHostRedraw(window, width, height);
    return 0;
}

void Engine_HandlePeerInput(ENGINE*) {}
