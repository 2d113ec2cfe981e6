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
