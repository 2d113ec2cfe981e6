// The daemon program, headless, in this test's own network namespace, while
// one address makes up peer names without end: its log gets a few lines for
// them and one line that counts the rest, not two lines a name.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <filesystem>
#include <regex>

#include "foundation/base.h"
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

} // namespace

// Before, 20,000 names from one host wrote 41,024 lines in about 3 s.
TEST(PeerFlood, ManyNamesFromOneAddressWriteAFewLinesAndACount)
{
    LINK_REQUIRE_ISOLATION();
    char name[] = "/tmp/tavik-peer-flood-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    std::string config = name;
    {
        DaemonProcess daemon({TAVIK_DAEMON, "--headless"},
                             {"XDG_CONFIG_HOME=" + config, "TAVIK_MIDI=memory",
                              "DISPLAY=", "WAYLAND_DISPLAY=", "TAVIK_RESOURCES=" TAVIK_BUILD_RESOURCES});
        ASSERT_TRUE(daemon.WaitFor("\"Daemon Output 7\" added")) << daemon.output;
        constexpr int NAMES = 2000;
        std::vector<Loopback> hosts(8);
        Loopback probe;
        const std::string query = Pad("/hostname"), answer = Pad("/hostname") + Pad(",siii");
        for (int i = 0; i < NAMES; i++) {
            const Loopback& host = hosts[size_t(i) % hosts.size()];
            host.Send(Pad("/tavik") + Pad(",siii") + Pad("Flood " + std::to_string(i)) + Int(5800) + Int(0) + Int(0));
            host.Send(Pad("/disconnect"));
            // The daemon's answer to a query says it has read all that came
            // before; a few datagrams at a time fit in its socket's buffer.
            if (i % 25 == 24) {
                probe.Send(query);
                // Its log is read meanwhile, so that a full pipe never holds it up.
                bool answered = false;
                auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
                while (!answered && std::chrono::steady_clock::now() < end) {
                    daemon.WaitFor("\x01", 5);
                    answered = probe.WaitFor(answer, 5);
                }
                ASSERT_TRUE(answered) << "no answer after name " << i;
            }
        }
        daemon.Signal(SIGTERM);
        EXPECT_EQ(daemon.Wait(), 0) << daemon.output;
        const std::string& out = daemon.output;
        int found = 0, gone = 0, came = 0, went = 0, summaries = 0;
        for (size_t at = out.find("peer \"Flood "); at != std::string::npos; at = out.find("peer \"Flood ", at + 1))
            (out.compare(out.find('\n', at) - 5, 5, "found") == 0 ? found : gone)++;
        std::regex summary(
            "Tavik Daemon: (\\d+) more peers from 127\\.0\\.0\\.1 came and (\\d+) went without a line\n");
        for (std::sregex_iterator m(out.begin(), out.end(), summary), end; m != end; ++m) {
            came += std::stoi((*m)[1]);
            went += std::stoi((*m)[2]);
            summaries++;
        }
        // Two lines for each of two peers, then the count; a run slower than
        // a minute may have a second minute's lines.
        EXPECT_GE(found, 2) << out;
        EXPECT_LE(found + gone, 4 * summaries) << out;
        EXPECT_GE(summaries, 1) << out;
        EXPECT_EQ(found + came, NAMES) << out.substr(0, 4000);
        EXPECT_EQ(gone + went, NAMES) << out.substr(0, 4000);
    }
    std::filesystem::remove_all(config);
}
