// Packet handling: bundles, and each message dispatched by its address and
// type-tag string.
#include <string.h>

#include "foundation/clock.h"
#include "link/hub.h"
#include "link/hub_local.h"
#include "link/port_sharing_local.h"

namespace {

// Routes each incoming packet, either a "#bundle" whose sized elements are walked one by one or a
// single message, by matching its padded address against a fixed table and then checking its
// type-tag string. Hostname and tavik announces, disconnects and sync go to their own handlers,
// and the four port addresses share one handler that splits the table position into a kind and a
// direction. One packet is handled entirely under the packet mutex, with the reply peer aimed at
// the sender, so answers appended during dispatch go back to it in the final flush. Port work
// locks port-list mutexes before the peer mutex.
enum LINKADDRESS {
    LINK_ADDRESS_NONE,
    LINK_ADDRESS_HOSTNAME,
    LINK_ADDRESS_TAVIK,
    LINK_ADDRESS_DISCONNECT,
    LINK_ADDRESS_SYNC,
    // The four port members must stay consecutive in this order: Daemon_HandleMessage subtracts
    // LINK_ADDRESS_MIDI_IN to get index 0 to 3, and Daemon_HandlePortMessage derives kind and
    // direction from that index.
    LINK_ADDRESS_MIDI_IN,
    LINK_ADDRESS_MIDI_OUT,
    LINK_ADDRESS_KBMS_IN,
    LINK_ADDRESS_KBMS_OUT,
};

// The size includes the padding, so one memcmp compares the whole padded address. For example,
// "/sync" has 5 characters, and its null plus two zeros make 8.
struct LINKADDRESSWORDS {
    const char* words; // the address padded with zeros to a multiple of 4
    u32 size;
    LINKADDRESS address;
};

const LINKADDRESSWORDS LINK_ADDRESSES[] = {
    {"/hostname\0\0\0", 12, LINK_ADDRESS_HOSTNAME}, {"/tavik\0\0", 8, LINK_ADDRESS_TAVIK},
    {"/disconnect\0", 12, LINK_ADDRESS_DISCONNECT}, {"/sync\0\0\0", 8, LINK_ADDRESS_SYNC},
    {"/midi/in\0\0\0\0", 12, LINK_ADDRESS_MIDI_IN}, {"/midi/out\0\0\0", 12, LINK_ADDRESS_MIDI_OUT},
    {"/kbms/in\0\0\0\0", 12, LINK_ADDRESS_KBMS_IN}, {"/kbms/out\0\0\0", 12, LINK_ADDRESS_KBMS_OUT},
};

// Reads four bytes as a big-endian number; bytes 00 00 00 10 give 16.
u32 Link_GetBE(const u8* p) { return u32(p[0]) << 24 | u32(p[1]) << 16 | u32(p[2]) << 8 | u32(p[3]); }

bool Link_IsAnnounceTag(const char* tags)
{
    // Exact matches only: one string then zero to three ints, so ",sss" or ",siiii" is rejected.
    return !strcmp(tags, ",s") || !strcmp(tags, ",si") || !strcmp(tags, ",sii") || !strcmp(tags, ",siii");
}

bool Link_IsSyncTag(const char* tags)
{
    // One to four 'h' arguments, matched exactly.
    return !strcmp(tags, ",h") || !strcmp(tags, ",hh") || !strcmp(tags, ",hhh") || !strcmp(tags, ",hhhh");
}

// Whether the packet came from the peer itself: on its stream, or as a
// datagram from its address and port (any own address for the local peer).
bool Peer_SentIt(DAEMON* hub, PEER* peer, const LINKSENDER* sender)
{
    // A stream peer matches only the same non-null stream with the same generation, so a packet
    // from an earlier use of that stream object is not taken as the peer's.
    if (peer->transport == 2)
        return sender->transport == 2 && sender->stream && sender->stream == Peer_Stream(peer) &&
               sender->generation == peer->streamGeneration;
    // Otherwise the packet must be a datagram (transport 1) from the peer's port.
    if (sender->transport != 1 || sender->port != peer->port) return false;
    return peer->isLocal ? LanGuard_IsOwnAddress(&hub->guard, sender->ip) : sender->ip == peer->ip;
}

// The peer is dropped only when Peer_SentIt confirms the sender. The port lists are locked before
// the peer mutex, in the same order as every other path, and unlocked after it.
void Daemon_Disconnected(DAEMON* hub, LINKSENDER* sender)
{
    Daemon_LockPorts(hub);
    if (Mutex_Lock(hub->peerMutex)) {
        PEER* peer = Daemon_FindPeer(&hub->peers, sender);
        if (peer && Peer_SentIt(hub, peer, sender)) {
            List_Unlink(peer);
            Peer_Disconnect(peer);
            Peer_Free(peer);
        }
        Mutex_Unlock(hub->peerMutex);
    }
    Daemon_UnlockPorts(hub);
}

// A port message: index 0 "/midi/in", 1 "/midi/out", 2 "/kbms/in", 3 "/kbms/out".
void Daemon_HandlePortMessage(DAEMON* hub, u32 index, bool bare, const char* tags, const u8* typeTag, const u8* args,
                              const u8* end, LINKSENDER* sender, u64 arrival)
{
    // Index 3 ("/kbms/out") gives kind 1 and d 1; index 0 gives kind 0 and d 0.
    u32 kind = index / 2;
    u32 d = index % 2; // 0 "in", 1 "out"
    // With this kind's flag off, only typed messages that are not requests, states, probes or data
    // get through, which are the port lists.
    if (!(hub->flags & (kind ? DAEMON_KBMOUSE_PORTS : DAEMON_MIDI_PORTS))) {
        // Port lists of a peer are taken whatever the flags.
        if (bare || tags[0] != ',' || !strcmp(tags, ",iss") || !strcmp(tags, ",ii") || !strcmp(tags, ",i") ||
            (d == 1 && (!strcmp(tags, ",ib") || !strcmp(tags, ",ihb"))))
            return;
    }
    const char* address = LINK_PORT_ADDRESSES[index];
    // A bare query is answered on the reply peer with this hub's list for that address.
    if (bare) return Peer_AppendPortList(&hub->replyPeer, address, kind, d);
    if (tags[0] != ',') return;
    // Both lists of the kind are locked in ascending order, then the peer mutex; they are released
    // in reverse at the end.
    Mutex_Lock(hub->ports[kind * 2].mutex);
    Mutex_Lock(hub->ports[kind * 2 + 1].mutex);
    if (Mutex_Lock(hub->peerMutex)) {
        PEER* peer = Daemon_FindPeer(&hub->peers, sender);
        // Any typed message from a known peer refreshes its last-seen time.
        if (peer) peer->lastSeenMs = Time_Milliseconds();
        // Data is handled even without a known peer. tags[2] is 'h' only for ",ihb", which carries
        // an extra 64-bit value before the blob.
        bool data = d == 1 && (!strcmp(tags, ",ib") || !strcmp(tags, ",ihb"));
        if (data)
            Daemon_HandlePortData(hub, args, end, kind, tags[2] == 'h', peer && peer->isLocal, arrival);
        else if (!peer) {
            // Requests, states and lists from strangers are ignored.
        } else if (!strcmp(tags, ",iss"))
            Daemon_HandlePortRequest(hub, peer, kind, 1 - d, args, end);
        else if (!strcmp(tags, ",ii"))
            Daemon_SetPortState(hub, peer, kind, d, args, end);
        else if (!strcmp(tags, ",i")) {
            u32 id = 0;
            if (Osc_ReadInt(args, end, &id)) {
                // A probe is answered with the state for the opposite direction. Flushing before
                // and after keeps the answer out of any other queued messages.
                u32 state = Daemon_GetPortState(hub, peer, kind, 1 - d, args, end);
                Peer_FlushBundle(peer);
                Peer_AppendMessageII(peer, address, id, state);
                Peer_FlushBundle(peer);
            }
        } else
            Daemon_HandlePortList(hub, peer, kind, typeTag, end, d);
        Mutex_Unlock(hub->peerMutex);
    }
    Mutex_Unlock(hub->ports[kind * 2 + 1].mutex);
    Mutex_Unlock(hub->ports[kind * 2].mutex);
}

} // namespace

