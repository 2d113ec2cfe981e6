// The daemon program on a desktop of its own (Xvfb, no StatusNotifier host,
// so the status item is the small "Tavik" window), idle: its main thread
// sleeps while no window of its own is on screen, and keeps the frame pace
// while one is. The wake-ups are counted from the kernel's record of the
// thread's context switches.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/daemon/daemon_process.h"
#include "tests/daemon/x_screen.h"
#include "tests/link/hub_isolation.h"
#include "tests/support/xvfb.h"

namespace {

constexpr int STEP_MS = 60000;

// The main thread's context switches so far, voluntary and not.
long MainSwitches(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/status");
    long total = 0;
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
            total += std::stol(line.substr(line.find(':') + 1));
    return total;
}

// The main thread's wake-ups per second over seconds.
double MainWakeups(pid_t pid, int seconds)
{
    long before = MainSwitches(pid);
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    return double(MainSwitches(pid) - before) / seconds;
}

class DaemonIdle : public ::testing::Test {
protected:
    void SetUp() override
    {
        LINK_REQUIRE_ISOLATION();
        if (x.display().empty()) GTEST_SKIP() << "Xvfb could not start";
        char name[] = "/tmp/tavik-daemon-idle-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        config = name;
    }
    void TearDown() override
    {
        if (!config.empty()) std::filesystem::remove_all(config);
    }
    std::vector<std::string> Env() const
    {
        const char* asan = getenv("ASAN_OPTIONS");
        return {"DISPLAY=" + x.display(),
                "WAYLAND_DISPLAY=",
                "XDG_CONFIG_HOME=" + config,
                "TAVIK_MIDI=memory",
                "TAVIK_RESOURCES=" TAVIK_BUILD_RESOURCES,
                "LD_PRELOAD=" TAVIK_KEEP_MESA,
                std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":verify_asan_link_order=0"};
    }
    // Waits for the named window; its id is empty when it did not come.
    XSCREEN_WINDOW WaitForWindow(const std::string& name) const
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(STEP_MS);
        for (;;) {
            XSCREEN_WINDOW w = XScreen_Find(x.display(), name);
            if (!w.id.empty() || std::chrono::steady_clock::now() > end) return w;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    // Waits until the window shows a picture that holds still between two looks.
    bool WaitForDrawn(const XSCREEN_WINDOW& w) const
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(STEP_MS);
        std::vector<unsigned long> last;
        while (std::chrono::steady_clock::now() < end) {
            std::vector<unsigned long> now = XScreen_Pixels(x.display(), w.x, w.y, w.width, w.height);
            if (!now.empty() && now == last) return true;
            last = std::move(now);
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
        return false;
    }

    XvfbServer x;
    std::string config;
};

} // namespace

// Far above the goal (a few a second) and far below the frame pace (60), so
// that a loaded machine changes neither side.
constexpr double IDLE_MOST = 30;
constexpr double SHOWN_LEAST = 20;

TEST_F(DaemonIdle, SleepsWithNoWindowShownAndKeepsTheFramePaceWithOne)
{
    DaemonProcess daemon({TAVIK_DAEMON}, Env());
    ASSERT_TRUE(daemon.WaitFor("\"Mouse and Keyboard\" added", STEP_MS)) << daemon.output;
    XSCREEN_WINDOW status = WaitForWindow("Tavik");
    ASSERT_FALSE(status.id.empty()) << daemon.output;
    ASSERT_TRUE(WaitForDrawn(status));

    double idle = MainWakeups(daemon.pid, 4);
    EXPECT_LT(idle, IDLE_MOST);

    // "Setup Tavik Daemon" (the status window's first button) reaches the
    // sleeping main thread through GLib, and the settings window it opens
    // is drawn on the frame grid.
    x.Run("xdotool mousemove " + std::to_string(status.x + status.width / 2) + " " + std::to_string(status.y + 25) +
          " click 1");
    XSCREEN_WINDOW settings = WaitForWindow("Tavik Daemon 5.8.0");
    ASSERT_FALSE(settings.id.empty()) << daemon.output;
    ASSERT_TRUE(WaitForDrawn(settings));
    double shown = MainWakeups(daemon.pid, 2);
    EXPECT_GT(shown, SHOWN_LEAST);
    RecordProperty("idle_wakeups_per_second", std::to_string(idle));
    RecordProperty("shown_wakeups_per_second", std::to_string(shown));
    printf("main thread: %.1f wake-ups/s idle, %.1f with the settings window shown\n", idle, shown);

    daemon.Signal(SIGTERM);
    EXPECT_EQ(daemon.Wait(STEP_MS), 0) << daemon.output;
}
