// Discovery and peer liveness: queries, announcements, the peer check and the
// USB scan.
#include <string.h>

#include "foundation/clock.h"
#include "link/hub.h"
#include "link/hub_local.h"
#include "link/usb.h"

namespace {

// Hosts that announce over datagrams are dropped after 4000 ms of silence. Streamed hosts whose
// stream is lost are dropped after 6000 ms.
constexpr u64 LINK_DATAGRAM_SILENCE_MS = 4000;
constexpr u64 LINK_LOST_STREAM_SILENCE_MS = 6000;
// Peers with at least one bound port get longer limits: 7000 ms on datagrams and 20000 ms on
// streams.
constexpr u64 LINK_BOUND_DATAGRAM_SILENCE_MS = 7000;
constexpr u64 LINK_BOUND_STREAM_SILENCE_MS = 20000;
constexpr u64 LINK_REQUERY_SILENCE_MS = 4001;
// This is the smallest gap between two queries to the same peer. It counts from lastQueryMs, which
// Peer_Query sets.
constexpr u64 LINK_REQUERY_GAP_MS = 1000;
constexpr u64 LINK_USB_SCAN_GAP_MS = 5001;
constexpr u32 LINK_USB_DEVICES = 16;

// Builds one ",siii" announcement in the peer's bundle. The host name is taken from hub->hostName
// into the peer's scratch, since it may get a suffix.
void Peer_AppendAnnouncement(PEER* peer, const char* address, u32 addressSize)
{
    DAEMON* hub = peer->owner;
    peer->scratch.AssignString(&hub->hostName);
    if (peer->transport == 2) peer->scratch.Append("(USB)");
    // The size adds the address, 8 bytes for ",siii", the name padded with its terminator to a
    // multiple of 4, and 12 bytes for three ints. For example, "/hostname" with the name "abc"
    // gives 12 + 8 + 4 + 12 = 36.
    u32 size = addressSize + 8 + ((u32(peer->scratch.length) + 4) & ~3u) + 12;
    u8* start = Peer_BeginMessage(peer, size);
    // Null means the message could never fit an empty bundle, so nothing is sent.
    if (!start) return;
    const u8* end = peer->bundle.base + peer->bundle.capacity;
    u8* p = Osc_WriteString(start + 4, end, address);
    p = Osc_WriteString(p, end, ",siii");
    p = Osc_WriteString(p, end, peer->scratch.text);
    p = Osc_WriteInt(p, end, 0);
    p = Osc_WriteInt(p, end, 0);
    // This is -1 as an i32. Daemon_HandlePeerAnnounce reads -1 as "use the sender's port" for the
    // sync port.
    p = Osc_WriteInt(p, end, 0xFFFFFFFFu); // the port this comes from
    Peer_EndMessage(peer, start, p);
}

// Sends the bare queries the flags ask for to the peer, unbundled.
void Peer_Query(PEER* peer, u64 now)
{
    // Recording the time and the queried flag lets Daemon_CheckPeers hold later queries at least
    // LINK_REQUERY_GAP_MS apart.
    peer->lastQueryMs = now;
    peer->queried = true;
    if (peer->owner->flags & DAEMON_QUERY_HOSTNAME) Peer_Send(peer, LINK_QUERY_HOSTNAME, sizeof(LINK_QUERY_HOSTNAME));
    if (peer->owner->flags & DAEMON_QUERY_TAVIK) Peer_Send(peer, LINK_QUERY_TAVIK, sizeof(LINK_QUERY_TAVIK));
}

void Daemon_DropPeer(DAEMON* hub, PEER* peer)
{
    // The caller holds every port-list mutex and the peer-list mutex, as Peer_Disconnect requires.
    // Daemon_CheckPeers takes them before dropping.
    List_Unlink(peer);
    Peer_Disconnect(peer);
    Peer_Free(peer);
}

u32 Daemon_PeersAt(DAEMON* hub, u32 ip)
{
    u32 n = 0;
    // Only plain network peers count here, not device streams or the local peer. The count is
    // checked against LINK_PEERS_PER_ADDRESS.
    for (PEER* p = hub->peers.first; p; p = p->next) n += p->ip == ip && p->deviceName.length == 0 && !p->isLocal;
    return n;
}

} // namespace

