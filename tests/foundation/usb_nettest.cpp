// USB stream sockets against a small usbmux service of the tests' own, reached
// through USBMUXD_SOCKET_ADDRESS. It speaks the plist form of the protocol:
// a 16-byte little-endian header (length, version, message 8, tag) and an XML
// property list. A "ListDevices" request gets the device list; a "Connect"
// request a "Result" and, when the device takes the port, the connection turns
// into a byte stream that the service echoes.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <plist/plist.h>
#include <poll.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/socket.h"
#include "foundation/str.h"

namespace {

// One simulated device in the fake service's list. id is reported as DeviceID and must match a
// Connect request, udid is reported as SerialNumber, and port is compared against the host-order
// port of a Connect.
struct FakeDevice {
    u32 id;
    std::string udid;
    u16 port; // the one port it accepts, 0 for none
};

// Runs a usbmux-like service on a Unix socket in a fresh temporary directory for the lifetime of
// the object. One acceptor thread waits on the listening socket and on a stop pipe. Each accepted
// client gets its own handler thread that answers requests and, after an accepted Connect, echoes
// bytes until the stream ends. Construction points USBMUXD_SOCKET_ADDRESS at the socket, so code
// that reads that variable reaches this service.
class FakeUsbmux {
public:
    explicit FakeUsbmux(std::vector<FakeDevice> devices) : devices_(std::move(devices))
    {
        // mkdtemp replaces the trailing XXXXXX in place, so dir must be a writable array and not a
        // string literal.
        char dir[] = "/tmp/tavik-usbmux-XXXXXX";
        EXPECT_NE(mkdtemp(dir), nullptr);
        dir_ = dir;
        path_ = dir_ + "/usbmuxd";
        listen_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un a = {};
        a.sun_family = AF_UNIX;
        // Copying at most size - 1 bytes keeps the final zero of the zero-initialised address; a
        // longer path would be cut short.
        strncpy(a.sun_path, path_.c_str(), sizeof(a.sun_path) - 1);
        EXPECT_EQ(bind(listen_, (sockaddr*)&a, sizeof(a)), 0);
        EXPECT_EQ(listen(listen_, 8), 0);
        // The pipe is the stop signal: closing its write end makes the read end readable, which
        // wakes the acceptor's poll.
        EXPECT_EQ(pipe(stop_), 0);
        // The overwrite flag replaces any earlier value, including the unreachable address another
        // test sets.
        setenv("USBMUXD_SOCKET_ADDRESS", ("UNIX:" + path_).c_str(), 1);
        acceptor_ = std::thread([this] { AcceptLoop(); });
    }

    // Order matters here. The acceptor stops first, so no handler is added while handlers_ is
    // being joined. CloseStreams then ends the handlers blocked in recv, so the joins can return.
    // The socket path and directory are removed only after nothing uses them.
    ~FakeUsbmux()
    {
        close(stop_[1]);
        acceptor_.join();
        CloseStreams();
        for (std::thread& t : handlers_) t.join();
        close(stop_[0]);
        close(listen_);
        unlink(path_.c_str());
        rmdir(dir_.c_str());
    }

    // Ends every open stream from the device side, as unplugging would.
    void CloseStreams()
    {
        std::lock_guard<std::mutex> hold(lock_);
        // shutdown rather than close leaves the descriptor valid for the handler that still holds
        // it, while its recv returns 0 and the client sees the end of the stream.
        for (int fd : clients_) shutdown(fd, SHUT_RDWR);
    }

