// Dropping a frame over the budget on the device link: a peer on loopback TCP
// sends a 100 MB frame to an engine whose budget is 4 KiB, and the engine
// reads and drops it frame by frame; beside it the same bytes read into one
// fixed buffer (the floor: what the kernel copy costs).
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "foundation/mem.h"
#include "foundation/socket.h"
#include "runtime/device_link.h"
#include "runtime/engine.h"

namespace {

constexpr u32 FRAME = 100u << 20;

// A connected loopback pair: the reading end non-blocking, as the link's.
bool LoopbackPair(int* reader, int* writer)
{
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(listener, 1) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        if (listener >= 0) close(listener);
        return false;
    }
    *writer = socket(AF_INET, SOCK_STREAM, 0);
    bool ok = *writer >= 0 && connect(*writer, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    *reader = ok ? accept(listener, nullptr, nullptr) : -1;
    close(listener);
    if (*reader < 0) {
        if (*writer >= 0) close(*writer);
        return false;
    }
    fcntl(*reader, F_SETFL, fcntl(*reader, F_GETFL) | O_NONBLOCK);
    return true;
}

// The peer: the length header, then the frame's bytes.
void SendFrame(int fd)
{
    static std::vector<u8> chunk(1 << 20, 0x5A);
    const u8 header[4] = {u8(FRAME >> 24), u8(FRAME >> 16), u8(FRAME >> 8), u8(FRAME)};
    send(fd, header, 4, MSG_NOSIGNAL);
    for (u32 sent = 0; sent < FRAME;) {
        ssize_t n = send(fd, chunk.data(), std::min<size_t>(chunk.size(), FRAME - sent), MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += u32(n);
    }
}

void BM_EngineDropsOversizedFrame(benchmark::State& state)
{
    ENGINE* engine = static_cast<ENGINE*>(std::malloc(sizeof(ENGINE)));
    Engine_Construct(engine);
    engine->budgetCapacity = 4096;
    for (auto _ : state) {
        int reader, writer;
        if (!LoopbackPair(&reader, &writer)) {
            state.SkipWithError("no loopback");
            break;
        }
        SOCKET* link = static_cast<SOCKET*>(Sys_Calloc(1, sizeof(SOCKET)));
        link->kind = SOCKET_TCP;
        link->fd = reader;
        engine->link = link;
        std::thread peer(SendFrame, writer);
        // The engine's frames until the frame has gone by.
        bool begun = false;
        while (engine->link) {
            Engine_HandlePeerInput(engine);
            if (engine->receiveLength) begun = true;
            if (begun && !engine->receiveLength) break;
        }
        peer.join();
        close(writer);
        Engine_CloseLink(engine);
    }
    state.SetBytesProcessed(i64(state.iterations()) * FRAME);
    Engine_Destruct(engine);
    std::free(engine);
}
BENCHMARK(BM_EngineDropsOversizedFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FixedBufferReadsTheSameBytes(benchmark::State& state)
{
    std::vector<u8> buffer(LINK_DISCARD_BUFFER);
    for (auto _ : state) {
        int reader, writer;
        if (!LoopbackPair(&reader, &writer)) {
            state.SkipWithError("no loopback");
            break;
        }
        std::thread peer(SendFrame, writer);
        for (u64 got = 0; got < u64(FRAME) + 4;) {
            ssize_t n = recv(reader, buffer.data(), buffer.size(), 0);
            if (n > 0) got += u64(n);
            if (n == 0) break;
        }
        peer.join();
        close(writer);
        close(reader);
    }
    state.SetBytesProcessed(i64(state.iterations()) * FRAME);
}
BENCHMARK(BM_FixedBufferReadsTheSameBytes)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