const u8 LINK_QUERY_HOSTNAME[12] = {'/', 'h', 'o', 's', 't', 'n', 'a', 'm', 'e', 0, 0, 0};
const u8 LINK_QUERY_TAVIK[8] = {'/', 't', 'a', 'v', 'i', 'k', 0, 0};

void Peer_AppendHostname(PEER* peer) { Peer_AppendAnnouncement(peer, "/hostname", 12); }

void Peer_AppendTavik(PEER* peer) { Peer_AppendAnnouncement(peer, "/tavik", 8); }

// Each enabled query goes out as a UDP datagram to broadcast and to loopback. It is then written
// as a frame on every stream. If the stream mutex cannot be taken, the streams are skipped.
void Daemon_Announce(DAEMON* hub)
{
    const u8* queries[2] = {nullptr, nullptr};
    u32 sizes[2] = {0, 0};
    u32 n = 0;
    if (hub->flags & DAEMON_QUERY_HOSTNAME) {
        queries[n] = LINK_QUERY_HOSTNAME;
        sizes[n++] = sizeof(LINK_QUERY_HOSTNAME);
    }
    if (hub->flags & DAEMON_QUERY_TAVIK) {
        queries[n] = LINK_QUERY_TAVIK;
        sizes[n++] = sizeof(LINK_QUERY_TAVIK);
    }
    for (u32 i = 0; i < n; i++) {
        Net_SendTo(Net_Context, hub->udp, LINK_BROADCAST, LINK_UDP_PORT, queries[i], i32(sizes[i]));
        Net_SendTo(Net_Context, hub->udp, LINK_LOOPBACK, LINK_UDP_PORT, queries[i], i32(sizes[i]));
    }
    if (Mutex_Lock(hub->streamMutex)) {
        for (u32 i = 0; i < n; i++) Daemon_BroadcastStreams(hub, queries[i], sizes[i]);
        Mutex_Unlock(hub->streamMutex);
    }
}

