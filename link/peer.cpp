// Peers: their records, lookups, sending and the bundle of pending replies.
#include <new>
#include <string.h>

#include "foundation/mem.h"
#include "link/hub.h"

namespace {

// Copied in front of each bundle: the "#bundle" string item followed by an eight-byte time tag, 16
// bytes in all.
const u8 LINK_BUNDLE_HEADER[16] = {'#', 'b', 'u', 'n', 'd', 'l', 'e', 0, 0, 0, 0, 0, 0, 0, 0, 0};

} // namespace

void Peer_Init(PEER* peer, DAEMON* owner)
{
    peer->owner = owner;
    peer->name.Clear();
    peer->deviceName.Clear();
    // Transport 2 sends through the peer's stream, any other value as a datagram from the owner's
    // socket (see Peer_Send).
    peer->transport = 1;
    peer->ip = peer->port = 0;
    peer->stream = nullptr;
    peer->streamGeneration = 0;
    peer->lastSeenMs = peer->lastQueryMs = 0;
    peer->queried = false;
    peer->number1 = peer->number2 = 0;
    peer->boundPorts = 0;
    peer->isLocal = 0;
    peer->syncState = 0;
    peer->syncPort = 0;
    memset(peer->syncSamples, 0, sizeof(peer->syncSamples));
    peer->sampleCount = 0;
    peer->syncStart = peer->syncArrival = 0;
    peer->averageDelay = 0;
    // The cursor starts at base, before the header's end, so the first Peer_BeginMessage flushes
    // and thereby writes the header.
    peer->bundle.base = peer->bundle.cursor = peer->bundleBuffer;
    peer->bundle.capacity = sizeof(peer->bundleBuffer);
    peer->scratch.Clear();
}

PEER* Peer_New(DAEMON* owner)
{
    void* block = Mem_Alloc(i32(sizeof(PEER)), 0);
    if (!block) return nullptr;
    // Placement new on the Mem_Alloc block; Peer_Free runs the destructor before handing the block
    // back.
    PEER* peer = new (block) PEER();
    Peer_Init(peer, owner);
    return peer;
}

void Peer_Free(PEER* peer)
{
    if (!peer) return;
    peer->~PEER();
    Mem_Free(peer, 0);
}

PEER* Daemon_FindPeer(PEERLIST* peers, const LINKSENDER* sender)
{
    // A sender with a device name matches only by that name; one without matches by address, and
    // only among peers that have no device name either.
    if (sender->deviceName.length > 0) {
        for (PEER* p = peers->first; p; p = p->next)
            if (p->deviceName.CompareString(&sender->deviceName) == 0) return p;
        return nullptr;
    }
    for (PEER* p = peers->first; p; p = p->next)
        if (p->ip == sender->ip && p->port == sender->port && p->deviceName.length == 0) return p;
    return nullptr;
}

LINKSTREAM* Peer_Stream(PEER* peer)
{
    // A stream whose generation is no longer open is forgotten, so callers get null instead of it.
    if (peer->stream && !LinkStream_IsOpen(peer->stream, peer->streamGeneration)) peer->stream = nullptr;
    return peer->stream;
}

void Peer_Send(PEER* peer, const void* bytes, u32 length)
{
    if (peer->transport == 2) {
        LINKSTREAM* stream = Peer_Stream(peer);
        // A failed write marks the stream broken; its reader closes it.
        if (stream && !LinkStream_WriteFrame(stream, bytes, length, peer->streamGeneration)) peer->stream = nullptr;
        return;
    }
    if (peer->owner) Net_SendTo(Net_Context, peer->owner->udp, peer->ip, peer->port, bytes, i32(length));
}

void Peer_FlushBundle(PEER* peer)
{
    OSC_WRITER* b = &peer->bundle;
    // Answers to a datagram's source go out only when the source may have them.
    if (b->cursor > b->base + sizeof(LINK_BUNDLE_HEADER) &&
        (peer != &peer->owner->replyPeer || peer->transport != 1 ||
         LanGuard_MayAnswer(&peer->owner->guard, peer->ip, peer->port)))
        Peer_Send(peer, b->base, u32(b->cursor - b->base));
    // Whether sent or withheld, the bundle is reset to just its header; a header-only bundle is
    // never sent.
    memcpy(b->base, LINK_BUNDLE_HEADER, sizeof(LINK_BUNDLE_HEADER));
    b->cursor = b->base + sizeof(LINK_BUNDLE_HEADER);
}

u8* Peer_BeginMessage(PEER* peer, u32 size)
{
    OSC_WRITER* b = &peer->bundle;
    u64 room = b->capacity - sizeof(LINK_BUNDLE_HEADER);
    // One that cannot fit even an empty bundle is never appended.
    if (u64(size) + 4 > room) return nullptr;
    if (b->cursor < b->base + sizeof(LINK_BUNDLE_HEADER) || b->cursor + 4 + size > b->base + b->capacity)
        Peer_FlushBundle(peer);
    // The returned position holds the message's 4-byte size; the caller writes the message behind
    // it and passes its end to Peer_EndMessage.
    return b->cursor;
}

void Peer_EndMessage(PEER* peer, u8* start, u8* end)
{
    // Example: start at offset 16 and end at 44 store size 24, the bytes behind the size word.
    Osc_WriteInt(start, end, u32(end - start - 4));
    peer->bundle.cursor = end;
}
