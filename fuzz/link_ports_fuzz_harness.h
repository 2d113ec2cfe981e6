// Port-sharing messages into a hub whose ports are bound: in-process MIDI
// ports and plain keyboard/mouse ports of both directions, bound to a device
// with a clock exchange, while the input also writes into the inputs and
// pumps them, refreshes the lists and runs the upkeep on a clock it moves.
// The hub has no sockets, so its answers go nowhere. Shared by the fuzz
// target and the test that replays its saved corpus.
//
// Input: records, each an operation byte, then for messages a length byte n
// and n bytes:
//   op % 4 == 0  a datagram from the bound device 127.0.0.1:5000
//   op % 4 == 1  a datagram from a stranger 10.0.0.(op / 4):4000
//   op % 4 == 2  the n bytes written into the MIDI and keyboard/mouse inputs, then both pumped
//   op % 4 == 3  the clock moves op * 64 ms; the lists are refreshed (op & 4),
//                the user binds or unbinds "Synth" (op & 8), the peers are checked
#pragma once

#include <memory>
#include <string>

#include "foundation/clock.h"
#include "link/hub.h"
#include "link/kbmouse_ports.h"
#include "link/midi_ports.h"

namespace link_ports_fuzz {

inline i64 s_now;
inline i64 Clock() { return s_now; }

// A ",iss" request.
inline std::string Request(const char* address, u32 id, const char* remote, const char* local)
{
    u8 m[128];
    const u8* end = m + sizeof(m);
    u8* p = Osc_WriteString(m, end, address);
    p = Osc_WriteString(p, end, ",iss");
    p = Osc_WriteInt(p, end, id);
    p = Osc_WriteString(p, end, remote);
    p = Osc_WriteString(p, end, local);
    return std::string((const char*)m, size_t(p - m));
}

inline void Datagram(DAEMON* hub, const std::string& bytes, u32 ip, u32 port)
{
    LINKSENDER s;
    s.ip = ip;
    s.port = port;
    Daemon_HandlePacket(hub, (const u8*)bytes.data(), u32(bytes.size()), &s, u64(s_now));
}

inline void Run(const u8* data, size_t size)
{
    s_now = i64(1) << 42;
    Mac_SetClockHook(Clock);
    static std::unique_ptr<DAEMON> hub(new DAEMON());
    LanGuard_Init(&hub->guard);
    hub->flags = DAEMON_DAEMON_FLAGS;
    hub->inputPolicy = [](void*, const PEER*, const char*) { return true; };
    void* midi[2] = {Midi_Ports.CreatePort(0, "Keys", nullptr, nullptr, 0),
                     Midi_Ports.CreatePort(
                         1, "Synth", [](void*, void*, const u8*, u32, u64, void*) {}, nullptr, 0)};
    void* kbmouse[2] = {KbMouse_Ports.CreatePort(0, "Recorder", nullptr, nullptr, 0),
                        KbMouse_Ports.CreatePort(1, "Mouse and Keyboard", nullptr, nullptr, 0)};
    Daemon_RefreshMidiPorts(hub.get());
    Daemon_RefreshKbMousePorts(hub.get());
    u8 announce[64];
    u8* p = Osc_WriteString(announce, announce + 64, "/tavik");
    p = Osc_WriteString(p, announce + 64, ",siii");
    p = Osc_WriteString(p, announce + 64, "Device");
    p = Osc_WriteInt(p, announce + 64, 1000);
    p = Osc_WriteInt(p, announce + 64, 0);
    p = Osc_WriteInt(p, announce + 64, 5001);
    Datagram(hub.get(), std::string((const char*)announce, size_t(p - announce)), 0x7F000001, 5000);
    // Bindings of every list: ids 1 to 4.
    Datagram(hub.get(), Request("/midi/in", 1, "Out", "Synth"), 0x7F000001, 5000);
    Datagram(hub.get(), Request("/midi/out", 2, "In", "Keys"), 0x7F000001, 5000);
    Datagram(hub.get(), Request("/kbms/in", 3, "Keys", "Mouse and Keyboard"), 0x7F000001, 5000);
    Datagram(hub.get(), Request("/kbms/out", 4, "Pointer", "Recorder"), 0x7F000001, 5000);

    for (size_t i = 0; i < size;) {
        u8 op = data[i++];
        if (op % 4 == 3) {
            s_now += i64(op) * 64000;
            if (op & 4) {
                Daemon_RefreshMidiPorts(hub.get());
                Daemon_RefreshKbMousePorts(hub.get());
            }
            if (op & 8)
                Daemon_BindSharedPort(hub.get(), "Synth", 0, 1, "Device", 0, 0, (op & 16) ? nullptr : "Mine", 1,
                                      nullptr);
            Daemon_CheckPeers(hub.get());
            continue;
        }
        u32 n = i < size ? data[i++] : 0;
        if (n > size - i) n = u32(size - i);
        std::string bytes((const char*)data + i, n);
        i += n;
        if (op % 4 == 0)
            Datagram(hub.get(), bytes, 0x7F000001, 5000);
        else if (op % 4 == 1)
            Datagram(hub.get(), bytes, 0x0A000000 | (op / 4), 4000);
        else {
            Midi_Ports.WritePort(midi[0], (const u8*)bytes.data(), n, u64(op));
            KbMouse_Ports.WritePort(kbmouse[0], (const u8*)bytes.data(), n, 0);
            Daemon_PumpInputs(hub.get(), 0);
            Daemon_PumpInputs(hub.get(), 1);
        }
    }
    Daemon_DisconnectAll(hub.get());
    for (void* port : midi) Midi_Ports.ClosePort(port);
    for (void* port : kbmouse) KbMouse_Ports.DeletePort(port);
    Mac_SetClockHook(nullptr);
}

} // namespace link_ports_fuzz
