// The daemon program itself, headless, in this test's own network namespace:
// its ports, its answer to queries, an orderly end on SIGTERM, a second
// instance that fails without touching the saved connections, and saved
// connections that survive a restart.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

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
