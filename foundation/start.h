// Start-up and the main-loop step. The program calls Sys_Init once at launch,
// then Sys_Main, which starts the window system and the tables, runs the
// application's main and shuts down when it returns. The application's loop
// (and every modal loop) calls Sys_Pump until it returns 0.
#pragma once

#include "foundation/base.h"

// The application's main: the editor's or the daemon's.
typedef int (*SYS_APPMAIN)(int argc, char** argv);

// The calls that start-up and the main-loop step make into the layers above
// the foundation library. The foundation fills in only its own flash file
// system; the program installs the rest at launch (apps/), before Sys_Init.
// An entry left null is skipped, except windowInit: without it Sys_Main cannot
// start (result 1), and pumpEvents: without it every step reports quit.
struct SYS_LAYERS {
    int (*windowInit)();
    void (*windowShutdown)();
    void (*renderFrame)(int force);
    int (*pumpEvents)();
    void (*fileSystemRegister)();
    void (*fileSystemUnregister)();
    void (*fileSystemPoll)();                     // polls every mounted storage medium
    void (*addResourceSources)();                 // folder handler first, then skin archives
    void (*setDefaultFontName)(const char* name); // the resource manager's default font
    SYS_APPMAIN appMain;
};

// The live record; replace entries to plug a layer in (tests save and restore it).
SYS_LAYERS* Sys_GetLayers();
// Chooses the application main that Sys_Main hands over to: one foundation
// library serves both programs, so each program names its own main here.
void Sys_SetAppMain(SYS_APPMAIN appMain);

// Start-up before the platform's event loop: tables and registries that need
// no window system.
void Sys_Init();
// The portable main: tables, window system, the application's main, then
// shutdown. Returns at once, shutting nothing down, when the window system
// cannot start (result 1). Otherwise the application main's result (0 without one).
int Sys_Main(int argc, char** argv);
// One main-loop step: platform events until the next frame deadline, the
// finished file watches and host-name lookups, the file-system poll, one
// frame. 0 once quit has been requested, else 1.
int Sys_Pump();
// Repeats the steps of Sys_Pump until quit is requested or ms milliseconds
// have passed; nothing in the system calls it.
void Sys_DoEvents(u32 ms);
