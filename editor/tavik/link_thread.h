// The editor's device-link hub and its worker thread. The hub is one
// DaemonGUI for the whole run (opened with flags 0x3002: "/tavik" queries and
// answers only, USB scan, blocking USB streams). The worker keeps looking for
// USB devices once a second while no outgoing stream exists and then reads the
// device streams; the main thread polls the datagrams from the idle hook.
#pragma once

#include <atomic>

#include "foundation/base.h"

class DaemonGUI;

// The editor's hub: constructed on first use, destroyed at exit.
DaemonGUI* TavikPlugin_Hub();

// 1 asks the worker to stop; the worker puts it back to 0 when it ends. Both
// threads touch it, so it is atomic.
extern std::atomic<u8> TavikPlugin_LinkStop;

// The worker's body (Thread_Create(TavikPlugin_LinkThread, nullptr)); 0.
void* TavikPlugin_LinkThread(void* argument);

// Start-up: opens the hub (Daemon_Open with 0x3002) and starts the worker.
// The worker's handle, or 0 with the reason in the last error.
u64 TavikPlugin_StartLink();
// Shutdown: sets the stop flag, joins the worker, then Daemon_DisconnectAll.
void TavikPlugin_StopLink(u64 thread);
