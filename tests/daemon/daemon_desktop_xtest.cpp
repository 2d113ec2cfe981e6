// The daemon program on a desktop of its own (Xvfb, no StatusNotifier host,
// so the status item is the small "Tavik" window), driven with xdotool. The
// screenshots of each step are written into the test's build folder for a
// person to look at.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "host/prefs.h"
#include "host/window_frame.h"
#include "tests/daemon/daemon_process.h"
#include "tests/daemon/x_screen.h"
#include "tests/link/hub_isolation.h"
#include "tests/support/xvfb.h"

namespace {

constexpr int CANCEL_X = 52, CANCEL_Y = 292;

class DaemonDesktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        LINK_REQUIRE_ISOLATION();
        if (x.display().empty()) GTEST_SKIP() << "Xvfb could not start";
        char name[] = "/tmp/tavik-daemon-x-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        config = name;
    }
    void TearDown() override
    {
        if (!config.empty()) std::filesystem::remove_all(config);
    }
    std::vector<std::string> Env() const
    {
        return {"DISPLAY=" + x.display(), "WAYLAND_DISPLAY=", "XDG_CONFIG_HOME=" + config, "TAVIK_MIDI=memory",
                "TAVIK_RESOURCES=" TAVIK_BUILD_RESOURCES};
    }
    // Waits up to ms for the named window; its id is empty when it did not come.
    XSCREEN_WINDOW WaitForWindow(const std::string& name, int ms = 60000, bool present = true) const
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            XSCREEN_WINDOW w = XScreen_Find(x.display(), name);
            if (w.id.empty() != present || std::chrono::steady_clock::now() > end) return w;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    void Click(int px, int py, int clicks = 1) const
    {
        x.Run("xdotool mousemove " + std::to_string(px) + " " + std::to_string(py) + " click --repeat " +
              std::to_string(clicks) + " --delay 120 1");
    }
    void Shot(const char* name) const
    {
        EXPECT_TRUE(XScreen_Shot(x.display(), std::string(TAVIK_SHOTS) + "/" + name)) << name;
    }
    static void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

    XvfbServer x;
    std::string config;
};

} // namespace

TEST_F(DaemonDesktop, SetupWindowDialogsFrameAndQuit)
{
    std::filesystem::create_directories(TAVIK_SHOTS);
    // A saved connection, so that the port list shows a row.
    const std::string line = "<MIDITARGET type=\"1\" local=\"Daemon Input 0\" host=\"Pad\" remote=\"Port 1\"/>\n";
    std::filesystem::create_directories(config + "/tavik");
    {
        FILE* f = fopen((config + "/tavik/tavik-daemon.prefs").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::string bytes = Prefs_Format({{"Setup", PREF_TEXT, line}});
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
    }
    DaemonProcess daemon({TAVIK_DAEMON}, Env());
    ASSERT_TRUE(daemon.WaitFor("\"Daemon Input 7\" added")) << daemon.output;
    // With an X display the keyboard and mouse are shared too.
    EXPECT_TRUE(daemon.WaitFor("\"Mouse and Keyboard\" added")) << daemon.output;
    XSCREEN_WINDOW status = WaitForWindow("Tavik");
    ASSERT_FALSE(status.id.empty()) << daemon.output;

    // "Setup Tavik Daemon" (the first button) opens the settings window.
    XSCREEN_WINDOW settings;
    for (int i = 0; i < 10 && settings.id.empty(); i++) {
        Click(status.x + status.width / 2, status.y + 25);
        settings = WaitForWindow("Tavik Daemon 5.8.0", 1500);
    }
    ASSERT_FALSE(settings.id.empty()) << daemon.output;
    Pause(2500); // drawn, and the list refreshed by its first timer
    Shot("1-settings.png");

    // "Add" opens the port picker over it.
    Click(settings.x + 57, settings.y + 292);
    Pause(1500);
    Shot("2-picker.png");
    // Its "Cancel" closes it again (while it is open, "Close" is out of
    // reach); then "Close" saves the frame and closes the window. Clicks
    // are repeated while the program is slow to take them.
    bool closed = false;
    for (int i = 0; i < 10 && !closed; i++) {
        Click(settings.x + CANCEL_X, settings.y + CANCEL_Y);
        Pause(600);
        if (i == 0) Shot("3-picker-closed.png");
        Click(settings.x + 48, settings.y + 334);
        closed = WaitForWindow("Tavik Daemon 5.8.0", 1500, false).id.empty();
    }
    EXPECT_TRUE(closed);
    // Opening it again puts it where it was.
    XSCREEN_WINDOW again;
    for (int i = 0; i < 10 && again.id.empty(); i++) {
        Click(status.x + status.width / 2, status.y + 25);
        again = WaitForWindow("Tavik Daemon 5.8.0", 1500);
    }
    ASSERT_FALSE(again.id.empty());
    EXPECT_EQ(again.x, settings.x);
    EXPECT_EQ(again.y, settings.y);
    EXPECT_EQ(again.width, settings.width);
    EXPECT_EQ(again.height, settings.height);

    // "Quit" (the second button) ends the program in order, the settings
    // window still open.
    Click(status.x + status.width / 2, status.y + 62);
    EXPECT_EQ(daemon.Wait(), 0) << daemon.output;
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
