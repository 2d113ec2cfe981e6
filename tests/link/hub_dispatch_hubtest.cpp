// Every row of the hub's wire table under the editor's and the daemon's
// flags, with who is answered; bundles in and out; opening and closing.
#include <dirent.h>
#include <stdlib.h>

#include "foundation/error.h"
#include "tests/link/hub_fixture.h"
#include "tests/link/hub_isolation.h"

namespace {

// Counts the entries of /proc/self/fd, skipping "." and "..". The descriptor that opendir itself
// holds is counted in every call, so only the difference between two counts means anything.
int OpenDescriptors()
{
    int n = 0;
    DIR* d = opendir("/proc/self/fd");
    while (dirent* e = readdir(d)) n += e->d_name[0] != '.';
    closedir(d);
    return n;
}

// Every row is sent from the device's port with arrival 777 to a hub that already knows Pad. The
// expected answer and the slot log are then checked per row, under each of the two flag sets.
TEST(HubDispatch, EveryRowUnderEditorAndDaemonFlags)
{
    LINK_REQUIRE_ISOLATION();
    const std::string host = Link_HostName();
    // What a hostname query draws under the daemon's flags: one bundle with this computer's name
    // and 0, 0, -1. Rows write "HOST" for it because the name is only known at run time.
    const std::string hostAnnounce = "bundle|/hostname ,siii " + host + " 0 0 -1";
    struct Row {
        const char* name;
        std::string bytes;
        const char* editor; // answers under 0x3002 ("" none), then under 0x3BF6
        const char* daemon;
        const char* at; // who gets them: "device" or "sync"
        const char* logEditor;
        const char* logDaemon;
    };
    // Note-on, note 60, velocity 100: three bytes used as the blob of every data row.
    std::vector<u8> midi = {0x90, 60, 100};
    // Under the daemon's flags each request makes its port (not present, so
    // never opened): the probes then find the binding closed, and data with
    // the id the peer chose is not the binding's (the hub gives its own).
    const Row rows[] = {
        {"hostname query", Osc_Bare("/hostname"), "", "HOST", "device", "", ""},
        {"hostname query, zero word", Osc_Bare("/hostname") + std::string(4, '\0'), "", "HOST", "device", "", ""},
        {"hostname announcement", Osc_Announce("/hostname", "Other", 1, 2, 0), "", "", "device", "", ""},
        {"tavik query", Osc_Bare("/tavik"), "", "", "device", "", ""},
        {"tavik announcement", Osc_Announce("/tavik", "Pad", 2500, 0, 9123), "", "", "device", "updated Pad",
         "updated Pad"},
        {"sync", Osc_Message("/sync", "h", {}, {}), "/sync ,hhh 1234 777", "/sync ,hhh 1234 777", "sync", "", ""},
        {"midi/in list query", Osc_Bare("/midi/in"), "", "bundle|/midi/in ,", "device", "", ""},
        {"midi/in request", Osc_Message("/midi/in", "iss", {"mine", "yours"}, {7}), "", "", "device", "", ""},
        {"midi/in state", Osc_Message("/midi/in", "ii", {}, {7, 2}), "", "", "device", "", ""},
        {"midi/in probe", Osc_Message("/midi/in", "i", {}, {7}), "", "bundle|/midi/in ,ii 7 1", "device", "", ""},
        {"midi/in port list", Osc_Message("/midi/in", "ss", {"A", "B"}, {}), "", "", "device",
         "list 00|port A|port B|end", "list 00|port A|port B|end"},
        {"midi/out list query", Osc_Bare("/midi/out"), "", "bundle|/midi/out ,", "device", "", ""},
        {"midi/out request", Osc_Message("/midi/out", "iss", {"mine", "yours"}, {7}), "", "", "device", "", ""},
        {"midi/out state", Osc_Message("/midi/out", "ii", {}, {7, 2}), "", "", "device", "", ""},
        {"midi/out probe", Osc_Message("/midi/out", "i", {}, {7}), "", "bundle|/midi/out ,ii 7 1", "device", "", ""},
        {"midi/out data", Osc_Message("/midi/out", "ib", {}, {7}, midi), "", "bundle|/midi/in ,ii 7 0", "device", "",
         ""},
        {"midi/out timed data", Osc_Message("/midi/out", "ihb", {}, {7}, midi), "", "bundle|/midi/in ,ii 7 0", "device",
         "", ""},
        {"midi/out data, unknown id", Osc_Message("/midi/out", "ib", {}, {9}, midi), "", "bundle|/midi/in ,ii 9 0",
         "device", "", ""},
        {"midi/out port list", Osc_Message("/midi/out", "s", {"C"}, {}), "", "", "device", "list 01|port C|end",
         "list 01|port C|end"},
        {"kbms/in list query", Osc_Bare("/kbms/in"), "", "bundle|/kbms/in ,", "device", "", ""},
        {"kbms/in probe", Osc_Message("/kbms/in", "i", {}, {8}), "", "bundle|/kbms/in ,ii 8 0", "device", "", ""},
        {"kbms/out probe", Osc_Message("/kbms/out", "i", {}, {8}), "", "bundle|/kbms/out ,ii 8 0", "device", "", ""},
        {"kbms/out data", Osc_Message("/kbms/out", "ib", {}, {8}, midi), "", "bundle|/kbms/in ,ii 8 0", "device", "",
         ""},
        {"kbms/out port list", Osc_Message("/kbms/out", "s", {"K"}, {}), "", "", "device", "list 11|port K|end",
         "list 11|port K|end"},
        {"unknown address", Osc_Bare("/hostnam"), "", "", "device", "", ""},
        {"disconnect", Osc_Bare("/disconnect"), "", "", "device", "removed Pad", "removed Pad"},
    };
    // Each flag set gets a fresh hub and fresh devices, so nothing carries over from the editor
    // pass into the daemon pass.
    for (u32 flags : {u32(DAEMON_EDITOR_FLAGS), u32(DAEMON_DAEMON_FLAGS)}) {
        OpenHub open(flags);
        RecordingHub* hub = open.hub.get();
        UdpDevice device, sync;
        // The device is known: its announcement names a sync port.
        Link_Handle(hub, Osc_Announce("/tavik", "Pad", 2500, 0, int(sync.port)), device.port);
        ASSERT_EQ(Link_CountPeers(hub), 1);
        // Throws away whatever the announcement drew, so the first row sees only its own answer.
        device.Receive(20);
        for (const Row& r : rows) {
            SCOPED_TRACE(std::string(r.name) + (flags == DAEMON_EDITOR_FLAGS ? " editor" : " daemon"));
            // The log holds only this row's slot calls, to be matched against logEditor or
            // logDaemon.
            hub->log.clear();
            // The arrival 777 comes back as the last number of the "/sync ,hhh 1234 777" answer;
            // the 1234 is the int64 that Osc_Message writes for 'h'.
            Link_Handle(hub, r.bytes, device.port, 777);
            std::string expected = flags == DAEMON_EDITOR_FLAGS ? r.editor : r.daemon;
            // "HOST" is swapped for hostAnnounce before the comparison.
            if (expected == "HOST") expected = hostAnnounce;
            const UdpDevice& to = std::string(r.at) == "sync" ? sync : device;
            const UdpDevice& other = &to == &sync ? device : sync;
            // A row with no answer waits 20 ms and a row with an answer waits up to 300 ms, which
            // keeps the silent rows quick.
            std::string got = Osc_Join(to.Receive(expected.empty() ? 20 : 300));
            // For the sync row only the part the row gives is compared; whatever follows is not
            // fixed by the test.
            if (std::string(r.name) == "sync")
                EXPECT_EQ(got.substr(0, expected.size()), expected);
            else
                EXPECT_EQ(got, expected);
            // Each answer goes to one socket only; the other one must stay silent.
            EXPECT_EQ(Osc_Join(other.Receive(5)), "");
            std::string log;
            // The log entries are joined by "|" to match the row strings, e.g. "list 00|port
            // A|port B|end".
            for (const std::string& l : hub->log) log += (log.empty() ? "" : "|") + l;
            EXPECT_EQ(log, flags == DAEMON_EDITOR_FLAGS ? r.logEditor : r.logDaemon);
        }
        // The last row, /disconnect, removes Pad, so under both flag sets the table ends empty.
        EXPECT_EQ(Link_CountPeers(hub), 0);
    }
}

// Three queries in one bundle get their three answers back in a single datagram. Under the
// daemon's flags /midi/in and /kbms/out answer with empty lists (",").
TEST(HubDispatch, BundleOfThreeQueriesIsAnsweredInOneBundle)
{
    LINK_REQUIRE_ISOLATION();
    OpenHub open(DAEMON_DAEMON_FLAGS);
    UdpDevice device;
    Link_Handle(open.hub.get(), Osc_Bundle({Osc_Bare("/hostname"), Osc_Bare("/midi/in"), Osc_Bare("/kbms/out")}),
                device.port);
    std::vector<std::string> got = device.Receive(300);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(Osc_Join(got), "bundle|/hostname ,siii " + Link_HostName() + " 0 0 -1|/midi/in ,|/kbms/out ,");
}

TEST(HubDispatch, BrokenBundlesAreIgnoredWithoutAHang)
{
    LINK_REQUIRE_ISOLATION();
    OpenHub open(DAEMON_DAEMON_FLAGS);
    UdpDevice device;
    std::string query = Osc_Bare("/hostname");
    // Builds a bundle header and one element whose size word is given, followed by the query's
    // real bytes. The query is 12 bytes ("/hostname" plus 3 zero bytes), so sized(13) claims one
    // byte more than is there.
    auto sized = [&](u32 size) {
        std::string b = Osc_Bundle({});
        b += std::string{char(size >> 24), char(size >> 16), char(size >> 8), char(size)} + query;
        return b;
    };
    // Each case must draw no answer. The two huge sizes overflow a 32-bit offset sum or turn
    // negative as a signed int. The last case is the 16-byte header plus 2 bytes, too short to
    // hold a size word.
    const std::pair<const char*, std::string> cases[] = {
        {"first size past the end", sized(u32(query.size()) + 1)},
        {"size 0", sized(0)},
        {"size 0xFFFFFFFD", sized(0xFFFFFFFD)},
        {"size 0x80000000", sized(0x80000000)},
        {"nested bundle", Osc_Bundle({Osc_Bundle({query})})},
        {"shorter than 20 bytes", std::string("#bundle\0\0\0\0\0\0\0\0\0\0\0", 18)},
    };
    // A case that hung the hub would stall here, before the 50 ms wait for no answer.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        Link_Handle(open.hub.get(), c.second, device.port);
        EXPECT_EQ(Osc_Join(device.Receive(50)), "");
    }
    // A size-0 element is skipped and the walk goes on to the next.
    std::string zeroThenQuery = Osc_Bundle({}) + std::string(4, '\0');
    // The size word is query.size(), so 12 sits in its low byte and the three zero bytes come
    // first.
    zeroThenQuery += std::string{0, 0, 0, char(query.size())} + query;
    Link_Handle(open.hub.get(), zeroThenQuery, device.port);
    EXPECT_EQ(Osc_Join(device.Receive(300)), "bundle|/hostname ,siii " + Link_HostName() + " 0 0 -1");
}

