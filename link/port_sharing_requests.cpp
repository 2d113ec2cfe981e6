// Port-sharing requests from peers: bind and release, states, probes and data.
#include "foundation/clock.h"
#include "link/kbmouse_poster.h"
#include "link/port_handler.h"
#include "link/port_sharing_local.h"
#include "link/port_wake.h"

namespace {

constexpr u64 LINK_FUTURE_LIMIT_US = 1000000; // later peer times go out now

u32 Link_ReadBE(const u8* p) { return u32(p[0]) << 24 | u32(p[1]) << 16 | u32(p[2]) << 8 | u32(p[3]); }

// Whether the sender is the peer the user bound the port to.
bool Port_IsUserPeer(const SHAREDPORT* port, const PEER* sender)
{
    if (port->boundPeer) return port->boundPeer == sender;
    if (port->peerTransport == 2 && port->peerDeviceName.length > 0)
        return sender->deviceName.CompareString(&port->peerDeviceName) == 0;
    return sender->name.CompareString(&port->peerName) == 0;
}

u32 Port_CountMade(SHAREDPORTLIST* list, const PEER* maker)
{
    u32 n = 0;
    for (SHAREDPORT* p = list->first; p; p = p->next) n += !p->present && (!maker || p->maker == maker);
    return n;
}

// Whether the packet in hand came from the binding's peer: its address and
// port for datagrams (any own address with its port for the local peer), its
// stream for streams.
bool Port_FromBoundPeer(DAEMON* hub, SHAREDPORT* port)
{
    PEER* bound = port->boundPeer;
    const PEER* from = &hub->replyPeer;
    if (!bound) return false;
    if (bound->transport == 2 && !bound->isLocal)
        return from->transport == 2 && from->stream && from->stream == Peer_Stream(bound) &&
               from->streamGeneration == bound->streamGeneration;
    if (from->transport != 1 || from->port != bound->port) return false;
    return bound->isLocal ? LanGuard_IsOwnAddress(&hub->guard, from->ip) : from->ip == bound->ip;
}

// The answer to a request for a port that stays with another peer: closed.
void Port_Refuse(SHAREDPORT* port, PEER* sender, u32 id)
{
    Peer_FlushBundle(sender);
    Peer_AppendMessageII(sender, Port_AnswerAddress(port), id, 1);
    Peer_FlushBundle(sender);
}

void Port_Bind(DAEMON* hub, SHAREDPORT* port, PEER* sender, u32 id, const string* remote)
{
    PEER* holder = port->boundPeer;
    // A port bound to a live peer, or one the user keeps for another, is
    // never moved without the user.
    if ((holder && holder != sender) || (port->sticky && !Port_IsUserPeer(port, sender)))
        return Port_Refuse(port, sender, id);
    // Input into this computer only from a peer it may come from; unanswered,
    // so the peer asks again once the user allowed it.
    if (port->kind == 1 && port->direction == 1 && !Port_MayPostInput(port, sender)) return;
    bool same = holder == sender && port->peerBindingId == id && port->bindingId != port->ownId &&
                (port->sticky || port->remoteName.CompareString(remote) == 0);
    if (!same) {
        if (holder) {
            // The same peer with another binding: the old one ends. The
            // user's binding stays the user's and takes the new session.
            if (!port->sticky && port->remoteName.length > 0)
                Peer_AppendMessageISS(holder, Port_RequestAddress(port), port->bindingId, "", port->remoteName.text);
            Port_Detach(port, false);
        }
        if (!port->sticky) {
            port->peerName.AssignString(&sender->name);
            port->peerIp = sender->ip;
            port->peerPort = sender->port;
            port->peerTransport = sender->transport;
            port->peerDeviceName.AssignString(&sender->deviceName);
            port->remoteName.AssignString(remote);
        }
        port->bindingId = Daemon_NewPeerBindingId(Daemon_PortList(hub, port->kind, port->direction));
        port->peerBindingId = id;
        Port_Attach(port, sender);
        if (!port->sticky) hub->PortBindingChanged(port, sender);
    }
    port->lastRequestMs = Time_Milliseconds();
    port->requested = true;
    port->state = 2;
    // What the port's ring holds may go now: the input pump need not wait.
    PortWake_Signal();
    // Not present or refused by the handler: no answer, so the peer asks again later.
    if (!Port_Open(port)) return;
    Port_Report(port, 2);
}

void Port_Release(SHAREDPORT* port, PEER* sender, u32 id)
{
    if (!Port_HasId(port, id) || port->boundPeer != sender) return;
    port->state = 0;
    port->reportedState = 0;
    Port_Detach(port, true);
    if (port->sticky) {
        // The device ended its session; the user's binding stays until the
        // user removes it, and the upkeep asks for it again.
        Port_EndSession(port);
        return;
    }
    port->peerName.Clear();
    port->peerIp = port->peerPort = 0;
    port->remoteName.Clear();
    port->peerDeviceName.Clear();
    port->bindingId = port->peerBindingId = 0;
    port->peerTransport = 1;
    port->owner->PortBindingChanged(port, sender);
}

} // namespace

