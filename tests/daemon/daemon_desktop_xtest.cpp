// The daemon program on a desktop of its own (Xvfb, no StatusNotifier host,
// so the status item is the small "Tavik" window), driven with xdotool. The
// screenshots of each step are written into the test's build folder for a
// person to look at.
#include <map>

#include "daemon/input_consent.h"
#include "host/window_frame.h"
#include "tests/daemon/daemon_desktop.h"

TEST_F(DaemonDesktop, SetupWindowDialogsFrameAndQuit)
{
    std::filesystem::create_directories(TAVIK_SHOTS);
    // A saved connection, so that the port list shows a row.
    const std::string line = "<MIDITARGET type=\"1\" local=\"Daemon Input 0\" host=\"Pad\" remote=\"Port 1\"/>\n";
    SaveSetup(line);
    DaemonProcess daemon({TAVIK_DAEMON}, Env());
    ASSERT_TRUE(daemon.WaitFor("\"Daemon Input 7\" added")) << daemon.output;
    // With an X display the keyboard and mouse are shared too.
    EXPECT_TRUE(daemon.WaitFor("\"Mouse and Keyboard\" added")) << daemon.output;
    XSCREEN_WINDOW status = WaitForWindow("Tavik");
    ASSERT_FALSE(status.id.empty()) << daemon.output;

    // "Setup Tavik Daemon" (the first button) opens the settings window.
    XSCREEN_WINDOW settings = OpenSettings(status);
    ASSERT_FALSE(settings.id.empty()) << daemon.output;
    EXPECT_TRUE(WaitForRow(settings, ADD_X - 20, ADD_Y, 40)) << "its buttons";
    EXPECT_TRUE(WaitForDrawn(settings));
    Shot("1-settings.png");

    // "Add" opens the port picker over it (its roots show where the list is empty).
    EXPECT_TRUE(ClickForRow(settings, ADD_X, ADD_Y, 1, MIDI_OUT_X + 12, MIDI_OUT_Y, 140));
    Shot("2-picker.png");
    // Its "Cancel" closes it again (while it is open, "Close" is out of
    // reach); then "Close" saves the frame and closes the window.
    EXPECT_TRUE(ClickForRow(settings, CANCEL_X, CANCEL_Y, 1, MIDI_OUT_X + 12, MIDI_OUT_Y, 140, false));
    Shot("3-picker-closed.png");
    Click(settings.x + 48, settings.y + 334);
    EXPECT_TRUE(WaitForWindow("Tavik Daemon 5.8.0", STEP_MS, false).id.empty());
    // Opening it again puts it where it was.
    XSCREEN_WINDOW again = OpenSettings(status);
    ASSERT_FALSE(again.id.empty());
    EXPECT_EQ(again.x, settings.x);
    EXPECT_EQ(again.y, settings.y);
    EXPECT_EQ(again.width, settings.width);
    EXPECT_EQ(again.height, settings.height);

    // "Quit" (the second button) ends the program in order, the settings
    // window still open.
    Click(status.x + status.width / 2, status.y + 62);
    EXPECT_EQ(daemon.Wait(STEP_MS), 0) << daemon.output;
    std::vector<PREF_ENTRY> entries;
    std::string path = config + "/tavik/tavik-daemon.prefs";
    FILE* f = fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::string bytes;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
    fclose(f);
    ASSERT_TRUE(Prefs_Parse(bytes.data(), bytes.size(), &entries));
    bool frame = false, setup = false;
    for (const PREF_ENTRY& e : entries) {
        frame |= e.key == "WindowV2" && e.value.size() == sizeof(WINDOWFRAME);
        setup |= e.key == "Setup" && e.value == line;
    }
    EXPECT_TRUE(frame);
    EXPECT_TRUE(setup);
}

namespace {

std::string ReadFile(const std::string& path)
{
    std::string bytes;
    if (FILE* f = fopen(path.c_str(), "rb")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
        fclose(f);
    }
    return bytes;
}

} // namespace

