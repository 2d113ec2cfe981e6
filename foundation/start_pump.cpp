// The main-loop step.
#include "foundation/file.h"
#include "foundation/socket.h"
#include "foundation/start.h"
#include "foundation/clock.h"

// Steps 1-3 of the main-loop step; the result is the event pump's.
static int Step()
{
    SYS_LAYERS* layers = Sys_GetLayers();
    int running = layers->pumpEvents ? layers->pumpEvents() : 0;
    // Work that other threads finished is handed over on the main thread here.
    File_PollWatches();
    Net_PollResolves();
    if (layers->fileSystemPoll) layers->fileSystemPoll();
    if (layers->renderFrame) layers->renderFrame(0);
    return running;
}

int Sys_Pump() { return Step() ? 1 : 0; }

void Sys_DoEvents(u32 ms)
{
    u32 start = Mac_GetMilliseconds();
    while (Step() && u32(Mac_GetMilliseconds() - start) < ms) {}
}
