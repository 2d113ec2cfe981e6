// The user's bindings and their upkeep: binding and unbinding, probes,
// re-requests, finding the user's peers again, and a peer's departure.
#include <string.h>

#include "foundation/clock.h"
#include "link/port_handler.h"
#include "link/port_sharing_local.h"

namespace {

// Intervals in milliseconds, compared with differences of Time_Milliseconds values in
// Port_Maintain.
constexpr u64 LINK_CLOSED_PROBE_MS = 10001;
constexpr u64 LINK_OPEN_PROBE_MS = 20001;
constexpr u64 LINK_REREQUEST_MS = 5001;
constexpr u64 LINK_REDISCOVERY_MS = 1001;

// ",i" (binding id) as the bundle's only message.
void Port_Probe(SHAREDPORT* port, u64 now)
{
    PEER* peer = port->boundPeer;
    // Flushing first leaves the probe alone in its bundle, and the second flush sends it at once.
    Peer_FlushBundle(peer);
    Peer_AppendMessageI(peer, Port_RequestAddress(port), port->bindingId);
    Peer_FlushBundle(peer);
    peer->lastQueryMs = now;
    peer->queried = true;
    port->lastProbeMs = now;
}

// Binds the user's port to its peer, now found, and asks the peer for it.
void Port_Request(SHAREDPORT* port, PEER* peer, u64 now)
{
    // Input into this computer keeps the address the user saved, none
    // included: the peer found by name alone must still be allowed, and its
    // address is not written into the user's line.
    if (port->kind != 1 || port->direction != 1) {
        // For every other port the found peer's address replaces the saved one.
        port->peerIp = peer->ip;
        port->peerPort = peer->port;
    }
    Port_Attach(port, peer);
    Peer_FlushBundle(peer);
    // The announcements are appended between the two flushes, ahead of the request.
    Peer_AppendAnnouncements(peer);
    Peer_AppendMessageISS(peer, Port_RequestAddress(port), port->bindingId, port->text, port->remoteName.text);
    Peer_FlushBundle(peer);
    // requested and lastRequestMs let Port_Maintain resend the request while the port stays in
    // state 0.
    port->lastRequestMs = now;
    port->requested = true;
    Port_Open(port);
}

void Port_Maintain(DAEMON* hub, SHAREDPORT* port, u64 now)
{
    PEER* peer = port->boundPeer;
    // State 1 probes every LINK_CLOSED_PROBE_MS whether or not the binding is sticky; state 2
    // probes only sticky bindings, every LINK_OPEN_PROBE_MS.
    if (peer && port->state == 1) {
        if (now - port->lastProbeMs >= LINK_CLOSED_PROBE_MS) Port_Probe(port, now);
    } else if (peer && port->state == 2) {
        if (port->sticky && now - port->lastProbeMs >= LINK_OPEN_PROBE_MS) Port_Probe(port, now);
    } else if (peer && port->state == 0) {
        // A sticky request not yet answered is sent again every LINK_REREQUEST_MS; unlike
        // Port_Probe and Port_Request, no flush comes before it.
        if (port->sticky && port->requested && now - port->lastRequestMs >= LINK_REREQUEST_MS) {
            Peer_AppendMessageISS(peer, Port_RequestAddress(port), port->bindingId, port->text, port->remoteName.text);
            Peer_FlushBundle(peer);
            peer->lastQueryMs = now;
            peer->queried = true;
            port->lastRequestMs = now;
        }
    } else if (!peer && port->sticky && port->peerName.length > 0 && port->remoteName.length > 0) {
        if (PEER* found = Port_FindUserPeer(port))
            Port_Request(port, found, now);
        else if (!hub->rediscovered || now - hub->lastRediscoveryMs >= LINK_REDISCOVERY_MS) {
            Daemon_Announce(hub);
            hub->rediscovered = true;
            hub->lastRediscoveryMs = now;
        }
    }
}

} // namespace

