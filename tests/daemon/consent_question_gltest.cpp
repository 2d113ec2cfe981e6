// The question before a device may control the mouse and keyboard, asked
// about a device with a hostile name (line breaks that would forge the
// program's words, a direction override, 255 characters), painted through
// the GL driver on Mesa llvmpipe and held against
// tests/daemon/golden/consent_question.png (TAVIK_UPDATE_GOLDENS=1 rewrites
// it; look at it before committing it).
#include <functional>
#include <string>

#include "daemon/input_consent.h"
#include "link/hub.h"
#include "tests/controls/controls_golden_fixture.h"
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
    static bool shown;
    shoot = [this](WINDOW* modal) {
        // The alert alone, at the frame's corner.
        Window_Move(modal, 0, 0, 1);
        gl.OpenWindow(Window_GetWidth(modal), Window_GetHeight(modal));
        Gfx_Driver.ClearRect(0, 0, gl.width, gl.height, 0x101010);
        Paint(modal);
        Gfx_SetOrigin(&Gfx_Driver, 0, 0);
        std::vector<u8> frame = gl.ReadFrame();
        Golden_MakeOpaque(&frame);
        Golden_Expect(std::string(TAVIK_SOURCE_DIR) + "/tests/daemon/golden/consent_question.png", frame, gl.width,
                      gl.height, 2, "consent_question");
    };
    shown = false;
    Window_SetIdleHook(
        [](WINDOW* modal, void*) {
            if (!modal || !Window_IsWindow(modal)) return;
            if (!shown) {
                shown = true;
                shoot(modal);
            }
            Window_SendMessage(modal, MSG_BUTTON_PUSHED, 2, 0, 0); // "Don't Allow"
        },
        nullptr);
    Consent_AskPending();
    Window_SetIdleHook(nullptr, nullptr);
    EXPECT_TRUE(shown);
    Peer_Free(peer);
    Consent_Reset();
}
