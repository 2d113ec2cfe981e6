// The device-link hub on loopback, in a network namespace of its own (so its
// ports and broadcasts stay inside; the benchmarks skip without one):
//   - datagrams of 8 announcements from known peers through the datagram
//     reader, against liblo's server with one method per address;
//   - the round trip of a "/hostname" query, against a liblo method and a
//     bare recvmsg/sendto echo (the floor), p50 and p99 in µs;
//   - "/sync" exchanges through a relay that delays and reorders datagrams,
//     a device-side NTP-style estimator against the hub and against an ideal
//     responder stamped inside the relay.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <lo/lo.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>
#include <queue>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "foundation/clock.h"
#include "link/hub.h"

namespace {

bool Link_Isolate()
{
    if (unshare(CLONE_NEWNET) != 0) return false;
    return system("ip link set lo up >/dev/null 2>&1") == 0;
}

const bool s_isolated = Link_Isolate();

std::string Pad(std::string s)
{
    s.push_back('\0');
    while (s.size() % 4) s.push_back('\0');
    return s;
}

std::string BE(u32 v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }

std::string Announcement(const std::string& name)
{
    return Pad("/tavik") + Pad(",siii") + Pad(name) + BE(1000) + BE(0) + BE(0);
}

std::string Bundle(const std::vector<std::string>& messages)
{
    std::string b("#bundle\0\0\0\0\0\0\0\0\0", 16);
    for (const std::string& m : messages) b += BE(u32(m.size())) + m;
    return b;
}

int Udp(u16 port = 0)
{
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(0x7F000001);
    a.sin_port = htons(port);
    bind(fd, (sockaddr*)&a, sizeof(a));
    int size = 1 << 20;
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof(size));
    return fd;
}

u16 PortOf(int fd)
{
    sockaddr_in a = {};
    socklen_t len = sizeof(a);
    getsockname(fd, (sockaddr*)&a, &len);
    return ntohs(a.sin_port);
}

void SendTo(int fd, u16 port, const std::string& bytes)
{
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(0x7F000001);
    a.sin_port = htons(port);
    sendto(fd, bytes.data(), bytes.size(), 0, (sockaddr*)&a, sizeof(a));
}

// ---- Throughput ------------------------------------------------------------------------

constexpr int PEERS = 8;
constexpr int DATAGRAMS_PER_ROUND = 64;

void BM_HubAnnouncementDatagrams(benchmark::State& state)
{
    if (!s_isolated) return state.SkipWithError("no network namespace of our own");
    std::unique_ptr<DAEMON> hub(new DAEMON());
    Daemon_Open(hub.get(), DAEMON_QUERY_TAVIK | DAEMON_BIND_8001);
    int senders[PEERS];
    std::string datagrams[PEERS];
    for (int i = 0; i < PEERS; i++) {
        senders[i] = Udp();
        datagrams[i] = Bundle(std::vector<std::string>(8, Announcement("Peer" + std::to_string(i))));
        SendTo(senders[i], LINK_UDP_PORT, Announcement("Peer" + std::to_string(i)));
    }
    Daemon_ReadDatagrams(hub.get());
    if (hub->peers.count != PEERS) return state.SkipWithError("peers not known");
    for (auto _ : state) {
        state.PauseTiming(); // the senders' side is not the reader's work
        for (int d = 0; d < DATAGRAMS_PER_ROUND; d++) SendTo(senders[d % PEERS], LINK_UDP_PORT, datagrams[d % PEERS]);
        state.ResumeTiming();
        Daemon_ReadDatagrams(hub.get());
    }
    state.SetItemsProcessed(state.iterations() * DATAGRAMS_PER_ROUND * 8);
    for (int fd : senders) close(fd);
}
BENCHMARK(BM_HubAnnouncementDatagrams);

struct LibloPeer {
    std::string name;
    int n1 = 0, n2 = 0, sync = 0;
    u32 seen = 0;
};

int Liblo_Announce(const char*, const char*, lo_arg** argv, int, lo_message, void* data)
{
    auto* peers = (std::vector<LibloPeer>*)data;
    for (LibloPeer& p : *peers)
        if (p.name == &argv[0]->s) {
            p.n1 = argv[1]->i;
            p.n2 = argv[2]->i;
            p.sync = argv[3]->i;
            p.seen++;
            return 0;
        }
    peers->push_back({&argv[0]->s, argv[1]->i, argv[2]->i, argv[3]->i, 1});
    return 0;
}

int Liblo_Nothing(const char*, const char*, lo_arg**, int, lo_message, void*) { return 0; }