// A device on the network ("tvpeer device --name Pad"); Setup, Add, a double
// click on "Daemon Input 0" (a single click only selects it), the device and
// its port in the connect dialog, "Connect"; the row is saved at once and is
// back after Quit and a new start.
TEST_F(DaemonDesktop, ConnectAPortToADeviceAndFindItAgainAfterARestart)
{
    std::filesystem::create_directories(TAVIK_SHOTS);
    DaemonProcess pad({TVPEER, "device", "--name", "Pad"}, {});
    const std::string prefs = config + "/tavik/tavik-daemon.prefs";
    const std::string saved = "local=\"Daemon Input 0\" host=\"Pad\" remote=\"Pad Port\"";
    for (int run = 0; run < 2; run++) {
        DaemonProcess daemon({TAVIK_DAEMON}, Env());
        ASSERT_TRUE(daemon.WaitFor("\"Mouse and Keyboard\" added", STEP_MS)) << daemon.output;
        ASSERT_TRUE(daemon.WaitFor("peer \"Pad\" found", STEP_MS)) << daemon.output;
        XSCREEN_WINDOW status = WaitForWindow("Tavik");
        ASSERT_FALSE(status.id.empty()) << daemon.output;
        XSCREEN_WINDOW settings = OpenSettings(status);
        ASSERT_FALSE(settings.id.empty()) << daemon.output;
        EXPECT_TRUE(WaitForDrawn(settings));
        if (run == 1) {
            // The saved connection is the port list's row again.
            Shot("connect-3-restarted.png");
            EXPECT_NE(ReadFile(prefs).find(saved), std::string::npos) << ReadFile(prefs);
            Click(status.x + status.width / 2, status.y + 62);
            EXPECT_EQ(daemon.Wait(STEP_MS), 0) << daemon.output;
            break;
        }
        // The picker's roots, where the settings window's list is empty;
        // "Daemon MIDI Out" opened; "Daemon Input 0" selected (for the
        // picture) and opened: the connect dialog has no row where it was.
        ASSERT_TRUE(WaitForRow(settings, ADD_X - 20, ADD_Y, 40)) << "the settings window's buttons";
        ASSERT_TRUE(ClickForRow(settings, ADD_X, ADD_Y, 1, MIDI_OUT_X + 12, MIDI_OUT_Y, 140)) << "the picker";
        ASSERT_TRUE(ClickForRow(settings, MIDI_OUT_X, MIDI_OUT_Y, 1, INPUT0_X - 50, INPUT0_Y, 140)) << "its ports";
        ClickAndWait(settings, INPUT0_X, INPUT0_Y, 1, 5000);
        Shot("connect-0-picker-selected.png");
        ASSERT_TRUE(ClickForRow(settings, INPUT0_X, INPUT0_Y, 2, INPUT0_X - 50, INPUT0_Y, 140, false))
            << "the connect dialog";
        // The dialog lists the device once its timer asked the peers, and
        // the device's port under it once the device answered; it builds its
        // tree again on every tick. Until the binding is saved: open the
        // device when its port is not shown, select the port, "Connect".
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(STEP_MS);
        bool written = false;
        while (!written && std::chrono::steady_clock::now() < end) {
            if (!RowShown(settings, PEER_PORT_X - 40, PEER_PORT_Y, 200)) {
                if (RowShown(settings, PEER_X + 20, PEER_Y, 200))
                    ClickAndWait(settings, PEER_X, PEER_Y, 1, 3000);
                else
                    std::this_thread::sleep_for(std::chrono::milliseconds(250));
                continue;
            }
            ClickAndWait(settings, PEER_PORT_X, PEER_PORT_Y, 1, 3000);
            Shot("connect-1-dialog.png");
            Click(settings.x + CONNECT_X, settings.y + CONNECT_Y);
            // Saved with the binding, before any quit.
            auto saving = std::chrono::steady_clock::now() + std::chrono::milliseconds(5000);
            while (!written && std::chrono::steady_clock::now() < saving) {
                written = ReadFile(prefs).find(saved) != std::string::npos;
                if (!written) std::this_thread::sleep_for(std::chrono::milliseconds(200));
            }
        }
        EXPECT_TRUE(written) << ReadFile(prefs) << daemon.output;
        EXPECT_TRUE(WaitForDrawn(settings));
        Shot("connect-2-row.png");
        Click(status.x + status.width / 2, status.y + 62);
        EXPECT_EQ(daemon.Wait(STEP_MS), 0) << daemon.output;
        EXPECT_NE(ReadFile(prefs).find(saved), std::string::npos) << ReadFile(prefs);
    }
    pad.Signal(SIGTERM);
    pad.Wait();
}

