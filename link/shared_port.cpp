// Shared port records: their life, and the handler behind each kind.
#include <sys/random.h>

#include "foundation/clock.h"
#include "foundation/mem.h"
#include "link/hub.h"
#include "link/kbmouse_ports.h"
#include "link/midi_ports.h"

PORT_HANDLER* Daemon_PortHandler(u32 kind)
{
    if (kind == 0) return &Midi_Ports;
    return &KbMouse_Ports;
}

u32 Daemon_RandomStart()
{
    u32 r = 0;
    if (getrandom(&r, sizeof(r), GRND_NONBLOCK) != ssize_t(sizeof(r))) r = u32(uintptr_t(&r) >> 4) ^ 0x9E3779B9u;
    return r;
}

u32 Daemon_NewBindingId(DAEMON* hub)
{
    // Ids follow each other from a random start, so no two ports of a hub
    // share one and nothing about the process shows on the wire.
    u32 id;
    do id = hub->nextBindingId.fetch_add(1, std::memory_order_relaxed);
    while (id == 0);
    return id;
}

u32 Daemon_NewPeerBindingId(SHAREDPORTLIST* list)
{
    // Drawn afresh for every binding: a sender that knows one id, or the
    // order in which they are given, cannot guess another binding's.
    for (;;) {
        u32 id = 0;
        if (getrandom(&id, sizeof(id), 0) != ssize_t(sizeof(id))) id = Daemon_RandomStart() ^ u32(Time_Microseconds());
        // Kept below 2^31: the answer carries it as a signed 32-bit number,
        // and a device should never read a negative one.
        id &= 0x7FFFFFFFu;
        bool used = id == 0;
        for (SHAREDPORT* p = list->first; p && !used; p = p->next) used = p->bindingId == id || p->ownId == id;
        if (!used) return id;
    }
}

SHAREDPORT::SHAREDPORT(DAEMON* hub, u32 portKind, u32 portDirection)
    : kind(portKind), direction(portDirection), owner(hub), ownId(Daemon_NewBindingId(hub))
{}

SHAREDPORT::~SHAREDPORT()
{
    if (handle) Daemon_PortHandler(kind)->ClosePort(handle);
    handle = nullptr;
    if (owner) owner->PortRemoved(this);
}

void* SHAREDPORT::operator new(size_t size) noexcept { return Mem_Alloc(i32(size), 0); }

void SHAREDPORT::operator delete(void* p) { Mem_Free(p, 0); }
