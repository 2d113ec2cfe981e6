// The daemon program, headless, in this test's own network namespace, while
// one address makes up peer names without end (coming and going, binding a
// port and letting it go, asking for the keyboard and mouse): its log gets a
// few lines for them and lines that count the rest, not a few lines a name.
#include <gtest/gtest.h>

#include "tests/daemon/flooded_daemon.h"
#include "tests/link/hub_isolation.h"

// Before, 20,000 names from one host wrote 41,024 lines in about 3 s.
TEST(PeerFlood, ManyNamesFromOneAddressWriteAFewLinesAndACount)
{
    LINK_REQUIRE_ISOLATION();
    FloodedDaemon flooded;
    DaemonProcess& daemon = *flooded.daemon;
    ASSERT_TRUE(daemon.WaitFor("\"Daemon Output 7\" added")) << daemon.output;
    constexpr int NAMES = 2000;
    ASSERT_TRUE(flooded.Flood(NAMES, [](const std::string& name) {
        return std::vector<std::string>{Flood_Announce(name), Flood_Pad("/disconnect")};
    })) << daemon.output.substr(0, 4000);
    ASSERT_TRUE(flooded.Stop()) << daemon.output;
    const std::string& out = daemon.output;
    int found = 0, gone = 0, summaries = 0;
    for (size_t at = out.find("peer \"Flood "); at != std::string::npos; at = out.find("peer \"Flood ", at + 1))
        (out.compare(out.find('\n', at) - 5, 5, "found") == 0 ? found : gone)++;
    std::vector<int> held = Flood_HeldBack(out, "from 127\\.0\\.0\\.1", &summaries);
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
        return std::vector<std::string>{Flood_Announce(name), Flood_Request(c.request, c.remote, c.local),
                                        Flood_Pad("/disconnect")};
    };
    ASSERT_TRUE(flooded.Flood(NAMES, messages)) << daemon.output.substr(0, 4000);
    Loopback pad;
    for (const std::string& m :
         {Flood_Announce("Pad"), Flood_Request(c.request, c.remote, c.padLocal), Flood_Pad("/disconnect")})
        pad.Send(m);
    ASSERT_TRUE(flooded.Caught());
    ASSERT_TRUE(flooded.Stop()) << daemon.output;
    const std::string& out = daemon.output;
    int summaries = 0;
    std::vector<int> held = Flood_HeldBack(out, "from 127\\.0\\.0\\.1", &summaries);
    int found = Flood_Count(out, std::regex("peer \"Flood \\d+\" found\n"));
    int gone = Flood_Count(out, std::regex("peer \"Flood \\d+\" gone\n"));
    int written = found + gone + summaries;
    EXPECT_EQ(found + held[0], NAMES) << out.substr(0, 4000);
    EXPECT_EQ(gone + held[1], NAMES) << out.substr(0, 4000);
    for (const auto& [line, tally] : c.lines) {
        int own = Flood_Count(out, std::regex(line));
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
