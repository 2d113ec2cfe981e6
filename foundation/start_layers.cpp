// The record through which start-up and the main-loop step reach the layers
// above the foundation library.
#include "foundation/start.h"
#include "foundation/ffs.h"
#include "foundation/vfs.h"
#include "host/pump.h"
#include "windows/render_pass.h"
#include "windows/winsys.h"

static void RegisterFileSystem() { Ffs_Register(); }

static SYS_LAYERS s_layers = {
    Window_Init,        Window_Shutdown, Window_RenderFrame, Mac_PumpEvents,
    RegisterFileSystem, Ffs_Unregister,  Vfs_PollAll,        nullptr,
};

SYS_LAYERS* Sys_GetLayers() { return &s_layers; }

void Sys_SetAppMain(SYS_APPMAIN appMain) { s_layers.appMain = appMain; }
