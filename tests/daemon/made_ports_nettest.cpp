// Ports made at a peer's request, with the daemon program headless in this
// test's own network namespace. Before, a host of the LAN that made up 100
// peers asking for keyboard/mouse ports of their own names (refused, then
// gone) filled the table of made ports for good: 64 stayed until the daemon
// quit, and the next device's request was dropped without a word.
#include <gtest/gtest.h>

#include "tests/daemon/flooded_daemon.h"
#include "tests/link/hub_isolation.h"

namespace {

constexpr u32 FLOOD_IP = 0x7F000005, FRESH_IP = 0x7F000006;

} // namespace

// 100 refused requests from one address leave no port behind, and what the
// log wrote and counted of their ports adds up; a device from another
// address then has its port made, its own refusal line, and its port gone.
TEST(MadePorts, RefusedKeyboardRequestsLeaveNoPortAndTheNextDeviceIsHeard)
{
    LINK_REQUIRE_ISOLATION();
    FloodedDaemon flooded;
    DaemonProcess& daemon = *flooded.daemon;
    ASSERT_TRUE(daemon.WaitFor("\"Daemon Output 7\" added")) << daemon.output;
    constexpr int PEERS = 100;
    auto messages = [](const std::string& name) {
        return std::vector<std::string>{Flood_Announce(name), Flood_Request("/kbms/in", name + " Keys", name),
                                        Flood_Pad("/disconnect")};
    };
    ASSERT_TRUE(flooded.Flood(PEERS, messages, nullptr, [](int) { return FLOOD_IP; })) << daemon.output;

    size_t before = daemon.output.size();
    Loopback fresh(FRESH_IP);
    for (const std::string& m : messages("Fresh1")) fresh.Send(m);
    const std::vector<std::string> freshLines = {
        "Tavik Daemon: keyboard/mouse destination port \"Fresh1\" added\n",
        "Tavik Daemon: \"Fresh1\" (127.0.0.6) asked for \"Fresh1\" and was refused: headless, only saved bindings may "
        "control this computer\n",
        "Tavik Daemon: keyboard/mouse destination port \"Fresh1\" removed\n"};
    std::string since = flooded.LinesSince(before, freshLines);
    for (const std::string& line : freshLines) EXPECT_NE(since.find(line), std::string::npos) << line << since;
    ASSERT_TRUE(flooded.Stop()) << daemon.output;

    const std::string& out = daemon.output;
    int summaries = 0;
    std::vector<int> held = Flood_HeldBack(out, "from 127\\.0\\.0\\.5", &summaries);
    EXPECT_GE(summaries, 1) << out;
    int added = Flood_Count(out, std::regex("port \"Flood \\d+\" added\n"));
    int removed = Flood_Count(out, std::regex("port \"Flood \\d+\" removed\n"));
    int refused = Flood_Count(out, std::regex("\"Flood \\d+\" \\(127\\.0\\.0\\.5\\) asked for \"Flood \\d+\" and was "
                                              "refused"));
    EXPECT_EQ(added + held[HELD_ADDED], PEERS) << out;
    EXPECT_EQ(removed + held[HELD_REMOVED], PEERS) << out;
    EXPECT_EQ(refused + held[HELD_REFUSED], PEERS) << out;
}

// MIDI ports made for peers that hold them: the 17th a peer asks for, and
// any once 64 are made, are refused with a line or a count of the asking
// peer's, never in silence.
TEST(MadePorts, ARequestTheLimitTurnsAwayIsSaid)
{
    LINK_REQUIRE_ISOLATION();
    FloodedDaemon flooded;
    DaemonProcess& daemon = *flooded.daemon;
    ASSERT_TRUE(daemon.WaitFor("\"Daemon Output 7\" added")) << daemon.output;
    // Four makers at addresses of their own each have 16 ports made and
    // hold them; the first asks for a 17th.
    std::vector<std::unique_ptr<Loopback>> makers;
    for (u32 m = 0; m < 4; m++) {
        makers.push_back(std::make_unique<Loopback>(0x7F000010 + m));
        std::string name = "Maker " + std::to_string(m);
        makers.back()->Send(Flood_Announce(name));
        for (int i = 0; i < 16; i++)
            makers.back()->Send(Flood_Request("/midi/in", "Out", name + " Port " + std::to_string(i)));
        ASSERT_TRUE(flooded.Caught());
    }
    makers[0]->Send(Flood_Request("/midi/in", "Out", "Maker 0 Port 16"));
    ASSERT_TRUE(flooded.Caught());
    // A peer from another address once 64 are made.
    Loopback late(0x7F000020);
    late.Send(Flood_Announce("Late"));
    late.Send(Flood_Request("/midi/in", "Out", "Late Port"));
    const std::string lateLine = "Tavik Daemon: \"Late\" (127.0.0.32) asked for \"Late Port\" and was refused: 64 "
                                 "ports made at requests are there already\n";
    EXPECT_NE(flooded.LinesSince(0, {lateLine}).find(lateLine), std::string::npos) << daemon.output;
    ASSERT_TRUE(flooded.Stop()) << daemon.output;

    const std::string& out = daemon.output;
    int summaries = 0;
    std::vector<int> held = Flood_HeldBack(out, "from 127\\.0\\.0\\.16", &summaries);
    int refused = Flood_Count(out, std::regex("\"Maker 0\" \\(127\\.0\\.0\\.16\\) asked for \"Maker 0 Port 16\" and "
                                              "was refused: 16 ports made at its requests are there already\n"));
    EXPECT_EQ(refused + held[HELD_REFUSED], 1) << out;
    EXPECT_EQ(out.find("\"Late Port\" added"), std::string::npos) << out;
}
