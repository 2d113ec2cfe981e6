// Headless refusals of keyboard/mouse requests: a device that keeps asking
// gets one log line a minute, not one per request.
#include <gtest/gtest.h>

#include "daemon/daemon.h"
#include "daemon/input_consent.h"
#include "windows/modal.h"
#include "tests/daemon/daemon_fixture.h"
#include "tests/support/fake_clock.h"

namespace {

int Count(const std::string& text, const std::string& part)
{
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) n++;
    return n;
}

// A keyboard/mouse connection of "Pad" saved before addresses were kept.
const char OLD_PAD_LINE[] = "<KBMOUSETARGET type=\"1\" local=\"Mouse and Keyboard\" host=\"Pad\" remote=\"KB\"/>\n";

class ConsentLog : public DaemonTest {
protected:
    void SetUp() override
    {
        DaemonTest::SetUp();
        FakeClock_Install(i64(1000) * 1000000);
        DaemonApp_ForgetLogLines();
        Consent_Reset();
        Consent_Load(true);
    }
    void TearDown() override
    {
        Consent_Reset();
        FakeClock_Remove();
        DaemonTest::TearDown();
    }
};

} // namespace

TEST_F(ConsentLog, OneLinePerRefusedPeerAMinute)
{
    PEER* pad = AddPeer("Pad", 0xC0A80114, 8000);
    PEER* other = AddPeer("Other", 0xC0A80115, 8000);
    testing::internal::CaptureStderr();
    for (int i = 0; i < 2000; i++) {
        EXPECT_FALSE(Consent_Policy(nullptr, pad, "Mouse and Keyboard"));
        if (i % 100 == 0) FakeClock_AdvanceMs(100);
    }
    EXPECT_FALSE(Consent_Policy(nullptr, other, "Mouse and Keyboard"));
    FakeClock_AdvanceMs(60000);
    EXPECT_FALSE(Consent_Policy(nullptr, pad, "Mouse and Keyboard"));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Count(err, "\"Pad\" (192.168.1.20) asked for \"Mouse and Keyboard\" and was refused"), 2) << err;
    EXPECT_EQ(Count(err, "\"Other\" (192.168.1.21) asked"), 1) << err;
}

// Names made up at one address share the budget of that address with its
// other lines: a few refusals, then one line that counts the rest. The
// user's saved peer at that address still has its line.
TEST_F(ConsentLog, NamesMadeUpAtOneAddressShareItsBudget)
{
    ASSERT_EQ(Setup_Restore(hub, OLD_PAD_LINE), 1);
    PEER* flood = AddPeer("Flood", 0xC0A80114, 9000);
    PEER* pad = AddPeer("Pad", 0xC0A80114, 8000);
    testing::internal::CaptureStderr();
    for (int i = 0; i < 2000; i++) {
        flood->name.Assign(("Flood " + std::to_string(i)).c_str());
        EXPECT_FALSE(Consent_Policy(nullptr, flood, "Mouse and Keyboard"));
    }
    EXPECT_FALSE(Consent_Policy(nullptr, pad, "Mouse and Keyboard"));
    FakeClock_AdvanceMs(60000);
    DaemonApp_LogHeldPeerLines(false);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Count(err, "\"Flood "), 4) << err;
    EXPECT_EQ(Count(err, "\"Pad\" (192.168.1.20) asked"), 1) << err;
    EXPECT_EQ(Count(err, "Tavik Daemon: 0 more peers from 192.168.1.20 came and 0 went without a line, as did 0 "
                         "bindings, 0 releases and 1996 refusals\n"),
              1)
        << err;
}

