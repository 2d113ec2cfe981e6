// The lines a peer's packets cause ("found", "gone", its bindings and
// releases): a host making up names without end gets a few lines a minute
// and then one line that counts the rest; the user's own peers always get
// theirs.
#include <gtest/gtest.h>

#include <algorithm>

#include "daemon/input_consent.h"
#include "link/osc_codec.h"
#include "tests/daemon/daemon_fixture.h"
#include "tests/support/fake_clock.h"

namespace {

int Count(const std::string& text, const std::string& part)
{
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) n++;
    return n;
}

class PeerLog : public DaemonTest {
protected:
    void SetUp() override
    {
        DaemonTest::SetUp();
        FakeClock_Install(i64(1000) * 1000000);
        DaemonApp_ForgetLogLines();
        // Announcements are heard; nothing is sent (the hub has no socket).
        savedFlags = hub->flags;
        hub->flags = DAEMON_QUERY_TAVIK | DAEMON_MIDI_PORTS;
    }
    void TearDown() override
    {
        hub->flags = savedFlags;
        DaemonApp_ForgetLogLines();
        FakeClock_Remove();
        DaemonTest::TearDown();
    }
    // What the host at ip:port sends: its announcement under a name, or its
    // goodbye; or, with a local port, a request to bind it to its port
    // "Out 2" (to let it go when name is empty).
    void Send(u32 ip, u32 port, const char* name, const char* local = nullptr)
    {
        u8 m[512];
        const u8* end = m + sizeof(m);
        u8* p;
        if (local) {
            p = Osc_WriteString(m, end, "/midi/in");
            p = Osc_WriteString(p, end, ",iss");
            p = Osc_WriteInt(p, end, 7);
            p = Osc_WriteString(p, end, *name ? "Out 2" : "");
            p = Osc_WriteString(p, end, local);
        } else if (name) {
            p = Osc_WriteString(m, end, "/tavik");
            p = Osc_WriteString(p, end, ",siii");
            p = Osc_WriteString(p, end, name);
            for (u32 v : {5800u, 0u, 0u}) p = Osc_WriteInt(p, end, v);
        } else {
            p = Osc_WriteString(m, end, "/disconnect");
        }
        LINKSENDER sender;
        sender.ip = ip;
        sender.port = port;
        Daemon_HandlePacket(hub, m, u32(p - m), &sender, 0);
    }
    // A peer that comes under the name and goes at once; binding the local
    // port and letting it go between, when given.
    void ComeAndGo(u32 ip, u32 port, const char* name, const char* local = nullptr)
    {
        Send(ip, port, name);
        if (local) {
            Send(ip, port, name, local);
            Send(ip, port, "", local);
        }
        Send(ip, port, nullptr);
    }
    u32 savedFlags = 0;
};

constexpr u32 HOST = 0xC0A80114;  // 192.168.1.20
constexpr u32 OTHER = 0xC0A80115; // 192.168.1.21

} // namespace

TEST(DaemonLogDue, SeveralLinesAKeyAMinuteAndTheRestCountedByTally)
{
    FakeClock_Install(i64(1000) * 1000000);
    DaemonApp_ForgetLogLines();
    u32 held[DAEMON_LOG_TALLIES] = {9, 9};
    for (int i = 0; i < 3; i++) EXPECT_TRUE(DaemonApp_LogDue("k", 3, i & 1, held)) << i;
    EXPECT_EQ(held[0] + held[1], 0u);
    for (int i = 0; i < 10; i++) EXPECT_FALSE(DaemonApp_LogDue("k", 3, i < 7 ? 0 : 1, held)) << i;
    EXPECT_TRUE(DaemonApp_LogDue("other", 3, 0, held)) << "keys are limited one by one";
    // Nothing is handed out while the minute lasts.
    EXPECT_TRUE(DaemonApp_TakeHeldLines("k", false).empty());
    FakeClock_AdvanceMs(60000);
    // The next minute's first line hands out what the last held back, once.
    EXPECT_TRUE(DaemonApp_LogDue("k", 3, 0, held));
    EXPECT_EQ(held[0], 7u);
    EXPECT_EQ(held[1], 3u);
    EXPECT_TRUE(DaemonApp_LogDue("k", 3, 0, held));
    EXPECT_EQ(held[0] + held[1], 0u);
    // Held lines of a minute that is over are taken by the prefix, once.
    EXPECT_TRUE(DaemonApp_LogDue("k", 3, 0, held));
    EXPECT_FALSE(DaemonApp_LogDue("k", 3, 1, held));
    EXPECT_FALSE(DaemonApp_LogDue("k", 3, 1, held));
    EXPECT_TRUE(DaemonApp_TakeHeldLines("k", false).empty());
    std::vector<DAEMON_HELD_LINES> all = DaemonApp_TakeHeldLines("k", true);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].key, "k");
    EXPECT_EQ(all[0].held[0], 0u);
    EXPECT_EQ(all[0].held[1], 2u);
    EXPECT_TRUE(DaemonApp_TakeHeldLines("k", true).empty());
    DaemonApp_ForgetLogLines();
    FakeClock_Remove();
}