PEER* Port_FindUserPeer(SHAREDPORT* port)
{
    // A stream binding with a device name is found by that name alone.
    if (port->peerTransport == 2 && port->peerDeviceName.length > 0)
        return Daemon_FindPeerByDeviceName(port->owner, port->peerDeviceName.text);
    if (port->kind == 1 && port->direction == 1 && port->peerIp != 0) {
        // Input into this computer: the name at the address the user chose
        // only. A binding saved without an address takes any peer of that
        // name, which must then be allowed like any other.
        for (PEER* p = port->owner->peers.first; p; p = p->next)
            if (p->name.CompareString(&port->peerName) == 0 && Port_IsUserAddress(port, p)) return p;
        return nullptr;
    }
    // Every other binding passes only the peer name.
    return Daemon_FindPeerByName(port->owner, port->peerName.text);
}

void Peer_AppendAnnouncements(PEER* peer)
{
    if (peer->owner->flags & DAEMON_ANSWER_HOSTNAME) Peer_AppendHostname(peer);
    if (peer->owner->flags & DAEMON_ANSWER_TAVIK) Peer_AppendTavik(peer);
}

void Daemon_MaintainPorts(DAEMON* hub, u32 kind)
{
    // Kinds above 1 do nothing; both directions of the kind are maintained.
    if (kind > 1) return;
    for (u32 direction = 0; direction < 2; direction++) {
        SHAREDPORTLIST* list = Daemon_PortList(hub, kind, direction);
        Mutex_Lock(list->mutex);
        for (SHAREDPORT* port = list->first; port; port = port->next) {
            // Lock order is list mutex, then peer mutex, as in binding and querying; a port whose
            // peer lock cannot be taken is skipped this round.
            if (!Mutex_Lock(hub->peerMutex)) continue;
            // The time is read afresh for each port, so a long list sees increasing times.
            Port_Maintain(hub, port, Time_Milliseconds());
            Mutex_Unlock(hub->peerMutex);
        }
        Mutex_Unlock(list->mutex);
    }
}

int Daemon_BindSharedPort(DAEMON* hub, const char* portName, u32 kind, u32 direction, const char* peerName, u32 peerIp,
                          u32 peerPort, const char* remoteName, u32 peerTransport, const char* peerDeviceName)
{
    if (kind > 1 || direction > 1) return 0;
    SHAREDPORTLIST* list = Daemon_PortList(hub, kind, direction);
    Mutex_Lock(list->mutex);
    SHAREDPORT* port = BsTree_FindName(list, portName);
    // If the peer lock is not taken the port is left unchanged, yet 1 is still returned because
    // the name was found.
    if (port && Mutex_Lock(hub->peerMutex)) {
        if (PEER* old = port->boundPeer) {
            // The old peer gets a request carrying empty text in place of the port's text, in a
            // bundle of its own, before the port is detached.
            if (port->remoteName.length > 0) {
                Peer_FlushBundle(old);
                Peer_AppendMessageISS(old, Port_RequestAddress(port), port->bindingId, "", port->remoteName.text);
                Peer_FlushBundle(old);
            }
            Port_Detach(port, false);
        }
        port->peerName.Assign(peerName ? peerName : "");
        port->peerIp = peerIp;
        port->peerPort = peerPort;
        port->remoteName.Assign(remoteName ? remoteName : "");
        port->peerTransport = peerTransport == 2 ? 2 : 1;
        port->peerDeviceName.Assign(peerDeviceName ? peerDeviceName : "");
        // Rebinding starts over: own id, no peer id, state 0, nothing requested yet.
        port->bindingId = port->ownId;
        port->peerBindingId = 0;
        port->state = 0;
        port->requested = false;
        // A null remoteName means unbind: the binding is not sticky and, with no references left,
        // the port's handle is closed and its carried bytes dropped.
        port->sticky = remoteName ? 1 : 0;
        // The reference is the binding's: taken when the peer is found (now
        // or by the upkeep), so an unbind always gives it back.
        if (remoteName) {
            if (PEER* peer = Port_FindUserPeer(port)) Port_Request(port, peer, Time_Milliseconds());
        } else if (port->references == 0 && port->handle) {
            Daemon_PortHandler(kind)->ClosePort(port->handle);
            port->handle = nullptr;
            port->carryLength = 0;
        }
        Mutex_Unlock(hub->peerMutex);
    }
    Mutex_Unlock(list->mutex);
    return port ? 1 : 0;
}

