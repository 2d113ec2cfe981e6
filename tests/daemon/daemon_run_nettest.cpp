// The daemon program itself, headless, in this test's own network namespace:
// its ports, its answer to queries, an orderly end on SIGTERM, a second
// instance that fails without touching the saved connections, and saved
// connections that survive a restart.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <netinet/in.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/socket.h>

#include <chrono>
#include <thread>

#include "host/prefs.h"
#include "tests/daemon/daemon_process.h"
#include "tests/link/hub_isolation.h"

namespace {

class DaemonRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        LINK_REQUIRE_ISOLATION();
        char name[] = "/tmp/tavik-daemon-run-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        config = name;
    }
    void TearDown() override
    {
        if (!config.empty()) std::filesystem::remove_all(config);
    }
    std::vector<std::string> Env(const char* midi = "memory") const
    {
        return {"XDG_CONFIG_HOME=" + config, std::string("TAVIK_MIDI=") + midi,
                "DISPLAY=", "WAYLAND_DISPLAY=", "TAVIK_RESOURCES=" TAVIK_BUILD_RESOURCES};
    }
    std::string PrefsPath() const { return config + "/tavik/tavik-daemon.prefs"; }
    std::string PrefsBytes() const
    {
        std::ifstream in(PrefsPath(), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    void SaveSetup(const std::string& text) const
    {
        std::filesystem::create_directories(config + "/tavik");
        std::ofstream(PrefsPath(), std::ios::binary) << Prefs_Format({{"Setup", PREF_TEXT, text}});
    }
    static std::string Run(const std::string& command)
    {
        std::string out;
        FILE* p = popen(command.c_str(), "r");
        if (!p) return out;
        char buffer[512];
        while (fgets(buffer, sizeof buffer, p)) out += buffer;
        pclose(p);
        return out;
    }

    std::string config;
};

} // namespace

TEST_F(DaemonRun, PublishesItsPortsAnswersAndEndsInOrderOnSigterm)
{
    DaemonProcess daemon({TAVIK_DAEMON, "--headless"}, Env());
    for (int n = 0; n < 8; n++)
        for (const char* side : {"Input", "Output"}) {
            std::string port = "\"Daemon " + std::string(side) + " " + std::to_string(n) + "\" added";
            EXPECT_TRUE(daemon.WaitFor(port)) << port << "\n" << daemon.output;
        }
    // No display: no keyboard and mouse to share, and it says so.
    EXPECT_TRUE(daemon.WaitFor("no \"Mouse and Keyboard\" port")) << daemon.output;
    // Its UDP port, as the system lists it.
    EXPECT_NE(Run("ss -Huln 'sport = :8001'").find(":8001"), std::string::npos) << Run("ss -uln");
    std::string answer = Run(std::string(TVPEER) + " query 127.0.0.1");
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    EXPECT_NE(answer.find(std::string("/hostname ,siii ") + host), std::string::npos) << answer;

    // A quiet network: every worker sees its flag and the program ends (how
    // fast is the quit benchmark's business).
    daemon.Signal(SIGTERM);
    EXPECT_EQ(daemon.Wait(), 0) << daemon.output;
    // The connections were written, here none.
    EXPECT_NE(PrefsBytes().find("T Setup "), std::string::npos) << PrefsBytes();
}

TEST_F(DaemonRun, ASecondInstanceFailsAndLeavesTheConnectionsAlone)
{
    const std::string line = "<MIDITARGET type=\"1\" local=\"Daemon Input 0\" host=\"Pad\" remote=\"Port 1\"/>\n";
    SaveSetup(line);
    DaemonProcess first({TAVIK_DAEMON, "--headless"}, Env());
    ASSERT_TRUE(first.WaitFor("\"Daemon Output 7\" added")) << first.output;
    std::string before = PrefsBytes();
    DaemonProcess second({TAVIK_DAEMON, "--headless"}, Env());
    EXPECT_EQ(second.Wait(), 1) << second.output;
    EXPECT_NE(second.output.find("Tavik Daemon: "), std::string::npos) << second.output;
    EXPECT_EQ(PrefsBytes(), before);
    first.Signal(SIGINT);
    EXPECT_EQ(first.Wait(), 0);
}