// Before, 20,000 names from one host wrote 41,024 lines in about 3 s.
TEST_F(PeerLog, ManyNamesFromOneHostWriteAFewLinesAndOneCount)
{
    testing::internal::CaptureStderr();
    for (int i = 0; i < 500; i++) ComeAndGo(HOST, 20000 + u32(i), ("Flood " + std::to_string(i)).c_str());
    ComeAndGo(OTHER, 8000, "Neighbour");
    EXPECT_EQ(hub->peers.count, 0u);
    std::string during = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Count(during, "peer \"Flood "), 4) << during;
    EXPECT_EQ(Count(during, "peer \"Flood 0\" found"), 1) << during;
    EXPECT_EQ(Count(during, "peer \"Flood 1\" gone"), 1) << during;
    EXPECT_EQ(Count(during, "peer \"Neighbour\""), 2) << "another address has lines of its own\n" << during;
    EXPECT_EQ(Count(during, "without a line"), 0) << during;

    // The count comes once the minute is over, from the peer worker's round.
    testing::internal::CaptureStderr();
    FakeClock_AdvanceMs(59000);
    DaemonApp_LogHeldPeerLines(false);
    FakeClock_AdvanceMs(1000);
    DaemonApp_LogHeldPeerLines(false);
    DaemonApp_LogHeldPeerLines(false);
    std::string after = testing::internal::GetCapturedStderr();
    EXPECT_EQ(after, "Tavik Daemon: 498 more peers from 192.168.1.20 came and 498 went without a line\n");

    // A new minute has its lines again.
    testing::internal::CaptureStderr();
    ComeAndGo(HOST, 30000, "Later");
    std::string later = testing::internal::GetCapturedStderr();
    EXPECT_EQ(later, "Tavik Daemon: peer \"Later\" found\nTavik Daemon: peer \"Later\" gone\n");
}

// A count held back when the minute's next line comes before the worker's
// round is written just before that line; the end of the run writes the rest.
TEST_F(PeerLog, HeldLinesAreCountedBeforeTheNextLineAndAtTheEnd)
{
    for (int i = 0; i < 10; i++) ComeAndGo(HOST, 20000 + u32(i), ("Flood " + std::to_string(i)).c_str());
    FakeClock_AdvanceMs(60000);
    testing::internal::CaptureStderr();
    Send(HOST, 30000, "Next");
    for (int i = 0; i < 4; i++) Send(HOST, 30001 + u32(i), ("More " + std::to_string(i)).c_str());
    DaemonApp_LogHeldPeerLines(true);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "Tavik Daemon: 8 more peers from 192.168.1.20 came and 8 went without a line\n"
                   "Tavik Daemon: peer \"Next\" found\n"
                   "Tavik Daemon: peer \"More 0\" found\n"
                   "Tavik Daemon: peer \"More 1\" found\n"
                   "Tavik Daemon: peer \"More 2\" found\n"
                   "Tavik Daemon: 1 more peers from 192.168.1.20 came and 0 went without a line\n");
}

// Binding and letting go share the budget of the address with coming and
// going: names made up without end that each bind a port get a few lines,
// and the count line says how many of each kind were held back.
TEST_F(PeerLog, BindingsAndReleasesShareTheBudgetOfTheAddress)
{
    AddPort(0, 1, "Daemon Input 0");
    testing::internal::CaptureStderr();
    for (int i = 0; i < 50; i++)
        ComeAndGo(HOST, 20000 + u32(i), ("Flood " + std::to_string(i)).c_str(), "Daemon Input 0");
    std::string during = testing::internal::GetCapturedStderr();
    EXPECT_EQ(during, "Tavik Daemon: peer \"Flood 0\" found\n"
                      "Tavik Daemon: \"Daemon Input 0\" bound to \"Out 2\" of \"Flood 0\"\n"
                      "Tavik Daemon: \"Daemon Input 0\" released\n"
                      "Tavik Daemon: peer \"Flood 0\" gone\n");
    testing::internal::CaptureStderr();
    FakeClock_AdvanceMs(60000);
    DaemonApp_LogHeldPeerLines(false);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Tavik Daemon: 49 more peers from 192.168.1.20 came and 49 went without a line, as did 49 bindings, "
              "49 releases and 0 refusals\n");
}

