// Every text of the daemon's windows is readable: the settings window over a
// bound row, "Allowed Devices", the port picker and the connect dialog are
// drawn through the GL driver on Mesa llvmpipe and each text, read against
// what was drawn behind it, must reach 4.5:1
// (tests/support/text_contrast_probe.h). The port list and the connect
// dialog draw what they mark as dimmed (an absent device's row, the version
// and address after a peer's name) dimmer than the rest and still readable,
// and the port list keeps a row's address whole where the name gives way.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "controls/list.h"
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
            // The peers' items come with the dialog's first tick: brought in now.
            hub->RefreshPeers();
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

    // The texts recorded by the looks named where.
    static std::vector<TEXT_SEEN> SeenIn(const std::string& where)
    {
        std::vector<TEXT_SEEN> found;
        for (const TEXT_SEEN& s : TextProbe_Seen())
            if (s.where.rfind(where + " / ", 0) == 0) found.push_back(s);
        return found;
    }

    GlEnv gl;
};

double Linear(u32 c)
{
    double v = double(c & 0xFF) / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

double Luminance(u32 rgb) { return 0.2126 * Linear(rgb >> 16) + 0.7152 * Linear(rgb >> 8) + 0.0722 * Linear(rgb); }

double Contrast(u32 a, u32 b)
{
    double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

bool StartsWith(const std::string& text, const char* start) { return text.rfind(start, 0) == 0; }

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Each dimmed text of the look is readable and clearly dimmer than the
// plain text would be on its ground: the plain text's colour is read from
// the look's plain texts.
void ExpectDimmedAgainstPlain(const std::vector<TEXT_SEEN>& seen, bool (*dimmed)(const std::string&),
                              bool (*plain)(const std::string&), const std::string& where)
{
    const TEXT_SEEN* plainText = nullptr;
    int dimmedCount = 0;
    for (const TEXT_SEEN& s : seen)
        if (plain(s.text)) plainText = &s;
    ASSERT_NE(plainText, nullptr) << where << ": no plain text seen";
    for (const TEXT_SEEN& s : seen) {
        if (!dimmed(s.text)) continue;
        dimmedCount++;
        char colours[64];
        std::snprintf(colours, sizeof colours, "#%06X on #%06X, %.2f:1", s.colour, s.ground, s.ratio);
        EXPECT_GE(s.ratio, 4.5) << where << ": \"" << s.text << "\" " << colours;
        double plainRatio = Contrast(plainText->colour, s.ground);
        EXPECT_LE(s.ratio, 0.8 * plainRatio)
            << where << ": \"" << s.text << "\" is not dimmer than \"" << plainText->text << "\": " << colours
            << " against " << plainRatio << ":1";
    }
    EXPECT_GT(dimmedCount, 0) << where << ": no dimmed text seen";
}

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

// The port list over two saved connections: "Daemon Input 0" held by a
// present device of a 16-character name through its 20-character port at
// 127.0.0.1:46744, and "Daemon Output 1" saved for "Gone Pad", which is
// absent. The absent row reads dimmer than the present one, on the rows'
// own grounds and selected; the present row's address shows whole at the
// default size, the name and port before it cut and ending in "…".
TEST_F(DaemonTextContrast, ThePortListTellsAnAbsentDeviceAndKeepsTheAddressWhole)
{
    Setup_Restore(hub, "<MIDITARGET type=\"0\" local=\"Daemon Output 1\" host=\"Gone Pad\" remote=\"Gone Port\"/>");
    WINDOW* list = OpenBoundRow("Studio Pad Pro X", "Pad Output Port 1234");
    ASSERT_NE(list, nullptr);
    SHAREDPORT* present = Find(0, 1, "Daemon Input 0");
    Mutex_Lock(hub->peerMutex);
    present->references = 1; // the binding holds the port
    present->boundPeer->number1 = 1000;
    Mutex_Unlock(hub->peerMutex);
    hub->RefreshPorts();
    // The rows by their first cells: the state (not held, held) and the port.
    LISTROW* absentRow = ListBox_FindRow(list, (std::string("\x03") + "Daemon Output 1").c_str(), 0);
    LISTROW* presentRow = ListBox_FindRow(list, (std::string("\x04") + "Daemon Input 0").c_str(), 0);
    ASSERT_NE(absentRow, nullptr);
    ASSERT_NE(presentRow, nullptr);

    auto absent = [](const std::string& t) {
        return StartsWith(t, "Daemon Output 1") || StartsWith(t, "Sends to") || StartsWith(t, "Gone Pad");
    };
    auto plain = [](const std::string& t) { return StartsWith(t, "Daemon Input 0"); };
    WINDOW* settings = DaemonApp_SettingsWindow();
    ListBox_ClearSelection(list);
    Look(settings, "rows");
    ListBox_SelectRow(absentRow, 0);
    Look(settings, "absent selected");
    ListBox_SelectRow(presentRow, 0);
    Look(settings, "present selected");
    ExpectDimmedAgainstPlain(SeenIn("rows"), absent, plain, "rows");
    ExpectDimmedAgainstPlain(SeenIn("absent selected"), absent, plain, "absent row selected");

    // The address whole inside the list; before it, the name and port cut.
    WINDOWRECT listBox, top;
    Window_GetScreenRect(list, &listBox);
    Window_GetScreenRect(settings, &top);
    const int remoteLeft = listBox.x - top.x + 180 + 110, listRight = listBox.x - top.x + listBox.width;
    for (const char* where : {"rows", "present selected"}) {
        SCOPED_TRACE(where);
        const std::vector<TEXT_SEEN> seen = SeenIn(where);
        auto address = std::find_if(seen.begin(), seen.end(),
                                    [](const TEXT_SEEN& s) { return s.text.find("127.0.0.1") != std::string::npos; });
        ASSERT_NE(address, seen.end()) << "the address is not drawn";
        EXPECT_EQ(address->text, "(127.0.0.1:46744)");
        EXPECT_LE(address->right, listRight) << "the address runs past the list";
        std::vector<TEXT_SEEN> before; // the row's remote cell before the address, left to right
        for (const TEXT_SEEN& s : seen)
            if (s.left >= remoteLeft && s.left < address->left && std::abs(s.top - address->top) < 3)
                before.push_back(s);
        std::sort(before.begin(), before.end(), [](const TEXT_SEEN& a, const TEXT_SEEN& b) { return a.left < b.left; });
        std::string shown;
        for (const TEXT_SEEN& s : before) shown += s.text + "|";
        ASSERT_FALSE(before.empty());
        EXPECT_TRUE(StartsWith(before.front().text, "Stud")) << shown;
        EXPECT_TRUE(EndsWith(before.back().text, "…")) << shown << " is cut without a mark";
        EXPECT_LE(before.back().right, address->left) << shown;
    }

    // The connect dialog: the version and address after the peer's name.
    WINDOW* parent = Make(nullptr, 0, 0, 600, 360);
    DaemonApp_Choice().name.Assign("Daemon Input 0");
    DaemonApp_Choice().kind = 0;
    DaemonApp_Choice().direction = 1;
    LookAtDialog(parent, PortConnect_Message, "connect dialog");
    ExpectDimmedAgainstPlain(
        SeenIn("connect dialog"), [](const std::string& t) { return StartsWith(t, "v1"); },
        [](const std::string& t) { return StartsWith(t, "Studio Pad Pro X(Wifi)"); }, "connect dialog");
    Unbind();
}
