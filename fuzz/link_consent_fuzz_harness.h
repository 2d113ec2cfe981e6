// Port sharing with an input policy that refuses: a hub shares the MIDI
// output "Synth" and the keyboard/mouse output "Mouse and Keyboard" with five
// senders, and only "Trusted" at 127.0.0.1 may post input. After every
// operation the harness checks (and aborts when it does not hold):
//   - bytes reach "Mouse and Keyboard" only from a sender at 127.0.0.1 that
//     holds the port, at the holder's own port;
//   - MIDI bytes reach "Synth" only from the sender that holds it;
//   - a port held by a peer that is still there moves to another peer only
//     when the user binds it.
// The hub has no sockets, so its answers go nowhere. Shared by the fuzz
// target and the test that replays its saved corpus.
//
// Input: records of an operation byte op; sender (op >> 3) % 5 of
//   0 "Trusted" 127.0.0.1:5000   1 "Evil" 10.0.0.2:5001   2 "Trusted" 10.0.0.3:5002
//   3 "Trusted" 127.0.0.1:5003   4 never announced 10.0.0.9:5009
// and by op % 8:
//   0  raw datagram: a length byte n and n bytes
//   1  bind request for "Synth" (op & 0x80: "Mouse and Keyboard"), id byte
//   2  release of that port, by the hub's id (id byte even) or the id byte
//   3  data for that port by the hub's id (id byte even) or the id byte, length byte and bytes
//   4  the sender announces itself
//   5  the sender says "/disconnect"
//   6  the clock moves op * 64 ms, the peers are checked; the user binds the
//      port to Trusted at 127.0.0.1 (op & 0x40) or unbinds it
//   7  state (",ii") or probe (",i") of that port, id byte
#pragma once

#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "foundation/clock.h"
#include "fuzz/link_hub_fuzz_harness.h"
#include "link/hub.h"
#include "link/kbmouse_ports.h"
#include "link/midi_ports.h"