TEST(HubDispatch, LibloBundleWithZeroTimeTagIsRead)
{
    LINK_REQUIRE_ISOLATION();
    OpenHub open(DAEMON_EDITOR_FLAGS);
    UdpDevice device;
    lo_timetag zero = {0, 0};
    // liblo writes the zero time tag itself; the hub must still read the element.
    lo_bundle b = lo_bundle_new(zero);
    lo_message a = lo_message_new();
    lo_message_add_string(a, "Pad");
    lo_message_add_int32(a, 1);
    lo_message_add_int32(a, 2);
    lo_message_add_int32(a, 0);
    lo_bundle_add_message(b, "/tavik", a);
    size_t size = 0;
    // With a null buffer liblo allocates the bytes, so they are released with free().
    // lo_bundle_free_recursive frees the bundle and the message inside it.
    void* data = lo_bundle_serialise(b, nullptr, &size);
    Link_Handle(open.hub.get(), std::string((const char*)data, size), device.port);
    free(data);
    lo_bundle_free_recursive(b);
    PEER* pad = Link_PeerNamed(open.hub.get(), "Pad");
    ASSERT_NE(pad, nullptr);
    // number1 and number2 are the announcement's first two ints, 1 and 2.
    EXPECT_EQ(pad->number1, 1);
    EXPECT_EQ(pad->number2, 2);
}

