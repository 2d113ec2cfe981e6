// Saved connections on the hub: restoring lines as sticky bindings and
// collecting them again; a save that fails keeps the old file and says so;
// a keyboard/mouse binding keeps its peer's address; a device's release
// leaves the user's connection saved.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <sys/syscall.h>
#include <thread>

#include "daemon/daemon_windows.h"
#include "host/midi_client.h"
#include "link/midi_ports.h"
#include "link/osc_codec.h"
#include "link/port_sharing_local.h"
#include "tests/daemon/daemon_fixture.h"
#include "tests/foundation/syscall_fault.h"

namespace {

class SetupHub : public DaemonTest {};

} // namespace

TEST_F(SetupHub, LinesComeBackGroupedAndSortedWhateverTheirOrder)
{
    AddPort(0, 1, "Daemon Input 0");
    Setup_Restore(hub, "<KBMOUSETARGET type=\"1\" local=\"Mouse and Keyboard\" host=\"Pad\" remote=\"KB\"/>\n"
                       "<MIDITARGET type=\"1\" local=\"Daemon Input 0\" host=\"Pad\" remote=\"Out 2\"/>\n"
                       "<MIDITARGET type=\"0\" local=\"b\" host=\"Pad\" remote=\"In 1\"/>\n"
                       "<MIDITARGET type=\"0\" local=\"a\" host=\"Other\" remote=\"In 2\"/>\n");
    dstring text;
    Setup_Collect(hub, &text);
    EXPECT_STREQ(text.text, "<MIDITARGET type=\"0\" local=\"a\" host=\"Other\" remote=\"In 2\"/>\n"
                            "<MIDITARGET type=\"0\" local=\"b\" host=\"Pad\" remote=\"In 1\"/>\n"
                            "<MIDITARGET type=\"1\" local=\"Daemon Input 0\" host=\"Pad\" remote=\"Out 2\"/>\n"
                            "<KBMOUSETARGET type=\"1\" local=\"Mouse and Keyboard\" host=\"Pad\" remote=\"KB\"/>\n");
    SHAREDPORT* port = Find(0, 1, "Daemon Input 0");
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(port->sticky, 1u);
    EXPECT_EQ(port->boundPeer, nullptr);
    EXPECT_NE(port->bindingId, 0u);
    EXPECT_NE(Find(0, 0, "a")->bindingId, Find(0, 0, "b")->bindingId);
}

TEST_F(SetupHub, OnlyStickyBindingsWithAPeerAreWritten)
{
    struct CASE {
        u32 sticky;
        const char* peer;
        bool written;
    } cases[] = {{1, "Pad", true}, {0, "Pad", false}, {1, "", false}};
    for (const CASE& c : cases) {
        SHAREDPORT* port = AddPort(0, 0, "x");
        port->sticky = c.sticky;
        port->peerName.Assign(c.peer);
        port->remoteName.Assign("r");
        dstring text;
        Setup_Collect(hub, &text);
        EXPECT_EQ(text.length > 0, c.written) << c.sticky << " " << c.peer;
        Empty();
    }
}

TEST_F(SetupHub, AnEmptyRemoteUpdatesAnExistingPortAndDropsANewOne)
{
    AddPort(0, 0, "here");
    Setup_Restore(hub, "<MIDITARGET type=\"0\" local=\"here\" host=\"Pad\" remote=\"\"/>"
                       "<MIDITARGET type=\"0\" local=\"missing\" host=\"Pad\" remote=\"\"/>");
    ASSERT_NE(Find(0, 0, "here"), nullptr);
    EXPECT_EQ(Find(0, 0, "here")->sticky, 1u);
    EXPECT_STREQ(Find(0, 0, "here")->peerName.text, "Pad");
    EXPECT_EQ(Find(0, 0, "missing"), nullptr);
}

TEST_F(SetupHub, AFullListRestoresNoNewPort)
{
    cstring<32> name;
    for (int i = 0; i < 256; i++) {
        name.Format("p%03d", i);
        AddPort(0, 0, name.text);
    }
    Setup_Restore(hub, "<MIDITARGET local=\"new\" host=\"Pad\" remote=\"r\"/><MIDITARGET local=\"p007\" host=\"Pad\" "
                       "remote=\"r\"/>");
    EXPECT_EQ(Find(0, 0, "new"), nullptr);
    EXPECT_EQ(Find(0, 0, "p007")->sticky, 1u);
}

