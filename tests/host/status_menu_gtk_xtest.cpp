// The desktop status menu on the private X server: without a StatusNotifier
// host it is a small window whose buttons call back.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "host/pump.h"
#include "host/status_menu.h"

namespace {
long g_command = -1;
WINDOW* g_window = reinterpret_cast<WINDOW*>(1);
long Callback(WINDOW* window, int message, long a, long, long)
{
    if (message == 0xE) {
        g_command = a;
        g_window = window;
    }
    return 0;
}
} // namespace

TEST(GtkStatusMenu, TheFallbackWindowCallsBack)
{
    setenv("GSETTINGS_BACKEND", "memory", 1);
    unsetenv("DBUS_SESSION_BUS_ADDRESS"); // no notifier host: the fallback window
    HostStatusMenu_SetBackend(HostStatusMenu_Gtk());
    MENU entries[] = {{"Setup Tavik Daemon", 0, 100}, {"Quit", 0, 101}};
    Mac_SetStatusMenu(Callback, entries, 2, "status");
    HostPump_Reset();
    for (int i = 0; i < 10; i++) Mac_PumpEvents(); // shows the window and applies the entries
    std::string display = getenv("DISPLAY");
    // Tab to the second button and press it.
    std::thread press([display] {
        system(("DISPLAY=" + display +
                " timeout 10 xdotool search --sync --onlyvisible --name '^Tavik$' windowfocus --sync"
                " key Tab key Tab key space >/dev/null 2>&1")
                   .c_str());
    });
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (g_command < 0 && std::chrono::steady_clock::now() < end) Mac_PumpEvents();
    press.join();
    EXPECT_TRUE(g_command == 100 || g_command == 101) << g_command;
    EXPECT_EQ(g_window, nullptr);
    Mac_SetStatusMenu(nullptr, nullptr, 0, nullptr);
    HostStatusMenu_SetBackend(nullptr);
    HostPump_Reset();
}
