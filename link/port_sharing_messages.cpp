// Port-sharing messages: the ones this hub appends to a peer's bundle, the
// port list answer and a peer's port list; the peer lookups.
#include <string.h>

#include "link/port_sharing_local.h"

namespace {

u32 Link_AddressSize(const char* text) { return (u32(strlen(text)) + 4) & ~3u; }

// The peer-list lookups walk the list in its order.
template <class MATCH>
PEER* Daemon_FindPeerWhere(DAEMON* hub, MATCH match)
{
    for (PEER* p = hub->peers.first; p; p = p->next)
        if (match(p)) return p;
    return nullptr;
}

} // namespace

const char* const LINK_PORT_ADDRESSES[4] = {"/midi/in", "/midi/out", "/kbms/in", "/kbms/out"};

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

void Peer_AppendPortList(PEER* reply, const char* address, u32 kind, u32 direction)
{
    DAEMON* hub = reply->owner;
    SHAREDPORTLIST* list = Daemon_PortList(hub, kind, direction);
    // What one bundle can carry: its header and the message's size word
    // aside, the address, the tags (254 at most) and the names.
    const u32 room = LINK_DATAGRAM_MAX - 16 - 4;
    u32 fixed = Link_AddressSize(address);
    Mutex_Lock(list->mutex);
    u32 names = 0, nameBytes = 0;
    for (SHAREDPORT* port = list->first; port; port = port->next) {
        if (!port->present) continue;
        u32 size = Link_AddressSize(port->text);
        if (names == 254 || fixed + ((names + 1 + 2 + 3) & ~3u) + nameBytes + size > room) break;
        names++;
        nameBytes += size;
    }
    u8* start = Peer_BeginMessage(reply, fixed + ((names + 2 + 3) & ~3u) + nameBytes);
    if (start) {
        const u8* end = reply->bundle.base + reply->bundle.capacity;
        char tags[256];
        memcpy(tags, hub->typeTags, names + 1);
        tags[names + 1] = 0;
        u8* p = Osc_WriteString(start + 4, end, address);
        p = Osc_WriteString(p, end, tags);
        u32 written = 0;
        for (SHAREDPORT* port = list->first; port && written < names; port = port->next)
            if (port->present) {
                p = Osc_WriteString(p, end, port->text);
                written++;
            }
        Peer_EndMessage(reply, start, p);
    }
    Mutex_Unlock(list->mutex);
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

PEER* Daemon_FindPeerByDeviceName(DAEMON* hub, const char* deviceName)
{
    return Daemon_FindPeerWhere(hub, [&](PEER* p) { return p->deviceName.Compare(deviceName) == 0; });
}

PEER* Daemon_FindPeerByName(DAEMON* hub, const char* name)
{
    return Daemon_FindPeerWhere(hub, [&](PEER* p) { return p->name.Compare(name) == 0; });
}
