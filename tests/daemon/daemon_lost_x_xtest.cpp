// The daemon on a desktop whose X server dies: before, Xlib (through GTK's
// handler) ended it at once with status 1, unsaved; now it says so and ends
// in order.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "host/prefs.h"
#include "tests/daemon/daemon_process.h"
#include "tests/link/hub_isolation.h"
#include "tests/support/xvfb.h"

TEST(DaemonLostX, ALostServerEndsTheDaemonInOrder)
{
    LINK_REQUIRE_ISOLATION();
    XvfbServer x;
    if (x.display().empty()) GTEST_SKIP() << "Xvfb could not start";
    char name[] = "/tmp/tavik-daemon-lost-x-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    std::string config = name, prefs = config + "/tavik/tavik-daemon.prefs";
    std::filesystem::create_directories(config + "/tavik");
    const std::string line = "<MIDITARGET type=\"1\" local=\"Daemon Input 0\" host=\"Pad\" remote=\"Port 1\"/>\n";
    std::ofstream(prefs, std::ios::binary) << Prefs_Format({{"Setup", PREF_TEXT, line}});
    // The existing ASan options are kept, and verify_asan_link_order=0 is added so ASan's check
    // that its runtime loads first does not trip over the LD_PRELOAD library.
    const char* asan = getenv("ASAN_OPTIONS");
    DaemonProcess daemon({TAVIK_DAEMON},
                         {"DISPLAY=" + x.display(), "WAYLAND_DISPLAY=", "XDG_CONFIG_HOME=" + config,
                          "TAVIK_MIDI=memory", "TAVIK_RESOURCES=" TAVIK_BUILD_RESOURCES, "LD_PRELOAD=" TAVIK_KEEP_MESA,
                          std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":verify_asan_link_order=0"});
    // Waiting for the "Mouse and Keyboard" port ensures the daemon is using the display before the
    // display is taken away.
    ASSERT_TRUE(daemon.WaitFor("\"Mouse and Keyboard\" added")) << daemon.output;
    // With the file removed, the comparison below passes only if the daemon writes it again while
    // ending.
    std::filesystem::remove(prefs);
    x.Kill();
    // Wait gives 128 plus the signal number for a death by signal, and -1 if the daemon is still
    // running after 30 s, so 0 means a normal exit.
    EXPECT_EQ(daemon.Wait(), 0) << daemon.output;
    EXPECT_NE(daemon.output.find("Tavik Daemon: the X server went away; ending"), std::string::npos) << daemon.output;
    std::ifstream in(prefs, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()),
              Prefs_Format({{"Setup", PREF_TEXT, line}}));
    // This is reached only if every ASSERT above passed, since a failed ASSERT returns from the
    // test.
    std::filesystem::remove_all(config);
}
