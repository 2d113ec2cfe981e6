// What the dialogs share: the chosen port, running a dialog, and changing a
// binding through the hub.
#include "controls/frame.h"
#include "daemon/daemon_hub.h"
#include "daemon/daemon_windows.h"
#include "foundation/thread.h"
#include "windows/modal.h"
#include "windows/window.h"

// One choice for the whole process, made on first call; every dialog reads and writes this same
// record.
DAEMONCHOICE& DaemonApp_Choice()
{
    static DAEMONCHOICE choice;
    return choice;
}

// Copies the view's name, kind and direction; a null view returns false and leaves choice as it
// was.
bool DaemonApp_ChoiceOf(const void* portView, DAEMONCHOICE* choice)
{
    auto* view = static_cast<const DAEMONGUIPORT*>(portView);
    if (!view) return false;
    choice->name.AssignString(&view->name);
    choice->kind = view->kind;
    choice->direction = view->direction;
    return true;
}

// Runs procedure as a modal frame's message procedure, then destroys the frame unless it is
// already gone; nothing runs when the frame cannot be made.
void DaemonApp_RunDialog(WINDOW* parent, long (*procedure)(WINDOW*, int, long, long, long))
{
    WINDOWLAYOUT layout = Window_MakeLayout(-1, -1, -1, -1, 0x33);
    layout.minWidth = layout.minHeight = 0;
    layout.maxWidth = layout.maxHeight = 2147483647;
    WINDOW* dialog = Window_Create(
        "FRAME", "", parent, 0, [procedure](WINDOW* w) { Window_SetMessageProc(w, procedure, 1); }, layout);
    if (!dialog) return;
    Window_DoModal(dialog, nullptr, nullptr);
    if (Window_IsWindow(dialog)) Window_Destroy(dialog);
}

void DaemonApp_Bind(const DAEMONCHOICE& choice, const void* peerIdentity, const char* remoteName)
{
    DaemonHub* hub = DaemonApp_Hub();
    // Lists are indexed by kind, then direction: kind 1 with direction 0 gives list 2.
    SHAREDPORTLIST* list = &hub->ports[(choice.kind & 1) * 2 + (choice.direction & 1)];
    // The list's mutex guards every binding change; the peer is read inside it.
    if (!Mutex_Lock(list->mutex)) return;
    cstring<256> peerName;
    cstring<128> deviceName;
    u32 ip = 0, port = 0, transport = 1;
    bool found = false;
    // peerIdentity is only compared as a pointer until it is found in the hub's list, so a peer
    // that has gone is never read; its fields are copied out under the peer lock.
    if (peerIdentity && Mutex_Lock(hub->peerMutex)) {
        for (PEER* peer = hub->peers.first; peer; peer = peer->next)
            if (peer == peerIdentity) {
                peerName.AssignString(&peer->name);
                deviceName.AssignString(&peer->deviceName);
                ip = peer->ip, port = peer->port, transport = peer->transport;
                found = true;
                break;
            }
        Mutex_Unlock(hub->peerMutex);
    }
    bool changed = false;
    // A null peer releases the port; a peer no longer in the list changes nothing.
    if (!peerIdentity) {
        changed = Daemon_BindSharedPort(hub, choice.name.text, choice.kind, choice.direction, nullptr, 0, 0, nullptr, 1,
                                        nullptr) != 0;
        if (changed) DaemonApp_LogBinding(choice.name.text, nullptr, nullptr);
    } else if (found) {
        changed = Daemon_BindSharedPort(hub, choice.name.text, choice.kind, choice.direction, peerName.text, ip, port,
                                        remoteName ? remoteName : "", transport, deviceName.text) != 0;
        if (changed) DaemonApp_LogBinding(choice.name.text, peerName.text, remoteName);
    }
    Mutex_Unlock(list->mutex);
    // Called after the list's lock is released, because noting the user's peers takes every port
    // lock.
    if (changed) DaemonApp_NoteUsersPeers(hub);
    // Saved at once, so that a crash loses no connection made since.
    if (changed) DaemonApp_SaveConnections();
}