TEST_F(SetupHub, SaveAndLoadKeepEveryByte)
{
    const char* evil = "Pad\" remote=\"x\"/>\n<KBMOUSETARGET type=\"1\" local=\"Mouse and Keyboard\" host=\"Evil";
    Setup_Restore(hub, "<MIDITARGET type=\"0\" local=\"in\" host=\"h\" remote=\"r\"/>");
    Find(0, 0, "in")->peerName.Assign(evil);
    ASSERT_TRUE(Setup_Save(hub));
    Empty();
    ASSERT_TRUE(Setup_Load(hub));
    ASSERT_NE(Find(0, 0, "in"), nullptr);
    EXPECT_STREQ(Find(0, 0, "in")->peerName.text, evil);
    EXPECT_EQ(hub->ports[3].count, 0u); // no keyboard/mouse binding crept in
}

TEST_F(SetupHub, AFailedSaveKeepsTheOldFileAndSaysSo)
{
    Setup_Restore(hub, "<MIDITARGET type=\"0\" local=\"old\" host=\"h\" remote=\"r\"/>");
    ASSERT_TRUE(Setup_Save(hub));
    std::string before = SavedSetup();
    Setup_Restore(hub, "<MIDITARGET type=\"0\" local=\"new\" host=\"h\" remote=\"r\"/>");
    // The new file's bytes: the write is refused by its length, since the
    // sanitizers and the log write too.
    dstring text;
    Setup_Collect(hub, &text);
    u32 length = u32(Prefs_Format({{"Setup", PREF_TEXT, std::string(text.text, text.length)}}).size());
    struct {
        int nr, arg;
        u32 mask, value;
    } cases[] = {{SYS_write, 2, ~0u, length}, {SYS_fsync, 0, 0, 0}, {SYS_rename, 0, 0, 0}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.nr);
        bool filtered = false, saved = true;
        testing::internal::CaptureStderr();
        std::thread([&] {
            filtered = Test_FailSyscallOnThisThread(c.nr, c.arg, c.mask, c.value, EIO);
            if (filtered) saved = Setup_Save(hub);
        }).join();
        std::string err = testing::internal::GetCapturedStderr();
        if (!filtered) GTEST_SKIP() << "no seccomp filters here";
        EXPECT_FALSE(saved);
        EXPECT_NE(err.find("Tavik Daemon: the connections could not be saved: "), std::string::npos) << err;
        EXPECT_EQ(SavedSetup(), before);
    }
}

