// Start-up of the programs: the layer table that connects the foundation's
// start-up and main-loop step to the layers above it, and the common launch.
#pragma once

#include "foundation/start.h"

// Fills the start-up record with the window system, the host's event pump and
// the resource manager, and installs the USB transport of the device link.
void App_InstallLayers();
// True when the program is to run without a display: "--headless" among the
// options (which is taken out of them) or TAVIK_HEADLESS=1. The options end
// at "--", which is taken out as well.
bool App_HeadlessAsked(int* argc, char** argv);
// A server program (the daemon) runs headless when no display answers, and
// headless it keeps its preferences in the configuration folder and uses the
// computer's MIDI.
void App_SetServer(bool server);
// TAVIK_MIDI is "memory" or "memory-loop": MIDI stays in memory.
bool App_MidiInMemoryAsked();
// The whole launch of a program: layers, the host's static set-up, the host backend (SDL when a display
// exists, headless when asked for; otherwise "no display" and exit status 1),
// Mac_Init, Sys_Init, the bundle's resource folders (Fonts and bundleFolder,
// watched when asked), then Sys_Main handing over to appMain, which draws
// the program's own windows. Returns the program's exit status.
int App_Run(const char* programName, const char* bundleFolder, bool watchResources, SYS_APPMAIN appMain, int argc,
            char** argv);
