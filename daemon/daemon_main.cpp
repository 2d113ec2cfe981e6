// The daemon's main: its loop runs the main-loop step and the idle work until
// it is asked to quit.
#include "daemon/daemon.h"
#include "foundation/start.h"
#include "windows/modal.h"

int DaemonApp_Main(int argc, char** argv)
{
    while (Sys_Pump()) Window_RunIdleHook(nullptr);
    return 0;
}
