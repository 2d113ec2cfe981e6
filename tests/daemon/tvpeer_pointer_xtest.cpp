// Keyboard and mouse over the device link, with the real tools: a hub sharing
// "Mouse and Keyboard" ("tvpeer hub --daemon-ports") on a display of the
// test's own, and a device ("tvpeer device --bind ... --move X,Y") that moves
// the pointer there, but only when the hub allows that device's input.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "tests/daemon/daemon_process.h"
#include "tests/daemon/x_screen.h"
#include "tests/link/hub_isolation.h"
#include "tests/support/xvfb.h"

namespace {

std::string PointerAt(const XvfbServer& x) { return XScreen_PointerAt(x.display()); }

// Where the pointer is after a device asked to move it to (100, 200) for
// waitMs, with the hub allowing the named device's input (none: nobody).
std::string PointerAfterMove(const XvfbServer& x, const char* allowed, int waitMs)
{
    x.Run("xdotool mousemove 5 5");
    std::vector<std::string> hubArgs = {TVPEER, "hub", "--daemon-ports", "--memory-cable"};
    if (allowed) {
        hubArgs.push_back("--allow-input");
        hubArgs.push_back(allowed);
    }
    DaemonProcess hub(hubArgs, {"DISPLAY=" + x.display(), "WAYLAND_DISPLAY="});
    // The device asks for the port every second until the hub answers: no
    // need to wait for the hub first.
    DaemonProcess pad({TVPEER, "device", "--name", "Pad", "--bind", "Mouse and Keyboard", "--move", "100,200"}, {});
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    std::string at = PointerAt(x);
    while (at != "x:100 y:200" && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        at = PointerAt(x);
    }
    pad.Signal(SIGTERM);
    pad.Wait();
    hub.Signal(SIGTERM);
    EXPECT_EQ(hub.Wait(), 0) << hub.output;
    return at;
}

} // namespace

TEST(TvpeerPointer, AnAllowedDeviceMovesThePointerAndAnyOtherDoesNot)
{
    LINK_REQUIRE_ISOLATION();
    XvfbServer x;
    if (x.display().empty()) GTEST_SKIP() << "Xvfb could not start";
    EXPECT_EQ(PointerAfterMove(x, "Pad", 20000), "x:100 y:200");
    // Not allowed: the device asks every second and gets no answer; the
    // pointer stays where it was.
    EXPECT_EQ(PointerAfterMove(x, nullptr, 5000), "x:5 y:5");
    EXPECT_EQ(PointerAfterMove(x, "Other", 5000), "x:5 y:5");
}