int Daemon_QuerySharedPort(DAEMON* hub, const char* portName, u32 kind, u32 direction, string* peerName, u32* peerIp,
                           u32* peerPort, string* remoteName, u32* bound, u32* state, u32* transport, u32* isLocal)
{
    if (kind > 1 || direction > 1) return 0;
    SHAREDPORTLIST* list = Daemon_PortList(hub, kind, direction);
    Mutex_Lock(list->mutex);
    SHAREDPORT* port = BsTree_FindName(list, portName);
    if (port) {
        if (peerName) peerName->AssignString(&port->peerName);
        if (peerIp) *peerIp = port->peerIp;
        if (peerPort) *peerPort = port->peerPort;
        if (remoteName) remoteName->AssignString(&port->remoteName);
        // Fields that depend on the bound peer are read under the peer lock, the saved ones under
        // the list lock alone.
        Mutex_Lock(hub->peerMutex);
        if (bound) *bound = port->boundPeer != nullptr;
        if (state) *state = port->state;
        // With no bound peer, transport reports 1 and isLocal 0.
        if (transport) *transport = port->boundPeer ? port->boundPeer->transport : 1;
        if (isLocal) *isLocal = port->boundPeer && port->boundPeer->isLocal;
        Mutex_Unlock(hub->peerMutex);
    }
    Mutex_Unlock(list->mutex);
    return port ? 1 : 0;
}

void Daemon_AnnouncePortAddress(DAEMON* hub, u32 kind, u32 d)
{
    if (kind > 1 || d > 1) return;
    // The address goes out zero-padded in a 12-byte datagram, with no type tags or arguments
    // behind it.
    u8 bare[12] = {};
    const char* address = LINK_PORT_ADDRESSES[kind * 2 + d];
    memcpy(bare, address, strlen(address));
    // Sent to the broadcast and loopback addresses, then through Daemon_BroadcastStreams when the
    // stream lock is taken.
    Net_SendTo(Net_Context, hub->udp, LINK_BROADCAST, LINK_UDP_PORT, bare, sizeof(bare));
    Net_SendTo(Net_Context, hub->udp, LINK_LOOPBACK, LINK_UDP_PORT, bare, sizeof(bare));
    if (Mutex_Lock(hub->streamMutex)) {
        Daemon_BroadcastStreams(hub, bare, sizeof(bare));
        Mutex_Unlock(hub->streamMutex);
    }
}

void Peer_Disconnect(PEER* peer)
{
    DAEMON* hub = peer->owner;
    if (!hub) return;
    hub->PeerRemoved(peer);
    for (SHAREDPORTLIST& list : hub->ports) {
        SHAREDPORT* next = nullptr;
        // next is saved first because the loop may delete the current port.
        for (SHAREDPORT* port = list.first; port; port = next) {
            next = port->next;
            bool made = port->maker == peer;
            if (made) port->maker = nullptr;
            // One it made and let go, which no refresh of the kind drops.
            if (made && !port->boundPeer && !port->present && !Port_IsUsersBinding(port)) {
                delete port;
                continue;
            }
            if (port->boundPeer != peer) continue;
            Port_Detach(port, true);
            port->state = 0;
            // Sticky bindings keep the user's settings so Port_Maintain can find the peer again;
            // others forget peer, remote name and ids and report the change.
            if (port->sticky)
                Port_EndSession(port);
            else {
                port->peerName.Clear();
                port->peerIp = port->peerPort = 0;
                port->remoteName.Clear();
                port->bindingId = port->peerBindingId = 0;
                hub->PortBindingChanged(port, peer);
            }
            // A port left neither present nor the user's binding is deleted after its peer goes.
            if (!port->present && !Port_IsUsersBinding(port)) delete port;
        }
    }
}