TEST(HubDispatch, RealDatagramsAreReadAndAnsweredOnPort8001)
{
    LINK_REQUIRE_ISOLATION();
    OpenHub open(DAEMON_DAEMON_FLAGS);
    UdpDevice device;
    // These go through real sockets to LINK_UDP_PORT and are read by Daemon_Poll, not handed to
    // Link_Handle.
    device.SendTo(LINK_UDP_PORT, Osc_Bare("/hostname"));
    // Longer than a datagram may be: dropped, not read cut.
    device.SendTo(LINK_UDP_PORT, Osc_Bundle({std::string(1480, 'x')}));
    Daemon_Poll(open.hub.get(), DAEMON_POLL_DATAGRAMS);
    EXPECT_EQ(Osc_Join(device.Receive(300)), "bundle|/hostname ,siii " + Link_HostName() + " 0 0 -1");
}

TEST(HubDispatch, AnswersAreLimitedPerNetworkSource)
{
    LINK_REQUIRE_ISOLATION();
    OpenHub open(DAEMON_DAEMON_FLAGS);
    LANGUARD* g = &open.hub->guard;
    const LINKNET nets[] = {{0x0A010200, 0xFFFFFF00, 0x0A0102FF}};
    const u32 addresses[] = {0x0A010201};
    LanGuard_SetInterfaces(g, nets, addresses, 1);
    int answered = 0;
    // One source asking 100 times gets only its burst. The window of 40 to 42 allows for tokens
    // refilled while the loop runs.
    for (int i = 0; i < 100; i++) answered += LanGuard_MayAnswer(g, 0x0A010207, 5000);
    EXPECT_GE(answered, 40); // the burst, and what a slow machine refills meanwhile
    EXPECT_LE(answered, 42);
    // 200 a second in all: more sources do not get more.
    int total = 0;
    // 16 more sources ask 40 times each, 640 asks in all, yet the total answered stays between 200
    // and 205.
    for (u32 ip = 0x0A010210; ip < 0x0A010220; ip++)
        for (int i = 0; i < 40; i++) total += LanGuard_MayAnswer(g, ip, 5000);
    EXPECT_LE(answered + total, 205);
    EXPECT_GE(answered + total, 200);
    // Never to a broadcast or multicast address or port 0; loopback always.
    EXPECT_FALSE(LanGuard_MayAnswer(g, 0xFFFFFFFF, 8001));
    EXPECT_FALSE(LanGuard_MayAnswer(g, 0xE0000001, 8001));
    EXPECT_FALSE(LanGuard_MayAnswer(g, 0x0A010208, 0));
    // Loopback is answered every time, even after the shared budget has been spent above.
    for (int i = 0; i < 100; i++) ASSERT_TRUE(LanGuard_MayAnswer(g, 0x7F000001, 5000));
    // Queries from this computer are all answered.
    UdpDevice device;
    // The hub answers all 100 queries from a loopback port, however fast they come.
    for (int i = 0; i < 100; i++) Link_Handle(open.hub.get(), Osc_Bare("/hostname"), device.port);
    EXPECT_EQ(device.Receive(300).size(), 100u);
}

