// Keyboard/mouse consent: asked once per peer on a desktop and remembered,
// refused and logged headless.
#include <gtest/gtest.h>

#include "controls/alert.h"
#include "daemon/input_consent.h"
#include "tests/daemon/daemon_fixture.h"

namespace {

class InputConsent : public DaemonTest {
protected:
    void SetUp() override
    {
        DaemonTest::SetUp();
        Consent_Reset();
    }
    void TearDown() override
    {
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
            if (text.rfind("Allow \"", 0) == 0) s_message = text;
            Find(w);
        }
    }
    static void Answer(WINDOW* modal, void*)
    {
        if (!modal || !s_answer) return;
        Find(modal);
        int answer = s_answer;
        s_answer = 0;
        Window_SendMessage(modal, MSG_BUTTON_PUSHED, answer, 0, 0);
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

    AnswerWith(1); // "Allow"
    Consent_AskPending();
    EXPECT_EQ(s_message, "Allow \"Pad\" (192.168.1.20) to control this computer's mouse and keyboard?");
    EXPECT_TRUE(Consent_Policy(nullptr, pad, "Mouse and Keyboard"));
    AnswerWith(2); // "Don't Allow"
    Consent_AskPending();
    EXPECT_FALSE(Consent_Policy(nullptr, other, "Mouse and Keyboard"));
    s_answer = 0;
    Consent_AskPending(); // nothing more is asked

    // The next start knows Pad, and only Pad.
    Consent_Reset();
    Consent_Load(false);
    EXPECT_TRUE(Consent_Policy(nullptr, pad, "Mouse and Keyboard"));
    dstring text;
    ASSERT_TRUE(Mac_ReadPrefString("AllowInput", &text));
    EXPECT_STREQ(text.text, "<ALLOW name=\"Pad\"/>\n");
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
