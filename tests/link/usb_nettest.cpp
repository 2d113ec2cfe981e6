// USB stream sockets against the tests' own usbmux service.
#include <gtest/gtest.h>

#include "foundation/socket.h"
#include "link/usb.h"
#include "foundation/str.h"
#include "tests/support/fake_usbmux.h"

namespace {

// Start-up installs the usbmuxd transport; these tests do it themselves.
[[maybe_unused]] const bool g_transportInstalled = (Usb_Install(), true);

std::vector<FakeDevice> TwoDevices() { return {{5, "00008030-AAAA", 0}, {9, "00008030-BBBB", 2000}}; }

TEST(UsbSocket, WithoutServiceNothingIsListedOrConnected)
{
    setenv("USBMUXD_SOCKET_ADDRESS", "UNIX:/nonexistent/tavik-usbmuxd", 1);
    dstring names[4];
    EXPECT_EQ(Net_ListUsbDevices(Net_Context, names, 4), 0);
    SOCKET* s = Net_Create(Net_Context, SOCKET_USB, 16384, 16384);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->fd, -1);
    EXPECT_EQ(Net_Connect(Net_Context, s, 1, 2000), 0);
    EXPECT_EQ(Net_ConnectUsb(Net_Context, s, 2000, nullptr), 0);
    EXPECT_STREQ(Net_GetDeviceName(Net_Context, s), "");
    // Nothing connected: I/O fails instead of touching some other descriptor.
    char b[4];
    EXPECT_EQ(Net_Send(Net_Context, s, "x", 1), -1);
    EXPECT_EQ(Net_Recv(Net_Context, s, b, 4), -1);
    EXPECT_EQ(Net_Select(Net_Context, s, true, false, 10), 0);
    Net_Close(Net_Context, s);
}

TEST(UsbSocket, ListsAttachedDevicesUpToTheMaximum)
{
    FakeUsbmux mux(TwoDevices());
    dstring names[4];
    ASSERT_EQ(Net_ListUsbDevices(Net_Context, names, 4), 2);
    EXPECT_STREQ(names[0].text, "00008030-AAAA");
    EXPECT_STREQ(names[1].text, "00008030-BBBB");
    dstring one[1];
    EXPECT_EQ(Net_ListUsbDevices(Net_Context, one, 1), 1);
    EXPECT_STREQ(one[0].text, "00008030-AAAA");
    EXPECT_EQ(Net_ListUsbDevices(Net_Context, names, 0), 0);
}

TEST(UsbSocket, ConnectPicksTheFirstDeviceThatAccepts)
{
    FakeUsbmux mux(TwoDevices());
    struct Case {
        const char* name; // nullptr: Net_Connect; else Net_ConnectUsb with it
        bool viaConnect;
        int expect;
        const char* device;
    } cases[] = {
        {nullptr, true, 1, "00008030-BBBB"}, {nullptr, false, 1, "00008030-BBBB"},
        {"", false, 1, "00008030-BBBB"},     {"00008030-BBBB", false, 1, "00008030-BBBB"},
        {"00008030-AAAA", false, 0, ""}, // present but refuses the port
        {"no-such-device", false, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name ? c.name : "(null)");
        SOCKET* s = Net_Create(Net_Context, SOCKET_USB, 16384, 16384);
        ASSERT_NE(s, nullptr);
        // Only the low 16 bits of the port count.
        int r = c.viaConnect ? Net_Connect(Net_Context, s, 1, 0x10000 + 2000)
                             : Net_ConnectUsb(Net_Context, s, 2000, c.name);
        EXPECT_EQ(r, c.expect);
        EXPECT_STREQ(Net_GetDeviceName(Net_Context, s), c.device);
        EXPECT_EQ(s->usb != 0, c.expect == 1);
        Net_Close(Net_Context, s);
    }
    SOCKET* udp = Net_Create(Net_Context, SOCKET_UDP, 16384, 16384);
    EXPECT_EQ(Net_ConnectUsb(Net_Context, udp, 2000, nullptr), 0);
    Net_Close(Net_Context, udp);
    SOCKET* usb = Net_Create(Net_Context, SOCKET_USB, 16384, 16384);
    EXPECT_EQ(Net_Connect(Net_Context, usb, 0, 2000), 0); // ip 0 fails for every kind
    Net_Close(Net_Context, usb);
}

TEST(UsbSocket, StreamsBytesAndReportsTheEnd)
{
    FakeUsbmux mux(TwoDevices());
    SOCKET* s = Net_Create(Net_Context, SOCKET_USB, 16384, 16384);
    ASSERT_EQ(Net_ConnectUsb(Net_Context, s, 2000, nullptr), 1);
    char buffer[64];
    EXPECT_EQ(Net_Recv(Net_Context, s, buffer, sizeof(buffer)), 0); // idle: time-out

    EXPECT_EQ(Net_Send(Net_Context, s, "ping", 4), 4);
    ASSERT_EQ(Net_Select(Net_Context, s, true, false, 2000), 1);
    i32 got = 0;
    for (int i = 0; i < 100 && got < 4; i++) {
        i32 n = Net_Recv(Net_Context, s, buffer + got, (i32)sizeof(buffer) - got);
        ASSERT_GE(n, 0);
        got += n;
    }
    ASSERT_EQ(got, 4);
    EXPECT_EQ(std::string(buffer, 4), "ping");

    // Blocking mode waits for the echo.
    Net_SetOption(Net_Context, s, NET_OPTION_BLOCKING, 1);
    EXPECT_EQ(Net_Send(Net_Context, s, "x", 1), 1);
    EXPECT_EQ(Net_Recv(Net_Context, s, nullptr, 1), 1); // null buffer: read and dropped
    Net_SetOption(Net_Context, s, NET_OPTION_BLOCKING, 0);

    mux.CloseStreams();
    ASSERT_EQ(Net_Select(Net_Context, s, true, false, 2000), 1);
    EXPECT_EQ(Net_Recv(Net_Context, s, buffer, sizeof(buffer)), -1);
    // A send into the closed stream is a failure, and no signal ends the test.
    i32 sent = 0;
    for (int i = 0; i < 50 && sent >= 0; i++) sent = Net_Send(Net_Context, s, "late", 4);
    EXPECT_EQ(sent, -1);
    Net_Close(Net_Context, s);
    ASSERT_EQ(mux.connectPorts.size(), 1u);
    EXPECT_EQ(mux.connectPorts[0], 2000);
}

// Without a transport (the base library alone) a USB socket neither connects
// nor moves bytes, whatever service is running.
TEST(UsbSocket, WithoutTransportNothingConnects)
{
    FakeUsbmux service(TwoDevices());
    Net_SetUsbTransport(nullptr);
    SOCKET* s = Net_Create(Net_Context, SOCKET_USB, 16384, 16384);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(Net_Connect(Net_Context, s, 1, 2000), 0);
    EXPECT_EQ(Net_Send(Net_Context, s, "x", 1), -1);
    char b[4];
    EXPECT_EQ(Net_Recv(Net_Context, s, b, 4), -1);
    Net_Close(Net_Context, s);
    Usb_Install();
    EXPECT_NE(Net_GetUsbTransport(), nullptr);
}

} // namespace
