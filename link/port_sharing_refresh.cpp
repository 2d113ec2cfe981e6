// The local ports behind the lists: refreshed from the handlers, and those
// that went reported to their peers or dropped.
#include <string>
#include <vector>

#include "link/port_handler.h"
#include "link/port_sharing_local.h"

namespace {

// The handler's names of a direction. Taken before any list is locked: a
// request opens ports with a list locked, and opening takes the handler's lock.
std::vector<std::string> Daemon_ListLocalPorts(u32 kind, u32 direction)
{
    std::vector<std::string> names;
    PORT_HANDLER* handler = Daemon_PortHandler(kind);
    u32 count = 0;
    if (!handler->LockPorts(direction, &count)) return names;
    for (u32 i = 0; i < count; i++)
        if (const char* name = handler->GetPortName(direction, i)) names.emplace_back(name);
    handler->UnlockPorts(direction);
    return names;
}

// Under the list's mutex.
void Daemon_MarkPresent(DAEMON* hub, u32 kind, u32 direction, const std::vector<std::string>& names)
{
    SHAREDPORTLIST* list = Daemon_PortList(hub, kind, direction);
    for (const std::string& name : names) {
        if (SHAREDPORT* port = BsTree_FindName(list, name.c_str())) {
            port->present = 1;
            port->seenPass = list->refreshPass;
            if (port->boundPeer && !port->handle && port->references > 0 && Mutex_Lock(hub->peerMutex)) {
                if (Port_Open(port)) Port_Report(port, 2);
                Mutex_Unlock(hub->peerMutex);
            }
        } else if (list->count < LINK_MAX_SHARED_PORTS && !name.empty()) {
            SHAREDPORT* added = new SHAREDPORT(hub, kind, direction);
            if (!added) continue;
            added->Assign(name.c_str());
            added->seenPass = list->refreshPass;
            if (BsTree_Insert(list, added, false))
                hub->PortAdded(added);
            else
                delete added;
        }
    }
}

// A port stays present while the kind is refreshed and is dropped only at the
// end when the refresh did not find it, so a port list query in between never
// misses a port that exists.
void Daemon_RefreshKind(DAEMON* hub, u32 kind)
{
    SHAREDPORTLIST* lists[2] = {Daemon_PortList(hub, kind, 0), Daemon_PortList(hub, kind, 1)};
    for (SHAREDPORTLIST* list : lists) {
        Mutex_Lock(list->mutex);
        list->refreshPass++;
        Mutex_Unlock(list->mutex);
    }
    Daemon_RefreshPorts(hub, kind, 0);
    Daemon_RefreshPorts(hub, kind, 1);
    for (SHAREDPORTLIST* list : lists) {
        Mutex_Lock(list->mutex);
        for (SHAREDPORT* port = list->first; port; port = port->next)
            if (port->seenPass != list->refreshPass) port->present = 0;
    }
    Daemon_ReannouncePorts(hub, lists[0]);
    Daemon_ReannouncePorts(hub, lists[1]);
    Mutex_Unlock(lists[1]->mutex);
    Mutex_Unlock(lists[0]->mutex);
}

} // namespace

void Daemon_RefreshPorts(DAEMON* hub, u32 kind, u32 direction)
{
    if (kind > 1 || direction > 1) return;
    std::vector<std::string> names = Daemon_ListLocalPorts(kind, direction);
    if (names.empty()) return;
    SHAREDPORTLIST* list = Daemon_PortList(hub, kind, direction);
    Mutex_Lock(list->mutex);
    Daemon_MarkPresent(hub, kind, direction, names);
    Mutex_Unlock(list->mutex);
}

void Daemon_RefreshMidiPorts(DAEMON* hub) { Daemon_RefreshKind(hub, 0); }

void Daemon_RefreshKbMousePorts(DAEMON* hub) { Daemon_RefreshKind(hub, 1); }

void Daemon_ReannouncePorts(DAEMON* hub, SHAREDPORTLIST* list)
{
    Mutex_Lock(list->mutex);
    SHAREDPORT* next = nullptr;
    for (SHAREDPORT* port = list->first; port; port = next) {
        next = port->next;
        if (port->present) continue;
        Mutex_Lock(hub->peerMutex);
        bool bound = port->boundPeer != nullptr;
        if (bound) {
            // The local port went: its handle is released, the peer told once.
            if (port->handle) Daemon_PortHandler(port->kind)->ClosePort(port->handle);
            port->handle = nullptr;
            port->carryLength = 0;
            if (port->reportedState == 2) Port_Report(port, 1);
        }
        Mutex_Unlock(hub->peerMutex);
        // An unplugged interface comes back: the user's binding waits for it.
        if (!bound && !Port_IsUsersBinding(port)) delete port;
    }
    Mutex_Unlock(list->mutex);
}
