// Discovery and peer liveness on the test clock: announcements, the local
// peer real and spoofed, senders from outside, the per-address cap and a full
// table, re-queries and drop limits, and the wrap of the 32-bit clock.
#include "tests/link/hub_fixture.h"
#include "tests/link/hub_isolation.h"
#include "tests/link/stream_pair.h"
#include "tests/support/fake_clock.h"

namespace {

// A hub open with the daemon's flags on the test clock; this computer's
// interfaces are given: loopback and 10.1.2.1/24.
struct ClockHub {
    std::unique_ptr<RecordingHub> hub = std::make_unique<RecordingHub>();
    explicit ClockHub(i64 startMs = 1000000, u32 flags = DAEMON_DAEMON_FLAGS)
    {
        FakeClock_Install(startMs * 1000);
        setenv("USBMUXD_SOCKET_ADDRESS", "UNIX:/nonexistent/tavik-usbmuxd", 1);
        EXPECT_EQ(Daemon_Open(hub.get(), flags & ~u32(DAEMON_BIND_8001 | DAEMON_LISTEN_9000)), 1);
        const LINKNET nets[] = {{0x7F000000, 0xFF000000, 0x7FFFFFFF}, {0x0A010200, 0xFFFFFF00, 0x0A0102FF}};
        const u32 addresses[] = {0x7F000001, 0x0A010201};
        LanGuard_SetInterfaces(&hub->guard, nets, addresses, 2);
    }
    ~ClockHub()
    {
        Daemon_DisconnectAll(hub.get());
        FakeClock_Remove();
    }
    void Announce(const std::string& name, u32 port, u32 ip = 0x7F000001, int sync = 0)
    {
        Link_Handle(hub.get(), Osc_Announce("/tavik", name.c_str(), 1000, 2, sync), port, 0, ip);
    }
    void After(u32 ms)
    {
        FakeClock_AdvanceMs(ms);
        Daemon_CheckPeers(hub.get());
    }
};

TEST(HubDiscovery, AnnouncementsCreateAndRefreshPeers)
{
    LINK_REQUIRE_ISOLATION();
    ClockHub c;
    lo_message m = lo_message_new();
    lo_message_add_string(m, "Bare");
    Link_Handle(c.hub.get(), Osc_Bytes("/tavik", m), 5000);
    PEER* bare = Link_PeerNamed(c.hub.get(), "Bare");
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->number1, 0);
    EXPECT_EQ(bare->number2, 0);
    EXPECT_EQ(bare->syncState, 0);

    c.Announce("Pad", 5001, 0x7F000001, -1);
    c.Announce("Pad", 5001, 0x7F000001, -1);
    EXPECT_EQ(Link_CountPeers(c.hub.get()), 2);
    PEER* pad = Link_PeerNamed(c.hub.get(), "Pad");
    EXPECT_EQ(pad->syncPort, 5001u); // -1: the port it came from
    EXPECT_EQ(pad->syncState, 1);
    c.Announce("Pad", 5001, 0x0A010205);
    EXPECT_EQ(Link_CountPeers(c.hub.get()), 3);
    EXPECT_EQ(c.hub->log, (std::vector<std::string>{"added Bare", "updated Bare", "added Pad", "updated Pad",
                                                    "updated Pad", "added Pad", "updated Pad"}));
}

TEST(HubDiscovery, LocalPeerRealAndSpoofed)
{
    LINK_REQUIRE_ISOLATION();
    ClockHub c;
    const std::string host = Link_HostName();
    c.Announce(host, 6000, 0x7F000001);
    c.Announce(host, 6001, 0x0A010201); // this computer's own LAN address
    ASSERT_EQ(Link_CountPeers(c.hub.get()), 1);
    PEER* local = c.hub->peers.first;
    EXPECT_TRUE(local->isLocal);
    EXPECT_EQ(local->ip, LINK_LOOPBACK);
    EXPECT_EQ(local->port, 6001u);
    // Another host of the LAN that takes this computer's name is only a peer.
    c.Announce(host, 6000, 0x0A010207);
    ASSERT_EQ(Link_CountPeers(c.hub.get()), 2);
    PEER* spoof = c.hub->peers.first;
    EXPECT_FALSE(spoof->isLocal);
    EXPECT_EQ(spoof->ip, 0x0A010207u);
    EXPECT_EQ(local->ip, LINK_LOOPBACK);
}

TEST(HubDiscovery, SendersFromOutsideTheLan)
{
    LINK_REQUIRE_ISOLATION();
    ClockHub c;
    c.Announce("LinkLocal", 5000, 0xA9FE0102);
    EXPECT_EQ(Link_CountPeers(c.hub.get()), 0);
    LANGUARD* g = &c.hub->guard;
    EXPECT_TRUE(LanGuard_IsLocalSource(g, 0x7F000001));
    EXPECT_TRUE(LanGuard_IsLocalSource(g, 0x0A0102FE));
    EXPECT_FALSE(LanGuard_IsLocalSource(g, 0x0A010301)); // off-link
    EXPECT_FALSE(LanGuard_IsLocalSource(g, 0xA9FE0102));
    EXPECT_TRUE(LanGuard_Allow(g, 0x0A010000, 16));
    EXPECT_FALSE(LanGuard_Allow(g, 0xA9FE0000, 16));
    EXPECT_TRUE(LanGuard_Allow(g, 0, 0));
    EXPECT_TRUE(LanGuard_IsLocalSource(g, 0x0A010301));
    EXPECT_FALSE(LanGuard_IsLocalSource(g, 0xA9FE0102)); // never, whatever the setting
    // Answers go neither to the subnet's broadcast nor to its network address.
    EXPECT_FALSE(LanGuard_MayAnswer(g, 0x0A0102FF, 8001));
    EXPECT_FALSE(LanGuard_MayAnswer(g, 0x0A010200, 8001));
    EXPECT_TRUE(LanGuard_MayAnswer(g, 0x0A010207, 8001));
}

