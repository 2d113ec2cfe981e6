// The hub's packet handling with peers in place: datagrams from known and
// unknown senders, stream bytes cut at chosen points and read from a USB-like
// stream, and peer checks on a clock the input moves. The hub has no sockets
// of its own, so its answers go nowhere except on the stream, whose far end
// is drained by a thread of its own. Shared by the fuzz target and the test that replays its saved
// corpus.
//
// Input: records, each an operation byte and for datagrams and stream bytes a
// length byte n and n bytes:
//   op % 4 == 0  datagram from the known device 127.0.0.1:5000
//   op % 4 == 1  datagram from 10.0.0.(op / 4):(4000 + op)
//   op % 4 == 2  stream bytes, then the stream is read
//   op % 4 == 3  the clock moves op * 64 ms and the peers are checked
#pragma once

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <thread>

#include "foundation/clock.h"
#include "foundation/mem.h"
#include "link/hub.h"

namespace link_hub_fuzz {

inline i64 s_now;
inline i64 Clock() { return s_now; }

inline std::string Announce(const char* address, const char* name, u32 sync)
{
    u8 b[128];
    const u8* end = b + sizeof(b);
    u8* p = Osc_WriteString(b, end, address);
    p = Osc_WriteString(p, end, ",siii");
    p = Osc_WriteString(p, end, name);
    p = Osc_WriteInt(p, end, 1000);
    p = Osc_WriteInt(p, end, 0);
    p = Osc_WriteInt(p, end, sync);
    return std::string((const char*)b, size_t(p - b));
}

inline void Datagram(DAEMON* hub, const std::string& bytes, u32 ip, u32 port)
{
    LINKSENDER s;
    s.ip = ip;
    s.port = port;
    Daemon_HandlePacket(hub, (const u8*)bytes.data(), u32(bytes.size()), &s, u64(s_now));
}

// Reads and drops what the hub sends on the stream until the hub closes it:
// a burst of answers must not find the stream full.
inline void Drain(int fd)
{
    char sink[4096];
    for (;;) {
        pollfd p = {fd, POLLIN, 0};
        if (poll(&p, 1, 1000) < 0) return;
        ssize_t n = read(fd, sink, sizeof(sink));
        if (n == 0 || (n < 0 && errno != EAGAIN)) return;
    }
}

inline void Run(const u8* data, size_t size)
{
    s_now = i64(1) << 42; // far from 0: the 32-bit clock has wrapped many times
    Mac_SetClockHook(Clock);
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return;
    fcntl(pair[0], F_SETFL, O_NONBLOCK);
    fcntl(pair[1], F_SETFL, O_NONBLOCK);
    // One hub for every run (it is large); each run leaves it closed and empty.
    static std::unique_ptr<DAEMON> hub(new DAEMON());
    LanGuard_Init(&hub->guard);
    hub->flags = DAEMON_DAEMON_FLAGS | DAEMON_QUERY_HOSTNAME | DAEMON_ANSWER_TAVIK;
    // A USB-like stream standing for the device on the cable.
    SOCKET* s = (SOCKET*)Sys_Calloc(1, sizeof(SOCKET));
    s->kind = SOCKET_TCP;
    s->fd = pair[0];
    hub->outgoing.socket = s;
    hub->outgoing.ip = LINK_USB_IP;
    hub->outgoing.port = LINK_STREAM_PORT;
    hub->outgoing.address.Assign("FUZZ-UDID");
    // Peers: a device with a sync port, this computer, a stranger and the stream's device.
    Datagram(hub.get(), Announce("/tavik", "Device", 5001), 0x7F000001, 5000);
    Datagram(hub.get(), Announce("/tavik", hub->hostName.text, 0xFFFFFFFF), 0x7F000001, 6000);
    Datagram(hub.get(), Announce("/hostname", "Other", 0), 0x0A000002, 7000);
    std::string a = Announce("/tavik", "Cable", 0);
    std::string framed = std::string{0, 0, 0, char(a.size())} + a;
    if (write(pair[1], framed.data(), framed.size()) != ssize_t(framed.size())) abort();
    Daemon_ReadStream(hub.get(), &hub->outgoing);
    std::thread drain(Drain, pair[1]);

    for (size_t i = 0; i < size;) {
        u8 op = data[i++];
        if (op % 4 == 3) {
            s_now += i64(op) * 64000;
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
            Datagram(hub.get(), bytes, 0x0A000000 | (op / 4), 4000 + op);
        else if (hub->outgoing.socket) {
            if (write(pair[1], bytes.data(), bytes.size()) < 0) break;
            Daemon_ReadStream(hub.get(), &hub->outgoing);
        }
    }
    Daemon_DisconnectAll(hub.get()); // closes the hub's end: the drain ends
    drain.join();
    close(pair[1]);
    Mac_SetClockHook(nullptr);
}

} // namespace link_hub_fuzz