namespace {

// The x of each one-pixel line across a row of a picture (a pixel unlike both
// its neighbours), from x to width - x.
std::vector<int> Lines(const std::vector<unsigned long>& row, int x)
{
    std::vector<int> out;
    for (int i = std::max(1, x); i + 1 < int(row.size()) - x + 1; i++)
        if (row[size_t(i)] != row[size_t(i - 1)] && row[size_t(i)] != row[size_t(i + 1)]) out.push_back(i);
    return out;
}

} // namespace

// The port list's three columns fill it: "Remote Port" reaches the list's
// right border, where an empty column stood, and widens with the window. A
// device's row ("Studio Pad", its port "Studio Pad Port") draws its remote
// port's text past where that column used to end.
TEST_F(DaemonDesktop, TheRemotePortColumnFillsThePortList)
{
    std::filesystem::create_directories(TAVIK_SHOTS);
    DaemonProcess pad({TVPEER, "device", "--name", "Studio Pad"}, {});
    SaveSetup("<MIDITARGET type=\"1\" local=\"Daemon Input 0\" host=\"Studio Pad\" remote=\"Studio Pad Port\"/>\n");
    DaemonProcess daemon({TAVIK_DAEMON}, Env());
    ASSERT_TRUE(daemon.WaitFor("peer \"Studio Pad\" found", STEP_MS)) << daemon.output;
    XSCREEN_WINDOW status = WaitForWindow("Tavik");
    ASSERT_FALSE(status.id.empty()) << daemon.output;
    XSCREEN_WINDOW settings = OpenSettings(status);
    ASSERT_FALSE(settings.id.empty()) << daemon.output;
    // The row's text past x 512, where the old column ended (at 508).
    EXPECT_TRUE(WaitForRow(settings, 512, LIST_ROW_Y, 60)) << "the remote port's text";
    EXPECT_TRUE(WaitForDrawn(settings));
    Shot("columns-1-default.png");
    // Below the row: the list's left border, the two columns' separators, the
    // right border; no separator of a fourth column.
    for (int width : {settings.width, settings.width + 200}) {
        SCOPED_TRACE(width);
        if (width != settings.width) {
            PICTURE before = Picture(settings);
            x.Run("xdotool windowsize " + settings.id + " " + std::to_string(width) + " " +
                  std::to_string(settings.height));
            XSCREEN_WINDOW wider = WaitForWindow("Tavik Daemon 5.8.0");
            auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(STEP_MS);
            while (wider.width != width && std::chrono::steady_clock::now() < end) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                wider = WaitForWindow("Tavik Daemon 5.8.0");
            }
            ASSERT_EQ(wider.width, width);
            EXPECT_TRUE(WaitForDrawn(wider, before));
            Shot("columns-2-wider.png");
        }
        std::vector<int> lines =
            Lines(XScreen_Pixels(x.display(), settings.x, settings.y + LIST_EMPTY_Y, width, 1), 12);
        ASSERT_EQ(lines.size(), 4u) << ::testing::PrintToString(lines);
        EXPECT_EQ(lines[1] - lines[0], 180);
        EXPECT_EQ(lines[2] - lines[1], 110);
        EXPECT_EQ(lines[3], width - 19);
    }
    Click(status.x + status.width / 2, status.y + 62);
    EXPECT_EQ(daemon.Wait(STEP_MS), 0) << daemon.output;
    pad.Signal(SIGTERM);
    pad.Wait();
}

