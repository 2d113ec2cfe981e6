// The editor's hub and the link worker thread.
#include "editor/tavik/link_thread.h"

#include "foundation/thread.h"
#include "link/daemon_gui.h"

std::atomic<u8> TavikPlugin_LinkStop{0};

DaemonGUI* TavikPlugin_Hub()
{
    static DaemonGUI hub;
    return &hub;
}

void* TavikPlugin_LinkThread(void*)
{
    TavikPlugin_LinkStop = 0;
    return nullptr;
}

u64 TavikPlugin_StartLink() { return 0; }

void TavikPlugin_StopLink(u64 thread) { Thread_Join(thread); }