    // Handler threads push to this under lock_. The test reads it only after it has seen the echo,
    // and the push always comes before Echo starts.
    std::vector<u16> connectPorts; // ports of accepted Connect requests

private:
    void AcceptLoop()
    {
        for (;;) {
            pollfd p[2] = {{listen_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
            // Returns on a poll error or as soon as the stop pipe reports anything, even when a
            // client is also waiting on the listening socket.
            if (poll(p, 2, -1) < 0 || p[1].revents) return;
            int fd = accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
            // A failed accept is skipped and the loop keeps serving.
            if (fd < 0) continue;
            // The lock guards both vectors against CloseStreams, which runs on the test's thread.
            std::lock_guard<std::mutex> hold(lock_);
            clients_.push_back(fd);
            handlers_.emplace_back([this, fd] { Serve(fd); });
        }
    }

    // Loops because a stream recv may return fewer bytes than asked. Returns false on an error or
    // when the peer closes first, for example after 10 of a 16-byte header.
    static bool ReadAll(int fd, void* buffer, size_t n)
    {
        u8* p = (u8*)buffer;
        while (n) {
            ssize_t r = recv(fd, p, n, 0);
            if (r <= 0) return false;
            p += r;
            n -= (size_t)r;
        }
        return true;
    }

    static void Reply(int fd, u32 tag, plist_t dict)
    {
        char* xml = nullptr;
        uint32_t len = 0;
        plist_to_xml(dict, &xml, &len);
        // The fields are the total length including the 16 header bytes, version 1, message type
        // 8, and the request's tag, so the client can match the reply. A 200-byte XML body gives a
        // length of 216.
        u32 header[4] = {16 + len, 1, 8, tag};
        // MSG_NOSIGNAL keeps a send to a closed client from raising SIGPIPE. Neither send result
        // is checked.
        send(fd, header, sizeof(header), MSG_NOSIGNAL);
        send(fd, xml, len, MSG_NOSIGNAL);
        free(xml);
    }

    // Serve uses the Number 0 for an accepted Connect, 3 for a refused one and 1 for any other
    // message type.
    static void ReplyResult(int fd, u32 tag, u32 number)
    {
        plist_t d = plist_new_dict();
        plist_dict_set_item(d, "MessageType", plist_new_string("Result"));
        plist_dict_set_item(d, "Number", plist_new_uint(number));
        Reply(fd, tag, d);
        plist_free(d);
    }

    // Each device is reported as an Attached entry whose properties carry the udid as
    // SerialNumber. The list follows devices_ order, which is the order the tests expect the names
    // back.
    void ReplyDeviceList(int fd, u32 tag)
    {
        plist_t list = plist_new_array();
        for (const FakeDevice& dev : devices_) {
            plist_t props = plist_new_dict();
            plist_dict_set_item(props, "ConnectionType", plist_new_string("USB"));
            plist_dict_set_item(props, "DeviceID", plist_new_uint(dev.id));
            plist_dict_set_item(props, "LocationID", plist_new_uint(0));
            plist_dict_set_item(props, "ProductID", plist_new_uint(0x12a8));
            plist_dict_set_item(props, "SerialNumber", plist_new_string(dev.udid.c_str()));
            plist_t entry = plist_new_dict();
            plist_dict_set_item(entry, "DeviceID", plist_new_uint(dev.id));
            plist_dict_set_item(entry, "MessageType", plist_new_string("Attached"));
            // props now belongs to entry, and entry to list, so freeing d at the end releases the
            // whole tree once.
            plist_dict_set_item(entry, "Properties", props);
            plist_array_append_item(list, entry);
        }
        plist_t d = plist_new_dict();
        plist_dict_set_item(d, "DeviceList", list);
        Reply(fd, tag, d);
        plist_free(d);
    }

    // Returns 0 when the key is absent or is not an unsigned integer. A Connect without DeviceID
    // therefore names device 0, which TwoDevices does not contain.
    static u64 UintOf(plist_t dict, const char* key)
    {
        uint64_t v = 0;
        plist_t item = plist_dict_get_item(dict, key);
        if (item && plist_get_node_type(item) == PLIST_UINT) plist_get_uint_val(item, &v);
        return v;
    }

    void Serve(int fd)
    {
        u32 header[4];
        // A length outside 16..65535 ends the session, so a corrupt header cannot demand a huge
        // payload. A reply goes out only for a fully read, parseable request.
        while (ReadAll(fd, header, sizeof(header)) && header[0] >= 16 && header[0] < 65536) {
            std::vector<char> payload(header[0] - 16);
            if (!ReadAll(fd, payload.data(), payload.size())) return;
            plist_t request = nullptr;
            plist_from_xml(payload.data(), (uint32_t)payload.size(), &request);
            if (!request) return;
            char* type = nullptr;
            plist_t t = plist_dict_get_item(request, "MessageType");
            if (t) plist_get_string_val(t, &type);
            std::string kind = type ? type : "";
            free(type);
            u32 device = (u32)UintOf(request, "DeviceID");
            // The port arrives in network byte order in the low 16 bits, and ntohs turns it back.
            // For example, 2000 (0x07D0) arrives as 0xD007 and becomes 2000 again.
            u16 port = (u16)ntohs((u16)UintOf(request, "PortNumber"));
            plist_free(request);

            if (kind == "ListDevices")
                ReplyDeviceList(fd, header[3]);
            else if (kind == "Connect") {
                bool accepts = false;
                // Accepts only when some device has this id and a non-zero port equal to the
                // requested one. Device 5 in TwoDevices has port 0, so it refuses every port.
                for (const FakeDevice& dev : devices_) accepts |= dev.id == device && dev.port != 0 && dev.port == port;
                ReplyResult(fd, header[3], accepts ? 0 : 3);
                // After acceptance the same connection carries raw bytes, so no further request is
                // parsed. After a refusal the handler returns at once.
                if (accepts) {
                    {
                        std::lock_guard<std::mutex> hold(lock_);
                        connectPorts.push_back(port);
                    }
                    Echo(fd);
                }
                return;
            } else
                ReplyResult(fd, header[3], 1);
        }
    }

    // Sends back whatever arrives until the peer closes, an error occurs or a send comes up short.
    // A shutdown from CloseStreams makes recv return 0.
    static void Echo(int fd)
    {
        char buffer[4096];
        for (;;) {
            ssize_t n = recv(fd, buffer, sizeof(buffer), 0);
            if (n <= 0 || send(fd, buffer, (size_t)n, MSG_NOSIGNAL) != n) return;
        }
    }

    std::vector<FakeDevice> devices_;
    std::string dir_, path_;
    int listen_ = -1;
    int stop_[2] = {-1, -1};
    std::thread acceptor_;
    std::mutex lock_;
    std::vector<int> clients_;
    std::vector<std::thread> handlers_;
};

// Two devices: the first takes no port, the second takes 2000 only.
std::vector<FakeDevice> TwoDevices() { return {{5, "00008030-AAAA", 0}, {9, "00008030-BBBB", 2000}}; }

// The address names a path that cannot exist, so every device lookup and connect fails and the
// socket is left without a descriptor.
TEST(UsbSocket, WithoutServiceNothingIsListedOrConnected)
{
    setenv("USBMUXD_SOCKET_ADDRESS", "UNIX:/nonexistent/tavik-usbmuxd", 1);
    dstring names[4];
    EXPECT_EQ(Net_ListUsbDevices(Net_Context, names, 4), 0);
    SOCKET* s = Net_Create(Net_Context, SOCKET_USB, 16384, 16384);
    ASSERT_NE(s, nullptr);
    // A USB socket gets its descriptor only when a connection is made.
    EXPECT_EQ(s->fd, -1);
    EXPECT_EQ(Net_Connect(Net_Context, s, 1, 2000), 0);
    EXPECT_EQ(Net_ConnectUsb(Net_Context, s, 2000, nullptr), 0);
    EXPECT_STREQ(Net_GetDeviceName(Net_Context, s), "");
    // Nothing connected: I/O fails instead of touching some other descriptor.
    char b[4];
    EXPECT_EQ(Net_Send(Net_Context, s, "x", 1), -1);
    EXPECT_EQ(Net_Recv(Net_Context, s, b, 4), -1);
    // After the 10 ms wait the result is 0 ready, not an error.
    EXPECT_EQ(Net_Select(Net_Context, s, true, false, 10), 0);
    Net_Close(Net_Context, s);
}

TEST(UsbSocket, ListsAttachedDevicesUpToTheMaximum)
{
    FakeUsbmux mux(TwoDevices());
    dstring names[4];
    // Names come back in the order the service lists the devices.
    ASSERT_EQ(Net_ListUsbDevices(Net_Context, names, 4), 2);
    EXPECT_STREQ(names[0].text, "00008030-AAAA");
    EXPECT_STREQ(names[1].text, "00008030-BBBB");
    dstring one[1];
    // With room for one name, only the first listed device is returned and the count is 1.
    EXPECT_EQ(Net_ListUsbDevices(Net_Context, one, 1), 1);
    EXPECT_STREQ(one[0].text, "00008030-AAAA");
    EXPECT_EQ(Net_ListUsbDevices(Net_Context, names, 0), 0);
}

// A null or empty name lets any device answer, so BBBB is reached because AAAA refuses port 2000.
// Naming AAAA explicitly fails instead of falling back to BBBB.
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
        // s->usb is non-zero exactly when a connection stands.
        EXPECT_EQ(s->usb != 0, c.expect == 1);
        Net_Close(Net_Context, s);
    }
    // A UDP socket is refused before the service is asked.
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
    // The socket is non-blocking and nothing has been sent yet, so Recv returns 0 for no data,
    // which differs from -1 for a closed stream.
    EXPECT_EQ(Net_Recv(Net_Context, s, buffer, sizeof(buffer)), 0); // idle: time-out

