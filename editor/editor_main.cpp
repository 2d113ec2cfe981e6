// The editor's main: its loop runs the main-loop step and the idle work until
// the user quits.
#include "editor/editor.h"
#include "foundation/start.h"
#include "windows/modal.h"

int Editor_Main(int argc, char** argv)
{
    while (Sys_Pump()) Window_RunIdleHook(nullptr);
    return 0;
}