SHAREDPORT* Port_FindById(SHAREDPORTLIST* list, u32 id)
{
    for (SHAREDPORT* p = list->first; p; p = p->next)
        if (p->bindingId == id) return p;
    return nullptr;
}

void Port_Attach(SHAREDPORT* port, PEER* peer)
{
    port->boundPeer = peer;
    peer->boundPorts++;
    port->references++;
}

void Port_Detach(SHAREDPORT* port, bool close)
{
    if (PEER* peer = port->boundPeer) {
        if (peer->boundPorts > 0) peer->boundPorts--;
        if (port->references > 0) port->references--;
    }
    port->boundPeer = nullptr;
    if (port->kind == 1 && port->direction == 1) KbMouse_ClearQueue();
    if (close && port->references == 0 && port->handle) {
        Daemon_PortHandler(port->kind)->ClosePort(port->handle);
        port->handle = nullptr;
        port->carryLength = 0;
    }
}

bool Port_IsUserAddress(const SHAREDPORT* port, const PEER* peer)
{
    if (peer->transport == 2 && !peer->isLocal)
        return port->peerDeviceName.length > 0 && peer->deviceName.CompareString(&port->peerDeviceName) == 0;
    return port->peerIp != 0 && peer->ip == port->peerIp;
}

bool Port_MayPostInput(SHAREDPORT* port, PEER* peer)
{
    if (!peer) return false;
    if (port->sticky && Port_IsUserPeer(port, peer) && Port_IsUserAddress(port, peer)) return true;
    DAEMON* hub = port->owner;
    return hub->inputPolicy && hub->inputPolicy(hub->inputPolicyContext, peer, port->text);
}

bool Port_HasId(const SHAREDPORT* port, u32 id)
{
    return id == port->bindingId || (port->peerBindingId != 0 && id == port->peerBindingId);
}

void Port_EndSession(SHAREDPORT* port)
{
    port->bindingId = port->ownId;
    port->peerBindingId = 0;
    port->requested = false;
}

bool Port_Open(SHAREDPORT* port)
{
    // Input into this computer, asked again for every write: the user's own
    // binding, or a peer the policy allows.
    if (port->kind == 1 && port->direction == 1 && !Port_MayPostInput(port, port->boundPeer)) return false;
    if (port->handle) return true;
    if (!port->present) return false;
    port->handle = Daemon_PortHandler(port->kind)->OpenPort(port->direction, port->text);
    return port->handle != nullptr;
}

void Port_Report(SHAREDPORT* port, u32 state)
{
    PEER* peer = port->boundPeer;
    if (!peer) return;
    Peer_FlushBundle(peer);
    Peer_AppendMessageII(peer, Port_AnswerAddress(port), port->bindingId, state);
    Peer_FlushBundle(peer);
    port->reportedState = state;
}

void Daemon_HandlePortRequest(DAEMON* hub, PEER* sender, u32 kind, u32 direction, const u8* args, const u8* end)
{
    u32 id = 0;
    cstring<256> remote, local;
    const u8* p = Osc_ReadInt(args, end, &id);
    p = Osc_ReadString(p, end, &remote);
    p = Osc_ReadString(p, end, &local);
    if (!p || !sender || kind > 1 || direction > 1) return;
    SHAREDPORTLIST* list = Daemon_PortList(hub, kind, direction);
    Mutex_Lock(list->mutex);
    SHAREDPORT* port = BsTree_FindName(list, local.text);
    bool made = false;
    if (!port && remote.length > 0 && local.length > 0 &&
        (hub->flags & (kind ? DAEMON_KBMOUSE_CREATE : DAEMON_MIDI_CREATE))) {
        // A peer may have the port made for it, within bounds; a request
        // they turn away is said, so that a full table is never silent.
        LINK_MADE_LIMIT limit = LINK_MADE_NONE;
        if (list->count >= LINK_MAX_SHARED_PORTS)
            limit = LINK_MADE_LIST_FULL;
        else if (Port_CountMade(list, sender) >= LINK_MAX_MADE_PER_PEER)
            limit = LINK_MADE_BY_PEER;
        else if (Port_CountMade(list, nullptr) >= LINK_MAX_MADE_PER_LIST)
            limit = LINK_MADE_BY_ALL;
        bool create = limit == LINK_MADE_NONE;
        if (create && (port = new SHAREDPORT(hub, kind, direction))) {
            port->Assign(local.text);
            port->present = 0;
            port->maker = sender;
            made = BsTree_Insert(list, port, false);
            if (made)
                hub->PortAdded(port);
            else {
                delete port;
                port = nullptr;
            }
        } else if (!create && Mutex_Lock(hub->peerMutex)) {
            hub->PortRequestTurnedAway(sender, kind, direction, local.text, limit);
            Mutex_Unlock(hub->peerMutex);
        }
    }
    bool held = true;
    if (port && Mutex_Lock(hub->peerMutex)) {
        if (remote.length > 0)
            Port_Bind(hub, port, sender, id, &remote);
        else
            Port_Release(port, sender, id);
        held = port->boundPeer != nullptr;
        Mutex_Unlock(hub->peerMutex);
    }
    // Made for a request that was refused (the keyboard and mouse for a peer
    // not allowed): it goes at once, or refused peers would fill the list.
    if (made && !held) delete port;
    Mutex_Unlock(list->mutex);
}

