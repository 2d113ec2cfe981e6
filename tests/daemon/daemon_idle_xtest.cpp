// The daemon program on a desktop of its own (Xvfb, no StatusNotifier host,
// so the status item is the small "Tavik" window), idle: its main thread
// sleeps while no window of its own is on screen, and keeps the frame pace
// while one is. The wake-ups are counted from the kernel's record of the
// thread's context switches.
#include <fstream>
#include <sstream>

#include "tests/daemon/daemon_desktop.h"

namespace {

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

// The desktop checks' fixture: an X server and a configuration folder of its own.
class DaemonIdle : public DaemonDesktop {};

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
