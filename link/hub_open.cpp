// The hub's life: construction, opening its sockets, closing and saying
// goodbye to every peer.
#include <new>
#include <string.h>

#include "foundation/error.h"
#include "link/hub.h"
#include "link/hub_local.h"

namespace {

// Builds the hub's mutexes and reply peer, opens its UDP socket and optional stream listener,
// fills the stream-record pool and broadcasts its hostname and tavik answers on opening. Closing
// deletes every shared port, sends "/disconnect" by broadcast, by loopback and to each peer, frees
// the peers and only then closes the sockets those sends use. Port-list mutexes are always taken
// in index order before the peer mutex. The 16384 bytes are each socket's send and receive buffer
// size.
constexpr i32 LINK_UDP_BUFFER = 16384;
constexpr i32 LINK_LISTEN_BACKLOG = 8;
// A bare "/disconnect" padded to 12 bytes, matching the dispatch table's entry.
const u8 LINK_DISCONNECT[12] = {'/', 'd', 'i', 's', 'c', 'o', 'n', 'n', 'e', 'c', 't', 0};

} // namespace

DAEMON::DAEMON()
{
    outgoing.owner = nullptr;
    Peer_Init(&replyPeer, this);
    peerMutex = Mutex_Create();
    for (SHAREDPORTLIST& l : ports) l.mutex = Mutex_Create();
    nextBindingId = Daemon_RandomStart();
    packetMutex = Mutex_Create();
    streamMutex = Mutex_Create();
    typeTags[0] = ',';
    memset(typeTags + 1, 's', 254);
    typeTags[255] = 0;
    LanGuard_Init(&guard);
    Net_GetHostName(Net_Context, &hostName);
}

// Disconnecting first still needs every mutex and socket, so the mutexes are destroyed last.
DAEMON::~DAEMON()
{
    Daemon_DisconnectAll(this);
    // The shared ports are gone with the disconnection; the lists are empty.
    LinkStream_DeleteAll(&streamPool);
    LinkStream_DeleteAll(&acceptedStreams);
    LinkStream_Close(&outgoing);
    Mutex_Destroy(streamMutex);
    Mutex_Destroy(packetMutex);
    for (SHAREDPORTLIST& l : ports) Mutex_Destroy(l.mutex);
    Mutex_Destroy(peerMutex);
    LanGuard_Destroy(&guard);
}

void Daemon_LockPorts(DAEMON* hub)
{
    for (SHAREDPORTLIST& l : hub->ports) Mutex_Lock(l.mutex);
}

// Reverse of Daemon_LockPorts's order.
void Daemon_UnlockPorts(DAEMON* hub)
{
    for (int i = 3; i >= 0; i--) Mutex_Unlock(hub->ports[i].mutex);
}

// Each socket is created only when missing. On failure it returns 0, and Daemon_Open then
// disconnects all, which closes whatever was opened.
int Daemon_OpenSockets(DAEMON* hub)
{
    if (!hub->udp) {
        hub->udp = Net_Create(Net_Context, SOCKET_UDP, LINK_UDP_BUFFER, LINK_UDP_BUFFER);
        if (!hub->udp) return 0;
        if (hub->flags & DAEMON_BIND_8001) {
            // Without reuse, so that a second program cannot share the port.
            Net_SetOption(Net_Context, hub->udp, NET_OPTION_REUSE_ADDRESS, 0);
            if (!Net_Bind(Net_Context, hub->udp, LINK_UDP_PORT)) {
                Net_Close(Net_Context, hub->udp);
                hub->udp = nullptr;
                Sys_SetLastError("Couldn't bind to port %d. Please check if port is used by another application or "
                                 "service.",
                                 int(LINK_UDP_PORT));
                return 0;
            }
        }
        if ((hub->flags & DAEMON_BLOCKING_UDP) && !Net_SetOption(Net_Context, hub->udp, NET_OPTION_BLOCKING, 1)) {
            Sys_SetLastError("Couldn't configure network socket.");
            return 0;
        }
    }
    if ((hub->flags & DAEMON_LISTEN_9000) && !hub->listener) {
        SOCKET* l = Net_Create(Net_Context, SOCKET_TCP, LINK_UDP_BUFFER, LINK_UDP_BUFFER);
        if (!l || !Net_Bind(Net_Context, l, LINK_STREAM_PORT) || !Net_Listen(Net_Context, l, LINK_LISTEN_BACKLOG)) {
            Net_Close(Net_Context, l);
            return 0;
        }
        hub->listener = l;
    }
    return 1;
}