void Daemon_SetPortState(DAEMON* hub, PEER* sender, u32 kind, u32 direction, const u8* args, const u8* end)
{
    u32 id = 0, state = 0;
    const u8* p = Osc_ReadInt(Osc_ReadInt(args, end, &id), end, &state);
    if (!p || kind > 1 || direction > 1) return;
    SHAREDPORTLIST* list = Daemon_PortList(hub, kind, direction);
    Mutex_Lock(list->mutex);
    Mutex_Lock(hub->peerMutex);
    for (SHAREDPORT* port = list->first; port; port = port->next)
        if (Port_HasId(port, id) && port->boundPeer == sender && sender) port->state = state;
    Mutex_Unlock(hub->peerMutex);
    Mutex_Unlock(list->mutex);
    if (state == 2) PortWake_Signal();
}

u32 Daemon_GetPortState(DAEMON* hub, PEER* sender, u32 kind, u32 direction, const u8* args, const u8* end)
{
    u32 id = 0, state = 0;
    if (!Osc_ReadInt(args, end, &id) || kind > 1 || direction > 1) return 0;
    SHAREDPORTLIST* list = Daemon_PortList(hub, kind, direction);
    Mutex_Lock(list->mutex);
    Mutex_Lock(hub->peerMutex);
    for (SHAREDPORT* port = list->first; port && !state; port = port->next)
        if (Port_HasId(port, id) && port->boundPeer == sender && sender) state = port->handle ? 2 : 1;
    Mutex_Unlock(hub->peerMutex);
    Mutex_Unlock(list->mutex);
    return state;
}

void Daemon_HandlePortData(DAEMON* hub, const u8* args, const u8* end, u32 kind, bool timed, bool senderIsLocal,
                           u64 arrival)
{
    u32 id = 0, n = 0;
    u64 sent = 0;
    const u8* blob = Osc_ReadInt(args, end, &id);
    if (timed) blob = Osc_ReadInt64(blob, end, &sent);
    // The bytes are written from where they lie: the blob is only checked.
    const u8* p = Osc_ReadInt(blob, end, &n);
    if (!Osc_ReadBlob(blob, end, nullptr, 0) || kind > 1) return;
    SHAREDPORTLIST* list = Daemon_PortList(hub, kind, 1);
    Mutex_Lock(list->mutex);
    Mutex_Lock(hub->peerMutex);
    SHAREDPORT* port = Port_FindById(list, id);
    if (!port || !Port_FromBoundPeer(hub, port)) {
        // Unknown to this hub, or not the binding's peer: the sender learns that no such binding is its.
        Peer_AppendMessageII(&hub->replyPeer, kind ? "/kbms/in" : "/midi/in", id, 0);
        Peer_FlushBundle(&hub->replyPeer);
    } else if (Port_Open(port)) {
        PORT_HANDLER* handler = Daemon_PortHandler(kind);
        if (!timed)
            handler->WritePort(port->handle, p, n, 0);
        else {
            u64 now = Time_Microseconds();
            for (u64 at = 0; n - at > 12;) {
                u64 time = u64(Link_ReadBE(p + at)) << 32 | Link_ReadBE(p + at + 4);
                u64 length = Link_ReadBE(p + at + 8);
                if (12 + length > n - at) break;
                // The sender's clock shifted onto this one by the packet's
                // arrival, in wrapping arithmetic; far ahead goes out now.
                if (!senderIsLocal && time) time = arrival ? arrival - sent + time : 0;
                if (time && i64(time - now) > i64(LINK_FUTURE_LIMIT_US)) time = 0;
                handler->WritePort(port->handle, p + at + 12, u32(length), time);
                at += 12 + length;
            }
        }
    }
    Mutex_Unlock(hub->peerMutex);
    Mutex_Unlock(list->mutex);
}
