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

// Both steps must succeed: unshare needs the privilege to make a network namespace, and its
// loopback starts down until "ip link set lo up" runs.
bool Link_Isolate()
{
    if (unshare(CLONE_NEWNET) != 0) return false;
    return system("ip link set lo up >/dev/null 2>&1") == 0;
}

// This runs during static initialisation, before any benchmark. Each benchmark checks it and skips
// when it is false.
const bool s_isolated = Link_Isolate();

// OSC string padding: at least one NUL, then up to a multiple of 4. "/sync" (5 bytes) becomes 8,
// "/tavik" (6) becomes 8 and "," becomes 4.
std::string Pad(std::string s)
{
    s.push_back('\0');
    while (s.size() % 4) s.push_back('\0');
    return s;
}

// Four bytes, most significant first, as OSC encodes an int32.
std::string BE(u32 v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }

std::string Announcement(const std::string& name)
{
    // An announcement carries a name string and three int32 arguments, 1000, 0 and 0, matching the
    // ",siii" tags.
    return Pad("/tavik") + Pad(",siii") + Pad(name) + BE(1000) + BE(0) + BE(0);
}

std::string Bundle(const std::vector<std::string>& messages)
{
    // The explicit length of 16 keeps the embedded NULs: 8 bytes of "#bundle\0" plus an all-zero
    // 8-byte time tag. Each element follows as a big-endian size and its bytes.
    std::string b("#bundle\0\0\0\0\0\0\0\0\0", 16);
    for (const std::string& m : messages) b += BE(u32(m.size())) + m;
    return b;
}