// Flags are stored first because Daemon_OpenSockets reads them.
int Daemon_Open(DAEMON* hub, u32 flags)
{
    hub->flags = flags;
    if (!Daemon_OpenSockets(hub)) {
        Daemon_DisconnectAll(hub);
        return 0;
    }
    Mutex_Lock(hub->streamMutex);
    // Tops the pool up until pool and accepted records together reach LINK_STREAM_RECORDS. An
    // allocation failure stops early and leaves fewer records.
    while (hub->streamPool.count + hub->acceptedStreams.count < LINK_STREAM_RECORDS) {
        LINKSTREAM* s = new (std::nothrow) LINKSTREAM();
        if (!s) break;
        List_Append(&hub->streamPool, s);
    }
    Mutex_Unlock(hub->streamMutex);
    hub->usbScanned = false;
    // The packet mutex keeps packet handling from re-aiming the reply peer while it is pointed at
    // the broadcast address.
    Mutex_Lock(hub->packetMutex);
    PEER* reply = &hub->replyPeer;
    Peer_FlushBundle(reply);
    reply->transport = 1;
    reply->ip = LINK_BROADCAST;
    reply->port = LINK_UDP_PORT;
    reply->stream = nullptr;
    if (flags & DAEMON_ANSWER_HOSTNAME) Peer_AppendHostname(reply);
    if (flags & DAEMON_ANSWER_TAVIK) Peer_AppendTavik(reply);
    // Broadcast: sent as it is, not through the answer limits.
    if (reply->bundle.cursor > reply->bundle.base + 16)
        Peer_Send(reply, reply->bundle.base, u32(reply->bundle.cursor - reply->bundle.base));
    // Resets to just past the 16-byte bundle header, so nothing of the broadcast stays queued for
    // the next target.
    reply->bundle.cursor = reply->bundle.base + 16;
    Mutex_Unlock(hub->packetMutex);
    return 1;
}

void Daemon_CloseSockets(DAEMON* hub)
{
    Net_Close(Net_Context, hub->udp);
    hub->udp = nullptr;
    LinkStream_Close(&hub->outgoing);
    Mutex_Lock(hub->streamMutex);
    // Each accepted record is deleted and moved back to the pool; the loop rereads first, so it
    // needs the move to unlink the record.
    while (LINKSTREAM* s = hub->acceptedStreams.first) {
        LinkStream_Delete(s);
        List_Append(&hub->streamPool, s);
    }
    Mutex_Unlock(hub->streamMutex);
    Net_Close(Net_Context, hub->listener);
    hub->listener = nullptr;
}

// Shared ports go first, each list under its own mutex. Peers are then told and freed under the
// port and peer locks. Sockets close last because the sends need them. Always returns 0.
int Daemon_DisconnectAll(DAEMON* hub)
{
    for (SHAREDPORTLIST& l : hub->ports) {
        Mutex_Lock(l.mutex);
        while (SHAREDPORT* port = l.first) delete port;
        Mutex_Unlock(l.mutex);
    }
    Net_SendTo(Net_Context, hub->udp, LINK_BROADCAST, LINK_UDP_PORT, LINK_DISCONNECT, sizeof(LINK_DISCONNECT));
    Net_SendTo(Net_Context, hub->udp, LINK_LOOPBACK, LINK_UDP_PORT, LINK_DISCONNECT, sizeof(LINK_DISCONNECT));
    Daemon_LockPorts(hub);
    if (Mutex_Lock(hub->peerMutex)) {
        while (PEER* peer = hub->peers.first) {
            Peer_Send(peer, LINK_DISCONNECT, sizeof(LINK_DISCONNECT));
            List_Unlink(peer);
            Peer_Disconnect(peer);
            Peer_Free(peer);
        }
        Mutex_Unlock(hub->peerMutex);
    }
    Daemon_UnlockPorts(hub);
    Daemon_CloseSockets(hub);
    return 0;
}
