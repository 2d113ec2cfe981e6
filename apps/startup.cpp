// Start-up of the programs.
#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "apps/bundle.h"
#include "apps/frame_log.h"
#include "apps/startup.h"
#include "controls/alert.h"
#include "controls/registration.h"
#include "host/backend.h"
#include "host/entry.h"
#include "host/midi_client.h"
#include "host/panels.h"
#include "host/prefs.h"
#include "host/quit_signals.h"
#include "host/status_menu.h"
#include "host/statics.h"
#include "host/pump.h"
#include "host/sdl2/sdl2.h"
#include "link/midi_ports.h"
#include "link/port_statics.h"
#include "link/usb.h"
#include "objects/engine_classes.h"
#include "render/resources/sources.h"
#include "windows/render_pass.h"
#include "windows/window.h"
#include "windows/winsys.h"

static void AddResourceSources()
{
    // Folders are tried before skin archives.
    Resource_AddSourceHandler(&Resource_Manager, new SourceHandlerDir);
    Resource_AddSourceHandler(&Resource_Manager, new SourceHandlerArchive);
}

static void SetDefaultFontName(const char* name) { Resource_SetDefaultFontName(&Resource_Manager, name); }

static void OwnerMinimumSize(WINDOW* owner, int* width, int* height)
{
    if (!Window_IsWindow(owner)) return;
    *width = owner->layout.minWidth;
    *height = owner->layout.minHeight;
}

void App_InstallLayers()
{
    SYS_LAYERS* layers = Sys_GetLayers();
    layers->windowInit = Window_Init;
    layers->windowShutdown = Window_Shutdown;
    layers->renderFrame = Window_RenderFrame;
    layers->pumpEvents = Mac_PumpEvents;
    layers->addResourceSources = AddResourceSources;
    layers->setDefaultFontName = SetDefaultFontName;
    HostWindow_SetMinimumSizeQuery(OwnerMinimumSize);
    Usb_Install();
    Host_SetPortStatics(Ports_InitStatics);     // the port handlers' lists join the host's static set-up
    Midi_Install();                             // the MIDI client delivers into the port handler
    Engine_SetClasses(Objects_EngineClasses()); // the object classes the engine's start registers
}

static void OnQuitSignal(int) { Mac_RequestQuit(); }

static bool s_server = false;

// A server outlives its terminal and its readers: a hang-up quits it in order
// like SIGTERM, and a closed standard error (or socket) is an error of the
// write, not the end of the program.
static void InstallServerSignals()
{
    std::signal(SIGINT, OnQuitSignal);
    std::signal(SIGTERM, OnQuitSignal);
    std::signal(SIGHUP, OnQuitSignal);
    std::signal(SIGPIPE, SIG_IGN);
}

void App_SetServer(bool server) { s_server = server; }

// TAVIK_MIDI=memory or memory-loop asks for the in-memory MIDI backend; a
// headless program that serves nobody keeps MIDI in memory too.
static const MIDICLIENT_BACKEND* ChooseMidiBackend(bool headless)
{
    if (App_MidiInMemoryAsked()) return MidiClient_MemoryBackend();
    return headless && !s_server ? MidiClient_MemoryBackend() : MidiClient_Alsa();
}

bool App_MidiInMemoryAsked()
{
    const char* env = getenv("TAVIK_MIDI");
    return env && (strcmp(env, "memory") == 0 || strcmp(env, "memory-loop") == 0);
}

// "Tavik Editor" keeps its preferences in "tavik-editor".
static std::string FileName(const char* programName)
{
    std::string name;
    for (const char* p = programName; *p; p++) name += *p == ' ' ? '-' : char(tolower(u8(*p)));
    return name;
}

