// The keyboard and mouse question in its first moment, on the running window
// system (the headless host, its pump and frames, clicks and keys as the
// display sends them): a device chooses when its question appears, maybe
// under a click or a key meant for something else.
#include <filesystem>
#include <string>
#include <vector>

#include "daemon/input_consent.h"
#include "host/prefs.h"
#include "link/hub.h"
#include "tests/controls/pointer_fixture.h"

namespace {

class ConsentMoment : public controls_test::PointerTest {
protected:
    void SetUp() override
    {
        PointerTest::SetUp();
        char name[] = "/tmp/tavik-consent-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder = name;
        Prefs_UseFolder(folder.c_str(), "tavik-daemon");
        Consent_Reset();
        Consent_Load(false);
    }
    void TearDown() override
    {
        Consent_Reset();
        PointerTest::TearDown();
        std::filesystem::remove_all(folder);
    }
    // "Pad" at 192.168.1.20, which asked for the keyboard and mouse: its question waits.
    PEER* AskingPeer(DAEMON* hub)
    {
        PEER* peer = Peer_New(hub);
        peer->name.Assign("Pad");
        peer->transport = 1;
        peer->ip = 0xC0A80114;
        EXPECT_FALSE(Consent_Policy(nullptr, peer, "Mouse and Keyboard"));
        return peer;
    }
    std::string folder;
};

// A click on the window and a key, as the display sends them.
void ClickOn(WINDOW* w)
{
    int x = Window_GetScreenX(w) + Window_GetWidth(w) / 2, y = Window_GetScreenY(w) + Window_GetHeight(w) / 2;
    Window_DispatchOSEvent(MSG_MOUSEMOVE, x, y);
    Window_DispatchOSEvent(MSG_LBUTTONDOWN, x, y);
    Window_DispatchOSEvent(MSG_LBUTTONUP, x, y);
}
void Send(int message, long key) { Window_DispatchOSEvent(message, key, 0); }

struct TURN {
    u64 ms;       // since the question was asked
    bool enabled; // its buttons
};

// Asks the pending question with the hook run on each turn of its loop;
// what the daemon logged meanwhile.
std::string AskWith(WINDOW_IDLEHOOK hook)
{
    Window_SetIdleHook(hook, nullptr);
    testing::internal::CaptureStderr();
    Consent_AskPending();
    std::string err = testing::internal::GetCapturedStderr();
    Window_SetIdleHook(nullptr, nullptr);
    return err;
}

} // namespace

// Until the question has been on screen for CONSENT_READY_MS its buttons are
// disabled, and neither a click on "Allow" (on every turn of its loop in the
// first half of that moment, each starting the moment again), nor Escape,
// nor Return answers it, nor does Return held down since then; the first
// click once they are ready allows the device.
TEST_F(ConsentMoment, NoClickOrKeyAnswersTheQuestionInItsFirstMoment)
{
    DAEMON hub;
    PEER* peer = AskingPeer(&hub);

    static std::vector<TURN> s_turns;
    static u64 s_asked, s_lastClick;
    static bool s_repeatAnswered;
    s_lastClick = 0;
    s_turns.clear();
    s_repeatAnswered = false;
    s_asked = Time_Milliseconds();
    std::string err = AskWith([](WINDOW* modal, void*) {
        // The daemon's idle work goes on under the question.
        Consent_AskPending();
        if (!modal || !(Window_GetFlags(modal) & WINDOW_MODAL)) return;
        WINDOW* allow = Window_FindById(modal, 1);
        bool enabled = Window_IsEnabled(allow) && Window_IsEnabled(Window_FindById(modal, 2));
        s_turns.push_back({Time_Milliseconds() - s_asked, enabled});
        if (s_turns.size() == 1) {
            Send(MSG_KEYDOWN, 259); // Escape
            Send(MSG_KEYUP, 259);
            Send(MSG_KEYDOWN, 13);
        } else if (enabled) {
            Send(MSG_KEYDOWN, 13); // Return, held since the first turn
            s_repeatAnswered = !(Window_GetFlags(modal) & WINDOW_MODAL);
            Send(MSG_KEYUP, 13);
        }
        if (s_turns.size() == 1000) return Window_EndModal(modal, 0); // fails rather than hangs
        if (!enabled && s_turns.back().ms >= CONSENT_READY_MS / 2) return;
        if (!enabled) s_lastClick = s_turns.back().ms;
        ClickOn(allow);
    });

    ASSERT_GE(s_turns.size(), 2u);
    EXPECT_FALSE(s_repeatAnswered);
    // Each turn before the last was in the first moment, which the last
    // click in it started again, and only the last was ready.
    for (size_t i = 0; i + 1 < s_turns.size(); i++) {
        EXPECT_FALSE(s_turns[i].enabled) << i;
        EXPECT_LT(s_turns[i].ms, s_lastClick + CONSENT_READY_MS + 50) << i;
    }
    EXPECT_TRUE(s_turns.back().enabled);
    EXPECT_GE(s_turns.back().ms, s_lastClick + CONSENT_READY_MS);
    EXPECT_NE(err.find("the user allowed \"Pad\" (192.168.1.20)"), std::string::npos) << err;
    EXPECT_TRUE(Consent_Policy(nullptr, peer, "Mouse and Keyboard"));
    Peer_Free(peer);
}

