// USB devices through the tests' usbmux service, the test playing each
// device: one stream per device greeted on connect, "(USB)" names, unplugging
// and replugging, more devices than records, and a device that drips bytes.
#include <map>
#include <mutex>
#include <set>

#include "link/usb.h"
#include "tests/link/hub_fixture.h"
#include "tests/link/hub_isolation.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_usbmux.h"

namespace {

// Installs the USB transport during static initialisation, before any test opens a hub.
[[maybe_unused]] const bool g_transportInstalled = (Usb_Install(), true);

// Prefixes the payload with its length as four big-endian bytes.
std::string Framed(const std::string& payload)
{
    u32 n = u32(payload.size());
    return std::string{char(n >> 24), char(n >> 16), char(n >> 8), char(n)} + payload;
}

// The device side: answers every query with its announcement; a dripping
// device sends the start of a frame a byte at a time and never finishes it.
struct Devices {
    std::mutex lock;
    std::map<std::string, std::vector<std::string>> received; // frames per device
    std::set<std::string> dripping;
    std::vector<std::string> toHub; // frames every device sends once after the greeting

    // Runs once per device connection, through the mux's serve callback. It reassembles the hub's
    // frames from whatever recv returns, records each one, and answers "/tavik" and "/hostname"
    // queries with an announcement named "Dev-" plus the udid.
    void Serve(int fd, const FakeDevice& dev)
    {
        std::string bytes;
        int dripped = 0;
        for (;;) {
            pollfd p = {fd, POLLIN, 0};
            // The 50 ms timeout makes the loop turn even without input, so a dripping device sends
            // one byte per pass.
            int ready = poll(&p, 1, 50);
            bool drip;
            {
                std::lock_guard<std::mutex> hold(lock);
                drip = dripping.count(dev.udid) > 0;
            }
            if (drip) {
                // A frame of 4096 bytes begun and never finished.
                char b = dripped < 2 ? 0 : dripped == 2 ? 0x10 : dripped == 3 ? 0 : 'x';
                dripped++;
                if (send(fd, &b, 1, MSG_NOSIGNAL) != 1) return;
            }
            // A timeout or a poll error just goes round again.
            if (ready <= 0) continue;
            char buffer[4096];
            ssize_t n = recv(fd, buffer, sizeof(buffer), 0);
            // End of stream or an error from the hub side ends this device's service.
            if (n <= 0) return;
            bytes.append(buffer, size_t(n));
            while (bytes.size() >= 4) {
                u32 len = Osc_Size((const u8*)bytes.data());
                // Waits for the rest of a frame that recv has split.
                if (bytes.size() < 4 + len) break;
                std::string frame = bytes.substr(4, len);
                bytes.erase(0, 4 + len);
                std::vector<std::string> extra;
                {
                    std::lock_guard<std::mutex> hold(lock);
                    received[dev.udid].push_back(frame);
                    // The toHub frames are queued only on the device's first received frame, which
                    // is the hub's greeting.
                    if (received[dev.udid].size() == 1) extra = toHub;
                }
                // A dripping device records what it gets but never answers, so the hub learns no
                // peer from it.
                if (drip) continue;
                std::string answer;
                if (frame == Osc_Bare("/tavik") || frame == Osc_Bare("/hostname"))
                    answer = Framed(Osc_Announce(frame == Osc_Bare("/tavik") ? "/tavik" : "/hostname",
                                                 ("Dev-" + dev.udid).c_str(), 3000, 0, 0));
                for (const std::string& e : extra) answer += Framed(e);
                if (!answer.empty()) send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
            }
        }
    }
    // Returns a copy taken under the lock, since the serving threads keep appending.
    std::vector<std::string> Of(const std::string& udid)
    {
        std::lock_guard<std::mutex> hold(lock);
        return received[udid];
    }
};

std::vector<FakeDevice> Attached(int n)
{
    std::vector<FakeDevice> d;
    // Device i gets the id 10 + i, the udid "UDID-i" and port 9000.
    for (int i = 0; i < n; i++) d.push_back({u32(10 + i), "UDID-" + std::to_string(i), 9000});
    return d;
}

u32 StreamsWithSocket(DAEMON* hub)
{
    u32 n = 0;
    for (LINKSTREAM* s = hub->acceptedStreams.first; s; s = s->next) n += s->socket != nullptr;
    return n;
}

// Polls the streams until the condition holds (at most about two seconds).
template <class F>
bool PollUntil(DAEMON* hub, F done)
{
    for (int i = 0; i < 200; i++) {
        Daemon_Poll(hub, DAEMON_POLL_STREAMS);
        if (done()) return true;
        usleep(10000);
    }
    return false;
}

struct UsbHub {
    // Declared before mux, so it is destroyed after it; the mux's serve callback calls into
    // devices through this.
    Devices devices;
    FakeUsbmux mux;
    std::unique_ptr<RecordingHub> hub = std::make_unique<RecordingHub>();
    UsbHub(int n, u32 flags) : mux(Attached(n))
    {
        FakeClock_Install(5000000000);
        // Set before Daemon_Open, so the hub's first scan already reaches the device side.
        mux.serve = [this](int fd, const FakeDevice& dev) { devices.Serve(fd, dev); };
        // Leaves out the UDP bind and the TCP listener, so stream records go only to USB devices.
        EXPECT_EQ(Daemon_Open(hub.get(), flags & ~u32(DAEMON_BIND_8001 | DAEMON_LISTEN_9000)), 1);
    }
    ~UsbHub()
    {
        Daemon_DisconnectAll(hub.get());
        FakeClock_Remove();
    }
};

TEST(HubUsb, OneStreamPerDeviceGreetedOnConnect)
{
    LINK_REQUIRE_ISOLATION();
    UsbHub u(2, DAEMON_EDITOR_FLAGS);
    DAEMON* hub = u.hub.get();
    EXPECT_TRUE(Daemon_ScanUsbDevices(hub));
    EXPECT_EQ(StreamsWithSocket(hub), 2u);
    ASSERT_TRUE(PollUntil(hub, [&] { return Link_CountPeers(hub) == 2; }));
    // The hub sends exactly one bare "/tavik" greeting on connect.
    EXPECT_EQ(u.devices.Of("UDID-0"), std::vector<std::string>{Osc_Bare("/tavik")});
    PEER* p = Link_PeerNamed(hub, "Dev-UDID-1");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->transport, 2u);
    EXPECT_STREQ(p->deviceName.text, "UDID-1");
    EXPECT_EQ(p->ip, LINK_USB_IP);
    EXPECT_EQ(p->port, 9000u);
    // Scanned again later: still one stream each.
    FakeClock_AdvanceMs(5001);
    EXPECT_TRUE(Daemon_ScanUsbDevices(hub));
    EXPECT_EQ(StreamsWithSocket(hub), 2u);
    // Six of the eight records are still free, so the rescan opened no second stream for either
    // device.
    EXPECT_EQ(hub->streamPool.count, 6u);
}

