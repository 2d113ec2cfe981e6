// Port sharing on loopback, in a network namespace of its own (the
// benchmarks that need the network skip without one):
//   - a note's round trip device -> hub -> own source -> in-memory cable ->
//     own destination -> input pump -> device, p50 and p99 in µs, against a
//     bare UDP ping-pong (the floor);
//   - ",ihb" datagrams of 100 three-byte records into an in-process port, in
//     records/s, against writing the records straight into the port;
//   - a message coded into a sequencer event and back through the reader's
//     decode path, against libasound's coder alone.
#include <benchmark/benchmark.h>

#include <alsa/asoundlib.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "bench/binding_answer.h"
#include "foundation/clock.h"
#include "host/midi_client.h"
#include "host/midi_seq_decode.h"
#include "link/hub.h"
#include "link/midi_ports.h"
#include "link/port_wake.h"

namespace {

// Moves the process into a new network namespace, which needs the privilege to call unshare, then
// brings its loopback up. Returns true only if both steps succeed.
bool Bench_Isolate()
{
    if (unshare(CLONE_NEWNET) != 0) return false;
    return system("ip link set lo up >/dev/null 2>&1") == 0;
}

// Runs during static initialization on the main thread, so the benchmark threads started later
// inherit the namespace.
const bool s_isolated = Bench_Isolate();

// NUL-terminates, then pads to a multiple of 4: "/tavik" (6) becomes 8 bytes, "/midi/out" (9)
// becomes 12. There is always at least one NUL.
std::string Pad(std::string s)
{
    s.push_back('\0');
    while (s.size() % 4) s.push_back('\0');
    return s;
}

// Four bytes, most significant first: 1000 becomes 00 00 03 E8.
std::string BE(u32 v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }

// A 4-byte size, then the bytes padded to a multiple of 4: 3 bytes make 4 + 3 = 7, padded to 8.
std::string Blob(const std::string& bytes)
{
    std::string b = BE(u32(bytes.size())) + bytes;
    while (b.size() % 4) b.push_back('\0');
    return b;
}

std::string Announcement(const char* name)
{
    // The tag ",siii" matches what follows: one padded name, then three 4-byte integers.
    return Pad("/tavik") + Pad(",siii") + Pad(name) + BE(1000) + BE(0) + BE(0);
}

std::string Request(const char* address, u32 id, const char* remote, const char* local)
{
    // ",iss": the id, then the remote and local port names, each padded.
    return Pad(address) + Pad(",iss") + BE(id) + Pad(remote) + Pad(local);
}

struct UDP {
    int fd;
    UDP()
    {
        fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(0x7F000001);
        bind(fd, (sockaddr*)&a, sizeof(a));
    }
    ~UDP() { close(fd); }
    u16 Port() const
    {
        sockaddr_in a = {};
        socklen_t n = sizeof(a);
        getsockname(fd, (sockaddr*)&a, &n);
        return ntohs(a.sin_port);
    }
    void SendTo(u16 port, const std::string& bytes) const
    {
        sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(0x7F000001);
        a.sin_port = htons(port);
        sendto(fd, bytes.data(), bytes.size(), 0, (sockaddr*)&a, sizeof(a));
    }
    // The next datagram within the wait; empty when none.
    std::string Receive(int waitMs) const
    {
        pollfd p = {fd, POLLIN, 0};
        if (poll(&p, 1, waitMs) <= 0) return {};
        char buffer[2048];
        ssize_t n = recv(fd, buffer, sizeof(buffer), 0);
        return n > 0 ? std::string(buffer, size_t(n)) : std::string();
    }
};

void Percentiles(benchmark::State& state, std::vector<double>& us)
{
    if (us.empty()) return;
    std::sort(us.begin(), us.end());
    // Sorted samples: the median is at size / 2, and p99 at size * 99 / 100, capped at the last
    // index (19800 of 20000; 0 for a single sample).
    state.counters["p50_us"] = us[us.size() / 2];
    state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
}

// Times each exchange (false: no answer came) and reports p50 and p99.
template <class EXCHANGE>
void Bench_RoundTrips(benchmark::State& state, EXCHANGE exchange)
{
    std::vector<double> us;
    for (auto _ : state) {
        u64 start = Time_Microseconds();
        // Only the exchange is timed. The first failure marks the run as an error and stops it,
        // and the percentiles cover the samples taken so far.
        if (!exchange()) {
            state.SkipWithError("no echo");
            break;
        }
        us.push_back(double(Time_Microseconds() - start));
    }
    Percentiles(state, us);
}

void BM_NoteRoundTripThroughTheHub(benchmark::State& state)
{
    if (!s_isolated) return state.SkipWithError("no network namespace of our own");
    // The memory backend replaces the system sequencer, and the pushed cable pairs the input
    // port's endpoint with the output port's endpoint.
    MidiClient_SetBackend(MidiClient_MemoryBackend());
    Midi_Install();
    MidiClient_Start();
    void* input = Midi_Ports.CreatePort(0, "Daemon Input 0", nullptr, nullptr, 1);
    void* output = Midi_Ports.CreatePort(1, "Daemon Output 0", nullptr, nullptr, 1);
    MidiClient_Memory().cables.push_back(
        {static_cast<MIDIPORT*>(input)->endpoint, static_cast<MIDIPORT*>(output)->endpoint});
    auto* hub = new DAEMON;
    // The daemon flags without USB scanning.
    if (!Daemon_Open(hub, DAEMON_DAEMON_FLAGS & ~DAEMON_SCAN_USB)) {
        delete hub;
        return state.SkipWithError("the hub cannot open");
    }
    Daemon_RefreshMidiPorts(hub);
    std::atomic<bool> stop{false};
    // Two threads share the hub until stop is set: one polls datagrams, the other waits up to 10
    // ms for a port wake and then pumps inputs.
    std::thread reader([&] {
        while (!stop) Daemon_Poll(hub, DAEMON_POLL_DATAGRAMS);
    });
    std::thread pump([&] {
        while (!stop) {
            PortWake_Wait(10);
            Daemon_PumpInputs(hub, 0);
        }
    });
    UDP device;
    device.SendTo(8001, Announcement("Pad"));
    // The pauses let the reader handle the announcement before the requests, and the requests
    // before the answers are drained.
    Thread_Sleep(50);
    device.SendTo(8001, Request("/midi/in", 1, "Pad Out", "Daemon Input 0"));
    device.SendTo(8001, Request("/midi/out", 2, "Pad In", "Daemon Output 0"));
    Thread_Sleep(50);
    // The data carries the id the hub gave the binding of "Daemon Output 0".
    u32 id = 0;
    // Drains answers until 20 ms pass with none; the last nonzero id answered for "/midi/in" is
    // kept, and 0 remains if none came.
    for (std::string got; !(got = device.Receive(20)).empty();)
        if (u32 answered = Bench_AnsweredId(got.data(), got.size(), "/midi/in")) id = answered;
    // 12 bytes of address, 4 of tag, 4 of id and an 8-byte blob: 28 bytes.
    const std::string note = Pad("/midi/out") + Pad(",ib") + BE(id) + Blob(std::string("\x90\x3C\x64", 3));
    Bench_RoundTrips(state, [&] {
        device.SendTo(8001, note);
        std::string back;
        // The echo, past any announcement or answer the hub sends meanwhile.
        while ((back = device.Receive(1000)).size() && back.compare(0, 9, "/midi/out") != 0) {}
        return !back.empty();
    });
    // The flag is set before the joins, and both threads are joined before the hub they use is
    // deleted.
    stop = true;
    reader.join();
    pump.join();
    delete hub;
    Midi_Ports.ClosePort(input);
    Midi_Ports.ClosePort(output);
    MidiClient_Stop();
}
// A fixed 20000 iterations, so both round-trip benchmarks report percentiles over the same sample
// count.
BENCHMARK(BM_NoteRoundTripThroughTheHub)->UseRealTime()->Iterations(20000);

void BM_BareUdpPingPong(benchmark::State& state)
{
    if (!s_isolated) return state.SkipWithError("no network namespace of our own");
    UDP a, b;
    std::atomic<bool> stop{false};
    std::thread echo([&] {
        char buffer[2048];
        while (!stop) {
            pollfd p = {b.fd, POLLIN, 0};
            // The 50 ms poll bounds how long the echo thread takes to see stop.
            if (poll(&p, 1, 50) <= 0) continue;
            sockaddr_in from = {};
            socklen_t n = sizeof(from);
            ssize_t got = recvfrom(b.fd, buffer, sizeof(buffer), 0, (sockaddr*)&from, &n);
            if (got > 0) sendto(b.fd, buffer, size_t(got), 0, (sockaddr*)&from, n);
        }
    });
    // Same byte layout as the hub's note, so both benchmarks move datagrams of equal size.
    const std::string note = Pad("/midi/out") + Pad(",ib") + BE(1) + Blob(std::string("\x90\x3C\x64", 3));
    Bench_RoundTrips(state, [&] {
        a.SendTo(b.Port(), note);
        return !a.Receive(1000).empty();
    });
    stop = true;
    echo.join();
}
BENCHMARK(BM_BareUdpPingPong)->UseRealTime()->Iterations(20000);

// A hub without sockets whose peer at 127.0.0.1:5000 binds the in-process port "Sink".
struct TIMEDHUB {
    // Members initialize in declaration order: hub, the sink port whose callback drops everything,
    // the sender, and then the constructor body feeds packets straight to Daemon_HandlePacket,
    // with no sockets.
    DAEMON* hub = new DAEMON;
    void* sink = Midi_Ports.CreatePort(
        1, "Sink", [](void*, void*, const u8*, u32, u64, void*) {}, nullptr, 0);
    LINKSENDER from;
    u32 id = 0; // the hub's id of the binding
    TIMEDHUB()
    {
        LanGuard_Init(&hub->guard);
        hub->flags = DAEMON_DAEMON_FLAGS;
        from.ip = 0x7F000001;
        from.port = 5000;
        Daemon_RefreshMidiPorts(hub);
        Handle(Announcement("Pad"));
        Handle(Request("/midi/in", 1, "Pad Out", "Sink"));
        // The request has bound "Sink" by now; its binding id, read from hub->ports[1], addresses
        // the timed messages.
        id = BsTree_FindName(&hub->ports[1], "Sink")->bindingId;
    }
    ~TIMEDHUB()
    {
        // Bindings are disconnected before the hub is deleted, and the sink port is closed last.
        Daemon_DisconnectAll(hub);
        delete hub;
        Midi_Ports.ClosePort(sink);
    }
    void Handle(const std::string& bytes)
    {
        Daemon_HandlePacket(hub, (const u8*)bytes.data(), u32(bytes.size()), &from, Time_Microseconds());
    }
};

std::string TimedRecords(u32 n)
{
    std::string records;
    // Each record is three 4-byte words, the last being 3, followed by the three note bytes: 15
    // bytes each, so 100 records make 1500 bytes.
    for (u32 i = 0; i < n; i++) records += BE(0) + BE(0) + BE(3) + std::string("\x90\x3C\x64", 3);
    return records;
}

void BM_TimedDatagramsIntoAPort(benchmark::State& state)
{
    TIMEDHUB t;
    u64 now = Time_Microseconds();
    // ",ihb": the binding id, a 64-bit time split high word first, then the records as a blob. The
    // time is taken once, so every iteration sends identical bytes.
    const std::string message =
        Pad("/midi/out") + Pad(",ihb") + BE(t.id) + BE(u32(now >> 32)) + BE(u32(now)) + Blob(TimedRecords(100));
    for (auto _ : state) t.Handle(message);
    state.SetItemsProcessed(i64(state.iterations()) * 100);
}
BENCHMARK(BM_TimedDatagramsIntoAPort);

void BM_DirectWritesIntoAPort(benchmark::State& state)
{
    TIMEDHUB t;
    // The same port opened by name, with 100 writes per iteration to match the 100 records of each
    // datagram.
    void* handle = Midi_Ports.OpenPort(1, "Sink");
    const u8 note[3] = {0x90, 0x3C, 0x64};
    for (auto _ : state)
        for (int i = 0; i < 100; i++) Midi_Ports.WritePort(handle, note, 3, 0);
    state.SetItemsProcessed(i64(state.iterations()) * 100);
    Midi_Ports.ClosePort(handle);
}
BENCHMARK(BM_DirectWritesIntoAPort);

const u8 CODER_MESSAGES[][3] = {{0x90, 0x3C, 0x64}, {0xB0, 0x07, 0x40}, {0xE0, 0x00, 0x40}, {0x80, 0x3C, 0x00}};

void BM_CoderThroughTheReader(benchmark::State& state)
{
    snd_midi_event_t *encoder = nullptr, *decoder = nullptr;
    snd_midi_event_new(256, &encoder);
    snd_midi_event_new(16, &decoder);
    std::vector<u8> bytes;
    size_t i = 0;
    for (auto _ : state) {
        snd_seq_event_t ev;
        // The event is cleared and the encoder reset each time, so no state from the previous
        // message carries into the next.
        snd_seq_ev_clear(&ev);
        snd_midi_event_reset_encode(encoder);
        // i cycles through the four messages, so each kind of message is coded in turn.
        snd_midi_event_encode(encoder, CODER_MESSAGES[i++ % 4], 3, &ev);
        MidiSeq_DecodeEvent(decoder, &ev, &bytes);
        benchmark::DoNotOptimize(bytes.data());
    }
    snd_midi_event_free(encoder);
    snd_midi_event_free(decoder);
}
BENCHMARK(BM_CoderThroughTheReader);

void BM_CoderLibasoundAlone(benchmark::State& state)
{
    snd_midi_event_t *encoder = nullptr, *decoder = nullptr;
    snd_midi_event_new(256, &encoder);
    snd_midi_event_new(16, &decoder);
    // Turns off running status in the decoder, so each decoded message carries its own status
    // byte.
    snd_midi_event_no_status(decoder, 1);
    u8 out[16];
    size_t i = 0;
    for (auto _ : state) {
        snd_seq_event_t ev;
        snd_seq_ev_clear(&ev);
        snd_midi_event_reset_encode(encoder);
        snd_midi_event_encode(encoder, CODER_MESSAGES[i++ % 4], 3, &ev);
        benchmark::DoNotOptimize(snd_midi_event_decode(decoder, out, sizeof(out), &ev));
    }
    snd_midi_event_free(encoder);
    snd_midi_event_free(decoder);
}
BENCHMARK(BM_CoderLibasoundAlone);

} // namespace
