// Four threads on one hub (datagrams, streams, peer checks, announcements)
// while a fake device storms it over UDP and TCP with announcements, queries,
// clock exchanges, port messages and goodbyes. Run under ThreadSanitizer it
// must report nothing; TAVIK_STORM_SECONDS sets its length (1 s by default).
#include <fcntl.h>

#include <random>
#include <thread>

#include "foundation/clock.h"
#include "tests/link/hub_fixture.h"
#include "tests/link/hub_isolation.h"

namespace {

// An unset, non-numeric, zero or negative TAVIK_STORM_SECONDS gives 1 second.
int StormSeconds()
{
    const char* s = getenv("TAVIK_STORM_SECONDS");
    return s && atoi(s) > 0 ? atoi(s) : 1;
}

// Adds a 4-byte big-endian length in front, the framing used on the TCP stream. A 12-byte
// "/hostname" becomes 16 bytes starting 0, 0, 0, 12.
std::string Framed(const std::string& payload)
{
    u32 n = u32(payload.size());
    return std::string{char(n >> 24), char(n >> 16), char(n >> 8), char(n)} + payload;
}

TEST(HubStorm, FourThreadsAndAStormingDevice)
{
    LINK_REQUIRE_ISOLATION();
    setenv("USBMUXD_SOCKET_ADDRESS", "UNIX:/nonexistent/tavik-usbmuxd", 1);
    std::unique_ptr<RecordingHub> hub = std::make_unique<RecordingHub>();
    // Port 9000 is added so the TCP connection below can be made, and the USB scan is removed.
    u32 flags = (DAEMON_DAEMON_FLAGS | DAEMON_LISTEN_9000 | DAEMON_QUERY_HOSTNAME) & ~u32(DAEMON_SCAN_USB);
    ASSERT_EQ(Daemon_Open(hub.get(), flags), 1);
    DAEMON* h = hub.get();
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    threads.emplace_back([&] {
        while (!stop) Daemon_ReadDatagrams(h);
    });
    threads.emplace_back([&] {
        while (!stop) Daemon_Poll(h, DAEMON_POLL_STREAMS);
    });
    threads.emplace_back([&] {
        while (!stop) {
            Daemon_CheckPeers(h);
            Thread_Sleep(5);
        }
    });
    threads.emplace_back([&] {
        while (!stop) {
            Daemon_Announce(h);
            Daemon_BroadcastStreams(h, "/tavik\0\0", 8);
            Thread_Sleep(3);
        }
    });

    // The device: datagrams from several ports and one TCP connection.
    std::mt19937 random(7);
    std::vector<std::unique_ptr<UdpDevice>> ports;
    for (int i = 0; i < 4; i++) ports.push_back(std::make_unique<UdpDevice>());
    std::vector<std::string> messages = {
        Osc_Announce("/tavik", "Storm", 1000, 0, -1),
        Osc_Announce("/hostname", "Storm", 1000, 0, 0),
        Osc_Bare("/hostname"),
        Osc_Bare("/tavik"),
        Osc_Bare("/midi/in"),
        Osc_Bare("/disconnect"),
        Osc_Bundle({Osc_Bare("/hostname"), Osc_Announce("/tavik", "Storm", 1, 2, 3)}),
    };
    lo_message sync = lo_message_new();
    lo_message_add_int64(sync, 1000);
    messages.push_back(Osc_Bytes("/sync", sync));
    int tcp = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(0x7F000001);
    a.sin_port = htons(9000);
    ASSERT_EQ(connect(tcp, (sockaddr*)&a, sizeof(a)), 0);
    // Non-blocking, so that the read loop below returns as soon as nothing is waiting.
    fcntl(tcp, F_SETFL, O_NONBLOCK);
    u64 end = Time_Milliseconds() + u64(StormSeconds()) * 1000;
    u64 sent = 0;
    while (Time_Milliseconds() < end) {
        const std::string& m = messages[random() % messages.size()];
        ports[random() % ports.size()]->SendTo(LINK_UDP_PORT, m);
        // One loop in four also writes a framed message on the stream; a failed write is ignored.
        if (random() % 4 == 0) {
            std::string f = Framed(messages[random() % messages.size()]);
            if (write(tcp, f.data(), f.size()) < 0) {}
        }
        char sink[4096];
        // Draining the TCP answers, and the UDP answers below, keeps the socket buffers from
        // filling during the storm.
        while (read(tcp, sink, sizeof(sink)) > 0) {}
        for (auto& p : ports) p->Receive(0);
        sent++;
        // A 1 ms pause every 64 sends gives the hub's threads time to run.
        if (sent % 64 == 0) Thread_Sleep(1);
    }
    // All threads are joined before DisconnectAll, so the close does not run alongside them.
    stop = true;
    for (std::thread& t : threads) t.join();
    close(tcp);
    Daemon_DisconnectAll(h);
    EXPECT_EQ(Link_CountPeers(h), 0);
    EXPECT_GT(sent, 100u);
}

} // namespace