// The peers the user saved, allowed to control the keyboard and mouse, or
// that are at hand (USB) keep every line whatever else came from their
// address; a peer that only holds a port it bound itself does not.
TEST_F(PeerLog, TheUsersPeersAreAlwaysLogged)
{
    AddPort(0, 1, "Daemon Input 0");
    Setup_Restore(hub, "<MIDITARGET type=\"1\" local=\"Daemon Input 1\" host=\"Pad\" remote=\"Out 2\"/>\n");
    dstring allowed;
    allowed.Assign("<ALLOW name=\"Keys\" address=\"192.168.1.20\"/>\n");
    Mac_WritePrefString("AllowInput", &allowed);
    Consent_Load(true);
    for (int i = 0; i < 50; i++)
        ComeAndGo(HOST, 20000 + u32(i), ("Flood " + std::to_string(i)).c_str(), "Daemon Input 0");
    testing::internal::CaptureStderr();
    ComeAndGo(HOST, 8000, "Pad", "Daemon Input 0");
    ComeAndGo(HOST, 8001, "Keys");
    ComeAndGo(HOST, 8003, "Not Pad", "Daemon Input 0");
    PEER* holder = AddPeer("Holder", HOST, 8004);
    holder->boundPorts = 1;
    DaemonApp_LogPeer(hub, holder, false);
    PEER* usb = AddPeer("Cable", 0, 0);
    usb->deviceName.Assign("usb:1-2");
    usb->transport = 2;
    DaemonApp_LogPeer(hub, usb, true);
    std::string err = testing::internal::GetCapturedStderr();
    Consent_Reset();
    EXPECT_EQ(err, "Tavik Daemon: peer \"Pad\" found\n"
                   "Tavik Daemon: \"Daemon Input 0\" bound to \"Out 2\" of \"Pad\"\n"
                   "Tavik Daemon: \"Daemon Input 0\" released\n"
                   "Tavik Daemon: peer \"Pad\" gone\n"
                   "Tavik Daemon: peer \"Keys\" found\n"
                   "Tavik Daemon: peer \"Keys\" gone\n"
                   "Tavik Daemon: peer \"Cable\" found\n");
}

// A room of keys: a crowd beyond it has its lines counted under the room's
// overflow key, handed out as that key's; a key whose minute is over makes
// room. Lines of 0 are only counted.
TEST(DaemonLogDue, AKeyWithoutRoomIsCountedUnderTheOverflow)
{
    FakeClock_Install(i64(1000) * 1000000);
    DaemonApp_ForgetLogLines();
    const DAEMON_LOG_ROOM room = {"g", 2, "g rest"};
    u32 held[DAEMON_LOG_TALLIES];
    EXPECT_TRUE(DaemonApp_LogDue("g 1", 1, 0, held, room));
    EXPECT_TRUE(DaemonApp_LogDue("g 2", 1, 0, held, room));
    EXPECT_FALSE(DaemonApp_LogDue("g 3", 1, 1, held, room));
    EXPECT_FALSE(DaemonApp_LogDue("g 4", 1, 2, held, room));
    EXPECT_FALSE(DaemonApp_LogDue("g 2", 0, 3, held, room));
    EXPECT_TRUE(DaemonApp_LogDue("other", 1, 0, held, {"h", 2, ""})) << "each group has its own room";
    std::vector<DAEMON_HELD_LINES> taken = DaemonApp_TakeHeldLines("g ", true);
    ASSERT_EQ(taken.size(), 2u);
    std::sort(taken.begin(), taken.end(), [](const auto& a, const auto& b) { return a.key < b.key; });
    EXPECT_EQ(taken[0].key, "g 2");
    EXPECT_EQ(taken[0].held[3], 1u);
    EXPECT_EQ(taken[1].key, "g rest");
    EXPECT_EQ(taken[1].held[1] + taken[1].held[2], 2u);
    FakeClock_AdvanceMs(60000);
    EXPECT_TRUE(DaemonApp_LogDue("g 3", 1, 0, held, room));
    DaemonApp_ForgetLogLines();
    FakeClock_Remove();
}

