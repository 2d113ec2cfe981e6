// The "/sync" exchange as a device drives it: answers, samples and their
// average, messages out of order, replays and stamps near 2^63.
#include "tests/link/hub_fixture.h"
#include "tests/link/hub_isolation.h"

namespace {

// Builds one OSC "/sync" message with each stamp as an int64 argument, in the order given. A stamp
// at or above 2^63 becomes a negative int64 through the cast, but its 64 bits are kept.
std::string Sync(std::vector<u64> stamps)
{
    lo_message m = lo_message_new();
    for (u64 s : stamps) lo_message_add_int64(m, int64_t(s));
    return Osc_Bytes("/sync", m);
}

// The stamps of a "/sync" datagram.
std::vector<u64> Stamps(const std::string& d)
{
    std::vector<u64> out;
    // The type tags start at offset 8 because "/sync" plus its null fills exactly 8 bytes. Then n
    // counts the 'h' tags after the comma, and the count stops at the tag string's null.
    size_t tags = 8, n = 0;
    while (d[tags + 1 + n] == 'h') n++;
    // The tag string is the comma, n tags and a null, padded to a multiple of 4, so its length is
    // (n + 5) & ~3. For three stamps that is 8, so the values start at offset 16. For one stamp it
    // is 4, so they start at offset 12.
    size_t at = tags + ((n + 5) & ~size_t(3));
    for (size_t i = 0; i < n; i++, at += 8) {
        u64 v = 0;
        // Joins the eight bytes big-endian; the u8 cast keeps a char with its top bit set from
        // sign-extending.
        for (int b = 0; b < 8; b++) v = v << 8 | u8(d[at + b]);
        out.push_back(v);
    }
    return out;
}

// An editor hub with one announced peer, "Pad". The peer sends from device and gives sync's port
// as its sync port, and the hub's answers are expected at sync.
struct SyncHub {
    std::unique_ptr<RecordingHub> hub = std::make_unique<RecordingHub>();
    UdpDevice device, sync;
    PEER* peer = nullptr;
    SyncHub()
    {
        setenv("USBMUXD_SOCKET_ADDRESS", "UNIX:/nonexistent/tavik-usbmuxd", 1);
        EXPECT_EQ(Daemon_Open(hub.get(), DAEMON_EDITOR_FLAGS), 1);
        // The last announce argument is the sync port, so answers to "/sync" go to sync.port
        // rather than device.port.
        Link_Handle(hub.get(), Osc_Announce("/tavik", "Pad", 0, 0, int(sync.port)), device.port);
        peer = Link_PeerNamed(hub.get(), "Pad");
    }
    ~SyncHub() { Daemon_DisconnectAll(hub.get()); }
    // One exchange: the device's t1 arrives at t2; the answer's t3 is the
    // hub's; the device's t4 comes delay µs after t3 by its clock.
    std::vector<u64> Exchange(u64 t1, u64 t2, u64 delay, bool fromSyncPort = false)
    {
        // The final argument is the arrival time the hub records as t2.
        Link_Handle(hub.get(), Sync({t1}), fromSyncPort ? sync.port : device.port, t2);
        std::vector<std::string> got = sync.Receive(300);
        if (got.size() != 1) return {};
        std::vector<u64> s = Stamps(got[0]);
        // A wrong-sized answer is still returned, so the caller's size assertion fails and shows
        // what arrived.
        if (s.size() != 3) return s;
        // t4 = t1 + (t3 - t2) + delay, so the round trip less the hub's hold time comes to exactly
        // delay. For example, with t1 = 5000 and delay = 300, the sample is 300 whatever t3 is.
        Link_Handle(hub.get(), Sync({s[0], s[1], s[2], t1 + (s[2] - s[1]) + delay}), device.port, 0);
        return s;
    }
};

TEST(HubSync, OneStampIsAnsweredAtTheSyncPortAndFourStampsMakeASample)
{
    LINK_REQUIRE_ISOLATION();
    SyncHub h;
    ASSERT_NE(h.peer, nullptr);
    EXPECT_EQ(h.peer->syncState, 1);
    std::vector<u64> s = h.Exchange(5000, 777777, 300);
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0], 5000u);
    EXPECT_EQ(s[1], 777777u);
    // A completed four-stamp exchange leaves the peer in state 4.
    EXPECT_EQ(h.peer->syncState, 4);
    EXPECT_EQ(h.peer->averageDelay, 300);
    EXPECT_EQ(h.device.Receive(20).size(), 0u);
    // The device may send from its sync port as well.
    ASSERT_EQ(h.Exchange(6000, 888888, 500, true).size(), 3u);
    // The mean of the two samples: (300 + 500) / 2 = 400.
    EXPECT_EQ(h.peer->averageDelay, 400);
}

