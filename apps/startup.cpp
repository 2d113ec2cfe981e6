// Start-up of the programs.
#include <csignal>
#include <cstdio>

#include "apps/bundle.h"
#include "apps/startup.h"
#include "host/backend.h"
#include "host/bundle_fonts.h"
#include "host/pump.h"
#include "link/usb.h"
#include "objects/stand_ins.h"
#include "render/resources/sources.h"
#include "windows/render_pass.h"
#include "windows/winsys.h"

static void AddResourceSources()
{
    // Folders are tried before skin archives.
    Resource_AddSourceHandler(&Resource_Manager, new SourceHandlerDir);
    Resource_AddSourceHandler(&Resource_Manager, new SourceHandlerArchive);
}

static void SetDefaultFontName(const char* name) { Resource_SetDefaultFontName(&Resource_Manager, name); }

void App_InstallLayers()
{
    SYS_LAYERS* layers = Sys_GetLayers();
    layers->windowInit = Window_Init;
    layers->windowShutdown = Window_Shutdown;
    layers->renderFrame = Window_RenderFrame;
    layers->pumpEvents = Mac_PumpEvents;
    layers->addResourceSources = AddResourceSources;
    layers->setDefaultFontName = SetDefaultFontName;
    // The text engine's font loader (bundle fonts) and file hooks.
    Mac_InstallTextHooks();
    Usb_Install();
    Engine_SetClasses(Objects_EngineClasses()); // the object classes the engine's start registers
}

static void OnQuitSignal(int) { Mac_RequestQuit(); }

int App_Run(const char* programName, const char* bundleFolder, bool watchResources, SYS_APPMAIN appMain, int argc,
            char** argv)
{
    App_InstallLayers();
    Sys_Init();
    App_AddBundleSources(bundleFolder, watchResources);
    const HOST_BACKEND* backend = Host_HeadlessBackend();
    Host_SetBackend(backend);
    std::fprintf(stderr,
                 "%s: no display backend exists yet, so it runs headless (backend \"%s\") and shows no window. "
                 "Press Ctrl+C to quit.\n",
                 programName, backend->name);
    std::signal(SIGINT, OnQuitSignal);
    std::signal(SIGTERM, OnQuitSignal);
    Sys_SetAppMain(appMain);
    return Sys_Main(argc, argv);
}
