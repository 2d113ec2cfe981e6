// The daemon program, headless, in this test's own network namespace: what
// it keeps of damaged preferences, how signals and a closed standard error
// end it, and one peer for a device that reaches it by two addresses.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <netinet/in.h>
#include <sys/socket.h>

#include "host/prefs.h"
#include "tests/daemon/daemon_process.h"
#include "tests/link/hub_isolation.h"

namespace {

class DaemonLife : public ::testing::Test {
protected:
    void SetUp() override
    {
        LINK_REQUIRE_ISOLATION();
        char name[] = "/tmp/tavik-daemon-life-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        config = name;
        std::filesystem::create_directories(config + "/tavik");
    }
    void TearDown() override
    {
        if (!config.empty()) std::filesystem::remove_all(config);
    }
    std::vector<std::string> Env() const
    {
        return {"XDG_CONFIG_HOME=" + config, "TAVIK_MIDI=memory",
                "DISPLAY=", "WAYLAND_DISPLAY=", "TAVIK_RESOURCES=" TAVIK_BUILD_RESOURCES};
    }
    std::string Prefs() const { return config + "/tavik/tavik-daemon.prefs"; }
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    static std::string Run(const std::string& command, int* status = nullptr)
    {
        std::string out;
        FILE* p = popen(command.c_str(), "r");
        if (!p) return out;
        char buffer[512];
        while (fgets(buffer, sizeof buffer, p)) out += buffer;
        int s = pclose(p);
        if (status) *status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
        return out;
    }
    static int Count(const std::string& text, const std::string& part)
    {
        int n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) n++;
        return n;
    }
    std::string config;
};

const std::string LINE = "<MIDITARGET type=\"1\" local=\"Daemon Input 0\" host=\"Pad\" remote=\"Port 1\"/>\n";

} // namespace

// Before, a "Setup" cut inside its line or with junk inside it was read
// without a word, and the save at exit overwrote what could not be read.
TEST_F(DaemonLife, ADamagedSetupIsKeptAsBadBeforeAnythingIsWritten)
{
    std::string whole = Prefs_Format({{"Setup", PREF_TEXT, LINE + LINE.substr(0, 40) + "\x01junk\"" + LINE}});
    const std::string damaged[] = {
        Prefs_Format({{"Setup", PREF_TEXT, LINE + LINE}}).substr(0, 120), // cut inside the second line
        whole,                                                            // junk inside the text
    };
    for (const std::string& bytes : damaged) {
        std::ofstream(Prefs(), std::ios::binary | std::ios::trunc) << bytes;
        std::filesystem::remove(Prefs() + ".bad");
        DaemonProcess daemon({TAVIK_DAEMON, "--headless"}, Env());
        ASSERT_TRUE(daemon.WaitFor("\"Daemon Output 7\" added")) << daemon.output;
        EXPECT_NE(daemon.output.find("is kept as " + Prefs() + ".bad"), std::string::npos) << daemon.output;
        EXPECT_EQ(Read(Prefs() + ".bad"), bytes);
        daemon.Signal(SIGTERM);
        EXPECT_EQ(daemon.Wait(), 0) << daemon.output;
        EXPECT_EQ(Read(Prefs() + ".bad"), bytes) << "the save at exit kept it";
        // The save wrote what was restored, whole.
        std::vector<PREF_ENTRY> entries;
        std::string saved = Read(Prefs());
        EXPECT_TRUE(Prefs_Parse(saved.data(), saved.size(), &entries)) << saved;
    }
}

// Before, a 300 MiB file was read whole at start and again at every write.
TEST_F(DaemonLife, AnOversizedPreferencesFileIsKeptUnreadAndTheDefaultsUsed)
{
    std::ofstream(Prefs(), std::ios::binary) << Prefs_Format({{"Setup", PREF_TEXT, LINE}});
    std::filesystem::resize_file(Prefs(), uintmax_t(PREFS_MAX_FILE_BYTES) * 4); // sparse
    DaemonProcess daemon({TAVIK_DAEMON, "--headless"}, Env());
    ASSERT_TRUE(daemon.WaitFor("\"Daemon Output 7\" added")) << daemon.output;
    EXPECT_NE(daemon.output.find("was not read; it is kept as " + Prefs() + ".bad"), std::string::npos)
        << daemon.output;
    EXPECT_EQ(daemon.output.find("restored"), std::string::npos) << daemon.output;
    EXPECT_EQ(std::filesystem::file_size(Prefs() + ".bad"), uintmax_t(PREFS_MAX_FILE_BYTES) * 4);
    daemon.Signal(SIGTERM);
    EXPECT_EQ(daemon.Wait(), 0) << daemon.output;
    EXPECT_EQ(Read(Prefs()), Prefs_Format({{"Setup", PREF_TEXT, ""}}));
}