int Udp(u16 port = 0)
{
    // The socket is bound to loopback; port 0 lets the kernel pick one, and PortOf reads it back.
    // A receive buffer of 1 << 20 bytes is requested.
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
        // Each peer announces once with a plain message before timing, so the hub knows all eight.
        // Any other count skips the benchmark.
        SendTo(senders[i], LINK_UDP_PORT, Announcement("Peer" + std::to_string(i)));
    }
    Daemon_ReadDatagrams(hub.get());
    if (hub->peers.count != PEERS) return state.SkipWithError("peers not known");
    for (auto _ : state) {
        state.PauseTiming(); // the senders' side is not the reader's work
        // Datagram d comes from sender d % 8; for example d = 11 comes from Peer3. 64 bundles of 8
        // make 512 announcements per round, as SetItemsProcessed counts.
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

// Peers are found by a linear search on name. A known peer has its three integers updated and seen
// incremented; an unknown name is appended with seen 1. &argv[0]->s is the string argument as a
// char pointer.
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
    // "/hostname" takes the same handler and type tags as "/tavik".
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
        // A timeout of 0 returns as soon as nothing is pending, so this drains exactly what was
        // sent.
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
    // 200 round trips run before the timed loop and their results are discarded.
    for (int i = 0; i < 200; i++) RoundTrip(fd, port, query); // warm up
    for (auto _ : state) {
        double t = RoundTrip(fd, port, query);
        // The first missing answer skips the benchmark and ends the loop. Percentiles still come
        // from the samples gathered so far.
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
    // The daemon's usual flags without the USB scan.
    Daemon_Open(hub.get(), DAEMON_DAEMON_FLAGS & ~u32(DAEMON_SCAN_USB));
    std::atomic<bool> stop{false};
    std::thread reader([&] {
        while (!stop) Daemon_ReadDatagrams(hub.get());
    });
    // The reader thread services the hub while the calling thread measures. stop is set only after
    // Measure returns, then the thread is joined.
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
    // The reply goes from the server's own socket to the query's source. It carries the host name
    // and the int32s 0, 0 and -1.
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

// The thread receives with recvmsg to learn the sender and returns the same bytes unchanged, with
// no OSC parsing in between.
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
    // The query is the same bytes the hub benchmark sends.
    Measure(state, port, Pad("/hostname"));
    stop = true;
    reader.join();
    close(echo);
}
BENCHMARK(BM_BareEchoRoundTrip)->UseRealTime();

// ---- Clock exchange under jitter ---------------------------------------------------------

constexpr i64 DEVICE_OFFSET_US = 123456789; // the device's clock runs this far ahead
// Exchanges attempted per iteration, and the number of most recent samples the estimate picks
// from.
constexpr int EXCHANGES = 1000;
constexpr int FILTER = 8;

i64 DeviceNow() { return i64(Time_Microseconds()) + DEVICE_OFFSET_US; }

// One 'h' tag per stamp, each stamp sent as two big-endian halves. Three stamps give tags ",hhh",
// padded to 8 bytes, followed by 24 bytes of stamps.
std::string Sync(const std::vector<u64>& stamps)
{
    std::string tags = ",";
    for (size_t i = 0; i < stamps.size(); i++) tags += 'h';
    std::string m = Pad("/sync") + Pad(tags);
    for (u64 t : stamps) m += BE(u32(t >> 32)) + BE(u32(t));
    return m;
}

// Only a "/sync" whose tag string starts at offset 8 is parsed, otherwise the result is empty. The
// tag string is ',' plus count h's plus a NUL, padded to 4, so arguments start at 8 + ((count + 5)
// & ~3): 12 for one stamp, 16 for three or four. Stamps whose 8 bytes do not fit in n are left
// out.
std::vector<u64> Stamps(const char* d, size_t n)
{
    std::vector<u64> out;
    if (n < 16 || memcmp(d, "/sync\0\0\0,", 9)) return out;
    size_t count = 0;
    while (9 + count < n && d[9 + count] == 'h') count++;
    size_t at = 8 + ((count + 5) & ~size_t(3));
    for (size_t i = 0; i < count && at + 8 <= n; i++, at += 8) {
        u64 v = 0;
        for (int b = 0; b < 8; b++) v = v << 8 | u8(d[at + b]);
        out.push_back(v);
    }
    return out;
}

// Delays and reorders the datagrams between a device and the hub by a seeded
// random amount: uniform 0..jitter, plus 50 ms for 1 in 100. As the ideal
// responder it answers a 1-stamp "/sync" itself at the moment it would have
// delivered it, stamping both times there.
struct Relay {
    struct Pending {
        u64 at;
        bool toHub;
        std::string bytes;
        // The comparison is reversed, so the priority queue's top is the datagram due earliest.
        bool operator<(const Pending& o) const { return at > o.at; }
    };
    // deviceSide faces the device and hubSide faces the hub, which sees hubSide's address as the
    // device's.
    int deviceSide = Udp(), hubSide = Udp();
    u16 device = 0; // the device's port, learnt from its first datagram
    u16 hubPort = LINK_UDP_PORT;
    u32 jitterUs;
    bool ideal;
    // The fixed seed makes the delay sequence repeat from run to run.
    std::mt19937 random{1234};
    std::priority_queue<Pending> queue;
    std::atomic<bool> stop{false};
    std::thread thread;

    Relay(u32 jitter, bool idealResponder) : jitterUs(jitter), ideal(idealResponder)
    {
        thread = std::thread([this] { Run(); });
    }
    ~Relay()
    {
        stop = true;
        thread.join();
        close(deviceSide);
        close(hubSide);
    }
    // Uniform over 0..jitterUs inclusive, or 0 when there is no jitter. One draw in 100 adds 50000
    // µs, so jitter 5000 gives 0..5000 and occasionally 50000..55000.
    u64 Delay()
    {
        u64 d = jitterUs ? std::uniform_int_distribution<u32>(0, jitterUs)(random) : 0;
        if (std::uniform_int_distribution<int>(0, 99)(random) == 0) d += 50000;
        return d;
    }
    void Run()
    {
        char buffer[2048];
        while (!stop) {
            u64 now = Time_Microseconds();
            while (!queue.empty() && queue.top().at <= now) {
                Pending p = queue.top();
                queue.pop();
                // In ideal mode nothing reaches the hub. A 1-stamp sync is answered with {t1, t,
                // t}, stamped at delivery time and queued back after another delay; other
                // datagrams, such as the 4-stamp follow-up, are dropped.
                if (p.toHub && ideal) {
                    std::vector<u64> s = Stamps(p.bytes.data(), p.bytes.size());
                    if (s.size() == 1) {
                        u64 t = Time_Microseconds();
                        queue.push({t + Delay(), false, Sync({s[0], t, t})});
                    }
                } else if (p.toHub)
                    SendTo(hubSide, hubPort, p.bytes);
                else
                    SendTo(deviceSide, device, p.bytes);
            }
            // The wait is at most 5 ms or until the next due time, in whole milliseconds, so
            // anything due within 1 ms polls with 0. Due entries were popped above, so top().at is
            // not below now.
            int wait = queue.empty() ? 5 : int(std::min<u64>(5, (queue.top().at - now) / 1000));
            pollfd fds[2] = {{deviceSide, POLLIN, 0}, {hubSide, POLLIN, 0}};
            if (poll(fds, 2, wait) <= 0) continue;
            for (int i = 0; i < 2; i++) {
                if (!fds[i].revents) continue;
                sockaddr_in from = {};
                socklen_t len = sizeof(from);
                ssize_t n = recvfrom(fds[i].fd, buffer, sizeof(buffer), 0, (sockaddr*)&from, &len);
                if (n <= 0) continue;
                // Every datagram from the device updates its port, so replies go where it last
                // sent from.
                if (i == 0) device = ntohs(from.sin_port);
                // Arrivals on deviceSide head to the hub and arrivals on hubSide head to the
                // device, each due after its own random delay.
                queue.push({Time_Microseconds() + Delay(), i == 0, std::string(buffer, size_t(n))});
            }
        }
    }
};

// The device: exchanges through the relay, the NTP-style offset of the
// sample with the least delay among the last eight, against the true offset.
void BM_SyncUnderJitter(benchmark::State& state)
{
    if (!s_isolated) return state.SkipWithError("no network namespace of our own");
    // The argument is in ms; the relay works in µs.
    u32 jitter = u32(state.range(0)) * 1000;
    bool ideal = state.range(1) != 0;
    std::unique_ptr<DAEMON> hub(new DAEMON());
    Daemon_Open(hub.get(), DAEMON_QUERY_TAVIK | DAEMON_BIND_8001 | DAEMON_BLOCKING_UDP);
    std::atomic<bool> stop{false};
    std::thread reader([&] {
        while (!stop) Daemon_ReadDatagrams(hub.get());
    });
    Relay relay(jitter, ideal);
    // The hub knows the device at the relay's hub side, whose sync port is its own.
    SendTo(relay.hubSide, LINK_UDP_PORT,
           Announcement("Device").substr(0, Announcement("Device").size() - 4) + BE(0xFFFFFFFF));
    int device = Udp();
    std::vector<double> errors, mapping, averageDelays, trueTrips;
    std::vector<std::pair<i64, i64>> window; // offset, delay
    for (auto _ : state) {
        for (int x = 0; x < EXCHANGES; x++) {
            u64 t1 = u64(DeviceNow());
            SendTo(device, PortOf(relay.deviceSide), Sync({t1}));
            std::vector<u64> s;
            u64 t4 = 0;
            // Each exchange waits up to 300 ms. A reply whose first stamp is not this t1, such as
            // a late answer to an earlier exchange, is discarded.
            u64 deadline = Time_Microseconds() + 300000;
            while (Time_Microseconds() < deadline) {
                pollfd p = {device, POLLIN, 0};
                if (poll(&p, 1, 50) <= 0) continue;
                char b[256];
                ssize_t n = recv(device, b, sizeof(b), 0);
                t4 = u64(DeviceNow());
                s = Stamps(b, n > 0 ? size_t(n) : 0);
                if (s.size() == 3 && s[0] == t1) break;
                s.clear();
            }
            if (s.size() != 3) continue; // lost behind a spike: the device tries again
            // The follow-up carries all four stamps back through the relay; the ideal responder
            // drops it.
            SendTo(device, PortOf(relay.deviceSide), Sync({s[0], s[1], s[2], t4}));
            // NTP style, with hub clock minus device clock: offset = ((t2 − t1) + (t3 − t4)) / 2
            // and delay = (t4 − t1) − (t3 − t2). With the device ahead by D, 300 µs each way and
            // t3 = t2, offset = −D and delay = 600, so the error is |offset + D|. The subtractions
            // run on u64 and wrap into the right i64.
            i64 offset = (i64(s[1] - t1) + i64(s[2] - t4)) / 2;
            i64 delay = i64(t4 - t1) - i64(s[2] - s[1]);
            window.push_back({offset, delay});
            // Only the last FILTER samples are kept.
            if (window.size() > FILTER) window.erase(window.begin());
            // This mapping error uses t1 alone: |t2 − t1 + D|, the one-way trip plus any error in
            // the hub's clock.
            mapping.push_back(double(std::llabs(i64(s[1] - t1) + DEVICE_OFFSET_US)));
            trueTrips.push_back(double(delay));
            // No estimate is made until eight samples exist. After that, each estimate uses the
            // offset of the sample with the least delay.
            if (window.size() < FILTER) continue;
            auto best =
                std::min_element(window.begin(), window.end(), [](auto& a, auto& b) { return a.second < b.second; });
            errors.push_back(double(std::llabs(best->first + DEVICE_OFFSET_US)));
            // The hub's own average delay for its first peer, read under its mutex.
            if (!ideal && Mutex_Lock(hub->peerMutex)) {
                if (PEER* p = hub->peers.first) averageDelays.push_back(double(p->averageDelay));
                Mutex_Unlock(hub->peerMutex);
            }
        }
    }
    stop = true;
    reader.join();
    close(device);
    // The lambda takes a copy to sort; an empty list gives 0. The index is clamped like
    // Percentiles.
    auto percentile = [](std::vector<double> v, int p) {
        if (v.empty()) return 0.0;
        std::sort(v.begin(), v.end());
        return v[std::min(v.size() - 1, v.size() * size_t(p) / 100)];
    };
    state.counters["offset_err_p50_us"] = percentile(errors, 50);
    state.counters["offset_err_p99_us"] = percentile(errors, 99);
    state.counters["arrival_map_err_p50_us"] = percentile(mapping, 50);
    state.counters["arrival_map_err_p99_us"] = percentile(mapping, 99);
    if (!ideal && !averageDelays.empty()) {
        double trueMean = 0;
        // The mean of up to the last four measured delays, set beside the hub's final average.
        size_t n = std::min<size_t>(4, trueTrips.size());
        for (size_t i = trueTrips.size() - n; i < trueTrips.size(); i++) trueMean += trueTrips[i] / double(n);
        state.counters["avg_delay_us"] = averageDelays.back();
        state.counters["last4_round_trip_us"] = trueMean;
    }
    // Counts the estimates made, not the exchanges attempted: lost exchanges and the first seven
    // samples give none.
    state.counters["exchanges"] = double(errors.size());
}
// Jitter in ms; 0 the hub answers, 1 the ideal responder in the relay.
BENCHMARK(BM_SyncUnderJitter)
    ->ArgsProduct({{0, 1, 5}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
