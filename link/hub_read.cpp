// The hub's poll step and its datagram reader.
#include "link/hub.h"
#include "link/hub_local.h"

namespace {

constexpr u32 LINK_DATAGRAMS_PER_READ = 256;
constexpr u32 LINK_BLOCKING_WAIT_MS = 100;

} // namespace

void Daemon_Poll(DAEMON* hub, u32 selector)
{
    if (selector & DAEMON_POLL_STREAMS) {
        if (hub->flags & DAEMON_SCAN_USB) Daemon_ScanUsbDevices(hub);
        if (hub->flags & DAEMON_LISTEN_9000) Daemon_AcceptStreams(hub);
        Daemon_ReadStreams(hub);
    }
    if (selector & DAEMON_POLL_DATAGRAMS) Daemon_ReadDatagrams(hub);
}

void Daemon_ReadDatagrams(DAEMON* hub)
{
    SOCKET* udp = hub->udp;
    if (!udp) return;
    // A blocking socket waits a little for the first datagram, so that its
    // thread can stop; a flood ends the call after LINK_DATAGRAMS_PER_READ.
    bool blocking = Net_TestFlags(Net_Context, udp, SOCKET_BLOCKING);
    for (u32 i = 0; i < LINK_DATAGRAMS_PER_READ; i++) {
        if (blocking && !Net_Select(Net_Context, udp, true, false, i == 0 ? LINK_BLOCKING_WAIT_MS : 1)) return;
        u32 ip = 0, port = 0;
        u64 time = 0;
        // One byte more than a datagram may hold tells a cut one from a whole one.
        i32 n = Net_RecvFromTimed(Net_Context, udp, &ip, &port, hub->datagram, i32(sizeof(hub->datagram)), &time);
        if (n <= 0) return;
        if (u32(n) > LINK_DATAGRAM_MAX || !LanGuard_IsLocalSource(&hub->guard, ip)) continue;
        // A program on this computer reaches the hub from loopback and, by
        // its broadcasts coming back, from each interface's address: all of
        // them are the one sender at 127.0.0.1, where the answers reach it.
        if ((ip >> 24) != 127 && LanGuard_IsOwnAddress(&hub->guard, ip)) ip = LINK_LOOPBACK;
        LINKSENDER sender;
        sender.transport = 1;
        sender.ip = ip;
        sender.port = port;
        Daemon_HandlePacket(hub, hub->datagram, u32(n), &sender, time);
    }
}
