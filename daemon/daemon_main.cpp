// The daemon's main and its five workers.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unistd.h>

#include "daemon/daemon.h"
#include "daemon/daemon_hub.h"
#include "daemon/daemon_windows.h"
#include "daemon/input_consent.h"
#include "daemon/own_ports.h"
#include "daemon/setup.h"
#include "foundation/error.h"
#include "foundation/file.h"
#include "foundation/log.h"
#include "foundation/socket.h"
#include "foundation/start.h"
#include "foundation/thread.h"
#include "host/backend.h"
#include "host/bundle_fonts.h"
#include "host/entry.h"
#include "host/lost_display.h"
#include "host/prefs.h"
#include "host/pump.h"
#include "host/status.h"
#include "host/status_menu.h"
#include "host/window_frame.h"
#include "link/kbmouse_ports.h"
#include "link/midi_ports.h"
#include "link/port_wake.h"
#include "windows/modal.h"
#include "windows/window.h"
#include "windows/winsys.h"

namespace {

// Workers in the order they are started.
enum : int { WORKER_INPUT, WORKER_PEER, WORKER_PORT, WORKER_DATAGRAM, WORKER_LINK, WORKER_COUNT };

// The main thread sets stop to ask a worker to end; the worker clears it as
// its last act. Both sides touch it, so it is atomic.
// Each pausing worker sleeps on its own lock, so workers whose pauses end
// together do not wake each other again in turn.
struct WORKER {
    std::atomic<u8> stop{0};
    u64 thread = 0; // 0: never started
    std::mutex pauseLock;
    std::condition_variable pauseWake;
    bool poked = false; // under pauseLock: the pause ends without a stop request
};
WORKER s_workers[WORKER_COUNT];

// How long the workers that wait for events sleep at most when none comes:
// a write into a port's ring, a binding made and a stop request wake them at
// once, so this is only a bound.
constexpr int INPUT_IDLE_MS = 5000;
constexpr int DATAGRAM_IDLE_MS = 5000;
// The peer check runs every half second while it has peers to watch or a
// saved binding waits for its peer; with neither, a new peer wakes it.
constexpr int PEER_CHECK_MS = 500;
constexpr int PEER_IDLE_MS = 5000;

const MENU STATUS_ENTRIES[] = {
    {"Setup Tavik Daemon", 0, FOURCC("open")},
    {"Quit", 0, FOURCC("exit")},
};

bool Asked(int worker) { return s_workers[worker].stop.load(std::memory_order_acquire) != 0; }

void* Acknowledge(int worker)
{
    s_workers[worker].stop.store(0, std::memory_order_release);
    return nullptr;
}

// Sleeps ms; false as soon as the worker is asked to stop.
bool Pause(int worker, int ms)
{
    WORKER& w = s_workers[worker];
    std::unique_lock<std::mutex> hold(w.pauseLock);
    w.pauseWake.wait_for(hold, std::chrono::milliseconds(ms), [&w, worker] { return w.poked || Asked(worker); });
    w.poked = false;
    return !Asked(worker);
}

// Wakes the workers that sleep in a wait of their own: the input thread on
// the ports' wake-up, the datagram thread on the hub's socket (an empty
// datagram from loopback, which the hub reads as nothing).
void WakeWorkers()
{
    for (WORKER& w : s_workers) {
        {
            std::lock_guard<std::mutex> hold(w.pauseLock);
        }
        w.pauseWake.notify_all();
    }
    PortWake_Signal();
    DAEMON* hub = DaemonApp_Hub();
    if (SOCKET* s = Net_Create(Net_Context, SOCKET_UDP, 0, 0)) {
        Net_SendTo(Net_Context, s, LINK_LOOPBACK, Net_GetLocalPort(Net_Context, hub->udp), "", 0);
        Net_Close(Net_Context, s);
    }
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

// Asks every started worker to stop, pumps (unless the display is gone)
// until each has acknowledged, then joins them, so none runs on the hub
// after this.
void StopWorkers(bool pump = true)
{
    for (WORKER& w : s_workers)
        if (w.thread) w.stop.store(1, std::memory_order_release);
    WakeWorkers();
    for (;;) {
        bool waiting = false;
        for (WORKER& w : s_workers)
            if (w.thread && w.stop.load(std::memory_order_acquire)) waiting = true;
        if (!waiting) break;
        if (pump)
            Sys_Pump();
        else
            Thread_Sleep(1);
    }
    for (WORKER& w : s_workers) {
        if (w.thread) Thread_Join(w.thread);
        w.thread = 0;
    }
}

// The X server went away: the end of the main loop without the windows,
// which are gone with it.
void EndWithoutDisplay()
{
    StopWorkers(false);
    DaemonApp_SaveConnections();
    Daemon_DisconnectAll(DaemonApp_Hub());
    DaemonApp_LogHeldPeerLines(true);
}

// The main thread's share of the hub's work, also under dialogs.
void ApplyHubChanges(WINDOW*, void*)
{
    DaemonApp_ApplyChanges();
    Consent_AskPending();
}

} // namespace

void DaemonApp_WakePeerCheck()
{
    WORKER& w = s_workers[WORKER_PEER];
    {
        std::lock_guard<std::mutex> hold(w.pauseLock);
        w.poked = true;
    }
    w.pauseWake.notify_all();
}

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
        DaemonApp_LogHeldPeerLines(false);
        if (!Pause(WORKER_PEER, Daemon_HasPeerWork(DaemonApp_Hub()) ? PEER_CHECK_MS : PEER_IDLE_MS)) break;
    }
    return Acknowledge(WORKER_PEER);
}