// Every refusal held back is counted: an unknown name that asks again
// within its minute under its address's budget, the user's own peer (here
// saved with its address) in a line of its own, whatever a crowd of
// addresses holds.
TEST_F(ConsentLog, RefusalsHeldBackAreCounted)
{
    ASSERT_EQ(Setup_Restore(hub, "<MIDITARGET type=\"1\" local=\"Daemon Input 1\" host=\"Desk\" remote=\"Out\" "
                                 "address=\"192.168.1.21\"/>\n"),
              1);
    PEER* keys = AddPeer("Keys", 0xC0A80114, 8000);
    PEER* desk = AddPeer("Desk", 0xC0A80115, 8000);
    PEER* crowd = AddPeer("Crowd", 0, 8000);
    testing::internal::CaptureStderr();
    for (int i = 0; i < 5; i++) {
        EXPECT_FALSE(Consent_Policy(nullptr, keys, "Mouse and Keyboard"));
        EXPECT_FALSE(Consent_Policy(nullptr, desk, "Mouse and Keyboard"));
        // More addresses come than have a budget of their own.
        for (u32 n = 0; n < (i ? 0 : 1100); n++) {
            crowd->ip = 0x0A000000 + n;
            DaemonApp_PeerLineDue(crowd, PEER_BUDGET_ADDRESS, PEER_LINE_FOUND);
        }
    }
    std::string during = testing::internal::GetCapturedStderr();
    during = during.substr(0, during.find("Tavik Daemon: peer"));
    EXPECT_EQ(during, "Tavik Daemon: \"Keys\" (192.168.1.20) asked for \"Mouse and Keyboard\" and was refused: "
                      "headless, only saved bindings may control this computer\n"
                      "Tavik Daemon: \"Desk\" (192.168.1.21) asked for \"Mouse and Keyboard\" and was refused: "
                      "headless, only saved bindings may control this computer\n");
    FakeClock_AdvanceMs(60000);
    testing::internal::CaptureStderr();
    DaemonApp_LogHeldPeerLines(false);
    std::string counts = testing::internal::GetCapturedStderr();
    EXPECT_NE(counts.find("Tavik Daemon: 0 more peers from 192.168.1.20 came and 0 went without a line, as did 0 "
                          "bindings, 0 releases and 4 refusals\n"),
              std::string::npos)
        << counts;
    EXPECT_NE(counts.find("Tavik Daemon: \"Desk\" (192.168.1.21) was refused 4 more times without a line\n"),
              std::string::npos)
        << counts;
    EXPECT_NE(counts.find("Tavik Daemon: 77 more peers from other addresses came and 0 went without a line\n"),
              std::string::npos)
        << counts;
}

TEST(DaemonLogDue, AKeyIsDueOnceAMinuteAndACrowdIsNotLogged)
{
    FakeClock_Install(i64(1000) * 1000000);
    DaemonApp_ForgetLogLines();
    EXPECT_TRUE(DaemonApp_LogDue("a"));
    EXPECT_FALSE(DaemonApp_LogDue("a"));
    FakeClock_AdvanceMs(59999);
    EXPECT_FALSE(DaemonApp_LogDue("a"));
    FakeClock_AdvanceMs(1);
    EXPECT_TRUE(DaemonApp_LogDue("a"));
    // A crowd of new keys: the table stays bounded and the rest are not logged.
    int logged = 0;
    for (int i = 0; i < 5000; i++) logged += DaemonApp_LogDue("peer " + std::to_string(i));
    EXPECT_EQ(logged, 1023);
    FakeClock_AdvanceMs(60000);
    EXPECT_TRUE(DaemonApp_LogDue("peer 4999"));
    DaemonApp_ForgetLogLines();
    FakeClock_Remove();
}

// A keyboard/mouse line saved before addresses were kept: the refusal says
// what lets that peer in again, the setting and the file included.
TEST_F(ConsentLog, ARefusalOfAnOldSavedLineSaysHowToAllowIt)
{
    ASSERT_EQ(Setup_Restore(hub, OLD_PAD_LINE), 1);
    PEER* pad = AddPeer("Pad", 0xC0A80114, 8000);
    PEER* other = AddPeer("Other", 0xC0A80115, 8000);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Consent_Policy(nullptr, pad, "Mouse and Keyboard"));
    EXPECT_FALSE(Consent_Policy(nullptr, other, "Mouse and Keyboard"));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("\"Pad\" (192.168.1.20) asked for \"Mouse and Keyboard\" and was refused: its saved "
                       "connection in \"Setup\" has no address, so any computer could use that name. To allow it, "
                       "add address=\"192.168.1.20\" at the end of its KBMOUSETARGET line (before \"/>\") in " +
                       std::string(Prefs_GetPath()) + ", or connect it again in the settings window on a desktop\n"),
              std::string::npos)
        << err;
    EXPECT_EQ(Count(err, "add address="), 1) << "only the peer the line names\n" << err;
}

// A question still open when the daemon quits had no answer: the log says so,
// not that the user refused.
TEST_F(ConsentLog, AQuestionOpenAtQuitIsLoggedAsUnanswered)
{
    Consent_Load(false);
    PEER* pad = AddPeer("Pad", 0xC0A80114, 8000);
    EXPECT_FALSE(Consent_Policy(nullptr, pad, "Mouse and Keyboard"));
    // A quit ends the alert's loop with no button pushed.
    Window_SetIdleHook([](WINDOW* modal, void*) { Window_EndModal(modal, 0); }, nullptr);
    testing::internal::CaptureStderr();
    Consent_AskPending();
    std::string err = testing::internal::GetCapturedStderr();
    Window_SetIdleHook(nullptr, nullptr);
    EXPECT_EQ(err, "Tavik Daemon: the question whether \"Pad\" (192.168.1.20) may control this computer's mouse and "
                   "keyboard was left unanswered\n");
    EXPECT_FALSE(Consent_Policy(nullptr, pad, "Mouse and Keyboard"));
}