TEST_F(DaemonRun, SavedConnectionsSurviveARestart)
{
    const std::string line = "<MIDITARGET type=\"1\" local=\"Daemon Input 0\" host=\"Pad\" remote=\"Port 1\"/>\n";
    SaveSetup(line);
    for (int run = 0; run < 2; run++) {
        DaemonProcess daemon({TAVIK_DAEMON, "--headless"}, Env());
        ASSERT_TRUE(daemon.WaitFor("\"Daemon Output 7\" added")) << daemon.output;
        daemon.Signal(SIGTERM);
        EXPECT_EQ(daemon.Wait(), 0) << daemon.output;
        std::vector<PREF_ENTRY> entries;
        std::string bytes = PrefsBytes();
        ASSERT_TRUE(Prefs_Parse(bytes.data(), bytes.size(), &entries));
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].value, line);
    }
}

namespace {

// A device on a loopback port of its own that announces itself as "Pad" and
// records what the daemon sends it, without ever answering a request.
class FakeDevice {
public:
    FakeDevice()
    {
        fd = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t n = sizeof a;
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
        port = ntohs(a.sin_port);
    }
    ~FakeDevice() { close(fd); }
    void Announce() const
    {
        // "/tavik" ",siii" "Pad" 5800 0 0
        static const unsigned char message[] = {'/',  't',  'a', 'v', 'i', 'k', 0,   0,   ',', 's', 'i',
                                                'i',  'i',  0,   0,   0,   'P', 'a', 'd', 0,   0,   0,
                                                0x16, 0xA8, 0,   0,   0,   0,   0,   0,   0,   0};
        sockaddr_in to = {};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(8001);
        sendto(fd, message, sizeof message, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    }
    // One message to the daemon: the address, then ints and strings as the
    // type tags say; no tags, a bare address.
    void Send(const std::string& address, const std::string& tags, std::vector<uint32_t> ints,
              std::vector<std::string> strings) const
    {
        std::string m;
        auto text = [&m](const std::string& t) {
            m += t;
            m.append(4 - t.size() % 4, '\0');
        };
        text(address);
        if (!tags.empty()) text(tags);
        size_t i = 0, n = 0;
        for (char t : tags)
            if (t == ',')
                continue;
            else if (t == 'i') {
                uint32_t v = htonl(ints[i++]);
                m.append(reinterpret_cast<const char*>(&v), 4);
            } else
                text(strings[n++]);
        sockaddr_in to = {};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(8001);
        sendto(fd, m.data(), m.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    }
    // The next datagram within ms, or "" (announcing every second meanwhile).
    std::string Receive(int ms)
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            if (std::chrono::steady_clock::now() >= nextAnnounce) {
                Announce();
                nextAnnounce = std::chrono::steady_clock::now() + std::chrono::seconds(1);
            }
            pollfd p = {fd, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            char buffer[2048];
            ssize_t n = recv(fd, buffer, sizeof buffer, 0);
            if (n > 0) return std::string(buffer, size_t(n));
        }
        return "";
    }
    int fd;
    int port = 0;
    std::chrono::steady_clock::time_point nextAnnounce = std::chrono::steady_clock::now();
};

} // namespace

TEST_F(DaemonRun, ARestoredConnectionIsRequestedUntilAnsweredAndQuitSavesBeforeSayingGoodbye)
{
    const std::string line = "<MIDITARGET type=\"1\" local=\"Daemon Input 0\" host=\"Pad\" remote=\"Port 1\"/>\n";
    SaveSetup(line);
    FakeDevice pad;
    DaemonProcess daemon({TAVIK_DAEMON, "--headless"}, Env());
    ASSERT_TRUE(daemon.WaitFor("\"Daemon Output 7\" added")) << daemon.output;
    std::vector<double> requests;
    auto start = std::chrono::steady_clock::now();
    while (requests.size() < 2 && std::chrono::steady_clock::now() - start < std::chrono::seconds(25)) {
        std::string d = pad.Receive(500);
        if (d.find(",iss") != std::string::npos && d.find("Port 1") != std::string::npos)
            requests.push_back(
                double(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                           .count()));
    }
    ASSERT_EQ(requests.size(), 2u) << daemon.output;
    // Unanswered, the request comes again after 5 s.
    EXPECT_GT(requests[1] - requests[0], 4000.0);

    daemon.Signal(SIGTERM);
    std::string goodbye, saved;
    for (int i = 0; i < 60 && goodbye.empty(); i++) {
        std::string d = pad.Receive(500);
        if (d.find("/disconnect") != std::string::npos) {
            goodbye = d;
            saved = PrefsBytes(); // what was on disk when the peer heard it
        }
    }
    EXPECT_FALSE(goodbye.empty()) << daemon.output;
    EXPECT_NE(saved.find("local=\"Daemon Input 0\" host=\"Pad\" remote=\"Port 1\""), std::string::npos) << saved;
    EXPECT_EQ(daemon.Wait(), 0);
}

namespace {

// Watches the preference folder for the steps of a save: the temporary file
// made beside the preferences, and its rename over them.
class SaveWatch {
public:
    explicit SaveWatch(const std::string& folder)
    {
        fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd >= 0) inotify_add_watch(fd, folder.c_str(), IN_CREATE | IN_MOVED_TO);
    }
    ~SaveWatch()
    {
        if (fd >= 0) close(fd);
    }
    SaveWatch(const SaveWatch&) = delete;
    SaveWatch& operator=(const SaveWatch&) = delete;
    enum Step { NONE, TEMPORARY_MADE, RENAMED };
    // Drops what was seen so far.
    void Forget()
    {
        pending.clear();
        while (Next(0) != NONE || pending.size()) {}
    }
    // Waits up to ms for the step; false when it did not come.
    bool WaitFor(Step step, int ms)
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            int left = int(
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count());
            if (left < 0) return false;
            Step seen = Next(left);
            if (seen == step) return true;
        }
    }
    int fd = -1;

