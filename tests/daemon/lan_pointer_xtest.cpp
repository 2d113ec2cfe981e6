// Keyboard and mouse on a LAN of the test's own (tests/daemon/veth_lan.h):
// while "Trusted", the one device the hub allows, holds "Mouse and
// Keyboard", a host of the LAN that was never allowed asks for it and sends
// a move. It is refused, its move goes nowhere, and Trusted keeps the port.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/daemon/daemon_process.h"
#include "tests/daemon/veth_lan.h"
#include "tests/daemon/x_screen.h"
#include "tests/link/hub_isolation.h"
#include "tests/support/xvfb.h"

namespace {

std::string MoveTo(u32 x, u32 y) { return Veth_Int(0) + Veth_Int(x) + Veth_Int(y); }

} // namespace

TEST(LanPointer, TheAllowedHolderKeepsTheMouseAndKeyboard)
{
    LINK_REQUIRE_ISOLATION();
    VethLan lan;
    if (!lan.up) GTEST_SKIP() << "no veth pair between network namespaces here";
    XvfbServer x;
    if (x.display().empty()) GTEST_SKIP() << "Xvfb could not start";
    x.Run("xdotool mousemove 5 5");
    DaemonProcess hub(
        VethLan::In(lan.host, {TVPEER, "hub", "--daemon-ports", "--memory-cable", "--allow-input", "Trusted"}),
        {"DISPLAY=" + x.display(), "WAYLAND_DISPLAY="});
    DaemonProcess trusted(VethLan::In(lan.host, {TVPEER, "device", "--name", "Trusted", "--bind", "Mouse and Keyboard",
                                                 "--move", "100,200"}),
                          {});
    ASSERT_EQ(XScreen_PointerReaches(x.display(), "x:100 y:200", 30000), "x:100 y:200") << trusted.output << hub.output;

    RawPeer evil(lan.lan, 5001);
    ASSERT_GE(evil.fd, 0);
    const std::string answered = Veth_Pad("/kbms/in") + Veth_Pad(",ii");
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!evil.WaitFor(answered, 0) && std::chrono::steady_clock::now() < end) {
        evil.Send(VETH_HOST_IP, Veth_Announce("Evil"));
        evil.Send(VETH_HOST_IP, Veth_Request("/kbms/in", 7, "Evil Keys", "Mouse and Keyboard"));
        evil.WaitFor(answered, 1000);
    }
    EXPECT_NE(evil.got.find(Veth_Answer("/kbms/in", 7, 1)), std::string::npos) << "refused: the port is held";
    u32 opened = Veth_AnsweredId(evil.got, "/kbms/in", 2);
    EXPECT_EQ(opened, 0u) << "never opened for Evil";
    // Its move, by its own id and by any id it was given; the probe after it
    // is answered once the moves were handled.
    evil.Send(VETH_HOST_IP, Veth_Data("/kbms/out", 7, MoveTo(222, 222)));
    if (opened) evil.Send(VETH_HOST_IP, Veth_Data("/kbms/out", opened, MoveTo(222, 222)));
    evil.Send(VETH_HOST_IP, Veth_Pad("/kbms/in") + Veth_Pad(",i") + Veth_Int(7));
    EXPECT_TRUE(evil.WaitFor(Veth_Answer("/kbms/in", 7, 0), 20000));
    EXPECT_EQ(XScreen_PointerReaches(x.display(), "x:222 y:222", 1000), "x:100 y:200");
    EXPECT_EQ(trusted.output.find(" ,iss "), std::string::npos) << "Trusted was not cut off\n" << trusted.output;
    trusted.Signal(SIGTERM);
    trusted.Wait();
    hub.Signal(SIGTERM);
    EXPECT_EQ(hub.Wait(), 0) << hub.output;
}