    EXPECT_EQ(Net_Send(Net_Context, s, "ping", 4), 4);
    ASSERT_EQ(Net_Select(Net_Context, s, true, false, 2000), 1);
    i32 got = 0;
    // The echo may arrive in several pieces, so reads are gathered for up to 100 tries until all 4
    // bytes are in.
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

    // Once the service shuts the stream down, the socket turns readable and Recv reports the end
    // as -1.
    mux.CloseStreams();
    ASSERT_EQ(Net_Select(Net_Context, s, true, false, 2000), 1);
    EXPECT_EQ(Net_Recv(Net_Context, s, buffer, sizeof(buffer)), -1);
    // A send into the closed stream is a failure, and no signal ends the test.
    i32 sent = 0;
    // The first sends after the peer's shutdown may still be accepted locally, so the loop keeps
    // sending, up to 50 tries, until one fails.
    for (int i = 0; i < 50 && sent >= 0; i++) sent = Net_Send(Net_Context, s, "late", 4);
    EXPECT_EQ(sent, -1);
    Net_Close(Net_Context, s);
    // Only one Connect was accepted during this test, the one for port 2000.
    ASSERT_EQ(mux.connectPorts.size(), 1u);
    EXPECT_EQ(mux.connectPorts[0], 2000);
}

} // namespace