namespace {

// How much of a picture is one colour: the share of its most frequent pixel.
double CommonestShare(const std::vector<unsigned long>& picture)
{
    std::map<unsigned long, size_t> counts;
    size_t most = 0;
    for (unsigned long pixel : picture) most = std::max(most, ++counts[pixel]);
    return picture.empty() ? 1.0 : double(most) / double(picture.size());
}

// Whether a row of the picture (width pixels a row) holds more than one colour.
bool RowHasMarks(const std::vector<unsigned long>& picture, int width, int row)
{
    for (int x = 1; x < width; x++)
        if (picture[size_t(row * width + x)] != picture[size_t(row * width)]) return true;
    return false;
}

} // namespace

// A device asks for the keyboard and mouse while the settings window is
// open: the question is drawn whole in front of that window, so the user
// reads what they allow. Before, the alert stayed black over it.
TEST_F(DaemonDesktop, TheConsentQuestionIsDrawnInFrontOfTheSettingsWindow)
{
    std::filesystem::create_directories(TAVIK_SHOTS);
    x.Run("xdotool mousemove 5 5");
    DaemonProcess daemon({TAVIK_DAEMON}, Env());
    ASSERT_TRUE(daemon.WaitFor("\"Mouse and Keyboard\" added", STEP_MS)) << daemon.output;
    XSCREEN_WINDOW status = WaitForWindow("Tavik");
    ASSERT_FALSE(status.id.empty()) << daemon.output;
    ASSERT_TRUE(WaitForDrawn(status));
    Click(status.x + status.width / 2, status.y + 25);
    XSCREEN_WINDOW settings = WaitForWindow("Tavik Daemon 5.8.0", STEP_MS);
    ASSERT_FALSE(settings.id.empty()) << daemon.output;
    ASSERT_TRUE(WaitForDrawn(settings));

    PICTURE before = Picture(settings);
    DaemonProcess pad({TVPEER, "device", "--name", "Mouse", "--bind", "Mouse and Keyboard", "--move", "300,300"}, {});
    ASSERT_TRUE(WaitForDrawn(settings, before)) << "the question shows over the settings window" << daemon.output;
    Shot("consent-over-settings.png");
    XSCREEN_WINDOW alert = QuestionIn(settings);
    ASSERT_GT(alert.width, 0) << "no question in the settings window";
    EXPECT_GE(alert.width, 280);
    EXPECT_GE(alert.height, 120);
    // The frame holds its text: not one colour (black), and the message's
    // lines and the buttons' titles leave marks in most of its rows.
    PICTURE picture = Picture(alert);
    ASSERT_EQ(picture.size(), size_t(alert.width) * size_t(alert.height));
    EXPECT_LT(CommonestShare(picture), 0.9);
    size_t black = size_t(std::count(picture.begin(), picture.end(), 0ul));
    EXPECT_LT(black, picture.size() / 10) << "black pixels";
    int marked = 0;
    for (int row = alert.height / 4; row < alert.height; row++) marked += RowHasMarks(picture, alert.width, row);
    EXPECT_GT(marked, alert.height / 4) << "rows with text";
    // No window of its own that another could cover.
    EXPECT_TRUE(XScreen_Find(x.display(), "Tavik Daemon").id.empty());

    // "Don't Allow" (the right half of the button row) answers it.
    Click(alert.x + alert.width * 3 / 4, alert.y + alert.height - 22);
    EXPECT_TRUE(daemon.WaitFor("the user did not allow \"Mouse\"", STEP_MS))
        << alert.x << "," << alert.y << " " << alert.width << "x" << alert.height << daemon.output;
    EXPECT_EQ(XScreen_PointerAt(x.display()).find("x:300 y:300"), std::string::npos);
    pad.Signal(SIGTERM);
    pad.Wait();
    Click(status.x + status.width / 2, status.y + 62);
    EXPECT_EQ(daemon.Wait(STEP_MS), 0) << daemon.output;
}

