// Every text of the daemon's windows is readable: the settings window over a
// bound row, "Allowed Devices", the port picker and the connect dialog are
// drawn through the GL driver on Mesa llvmpipe and each text, read against
// what was drawn behind it, must reach 4.5:1
// (tests/support/text_contrast_probe.h).
#include <functional>
#include <string>

#include "daemon/input_consent.h"
#include "tests/controls/controls_golden_fixture.h"
#include "tests/daemon/daemon_fixture.h"
#include "tests/support/text_contrast_probe.h"
#include "windows/modal.h"

namespace {

constexpr double TEXT_MINIMUM = 4.5;

class DaemonTextContrast : public DaemonTest {
protected:
    void SetUp() override
    {
        DaemonTest::SetUp();
        TestFonts_UseBundleFonts();
        UseDefaultFont(12);
        gl.SetUp();
        TextProbe_Seen().clear();
    }
    void TearDown() override
    {
        ControlsGolden_DropSkinTextures();
        DaemonApp_ForgetWindows();
        Window_DestroyChildren(root);
        gl.TearDown();
        DaemonTest::TearDown();
    }
    // The window's top-level window drawn at the frame's corner; the texts
    // inside the window looked at.
    void Look(WINDOW* w, const std::string& where)
    {
        WINDOW* top = w;
        while (top->owner && top->owner != root) top = top->owner;
        Window_Move(top, 0, 0, 1);
        gl.OpenWindow(Window_GetWidth(top), Window_GetHeight(top));
        TextProbe_Look(w, where, gl.width, gl.height);
    }
    // Runs the dialog modally over parent, looks at it once it shows, then
    // cancels it.
    void LookAtDialog(WINDOW* parent, long (*procedure)(WINDOW*, int, long, long, long), const std::string& where)
    {
        static std::function<void(WINDOW*)> look;
        look = [this, where](WINDOW* dialog) {
            Look(dialog, where);
            Window_SendMessage(dialog, MSG_BUTTON_PUSHED, DAEMONWIN_CANCEL, 0, 0);
        };
        Window_SetIdleHook(
            [](WINDOW* modal, void*) {
                if (!modal || !look) return;
                std::function<void(WINDOW*)> once = std::move(look);
                look = nullptr;
                once(modal);
            },
            nullptr);
        DaemonApp_RunDialog(parent, procedure);
        Window_SetIdleHook(nullptr, nullptr);
        EXPECT_FALSE(look) << where << " never showed";
    }

    GlEnv gl;
};

} // namespace

TEST_F(DaemonTextContrast, EveryTextOfTheDaemonsWindowsIsReadable)
{
    AddPort(0, 0, "Daemon Output 3");
    AddPort(1, 1, "Mouse and Keyboard");
    WINDOW* list = OpenBoundRow("Studio Pad", "Pad Out");
    ASSERT_NE(list, nullptr);
    Look(DaemonApp_SettingsWindow(), "settings, a bound row");

    AllowTwoDevices();
    WINDOW* parent = Make(nullptr, 0, 0, 600, 360);
    LookAtDialog(parent, AllowedInput_Message, "Allowed Devices");
    LookAtDialog(parent, AddPort_Message, "port picker");
    DaemonApp_Choice().name.Assign("Daemon Input 0");
    DaemonApp_Choice().kind = 0;
    DaemonApp_Choice().direction = 1;
    LookAtDialog(parent, PortConnect_Message, "connect dialog");
    Consent_Reset();
    Unbind();

    EXPECT_GE(TextProbe_Seen().size(), 20u);
    std::string unreadable = TextProbe_Unreadable(TEXT_MINIMUM);
    EXPECT_EQ(unreadable, "") << "texts below " << TEXT_MINIMUM << ":1 of " << TextProbe_Seen().size() << ":\n"
                              << unreadable;
}
