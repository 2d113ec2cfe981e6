// The keyboard and mouse question comes up while the user types into another
// program's window, bare on X and under a window manager (openbox): it shows
// on top and leaves them the keyboard, nothing they type there answers it,
// nor anything they type into the question after clicking into it; a click
// on "Allow" does. Before, the question took the keyboard and the next
// Return allowed the device.
#include "tests/daemon/daemon_desktop.h"

namespace {

const char ALLOWED_BEFORE[] = "<ALLOW name=\"Studio Pad\" address=\"192.168.1.20\"/>\n";

class ConsentKeys : public DaemonDesktop, public testing::WithParamInterface<bool> {
protected:
    // The name of the window that has the keyboard.
    std::string FocusName() const
    {
        std::string out;
        if (FILE* p =
                popen(("DISPLAY=" + x.display() + " xdotool getwindowfocus getwindowname 2>/dev/null").c_str(), "r")) {
            char buffer[256];
            while (fgets(buffer, sizeof buffer, p)) out += buffer;
            pclose(p);
        }
        return out.substr(0, out.find('\n'));
    }
    // Words, Tab, Space, Return and the keypad's Enter, as a user types
    // them, at these times after `from`.
    void TypeAt(std::chrono::steady_clock::time_point from, const std::vector<int>& ms) const
    {
        for (int at : ms) {
            std::this_thread::sleep_until(from + std::chrono::milliseconds(at));
            x.Run("xdotool type --delay 20 'ls -la'");
            x.Run("xdotool key Tab space Return KP_Enter y Return");
        }
    }
    // What the preferences hold as "AllowInput".
    std::string AllowInput() const
    {
        std::vector<PREF_ENTRY> entries;
        std::string bytes;
        if (FILE* f = fopen((config + "/tavik/tavik-daemon.prefs").c_str(), "rb")) {
            char buffer[4096];
            size_t n;
            while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
            fclose(f);
        }
        if (!Prefs_Parse(bytes.data(), bytes.size(), &entries)) return "(unreadable)";
        for (const PREF_ENTRY& e : entries)
            if (e.key == "AllowInput") return e.value;
        return "";
    }
};

} // namespace

TEST_P(ConsentKeys, KeysTypedForAnotherWindowOrIntoTheQuestionAllowNobody)
{
    if (GetParam()) ASSERT_TRUE(UnderOpenbox()) << "openbox did not start";
    std::filesystem::create_directories(TAVIK_SHOTS);
    std::filesystem::create_directories(config + "/tavik");
    {
        FILE* f = fopen((config + "/tavik/tavik-daemon.prefs").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::string bytes = Prefs_Format({{"AllowInput", PREF_TEXT, ALLOWED_BEFORE}});
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
    }
    x.Run("xdotool mousemove 5 5");
    DaemonProcess daemon({TAVIK_DAEMON}, Env());
    ASSERT_TRUE(daemon.WaitFor("\"Mouse and Keyboard\" added", STEP_MS)) << daemon.output;
    ASSERT_TRUE(WaitForDrawn(WaitForWindow("Tavik"))) << daemon.output;

    // The window the user types into has the keyboard, away from where the question comes.
    DaemonProcess typing({"/usr/bin/xmessage", "-geometry", "+900+650", "The user types here"},
                         {"DISPLAY=" + x.display()});
    XSCREEN_WINDOW own = WaitForWindow("xmessage");
    ASSERT_FALSE(own.id.empty());
    x.Run("xdotool windowfocus --sync " + own.id);
    ASSERT_EQ(FocusName(), "xmessage");

    DaemonProcess pad({TVPEER, "device", "--name", "Typist", "--bind", "Mouse and Keyboard", "--move", "300,300"}, {});
    QUESTION_SEEN seen = WatchQuestionAppear(x.display(), STEP_MS);
    ASSERT_FALSE(seen.window.id.empty()) << daemon.output;
    auto appeared = std::chrono::steady_clock::now();
    const XSCREEN_WINDOW& question = seen.window;
    EXPECT_EQ(FocusName(), "xmessage") << "the question took the keyboard";
    TypeAt(appeared, {100, 300, 600, 900, 1300, 1800, 2400, 3000});
    EXPECT_EQ(FocusName(), "xmessage") << "the question took the keyboard";
    EXPECT_FALSE(daemon.WaitFor("the user ", 1000)) << daemon.output;
    Shot(GetParam() ? "consent-keys-openbox.png" : "consent-keys-bare.png");

    // The user clicks into the question's text and types there: nothing either.
    Click(question.x + question.width / 2, question.y + 45);
    x.Run("xdotool windowfocus --sync " + question.id);
    ASSERT_EQ(FocusName(), "Tavik Daemon");
    TypeAt(std::chrono::steady_clock::now(), {0, 300, 600});
    EXPECT_FALSE(daemon.WaitFor("the user ", 1000)) << daemon.output;
    EXPECT_FALSE(XScreen_Find(x.display(), "Tavik Daemon").id.empty()) << "the question is still open";
    EXPECT_EQ(AllowInput(), ALLOWED_BEFORE);
    EXPECT_EQ(XScreen_PointerAt(x.display()).find("x:300 y:300"), std::string::npos);

    // A click on "Allow" still allows.
    Click(question.x + question.width / 4, question.y + question.height - QUESTION_BUTTONS_FROM_BOTTOM);
    EXPECT_TRUE(daemon.WaitFor("the user allowed \"Typist\" (127.0.0.1)", STEP_MS)) << daemon.output;
    EXPECT_EQ(XScreen_PointerReaches(x.display(), "x:300 y:300", STEP_MS), "x:300 y:300");
    EXPECT_NE(AllowInput().find("<ALLOW name=\"Typist\" address=\"127.0.0.1\"/>"), std::string::npos) << AllowInput();
    pad.Signal(SIGTERM);
    pad.Wait();
    typing.Signal(SIGTERM);
    typing.Wait();
    daemon.Signal(SIGTERM);
    EXPECT_EQ(daemon.Wait(STEP_MS), 0) << daemon.output;
}

INSTANTIATE_TEST_SUITE_P(Desktops, ConsentKeys, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "UnderOpenbox" : "Bare");
                         });