TEST(HubSync, AverageCoversTheLastFourSamples)
{
    LINK_REQUIRE_ISOLATION();
    SyncHub h;
    // The five samples are 1000, 100, 200, 300 and 400. Only the last four are averaged, so the
    // result is 1000 / 4 = 250, while sampleCount still counts all five.
    for (u64 delay : {1000, 100, 200, 300, 400}) ASSERT_EQ(h.Exchange(1000, 5000, delay).size(), 3u);
    EXPECT_EQ(h.peer->sampleCount, 5u);
    EXPECT_EQ(h.peer->averageDelay, 250);
    Peer_ResetSync(h.peer);
    EXPECT_EQ(h.peer->sampleCount, 0u);
}

TEST(HubSync, OutOfOrderReplayedAndImplausibleMessages)
{
    LINK_REQUIRE_ISOLATION();
    SyncHub h;
    struct Case {
        const char* name;
        std::vector<u64> stamps;
        bool afterOneStamp; // sent while an exchange is under way
    };
    // For the last two cases, t4 - t1 less t3 - t2 is 61000000 - 0 in one and 100 - 4000 = -3900
    // in the other.
    const Case cases[] = {
        {"four stamps, no exchange", {1, 2, 3, 4}, false},
        {"three stamps, hub never asked", {1, 2, 3}, false},
        {"t2 not this exchange's arrival", {100, 999, 1000, 2000}, true},
        {"sample above 60 s", {100, 5000, 5000, 100 + 61000000}, true},
        {"negative sample", {100, 5000, 9000, 200}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.afterOneStamp) {
            // Opens an exchange with arrival 5000, so state 3 expects t2 = 5000 in the four-stamp
            // reply.
            Link_Handle(h.hub.get(), Sync({100}), h.device.port, 5000);
            ASSERT_EQ(h.sync.Receive(300).size(), 1u);
            ASSERT_EQ(h.peer->syncState, 3);
        }
        Link_Handle(h.hub.get(), Sync(c.stamps), h.device.port, 5000);
        // Each rejected message returns the peer to state 1 without a sample or an answer.
        EXPECT_EQ(h.peer->syncState, 1);
        EXPECT_EQ(h.peer->sampleCount, 0u);
        EXPECT_EQ(h.sync.Receive(20).size(), 0u);
    }
    // A completed exchange replayed counts for nothing.
    std::vector<u64> s = h.Exchange(100, 5000, 300);
    ASSERT_EQ(s.size(), 3u);
    ASSERT_EQ(h.peer->sampleCount, 1u);
    // The same four stamps are sent again after the exchange has closed, so they no longer match
    // any exchange.
    Link_Handle(h.hub.get(), Sync({s[0], s[1], s[2], 100 + (s[2] - s[1]) + 300}), h.device.port, 0);
    EXPECT_EQ(h.peer->sampleCount, 1u);
    EXPECT_EQ(h.peer->syncState, 1);
}

TEST(HubSync, StampsNear2To63WrapWithoutOverflow)
{
    LINK_REQUIRE_ISOLATION();
    SyncHub h;
    // t1 sits 100 below 2^63, so t4 = t1 + (t3 - t2) + 250 can pass 2^63 and travel as a negative
    // int64. The sample is still expected to be exactly 250.
    const u64 t1 = (u64(1) << 63) - 100;
    std::vector<u64> s = h.Exchange(t1, 5000, 250);
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(h.peer->syncState, 4);
    EXPECT_EQ(h.peer->averageDelay, 250);
}

TEST(HubSync, StrangersAndTheLocalPeer)
{
    LINK_REQUIRE_ISOLATION();
    SyncHub h;
    UdpDevice stranger;
    // A port no peer announced from gets no answer at either socket.
    Link_Handle(h.hub.get(), Sync({1}), stranger.port, 5000);
    EXPECT_EQ(h.sync.Receive(20).size() + stranger.Receive(20).size(), 0u);
    // The local peer shares this clock: no answer and no sample.
    UdpDevice self;
    // Announcing with this host's own name makes the peer local.
    Link_Handle(h.hub.get(), Osc_Announce("/tavik", Link_HostName().c_str(), 0, 0, int(self.port)), self.port);
    // The local peer is expected at the head of the peer list.
    PEER* local = h.hub->peers.first;
    ASSERT_TRUE(local->isLocal);
    Link_Handle(h.hub.get(), Sync({1, 2, 3, 4}), self.port, 5000);
    EXPECT_EQ(local->syncState, 4);
    EXPECT_EQ(local->sampleCount, 0u);
    EXPECT_EQ(self.Receive(20).size(), 0u);
}

} // namespace
