// The editor's hub and the link worker thread.
#include "editor/tavik/link_thread.h"

#include "foundation/error.h"
#include "foundation/thread.h"
#include "link/daemon_gui.h"

std::atomic<u8> TavikPlugin_LinkStop{0};

namespace {

// The pause after a scan that found no device, in slices so that a stop
// request is seen soon.
constexpr int LINK_SCAN_PAUSE_MS = 1000;
constexpr int LINK_SCAN_SLICE_MS = 50;

bool StopAsked() { return TavikPlugin_LinkStop.load() == 1; }

// Sleeps the scan pause; true when a stop was asked meanwhile.
bool PauseAfterScan()
{
    for (int slept = 0; slept < LINK_SCAN_PAUSE_MS; slept += LINK_SCAN_SLICE_MS) {
        if (StopAsked()) return true;
        Thread_Sleep(LINK_SCAN_SLICE_MS);
    }
    return StopAsked();
}

} // namespace

DaemonGUI* TavikPlugin_Hub()
{
    static DaemonGUI hub;
    return &hub;
}

void* TavikPlugin_LinkThread(void*)
{
    DaemonGUI* hub = TavikPlugin_Hub();
    while (!StopAsked()) {
        if (!Daemon_HasStreamConnection(hub) && !StopAsked()) {
            while (!Daemon_ScanUsbDevices(hub)) {
                if (PauseAfterScan()) {
                    TavikPlugin_LinkStop = 0;
                    return nullptr;
                }
            }
        }
        if (StopAsked()) break;
        Daemon_ReadStreams(hub);
    }
    TavikPlugin_LinkStop = 0;
    return nullptr;
}
