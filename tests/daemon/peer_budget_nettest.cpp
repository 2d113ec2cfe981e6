// The daemon program, headless, in this test's own network namespace: the
// lines a peer's packets cause that once escaped the budget of its address.
// Ports a peer has made for it come and go within that budget; a host that
// borrows the name of a saved connection without an address gets the budget
// of that name, not every line; a crowd of addresses neither silences the
// user's peers nor loses a count. Meanwhile the user's real device, at an
// address of its own, has all its lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "tests/daemon/flooded_daemon.h"
#include "tests/link/hub_isolation.h"

namespace {

constexpr u32 STUDIO_HOST = 0x7F000002; // 127.0.0.2, where the real "Studio Pad" is
constexpr u32 DESK_HOST = 0x7F000003;   // 127.0.0.3, "Desk" saved with its address

// "Studio Pad" as a restart leaves it: saved without an address, so any host
// may call itself by that name; "Desk" saved with its address.
const char SETUP[] = "<MIDITARGET type=\"1\" local=\"Daemon Input 1\" host=\"Studio Pad\" remote=\"Port 1\"/>\n"
                     "<MIDITARGET type=\"1\" local=\"Daemon Input 3\" host=\"Desk\" remote=\"Port 1\" "
                     "address=\"127.0.0.3\"/>\n";

// The real "Studio Pad" lives once: found, binds "Daemon Input 2", lets it
// go and leaves. Every one of its lines must be written.
void LiveStudioPad(FloodedDaemon& flooded, int* lives)
{
    const std::vector<std::string> lines = {"Tavik Daemon: peer \"Studio Pad\" found\n",
                                            "Tavik Daemon: \"Daemon Input 2\" bound to \"Pad Out\" of \"Studio Pad\"\n",
                                            "Tavik Daemon: \"Daemon Input 2\" released\n",
                                            "Tavik Daemon: peer \"Studio Pad\" gone\n"};
    size_t from = flooded.daemon->output.size();
    Loopback pad(STUDIO_HOST);
    for (const std::string& m : {Flood_Announce("Studio Pad"), Flood_Request("/midi/in", "Pad Out", "Daemon Input 2"),
                                 Flood_Request("/midi/in", "", "Daemon Input 2"), Flood_Pad("/disconnect")})
        pad.Send(m);
    EXPECT_TRUE(flooded.Caught());
    std::string since = flooded.LinesSince(from, lines);
    for (const std::string& line : lines) EXPECT_NE(since.find(line), std::string::npos) << line << "\n" << since;
    ++*lives;
}

int Lines(const std::string& text) { return int(std::count(text.begin(), text.end(), '\n')); }

// Names a flood makes up, all from one address.
constexpr int NAMES = 2000;

// What a flood beside the real "Studio Pad" wrote from its start to the
// device's last life, and how many lives the device had.
struct STUDIO_FLOOD {
    std::string during;
    int lives = 0;
};

// Floods the daemon with NAMES peers, each sending what `messages` makes of
// its name, while the real "Studio Pad" lives once in the middle and once
// after; then the daemon stops.
void FloodBesideStudioPad(FloodedDaemon& flooded,
                          const std::function<std::vector<std::string>(const std::string& name)>& messages,
                          STUDIO_FLOOD* run)
{
    DaemonProcess& daemon = *flooded.daemon;
    ASSERT_TRUE(daemon.WaitFor("\"Daemon Output 7\" added")) << daemon.output;
    size_t start = daemon.output.size();
    ASSERT_TRUE(flooded.Flood(NAMES, messages, [&] { LiveStudioPad(flooded, &run->lives); }))
        << daemon.output.substr(0, 4000);
    LiveStudioPad(flooded, &run->lives);
    run->during = daemon.output.substr(start);
    ASSERT_TRUE(flooded.Stop()) << daemon.output.substr(0, 4000);
}

} // namespace

// Before, 2,000 made-up names from one address, each asking for a port of
// its own name and leaving, wrote 4,039 lines: the ports' "added" and
// "removed" lines had no budget.
TEST(PeerBudget, MadeUpPortsFromOneAddressShareItsBudget)
{
    LINK_REQUIRE_ISOLATION();
    FloodedDaemon flooded(SETUP);
    STUDIO_FLOOD run;
    ASSERT_NO_FATAL_FAILURE(FloodBesideStudioPad(
        flooded,
        [](const std::string& name) {
            return std::vector<std::string>{Flood_Announce(name), Flood_Request("/midi/in", "Flood Port", name),
                                            Flood_Pad("/disconnect")};
        },
        &run));
    const std::string& out = flooded.daemon->output;
    int summaries = 0;
    std::vector<int> held = Flood_HeldBack(out, "from 127\\.0\\.0\\.1", &summaries);
    const std::pair<const char*, FLOOD_HELD> kinds[] = {
        {"peer \"Flood \\d+\" found\n", HELD_CAME},
        {"peer \"Flood \\d+\" gone\n", HELD_WENT},
        {"\"Flood \\d+\" bound to \"Flood Port\" of \"Flood \\d+\"\n", HELD_BOUND},
        {"\"Flood \\d+\" released\n", HELD_RELEASED},
        {"MIDI destination port \"Flood \\d+\" added\n", HELD_ADDED},
        {"MIDI destination port \"Flood \\d+\" removed\n", HELD_REMOVED},
    };
    for (const auto& [line, kind] : kinds)
        EXPECT_EQ(Flood_Count(out, std::regex(line)) + held[kind], NAMES) << line << "\n" << out.substr(0, 4000);
    // Everything the flood wrote, its count lines included, beside the real device's four lines a life.
    EXPECT_LE(Lines(run.during) - 4 * run.lives + summaries, 100) << out.substr(0, 4000);
    EXPECT_EQ(run.lives, 2);
}

