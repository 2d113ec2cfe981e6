// The lines a peer's packets cause ("found", "gone", its bindings and
// releases): a host making up names without end gets a few lines a minute
// and then one line that counts the rest; the user's own peers always get
// theirs.
#include <gtest/gtest.h>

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
