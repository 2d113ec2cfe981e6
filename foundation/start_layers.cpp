// The record through which start-up and the main-loop step reach the layers
// above the foundation library.
#include "foundation/start.h"
#include "foundation/ffs.h"
#include "foundation/vfs.h"

static void RegisterFileSystem() { Ffs_Register(); }

// Only the foundation's own parts are filled in here; the program installs the
// window system, the event pump and the resource manager.
static SYS_LAYERS s_layers = {
    nullptr, nullptr, nullptr, nullptr, RegisterFileSystem, Ffs_Unregister, Vfs_PollAll, nullptr, nullptr, nullptr,
};

SYS_LAYERS* Sys_GetLayers() { return &s_layers; }

void Sys_SetAppMain(SYS_APPMAIN appMain) { s_layers.appMain = appMain; }
