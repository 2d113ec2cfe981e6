// Keyboard/mouse consent: asked once per peer name and address on a desktop
// and remembered with the address, refused and logged headless; at most a
// few questions wait, one per name, gone with their peer, an open one closed
// when its peer goes; names shown with visible escapes and cut; a consent
// withdrawn.
#include <gtest/gtest.h>

#include <functional>

#include "controls/alert.h"
#include "daemon/input_consent.h"
#include "tests/daemon/daemon_fixture.h"
#include "tests/daemon/question_screen.h"
#include "tests/support/fake_clock.h"

namespace {

class InputConsent : public DaemonTest {
protected:
    void SetUp() override
    {
        DaemonTest::SetUp();
        Consent_Reset();
        // The program's clock: the question's moment passes without a wait.
        FakeClock_Install(i64(1000) * 1000000);
        DaemonApp_ForgetLogLines();
    }
    void TearDown() override
    {
        Window_SetIdleHook(nullptr, nullptr);
        FakeClock_Remove();
        Consent_Reset();
        DaemonTest::TearDown();
    }
    // Answers the next alert with the button of that result.
    static inline int s_answer = 0;
    static inline std::string s_message;
    static void Find(WINDOW* window)
    {
        for (WINDOW* w = window->first; w; w = w->next) {
            std::string text = w->text.text ? w->text.text : "";
            if (text.rfind("A device asks", 0) == 0) s_message = text;
            Find(w);
        }
    }
    // Draws the question as a frame does, presents it and lets its first
    // moment pass; the daemon's idle work, which goes on under it, sees it
    // on screen and readies its buttons.
    static void Ready(WINDOW* modal)
    {
        Window_GetRedrawProc(modal)(modal, Window_GetWidth(modal), Window_GetHeight(modal));
        Question_PresentDrawn(modal);
        Consent_AskPending();
        FakeClock_AdvanceMs(CONSENT_READY_MS);
        Consent_AskPending();
    }
    static void Answer(WINDOW* modal, void*)
    {
        if (!modal || !s_answer) return;
        Ready(modal);
        Find(modal);
        int answer = s_answer;
        s_answer = 0;
        Window_SendMessage(modal, MSG_BUTTON_PUSHED, answer, 0, 0);
    }
    // Runs the next question with step called on each turn of its loop
    // (after the daemon's idle work) until it ends (at most 50 turns); the
    // turns it took.
    static int Script(const std::function<void(WINDOW* modal, int turn)>& step)
    {
        static const std::function<void(WINDOW*, int)>* s_step;
        static int s_turn;
        s_step = &step;
        s_turn = 0;
        Window_SetIdleHook(
            [](WINDOW* modal, void*) {
                Consent_AskPending();
                if (!modal || !(Window_GetFlags(modal) & WINDOW_MODAL)) return;
                // A question that never ends fails the test rather than hang it.
                if (s_turn == 50) return Window_EndModal(modal, 0);
                (*s_step)(modal, s_turn++);
            },
            nullptr);
        Consent_AskPending();
        Window_SetIdleHook(nullptr, nullptr);
        return s_turn;
    }
    void AnswerWith(int result)
    {
        s_answer = result;
        s_message.clear();
        Window_SetIdleHook(Answer, nullptr);
    }
};

} // namespace

TEST_F(InputConsent, ADesktopAsksOncePerPeerAndRemembersTheAnswer)
{
    Consent_Load(false);
    PEER* pad = AddPeer("Pad", 0xC0A80114, 8000);
    PEER* other = AddPeer("Other", 0xC0A80115, 8000);
    EXPECT_FALSE(Consent_Policy(nullptr, pad, "Mouse and Keyboard"));
    EXPECT_FALSE(Consent_Policy(nullptr, pad, "Mouse and Keyboard")); // queued once
    EXPECT_FALSE(Consent_Policy(nullptr, other, "Mouse and Keyboard"));

    testing::internal::CaptureStderr();
    AnswerWith(1); // "Allow"
    Consent_AskPending();
    EXPECT_EQ(s_message, "A device asks to control this computer's mouse and keyboard. Allow it?\n\nDevice: "
                         "\"Pad\"\nAddress: 192.168.1.20");
    EXPECT_TRUE(Consent_Policy(nullptr, pad, "Mouse and Keyboard"));
    AnswerWith(2); // "Don't Allow"
    Consent_AskPending();
    EXPECT_FALSE(Consent_Policy(nullptr, other, "Mouse and Keyboard"));
    // Each answer leaves a line in the log.
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Tavik Daemon: the user allowed \"Pad\" (192.168.1.20) to control this computer's mouse "
                       "and keyboard\n"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("Tavik Daemon: the user did not allow \"Other\" (192.168.1.21) to control this computer's "
                       "mouse and keyboard\n"),
              std::string::npos)
        << err;
    s_answer = 0;
    Consent_AskPending(); // nothing more is asked

    // The next start knows Pad, and only Pad.
    Consent_Reset();
    Consent_Load(false);
    EXPECT_TRUE(Consent_Policy(nullptr, pad, "Mouse and Keyboard"));
    dstring text;
    ASSERT_TRUE(Mac_ReadPrefString("AllowInput", &text));
    EXPECT_STREQ(text.text, "<ALLOW name=\"Pad\" address=\"192.168.1.20\"/>\n");
}

