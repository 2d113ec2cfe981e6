// The daemon program, headless, in this test's own network namespace, while
// one address makes up peer names without end (coming and going, binding a
// port and letting it go, asking for the keyboard and mouse): its log gets a
// few lines for them and lines that count the rest, not a few lines a name.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <vector>

#include "foundation/base.h"
#include "host/prefs.h"
#include "tests/daemon/daemon_process.h"
#include "tests/link/hub_isolation.h"

namespace {

std::string Pad(const std::string& text)
{
    std::string out = text;
    out.push_back('\0');
    while (out.size() % 4) out.push_back('\0');
    return out;
}

std::string Int(u32 v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }

class Loopback {
public:
    Loopback()
    {
        fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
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
    // of 127.0.0.1; false when the daemon fell behind.
    bool Flood(int names, const std::function<std::vector<std::string>(const std::string& name)>& messages)
    {
        std::vector<Loopback> hosts(8);
        for (int i = 0; i < names; i++) {
            const Loopback& host = hosts[size_t(i) % hosts.size()];
            for (const std::string& m : messages("Flood " + std::to_string(i))) host.Send(m);
            // A few datagrams at a time fit in its socket's buffer.
            if (i % 25 == 24 && !Caught()) return false;
        }
        return true;
    }
    // Whether the daemon read all that was sent before: its answer to a query says so.
    bool Caught()
    {
        probe.Send(Pad("/hostname"));
        const std::string answer = Pad("/hostname") + Pad(",siii");
        // Its log is read meanwhile, so that a full pipe never holds it up.
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < end) {
            daemon->WaitFor("\x01", 5);
            if (probe.WaitFor(answer, 5)) return true;
        }
        return false;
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

std::string Announce(const std::string& name)
{
    return Pad("/tavik") + Pad(",siii") + Pad(name) + Int(5800) + Int(0) + Int(0);
}

// A request for a port of the daemon's: its binding id, the peer's port, the daemon's.
std::string Request(const char* address, const char* remote, const char* local)
{
    return Pad(address) + Pad(",iss") + Int(7) + Pad(remote) + Pad(local);
}

int Count(const std::string& text, const std::regex& line)
{
    return int(std::distance(std::sregex_iterator(text.begin(), text.end(), line), std::sregex_iterator()));
}

// What one address held back, from the lines that count it: came, went,
// bindings, releases and refusals.
std::vector<int> HeldBack(const std::string& out, int* lines)
{
    std::regex summary("Tavik Daemon: (\\d+) more peers from 127\\.0\\.0\\.1 came and (\\d+) went without a "
                       "line(?:, as did (\\d+) bindings, (\\d+) releases and (\\d+) refusals)?\n");
    std::vector<int> held(5, 0);
    *lines = 0;
    for (std::sregex_iterator m(out.begin(), out.end(), summary), end; m != end; ++m, ++*lines)
        for (size_t i = 0; i < 5; i++)
            if ((*m)[i + 1].matched) held[i] += std::stoi((*m)[i + 1]);
    return held;
}

} // namespace

// Before, 20,000 names from one host wrote 41,024 lines in about 3 s.
TEST(PeerFlood, ManyNamesFromOneAddressWriteAFewLinesAndACount)
{
    LINK_REQUIRE_ISOLATION();
    FloodedDaemon flooded;
    DaemonProcess& daemon = *flooded.daemon;
    ASSERT_TRUE(daemon.WaitFor("\"Daemon Output 7\" added")) << daemon.output;
    constexpr int NAMES = 2000;
    ASSERT_TRUE(flooded.Flood(NAMES, [](const std::string& name) {
        return std::vector<std::string>{Announce(name), Pad("/disconnect")};
    })) << daemon.output.substr(0, 4000);
    ASSERT_TRUE(flooded.Stop()) << daemon.output;
    const std::string& out = daemon.output;
    int found = 0, gone = 0, summaries = 0;
    for (size_t at = out.find("peer \"Flood "); at != std::string::npos; at = out.find("peer \"Flood ", at + 1))
        (out.compare(out.find('\n', at) - 5, 5, "found") == 0 ? found : gone)++;
    std::vector<int> held = HeldBack(out, &summaries);
    // Two lines for each of two peers, then the count; a run slower than
    // a minute may have a second minute's lines.
    EXPECT_GE(found, 2) << out;
    EXPECT_LE(found + gone, 4 * summaries) << out;
    EXPECT_GE(summaries, 1) << out;
    EXPECT_EQ(found + held[0], NAMES) << out.substr(0, 4000);
    EXPECT_EQ(gone + held[1], NAMES) << out.substr(0, 4000);
}

// Lines a peer's binding, release or refusal writes share the budget of its
// address with its found and gone lines: 4,000 names that each bind a port
// and let it go, or ask for the keyboard and mouse (headless: refused), write
// a few lines and counts that add up.
struct FLOOD_CASE {
    const char* what;
    const char* request; // the port message each name sends after its announcement
    const char* remote;  // the peer's port
    const char* local;   // the daemon's
    // The lines each name would have, as patterns, with where the count
    // lines count them.
    std::vector<std::pair<const char*, size_t>> lines;
    const char* padLocal;              // the daemon's port the saved peer asks for
    std::vector<std::string> padLines; // what the saved peer's messages write
};

void PrintTo(const FLOOD_CASE& c, std::ostream* os) { *os << c.what; }

class PeerFloodKinds : public testing::TestWithParam<FLOOD_CASE> {};

TEST_P(PeerFloodKinds, FourThousandNamesWriteAtMostAHundredLinesAndCountTheRest)
{
    LINK_REQUIRE_ISOLATION();
    const FLOOD_CASE& c = GetParam();
    // The user saved a connection of "Pad": its peer's lines are all written.
    FloodedDaemon flooded("<MIDITARGET type=\"1\" local=\"Daemon Input 1\" host=\"Pad\" remote=\"Port 1\"/>\n");
    DaemonProcess& daemon = *flooded.daemon;
    ASSERT_TRUE(daemon.WaitFor("\"Daemon Output 7\" added")) << daemon.output;
    constexpr int NAMES = 4000;
    auto messages = [&c](const std::string& name) {
        return std::vector<std::string>{Announce(name), Request(c.request, c.remote, c.local), Pad("/disconnect")};
    };
    ASSERT_TRUE(flooded.Flood(NAMES, messages)) << daemon.output.substr(0, 4000);
    Loopback pad;
    for (const std::string& m : {Announce("Pad"), Request(c.request, c.remote, c.padLocal), Pad("/disconnect")})
        pad.Send(m);
    ASSERT_TRUE(flooded.Caught());
    ASSERT_TRUE(flooded.Stop()) << daemon.output;
    const std::string& out = daemon.output;
    int summaries = 0;
    std::vector<int> held = HeldBack(out, &summaries);
    int found = Count(out, std::regex("peer \"Flood \\d+\" found\n"));
    int gone = Count(out, std::regex("peer \"Flood \\d+\" gone\n"));
    int written = found + gone + summaries;
    EXPECT_EQ(found + held[0], NAMES) << out.substr(0, 4000);
    EXPECT_EQ(gone + held[1], NAMES) << out.substr(0, 4000);
    for (const auto& [line, tally] : c.lines) {
        int own = Count(out, std::regex(line));
        written += own;
        EXPECT_EQ(own + held[tally], NAMES) << line << "\n" << out.substr(0, 4000);
    }
    EXPECT_LE(written, 100) << out.substr(0, 4000);
    for (const std::string& line : c.padLines)
        EXPECT_NE(out.find("Tavik Daemon: " + line + "\n"), std::string::npos) << line << "\n" << out.substr(0, 4000);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, PeerFloodKinds,
    testing::Values(FLOOD_CASE{"BindAndRelease",
                               "/midi/in",
                               "Flood Port",
                               "Daemon Input 0",
                               {{"\"Daemon Input 0\" bound to \"Flood Port\" of \"Flood \\d+\"\n", 2},
                                {"\"Daemon Input 0\" released\n", 3}},
                               "Daemon Input 2",
                               {"peer \"Pad\" found", "\"Daemon Input 2\" bound to \"Flood Port\" of \"Pad\"",
                                "\"Daemon Input 2\" released", "peer \"Pad\" gone"}},
                    FLOOD_CASE{
                        "AskForKeyboardAndMouse",
                        "/kbms/in",
                        "Flood Keys",
                        "Mouse and Keyboard",
                        {{"\"Flood \\d+\" \\(127\\.0\\.0\\.1\\) asked for \"Mouse and Keyboard\" and was refused", 4}},
                        "Mouse and Keyboard",
                        {"peer \"Pad\" found",
                         "\"Pad\" (127.0.0.1) asked for \"Mouse and Keyboard\" and was refused: headless, only saved "
                         "bindings may control this computer",
                         "peer \"Pad\" gone"}}),
    [](const testing::TestParamInfo<FLOOD_CASE>& info) { return std::string(info.param.what); });
