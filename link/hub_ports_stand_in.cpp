// Port sharing as the hub needs it before the shared ports exist: the four
// lists stay empty, so requests bind nothing, probes and data learn that no
// binding is known, port lists are empty and a departing peer holds no port.
// The port-sharing protocol replaces every function here by name.
#include <string.h>

#include "link/hub.h"

namespace {

u32 Link_AddressSize(const char* text) { return (u32(strlen(text)) + 4) & ~3u; }

} // namespace

void Peer_AppendMessageISS(PEER* peer, const char* address, u32 id, const char* a, const char* b)
{
    u8* start = Peer_BeginMessage(peer, Link_AddressSize(address) + 8 + Link_AddressSize(a) + Link_AddressSize(b));
    if (!start) return;
    const u8* end = peer->bundle.base + peer->bundle.capacity;
    u8* p = Osc_WriteString(start + 4, end, address);
    p = Osc_WriteString(p, end, ",iss");
    p = Osc_WriteInt(p, end, id);
    p = Osc_WriteString(p, end, a);
    p = Osc_WriteString(p, end, b);
    Peer_EndMessage(peer, start, p);
}

void Peer_AppendMessageII(PEER* peer, const char* address, u32 id, u32 value)
{
    u8* start = Peer_BeginMessage(peer, Link_AddressSize(address) + 12);
    if (!start) return;
    const u8* end = peer->bundle.base + peer->bundle.capacity;
    u8* p = Osc_WriteString(start + 4, end, address);
    p = Osc_WriteString(p, end, ",ii");
    p = Osc_WriteInt(p, end, id);
    p = Osc_WriteInt(p, end, value);
    Peer_EndMessage(peer, start, p);
}

void Peer_AppendMessageI(PEER* peer, const char* address, u32 id)
{
    u8* start = Peer_BeginMessage(peer, Link_AddressSize(address) + 8);
    if (!start) return;
    const u8* end = peer->bundle.base + peer->bundle.capacity;
    u8* p = Osc_WriteString(start + 4, end, address);
    p = Osc_WriteString(p, end, ",i");
    p = Osc_WriteInt(p, end, id);
    Peer_EndMessage(peer, start, p);
}

void Daemon_HandlePortRequest(DAEMON*, PEER*, u32, u32, const u8*, const u8*) {}

void Daemon_SetPortState(DAEMON*, PEER*, u32, u32, const u8*, const u8*) {}

u32 Daemon_GetPortState(DAEMON*, PEER*, u32, u32, const u8*, const u8*) { return 0; }

void Daemon_HandlePortData(DAEMON* hub, const u8* args, const u8* end, u32 kind, bool, bool, u64)
{
    u32 id = 0;
    if (!Osc_ReadInt(args, end, &id)) return;
    // No binding has this id: the sender learns that it is gone.
    Peer_AppendMessageII(&hub->replyPeer, kind ? "/kbms/in" : "/midi/in", id, 0);
    Peer_FlushBundle(&hub->replyPeer);
}

void Peer_AppendPortList(PEER* reply, const char* address, u32, u32)
{
    u8* start = Peer_BeginMessage(reply, Link_AddressSize(address) + 4);
    if (!start) return;
    const u8* end = reply->bundle.base + reply->bundle.capacity;
    u8* p = Osc_WriteString(start + 4, end, address);
    p = Osc_WriteString(p, end, ",");
    Peer_EndMessage(reply, start, p);
}

void Daemon_HandlePortList(DAEMON* hub, PEER* sender, u32 kind, const u8* typeTag, const u8* end, u32 direction)
{
    hub->RemotePortListBegin(sender, kind, direction);
    const u8* p = Osc_SkipString(typeTag, end);
    for (const u8* t = typeTag + 1; p && t < end && *t == 's'; t++) {
        cstring<256> name;
        p = Osc_ReadString(p, end, &name);
        if (!p || name.length == 0) break;
        hub->RemotePortListed(sender, name.text, kind, direction);
    }
    hub->RemotePortListEnd(sender, kind, direction);
}

void Daemon_MaintainPorts(DAEMON*, u32) {}

void Peer_Disconnect(PEER* peer)
{
    if (peer->owner) peer->owner->PeerRemoved(peer);
}