TEST(HubOpen, Port8001TakenFailsWithTheBindMessageAndLeavesNothingOpen)
{
    LINK_REQUIRE_ISOLATION();
    // This socket takes port 8001 on every address before the hub tries to.
    int other = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    int yes = 1;
    setsockopt(other, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes)); // even one that allows sharing
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_port = htons(8001);
    ASSERT_EQ(bind(other, (sockaddr*)&a, sizeof(a)), 0);
    // Counted after that socket is open, so the comparison below sees only descriptors the failed
    // open might have left behind.
    int before = OpenDescriptors();
    {
        RecordingHub hub;
        EXPECT_EQ(Daemon_Open(&hub, DAEMON_DAEMON_FLAGS), 0);
        EXPECT_STREQ(Sys_GetLastError(),
                     "Couldn't bind to port 8001. Please check if port is used by another application or service.");
        EXPECT_EQ(hub.udp, nullptr);
        EXPECT_EQ(hub.listener, nullptr);
        // A failed open leaves no descriptor of its own behind.
        EXPECT_EQ(OpenDescriptors(), before);
    }
    close(other);
}

TEST(HubOpen, DisconnectAllSaysGoodbyeAndClosesEverything)
{
    LINK_REQUIRE_ISOLATION();
    // Counted before the device socket is made, hence the "+ 1" at the end.
    int before = OpenDescriptors();
    UdpDevice device;
    {
        OpenHub open(DAEMON_DAEMON_FLAGS);
        RecordingHub* hub = open.hub.get();
        Link_Handle(hub, Osc_Announce("/tavik", "Pad", 0, 0, 0), device.port);
        ASSERT_EQ(Link_CountPeers(hub), 1);
        Daemon_DisconnectAll(hub);
        EXPECT_EQ(Link_CountPeers(hub), 0);
        // Every shared port list must be empty after DisconnectAll.
        for (const SHAREDPORTLIST& l : hub->ports) EXPECT_EQ(l.count, 0u);
        EXPECT_EQ(hub->udp, nullptr);
        EXPECT_EQ(hub->listener, nullptr);
        // The known peer gets one bare "/disconnect" as its goodbye.
        EXPECT_EQ(Osc_Join(device.Receive(300)), "/disconnect");
    }
    EXPECT_EQ(OpenDescriptors(), before + 1); // the device's own socket
}

} // namespace