// A restored connection is logged; SIGHUP ends the daemon in order, as
// SIGTERM does (before, it killed it: nothing saved).
TEST_F(DaemonLife, HangUpEndsInOrder)
{
    std::ofstream(Prefs(), std::ios::binary) << Prefs_Format({{"Setup", PREF_TEXT, LINE}});
    DaemonProcess daemon({TAVIK_DAEMON, "--headless"}, Env());
    ASSERT_TRUE(daemon.WaitFor("\"Daemon Output 7\" added")) << daemon.output;
    EXPECT_NE(daemon.output.find("saved connection of \"Daemon Input 0\" to \"Port 1\" of \"Pad\" restored"),
              std::string::npos)
        << daemon.output;
    std::filesystem::remove(Prefs());
    daemon.Signal(SIGHUP);
    EXPECT_EQ(daemon.Wait(), 0) << daemon.output;
    EXPECT_EQ(Read(Prefs()), Prefs_Format({{"Setup", PREF_TEXT, LINE}}));
}

// Before, the first log line after standard error was closed killed the
// daemon with SIGPIPE.
TEST_F(DaemonLife, AClosedStandardErrorDoesNotEndIt)
{
    DaemonProcess daemon({TAVIK_DAEMON, "--headless"}, Env());
    ASSERT_TRUE(daemon.WaitFor("\"Daemon Output 7\" added")) << daemon.output;
    daemon.CloseOutput();
    // A device: the daemon logs that it found it.
    int device = socket(AF_INET, SOCK_DGRAM, 0);
    static const unsigned char announce[] = {'/', 't', 'a', 'v', 'i', 'k', 0, 0, ',', 's', 'i', 'i', 'i', 0, 0, 0,
                                             'P', 'a', 'd', 0,   0,   0,   0, 0, 0,   0,   0,   0,   0,   0, 0, 0};
    sockaddr_in to = {};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(8001);
    sendto(device, announce, sizeof announce, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    close(device);
    // It still answers after that line.
    int status = -1;
    std::string answer = Run(std::string(TVPEER) + " query 127.0.0.1 2>&1", &status);
    EXPECT_EQ(status, 0) << answer;
    daemon.Signal(SIGTERM);
    EXPECT_EQ(daemon.Wait(), 0);
}

// A device on this computer with a LAN interface reaches the daemon from
// 127.0.0.1 and, by its broadcast coming back, from the interface's address.
// Before, it was listed twice.
TEST_F(DaemonLife, ADeviceSeenFromTwoOwnAddressesIsOnePeer)
{
    int status = -1;
    Run("ip link add tvk0 type veth peer name tvk1 2>&1 && ip addr add 10.57.0.1/24 brd + dev tvk0 && "
        "ip link set tvk1 up && ip link set tvk0 up",
        &status);
    if (status != 0) GTEST_SKIP() << "no veth link can be made here";
    {
        // The way back exists: a broadcast on the link reaches this computer
        // from the link's address.
        int probe = socket(AF_INET, SOCK_DGRAM, 0);
        int on = 1;
        setsockopt(probe, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
        sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_port = htons(8057);
        ASSERT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        a.sin_addr.s_addr = htonl(0x0A3900FF); // 10.57.0.255
        sendto(probe, "x", 1, 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
        pollfd p = {probe, POLLIN, 0};
        ASSERT_EQ(poll(&p, 1, 5000), 1);
        sockaddr_in from = {};
        socklen_t n = sizeof from;
        char byte;
        recvfrom(probe, &byte, 1, 0, reinterpret_cast<sockaddr*>(&from), &n);
        EXPECT_EQ(ntohl(from.sin_addr.s_addr), 0x0A390001u);
        close(probe);
    }
    DaemonProcess daemon({TAVIK_DAEMON, "--headless"}, Env());
    ASSERT_TRUE(daemon.WaitFor("\"Daemon Output 7\" added")) << daemon.output;
    pid_t device = fork();
    if (device == 0) {
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execl(TVPEER, TVPEER, "device", "--name", "Pad", nullptr);
        _exit(127);
    }
    EXPECT_TRUE(daemon.WaitFor("peer \"Pad\" found", 10000)) << daemon.output;
    // Three announcements by both ways: a second peer would show at the first.
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(3500);
    while (Count(daemon.output, "peer \"Pad\" found") < 2 && std::chrono::steady_clock::now() < end)
        daemon.WaitFor("peer \"Pad\" gone", 100);
    EXPECT_EQ(Count(daemon.output, "peer \"Pad\" found"), 1) << daemon.output;
    kill(device, SIGTERM);
    waitpid(device, nullptr, 0);
    daemon.Signal(SIGTERM);
    EXPECT_EQ(daemon.Wait(), 0) << daemon.output;
    Run("ip link del tvk0 2>&1");
}
