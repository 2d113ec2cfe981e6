// Edit to device: the 5000-object project open in the editor, connected over
// loopback TCP to a fake device that reads frames on a thread of its own.
// One "Move" of one object is committed through Editor_CommitAction with the
// product plug-in's commit step; timed from the commit until the device has
// read the whole frame, against the same bytes written on a raw loopback
// socket in the same run. "commit" is the whole Editor_CommitAction (the
// upload, then the notify and recompile of every entity).
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "bench/editor_world.h"
#include "editor/edit_commit.h"
#include "editor/editor_document.h"
#include "editor/project_file.h"
#include "editor/tavik/plugin.h"
#include "foundation/file.h"
#include "foundation/socket.h"
#include "foundation/start.h"
#include "fuzz/editor_fuzz_harness.h"
#include "runtime/device_link.h"

namespace {

using Clock = std::chrono::steady_clock;

// The device end: accepts one connection and reads frames (length word and
// payload); each whole frame's arrival time is published.
struct DEVICE {
    int listenFd = -1, fd = -1;
    u16 port = 0;
    std::atomic<bool> stop{false};
    std::atomic<u64> frames{0};
    std::atomic<i64> lastFrameNs{0};
    std::thread reader;

    DEVICE()
    {
        listenFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (bind(listenFd, (sockaddr*)&a, sizeof a) || listen(listenFd, 4)) std::abort();
        socklen_t n = sizeof a;
        getsockname(listenFd, (sockaddr*)&a, &n);
        port = ntohs(a.sin_port);
    }
    void Start()
    {
        fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) std::abort();
        reader = std::thread([this] { Read(); });
    }
    void Read()
    {
        std::vector<u8> buffer(1 << 20);
        u64 need = 0, have = 0; // of the frame being read (need 0: its length word)
        u8 word[4];
        u32 wordHave = 0;
        while (!stop) {
            pollfd p = {fd, POLLIN, 0};
            if (poll(&p, 1, 10) <= 0) continue;
            ssize_t n = recv(fd, buffer.data(), buffer.size(), 0);
            if (n <= 0) return;
            for (ssize_t i = 0; i < n;) {
                if (wordHave < 4) {
                    word[wordHave++] = buffer[size_t(i++)];
                    if (wordHave == 4) {
                        need = u64(word[0]) << 24 | u64(word[1]) << 16 | u64(word[2]) << 8 | word[3];
                        have = 0;
                    }
                } else {
                    u64 take = std::min<u64>(need - have, u64(n - i));
                    have += take;
                    i += ssize_t(take);
                }
                if (wordHave == 4 && have == need) {
                    lastFrameNs = Clock::now().time_since_epoch().count();
                    frames++;
                    wordHave = 0;
                }
            }
        }
    }
    // Waits until the frame count passes seen; its arrival time.
    i64 WaitFrame(u64 seen)
    {
        while (frames.load() <= seen) std::this_thread::yield();
        return lastFrameNs.load();
    }
    ~DEVICE()
    {
        stop = true;
        if (reader.joinable()) reader.join();
        if (fd >= 0) close(fd);
        close(listenFd);
    }
};

// The plug-in's commit step on the benchmark world's runtime.
class DevicePlugin : public EditorPlugin {
public:
    ENGINE* engine = nullptr;
    u32 OnAction(const char* text) override { return TavikPlugin_CommitToRuntime(engine, text); }
};

const std::string& ProjectFile()
{
    static std::string path;
    if (path.empty()) {
        path = editor_fuzz::ScratchPath("tavik-bench-edit-to-device");
        std::string text = "<VDML>\n" + project_world::ProjectText() + "</VDML>\n";
        File_SaveAtomic(path.c_str(), text.data(), i64(text.size()));
    }
    return path;
}