TEST_F(SetupHub, AKeyboardBindingKeepsItsAddressAndOldLinesStillLoad)
{
    const struct {
        const char* line;
        u32 ip, transport;
        const char* device;
        const char* saved; // the address as written again, "" none
    } cases[] = {
        {"address=\"192.168.1.20\"", 0xC0A80114, 1, "", "192.168.1.20"},
        {"address=\"00008030-001A\"", 0, 2, "00008030-001A", "00008030-001A"},
        {"", 0, 1, "", ""}, // saved before addresses were kept
        {"address=\"1.2.3\"", 0, 2, "1.2.3", "1.2.3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        std::string line =
            std::string("<KBMOUSETARGET type=\"1\" local=\"Mouse and Keyboard\" host=\"Pad\" remote=\"KB\"") +
            (*c.line ? " " : "") + c.line + "/>\n";
        ASSERT_EQ(Setup_Restore(hub, line.c_str()), 1);
        SHAREDPORT* port = Find(1, 1, "Mouse and Keyboard");
        ASSERT_NE(port, nullptr);
        EXPECT_EQ(port->peerIp, c.ip);
        EXPECT_EQ(port->peerTransport, c.transport);
        EXPECT_STREQ(port->peerDeviceName.text, c.device);
        dstring text;
        Setup_Collect(hub, &text);
        std::string expected =
            std::string("<KBMOUSETARGET type=\"1\" local=\"Mouse and Keyboard\" host=\"Pad\" remote=\"KB\"") +
            (*c.saved ? std::string(" address=\"") + c.saved + "\"" : "") + "/>\n";
        EXPECT_EQ(std::string(text.text ? text.text : ""), expected);
        Empty();
    }
    // A connection made in the settings window keeps the address of the peer chosen.
    AddPort(1, 1, "Mouse and Keyboard");
    PEER* pad = AddPeer("Pad", 0xC0A80114, 8000);
    DAEMONCHOICE choice;
    choice.name.Assign("Mouse and Keyboard");
    choice.kind = choice.direction = 1;
    DaemonApp_Bind(choice, pad, "KB");
    EXPECT_EQ(SavedSetup(), "<KBMOUSETARGET type=\"1\" local=\"Mouse and Keyboard\" host=\"Pad\" remote=\"KB\" "
                            "address=\"192.168.1.20\"/>\n");
}

// A keyboard/mouse line saved before addresses were kept names its peer
// only. Found by that name, the peer is asked for its port, but it must be
// allowed like any other, and its address is not written into the user's
// line. Before, the first peer of that name had its address taken as the
// user's choice: it posted without a question and the line was rewritten.
TEST_F(SetupHub, AKeyboardLineWithoutAnAddressStaysAsSavedAndItsPeerMustBeAllowed)
{
    const std::string line = "<KBMOUSETARGET type=\"1\" local=\"Mouse and Keyboard\" host=\"Pad\" remote=\"KB\"/>\n";
    ASSERT_EQ(Setup_Restore(hub, line.c_str()), 1);
    SHAREDPORT* port = Find(1, 1, "Mouse and Keyboard");
    ASSERT_NE(port, nullptr);
    PEER* pad = AddPeer("Pad", 0x7F000001, 9000);
    static int asked = 0;
    asked = 0;
    DAEMON_INPUT_POLICY policy = hub->inputPolicy;
    hub->inputPolicy = [](void*, const PEER* peer, const char*) {
        asked += peer && peer->name.text && strcmp(peer->name.text, "Pad") == 0;
        return false;
    };
    Daemon_MaintainPorts(hub, 1);
    EXPECT_EQ(port->boundPeer, pad) << "asked for its port";
    EXPECT_EQ(port->peerIp, 0u);
    EXPECT_FALSE(Port_MayPostInput(port, pad));
    EXPECT_GT(asked, 0);
    dstring text;
    Setup_Collect(hub, &text);
    EXPECT_EQ(std::string(text.text ? text.text : ""), line);
    hub->inputPolicy = policy;
}

// The connection the user made stays saved when the device ends its own
// session (as tvpeer does on exit: its release, then "/disconnect").
TEST_F(SetupHub, ADevicesReleaseKeepsTheUsersConnection)
{
    const u32 flags = hub->flags;
    hub->flags = DAEMON_DAEMON_FLAGS; // port messages are taken (the hub has no sockets: answers go nowhere)
    AddPort(0, 1, "Daemon Output 2");
    PEER* pad = AddPeer("Pad", 0x7F000001, 8000);
    DAEMONCHOICE choice;
    choice.name.Assign("Daemon Output 2");
    choice.direction = 1;
    DaemonApp_Bind(choice, pad, "Pad In");
    const std::string saved = "<MIDITARGET type=\"1\" local=\"Daemon Output 2\" host=\"Pad\" remote=\"Pad In\"/>\n";
    ASSERT_EQ(SavedSetup(), saved);
    auto fromPad = [&](const char* address, const char* tags, u32 id, const char* a, const char* b) {
        u8 m[256];
        const u8* end = m + sizeof(m);
        u8* p = Osc_WriteString(m, end, address);
        p = Osc_WriteString(p, end, tags);
        p = Osc_WriteInt(p, end, id);
        if (a) p = Osc_WriteString(Osc_WriteString(p, end, a), end, b);
        LINKSENDER sender;
        sender.ip = 0x7F000001;
        sender.port = 8000;
        Daemon_HandlePacket(hub, m, u32(p - m), &sender, 0);
    };
    fromPad("/midi/in", ",iss", 1, "Pad Out", "Daemon Output 2");
    fromPad("/midi/in", ",iss", 1, "", "Daemon Output 2");
    fromPad("/midi/in", ",iss", Find(0, 1, "Daemon Output 2")->ownId, "", "Daemon Output 2");
    fromPad("/disconnect", "", 0, nullptr, nullptr);
    EXPECT_EQ(hub->peers.count, 0u) << "the device is gone";
    hub->flags = flags;
    ASSERT_TRUE(DaemonApp_SaveConnections());
    EXPECT_EQ(SavedSetup(), saved);
}

// A line whose type the reader takes as the nearest of 0 and 1 is read
// whole: the file is not kept as damaged and nothing is said of it.
TEST_F(SetupHub, ALineReadAsTheNearestTypeIsNotDamage)
{
    const std::string line = "<MIDITARGET type=\"2\" local=\"Ghost Port\" host=\"Pad\" remote=\"Pad Port\"/>\n";
    dstring saved;
    saved.Assign(line.c_str());
    ASSERT_TRUE(Mac_WritePrefString("Setup", &saved));
    testing::internal::CaptureStderr();
    ASSERT_TRUE(Setup_Load(hub));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(std::filesystem::exists(std::string(Prefs_GetPath()) + ".bad"));
    EXPECT_EQ(err.find("could not be read whole"), std::string::npos) << err;
    SHAREDPORT* port = Find(0, 1, "Ghost Port");
    ASSERT_NE(port, nullptr) << "read as an output";
    EXPECT_STREQ(port->remoteName.text, "Pad Port");
}

// A saved connection whose local port is missing at start (an unplugged USB
// interface) waits for it: the line stays saved through a run without it,
// and the port is bound once it is there. Before, the refresh dropped the
// entry as soon as it found no such port, and the quit saved no line.
TEST_F(SetupHub, ASavedConnectionWaitsForAMissingLocalPort)
{
    MidiClient_Memory() = MIDICLIENT_MEMORY();
    MidiClient_SetBackend(MidiClient_MemoryBackend());
    Midi_Install();
    MidiClient_Start();
    const std::string line = "<MIDITARGET type=\"0\" local=\"Ghost Port\" host=\"Pad\" remote=\"Pad Port\"/>\n";
    dstring saved;
    saved.Assign(line.c_str());
    ASSERT_TRUE(Mac_WritePrefString("Setup", &saved));

    // A run without the port: refreshed a few times, then quit.
    ASSERT_TRUE(Setup_Load(hub));
    for (int i = 0; i < 3; i++) Daemon_RefreshMidiPorts(hub);
    SHAREDPORT* port = Find(0, 0, "Ghost Port");
    ASSERT_NE(port, nullptr) << "the user's connection was dropped";
    EXPECT_EQ(port->present, 0u);
    EXPECT_EQ(port->handle, nullptr);
    ASSERT_TRUE(Setup_Save(hub));
    EXPECT_EQ(SavedSetup(), line);
    Empty();

    // The next run with the port plugged in: bound to its device and open.
    MidiClient_Memory().sources = {MIDIENDPOINT("Ghost Port")};
    MidiClient_Notify();
    ASSERT_TRUE(Setup_Load(hub));
    Daemon_RefreshMidiPorts(hub);
    PEER* pad = AddPeer("Pad", 0x7F000001, 8000);
    Daemon_MaintainPorts(hub, 0);
    port = Find(0, 0, "Ghost Port");
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(port->present, 1u);
    EXPECT_EQ(port->boundPeer, pad);
    EXPECT_NE(port->handle, nullptr);
    ASSERT_TRUE(Setup_Save(hub));
    EXPECT_EQ(SavedSetup(), line);

    // "Remove" ends it: unplugged again, the entry goes and nothing is saved.
    DAEMONCHOICE choice;
    choice.name.Assign("Ghost Port");
    choice.kind = choice.direction = 0;
    DaemonApp_Bind(choice, nullptr, nullptr);
    MidiClient_Memory().sources.clear();
    MidiClient_Notify();
    Daemon_RefreshMidiPorts(hub);
    EXPECT_EQ(Find(0, 0, "Ghost Port"), nullptr);
    ASSERT_TRUE(Setup_Save(hub));
    EXPECT_EQ(SavedSetup(), "");

    Empty();
    MidiClient_Stop();
    MidiClient_SetProcs(nullptr);
    MidiClient_SetBackend(nullptr);
    MidiClient_Memory() = MIDICLIENT_MEMORY();
}
