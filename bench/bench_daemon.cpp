// The daemon program itself (Release), headless with MIDI in memory, in a
// network namespace of the benchmark's own:
//   - Quit: from SIGTERM to the exit, workers stopped and joined, the
//     connections saved and the peers told.
//   - End to end: a device's MIDI bytes go to "Daemon Input 0", the memory
//     cable joins it to "Daemon Output 0", and the daemon sends them back to
//     the device; beside it a bare UDP ping-pong on loopback as the floor.
//   - Idle: the daemon's CPU time over 60 s without traffic, beside liblo's
//     idle server thread in this process.
#include <benchmark/benchmark.h>
#include <lo/lo.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/binding_answer.h"

namespace {

// unshare(CLONE_NEWNET) needs privilege and fails without it. The new namespace's loopback starts
// down, so the ip command brings it up.
bool Isolate()
{
    if (unshare(CLONE_NEWNET) != 0) return false;
    return system("ip link set lo up >/dev/null 2>&1") == 0;
}
// Runs during static initialisation, before any benchmark. This process and every daemon it forks
// later share one private loopback, where port 8001 and the bound ports meet nothing from the
// host.
const bool s_isolated = Isolate();

using Clock = std::chrono::steady_clock;

// The daemon as a child; standard error read until a text appears.
struct Daemon {
    // Becomes -1 once Quit has reaped the child, so the destructor does not signal or wait again.
    pid_t pid = -1;
    // Read end of the pipe that carries the child's standard error.
    int err = -1;
    // output gathers everything read from err so far; config is the child's XDG_CONFIG_HOME.
    std::string output, config;
    Daemon()
    {
        char name[] = "/tmp/tavik-bench-daemon-XXXXXX";
        config = mkdtemp(name) ? name : "/tmp";
        int fds[2];
        if (pipe(fds) != 0) return;
        pid = fork();
        // In the child, standard error goes into the pipe, and the environment selects the
        // in-memory MIDI loop and drops any display variables.
        if (pid == 0) {
            dup2(fds[1], 2);
            close(fds[0]);
            setenv("XDG_CONFIG_HOME", config.c_str(), 1);
            setenv("TAVIK_MIDI", "memory-loop", 1);
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            execl(TAVIK_DAEMON, TAVIK_DAEMON, "--headless", static_cast<char*>(nullptr));
            // Reached only if execl fails; 127 is the usual code for a command that could not be
            // run.
            _exit(127);
        }
        // The parent drops its write end so that read returns 0 once the child has gone.
        close(fds[1]);
        err = fds[0];
    }
    ~Daemon()
    {
        // Kills and reaps a daemon that is still running, such as one left behind when a benchmark
        // skipped.
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (err >= 0) close(err);
        std::filesystem::remove_all(config);
    }
    bool WaitFor(const char* text, int ms = 30000)
    {
        auto end = Clock::now() + std::chrono::milliseconds(ms);
        // Text found by an earlier call is still in output, so waiting for it again returns at
        // once. Each poll lasts at most 100 ms, so the deadline is overrun by about that much at
        // most.
        while (output.find(text) == std::string::npos && Clock::now() < end) {
            pollfd p = {err, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            char buffer[4096];
            ssize_t n = read(err, buffer, sizeof buffer);
            // End of file or a read error means standard error is closed, so the text can no
            // longer arrive.
            if (n <= 0) return false;
            output.append(buffer, size_t(n));
        }
        return output.find(text) != std::string::npos;
    }
    // SIGTERM to exit, in seconds.
    double Quit()
    {
        auto start = Clock::now();
        kill(pid, SIGTERM);
        // Standard error stays drained so that the exit never waits on it.
        for (;;) {
            int status;
            if (waitpid(pid, &status, WNOHANG) == pid) break;
            pollfd p = {err, POLLIN, 0};
            if (poll(&p, 1, 1) > 0) {
                char buffer[4096];
                // Once the child has closed standard error, poll reports it ready but read returns
                // 0. The short sleep keeps this from spinning until waitpid sees the exit.
                if (read(err, buffer, sizeof buffer) <= 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        }
        double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        // The child is already reaped, and the destructor must not signal a pid the system may
        // hand out again.
        pid = -1;
        return seconds;
    }
    double CpuSeconds() const
    {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        std::getline(stat, line);
        // The name in parentheses may contain spaces or parentheses, so fields are split from the
        // last ')'. close + 2 skips that bracket and the space after it, making the state field
        // index 0.
        size_t close = line.rfind(')');
        std::vector<std::string> fields;
        std::string field;
        // Letting i reach line.size() pushes the last field, which has no space after it.
        for (size_t i = close + 2; i <= line.size(); i++) {
            if (i == line.size() || line[i] == ' ') {
                fields.push_back(field);
                field.clear();
            } else {
                field += line[i];
            }
        }
        // utime and stime are the 12th and 13th fields after the name.
        return (std::stod(fields[11]) + std::stod(fields[12])) / double(sysconf(_SC_CLK_TCK));
    }
};

int LoopbackSocket(int* port)
{
    // Binding to port 0 lets the kernel pick a free port, and getsockname reads back which one.
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    *port = ntohs(a.sin_port);
    return fd;
}

void SendTo(int fd, int port, const void* bytes, size_t n)
{
    sockaddr_in to = {};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(u_short(port));
    sendto(fd, bytes, n, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
}

// OSC pieces.
void Str(std::string* m, const std::string& s)
{
    *m += s;
    // OSC strings end in at least one zero and are padded to a multiple of 4. "Pad" gets one zero
    // (4 bytes), "/tavik" two (8), "Daemon Input 0" two (16), and a 4-character string four (8).
    m->append(4 - s.size() % 4, '\0');
}
void Int(std::string* m, uint32_t v)
{
    // OSC integers are 32-bit big-endian.
    uint32_t be = htonl(v);
    m->append(reinterpret_cast<const char*>(&be), 4);
}

// Builds the address and the type tag string; callers append the arguments after them.
std::string Message(const char* address, const char* tags)
{
    std::string m;
    Str(&m, address);
    Str(&m, tags);
    return m;
}

int Receive(int fd, char* buffer, int size, int ms)
{
    pollfd p = {fd, POLLIN, 0};
    // A timeout and a poll error both return 0, the same as receiving nothing.
    if (poll(&p, 1, ms) <= 0) return 0;
    return int(recv(fd, buffer, size_t(size), 0));
}

void BM_Quit(benchmark::State& state)
{
    if (!s_isolated) {
        state.SkipWithError("no network namespace of our own");
        return;
    }
    // Each iteration starts a fresh daemon, and only the time Quit measures is reported.
    for (auto _ : state) {
        Daemon daemon;
        if (!daemon.WaitFor("\"Daemon Output 7\" added")) {
            state.SkipWithError("the daemon did not start");
            return;
        }
        // Let every worker settle into its pause, as a daemon left alone.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        // Manual time keeps the start and the 1.5 s settle out of the result.
        state.SetIterationTime(daemon.Quit());
    }
}
BENCHMARK(BM_Quit)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void RoundTrips(benchmark::State& state, bool throughDaemon)
{
    if (!s_isolated) {
        state.SkipWithError("no network namespace of our own");
        return;
    }
    int devicePort = 0, echoPort = 0;
    // The benchmark's own socket plays the device, so answers and returned data arrive at its
    // port.
    int device = LoopbackSocket(&devicePort);
    std::unique_ptr<Daemon> daemon;
    int echo = -1;
    std::thread echoThread;
    bool stop = false;
    char buffer[2048];
    uint32_t dataId = 101; // the echo takes the data as it is
    if (throughDaemon) {
        daemon = std::make_unique<Daemon>();
        if (!daemon->WaitFor("\"Daemon Output 7\" added")) {
            state.SkipWithError("the daemon did not start");
            return;
        }
        // Announce "Pad", then bind its two ports: one that sends into
        // "Daemon Input 0", one that receives from "Daemon Output 0".
        std::string hello = Message("/tavik", ",siii");
        Str(&hello, "Pad");
        Int(&hello, 5800);
        Int(&hello, 0);
        Int(&hello, 0);
        // Sent to port 8001 inside the private namespace. The pause lies between the announcement
        // and the bindings that follow it.
        SendTo(device, 8001, hello.data(), hello.size());
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        std::string in = Message("/midi/in", ",iss");
        Int(&in, 101);
        Str(&in, "Pad Out");
        Str(&in, "Daemon Input 0");
        std::string out = Message("/midi/out", ",iss");
        Int(&out, 102);
        Str(&out, "Pad In");
        Str(&out, "Daemon Output 0");
        // Both bindings are sent 20 times, and each round drains answers, waiting up to 100 ms per
        // datagram. The last nonzero id answered to "/midi/in" replaces 101 in dataId.
        for (int i = 0; i < 20; i++) {
            SendTo(device, 8001, in.data(), in.size());
            SendTo(device, 8001, out.data(), out.size());
            for (int n; (n = Receive(device, buffer, sizeof buffer, 100)) > 0;)
                if (uint32_t answered = Bench_AnsweredId(buffer, size_t(n), "/midi/in")) dataId = answered;
        }
    } else {
        echo = LoopbackSocket(&echoPort);
        // Sends every datagram back to the device port; the 50 ms receive timeout lets the thread
        // check stop between datagrams.
        echoThread = std::thread([&] {
            char b[2048];
            while (!stop) {
                int n = Receive(echo, b, sizeof b, 50);
                if (n > 0) SendTo(echo, devicePort, b, size_t(n));
            }
        });
    }
    // One Note On as ",ib" data for binding 101, by the id the daemon gave it.
    std::string data = Message("/midi/out", ",ib");
    Int(&data, dataId);
    // Blob size 3, then the three bytes and one zero that pads the blob to 4.
    Int(&data, 3);
    data += std::string("\x90\x3C\x64\x00", 4);
    std::vector<double> samples;
    for (auto _ : state) {
        auto start = Clock::now();
        SendTo(device, throughDaemon ? 8001 : echoPort, data.data(), data.size());
        bool back = false;
        while (!back) {
            // Each receive waits up to 1 s. Through the daemon, datagrams without the three bytes
            // are skipped and the wait goes on, while the floor accepts its first datagram as the
            // echo.
            int n = Receive(device, buffer, sizeof buffer, 1000);
            if (n <= 0) break;
            back = !throughDaemon || memmem(buffer, size_t(n), "\x90\x3C\x64", 3) != nullptr;
        }
        double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        // A missing reply ends the run as an error instead of being timed.
        if (!back) {
            state.SkipWithError("the bytes did not come back");
            break;
        }
        samples.push_back(seconds);
        state.SetIterationTime(seconds);
    }
    if (!samples.empty()) {
        std::sort(samples.begin(), samples.end());
        // Sorted samples give nearest-rank percentiles: with 2000 samples, p50 is index 1000 and
        // p99 is index 1980.
        state.counters["p50_us"] = samples[samples.size() / 2] * 1e6;
        state.counters["p99_us"] = samples[samples.size() * 99 / 100] * 1e6;
    }
    // The echo thread is stopped and joined before its socket is closed; a daemon, if one was
    // started, is killed when the unique_ptr leaves scope.
    stop = true;
    if (echoThread.joinable()) echoThread.join();
    if (echo >= 0) close(echo);
    close(device);
}

void BM_EndToEndThroughTheDaemon(benchmark::State& state) { RoundTrips(state, true); }
BENCHMARK(BM_EndToEndThroughTheDaemon)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);

void BM_EndToEndUdpFloor(benchmark::State& state) { RoundTrips(state, false); }
BENCHMARK(BM_EndToEndUdpFloor)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);

double ProcessCpuSeconds()
{
    timespec t;
    // CPU time of all of this process's threads, so it counts the liblo server thread together
    // with the benchmark's own threads.
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

void BM_IdleCpu(benchmark::State& state)
{
    if (!s_isolated) {
        state.SkipWithError("no network namespace of our own");
        return;
    }
    // The idle window in seconds, 60 as registered below.
    const int seconds = int(state.range(0));
    for (auto _ : state) {
        Daemon daemon;
        if (!daemon.WaitFor("\"Daemon Output 7\" added")) {
            state.SkipWithError("the daemon did not start");
            return;
        }
        // A one-second pause after the start message, before the daemon's CPU is first sampled.
        std::this_thread::sleep_for(std::chrono::seconds(1));
        // Port "0" lets liblo choose a free port; its thread sits idle over the same window as the
        // daemon.
        lo_server_thread liblo = lo_server_thread_new("0", nullptr);
        lo_server_thread_start(liblo);
        double daemonBefore = daemon.CpuSeconds(), ownBefore = ProcessCpuSeconds();
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        double daemonCpu = daemon.CpuSeconds() - daemonBefore, libloCpu = ProcessCpuSeconds() - ownBefore;
        lo_server_thread_free(liblo);
        // The reported time is the daemon's CPU time over the window, not the wall time.
        state.SetIterationTime(daemonCpu);
        state.counters["daemon_cpu_ms"] = daemonCpu * 1e3;
        state.counters["liblo_thread_cpu_ms"] = libloCpu * 1e3;
        // Quits after measuring, so the destructor has nothing left to kill.
        daemon.Quit();
    }
}
BENCHMARK(BM_IdleCpu)->Arg(60)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