// Before, 2,000 peers calling themselves "Studio Pad" from one address, each
// binding a port and leaving, wrote 8,035 lines. Now that address has the
// budget of the name, and the real "Studio Pad" at its own address still
// has every line.
TEST(PeerBudget, ABorrowedSavedNameHasABudgetOfItsOwn)
{
    LINK_REQUIRE_ISOLATION();
    FloodedDaemon flooded(SETUP);
    STUDIO_FLOOD run;
    ASSERT_NO_FATAL_FAILURE(FloodBesideStudioPad(
        flooded,
        [](const std::string&) {
            return std::vector<std::string>{Flood_Announce("Studio Pad"),
                                            Flood_Request("/midi/in", "Flood Port", "Daemon Input 0"),
                                            Flood_Pad("/disconnect")};
        },
        &run));
    const std::string& out = flooded.daemon->output;
    int summaries = 0;
    std::vector<int> held = Flood_HeldBack(out, "named \"Studio Pad\" from 127\\.0\\.0\\.1", &summaries);
    EXPECT_GE(summaries, 1) << out.substr(0, 4000);
    int others = 0;
    Flood_HeldBack(out, "(?!named \"Studio Pad\" from 127\\.0\\.0\\.1 )[^\n]*?", &others);
    EXPECT_EQ(others, 0) << "only the borrowed name at that address was held back\n" << out.substr(0, 4000);
    // The real device's found and gone lines read as the flood's.
    const std::tuple<const char*, FLOOD_HELD, int> kinds[] = {
        {"peer \"Studio Pad\" found\n", HELD_CAME, run.lives},
        {"peer \"Studio Pad\" gone\n", HELD_WENT, run.lives},
        {"\"Daemon Input 0\" bound to \"Flood Port\" of \"Studio Pad\"\n", HELD_BOUND, 0},
        {"\"Daemon Input 0\" released\n", HELD_RELEASED, 0},
    };
    for (const auto& [line, kind, real] : kinds)
        EXPECT_EQ(Flood_Count(out, std::regex(line)) - real + held[kind], NAMES) << line << "\n" << out.substr(0, 4000);
    EXPECT_LE(Lines(run.during) - 4 * run.lives + summaries, 100) << out.substr(0, 4000);
    EXPECT_EQ(run.lives, 2);
}

// With more addresses active in a minute than the table of budgets holds
// (1,200 addresses, each a peer that asks twice for the keyboard and mouse
// and leaves), the peers the user saved still have their refusals written,
// and the count lines add up to every line held back: the second asks and
// the addresses the table had no room for included.
TEST(PeerBudget, ACrowdOfAddressesNeitherSilencesTheUsersPeersNorLosesACount)
{
    LINK_REQUIRE_ISOLATION();
    FloodedDaemon flooded(SETUP);
    DaemonProcess& daemon = *flooded.daemon;
    ASSERT_TRUE(daemon.WaitFor("\"Daemon Output 7\" added")) << daemon.output;
    constexpr int ADDRESSES = 1200;
    const std::string ask = Flood_Request("/kbms/in", "Keys", "Mouse and Keyboard");
    ASSERT_TRUE(flooded.Flood(
        ADDRESSES,
        [&ask](const std::string& name) {
            return std::vector<std::string>{Flood_Announce(name), ask, ask, Flood_Pad("/disconnect")};
        },
        nullptr, [](int i) { return 0x7F010000u + u32(i / 250) * 256 + u32(i % 250) + 1; }))
        << daemon.output.substr(0, 4000);
    const char* refused = "asked for \"Mouse and Keyboard\" and was refused: headless, only saved bindings may "
                          "control this computer\n";
    for (auto [name, host] : {std::pair<const char*, u32>{"Studio Pad", STUDIO_HOST}, {"Desk", DESK_HOST}}) {
        size_t from = daemon.output.size();
        Loopback peer(host);
        for (const std::string& m : {Flood_Announce(name), ask, Flood_Pad("/disconnect")}) peer.Send(m);
        ASSERT_TRUE(flooded.Caught());
        char address[32];
        snprintf(address, sizeof address, "127.0.0.%u", host & 255);
        std::vector<std::string> lines = {"peer \"" + std::string(name) + "\" found\n",
                                          "\"" + std::string(name) + "\" (" + address + ") " + refused,
                                          "peer \"" + std::string(name) + "\" gone\n"};
        std::string since = flooded.LinesSince(from, lines);
        for (const std::string& line : lines) EXPECT_NE(since.find(line), std::string::npos) << line << "\n" << since;
    }
    ASSERT_TRUE(flooded.Stop()) << daemon.output.substr(0, 4000);
    const std::string& out = daemon.output;
    int summaries = 0;
    std::vector<int> held = Flood_HeldBack(out, "from (?:other addresses|[0-9.]+)", &summaries);
    EXPECT_EQ(Flood_Count(out, std::regex("peer \"Flood \\d+\" found\n")) + held[HELD_CAME], ADDRESSES)
        << out.substr(0, 4000);
    EXPECT_EQ(Flood_Count(out, std::regex("peer \"Flood \\d+\" gone\n")) + held[HELD_WENT], ADDRESSES)
        << out.substr(0, 4000);
    EXPECT_EQ(Flood_Count(out, std::regex("\"Flood \\d+\" \\(127\\.1\\.\\d+\\.\\d+\\) asked")) + held[HELD_REFUSED],
              2 * ADDRESSES)
        << out.substr(0, 4000);
}