namespace {

void TypeKey(long key)
{
    Send(MSG_KEYDOWN, key);
    Send(MSG_CHAR, key);
    Send(MSG_KEYUP, key);
}

} // namespace

// Once its buttons are ready the question still takes no key for an answer:
// Return, Space, Tab and letters, typed for another window or into it,
// allow nobody, and Escape refuses only after the user clicked into it.
TEST_F(ConsentMoment, NoKeyAllowsAndEscapeRefusesOnlyAfterAClickIntoTheQuestion)
{
    DAEMON hub;
    PEER* peer = AskingPeer(&hub);

    static int s_turn;
    static bool s_answeredByKeys;
    s_turn = 0;
    s_answeredByKeys = false;
    std::string err = AskWith([](WINDOW* modal, void*) {
        Consent_AskPending();
        if (!modal || !(Window_GetFlags(modal) & WINDOW_MODAL)) return;
        if (++s_turn == 1000) return Window_EndModal(modal, 0); // fails rather than hangs
        WINDOW* allow = Window_FindById(modal, 1);
        if (!Window_IsEnabled(allow)) return;
        for (long key : {13L, 32L, 258L, long('y'), long('a'), 259L, 13L}) TypeKey(key);
        s_answeredByKeys = !(Window_GetFlags(modal) & WINDOW_MODAL);
        if (s_answeredByKeys) return;
        // A click into its text, then Escape.
        int x = Window_GetScreenX(modal) + Window_GetWidth(modal) / 2, y = Window_GetScreenY(modal) + 40;
        Window_DispatchOSEvent(MSG_MOUSEMOVE, x, y);
        Window_DispatchOSEvent(MSG_LBUTTONDOWN, x, y);
        Window_DispatchOSEvent(MSG_LBUTTONUP, x, y);
        TypeKey(13);
        if (Window_GetFlags(modal) & WINDOW_MODAL) TypeKey(259);
    });

    EXPECT_FALSE(s_answeredByKeys) << err;
    EXPECT_LT(s_turn, 1000);
    EXPECT_NE(err.find("the user did not allow \"Pad\" (192.168.1.20)"), std::string::npos) << err;
    EXPECT_EQ(err.find("the user allowed"), std::string::npos) << err;
    EXPECT_FALSE(Consent_Policy(nullptr, peer, "Mouse and Keyboard"));
    EXPECT_TRUE(Consent_Allowed().empty());
    Peer_Free(peer);
}