// The address is the first padded string. Its byte size, padding included, selects the table
// entry, and an unknown address ends handling.
void Daemon_HandleMessage(DAEMON* hub, const u8* message, u32 length, LINKSENDER* sender, u64 arrival)
{
    const u8* end = message + length;
    const u8* typeTag = Osc_SkipString(message, end);
    if (!typeTag) return;
    u32 size = u32(typeTag - message);
    LINKADDRESS address = LINK_ADDRESS_NONE;
    for (const LINKADDRESSWORDS& a : LINK_ADDRESSES)
        if (a.size == size && !memcmp(a.words, message, size)) address = a.address;
    if (address == LINK_ADDRESS_NONE) return;
    // A query ends after its address, or its next word is 0.
    bool bare = typeTag == end || (end - typeTag >= 4 && Link_GetBE(typeTag) == 0);
    char tags[260] = {};
    // A bare message has no tags to read: tags stays zeroed and args is end.
    const u8* args = bare ? end : Osc_ReadStringBuf(typeTag, end, tags, sizeof(tags));
    // An unterminated or oversized type-tag string drops the message.
    if (!args) return;
    u32 flags = hub->flags;
    switch (address) {
    case LINK_ADDRESS_HOSTNAME:
        // Bare queries are answered only under the ANSWER flag. Announces go to the shared
        // announce handler only under the QUERY flag.
        if (bare && (flags & DAEMON_ANSWER_HOSTNAME)) Peer_AppendHostname(&hub->replyPeer);
        if (!bare && (flags & DAEMON_QUERY_HOSTNAME) && Link_IsAnnounceTag(tags))
            Daemon_HandlePeerAnnounce(hub, typeTag, end, sender);
        break;
    case LINK_ADDRESS_TAVIK:
        if (bare && (flags & DAEMON_ANSWER_TAVIK)) Peer_AppendTavik(&hub->replyPeer);
        if (!bare && (flags & DAEMON_QUERY_TAVIK) && Link_IsAnnounceTag(tags))
            Daemon_HandlePeerAnnounce(hub, typeTag, end, sender);
        break;
    case LINK_ADDRESS_DISCONNECT:
        // Only a bare "/disconnect" counts; a typed one is ignored.
        if (bare) Daemon_Disconnected(hub, sender);
        break;
    case LINK_ADDRESS_SYNC:
        if (!bare && Link_IsSyncTag(tags)) Daemon_HandleSync(hub, typeTag, end, sender->ip, sender->port, arrival);
        break;
    default:
        Daemon_HandlePortMessage(hub, u32(address - LINK_ADDRESS_MIDI_IN), bare, tags, typeTag, args, end, sender,
                                 arrival);
        break;
    }
}