// The daemon is told to quit while its keyboard and mouse question waits:
// the log says nobody answered, not that the user refused.
TEST_F(DaemonDesktop, AQuestionOpenAtQuitIsLoggedAsUnanswered)
{
    DaemonProcess daemon({TAVIK_DAEMON}, Env());
    ASSERT_TRUE(daemon.WaitFor("\"Mouse and Keyboard\" added", STEP_MS)) << daemon.output;
    DaemonProcess pad({TVPEER, "device", "--name", "Mouse", "--bind", "Mouse and Keyboard"}, {});
    ASSERT_FALSE(WaitForWindow("Tavik Daemon", STEP_MS).id.empty()) << daemon.output;
    daemon.Signal(SIGTERM);
    EXPECT_EQ(daemon.Wait(STEP_MS), 0) << daemon.output;
    EXPECT_NE(daemon.output.find("the question whether \"Mouse\" (127.0.0.1) may control this computer's mouse and "
                                 "keyboard was left unanswered\n"),
              std::string::npos)
        << daemon.output;
    EXPECT_EQ(daemon.output.find("the user did not allow"), std::string::npos) << daemon.output;
    pad.Signal(SIGTERM);
    pad.Wait();
}

// A device asks for the keyboard and mouse and goes before anyone answered:
// its question closes by itself and the log says nobody answered it. The
// same device back later is asked about again.
TEST_F(DaemonDesktop, AQuestionWhosePeerLeftClosesAndIsLoggedAsUnanswered)
{
    DaemonProcess daemon({TAVIK_DAEMON}, Env());
    ASSERT_TRUE(daemon.WaitFor("\"Mouse and Keyboard\" added", STEP_MS)) << daemon.output;
    const std::string unanswered = "the question whether \"Mouse\" (127.0.0.1) may control this computer's mouse "
                                   "and keyboard was left unanswered\n";
    {
        DaemonProcess pad({TVPEER, "device", "--name", "Mouse", "--bind", "Mouse and Keyboard"}, {});
        ASSERT_FALSE(WaitForWindow("Tavik Daemon", STEP_MS).id.empty()) << daemon.output;
        pad.Signal(SIGTERM);
        pad.Wait();
    }
    // The hub drops a silent device after a few seconds.
    EXPECT_TRUE(daemon.WaitFor(unanswered, STEP_MS)) << daemon.output;
    EXPECT_TRUE(WaitForWindow("Tavik Daemon", STEP_MS, false).id.empty()) << "the question is still open";
    EXPECT_EQ(daemon.output.find("the user "), std::string::npos) << daemon.output;

    DaemonProcess again({TVPEER, "device", "--name", "Mouse", "--bind", "Mouse and Keyboard"}, {});
    EXPECT_FALSE(WaitForWindow("Tavik Daemon", STEP_MS).id.empty()) << "asked again" << daemon.output;
    daemon.Signal(SIGTERM);
    EXPECT_EQ(daemon.Wait(STEP_MS), 0) << daemon.output;
    size_t first = daemon.output.find(unanswered);
    EXPECT_NE(daemon.output.find(unanswered, first + 1), std::string::npos) << "at quit" << daemon.output;
    again.Signal(SIGTERM);
    again.Wait();
}

// A device chooses when its question appears, possibly under a click the
// user meant for something else: a click on "Allow" in the question's first
// moment does nothing, and its buttons look not ready until then; the same
// click later allows the device. The moment counts from when the question is
// on the screen, bare on X and under a window manager: before, it counted
// from its first drawing, and under openbox a click 626 ms after it became
// visible allowed.
class QuestionMoment : public DaemonDesktop, public testing::WithParamInterface<bool> {};

