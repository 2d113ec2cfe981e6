// The editor's main: its loop runs the main-loop step and the idle work until
// the user quits.
#include "editor/editor.h"
#include "editor/inspector/inspector.h"
#include "foundation/start.h"
#include "windows/modal.h"

int Editor_Main(int argc, char** argv)
{
    // The object inspector follows every edit and selection change.
    Inspector_Install();
    while (Sys_Pump()) Window_RunIdleHook(nullptr);
    return 0;
}
