// Tavik Daemon.
#include "apps/startup.h"
#include "daemon/daemon.h"

int main(int argc, char** argv) { return App_Run("Tavik Daemon", "Daemon", false, DaemonApp_Main, argc, argv); }