private:
    // The next step within ms (NONE when nothing came).
    Step Next(int ms)
    {
        if (pending.empty()) {
            pollfd p = {fd, POLLIN, 0};
            if (poll(&p, 1, ms) <= 0) return NONE;
            alignas(inotify_event) char buffer[4096];
            ssize_t n = read(fd, buffer, sizeof buffer);
            for (ssize_t at = 0; at < n;) {
                const inotify_event* e = reinterpret_cast<const inotify_event*>(buffer + at);
                std::string name = e->len ? e->name : "";
                if ((e->mask & IN_CREATE) && name.rfind("tavik-daemon.prefs.tmp.", 0) == 0)
                    pending.push_back(TEMPORARY_MADE);
                if ((e->mask & IN_MOVED_TO) && name == "tavik-daemon.prefs") pending.push_back(RENAMED);
                at += ssize_t(sizeof(inotify_event) + e->len);
            }
            if (pending.empty()) return NONE;
        }
        Step s = pending.front();
        pending.erase(pending.begin());
        return s;
    }
    std::vector<Step> pending;
};

} // namespace

// The program killed (SIGKILL) while it ends and writes its connections: the
// preference file always reads back whole, holding the connections as they
// were read or as they are written (by kind, direction and name), never a
// part. Each kill is aimed at the save itself: from the moment the temporary
// file is made, a random delay within the time a whole save takes; every
// fourth kill comes right after the rename, so both versions are seen.
TEST_F(DaemonRun, KilledWhileSavingTheFileIsAlwaysOldOrNewWhole)
{
    const std::string b = "<MIDITARGET type=\"1\" local=\"Daemon Input 1\" host=\"Pad\" remote=\"Port 2\"/>\n";
    const std::string a = "<MIDITARGET type=\"1\" local=\"Daemon Input 0\" host=\"Pad\" remote=\"Port 1\"/>\n";
    const std::string old = b + a, rewritten = a + b;
    constexpr int KILLS = 20;
    constexpr int STEP_MS = 60000; // a start or a save under any load
    SaveSetup(old);
    SaveWatch watch(config + "/tavik");
    ASSERT_GE(watch.fd, 0);
    auto readBack = [this](std::vector<PREF_ENTRY>* entries) {
        std::string bytes = PrefsBytes();
        return Prefs_Parse(bytes.data(), bytes.size(), entries);
    };

    // One whole save first: how long it takes from the temporary file to the rename.
    long spanUs = 0;
    {
        DaemonProcess daemon({TAVIK_DAEMON, "--headless"}, Env());
        ASSERT_TRUE(daemon.WaitFor("\"Daemon Output 7\" added")) << daemon.output;
        watch.Forget();
        daemon.Signal(SIGTERM);
        ASSERT_TRUE(watch.WaitFor(SaveWatch::TEMPORARY_MADE, STEP_MS)) << daemon.output;
        auto made = std::chrono::steady_clock::now();
        ASSERT_TRUE(watch.WaitFor(SaveWatch::RENAMED, STEP_MS)) << daemon.output;
        spanUs = long(
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - made).count());
        EXPECT_EQ(daemon.Wait(STEP_MS), 0) << daemon.output;
        std::vector<PREF_ENTRY> entries;
        ASSERT_TRUE(readBack(&entries));
        ASSERT_EQ(entries.size(), 1u);
        ASSERT_EQ(entries[0].value, rewritten);
        SaveSetup(old);
    }

    srand(unsigned(getpid()));
    int rewrites = 0;
    for (int kill = 1; kill <= KILLS; kill++) {
        DaemonProcess daemon({TAVIK_DAEMON, "--headless"}, Env());
        ASSERT_TRUE(daemon.WaitFor("\"Daemon Output 7\" added")) << daemon.output;
        watch.Forget();
        daemon.Signal(SIGTERM);
        bool afterRename = kill % 4 == 0;
        ASSERT_TRUE(watch.WaitFor(afterRename ? SaveWatch::RENAMED : SaveWatch::TEMPORARY_MADE, STEP_MS))
            << "kill " << kill << "\n"
            << daemon.output;
        if (!afterRename) std::this_thread::sleep_for(std::chrono::microseconds(rand() % (spanUs * 3 / 2 + 1)));
        daemon.Signal(SIGKILL);
        daemon.Wait(STEP_MS);
        std::vector<PREF_ENTRY> entries;
        ASSERT_TRUE(readBack(&entries)) << "after kill " << kill << ":\n" << PrefsBytes();
        ASSERT_EQ(entries.size(), 1u) << PrefsBytes();
        ASSERT_TRUE(entries[0].value == old || entries[0].value == rewritten) << entries[0].value;
        if (entries[0].value == rewritten) {
            rewrites++;
            SaveSetup(old);
        }
    }
    EXPECT_GE(rewrites, KILLS / 4) << "the kills after the rename saw the new version";
    // What the killed saves left beside the file is gone after the next start.
    auto leftovers = [this] {
        int n = 0;
        for (const auto& e : std::filesystem::directory_iterator(config + "/tavik"))
            n += e.path().filename().string().rfind("tavik-daemon.prefs.tmp.", 0) == 0;
        return n;
    };
    int left = leftovers();
    DaemonProcess daemon({TAVIK_DAEMON, "--headless"}, Env());
    ASSERT_TRUE(daemon.WaitFor("\"Daemon Output 7\" added")) << daemon.output;
    EXPECT_EQ(leftovers(), 0) << left << " were left by " << KILLS << " kills";
    daemon.Signal(SIGTERM);
    EXPECT_EQ(daemon.Wait(), 0) << daemon.output;
}