TEST_P(QuestionMoment, AClickInTheQuestionsFirstMomentDoesNotAnswerIt)
{
    if (GetParam()) ASSERT_TRUE(UnderOpenbox()) << "openbox did not start";
    std::filesystem::create_directories(TAVIK_SHOTS);
    x.Run("xdotool mousemove 5 5");
    DaemonProcess daemon({TAVIK_DAEMON}, Env());
    ASSERT_TRUE(daemon.WaitFor("\"Mouse and Keyboard\" added", STEP_MS)) << daemon.output;
    ASSERT_TRUE(WaitForDrawn(WaitForWindow("Tavik"))) << daemon.output;

    DaemonProcess pad({TVPEER, "device", "--name", "Mouse", "--bind", "Mouse and Keyboard", "--move", "300,300"}, {});
    QUESTION_SEEN seen = WatchQuestionAppear(x.display(), STEP_MS);
    ASSERT_FALSE(seen.window.id.empty()) << daemon.output;
    const XSCREEN_WINDOW& question = seen.window;
    const int allowX = question.x + question.width / 4,
              buttonY = question.y + question.height - QUESTION_BUTTONS_FROM_BOTTOM;
    XSCREEN_WINDOW allow = {"", question.x + 12, buttonY - 6, question.width / 2 - 24, 12};
    PICTURE early = Picture(allow);
    Click(allowX, buttonY);
    auto clicked = std::chrono::steady_clock::now();
    Shot(GetParam() ? "consent-first-moment-openbox.png" : "consent-first-moment.png");
    // Only a click well inside the moment tells anything.
    if (!seen.timed || clicked - seen.before > std::chrono::milliseconds(CONSENT_MOMENT_CHECKED_MS))
        GTEST_SKIP() << "too slow to click within the first moment: "
                     << (seen.timed
                             ? std::chrono::duration_cast<std::chrono::milliseconds>(clicked - seen.before).count()
                             : -1)
                     << " ms";
    // A click late in the moment: it counts when it came less than 0.7 s
    // after the question was last seen not shown.
    XScreenClicker clicker(x.display());
    std::this_thread::sleep_until(seen.before + std::chrono::milliseconds(CONSENT_MOMENT_LATE_MS));
    ASSERT_TRUE(clicker.Click(allowX, buttonY));
    bool lateInMoment = std::chrono::steady_clock::now() - seen.before < std::chrono::milliseconds(CONSENT_READY_MS);

    bool answered = daemon.WaitFor("the user ", 1500);
    ASSERT_FALSE(answered && lateInMoment) << "a click late in the first moment answered" << daemon.output;
    if (answered) GTEST_SKIP() << "too slow to click late within the first moment";
    EXPECT_FALSE(XScreen_Find(x.display(), "Tavik Daemon").id.empty()) << "the question is still open";
    // Its buttons change once they are ready.
    EXPECT_TRUE(WaitForDrawn(allow, early)) << "the buttons looked the same before";
    Shot(GetParam() ? "consent-ready-openbox.png" : "consent-ready.png");
    Click(allowX, buttonY);
    EXPECT_TRUE(daemon.WaitFor("the user allowed \"Mouse\" (127.0.0.1)", STEP_MS)) << daemon.output;
    EXPECT_EQ(XScreen_PointerReaches(x.display(), "x:300 y:300", STEP_MS), "x:300 y:300");
    pad.Signal(SIGTERM);
    pad.Wait();
    daemon.Signal(SIGTERM);
    EXPECT_EQ(daemon.Wait(STEP_MS), 0) << daemon.output;
}

INSTANTIATE_TEST_SUITE_P(Desktops, QuestionMoment, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "UnderOpenbox" : "Bare");
                         });
