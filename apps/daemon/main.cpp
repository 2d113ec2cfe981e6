// Tavik Daemon. It serves without a display too: then it runs headless.
#include "apps/startup.h"
#include "daemon/daemon.h"

int main(int argc, char** argv)
{
    App_SetServer(true);
    return App_Run("Tavik Daemon", "Daemon", false, DaemonApp_Main, argc, argv);
}