TEST(HubUsb, AnswersOnAStreamCarryUsbAfterTheName)
{
    LINK_REQUIRE_ISOLATION();
    UsbHub u(1, DAEMON_DAEMON_FLAGS);
    // After the greeting, the device asks "/hostname" once, and the hub's answer is searched for
    // in what the device received.
    u.devices.toHub = {Osc_Bare("/hostname")};
    DAEMON* hub = u.hub.get();
    Daemon_ScanUsbDevices(hub);
    // The hub's own host name with "(USB)" appended, followed by the arguments 0, 0 and -1.
    std::string expected = "/hostname ,siii " + Link_HostName() + "(USB) 0 0 -1";
    ASSERT_TRUE(PollUntil(hub, [&] {
        for (const std::string& f : u.devices.Of("UDID-0"))
            for (const std::string& m : Osc_Messages(f))
                if (m == expected) return true;
        return false;
    }));
}

TEST(HubUsb, UnplugClosesAndReplugReconnectsAtTheNextFullScan)
{
    LINK_REQUIRE_ISOLATION();
    UsbHub u(1, DAEMON_EDITOR_FLAGS);
    DAEMON* hub = u.hub.get();
    Daemon_ScanUsbDevices(hub);
    ASSERT_TRUE(PollUntil(hub, [&] { return Link_CountPeers(hub) == 1; }));
    // An empty device list makes the mux drop the device's connection.
    u.mux.SetDevices({});
    ASSERT_TRUE(PollUntil(hub, [&] { return StreamsWithSocket(hub) == 0; }));
    // The closed stream's record returns to the pool, making all eight free.
    EXPECT_EQ(hub->streamPool.count, 8u);
    EXPECT_EQ(Peer_Stream(hub->peers.first), nullptr);
    // The closed stream makes the next poll scan at once, while unplugged.
    Daemon_Poll(hub, DAEMON_POLL_STREAMS);
    FakeClock_AdvanceMs(1000);
    u.mux.SetDevices(Attached(1));
    // One second after that scan, the replugged device is not yet connected.
    Daemon_Poll(hub, DAEMON_POLL_STREAMS);
    EXPECT_EQ(StreamsWithSocket(hub), 0u); // not before five seconds
    // Now 5001 ms have passed since the scan on the closed stream, so this poll scans again.
    FakeClock_AdvanceMs(4001);
    Daemon_Poll(hub, DAEMON_POLL_STREAMS);
    EXPECT_EQ(StreamsWithSocket(hub), 1u);
    // Two connects in all: the first plug and the replug.
    EXPECT_EQ(u.mux.connectPorts.size(), 2u);
}

TEST(HubUsb, SixteenDevicesShareEightRecords)
{
    LINK_REQUIRE_ISOLATION();
    UsbHub u(16, DAEMON_EDITOR_FLAGS);
    DAEMON* hub = u.hub.get();
    EXPECT_TRUE(Daemon_ScanUsbDevices(hub));
    // Sixteen devices but eight records: the pool empties and the other eight devices stay
    // unconnected.
    EXPECT_EQ(StreamsWithSocket(hub), 8u);
    EXPECT_EQ(hub->streamPool.count, 0u);
    ASSERT_TRUE(PollUntil(hub, [&] { return Link_CountPeers(hub) == 8; }));
}

TEST(HubUsb, ADrippingDeviceLeavesTheOthersServed)
{
    LINK_REQUIRE_ISOLATION();
    UsbHub u(2, DAEMON_EDITOR_FLAGS); // blocking USB streams
    u.devices.dripping.insert("UDID-0");
    DAEMON* hub = u.hub.get();
    Daemon_ScanUsbDevices(hub);
    // The other device announces while UDID-0 holds its frame open.
    ASSERT_TRUE(PollUntil(hub, [&] { return Link_PeerNamed(hub, "Dev-UDID-1") != nullptr; }));
    EXPECT_EQ(Link_PeerNamed(hub, "Dev-UDID-0"), nullptr);
    // Ten seconds after its frame began, the dripping stream is closed.
    FakeClock_AdvanceMs(10000);
    ASSERT_TRUE(PollUntil(hub, [&] { return StreamsWithSocket(hub) == 1; }));
}

} // namespace
