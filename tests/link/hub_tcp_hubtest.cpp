// TCP streams on port 9000: liblo's frames, the record limits per address and
// in all, and connections that never announce themselves.
#include "tests/link/hub_fixture.h"
#include "tests/link/hub_isolation.h"
#include "tests/support/fake_clock.h"

namespace {

// A TCP client from a loopback address of its choice.
int Connect(u32 from)
{
    // Binding to a chosen 127.x.x.x address before connecting makes the hub see that address as
    // the client's. Port 0 in the bind lets the kernel pick the local port.
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(from);
    EXPECT_EQ(bind(fd, (sockaddr*)&a, sizeof(a)), 0);
    a.sin_addr.s_addr = htonl(0x7F000001);
    a.sin_port = htons(9000);
    EXPECT_EQ(connect(fd, (sockaddr*)&a, sizeof(a)), 0);
    return fd;
}

// Counts accepted stream records that still hold a socket; records whose socket is null are not
// counted.
u32 Accepted(DAEMON* hub)
{
    u32 n = 0;
    for (LINKSTREAM* s = hub->acceptedStreams.first; s; s = s->next) n += s->socket != nullptr;
    return n;
}

struct TcpHub {
    std::unique_ptr<RecordingHub> hub = std::make_unique<RecordingHub>();
    TcpHub()
    {
        // The fake clock lets tests step the ten-second timeout without waiting.
        FakeClock_Install(1000000000);
        setenv("USBMUXD_SOCKET_ADDRESS", "UNIX:/nonexistent/tavik-usbmuxd", 1);
        // Listens on port 9000 and leaves USB scanning out, so only TCP clients take stream
        // records.
        EXPECT_EQ(Daemon_Open(hub.get(), (DAEMON_DAEMON_FLAGS | DAEMON_LISTEN_9000) & ~u32(DAEMON_SCAN_USB)), 1);
    }
    ~TcpHub()
    {
        Daemon_DisconnectAll(hub.get());
        FakeClock_Remove();
    }
    // Twenty polls about 5 ms apart give the kernel time to complete connects and deliver data
    // between polls.
    void Poll()
    {
        for (int i = 0; i < 20; i++) {
            Daemon_Poll(hub.get(), DAEMON_POLL_STREAMS);
            usleep(5000);
        }
    }
};

TEST(HubTcp, LibloFramesAreRead)
{
    LINK_REQUIRE_ISOLATION();
    TcpHub t;
    lo_address to = lo_address_new_with_proto(LO_TCP, "127.0.0.1", "9000");
    lo_message m = lo_message_new();
    lo_message_add_string(m, "Tcp");
    lo_message_add_int32(m, 1);
    lo_message_add_int32(m, 2);
    lo_message_add_int32(m, 3);
    // The third integer, 3, becomes the peer's sync port.
    ASSERT_GT(lo_send_message(to, "/tavik", m), 0);
    lo_message_free(m);
    t.Poll();
    PEER* p = Link_PeerNamed(t.hub.get(), "Tcp");
    ASSERT_NE(p, nullptr);
    // A peer announced over a stream has transport 2.
    EXPECT_EQ(p->transport, 2u);
    EXPECT_EQ(p->syncPort, 3u);
    EXPECT_NE(Peer_Stream(p), nullptr);
    lo_address_free(to);
    // Freeing the address makes liblo close its connection, and this poll reads the end of the
    // stream.
    t.Poll();
    EXPECT_EQ(Peer_Stream(p), nullptr); // liblo closed its connection
}

TEST(HubTcp, AtMostTwoPerAddressAndSixInAll)
{
    LINK_REQUIRE_ISOLATION();
    TcpHub t;
    std::vector<int> fds;
    // Three connections come from one address, and only two are expected to be accepted.
    for (int i = 0; i < 3; i++) fds.push_back(Connect(0x7F000002));
    t.Poll();
    EXPECT_EQ(Accepted(t.hub.get()), 2u);
    // Five more addresses try once each, and the total stops at six.
    for (u32 ip = 0x7F000003; ip < 0x7F000008; ip++) fds.push_back(Connect(ip));
    t.Poll();
    EXPECT_EQ(Accepted(t.hub.get()), 6u);
    EXPECT_EQ(t.hub->streamPool.count, 2u); // left for USB devices
    for (int fd : fds) close(fd);
}

TEST(HubTcp, AConnectionThatNeverAnnouncesIsClosedAfterTenSeconds)
{
    LINK_REQUIRE_ISOLATION();
    TcpHub t;
    int silent = Connect(0x7F000002);
    int talking = Connect(0x7F000003);
    std::string a = Osc_Announce("/tavik", "Talker", 0, 0, 0);
    // A 4-byte big-endian length header; setting only the low byte is enough for an announcement
    // under 256 bytes.
    std::string frame = std::string{0, 0, 0, char(a.size())} + a;
    ASSERT_EQ(write(talking, frame.data(), frame.size()), ssize_t(frame.size()));
    t.Poll();
    EXPECT_EQ(Accepted(t.hub.get()), 2u);
    // 9999 ms after connecting, the silent stream is still open.
    FakeClock_AdvanceMs(9999);
    t.Poll();
    EXPECT_EQ(Accepted(t.hub.get()), 2u);
    // The one further millisecond reaches ten seconds, and only the stream that announced itself
    // survives.
    FakeClock_AdvanceMs(1);
    t.Poll();
    EXPECT_EQ(Accepted(t.hub.get()), 1u);
    EXPECT_NE(Peer_Stream(Link_PeerNamed(t.hub.get(), "Talker")), nullptr);
    char b;
    EXPECT_EQ(read(silent, &b, 1), 0); // closed by the hub
    close(silent);
    close(talking);
}

} // namespace
