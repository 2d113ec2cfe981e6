// Tavik Daemon. It serves without a display too: then it runs headless.
#include "apps/command_line.h"
#include "apps/startup.h"
#include "daemon/daemon.h"

int main(int argc, char** argv)
{
    // No operand name, so any argument that is not an option is refused.
    static const APP_COMMAND_LINE line = {
        "tavik-daemon", "Tavik Daemon 5.8.0", nullptr,
        "Shares this computer's MIDI ports and keyboard/mouse with devices; without a display it runs headless.\n"};
    APP_ARGUMENTS args;
    int status = App_ParseCommandLine(&line, argc, argv, &args, stdout, stderr);
    if (status != APP_COMMAND_LINE_RUN) return status;
    // Marked as a server before the launch, so App_Run falls back to headless when no display
    // answers instead of exiting with status 1.
    App_SetServer(true);
    return App_Run("Tavik Daemon", "Daemon", false, DaemonApp_Main, args.argc, args.argv);
}