std::string Move(int o, int x, int y)
{
    int page = o / 500, i = o % 500;
    return "<WINDOW class=\"VONDINTERFACE\" text=\"Page " + std::to_string(page) +
           "\">\n<WINDOW class=\"LoadObject\" text=\"o" + std::to_string(page) + "_" + std::to_string(i) + "\" x=\"" +
           std::to_string(x) + "\" y=\"" + std::to_string(y) + "\"/>\n</WINDOW>\n";
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double P99(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[std::min(v.size() - 1, size_t(0.99 * double(v.size())))];
}

// The /vdml frame of a text as the link writes it (length word, padded
// address and type tag, blob size, text and padding).
std::string VdmlFrame(const std::string& text)
{
    auto be = [](std::string* s, u32 v) {
        for (int shift = 24; shift >= 0; shift -= 8) s->push_back(char(v >> shift));
    };
    std::string body = std::string("/vdml\0\0\0", 8) + std::string(",b\0\0", 4);
    be(&body, u32(text.size()));
    body += text;
    do body.push_back('\0');
    while (body.size() % 4);
    std::string frame;
    be(&frame, u32(body.size()));
    return frame + body;
}

// The upload waits in main-loop steps: here each step only reports that the
// program goes on, with nothing drawn.
int Bench_Pump() { return 1; }

void BM_EditToDevice(benchmark::State& state)
{
    SYS_LAYERS saved = *Sys_GetLayers();
    Sys_GetLayers()->pumpEvents = Bench_Pump;
    Sys_GetLayers()->renderFrame = nullptr;
    editor_world::EDITOR_WORLD world;
    if (!Editor_OpenProject(ProjectFile().c_str())) std::abort();
    DevicePlugin plugin;
    plugin.engine = world.engine;
    EDITOR_DOCUMENT* d = &Editor_Document;
    EditorPlugin_LinkTail(&d->plugins, &plugin);
    DEVICE device;
    std::thread accept([&] { device.Start(); });
    if (Engine_ConnectDevice(world.engine, 0x7F000001, device.port, SOCKET_TCP, nullptr) != 1) std::abort();
    accept.join();
    // The raw anchor: a second loopback connection the same reader code reads.
    DEVICE raw;
    int rawFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(raw.port);
    std::thread rawAccept([&] { raw.Start(); });
    if (connect(rawFd, (sockaddr*)&a, sizeof a)) std::abort();
    rawAccept.join();
    int one = 1;
    setsockopt(rawFd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);

    std::vector<double> toDevice, commit, anchor;
    dstring redo(512), undo(512);
    int step = 0;
    for (auto _ : state) {
        int o = (step * 7919) % 5000;
        int x = (step * 37) % 960, y = (step * 53) % 760;
        redo.Assign(Move(o, x, y).c_str());
        undo.Assign(Move(o, (o % 500 % 25) * 40, (o % 500 / 25) * 40).c_str());
        u64 seen = device.frames.load();
        Clock::time_point t0 = Clock::now();
        Editor_CommitAction(d, "Move", &redo, &undo);
        Clock::time_point t1 = Clock::now();
        i64 arrived = device.WaitFrame(seen);
        toDevice.push_back(double(arrived - t0.time_since_epoch().count()) / 1e6);
        commit.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        // The same bytes on the raw socket.
        std::string frame = VdmlFrame(redo.text);
        u64 rawSeen = raw.frames.load();
        Clock::time_point r0 = Clock::now();
        for (size_t at = 0; at < frame.size();) {
            ssize_t n = send(rawFd, frame.data() + at, frame.size() - at, MSG_NOSIGNAL);
            if (n <= 0) std::abort();
            at += size_t(n);
        }
        anchor.push_back(double(raw.WaitFrame(rawSeen) - r0.time_since_epoch().count()) / 1e6);
        step++;
    }
    if (d->history.undoList.count == 0) std::abort();
    state.counters["to_device_median_ms"] = Median(toDevice);
    state.counters["to_device_p99_ms"] = P99(toDevice);
    state.counters["commit_median_ms"] = Median(commit);
    state.counters["raw_tcp_median_ms"] = Median(anchor);
    close(rawFd);
    Engine_CloseLink(world.engine);
    EditorPlugin_Unlink(&plugin);
    *Sys_GetLayers() = saved;
}

} // namespace

BENCHMARK(BM_EditToDevice)->Unit(benchmark::kMillisecond)->Iterations(200);
