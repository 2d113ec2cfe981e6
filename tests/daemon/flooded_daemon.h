// A headless daemon program in the test's own network namespace, and hosts
// of loopback that flood it with made-up peers: the pieces of the checks of
// its log budget.
#pragma once

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "foundation/base.h"
#include "host/prefs.h"
#include "tests/daemon/daemon_process.h"

inline std::string Flood_Pad(const std::string& text)
{
    std::string out = text;
    out.push_back('\0');
    while (out.size() % 4) out.push_back('\0');
    return out;
}

inline std::string Flood_Int(u32 v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }

inline std::string Flood_Announce(const std::string& name)
{
    return Flood_Pad("/tavik") + Flood_Pad(",siii") + Flood_Pad(name) + Flood_Int(5800) + Flood_Int(0) + Flood_Int(0);
}

// A request for a port of the daemon's: its binding id, the peer's port (empty: let go), the daemon's.
inline std::string Flood_Request(const char* address, const std::string& remote, const std::string& local)
{
    return Flood_Pad(address) + Flood_Pad(",iss") + Flood_Int(7) + Flood_Pad(remote) + Flood_Pad(local);
}

// A host of loopback: sends to the daemon's port 8001 from 127.0.0.1, or
// from the given loopback address (any of 127/8 is this computer's).
class Loopback {
public:
    explicit Loopback(u32 from = 0)
    {
        fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (from && fd >= 0) {
            sockaddr_in a = {};
            a.sin_family = AF_INET;
            a.sin_addr.s_addr = htonl(from);
            if (bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
                close(fd);
                fd = -1;
            }
        }
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(8001);
    }
    ~Loopback()
    {
        if (fd >= 0) close(fd);
    }
    Loopback(const Loopback&) = delete;
    Loopback& operator=(const Loopback&) = delete;
    void Send(const std::string& bytes) const
    {
        sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    }
    // Waits at most ms for a datagram that holds the bytes.
    bool WaitFor(const std::string& bytes, int ms) const
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            int left = int(
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count());
            pollfd p = {fd, POLLIN, 0};
            if (left <= 0 || poll(&p, 1, left) <= 0) return false;
            char got[2048];
            ssize_t n = recv(fd, got, sizeof got, 0);
            if (n > 0 && std::string(got, size_t(n)).find(bytes) != std::string::npos) return true;
        }
    }
    int fd = -1;
    sockaddr_in to = {};
};

// A headless daemon of its own configuration folder (with the connections
// saved in it, when given), with its ports published.
struct FloodedDaemon {
    explicit FloodedDaemon(const std::string& setup = "")
    {
        char name[] = "/tmp/tavik-peer-flood-XXXXXX";
        if (mkdtemp(name)) config = name;
        if (!setup.empty()) {
            std::filesystem::create_directories(config + "/tavik");
            std::ofstream(config + "/tavik/tavik-daemon.prefs", std::ios::binary)
                << Prefs_Format({{"Setup", PREF_TEXT, setup}});
        }
        daemon = std::make_unique<DaemonProcess>(
            std::vector<std::string>{TAVIK_DAEMON, "--headless"},
            std::vector<std::string>{"XDG_CONFIG_HOME=" + config, "TAVIK_MIDI=memory",
                                     "DISPLAY=", "WAYLAND_DISPLAY=", "TAVIK_RESOURCES=" TAVIK_BUILD_RESOURCES});
    }
    ~FloodedDaemon()
    {
        daemon.reset();
        if (!config.empty()) std::filesystem::remove_all(config);
    }
    // Sends what each of `names` made-up names sends, from eight source ports
    // of 127.0.0.1 (or from the address from(i) gives the i-th name); false
    // when the daemon fell behind. middle(), when given, runs halfway.
    bool Flood(int names, const std::function<std::vector<std::string>(const std::string& name)>& messages,
               const std::function<void()>& middle = nullptr, const std::function<u32(int)>& from = nullptr)
    {
        std::vector<Loopback> hosts(from ? 0 : 8);
        for (int i = 0; i < names; i++) {
            std::unique_ptr<Loopback> own = from ? std::make_unique<Loopback>(from(i)) : nullptr;
            const Loopback& host = own ? *own : hosts[size_t(i) % hosts.size()];
            for (const std::string& m : messages("Flood " + std::to_string(i))) host.Send(m);
            // A few datagrams at a time fit in its socket's buffer.
            if (i % 25 == 24 && !Caught()) return false;
            if (middle && i == names / 2) middle();
        }
        return true;
    }
    // Whether the daemon read all that was sent before: its answer to a query says so.
    bool Caught()
    {
        probe.Send(Flood_Pad("/hostname"));
        const std::string answer = Flood_Pad("/hostname") + Flood_Pad(",siii");
        // Its log is read meanwhile, so that a full pipe never holds it up.
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < end) {
            daemon->WaitFor("\x01", 5);
            if (probe.WaitFor(answer, 5)) return true;
        }
        return false;
    }
    // What the log says from `from` on, once it holds every one of the lines
    // (at most 20 s).
    std::string LinesSince(size_t from, const std::vector<std::string>& lines)
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (;;) {
            std::string since = daemon->output.substr(std::min(from, daemon->output.size()));
            bool all = true;
            for (const std::string& line : lines) all = all && since.find(line) != std::string::npos;
            if (all || std::chrono::steady_clock::now() > end) return since;
            daemon->WaitFor("\x01", 5);
        }
    }
    // Stops the daemon; true when it ended well.
    bool Stop()
    {
        daemon->Signal(SIGTERM);
        return daemon->Wait() == 0;
    }
    std::string config;
    std::unique_ptr<DaemonProcess> daemon;
    Loopback probe;
};

inline int Flood_Count(const std::string& text, const std::regex& line)
{
    return int(std::distance(std::sregex_iterator(text.begin(), text.end(), line), std::sregex_iterator()));
}

// Kinds of lines the count lines count, in their order.
enum FLOOD_HELD { HELD_CAME, HELD_WENT, HELD_BOUND, HELD_RELEASED, HELD_REFUSED, HELD_ADDED, HELD_REMOVED };

// What the count lines of the peers `who` matches ("from 127\\.0\\.0\\.1",
// "named \"Pad\" from [^ ]+") held back, by kind; *lines gets how many
// count lines there were.
inline std::vector<int> Flood_HeldBack(const std::string& out, const std::string& who, int* lines)
{
    std::regex summary("Tavik Daemon: (\\d+) more peers " + who +
                       " came and (\\d+) went without a line(?:, as did (\\d+) bindings, (\\d+) releases(?: and|,) "
                       "(\\d+) refusals(?:, (\\d+) ports added and (\\d+) removed)?)?\n");
    std::vector<int> held(7, 0);
    *lines = 0;
    for (std::sregex_iterator m(out.begin(), out.end(), summary), end; m != end; ++m, ++*lines)
        for (size_t i = 0; i < held.size(); i++)
            if ((*m)[i + 1].matched) held[i] += std::stoi((*m)[i + 1]);
    return held;
}