TEST(HubDiscovery, PerAddressCapAndFullTable)
{
    LINK_REQUIRE_ISOLATION();
    ClockHub c;
    for (u32 port = 1; port <= 9; port++) c.Announce("Port" + std::to_string(port), port, 0x0A010209);
    EXPECT_EQ(Link_CountPeers(c.hub.get()), int(LINK_PEERS_PER_ADDRESS));
    EXPECT_EQ(Link_PeerNamed(c.hub.get(), "Port9"), nullptr);

    // Fill the table from other addresses.
    for (u32 i = 0; Link_CountPeers(c.hub.get()) < int(LINK_MAX_PEERS); i++) {
        FakeClock_AdvanceMs(1);
        c.Announce("Host" + std::to_string(i), 100 + i % 8, 0x0A010210 + i / 8);
    }
    // A full table keeps its peers: newcomers are turned away, however
    // many, and none of the owners is pushed out (no churn).
    for (u32 i = 0; i < 40; i++) {
        FakeClock_AdvanceMs(1);
        c.Announce("Newcomer" + std::to_string(i), 7000 + i, 0x0A010250 + i / 8);
    }
    EXPECT_EQ(Link_CountPeers(c.hub.get()), int(LINK_MAX_PEERS));
    EXPECT_EQ(Link_PeerNamed(c.hub.get(), "Newcomer0"), nullptr);
    EXPECT_NE(Link_PeerNamed(c.hub.get(), "Port1"), nullptr);
    EXPECT_NE(Link_PeerNamed(c.hub.get(), "Port2"), nullptr);
    // Once owners go silent, newcomers get their places.
    c.After(4100);
    c.Announce("Device", 7000, 0x0A010250);
    EXPECT_NE(Link_PeerNamed(c.hub.get(), "Device"), nullptr);
}

TEST(HubLiveness, DatagramPeerDropLimits)
{
    LINK_REQUIRE_ISOLATION();
    ClockHub c;
    UdpDevice free, bound;
    c.Announce("Free", free.port);
    c.Announce("Bound", bound.port);
    Link_PeerNamed(c.hub.get(), "Bound")->boundPorts = 1;
    c.After(4000);
    EXPECT_EQ(Link_CountPeers(c.hub.get()), 2);
    EXPECT_EQ(bound.Receive(20).size(), 0u);
    c.After(1);
    EXPECT_EQ(Link_PeerNamed(c.hub.get(), "Free"), nullptr);
    PEER* b = Link_PeerNamed(c.hub.get(), "Bound");
    ASSERT_NE(b, nullptr);
    // Asked again, unbundled, with the query the flags send.
    EXPECT_EQ(bound.Receive(200), std::vector<std::string>{Osc_Bare("/tavik")});
    c.After(999);
    EXPECT_EQ(bound.Receive(20).size(), 0u); // not within a second
    c.After(1);
    EXPECT_EQ(bound.Receive(200).size(), 1u);
    c.After(1999);
    EXPECT_NE(Link_PeerNamed(c.hub.get(), "Bound"), nullptr); // 7000 ms
    c.After(1);
    EXPECT_EQ(Link_PeerNamed(c.hub.get(), "Bound"), nullptr);
    EXPECT_EQ(c.hub->log.back(), "removed Bound");
}

TEST(HubLiveness, StreamPeersAreAskedAgainAndKeptWhileConnected)
{
    LINK_REQUIRE_ISOLATION();
    StreamPair pair;
    ClockHub c;
    LINKSENDER s;
    s.transport = 2;
    s.ip = pair.stream->ip;
    s.port = pair.stream->port;
    s.stream = pair.stream.get();
    s.generation = pair.stream->generation;
    std::string a = Osc_Announce("/tavik", "Tcp", 0, 0, 0);
    Daemon_HandlePacket(c.hub.get(), (const u8*)a.data(), u32(a.size()), &s, 0);
    ASSERT_EQ(Link_CountPeers(c.hub.get()), 1);
    EXPECT_TRUE(pair.stream->peered);
    c.After(4000);
    EXPECT_TRUE(pair.FarFrames(20).empty());
    c.After(1);
    EXPECT_EQ(pair.FarFrames(200), std::vector<std::string>{Osc_Bare("/tavik")});
    c.After(30000);
    EXPECT_EQ(Link_CountPeers(c.hub.get()), 1); // its stream still has a socket
    pair.FarFrames(50);
    // The connection goes: the peer is dropped once silent beyond 6000 ms.
    LinkStream_Close(pair.stream.get());
    c.After(1);
    EXPECT_EQ(Link_CountPeers(c.hub.get()), 0);
}

TEST(HubLiveness, The32BitClockWrapChangesNothing)
{
    LINK_REQUIRE_ISOLATION();
    ClockHub c((i64(1) << 32) - 1000);
    UdpDevice device;
    c.Announce("Pad", device.port);
    c.After(3000); // past the wrap of the 32-bit clock
    EXPECT_EQ(Link_CountPeers(c.hub.get()), 1);
    c.After(1000);
    EXPECT_EQ(Link_CountPeers(c.hub.get()), 1);
    c.After(1);
    EXPECT_EQ(Link_CountPeers(c.hub.get()), 0);
}

} // namespace
