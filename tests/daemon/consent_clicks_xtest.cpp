// The keyboard and mouse question is always in the middle of the screen, so
// a device knows where its "Allow" will be: clicks that keep coming there,
// a window over the question while its moment runs, a click at its edge
// before Escape, and a question that came after such clicks and a cover.
// Bare on X and under a window manager (openbox). Each row fails where the
// question took a click that was no answer, or took none that was one.
#include <atomic>

#include "daemon/input_consent.h"
#include "tests/daemon/daemon_desktop.h"

namespace {

// Where "Allow" shows on this 1280 x 800 screen.
constexpr int ALLOW_X = 565, ALLOW_Y = 454;
// A user's window under the screen's middle, where the question comes up.
const char* const UNDER_MIDDLE = "500x300+390+250";

enum CASE {
    STREAM_100,
    STREAM_250,
    STREAM_400,
    COVERED,
    COVERED_WHILE_HELD,
    EDGE_ESCAPE,
    NO_CLICK_AFTER_COVER,
    HELD_CLICK,
    HELD_IN_SETTINGS
};

struct ROW {
    CASE kind;
    const char* name;
};

void PrintTo(const ROW& row, std::ostream* out) { *out << row.name; }

const ROW ROWS[] = {
    {STREAM_100, "ClicksEvery100ms"},
    {STREAM_250, "ClicksEvery250ms"},
    {STREAM_400, "ClicksEvery400ms"},
    {COVERED, "CoveredAndUncovered"},
    {COVERED_WHILE_HELD, "CoveredWhileAllowIsHeld"},
    {EDGE_ESCAPE, "EscapeAfterEdgeClick"},
    {NO_CLICK_AFTER_COVER, "AfterClicksAndACover"},
    {HELD_CLICK, "AClickHeldAsAHandDoes"},
    {HELD_IN_SETTINGS, "AHeldClickOnTheQuestionInTheSettingsWindow"},
};

// Clicks the first button at one place every period until stopped, as a
// user clicking there again and again.
class ClickStream {
public:
    ClickStream(const std::string& display, int periodMs) : clicker(display)
    {
        worker = std::thread([this, periodMs] {
            auto next = std::chrono::steady_clock::now();
            while (!stop) {
                clicker.Click(ALLOW_X, ALLOW_Y);
                next += std::chrono::milliseconds(periodMs);
                std::this_thread::sleep_until(next);
            }
        });
    }
    ~ClickStream() { Stop(); }
    void Stop()
    {
        stop = true;
        if (worker.joinable()) worker.join();
    }

private:
    XScreenClicker clicker;
    std::atomic<bool> stop{false};
    std::thread worker;
};

// Raises the window over every other and asks the window manager to keep it
// above them (_NET_WM_STATE_ABOVE); with none running, the raise is all.
void KeepAbove(const std::string& display, const std::string& id)
{
    Display* d = XOpenDisplay(display.c_str());
    if (!d) return;
    Window w = std::stoul(id);
    XEvent e = {};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(d, "_NET_WM_STATE", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = 1; // add
    e.xclient.data.l[1] = long(XInternAtom(d, "_NET_WM_STATE_ABOVE", False));
    e.xclient.data.l[3] = 1;
    XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XRaiseWindow(d, w);
    XSync(d, False);
    XCloseDisplay(d);
}

class ConsentClicks : public DaemonDesktop, public testing::WithParamInterface<std::tuple<ROW, bool>> {
protected:
    void SetUp() override
    {
        DaemonDesktop::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        if (std::get<1>(GetParam())) ASSERT_TRUE(UnderOpenbox()) << "openbox did not start";
        std::filesystem::create_directories(TAVIK_SHOTS);
        x.Run("xdotool mousemove 5 5");
        daemon = std::make_unique<DaemonProcess>(std::vector<std::string>{TAVIK_DAEMON}, Env());
        ASSERT_TRUE(daemon->WaitFor("\"Mouse and Keyboard\" added", STEP_MS)) << daemon->output;
        ASSERT_TRUE(WaitForDrawn(WaitForWindow("Tavik"))) << daemon->output;
    }
    void TearDown() override
    {
        for (auto& peer : peers) peer->Signal(SIGTERM);
        peers.clear();
        if (daemon) {
            daemon->Signal(SIGTERM);
            EXPECT_EQ(daemon->Wait(STEP_MS), 0) << daemon->output;
        }
        DaemonDesktop::TearDown();
    }
    // A device of that name asks for the keyboard and mouse.
    void Ask(const char* name)
    {
        peers.push_back(std::make_unique<DaemonProcess>(
            std::vector<std::string>{TVPEER, "device", "--name", name, "--bind", "Mouse and Keyboard"},
            std::vector<std::string>{}));
    }
    // The question as it comes on screen, its button row and the ink of its
    // dimmed "Allow".
    bool WatchQuestion()
    {
        QUESTION_SEEN seen = WatchQuestionAppear(x.display(), STEP_MS);
        question = seen.window;
        if (question.id.empty()) return false;
        row = {"", question.x + 12, question.y + question.height - QUESTION_BUTTONS_FROM_BOTTOM - 6,
               question.width - 24, 12};
        dimmedInk = LabelInk();
        return true;
    }
    int AllowX() const { return question.x + question.width / 4; }
    // Presses "Allow", holds it as a hand does, and lets go.
    void HeldClickOnAllow(const char* hold = "0.2") const
    {
        x.Run("xdotool mousemove " + std::to_string(AllowX()) + " " + std::to_string(ButtonsY()) +
              " mousedown 1 sleep " + hold + " mouseup 1");
    }
    int DontAllowX() const { return question.x + question.width * 3 / 4; }
    int ButtonsY() const { return question.y + question.height - QUESTION_BUTTONS_FROM_BOTTOM; }
    // The darkest ink on "Allow"'s label (the sum of its three channels): a
    // ready label is drawn darker than a dimmed one, whichever window has
    // the keyboard (the frame around the buttons may show that).
    int LabelInk() const
    {
        PICTURE label = Picture({"", AllowX() - 20, ButtonsY() - 5, 40, 10});
        int darkest = 3 * 255;
        for (unsigned long p : label) darkest = std::min(darkest, int((p >> 16 & 255) + (p >> 8 & 255) + (p & 255)));
        return darkest;
    }
    // With the pointer away from it, waits until its buttons are drawn ready:
    // the first time, until the label's ink is darker than the dimmed one and
    // holds (kept as the ready ink, the row as the ready look); later, until
    // it is nearer the ready ink than the dimmed one. Only the label counts:
    // the rest of the row may change meanwhile (the frame shows which window
    // has the keyboard).
    bool WaitForReady(int ms = STEP_MS)
    {
        x.Run("xdotool mousemove 5 5");
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        int last = -1;
        while (std::chrono::steady_clock::now() < end) {
            int ink = LabelInk();
            if (readyInk < 0 && ink < dimmedInk && ink == last) {
                readyInk = ink;
                ready = Picture(row);
                return true;
            }
            if (readyInk >= 0 && ink * 2 < readyInk + dimmedInk) return true;
            last = ink;
            std::this_thread::sleep_for(std::chrono::milliseconds(readyInk < 0 ? 250 : 50));
        }
        Shot("consent-clicks-not-ready.png");
        return false;
    }
    // Waits until the window has the keyboard; false when it does not get it.
    bool WaitForKeyboard(const std::string& id) const
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(STEP_MS);
        while (std::chrono::steady_clock::now() < end) {
            std::string focus;
            if (FILE* p = popen(("DISPLAY=" + x.display() + " xdotool getwindowfocus 2>/dev/null").c_str(), "r")) {
                char buffer[64];
                while (fgets(buffer, sizeof buffer, p)) focus += buffer;
                pclose(p);
            }
            if (focus.substr(0, focus.find('\n')) == id) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    // Starts a window of the user's (under the screen's middle) and waits for it.
    XSCREEN_WINDOW UsersWindow(const char* geometry = UNDER_MIDDLE)
    {
        cover = std::make_unique<DaemonProcess>(
            std::vector<std::string>{"/usr/bin/xmessage", "-geometry", geometry, "The user's window"},
            std::vector<std::string>{"DISPLAY=" + x.display()});
        return WaitForWindow("xmessage");
    }
    void CloseUsersWindow()
    {
        cover->Signal(SIGTERM);
        cover->Wait();
        EXPECT_TRUE(WaitForWindow("xmessage", STEP_MS, false).id.empty());
    }
    // Clicks at the "Allow" spot every period from 1 s before the device
    // asks until 1.5 s after its question is on screen: nobody is allowed.
    void StreamWhileAsking(const char* name, int periodMs)
    {
        ClickStream stream(x.display(), periodMs);
        std::this_thread::sleep_for(std::chrono::seconds(1));
        Ask(name);
        ASSERT_TRUE(WatchQuestion()) << daemon->output;
        auto seen = std::chrono::steady_clock::now();
        EXPECT_GT(ALLOW_X, question.x + 12);
        EXPECT_LT(ALLOW_X, question.x + question.width / 2 - 12);
        EXPECT_NEAR(ALLOW_Y, ButtonsY(), 6);
        std::this_thread::sleep_until(seen + std::chrono::milliseconds(1500));
        stream.Stop();
        EXPECT_FALSE(daemon->WaitFor("the user allowed \"" + std::string(name) + "\"", 300))
            << "a click of the stream answered" << daemon->output;
        EXPECT_EQ(daemon->output.find("the user did not allow \"" + std::string(name) + "\""), std::string::npos)
            << daemon->output;
    }

    std::unique_ptr<DaemonProcess> daemon, cover;
    std::vector<std::unique_ptr<DaemonProcess>> peers;
    XSCREEN_WINDOW question = {"", 0, 0, 0, 0}, row = {"", 0, 0, 0, 0};
    PICTURE ready;
    int dimmedInk = 0, readyInk = -1;
};

} // namespace

TEST_P(ConsentClicks, OnlyADeliberateClickOnTheSeenQuestionAnswersIt)
{
    const ROW& r = std::get<0>(GetParam());
    switch (r.kind) {
    case STREAM_100:
    case STREAM_250:
    case STREAM_400: {
        // Clicks at the "Allow" spot every 100, 250 or 400 ms, into a window
        // of the user's under the middle: none answers, however late in the
        // question's life; one click after a pause does.
        ASSERT_FALSE(UsersWindow().id.empty());
        StreamWhileAsking("S1", r.kind == STREAM_100 ? 100 : r.kind == STREAM_250 ? 250 : 400);
        ASSERT_FALSE(XScreen_Find(x.display(), "Tavik Daemon").id.empty()) << "the question closed";
        ASSERT_TRUE(WaitForReady()) << daemon->output;
        Click(AllowX(), ButtonsY());
        EXPECT_TRUE(daemon->WaitFor("the user allowed \"S1\" (127.0.0.1)", STEP_MS)) << daemon->output;
        break;
    }
    case COVERED: {
        // The question came up on top and is ready; the user's window goes
        // over it and is kept above, and is closed 2 s later: a click
        // 150-300 ms after is in the question's moment again and answers
        // nothing; one after the moment does.
        Ask("Hidden");
        ASSERT_TRUE(WatchQuestion()) << daemon->output;
        ASSERT_TRUE(WaitForReady()) << daemon->output;
        XSCREEN_WINDOW users = UsersWindow();
        ASSERT_FALSE(users.id.empty());
        KeepAbove(x.display(), users.id);
        ASSERT_TRUE(WaitForDrawn(row, ready)) << "the user's window is over the question";
        std::this_thread::sleep_for(std::chrono::seconds(2));
        CloseUsersWindow();
        auto uncovered = std::chrono::steady_clock::now();
        std::this_thread::sleep_until(uncovered + std::chrono::milliseconds(200));
        Click(AllowX(), ButtonsY());
        EXPECT_LT(std::chrono::steady_clock::now() - uncovered, std::chrono::milliseconds(CONSENT_READY_MS));
        EXPECT_FALSE(daemon->WaitFor("the user ", 1000)) << "a click just after it was uncovered" << daemon->output;
        ASSERT_TRUE(WaitForReady()) << daemon->output;
        Click(AllowX(), ButtonsY());
        EXPECT_TRUE(daemon->WaitFor("the user allowed \"Hidden\" (127.0.0.1)", STEP_MS)) << daemon->output;
        break;
    }
    case COVERED_WHILE_HELD: {
        // The user presses the ready question's "Don't Allow" and holds it;
        // a window of the user's goes over the question meanwhile and is kept
        // above, the button is let go over it, and the window is closed: once
        // the question's moment passed again, a click on "Allow" answers it.
        // Before, the dimmed "Don't Allow" kept the pointer and took that
        // click.
        XSCREEN_WINDOW users = UsersWindow();
        ASSERT_FALSE(users.id.empty());
        Ask("HeldCovered");
        ASSERT_TRUE(WatchQuestion()) << daemon->output;
        ASSERT_TRUE(WaitForReady()) << daemon->output;
        x.Run("xdotool mousemove " + std::to_string(DontAllowX()) + " " + std::to_string(ButtonsY()) + " mousedown 1");
        KeepAbove(x.display(), users.id);
        ASSERT_TRUE(WaitForDrawn(row, ready)) << "the user's window is over the question";
        x.Run("xdotool mouseup 1");
        EXPECT_FALSE(daemon->WaitFor("the user ", 500)) << "a release over the user's window" << daemon->output;
        CloseUsersWindow();
        ASSERT_TRUE(WaitForReady()) << daemon->output;
        HeldClickOnAllow();
        EXPECT_TRUE(daemon->WaitFor("the user allowed \"HeldCovered\" (127.0.0.1)", 10000)) << daemon->output;
        break;
    }
    case EDGE_ESCAPE: {
        // A click 2 px inside the question's left edge is a click into it:
        // Escape then refuses.
        Ask("Edge");
        ASSERT_TRUE(WatchQuestion()) << daemon->output;
        ASSERT_TRUE(WaitForReady()) << daemon->output;
        Click(question.x + 2, question.y + question.height / 2);
        // A hand's Escape comes after the click gave the question the keyboard.
        ASSERT_TRUE(WaitForKeyboard(question.id)) << daemon->output;
        x.Run("xdotool key Escape");
        EXPECT_TRUE(daemon->WaitFor("the user did not allow \"Edge\" (127.0.0.1)", STEP_MS)) << daemon->output;
        break;
    }
    case NO_CLICK_AFTER_COVER: {
        // Over a window of the user's under the middle, "Probe" is refused;
        // clicks every 250 ms while "Clicker1" asks; then "Covered" asks
        // while the user's window has the keyboard, which is
        // raised over the question 0.3 s after it showed, kept above and
        // closed 1.3 s later: the question takes no click just after, and a
        // click once its moment passed answers it.
        XSCREEN_WINDOW users = UsersWindow();
        ASSERT_FALSE(users.id.empty());
        Ask("Probe");
        ASSERT_TRUE(WatchQuestion()) << daemon->output;
        ASSERT_TRUE(WaitForReady()) << daemon->output;
        Click(DontAllowX(), ButtonsY());
        ASSERT_TRUE(daemon->WaitFor("the user did not allow \"Probe\" (127.0.0.1)", STEP_MS)) << daemon->output;
        ASSERT_TRUE(WaitForWindow("Tavik Daemon", STEP_MS, false).id.empty());

        StreamWhileAsking("Clicker1", 250);
        if (!XScreen_Find(x.display(), "Tavik Daemon").id.empty()) {
            ASSERT_TRUE(WaitForReady()) << daemon->output;
            Click(DontAllowX(), ButtonsY());
            ASSERT_TRUE(daemon->WaitFor("the user did not allow \"Clicker1\"", STEP_MS)) << daemon->output;
        }
        peers.back()->Signal(SIGTERM);
        peers.back()->Wait();
        ASSERT_TRUE(WaitForWindow("Tavik Daemon", STEP_MS, false).id.empty());

        x.Run("xdotool windowfocus --sync " + users.id);
        Ask("Covered");
        ASSERT_TRUE(WatchQuestion()) << daemon->output;
        auto seen = std::chrono::steady_clock::now();
        std::this_thread::sleep_until(seen + std::chrono::milliseconds(300));
        KeepAbove(x.display(), users.id);
        std::this_thread::sleep_until(seen + std::chrono::milliseconds(1600));
        CloseUsersWindow();
        auto uncovered = std::chrono::steady_clock::now();
        std::this_thread::sleep_until(uncovered + std::chrono::milliseconds(300));
        Click(AllowX(), ButtonsY());
        EXPECT_FALSE(daemon->WaitFor("the user allowed \"Covered\"", 1000))
            << "a click just after it was uncovered" << daemon->output;
        ASSERT_TRUE(WaitForReady(10000)) << "its buttons were never ready" << daemon->output;
        HeldClickOnAllow();
        EXPECT_TRUE(daemon->WaitFor("the user allowed \"Covered\" (127.0.0.1)", 10000)) << daemon->output;
        break;
    }
    case HELD_CLICK: {
        // The user's window has the keyboard; the question is ready and the
        // user presses "Allow", holds it a moment as a hand does, and lets go:
        // the keyboard moves to the question between the press and the
        // release, and the click answers it all the same.
        XSCREEN_WINDOW users = UsersWindow();
        ASSERT_FALSE(users.id.empty());
        x.Run("xdotool windowfocus --sync " + users.id);
        Ask("Held");
        ASSERT_TRUE(WatchQuestion()) << daemon->output;
        ASSERT_TRUE(WaitForReady()) << daemon->output;
        HeldClickOnAllow();
        EXPECT_TRUE(daemon->WaitFor("the user allowed \"Held\" (127.0.0.1)", 10000)) << daemon->output;
        break;
    }
    case HELD_IN_SETTINGS: {
        // The settings window is open, so the question is drawn in it; a
        // window of the user's in a corner has the keyboard. The user presses
        // "Allow" once its moment passed and holds it: a window manager gives
        // the settings window the keyboard at the press, and the click
        // answers all the same.
        XSCREEN_WINDOW settings = OpenSettings(WaitForWindow("Tavik"));
        ASSERT_FALSE(settings.id.empty()) << daemon->output;
        ASSERT_TRUE(WaitForDrawn(settings));
        XSCREEN_WINDOW users = UsersWindow("200x80+0+0");
        ASSERT_FALSE(users.id.empty());
        x.Run("xdotool windowfocus --sync " + users.id);
        PICTURE before = Picture(settings);
        Ask("InSettings");
        ASSERT_TRUE(WaitForDrawn(settings, before)) << daemon->output;
        question = QuestionIn(settings);
        ASSERT_GT(question.width, 0) << "no question in the settings window";
        // Its moment began before it was seen drawn.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        HeldClickOnAllow("0.3");
        EXPECT_TRUE(daemon->WaitFor("the user allowed \"InSettings\" (127.0.0.1)", 10000)) << daemon->output;
        break;
    }
    }
}

INSTANTIATE_TEST_SUITE_P(Desktops, ConsentClicks,
                         testing::Combine(testing::ValuesIn(ROWS), testing::Values(false, true)),
                         [](const testing::TestParamInfo<std::tuple<ROW, bool>>& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "UnderOpenbox" : "Bare");
                         });
