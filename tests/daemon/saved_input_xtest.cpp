// The daemon headless on a display of the test's own, with a keyboard/mouse
// connection saved before addresses were kept: the device of that name is
// refused with a line that says how to allow it, the user's line is kept as
// saved, and doing what the line says lets the device move the pointer.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "host/prefs.h"
#include "tests/daemon/daemon_process.h"
#include "tests/daemon/x_screen.h"
#include "tests/link/hub_isolation.h"
#include "tests/support/xvfb.h"

namespace {

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace

TEST(DaemonSavedInput, AnOldKeyboardLineIsRefusedWithWhatToDoAndKeptAsSaved)
{
    LINK_REQUIRE_ISOLATION();
    XvfbServer x;
    if (x.display().empty()) GTEST_SKIP() << "Xvfb could not start";
    char name[] = "/tmp/tavik-daemon-input-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    const std::string config = name, prefs = config + "/tavik/tavik-daemon.prefs";
    std::filesystem::create_directories(config + "/tavik");
    const std::vector<std::string> env = {"DISPLAY=" + x.display(), "WAYLAND_DISPLAY=", "XDG_CONFIG_HOME=" + config,
                                          "TAVIK_MIDI=memory", "TAVIK_RESOURCES=" TAVIK_BUILD_RESOURCES};
    const std::string line = "<KBMOUSETARGET type=\"1\" local=\"Mouse and Keyboard\" host=\"Pad\" remote=\"Pad Keys\"";
    const std::string told =
        "add address=\"127.0.0.1\" at the end of its KBMOUSETARGET line (before \"/>\") in " + prefs;

    for (bool followed : {false, true}) {
        SCOPED_TRACE(followed ? "with the address the line asked for" : "the line as saved before addresses");
        const std::string saved = line + (followed ? " address=\"127.0.0.1\"" : "") + "/>\n";
        std::ofstream(prefs, std::ios::binary | std::ios::trunc) << Prefs_Format({{"Setup", PREF_TEXT, saved}});
        x.Run("xdotool mousemove 5 5");
        DaemonProcess daemon({TAVIK_DAEMON, "--headless"}, env);
        ASSERT_TRUE(daemon.WaitFor("\"Mouse and Keyboard\" added")) << daemon.output;
        DaemonProcess pad({TVPEER, "device", "--name", "Pad", "--bind", "Mouse and Keyboard", "--move", "100,200"}, {});
        if (!followed) {
            ASSERT_TRUE(daemon.WaitFor(told)) << daemon.output;
            EXPECT_NE(daemon.output.find("or connect it again in the settings window on a desktop"), std::string::npos);
            // The device asks again and again: it is refused each time, one line a minute.
            EXPECT_EQ(XScreen_PointerReaches(x.display(), "x:100 y:200", 3000), "x:5 y:5");
        } else {
            EXPECT_EQ(XScreen_PointerReaches(x.display(), "x:100 y:200", 60000), "x:100 y:200") << daemon.output;
            EXPECT_EQ(daemon.output.find("was refused"), std::string::npos) << daemon.output;
        }
        pad.Signal(SIGTERM);
        pad.Wait();
        daemon.Signal(SIGTERM);
        EXPECT_EQ(daemon.Wait(), 0) << daemon.output;
        // The user's line as it was saved; nothing taken for damaged.
        EXPECT_EQ(ReadAll(prefs), Prefs_Format({{"Setup", PREF_TEXT, saved}}));
        EXPECT_FALSE(std::filesystem::exists(prefs + ".bad")) << daemon.output;
        EXPECT_EQ(daemon.output.find("is kept as"), std::string::npos) << daemon.output;
    }
    std::filesystem::remove_all(config);
}