void BM_LibloAnnouncementDatagrams(benchmark::State& state)
{
    if (!s_isolated) return state.SkipWithError("no network namespace of our own");
    lo_server server = lo_server_new_with_proto(nullptr, LO_UDP, nullptr);
    std::vector<LibloPeer> peers;
    // One method per address, as the hub has.
    lo_server_add_method(server, "/tavik", "siii", Liblo_Announce, &peers);
    lo_server_add_method(server, "/hostname", "siii", Liblo_Announce, &peers);
    lo_server_add_method(server, "/sync", nullptr, Liblo_Nothing, nullptr);
    lo_server_add_method(server, "/disconnect", nullptr, Liblo_Nothing, nullptr);
    u16 port = u16(lo_server_get_port(server));
    int senders[PEERS];
    std::string datagrams[PEERS];
    for (int i = 0; i < PEERS; i++) {
        senders[i] = Udp();
        datagrams[i] = Bundle(std::vector<std::string>(8, Announcement("Peer" + std::to_string(i))));
    }
    for (auto _ : state) {
        state.PauseTiming();
        for (int d = 0; d < DATAGRAMS_PER_ROUND; d++) SendTo(senders[d % PEERS], port, datagrams[d % PEERS]);
        state.ResumeTiming();
        while (lo_server_recv_noblock(server, 0) > 0) {}
    }
    state.SetItemsProcessed(state.iterations() * DATAGRAMS_PER_ROUND * 8);
    for (int fd : senders) close(fd);
    lo_server_free(server);
}
BENCHMARK(BM_LibloAnnouncementDatagrams);

// ---- Latency -----------------------------------------------------------------------------

void Percentiles(benchmark::State& state, std::vector<double>& us)
{
    if (us.empty()) return;
    std::sort(us.begin(), us.end());
    state.counters["p50_us"] = us[us.size() / 2];
    state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
}

// Sends the query and waits for one answer; the round trip in µs, or -1.
double RoundTrip(int fd, u16 port, const std::string& query)
{
    u64 start = Time_Microseconds();
    SendTo(fd, port, query);
    pollfd p = {fd, POLLIN, 0};
    if (poll(&p, 1, 1000) <= 0) return -1;
    char buffer[2048];
    if (recv(fd, buffer, sizeof(buffer), 0) <= 0) return -1;
    return double(Time_Microseconds() - start);
}

void Measure(benchmark::State& state, u16 port, const std::string& query)
{
    int fd = Udp();
    std::vector<double> us;
    for (int i = 0; i < 200; i++) RoundTrip(fd, port, query); // warm up
    for (auto _ : state) {
        double t = RoundTrip(fd, port, query);
        if (t < 0) {
            state.SkipWithError("no answer");
            break;
        }
        us.push_back(t);
    }
    Percentiles(state, us);
    close(fd);
}

void BM_HubQueryRoundTrip(benchmark::State& state)
{
    if (!s_isolated) return state.SkipWithError("no network namespace of our own");
    std::unique_ptr<DAEMON> hub(new DAEMON());
    Daemon_Open(hub.get(), DAEMON_DAEMON_FLAGS & ~u32(DAEMON_SCAN_USB));
    std::atomic<bool> stop{false};
    std::thread reader([&] {
        while (!stop) Daemon_ReadDatagrams(hub.get());
    });
    Measure(state, LINK_UDP_PORT, Pad("/hostname"));
    stop = true;
    reader.join();
}
BENCHMARK(BM_HubQueryRoundTrip)->UseRealTime();

struct LibloHostname {
    lo_server server;
    std::string host;
};

int Liblo_Hostname(const char*, const char*, lo_arg**, int, lo_message m, void* data)
{
    auto* h = (LibloHostname*)data;
    lo_message reply = lo_message_new();
    lo_message_add_string(reply, h->host.c_str());
    lo_message_add_int32(reply, 0);
    lo_message_add_int32(reply, 0);
    lo_message_add_int32(reply, -1);
    lo_send_message_from(lo_message_get_source(m), h->server, "/hostname", reply);
    lo_message_free(reply);
    return 0;
}

void BM_LibloQueryRoundTrip(benchmark::State& state)
{
    if (!s_isolated) return state.SkipWithError("no network namespace of our own");
    LibloHostname h;
    h.server = lo_server_new_with_proto(nullptr, LO_UDP, nullptr);
    cstring<256> host;
    Net_GetHostName(Net_Context, &host);
    h.host = host.text;
    lo_server_add_method(h.server, "/hostname", "", Liblo_Hostname, &h);
    u16 port = u16(lo_server_get_port(h.server));
    std::atomic<bool> stop{false};
    std::thread reader([&] {
        while (!stop) lo_server_recv_noblock(h.server, 100);
    });
    // liblo reads no message without a type tag: its query carries ",".
    Measure(state, port, Pad("/hostname") + Pad(","));
    stop = true;
    reader.join();
    lo_server_free(h.server);
}
BENCHMARK(BM_LibloQueryRoundTrip)->UseRealTime();

void BM_BareEchoRoundTrip(benchmark::State& state)
{
    if (!s_isolated) return state.SkipWithError("no network namespace of our own");
    int echo = Udp();
    u16 port = PortOf(echo);
    std::atomic<bool> stop{false};
    std::thread reader([&] {
        char buffer[2048];
        while (!stop) {
            pollfd p = {echo, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            sockaddr_in from = {};
            iovec io = {buffer, sizeof(buffer)};
            msghdr m = {};
            m.msg_name = &from;
            m.msg_namelen = sizeof(from);
            m.msg_iov = &io;
            m.msg_iovlen = 1;
            ssize_t n = recvmsg(echo, &m, 0);
            if (n > 0) sendto(echo, buffer, size_t(n), 0, (sockaddr*)&from, sizeof(from));
        }
    });
    Measure(state, port, Pad("/hostname"));
    stop = true;
    reader.join();
    close(echo);
}
BENCHMARK(BM_BareEchoRoundTrip)->UseRealTime();

} // namespace