// A port a peer's request made is a line of that peer's when it is added and
// when it goes, even after the peer left: one peer that makes 16 ports and
// lets them go, again and again, gets the lines of its address's budget.
TEST_F(PeerLog, PortsAPeerHasMadeShareTheBudgetOfItsAddress)
{
    hub->flags |= DAEMON_MIDI_CREATE;
    testing::internal::CaptureStderr();
    Send(HOST, 8000, "Maker");
    for (int round = 0; round < 10; round++) {
        for (int i = 0; i < 16; i++) Send(HOST, 8000, "Maker", ("Made " + std::to_string(i)).c_str());
        for (int i = 0; i < 16; i++) Send(HOST, 8000, "", ("Made " + std::to_string(i)).c_str());
        // The upkeep drops the ports nobody holds.
        Daemon_ReannouncePorts(hub, &hub->ports[1]);
    }
    Send(HOST, 8000, nullptr);
    std::string during = testing::internal::GetCapturedStderr();
    EXPECT_EQ(during, "Tavik Daemon: peer \"Maker\" found\n"
                      "Tavik Daemon: MIDI destination port \"Made 0\" added\n"
                      "Tavik Daemon: \"Made 0\" bound to \"Out 2\" of \"Maker\"\n"
                      "Tavik Daemon: MIDI destination port \"Made 1\" added\n");
    EXPECT_EQ(hub->ports[1].count, 0u);
    testing::internal::CaptureStderr();
    FakeClock_AdvanceMs(60000);
    DaemonApp_LogHeldPeerLines(false);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Tavik Daemon: 0 more peers from 192.168.1.20 came and 1 went without a line, as did 159 bindings, "
              "160 releases, 0 refusals, 158 ports added and 160 removed\n");
}

// After a restart a saved connection has no address: a peer bearing its name
// may be the user's device or any host. Each address has a budget of that
// name of its own (ample for a device's life), eight addresses a minute, the
// others one together; a saved line with an address, or a USB device's, is
// not lent to a host of the LAN by its name.
TEST_F(PeerLog, ASavedNameWithoutAnAddressHasABudgetAtEachAddress)
{
    AddPort(0, 1, "Daemon Input 0");
    Setup_Restore(hub, "<MIDITARGET type=\"1\" local=\"Daemon Input 1\" host=\"Pad\" remote=\"Out 2\"/>\n"
                       "<MIDITARGET type=\"1\" local=\"Daemon Input 2\" host=\"Desk\" remote=\"Out 2\" "
                       "address=\"192.168.1.21\"/>\n"
                       "<MIDITARGET type=\"1\" local=\"Daemon Input 3\" host=\"Cable\" remote=\"Out 2\" "
                       "address=\"usb:1-2\"/>\n");
    testing::internal::CaptureStderr();
    for (int i = 0; i < 100; i++) ComeAndGo(HOST, 20000 + u32(i), "Pad", "Daemon Input 0");
    std::string during = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Count(during, "Tavik Daemon: "), 30) << during;
    // The real device at an address of its own: every line.
    testing::internal::CaptureStderr();
    ComeAndGo(OTHER, 8000, "Pad", "Daemon Input 0");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Tavik Daemon: peer \"Pad\" found\n"
                                                      "Tavik Daemon: \"Daemon Input 0\" bound to \"Out 2\" of \"Pad\"\n"
                                                      "Tavik Daemon: \"Daemon Input 0\" released\n"
                                                      "Tavik Daemon: peer \"Pad\" gone\n");
    // Eight addresses have a budget of the name (these two and six more); the
    // ninth and later share one.
    for (u32 host = 1; host <= 6; host++) ComeAndGo(HOST + 16 + host, 8000, "Pad");
    testing::internal::CaptureStderr();
    ComeAndGo(HOST + 16 + 7, 8000, "Pad");
    ComeAndGo(HOST + 16 + 8, 8000, "Pad");
    // A saved name with an address is lent to no other; a USB device's to no host of the LAN.
    for (int i = 0; i < 10; i++) ComeAndGo(HOST, 30000 + u32(i), "Desk");
    for (int i = 0; i < 10; i++) ComeAndGo(HOST, 31000 + u32(i), "Cable");
    ComeAndGo(OTHER, 8001, "Desk");
    std::string others = testing::internal::GetCapturedStderr();
    std::string desk = "Tavik Daemon: peer \"Desk\" found\nTavik Daemon: peer \"Desk\" gone\n";
    EXPECT_EQ(others, desk + desk + desk);
    testing::internal::CaptureStderr();
    FakeClock_AdvanceMs(60000);
    DaemonApp_LogHeldPeerLines(false);
    std::string counts = testing::internal::GetCapturedStderr();
    EXPECT_NE(counts.find("Tavik Daemon: 92 more peers named \"Pad\" from 192.168.1.20 came and 93 went without a "
                          "line, as did 92 bindings, 93 releases and 0 refusals\n"),
              std::string::npos)
        << counts;
    EXPECT_NE(counts.find("Tavik Daemon: 2 more peers named \"Pad\" from other addresses came and 2 went without a "
                          "line\n"),
              std::string::npos)
        << counts;
    EXPECT_NE(counts.find("Tavik Daemon: 18 more peers from 192.168.1.20 came and 18 went without a line\n"),
              std::string::npos)
        << counts;
    EXPECT_EQ(Count(counts, "Tavik Daemon: "), 3) << counts;
}
