// The daemon on a LAN of the test's own (a veth pair between two network
// namespaces, tests/daemon/veth_lan.h), with tvpeer devices beside it and
// hand-made datagrams from another host: a port a device holds stays with
// it when a LAN host asks for it; data counts only from the holder's own
// address and port with the id the daemon gave; "/disconnect" only from the
// peer itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "tests/daemon/daemon_process.h"
#include "tests/daemon/veth_lan.h"
#include "tests/link/hub_isolation.h"

namespace {

class LanPorts : public ::testing::Test {
protected:
    void SetUp() override
    {
        LINK_REQUIRE_ISOLATION();
        lan = std::make_unique<VethLan>();
        if (!lan->up) GTEST_SKIP() << "no veth pair between network namespaces here";
        char name[] = "/tmp/tavik-lan-ports-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        config = name;
        // "Daemon Input n" is joined to "Daemon Output n" in memory.
        daemon = std::make_unique<DaemonProcess>(
            VethLan::In(lan->host, {TAVIK_DAEMON, "--headless"}),
            std::vector<std::string>{"XDG_CONFIG_HOME=" + config, "TAVIK_MIDI=memory-loop",
                                     "DISPLAY=", "WAYLAND_DISPLAY=", "TAVIK_RESOURCES=" TAVIK_BUILD_RESOURCES});
        ASSERT_TRUE(daemon->WaitFor("\"Daemon Output 7\" added")) << daemon->output;
    }
    void TearDown() override
    {
        if (daemon) {
            daemon->Signal(SIGTERM);
            EXPECT_EQ(daemon->Wait(), 0) << daemon->output;
        }
        daemon.reset();
        lan.reset();
        if (!config.empty()) std::filesystem::remove_all(config);
    }
    // A tvpeer device beside the daemon.
    std::unique_ptr<DaemonProcess> Device(std::vector<std::string> args)
    {
        args.insert(args.begin(), {TVPEER, "device"});
        return std::make_unique<DaemonProcess>(VethLan::In(lan->host, args), std::vector<std::string>{});
    }
    // A host of the LAN known to the daemon by its announcement.
    void Announce(RawPeer& peer, const char* name)
    {
        peer.Send(VETH_HOST_IP, Veth_Announce(name));
        ASSERT_TRUE(daemon->WaitFor("peer \"" + std::string(name) + "\" found")) << daemon->output;
    }

    std::unique_ptr<VethLan> lan;
    std::unique_ptr<DaemonProcess> daemon;
    std::string config;
};

} // namespace

TEST_F(LanPorts, APortAHolderHasStaysWithIt)
{
    auto holder = Device({"--name", "Holder", "--bind", "Daemon Output 2", "--recv"});
    ASSERT_TRUE(holder->WaitFor("/midi/out ,ii ")) << holder->output << daemon->output;
    RawPeer outsider(lan->lan, 5001);
    ASSERT_GE(outsider.fd, 0);
    Announce(outsider, "Outsider");
    outsider.Send(VETH_HOST_IP, Veth_Request("/midi/out", 7, "Outsider In", "Daemon Output 2"));
    EXPECT_TRUE(outsider.WaitFor(Veth_Answer("/midi/out", 7, 1), 20000)) << "refused" << daemon->output;
    EXPECT_EQ(Veth_AnsweredId(outsider.got, "/midi/out", 2), 0u) << "never opened for the outsider";
    // A note into "Daemon Input 2" comes out of "Daemon Output 2" to its holder only.
    auto pad = Device({"--name", "Pad", "--bind", "Daemon Input 2", "--send", "90,3C,64"});
    EXPECT_TRUE(holder->WaitFor("data 90 3C 64")) << holder->output << daemon->output;
    EXPECT_FALSE(outsider.WaitFor(Veth_Pad("/midi/out") + Veth_Pad(",ib"), 1000)) << "no notes for the outsider";
    EXPECT_EQ(daemon->output.find("\"Daemon Output 2\" bound to \"Outsider In\""), std::string::npos) << daemon->output;
}

TEST_F(LanPorts, DataAndDisconnectCountOnlyFromTheHoldersOwnAddressAndPort)
{
    auto receiver = Device({"--name", "Rec", "--bind", "Daemon Output 3", "--recv"});
    ASSERT_TRUE(receiver->WaitFor("/midi/out ,ii ")) << receiver->output << daemon->output;
    // The device and a forger on the same host, another port.
    RawPeer device(lan->lan, 5001), forger(lan->lan, 5002);
    ASSERT_TRUE(device.fd >= 0 && forger.fd >= 0);
    Announce(device, "Dev");
    device.Send(VETH_HOST_IP, Veth_Request("/midi/in", 1, "Dev Out", "Daemon Input 3"));
    ASSERT_TRUE(device.WaitFor(Veth_Pad("/midi/in") + Veth_Pad(",ii"), 20000)) << daemon->output;
    u32 id = Veth_AnsweredId(device.got, "/midi/in", 2);
    ASSERT_NE(id, 0u);
    EXPECT_NE(id, 1u) << "the id is the daemon's, not the one the device chose";
    // The forger knows both ids; neither is its binding.
    forger.Send(VETH_HOST_IP, Veth_Data("/midi/out", id, "\x90\x3D\x01"));
    forger.Send(VETH_HOST_IP, Veth_Data("/midi/out", 1, "\x90\x3E\x01"));
    EXPECT_TRUE(forger.WaitFor(Veth_Answer("/midi/in", 1, 0), 20000));
    EXPECT_TRUE(forger.WaitFor(Veth_Answer("/midi/in", id, 0), 20000));
    // The device's own id from its own port does not count either: it has the daemon's.
    device.Send(VETH_HOST_IP, Veth_Data("/midi/out", 1, "\x90\x3B\x01"));
    device.Send(VETH_HOST_IP, Veth_Data("/midi/out", id, "\x90\x3C\x64"));
    EXPECT_TRUE(receiver->WaitFor("data 90 3C 64")) << receiver->output << daemon->output;
    // A forged goodbye leaves the device and its binding in place.
    forger.Send(VETH_HOST_IP, std::string("/disconnect\0", 12));
    device.Send(VETH_HOST_IP, Veth_Data("/midi/out", id, "\x90\x3F\x64"));
    EXPECT_TRUE(receiver->WaitFor("data 90 3F 64")) << receiver->output << daemon->output;
    for (const char* forged : {"data 90 3D", "data 90 3E", "data 90 3B"})
        EXPECT_EQ(receiver->output.find(forged), std::string::npos) << forged << "\n" << receiver->output;
    EXPECT_EQ(daemon->output.find("peer \"Dev\" gone"), std::string::npos) << daemon->output;
}
