// Start-up of the programs: the layer table that connects the foundation's
// start-up and main-loop step to the layers above it, and the common launch.
#pragma once

#include "foundation/start.h"

// Fills the start-up record with the window system, the host's event pump and
// the resource manager, and installs the USB transport of the device link.
void App_InstallLayers();
// The whole launch of a program: layers, Sys_Init, the bundle's resource
// folders (Fonts and bundleFolder, watched when asked), the host backend, then
// Sys_Main handing over to appMain. Returns the program's exit status.
int App_Run(const char* programName, const char* bundleFolder, bool watchResources, SYS_APPMAIN appMain, int argc,
            char** argv);
