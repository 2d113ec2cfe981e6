// The hub's streams: the pool, accepting, reading and writing to all.
#include "foundation/clock.h"
#include "link/hub.h"
#include "link/hub_local.h"

namespace {

constexpr u32 LINK_FRAMES_PER_READ = 16;
// A connection that never announced itself gives its record back after this.
constexpr u64 LINK_SILENT_STREAM_MS = 10000;
// TCP leaves records for USB devices.
constexpr u32 LINK_TCP_RECORDS = 6;
constexpr u32 LINK_TCP_PER_ADDRESS = 2;

bool LinkStream_IsTcp(const LINKSTREAM* s) { return s->ip != LINK_USB_IP; }

} // namespace

bool Daemon_HasAnyStream(DAEMON* hub)
{
    bool any = LinkStream_HasSocket(&hub->outgoing);
    Mutex_Lock(hub->streamMutex);
    for (LINKSTREAM* s = hub->acceptedStreams.first; s && !any; s = s->next) any = LinkStream_HasSocket(s);
    Mutex_Unlock(hub->streamMutex);
    return any;
}

void Daemon_RecycleStreams(DAEMON* hub)
{
    Mutex_Lock(hub->streamMutex);
    LINKSTREAM* next = nullptr;
    for (LINKSTREAM* s = hub->acceptedStreams.first; s; s = next) {
        next = s->next;
        if (LinkStream_HasSocket(s)) continue;
        List_Unlink(s);
        List_Append(&hub->streamPool, s);
    }
    Mutex_Unlock(hub->streamMutex);
}

bool Daemon_HasStreamTo(DAEMON* hub, const char* deviceName)
{
    Mutex_Lock(hub->streamMutex);
    bool found = LinkStream_HasSocket(&hub->outgoing) && hub->outgoing.address.Compare(deviceName) == 0;
    for (LINKSTREAM* s = hub->acceptedStreams.first; s && !found; s = s->next)
        found = LinkStream_HasSocket(s) && s->address.Compare(deviceName) == 0;
    Mutex_Unlock(hub->streamMutex);
    return found;
}

LINKSTREAM* Daemon_TakePoolRecord(DAEMON* hub)
{
    Mutex_Lock(hub->streamMutex);
    LINKSTREAM* s = hub->streamPool.first;
    if (s) List_Unlink(s);
    Mutex_Unlock(hub->streamMutex);
    return s;
}

void Daemon_ReturnPoolRecord(DAEMON* hub, LINKSTREAM* record)
{
    Mutex_Lock(hub->streamMutex);
    List_Append(&hub->streamPool, record);
    Mutex_Unlock(hub->streamMutex);
}

void Daemon_AddAcceptedRecord(DAEMON* hub, LINKSTREAM* record)
{
    Mutex_Lock(hub->streamMutex);
    List_Append(&hub->acceptedStreams, record);
    Mutex_Unlock(hub->streamMutex);
}

bool Daemon_HasStreamConnection(DAEMON* hub) { return LinkStream_HasSocket(&hub->outgoing); }

void Daemon_AcceptStreams(DAEMON* hub)
{
    if (!hub->listener) return;
    for (;;) {
        Mutex_Lock(hub->streamMutex);
        u32 tcp = 0;
        for (LINKSTREAM* s = hub->acceptedStreams.first; s; s = s->next) tcp += LinkStream_IsTcp(s);
        Mutex_Unlock(hub->streamMutex);
        if (tcp >= LINK_TCP_RECORDS) return; // the rest wait in the backlog
        LINKSTREAM* record = Daemon_TakePoolRecord(hub);
        if (!record) return;
        if (!LinkStream_Accept(record, hub->listener)) return Daemon_ReturnPoolRecord(hub, record);
        u32 same = 0;
        Mutex_Lock(hub->streamMutex);
        for (LINKSTREAM* s = hub->acceptedStreams.first; s; s = s->next)
            same += LinkStream_IsTcp(s) && s->ip == record->ip;
        Mutex_Unlock(hub->streamMutex);
        // Only this computer's networks, and no address takes more than its share.
        if (same >= LINK_TCP_PER_ADDRESS || !LanGuard_IsLocalSource(&hub->guard, record->ip)) {
            LinkStream_Close(record);
            Daemon_ReturnPoolRecord(hub, record);
            continue;
        }
        Daemon_AddAcceptedRecord(hub, record);
    }
}

void Daemon_ReadStream(DAEMON* hub, LINKSTREAM* stream)
{
    if (!stream->socket) return;
    // A connection that never became a peer gives its record back.
    if (LinkStream_IsTcp(stream) && stream != &hub->outgoing && !stream->peered &&
        Time_Milliseconds() - stream->openedMs >= LINK_SILENT_STREAM_MS) {
        LinkStream_Close(stream);
        return;
    }
    if (stream->broken) {
        LinkStream_Close(stream);
        return;
    }
    if (!LinkStream_IsReadable(stream)) {
        // A frame begun long ago and never finished closes the stream.
        if (stream->headerCount > 0 && Time_Milliseconds() - stream->frameStartMs >= LINKFRAME_TIMEOUT_MS)
            LinkStream_Close(stream);
        return;
    }
    for (u32 i = 0; i < LINK_FRAMES_PER_READ && stream->socket; i++) {
        const u8* payload = nullptr;
        u32 length = 0;
        u64 time = 0;
        u32 generation = stream->generation;
        if (!LinkStream_ReadFrame(stream, &payload, &length, &time)) break;
        LINKSENDER sender;
        sender.transport = 2;
        sender.ip = stream->ip;
        sender.port = stream->port;
        sender.stream = stream;
        sender.generation = generation;
        sender.deviceName.AssignString(&stream->address);
        Daemon_HandlePacket(hub, payload, length, &sender, time);
    }
}

void Daemon_ReadStreams(DAEMON* hub)
{
    Daemon_ReadStream(hub, &hub->outgoing);
    // Records never leave the hub while it lives, and only this thread moves
    // them out of the accepted list: read a snapshot without the stream mutex,
    // which the packet handling below must not be taken under.
    LINKSTREAM* streams[LINK_STREAM_RECORDS];
    u32 n = 0;
    Mutex_Lock(hub->streamMutex);
    for (LINKSTREAM* s = hub->acceptedStreams.first; s && n < LINK_STREAM_RECORDS; s = s->next) streams[n++] = s;
    Mutex_Unlock(hub->streamMutex);
    bool closed = false;
    for (u32 i = 0; i < n; i++) {
        Daemon_ReadStream(hub, streams[i]);
        closed |= streams[i]->socket == nullptr;
    }
    if (!closed) return;
    Daemon_RecycleStreams(hub);
    hub->usbScanned = false; // a device that went may come back: scan at once
}

bool Daemon_BroadcastStreams(DAEMON* hub, const void* bytes, u32 length)
{
    Mutex_Lock(hub->streamMutex);
    LinkStream_WriteFrame(&hub->outgoing, bytes, length);
    for (LINKSTREAM* s = hub->acceptedStreams.first; s; s = s->next) LinkStream_WriteFrame(s, bytes, length);
    Mutex_Unlock(hub->streamMutex);
    return true;
}