namespace {

// A press into the question's text, as the display sends it.
void PressText(WINDOW* modal, int message = MSG_LBUTTONDOWN, int up = MSG_LBUTTONUP)
{
    int x = Window_GetScreenX(modal) + Window_GetWidth(modal) / 2, y = Window_GetScreenY(modal) + 40;
    Window_DispatchOSEvent(MSG_MOUSEMOVE, x, y);
    Window_DispatchOSEvent(message, x, y);
    Window_DispatchOSEvent(up, x, y);
}

bool Ready(WINDOW* modal)
{
    return Window_IsEnabled(Window_FindById(modal, 1)) && Window_IsEnabled(Window_FindById(modal, 2));
}

} // namespace

// Presses of any button that keep landing on the question while it is
// dimmed start its moment again each time: it is ready only a whole moment
// after the last of them, and a click on "Allow" then allows.
TEST_F(ConsentMoment, APressWhileDimmedStartsTheMomentAgain)
{
    DAEMON hub;
    PEER* peer = AskingPeer(&hub);

    static u64 s_first, s_last, s_ready;
    static int s_presses, s_turns;
    static bool s_readyEarly;
    s_first = s_last = s_ready = 0;
    s_presses = s_turns = 0;
    s_readyEarly = false;
    std::string err = AskWith([](WINDOW* modal, void*) {
        Consent_AskPending();
        if (!modal || !(Window_GetFlags(modal) & WINDOW_MODAL)) return;
        if (++s_turns == 100000) return Window_EndModal(modal, 0); // fails rather than hangs
        u64 now = Time_Milliseconds();
        if (s_presses < 8) {
            s_readyEarly = s_readyEarly || Ready(modal);
            if (s_presses && now - s_last < CONSENT_READY_MS / 3) return;
            static const int downs[3][2] = {
                {MSG_LBUTTONDOWN, MSG_LBUTTONUP}, {MSG_RBUTTONDOWN, MSG_RBUTTONUP}, {MSG_MBUTTONDOWN, MSG_MBUTTONUP}};
            PressText(modal, downs[s_presses % 3][0], downs[s_presses % 3][1]);
            if (!s_presses) s_first = now;
            s_last = now;
            s_presses++;
            return;
        }
        if (!Ready(modal)) return;
        s_ready = now;
        ClickOn(Window_FindById(modal, 1));
    });

    EXPECT_FALSE(s_readyEarly);
    EXPECT_GE(s_last - s_first, u64(CONSENT_READY_MS * 7 / 3));
    EXPECT_GE(s_ready - s_last, u64(CONSENT_READY_MS));
    EXPECT_NE(err.find("the user allowed \"Pad\" (192.168.1.20)"), std::string::npos) << err;
    Peer_Free(peer);
}

// A ready question that goes out of sight (another window over its buttons,
// here the host's record) is dimmed at once; seen again, it is ready only a
// whole moment later, and a click on "Allow" then allows.
TEST_F(ConsentMoment, AQuestionOutOfSightIsDimmedAndItsMomentStartsAgain)
{
    DAEMON hub;
    PEER* peer = AskingPeer(&hub);

    static int s_step, s_turns;
    static u64 s_seenAgain, s_ready;
    s_step = s_turns = 0;
    s_seenAgain = s_ready = 0;
    std::string err = AskWith([](WINDOW* modal, void*) {
        Consent_AskPending();
        if (!modal || !(Window_GetFlags(modal) & WINDOW_MODAL)) return;
        if (++s_turns == 100000) return Window_EndModal(modal, 0); // fails rather than hangs
        if (s_step == 0 && Ready(modal)) {
            Mac_Headless.covered = modal->osWindow;
            s_step = 1;
        } else if (s_step == 1 && !Ready(modal)) {
            Mac_Headless.covered = nullptr;
            s_seenAgain = Time_Milliseconds();
            s_step = 2;
        } else if (s_step == 2 && Ready(modal)) {
            s_ready = Time_Milliseconds();
            ClickOn(Window_FindById(modal, 1));
        }
    });
    Mac_Headless.covered = nullptr;

    EXPECT_EQ(s_step, 2);
    EXPECT_GE(s_ready - s_seenAgain, u64(CONSENT_READY_MS));
    EXPECT_NE(err.find("the user allowed \"Pad\" (192.168.1.20)"), std::string::npos) << err;
    Peer_Free(peer);
}