// A binding a device makes, and its end, are logged as the user's are: the
// end by the device's release ("tvpeer device" on SIGTERM), or by the device
// leaving with the binding still held. The device's binding is not the
// user's, so it is not saved.
TEST_F(DaemonRun, BindingsADeviceMakesAndEndsAreLogged)
{
    const std::string bound = "\"Daemon Output 0\" bound to \"Pad Port\" of \"Pad\"";
    const std::string released = "\"Daemon Output 0\" released";
    for (bool leaves : {false, true}) {
        SCOPED_TRACE(leaves ? "the device leaves" : "the device releases");
        DaemonProcess daemon({TAVIK_DAEMON, "--headless"}, Env());
        ASSERT_TRUE(daemon.WaitFor("\"Daemon Output 7\" added")) << daemon.output;
        if (!leaves) {
            DaemonProcess pad({TVPEER, "device", "--name", "Pad", "--bind", "Daemon Output 0", "--recv"}, {});
            EXPECT_TRUE(daemon.WaitFor(bound, 20000)) << daemon.output;
            EXPECT_EQ(daemon.output.find(released), std::string::npos) << daemon.output;
            pad.Signal(SIGTERM);
            EXPECT_EQ(pad.Wait(), 0);
        } else {
            FakeDevice pad;
            pad.Receive(300); // announced, so the daemon knows it
            for (int i = 0; i < 20 && daemon.output.find(bound) == std::string::npos; i++) {
                pad.Send("/midi/out", ",iss", {7}, {"Pad Port", "Daemon Output 0"});
                daemon.WaitFor(bound, 500);
            }
            EXPECT_NE(daemon.output.find(bound), std::string::npos) << daemon.output;
            pad.Send("/disconnect", "", {}, {});
        }
        EXPECT_TRUE(daemon.WaitFor(released, 20000)) << daemon.output;
        // One line each, at the moment of the change.
        EXPECT_EQ(daemon.output.find(bound), daemon.output.rfind(bound)) << daemon.output;
        daemon.Signal(SIGTERM);
        EXPECT_EQ(daemon.Wait(), 0) << daemon.output;
        EXPECT_EQ(daemon.output.find(released), daemon.output.rfind(released)) << daemon.output;
        std::vector<PREF_ENTRY> entries;
        std::string bytes = PrefsBytes();
        ASSERT_TRUE(Prefs_Parse(bytes.data(), bytes.size(), &entries)) << bytes;
        ASSERT_EQ(entries.size(), 1u) << bytes;
        EXPECT_EQ(entries[0].value, "");
    }
}
