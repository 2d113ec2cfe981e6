// Stand-ins for the hub's port sharing operations that the daemon calls
// before the port-sharing protocol provides them. Each is named after the
// function it stands in for and does only its local part: no message goes to
// a peer. They go when the protocol lands.
#include <string>
#include <vector>

#include "foundation/thread.h"
#include "link/hub.h"
#include "link/port_handler.h"

namespace {

// Daemon_RefreshPorts stand-in: the handler's names of the direction become
// present entries (new ones are added), the others lose "present"; entries
// that are neither present nor bound go.
void StandIn_RefreshPorts(DAEMON* hub, u32 kind, u32 direction)
{
    PORT_HANDLER* handler = Daemon_PortHandler(kind);
    std::vector<std::string> names;
    u32 count = 0;
    if (handler->LockPorts(direction, &count)) {
        for (u32 i = 0; i < count; i++)
            if (const char* name = handler->GetPortName(direction, i)) names.push_back(name);
        handler->UnlockPorts(direction);
    }
    SHAREDPORTLIST* list = &hub->ports[kind * 2 + direction];
    if (!Mutex_Lock(list->mutex)) return;
    for (SHAREDPORT* port = list->first; port; port = port->next) port->present = 0;
    for (const std::string& name : names) {
        SHAREDPORT* port = BsTree_FindName(list, name.c_str());
        if (port) {
            port->present = 1;
            continue;
        }
        if (list->count >= LINK_MAX_SHARED_PORTS) continue;
        port = new SHAREDPORT(hub, kind, direction);
        if (!port) continue;
        port->Assign(name.c_str());
        BsTree_Insert(list, port, false);
        hub->PortAdded(port);
    }
    for (SHAREDPORT* port = list->first; port;) {
        SHAREDPORT* next = port->next;
        if (!port->present && port->remoteName.length == 0) delete port;
        port = next;
    }
    Mutex_Unlock(list->mutex);
}

} // namespace

void Daemon_RefreshMidiPorts(DAEMON* hub)
{
    StandIn_RefreshPorts(hub, 0, 0);
    StandIn_RefreshPorts(hub, 0, 1);
}

void Daemon_RefreshKbMousePorts(DAEMON* hub)
{
    StandIn_RefreshPorts(hub, 1, 0);
    StandIn_RefreshPorts(hub, 1, 1);
}

void Daemon_PumpInputs(DAEMON*, u32) {}

int Daemon_BindSharedPort(DAEMON* hub, const char* portName, u32 kind, u32 direction, const char* peerName, u32 peerIp,
                          u32 peerPort, const char* remoteName, u32 peerTransport, const char* peerDeviceName)
{
    SHAREDPORTLIST* list = &hub->ports[(kind & 1) * 2 + (direction & 1)];
    if (!Mutex_Lock(list->mutex)) return 0;
    SHAREDPORT* port = BsTree_FindName(list, portName);
    if (port) {
        port->peerName.Assign(peerName ? peerName : "");
        port->peerIp = peerIp;
        port->peerPort = peerPort;
        port->remoteName.Assign(remoteName ? remoteName : "");
        port->peerTransport = peerTransport;
        port->peerDeviceName.Assign(peerDeviceName ? peerDeviceName : "");
        port->bindingId = port->ownId;
        port->state = 0;
        port->boundPeer = nullptr;
        if (remoteName) port->sticky = 1;
    }
    Mutex_Unlock(list->mutex);
    return port ? 1 : 0;
}

void Daemon_AnnouncePortAddress(DAEMON*, u32, u32) {}