// The same name from another address is another device: asked about again.
// An entry saved before addresses were kept loads and matches nobody.
TEST_F(InputConsent, AnotherAddressOfAnAllowedNameIsAskedAgain)
{
    dstring saved;
    saved.Assign("<ALLOW name=\"Pad\" address=\"192.168.1.20\"/>\n<ALLOW name=\"Old\"/>\n");
    Mac_WritePrefString("AllowInput", &saved);
    Consent_Load(false);
    PEER* pad = AddPeer("Pad", 0xC0A80114, 8000);
    PEER* impostor = AddPeer("Pad", 0xC0A80163, 8000);
    PEER* old = AddPeer("Old", 0xC0A80115, 8000);
    EXPECT_TRUE(Consent_Policy(nullptr, pad, "Mouse and Keyboard"));
    EXPECT_FALSE(Consent_Policy(nullptr, impostor, "Mouse and Keyboard"));
    EXPECT_FALSE(Consent_Policy(nullptr, old, "Mouse and Keyboard"));
    EXPECT_EQ(Consent_PendingCount(), 2u);
    AnswerWith(2);
    Consent_AskPending();
    EXPECT_NE(s_message.find("Address: 192.168.1.99"), std::string::npos) << s_message;
    EXPECT_FALSE(Consent_Policy(nullptr, impostor, "Mouse and Keyboard"));
    EXPECT_EQ(Consent_Allowed().size(), 2u);
}

TEST_F(InputConsent, AtMostEightQuestionsWaitOnePerNameAndGoWithTheirPeer)
{
    Consent_Load(false);
    std::vector<PEER*> peers;
    for (int i = 0; i < 20; i++) {
        peers.push_back(AddPeer(("Dev " + std::to_string(i)).c_str(), 0xC0A80100 + u32(i), 8000));
        EXPECT_FALSE(Consent_Policy(nullptr, peers.back(), "Mouse and Keyboard"));
    }
    EXPECT_EQ(Consent_PendingCount(), CONSENT_MAX_PENDING);
    // One per name: the same name from a second address waits for the first's answer.
    PEER* twin = AddPeer("Dev 19", 0xC0A801FE, 8000);
    EXPECT_FALSE(Consent_Policy(nullptr, twin, "Mouse and Keyboard"));
    EXPECT_EQ(Consent_PendingCount(), CONSENT_MAX_PENDING);
    // A peer that goes takes its question along; the oldest were dropped.
    Consent_PeerGone(peers[19]);
    EXPECT_EQ(Consent_PendingCount(), CONSENT_MAX_PENDING - 1);
    AnswerWith(2);
    Consent_AskPending();
    EXPECT_NE(s_message.find("\"Dev 12\""), std::string::npos) << s_message;
    // A dropped question is asked when its peer asks again.
    EXPECT_FALSE(Consent_Policy(nullptr, peers[0], "Mouse and Keyboard"));
    EXPECT_EQ(Consent_PendingCount(), CONSENT_MAX_PENDING - 1);
}

