// Upload: the load benchmarks' 20 MB project (5000 objects, 20 pictures) sent
// to a connected device, from the connection's result until the device holds
// the whole frame, at the editor's loop pace (one step per 1/60 s). Building
// the text the connection sends ("<RESET/>", the OSC request, the synchro
// mode, the project) is measured apart. Anchor: the same bytes through a raw
// loopback TCP socket. Goal: the upload within 10 times the anchor.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "bench/project_world.h"
#include "foundation/clock.h"
#include "foundation/socket.h"
#include "foundation/start.h"
#include "runtime/device_link.h"

namespace {

using namespace project_world;

// The device end: a loopback listener whose thread takes one connection and
// reads until the expected bytes arrived.
struct DEVICE {
    int listenFd = -1;
    u16 port = 0;
    std::thread reader;
    std::atomic<u64> got{0};

    DEVICE()
    {
        listenFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listenFd, (sockaddr*)&a, sizeof a);
        listen(listenFd, 4);
        socklen_t n = sizeof a;
        getsockname(listenFd, (sockaddr*)&a, &n);
        port = ntohs(a.sin_port);
    }
    ~DEVICE()
    {
        if (reader.joinable()) reader.join();
        close(listenFd);
    }
    void Start(u64 expected)
    {
        got = 0;
        reader = std::thread([this, expected] {
            int c = accept(listenFd, nullptr, nullptr);
            std::vector<char> buffer(1 << 20);
            while (got < expected) {
                ssize_t n = recv(c, buffer.data(), buffer.size(), 0);
                if (n <= 0) break;
                got += u64(n);
            }
            close(c);
        });
    }
    void Wait() { reader.join(); }
};

// The editor's main loop waits for the next 1/60 s deadline in each step.
int PacedPump()
{
    constexpr i64 period = 16667;
    i64 now = Mac_GetMicroseconds();
    i64 next = (now / period + 1) * period;
    usleep(useconds_t(next - now));
    return 1;
}

// What the connection sends: the device's reset, the OSC request, the
// synchro mode, then the whole project as the download writes it.
void BuildText(ENGINE* engine, dstring* out)
{
    out->Clear();
    out->Append("<RESET/><OSC request=\"1\"/><SYNCHRO mode=\"0\"/>");
    dstring project(1 << 20);
    Engine_WriteDownload(engine, &project);
    const char* body = project.text ? project.text : "";
    if (!strncmp(body, "<RESET/>", 8)) body += 8;
    out->Append(body);
}

// The frame's bytes on the wire: length, "/vdml", ",b", size, the padded text.
u64 FrameBytes(u32 length) { return 4 + 8 + 4 + 4 + ((length & ~3u) + 4); }

struct UPLOADWORLD {
    WORLD world;
    dstring text{1 << 20};
    SYS_LAYERS saved = *Sys_GetLayers();
    UPLOADWORLD()
    {
        Window_ReadXml(world.host, ProjectText().c_str(), nullptr, nullptr, nullptr, 0, 0, 0);
        BuildText(world.engine, &text);
        Sys_GetLayers()->pumpEvents = PacedPump;
        Sys_GetLayers()->renderFrame = nullptr;
        Sys_GetLayers()->fileSystemPoll = nullptr;
    }
    ~UPLOADWORLD() { *Sys_GetLayers() = saved; }
};

void BM_Upload_BuildText(benchmark::State& state)
{
    WORLD world;
    Window_ReadXml(world.host, ProjectText().c_str(), nullptr, nullptr, nullptr, 0, 0, 0);
    dstring text(1 << 20);
    for (auto _ : state) {
        BuildText(world.engine, &text);
        benchmark::DoNotOptimize(text.text);
    }
    state.SetBytesProcessed(state.iterations() * i64(text.length));
    state.counters["MB"] = double(text.length) / 1e6;
}

void BM_Upload_Send(benchmark::State& state)
{
    UPLOADWORLD u;
    ENGINE* engine = u.world.engine;
    u64 bytes = FrameBytes(u.text.length);
    for (auto _ : state) {
        DEVICE device;
        device.Start(bytes);
        if (!Engine_ConnectDevice(engine, 0x7F000001u, device.port, SOCKET_TCP, nullptr))
            return state.SkipWithError("no connection");
        i64 start = Mac_GetMicroseconds();
        int sent = Engine_UploadTextN(engine, u.text.text, u.text.length);
        while (device.got < bytes) usleep(100);
        i64 end = Mac_GetMicroseconds();
        state.SetIterationTime(double(end - start) / 1e6);
        device.Wait();
        Engine_CloseLink(engine);
        if (!sent) return state.SkipWithError("upload failed");
    }
    state.SetBytesProcessed(state.iterations() * i64(bytes));
}

void BM_Upload_RawTcp(benchmark::State& state)
{
    UPLOADWORLD u;
    u64 bytes = FrameBytes(u.text.length);
    std::string frame(bytes, '\0');
    memcpy(frame.data() + 20, u.text.text, u.text.length);
    for (auto _ : state) {
        DEVICE device;
        device.Start(bytes);
        int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(device.port);
        connect(fd, (sockaddr*)&a, sizeof a);
        i64 start = Mac_GetMicroseconds();
        for (size_t at = 0; at < frame.size();) {
            ssize_t n = send(fd, frame.data() + at, frame.size() - at, MSG_NOSIGNAL);
            if (n <= 0) break;
            at += size_t(n);
        }
        while (device.got < bytes) usleep(100);
        i64 end = Mac_GetMicroseconds();
        state.SetIterationTime(double(end - start) / 1e6);
        device.Wait();
        close(fd);
    }
    state.SetBytesProcessed(state.iterations() * i64(bytes));
}

} // namespace

BENCHMARK(BM_Upload_BuildText)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Upload_Send)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_Upload_RawTcp)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