bool App_HeadlessAsked(int* argc, char** argv)
{
    bool asked = false;
    const char* env = getenv("TAVIK_HEADLESS");
    if (env && strcmp(env, "1") == 0) asked = true;
    // Options end at "--", which is taken out too.
    int out = 1;
    bool options = true;
    for (int i = 1; i < *argc; i++) {
        if (options && strcmp(argv[i], "--") == 0)
            options = false;
        else if (options && strcmp(argv[i], "--headless") == 0)
            asked = true;
        else
            argv[out++] = argv[i];
    }
    if (*argc > 0) {
        *argc = out;
        argv[out] = nullptr;
    }
    return asked;
}

int App_Run(const char* programName, const char* bundleFolder, bool watchResources, SYS_APPMAIN appMain, int argc,
            char** argv)
{
    App_InstallLayers();
    Mac_InitStatics();
    std::string file = FileName(programName);
    bool headless = App_HeadlessAsked(&argc, argv);
    const HOST_BACKEND* backend = Host_HeadlessBackend();
    if (!headless) {
        std::string why = "DISPLAY and WAYLAND_DISPLAY are unset";
        if (!Sdl2_DisplayNamed() || !Sdl2_Start(&why)) {
            if (!s_server) {
                fprintf(stderr, "%s: no display (%s). Start it on a desktop, or with --headless to run without one.\n",
                        programName, why.c_str());
                return 1;
            }
            fprintf(stderr, "%s: no display (%s); running headless instead.\n", programName, why.c_str());
            headless = true;
        }
    }
    if (!headless) {
        backend = FrameLog_Wrap(Host_Sdl2Backend());
        if (!Prefs_UseConfigFolder(file.c_str())) Prefs_UseTemporaryFolder(file.c_str());
        // A server has no main window to close: SIGINT and SIGTERM quit it
        // directly, in place of the quit event SDL would make of them. The
        // editor takes them (and a hang-up) as its close button, also while
        // a GTK panel runs its own loop.
        if (s_server)
            InstallServerSignals();
        else
            HostQuitSignals_Install();
    } else {
        // A server keeps its connections where a desktop run does; other
        // headless runs forget theirs.
        if (!s_server || !Prefs_UseConfigFolder(file.c_str())) Prefs_UseTemporaryFolder(file.c_str());
        fprintf(stderr, "%s: running headless (backend \"%s\"); it shows no window. Press Ctrl+C to quit.\n",
                programName, backend->name);
        // SDL turns these signals into a quit event itself; headless, they quit at once.
        std::signal(SIGINT, OnQuitSignal);
        std::signal(SIGTERM, OnQuitSignal);
        if (s_server) InstallServerSignals();
    }
    // What a damaged preferences file holds is kept before anything writes it.
    Prefs_KeepIfDamaged();
    Host_SetBackend(backend);
    // Panels and the status menu come from the desktop's toolkit; headless
    // they answer from scripts and records.
    HostPanels_SetBackend(headless ? nullptr : HostPanels_Gtk());
    HostStatusMenu_SetBackend(headless ? nullptr : HostStatusMenu_Gtk());
    int result = 1;
    if (Mac_Init()) {
        // The MIDI client exists before the portable system starts.
        MidiClient_SetBackend(ChooseMidiBackend(headless));
        MidiClient_Start();
        Sys_Init();
        App_AddBundleSources(bundleFolder, watchResources);
        Controls_RegisterClasses();
        // The host's alert (Alert_String) is the toolkit's.
        Alert_Install();
        Sys_SetAppMain(appMain);
        // The portable main sees {"App"} or {"App", the launch document}; the
        // document's path is passed as it came (UTF-8 on this system).
        char app[] = "App";
        char* args[] = {app, argc > 1 ? argv[1] : nullptr, nullptr};
        result = Sys_Main(argc > 1 ? 2 : 1, args);
        MidiClient_Stop();
        Mac_Shutdown();
    }
    Mac_SetStatusMenu(nullptr, nullptr, 0, nullptr);
    HostStatusMenu_SetBackend(nullptr);
    HostPanels_SetBackend(nullptr);
    Host_SetBackend(nullptr);
    FrameLog_Close();
    if (!headless) Sdl2_Stop();
    Prefs_RemoveTemporaryFolder();
    return result;
}