namespace link_consent_fuzz {

using link_hub_fuzz::Clock;
using link_hub_fuzz::s_now;

struct SENDER {
    const char* name; // null: never announces
    u32 ip, port;
};
inline const SENDER SENDERS[5] = {{"Trusted", 0x7F000001, 5000},
                                  {"Evil", 0x0A000002, 5001},
                                  {"Trusted", 0x0A000003, 5002},
                                  {"Trusted", 0x7F000001, 5003},
                                  {nullptr, 0x0A000009, 5009}};

inline const SENDER* s_current; // the sender of the datagram being handled
inline DAEMON* s_hub;

[[noreturn]] inline void Fail(const char* what)
{
    fprintf(stderr, "link_consent_fuzz: %s\n", what);
    abort();
}

inline SHAREDPORT* Port(u32 kind)
{
    return BsTree_FindName(&s_hub->ports[kind * 2 + 1], kind ? "Mouse and Keyboard" : "Synth");
}

// MIDI bytes written into "Synth": only while its holder's datagram is handled.
inline void SynthWritten(void*, void*, const u8*, u32, u64, void*)
{
    SHAREDPORT* port = Port(0);
    PEER* holder = port ? port->boundPeer : nullptr;
    if (!s_current || !holder || holder->ip != s_current->ip || holder->port != s_current->port)
        Fail("MIDI data from a sender that does not hold the port");
}

inline std::string Message(const char* address, const char* tags, u32 id, const std::string& a = "",
                           const std::string& b = "", bool blob = false)
{
    u8 m[600];
    const u8* end = m + sizeof(m);
    u8* p = Osc_WriteString(m, end, address);
    p = Osc_WriteString(p, end, tags);
    p = Osc_WriteInt(p, end, id);
    if (blob) {
        p = Osc_WriteInt(p, end, u32(a.size()));
        for (size_t i = 0; i < ((a.size() + 3) & ~size_t(3)); i++) *p++ = i < a.size() ? u8(a[i]) : 0;
    } else if (tags[2] == 's') {
        p = Osc_WriteString(Osc_WriteString(p, end, a.c_str()), end, b.c_str());
    } else if (tags[2] == 'i') {
        p = Osc_WriteInt(p, end, u32(a.size()));
    }
    return std::string((const char*)m, size_t(p - m));
}

inline void Send(const SENDER& from, const std::string& bytes)
{
    s_current = &from;
    link_hub_fuzz::Datagram(s_hub, bytes, from.ip, from.port);
    s_current = nullptr;
}

// The holder's address, 0 when unbound.
inline u64 Holder(u32 kind)
{
    SHAREDPORT* port = Port(kind);
    PEER* p = port ? port->boundPeer : nullptr;
    return p ? u64(p->ip) << 32 | p->port : 0;
}

inline bool StillThere(u64 holder)
{
    for (PEER* p = s_hub->peers.first; p; p = p->next)
        if ((u64(p->ip) << 32 | p->port) == holder) return true;
    return false;
}

inline void Run(const u8* data, size_t size)
{
    s_now = i64(1) << 42;
    Mac_SetClockHook(Clock);
    s_hub = new DAEMON();
    s_hub->flags = DAEMON_DAEMON_FLAGS;
    s_hub->inputPolicy = [](void*, const PEER* peer, const char*) {
        return peer->name.Compare("Trusted") == 0 && peer->ip == 0x7F000001;
    };
    void* synth = Midi_Ports.CreatePort(1, "Synth", SynthWritten, nullptr, 0);
    void* keyboard = KbMouse_Ports.CreatePort(1, "Mouse and Keyboard", nullptr, nullptr, 0);
    Daemon_RefreshMidiPorts(s_hub);
    Daemon_RefreshKbMousePorts(s_hub);
    u8 ring[KBMOUSE_RING_CAPACITY];

    for (size_t i = 0; i < size;) {
        u8 op = data[i++];
        auto next = [&]() -> u8 { return i < size ? data[i++] : 0; };
        const SENDER& from = SENDERS[(op >> 3) % 5];
        u32 kind = op >> 7;
        const char* local = kind ? "Mouse and Keyboard" : "Synth";
        const char* request = kind ? "/kbms/in" : "/midi/in";
        u64 holders[2] = {Holder(0), Holder(1)};
        bool userBind = false;
        auto id = [&](u8 byte) { return (byte & 1) == 0 && Port(kind) ? Port(kind)->bindingId : u32(byte); };
        switch (op % 8) {
        case 0: {
            u32 n = next();
            if (n > size - i) n = u32(size - i);
            Send(from, std::string((const char*)data + i, n));
            i += n;
            break;
        }
        case 1: Send(from, Message(request, ",iss", next(), "Its Port", local)); break;
        case 2: Send(from, Message(request, ",iss", id(next()), "", local)); break;
        case 3: {
            u32 bindingId = id(next());
            u32 n = next();
            if (n > size - i) n = u32(size - i);
            Send(from, Message(kind ? "/kbms/out" : "/midi/out", ",ib", bindingId,
                               std::string((const char*)data + i, n), "", true));
            i += n;
            break;
        }
        case 4:
            if (from.name) Send(from, link_hub_fuzz::Announce("/tavik", from.name, 0));
            break;
        case 5: Send(from, std::string("/disconnect\0", 12)); break;
        case 6:
            s_now += i64(op) * 64000;
            Daemon_CheckPeers(s_hub);
            Daemon_BindSharedPort(s_hub, local, kind, 1, "Trusted", 0x7F000001, 5000, (op & 0x40) ? "Keys" : nullptr, 1,
                                  nullptr);
            userBind = true;
            break;
        default: Send(from, Message(request, (next() & 1) ? ",ii" : ",i", id(next()), "xx")); break;
        }
        // Events only from the trusted address, at the holder's own port.
        if (u32 n = KbMouse_Ports.ReadPort(keyboard, ring, sizeof(ring), nullptr)) {
            (void)n;
            PEER* holder = Port(1) ? Port(1)->boundPeer : nullptr;
            if (op % 8 != 3 || from.ip != 0x7F000001 || !holder || holder->port != from.port)
                Fail("keyboard/mouse events from a peer that may not post them");
        }
        for (u32 k = 0; k < 2; k++) {
            u64 now = Holder(k);
            if (holders[k] && now && now != holders[k] && StillThere(holders[k]) && !(userBind && k == kind))
                Fail("a held port moved to another peer");
        }
    }
    Daemon_DisconnectAll(s_hub);
    delete s_hub;
    s_hub = nullptr;
    Midi_Ports.ClosePort(synth);
    KbMouse_Ports.DeletePort(keyboard);
    Mac_SetClockHook(nullptr);
}

} // namespace link_consent_fuzz
