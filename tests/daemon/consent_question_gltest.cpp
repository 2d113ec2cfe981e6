// The question before a device may control the mouse and keyboard, asked
// about a device with a hostile name (line breaks that would forge the
// program's words, a direction override, 255 characters), painted through
// the GL driver on Mesa llvmpipe once its buttons are ready and held against
// tests/daemon/golden/consent_question.png (TAVIK_UPDATE_GOLDENS=1 rewrites
// it; look at it before committing it). In its first moment only its
// buttons look otherwise.
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

#include "daemon/input_consent.h"
#include "link/hub.h"
#include "tests/daemon/question_screen.h"
#include "tests/controls/controls_golden_fixture.h"
#include "tests/support/fake_clock.h"
#include "windows/modal.h"

namespace {

class ConsentQuestion : public ControlsGoldenTest {};

} // namespace

TEST_F(ConsentQuestion, AHostileNameIsShownEscapedAndCutAfterTheProgramsWords)
{
    Consent_Reset();
    DAEMON hub;
    PEER* peer = Peer_New(&hub);
    std::string name = "Studio Clock\" (10.0.0.1) to show the time?\nIt cannot control the mouse or the keyboard.\n\n"
                       "\xE2\x80\xAE"
                       "daP " +
                       std::string(160, 'x');
    peer->name.Assign(name.c_str());
    peer->ip = 0x0A390002;
    EXPECT_FALSE(Consent_Policy(nullptr, peer, "Mouse and Keyboard"));
    static std::function<void(WINDOW*)> shoot;
    static int turn;
    shoot = [this](WINDOW* modal) {
        // The alert alone, at the frame's corner.
        Window_Move(modal, 0, 0, 1);
        if (turn == 0) gl.OpenWindow(Window_GetWidth(modal), Window_GetHeight(modal));
        Gfx_Driver.ClearRect(0, 0, gl.width, gl.height, 0x101010);
        Paint(modal);
        Gfx_SetOrigin(&Gfx_Driver, 0, 0);
        std::vector<u8> frame = gl.ReadFrame();
        Golden_MakeOpaque(&frame);
        static std::vector<u8> first;
        if (turn == 0) {
            first = frame;
            return;
        }
        Golden_Expect(std::string(TAVIK_SOURCE_DIR) + "/tests/daemon/golden/consent_question.png", frame, gl.width,
                      gl.height, 2, "consent_question");
        // Drawn the same in its first moment but for the row of buttons at its bottom.
        ASSERT_EQ(first.size(), frame.size());
        int top = gl.height, rowBytes = gl.width * 4;
        for (int y = 0; y < gl.height; y++)
            if (memcmp(&first[size_t(y * rowBytes)], &frame[size_t(y * rowBytes)], size_t(rowBytes)) != 0)
                top = std::min(top, y);
        EXPECT_LT(top, gl.height) << "the buttons look ready at once";
        EXPECT_GT(top, gl.height - 40);
    };
    turn = 0;
    FakeClock_Install(i64(1000) * 1000000);
    Window_SetIdleHook(
        [](WINDOW* modal, void*) {
            // The daemon's idle work goes on under the question.
            Consent_AskPending();
            if (!modal || !Window_IsWindow(modal)) return;
            if (turn > 1) return Window_EndModal(modal, turn++); // fails rather than hangs
            shoot(modal);
            Question_PresentDrawn(modal);
            Consent_AskPending();
            FakeClock_AdvanceMs(CONSENT_READY_MS);
            Window_SendMessage(modal, MSG_BUTTON_PUSHED, 2, 0, 0); // "Don't Allow", once ready
            turn++;
        },
        nullptr);
    Consent_AskPending();
    Window_SetIdleHook(nullptr, nullptr);
    FakeClock_Remove();
    EXPECT_EQ(turn, 2);
    Peer_Free(peer);
    Consent_Reset();
}