void* DaemonApp_DatagramThread(void*)
{
    DAEMON* hub = DaemonApp_Hub();
    // Sleeps until a datagram waits (a stop request sends one), then reads
    // all that wait.
    while (!Asked(WORKER_DATAGRAM))
        if (Net_Select(Net_Context, hub->udp, true, false, DATAGRAM_IDLE_MS) && !Asked(WORKER_DATAGRAM))
            Daemon_ReadDatagrams(hub);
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
        // Every write into a port's ring (and a stop request) ends the wait.
        PortWake_Wait(INPUT_IDLE_MS);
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
    DaemonApp_PublishPorts();
    // The toolkits have their connections now: a lost server ends the daemon in order.
    if (!Headless()) HostDisplay_OnLostServer("Tavik Daemon", EndWithoutDisplay);

    // While no window is on screen the main thread has nothing to draw: the
    // pump sleeps until woken (an X event, the status item, a quit request, a
    // question to ask, a change of the hub's to apply) or the next timer.
    // Set before the workers start: a device that asks at once must wake it.
    hub->wakeMain = HostPump_Wake;
    Window_SetIdleHook(ApplyHubChanges, nullptr);
    HostPump_SetIdle(Window_GetIdleDelay);
    StartWorker(WORKER_INPUT, DaemonApp_InputThread);
    StartWorker(WORKER_PEER, DaemonApp_PeerThread);
    StartWorker(WORKER_PORT, DaemonApp_PortThread);
    StartWorker(WORKER_DATAGRAM, DaemonApp_DatagramThread);
    StartWorker(WORKER_LINK, DaemonApp_LinkThread);
    Thread_SetPriority(s_workers[WORKER_DATAGRAM].thread, 15);
    Thread_SetPriority(s_workers[WORKER_LINK].thread, 15);
    Daemon_RefreshKbMousePorts(hub);

    while (Sys_Pump()) Window_RunIdleHook(nullptr);
    HostPump_SetIdle(nullptr);

    if (WINDOW* settings = DaemonApp_SettingsWindow(); settings && settings->osWindow)
        Mac_SaveWindowFrame(settings->osWindow);
    StopWorkers();
    Window_SetIdleHook(nullptr, nullptr);
    DaemonApp_SaveConnections();
    Daemon_DisconnectAll(hub);
    DaemonApp_LogHeldPeerLines(true);
    DaemonApp_DeletePorts();
    DaemonApp_ForgetWindows();
    Mac_SetStatusMenu(nullptr, nullptr, 0, nullptr);
    return 0;
}
