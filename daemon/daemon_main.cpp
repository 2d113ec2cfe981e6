// The daemon's main and its five workers.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "daemon/daemon.h"
#include "daemon/daemon_hub.h"
#include "daemon/daemon_windows.h"
#include "daemon/input_consent.h"
#include "daemon/setup.h"
#include "foundation/error.h"
#include "foundation/file.h"
#include "foundation/log.h"
#include "foundation/start.h"
#include "foundation/thread.h"
#include "host/backend.h"
#include "host/bundle_fonts.h"
#include "host/entry.h"
#include "host/prefs.h"
#include "host/status.h"
#include "host/status_menu.h"
#include "host/window_frame.h"
#include "link/kbmouse_ports.h"
#include "link/midi_ports.h"
#include "link/port_wake.h"
#include "windows/modal.h"
#include "windows/window.h"

namespace {

// Workers in the order they are started.
enum : int { WORKER_INPUT, WORKER_PEER, WORKER_PORT, WORKER_DATAGRAM, WORKER_LINK, WORKER_COUNT };

// The main thread sets stop to ask a worker to end; the worker clears it as
// its last act. Both sides touch it, so it is atomic.
struct WORKER {
    std::atomic<u8> stop{0};
    u64 thread = 0; // 0: never started
};
WORKER s_workers[WORKER_COUNT];

// The longest a worker sleeps before it looks at its flag again.
constexpr int WORKER_SLICE_MS = 100;

const MENU STATUS_ENTRIES[] = {
    {"Setup Tavik Daemon", 0, FOURCC("open")},
    {"Quit", 0, FOURCC("exit")},
};

// The ports the daemon publishes, deleted again at exit.
void* s_ownPorts[17];
int s_ownPortCount = 0;

bool Asked(int worker) { return s_workers[worker].stop.load(std::memory_order_acquire) != 0; }

void* Acknowledge(int worker)
{
    s_workers[worker].stop.store(0, std::memory_order_release);
    return nullptr;
}

// Sleeps ms in slices; false as soon as the worker is asked to stop.
bool Pause(int worker, int ms)
{
    for (int slept = 0; slept < ms; slept += WORKER_SLICE_MS) {
        if (Asked(worker)) return false;
        Thread_Sleep(ms - slept < WORKER_SLICE_MS ? ms - slept : WORKER_SLICE_MS);
    }
    return !Asked(worker);
}

bool Headless() { return Host_GetBackend() == Host_HeadlessBackend(); }

// The status icon's file in the bundle, or its name when the bundle has none.
void StatusIconPath(string* out)
{
    char resources[256];
    out->Assign("statusIcon");
    if (Mac_GetResourcesPath(resources, sizeof resources) <= 0) return;
    cstring<512> path;
    path.Format("%s/Daemon/statusIcon.png", resources);
    if (access(path.text, R_OK) == 0) out->AssignString(&path);
}

void StartWorker(int worker, THREAD_START start)
{
    s_workers[worker].stop.store(0);
    s_workers[worker].thread = Thread_Create(start, nullptr);
}

// Asks every started worker to stop, pumps until each has acknowledged, then
// joins them, so none runs on the hub after this.
void StopWorkers()
{
    for (WORKER& w : s_workers)
        if (w.thread) w.stop.store(1, std::memory_order_release);
    for (;;) {
        bool waiting = false;
        for (WORKER& w : s_workers)
            if (w.thread && w.stop.load(std::memory_order_acquire)) waiting = true;
        if (!waiting) break;
        Sys_Pump();
    }
    for (WORKER& w : s_workers) {
        if (w.thread) Thread_Join(w.thread);
        w.thread = 0;
    }
}

void PublishPorts()
{
    cstring<64> name;
    for (int n = 0; n < 8; n++) {
        name.Format("Daemon Input %d", n);
        if (void* port = Midi_Ports.CreatePort(0, name.text, nullptr, nullptr, 1))
            s_ownPorts[s_ownPortCount++] = port;
        else
            Mac_Log("Tavik Daemon: no MIDI port \"%s\": %s\n", name.text, Sys_GetLastError() ? Sys_GetLastError() : "");
        name.Format("Daemon Output %d", n);
        if (void* port = Midi_Ports.CreatePort(1, name.text, nullptr, nullptr, 1))
            s_ownPorts[s_ownPortCount++] = port;
        else
            Mac_Log("Tavik Daemon: no MIDI port \"%s\": %s\n", name.text, Sys_GetLastError() ? Sys_GetLastError() : "");
    }
    if (getenv("TAVIK_MIDI") && strcmp(getenv("TAVIK_MIDI"), "memory-loop") == 0) DaemonApp_JoinMemoryCables();
    // Events from peers are posted to this computer: that needs an X display.
    if (void* port = KbMouse_Ports.CreatePort(1, "Mouse and Keyboard", nullptr, nullptr, 1))
        s_ownPorts[s_ownPortCount++] = port;
    else
        Mac_Log("Tavik Daemon: no \"Mouse and Keyboard\" port: %s\n",
                Sys_GetLastError() ? Sys_GetLastError() : "no input poster");
}

void DeletePorts()
{
    for (int i = 0; i < s_ownPortCount; i++) {
        // The last one is the keyboard/mouse port when it was made.
        bool kbmouse = i == 16;
        if (kbmouse)
            KbMouse_Ports.DeletePort(s_ownPorts[i]);
        else
            Midi_Ports.DeletePort(s_ownPorts[i]);
    }
    s_ownPortCount = 0;
}

// The main thread's share of the hub's work, also under dialogs.
void ApplyHubChanges(WINDOW*, void*)
{
    DaemonApp_ApplyChanges();
    Consent_AskPending();
}

} // namespace