// Any reply still queued is flushed to its old target before the reply peer is aimed at this
// sender.
void Daemon_HandlePacket(DAEMON* hub, const u8* bytes, u32 length, LINKSENDER* sender, u64 arrival)
{
    if (!length || !bytes || !Mutex_Lock(hub->packetMutex)) return;
    PEER* reply = &hub->replyPeer;
    Peer_FlushBundle(reply);
    reply->transport = sender->transport;
    reply->ip = sender->ip;
    reply->port = sender->port;
    reply->stream = sender->stream;
    reply->streamGeneration = sender->generation;

    // "#bundle" with its null is 8 bytes, and an 8-byte time tag follows, so elements start at
    // offset 16.
    if (length >= 8 && !memcmp(bytes, "#bundle", 8)) {
        // Sizes are checked in 64 bits; a size of 2^31 or more ends the walk.
        u64 at = 16;
        // A bundle shorter than 20 bytes cannot hold the header plus one size word.
        while (length >= 20 && at + 4 <= length) {
            u32 size = Link_GetBE(bytes + at);
            // Sums are in 64 bits, so a huge size cannot wrap. With length 40 and size 5 at offset
            // 16, 16+4+5=21 fits; the next offset is 16+4+8=28.
            if (size >= 0x80000000u || at + 4 + size > length) break;
            // Empty elements are skipped and only advance by their size word.
            if (size) Daemon_HandleMessage(hub, bytes + at + 4, size, sender, arrival);
            at += 4 + ((u64(size) + 3) & ~u64(3));
        }
    } else
        Daemon_HandleMessage(hub, bytes, length, sender, arrival);

    // Sends whatever answers the packet produced to the sender.
    Peer_FlushBundle(reply);
    Mutex_Unlock(hub->packetMutex);
}