// The ints are read only while the type tags say 'i', so any missing ones stay 0. For example,
// ",s" alone gives syncPort 0, so there is no clock exchange. ",siii" ending in -1 gives the
// sender's port.
void Daemon_HandlePeerAnnounce(DAEMON* hub, const u8* typeTag, const u8* end, LINKSENDER* sender)
{
    char tags[8] = {};
    const u8* p = Osc_ReadStringBuf(typeTag, end, tags, sizeof(tags));
    if (!p || tags[0] != ',' || tags[1] != 's') return;
    cstring<256> name;
    p = Osc_ReadString(p, end, &name);
    if (!p) return;
    i32 numbers[3] = {0, 0, 0};
    for (u32 i = 0; i < 3 && tags[2 + i] == 'i'; i++)
        if (!(p = Osc_ReadInt(p, end, &numbers[i]))) return;
    u32 syncPort = numbers[2] == -1 ? sender->port : u32(numbers[2]);
    if (sender->transport == 1 && (sender->ip & 0xFFFF0000u) == 0xA9FE0000u) return; // link-local
    // The local peer is this computer's own program: its name, and a source on this computer.
    bool isSelf = name.CompareString(&hub->hostName) == 0 && sender->deviceName.length == 0 &&
                  LanGuard_IsOwnAddress(&hub->guard, sender->ip);

    // The port lists are locked before the peer-list mutex, following the hub's lock order. If the
    // peer mutex fails, the port lists are released again.
    Daemon_LockPorts(hub);
    if (!Mutex_Lock(hub->peerMutex)) return Daemon_UnlockPorts(hub);
    PEER* peer = nullptr;
    bool added = false;
    // A device stream is matched by its sender record, and the local program by its isLocal flag.
    // Any other peer is matched by exact ip:port. A stream sender falls back to a name match.
    if (sender->deviceName.length > 0)
        peer = Daemon_FindPeer(&hub->peers, sender);
    else if (isSelf) {
        for (PEER* q = hub->peers.first; q && !peer; q = q->next)
            if (q->isLocal) peer = q;
    } else {
        for (PEER* q = hub->peers.first; q && !peer; q = q->next)
            if (q->ip == sender->ip && q->port == sender->port && !q->isLocal && q->deviceName.length == 0) peer = q;
        if (!peer && sender->transport == 2)
            for (PEER* q = hub->peers.first; q && !peer; q = q->next)
                if (q->name.CompareString(&name) == 0 && !q->isLocal) peer = q;
    }
    if (!peer) {
        // One host must not fill the table. A full table keeps the peers it
        // has and turns newcomers away until one goes silent: giving way to
        // them would let a crowd churn it forever.
        bool allowed =
            (isSelf || sender->deviceName.length > 0 || Daemon_PeersAt(hub, sender->ip) < LINK_PEERS_PER_ADDRESS) &&
            hub->peers.count < LINK_MAX_PEERS;
        // If Peer_New returns null, the announcement is dropped without a peer.
        if (allowed && (peer = Peer_New(hub))) {
            peer->name.AssignString(&name);
            peer->deviceName.AssignString(&sender->deviceName);
            peer->isLocal = isSelf;
            List_Prepend(&hub->peers, peer);
            added = true;
        }
    }
    if (peer) {
        peer->number1 = numbers[0];
        peer->number2 = numbers[1];
        // The local peer is always reached through loopback datagrams and has no stream.
        peer->ip = isSelf ? LINK_LOOPBACK : sender->ip;
        peer->port = sender->port;
        peer->transport = sender->transport;
        peer->stream = isSelf ? nullptr : sender->stream;
        peer->streamGeneration = sender->generation;
        if (peer->stream) peer->stream->peered = true;
        if (sender->deviceName.length > 0) peer->deviceName.AssignString(&sender->deviceName);
        // Refreshing lastSeenMs here is what keeps Daemon_CheckPeers from dropping the peer.
        peer->lastSeenMs = Time_Milliseconds();
        // A peer in the middle of an exchange keeps its state and port.
        if (syncPort == 0 || peer->syncState == 0) {
            // For example, a peer waiting in state 3 that announces port 5000 keeps its state and
            // port. An announcement with port 0 turns sync off at once.
            peer->syncState = syncPort ? 1 : 0;
            peer->syncPort = syncPort;
        }
        // The hub hears of a new peer with its address in place.
        if (added) hub->PeerAdded(peer);
        // A new peer gets PeerAdded and then PeerUpdated. A known peer gets only PeerUpdated.
        hub->PeerUpdated(peer);
    }
    Mutex_Unlock(hub->peerMutex);
    Daemon_UnlockPorts(hub);
}

void Daemon_CheckPeers(DAEMON* hub)
{
    Daemon_LockPorts(hub);
    if (Mutex_Lock(hub->peerMutex)) {
        u64 now = Time_Milliseconds();
        PEER* next = nullptr;
        for (PEER* peer = hub->peers.first; peer; peer = next) {
            // The next pointer is saved first because Daemon_DropPeer frees the peer.
            next = peer->next;
            u64 silent = now - peer->lastSeenMs;
            bool mayQuery = !peer->queried || now - peer->lastQueryMs >= LINK_REQUERY_GAP_MS;
            bool drop;
            if (peer->boundPorts == 0) {
                // An unbound stream peer is queried after 4001 ms of silence. It is dropped only
                // once its stream is no longer the one it was given and it has been silent over
                // 6000 ms.
                if (peer->transport == 2 && silent >= LINK_REQUERY_SILENCE_MS && mayQuery) Peer_Query(peer, now);
                if (peer->transport == 2 && Peer_Stream(peer))
                    drop = false;
                else
                    drop = silent > (peer->transport == 2 ? LINK_LOST_STREAM_SILENCE_MS : LINK_DATAGRAM_SILENCE_MS);
            } else {
                u64 limit = peer->transport == 2 ? LINK_BOUND_STREAM_SILENCE_MS : LINK_BOUND_DATAGRAM_SILENCE_MS;
                drop = silent > limit;
                // For example, a bound datagram peer silent for 5000 ms is queried, at most once
                // per 1000 ms. At 7001 ms it is dropped.
                if (!drop && silent > LINK_DATAGRAM_SILENCE_MS && mayQuery) Peer_Query(peer, now);
            }
            if (drop) Daemon_DropPeer(hub, peer);
        }
        Mutex_Unlock(hub->peerMutex);
    }
    Daemon_UnlockPorts(hub);
    // Port maintenance runs after both locks are released, once for each kind.
    Daemon_MaintainPorts(hub, 0);
    Daemon_MaintainPorts(hub, 1);
}