void* DaemonApp_PortThread(void*)
{
    while (!Asked(WORKER_PORT)) {
        Daemon_RefreshMidiPorts(DaemonApp_Hub());
        if (!Pause(WORKER_PORT, 1000)) break;
    }
    return Acknowledge(WORKER_PORT);
}

void* DaemonApp_PeerThread(void*)
{
    while (!Asked(WORKER_PEER)) {
        Daemon_CheckPeers(DaemonApp_Hub());
        if (!Pause(WORKER_PEER, 500)) break;
    }
    return Acknowledge(WORKER_PEER);
}

void* DaemonApp_DatagramThread(void*)
{
    // The socket waits at most 100 ms per receive, so the flag is seen.
    while (!Asked(WORKER_DATAGRAM)) Daemon_ReadDatagrams(DaemonApp_Hub());
    return Acknowledge(WORKER_DATAGRAM);
}

void* DaemonApp_LinkThread(void*)
{
    DAEMON* hub = DaemonApp_Hub();
    while (!Asked(WORKER_LINK)) {
        if (!Daemon_HasStreamConnection(hub)) {
            bool connected = false;
            while (!(connected = Daemon_ScanUsbDevices(hub)))
                if (!Pause(WORKER_LINK, 1000)) break;
            if (!connected) break;
        }
        if (Asked(WORKER_LINK)) break;
        Daemon_ReadStreams(hub);
    }
    return Acknowledge(WORKER_LINK);
}

void* DaemonApp_InputThread(void*)
{
    while (!Asked(WORKER_INPUT)) {
        Daemon_PumpInputs(DaemonApp_Hub(), 0);
        // A write into a port's ring ends the pause early.
        PortWake_Wait(10);
    }
    return Acknowledge(WORKER_INPUT);
}

int DaemonApp_Main(int argc, char** argv)
{
    if (!Mac_CheckStart(nullptr, argc, argv, FOURCC("Tavd"))) return 0;
    // The bundle's Fonts and Daemon folders and the control classes are
    // already in place: the launch adds them.
    DaemonApp_StaticInit();
    DaemonHub* hub = DaemonApp_Hub();
    if (!Daemon_Open(hub, DAEMON_DAEMON_FLAGS)) {
        const char* why = Sys_GetLastError() ? Sys_GetLastError() : "the device link could not be opened";
        if (Headless()) {
            fprintf(stderr, "Tavik Daemon: %s\n", why);
        } else {
            Mac_BringToFront();
            cstring<1024> text;
            text.Assign(why);
            Alert_String("Error", &text, 0, nullptr);
        }
        // Nothing was started and nothing is saved.
        return 1;
    }
    // The hub holds the daemon's port, so no other daemon saves the
    // preferences now: what a killed save left beside them can go.
    File_RemoveStaleSaves(Prefs_GetPath());
    // A device may post keyboard and mouse events only with the user's consent.
    Consent_Load(Headless());
    hub->inputPolicy = Consent_Policy;
    // Headless the status menu has no backend: the item only exists as a record.
    cstring<512> icon;
    StatusIconPath(&icon);
    Mac_SetStatusMenu(Settings_Message, STATUS_ENTRIES, 2, icon.text);
    DaemonApp_RestoreConnections();
    PublishPorts();

    StartWorker(WORKER_INPUT, DaemonApp_InputThread);
    StartWorker(WORKER_PEER, DaemonApp_PeerThread);
    StartWorker(WORKER_PORT, DaemonApp_PortThread);
    StartWorker(WORKER_DATAGRAM, DaemonApp_DatagramThread);
    StartWorker(WORKER_LINK, DaemonApp_LinkThread);
    Thread_SetPriority(s_workers[WORKER_DATAGRAM].thread, 15);
    Thread_SetPriority(s_workers[WORKER_LINK].thread, 15);
    Daemon_RefreshKbMousePorts(hub);

    Window_SetIdleHook(ApplyHubChanges, nullptr);
    while (Sys_Pump()) Window_RunIdleHook(nullptr);

    if (WINDOW* settings = DaemonApp_SettingsWindow(); settings && settings->osWindow)
        Mac_SaveWindowFrame(settings->osWindow);
    StopWorkers();
    Window_SetIdleHook(nullptr, nullptr);
    DaemonApp_SaveConnections();
    Daemon_DisconnectAll(hub);
    DeletePorts();
    DaemonApp_ForgetWindows();
    Mac_SetStatusMenu(nullptr, nullptr, 0, nullptr);
    return 0;
}