TEST_F(InputConsent, NamesAreShownWithVisibleEscapesAndCut)
{
    const std::string ellipsis = "\u2026";
    const struct {
        std::string name, shown;
    } cases[] = {
        {"Pad", "Pad"},
        {"Studio Clock\" (10.0.0.1) to show the time?\nIt cannot control the mouse",
         "Studio Clock\" (10.0.0.1) to show the time?\\nIt ca" + ellipsis},
        {"a\rb\tc\x1B[2Jd\x7F", "a\\rb\\tc\\x1B[2Jd\\x7F"},
        {"back\\slash", "back\\\\slash"},
        {"\xE2\x80\xAE"
         "daP",
         "\\u202EdaP"},
        {"caf\xC3\xA9 \xFF\xC3", "caf\xC3\xA9 \\xFF\\xC3"},
        {std::string(255, 'x'), std::string(CONSENT_NAME_SHOWN, 'x') + ellipsis},
        {std::string(CONSENT_NAME_SHOWN, 'y'), std::string(CONSENT_NAME_SHOWN, 'y')},
    };
    for (const auto& c : cases) EXPECT_EQ(Consent_ShownName(c.name.c_str()), c.shown) << c.name;
    // The program's words come first, whatever the name.
    std::string question = Consent_Question("Allow \"Studio Clock\"\n", "10.0.0.2");
    EXPECT_EQ(question.rfind("A device asks to control this computer's mouse and keyboard.", 0), 0u);
    EXPECT_EQ(question.find('\n', question.find("Device: ")), question.find("\nAddress: "));
}

TEST_F(InputConsent, AWithdrawnConsentIsAskedAgain)
{
    dstring saved;
    saved.Assign("<ALLOW name=\"Pad\" address=\"192.168.1.20\"/>\n<ALLOW name=\"Tab\" address=\"192.168.1.21\"/>\n");
    Mac_WritePrefString("AllowInput", &saved);
    Consent_Load(false);
    PEER* pad = AddPeer("Pad", 0xC0A80114, 8000);
    EXPECT_TRUE(Consent_Policy(nullptr, pad, "Mouse and Keyboard"));
    EXPECT_TRUE(Consent_Withdraw({"Pad", "192.168.1.20"}));
    EXPECT_FALSE(Consent_Withdraw({"Pad", "192.168.1.20"}));
    EXPECT_FALSE(Consent_Policy(nullptr, pad, "Mouse and Keyboard"));
    EXPECT_EQ(Consent_PendingCount(), 1u);
    dstring text;
    ASSERT_TRUE(Mac_ReadPrefString("AllowInput", &text));
    EXPECT_STREQ(text.text, "<ALLOW name=\"Tab\" address=\"192.168.1.21\"/>\n");
}

TEST_F(InputConsent, HeadlessRefusesAndLogsWithoutAsking)
{
    dstring allowed;
    allowed.Assign("<ALLOW name=\"Pad\"/>\n");
    Mac_WritePrefString("AllowInput", &allowed);
    Consent_Load(true);
    PEER* pad = AddPeer("Pad", 0xC0A80114, 8000);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Consent_Policy(nullptr, pad, "Mouse and Keyboard"));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("\"Pad\" (192.168.1.20) asked for \"Mouse and Keyboard\" and was refused"), std::string::npos)
        << err;
    AnswerWith(1);
    Consent_AskPending(); // nothing queued: no alert
    EXPECT_EQ(s_answer, 1);
}

// A question whose peer left closes by itself, or, answered "Allow" just as
// it left, allows nobody; both are logged as left unanswered, and the next
// peer of that name and address is asked again.
TEST_F(InputConsent, AQuestionWhosePeerLeftClosesAndAllowsNobody)
{
    for (bool clicked : {true, false}) {
        Consent_Reset();
        Consent_Load(false);
        PEER* pad = AddPeer("Pad", 0xC0A80114, 8000);
        EXPECT_FALSE(Consent_Policy(nullptr, pad, "Mouse and Keyboard"));
        testing::internal::CaptureStderr();
        int turns = Script([&](WINDOW* modal, int turn) {
            if (turn != 0) return;
            Ready(modal);
            ASSERT_TRUE(Window_IsEnabled(Window_FindById(modal, 1)));
            // The hub drops the peer, as its thread would.
            Consent_PeerGone(pad);
            if (clicked) Window_SendMessage(modal, MSG_BUTTON_PUSHED, 1, 0, 0); // "Allow"
        });
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(turns, 1) << clicked;
        EXPECT_NE(err.find("the question whether \"Pad\" (192.168.1.20) may control this computer's mouse and "
                           "keyboard was left unanswered\n"),
                  std::string::npos)
            << err;
        EXPECT_EQ(err.find("the user "), std::string::npos) << err;
        EXPECT_TRUE(Consent_Allowed().empty());
        PEER* back = AddPeer("Pad", 0xC0A80114, 8001);
        EXPECT_FALSE(Consent_Policy(nullptr, back, "Mouse and Keyboard"));
        EXPECT_EQ(Consent_PendingCount(), 1u) << clicked;
        Consent_PeerGone(back);
        EXPECT_EQ(Consent_PendingCount(), 0u);
    }
}