bool Daemon_HasPeerWork(DAEMON* hub)
{
    bool work = false;
    if (Mutex_Lock(hub->peerMutex)) {
        work = hub->peers.first != nullptr;
        Mutex_Unlock(hub->peerMutex);
    }
    // Each list's mutex is taken on its own, and the scan stops at the first peer or pending user
    // binding found.
    for (SHAREDPORTLIST& list : hub->ports) {
        if (work) break;
        Mutex_Lock(list.mutex);
        for (SHAREDPORT* port = list.first; port && !work; port = port->next)
            work = port->sticky && port->peerName.length > 0 && port->remoteName.length > 0;
        Mutex_Unlock(list.mutex);
    }
    return work;
}

bool Daemon_ScanUsbDevices(DAEMON* hub)
{
    // Without USB scanning, the result only reports whether a stream exists.
    if (!(hub->flags & DAEMON_SCAN_USB)) return Daemon_HasAnyStream(hub);
    u64 now = Time_Milliseconds();
    // Scans are at least 5001 ms apart. The first scan runs at once because usbScanned starts
    // false.
    if (hub->usbScanned && now - hub->lastUsbScanMs < LINK_USB_SCAN_GAP_MS) return Daemon_HasAnyStream(hub);
    hub->usbScanned = true;
    hub->lastUsbScanMs = now;
    Daemon_RecycleStreams(hub);

    dstring names[LINK_USB_DEVICES];
    int count = Net_ListUsbDevices(Net_Context, names, LINK_USB_DEVICES);
    int blocking = (hub->flags & DAEMON_BLOCKING_USB) ? 1 : 0;
    bool connected = false;
    // If no device is listed and the outgoing stream has no socket, one connection to any USB
    // device is tried.
    if (count <= 0 && !LinkStream_HasSocket(&hub->outgoing)) {
        if (LinkStream_ConnectAnyUsb(&hub->outgoing, LINK_USB_IP, LINK_STREAM_PORT)) {
            LinkStream_SetOption(&hub->outgoing, blocking);
            connected = true;
        }
    }
    for (int i = 0; i < count; i++) {
        // A null name counts as empty and is skipped, as is a device that already has a stream.
        const char* id = names[i].text ? names[i].text : "";
        if (!id[0] || Daemon_HasStreamTo(hub, id)) continue;
        LINKSTREAM* record = Daemon_TakePoolRecord(hub);
        // An empty pool ends the scan. A failed connect returns its record to the pool.
        if (!record) break;
        if (!LinkStream_ConnectUsb(record, LINK_STREAM_PORT, id)) {
            Daemon_ReturnPoolRecord(hub, record);
            continue;
        }
        LinkStream_SetOption(record, blocking);
        Daemon_AddAcceptedRecord(hub, record);
        connected = true;
        // The queries are written straight onto the new stream, so the device can announce itself
        // without waiting for Daemon_Announce.
        if (hub->flags & DAEMON_QUERY_HOSTNAME)
            LinkStream_WriteFrame(record, LINK_QUERY_HOSTNAME, sizeof(LINK_QUERY_HOSTNAME));
        if (hub->flags & DAEMON_QUERY_TAVIK) LinkStream_WriteFrame(record, LINK_QUERY_TAVIK, sizeof(LINK_QUERY_TAVIK));
    }
    return connected || Daemon_HasAnyStream(hub);
}
