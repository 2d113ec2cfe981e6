// Port sharing on loopback: binding and releasing in-process MIDI and
// keyboard/mouse ports, data plain and timed, port lists, the input pump,
// the user's bindings and their upkeep, and the mends: input only with
// consent, no takeover of the user's bindings, data only from the bound peer,
// bounded creation on request, cut port lists, far-ahead peer times.
#include <stdlib.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "foundation/clock.h"
#include "link/kbmouse_ports.h"
#include "link/midi_ports.h"
#include "link/port_wake.h"
#include "tests/link/hub_fixture.h"
#include "tests/link/hub_isolation.h"
#include "tests/link/stream_pair.h"
#include "tests/support/fake_clock.h"

namespace {

struct WRITE {
    std::vector<u8> bytes;
    u64 time;
};

void RecordWrite(void*, void* context, const u8* bytes, u32 count, u64 time, void*)
{
    static_cast<std::vector<WRITE>*>(context)->push_back({std::vector<u8>(bytes, bytes + count), time});
}

// An in-process MIDI port that lives for the test.
struct MidiPort {
    void* port;
    MidiPort(u32 kind, const char* name, std::vector<WRITE>* writes = nullptr)
        : port(Midi_Ports.CreatePort(kind, name, writes ? RecordWrite : nullptr, writes, 0))
    {}
    ~MidiPort() { Midi_Ports.ClosePort(port); }
};

std::string TimedData(const char* path, u32 id, u64 sent, const std::vector<std::pair<u64, std::vector<u8>>>& records,
                      u32 lastLength = 0)
{
    std::vector<u8> blob;
    auto put = [&](u32 v) {
        for (int s = 24; s >= 0; s -= 8) blob.push_back(u8(v >> s));
    };
    for (const auto& r : records) {
        put(u32(r.first >> 32));
        put(u32(r.first));
        put(u32(r.second.size()));
        blob.insert(blob.end(), r.second.begin(), r.second.end());
    }
    if (lastLength) {
        put(0);
        put(1);
        put(lastLength);
        blob.push_back(1);
    }
    lo_message m = lo_message_new();
    lo_message_add_int32(m, i32(id));
    lo_message_add_int64(m, i64(sent));
    lo_blob b = lo_blob_new(i32(blob.size()), blob.data());
    lo_message_add_blob(m, b);
    lo_blob_free(b);
    return Osc_Bytes(path, m);
}

// The blob of a ",ib" or ",ihb" message sent as a plain datagram.
std::vector<u8> BlobOf(const std::string& packet, bool timed)
{
    size_t at = 12 + (timed ? 8 : 4) + 4 + (timed ? 8 : 0);
    if (packet.size() < at + 4) return {};
    u32 n = Osc_Size((const u8*)packet.data() + at);
    return std::vector<u8>(packet.begin() + long(at) + 4, packet.begin() + long(at + 4 + n));
}

class PortSharing : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!Link_Isolated()) GTEST_SKIP() << "no network namespace of our own: the hub would broadcast";
        open = std::make_unique<OpenHub>(DAEMON_DAEMON_FLAGS);
        hub = open->hub.get();
        Announce(pad, "Pad");
    }

    void Announce(UdpDevice& device, const char* name, int syncPort = 0)
    {
        Link_Handle(hub, Osc_Announce("/tavik", name, 2500, 0, syncPort), device.port);
        device.Receive(10);
    }

    SHAREDPORT* Port(u32 kind, u32 direction, const char* name)
    {
        return BsTree_FindName(&hub->ports[kind * 2 + direction], name);
    }
    // The id this hub gave the binding of the port.
    i32 Id(u32 kind, u32 direction, const char* name)
    {
        SHAREDPORT* port = Port(kind, direction, name);
        return port ? i32(port->bindingId) : 0;
    }
    // The answer got (evaluated first: it makes the binding) against the
    // answer ",ii" about the port's binding, alone in a bundle.
    void ExpectAnswer(const std::string& got, const char* address, u32 kind, u32 direction, const char* name, int state)
    {
        EXPECT_EQ(got, Answer(address, kind, direction, name, state));
    }
    // The answer ",ii" about the port's binding, alone in a bundle.
    std::string Answer(const char* address, u32 kind, u32 direction, const char* name, int state)
    {
        return "bundle|" + std::string(address) + " ,ii " + std::to_string(Id(kind, direction, name)) + " " +
               std::to_string(state);
    }

    std::string Exchange(UdpDevice& device, const std::string& bytes, int waitMs = 200)
    {
        Link_Handle(hub, bytes, device.port, Time_Microseconds());
        return Osc_Join(device.Receive(waitMs));
    }

    std::unique_ptr<OpenHub> open;
    RecordingHub* hub = nullptr;
    UdpDevice pad;
};

TEST_F(PortSharing, RequestOpensTheOutputAndItsDataReachesIt)
{
    std::vector<WRITE> writes;
    MidiPort synth(1, "Synth", &writes);
    Daemon_RefreshMidiPorts(hub);
    const std::string bind = Osc_Message("/midi/in", "iss", {"Pad Out", "Synth"}, {5});
    std::string answer = Exchange(pad, bind);
    const i32 id = Id(0, 1, "Synth");
    EXPECT_EQ(answer, "bundle|/midi/in ,ii " + std::to_string(id) + " 2") << "the id is this hub's";
    EXPECT_NE(id, 5);
    EXPECT_EQ(Exchange(pad, bind), answer) << "asked again, answered again";
    SHAREDPORT* port = Port(0, 1, "Synth");
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(port->references, 1);
    EXPECT_STREQ(port->remoteName.text, "Pad Out");

    EXPECT_EQ(Exchange(pad, Osc_Message("/midi/out", "ib", {}, {id}, {0x90, 60, 100}), 30), "");
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].bytes, (std::vector<u8>{0x90, 60, 100}));
    EXPECT_EQ(writes[0].time, 0u);
    // The id the peer chose is not the binding's on data.
    EXPECT_EQ(Exchange(pad, Osc_Message("/midi/out", "ib", {}, {5}, {0x80, 60, 0})), "bundle|/midi/in ,ii 5 0");
    EXPECT_EQ(writes.size(), 1u);
    // The same id from another address, or from another port of the same address, is not the binding's peer.
    Link_Handle(hub, Osc_Message("/midi/out", "ib", {}, {id}, {0x80, 60, 0}), pad.port, 0, 0x7F000002);
    UdpDevice forger;
    Link_Handle(hub, Osc_Message("/midi/out", "ib", {}, {id}, {0x80, 60, 0}), forger.port);
    EXPECT_EQ(writes.size(), 1u);

    // A release with another id changes nothing; the right one frees the port, unanswered.
    EXPECT_EQ(Exchange(pad, Osc_Message("/midi/in", "iss", {"", "Synth"}, {6}), 30), "");
    EXPECT_EQ(port->references, 1);
    EXPECT_EQ(Exchange(pad, Osc_Message("/midi/in", "iss", {"", "Synth"}, {5}), 30), "");
    EXPECT_EQ(port->references, 0);
    EXPECT_EQ(port->handle, nullptr);
    EXPECT_EQ(port->boundPeer, nullptr);
    EXPECT_EQ(Exchange(pad, Osc_Message("/midi/out", "ib", {}, {id}, {0x90, 60, 100})),
              "bundle|/midi/in ,ii " + std::to_string(id) + " 0");
}

// The sender of a packet that came on a stream.
LINKSENDER FromStream(StreamPair& pair, const char* device)
{
    LINKSENDER s;
    s.transport = 2;
    s.ip = pair.stream->ip;
    s.port = pair.stream->port;
    s.stream = pair.stream.get();
    s.generation = pair.stream->generation;
    s.deviceName.Assign(device);
    return s;
}

void HandleFrom(DAEMON* hub, const std::string& bytes, LINKSENDER sender)
{
    Daemon_HandlePacket(hub, (const u8*)bytes.data(), u32(bytes.size()), &sender, Time_Microseconds());
}

// A binding made over a stream takes data from that stream only: not from
// another stream, nor from a datagram of the same address.
TEST_F(PortSharing, AStreamBindingTakesDataFromItsStreamOnly)
{
    std::vector<WRITE> writes;
    MidiPort synth(1, "Synth", &writes);
    Daemon_RefreshMidiPorts(hub);
    StreamPair usb, other;
    other.stream->address.Assign("device-2");
    HandleFrom(hub, Osc_Announce("/tavik", "Tab", 2500, 0, 0), FromStream(usb, "device-1"));
    HandleFrom(hub, Osc_Announce("/tavik", "Other", 2500, 0, 0), FromStream(other, "device-2"));
    usb.FarFrames(50);
    other.FarFrames(50);
    HandleFrom(hub, Osc_Message("/midi/in", "iss", {"Tab Out", "Synth"}, {7}), FromStream(usb, "device-1"));
    EXPECT_EQ(Osc_Join(usb.FarFrames(200)), Answer("/midi/in", 0, 1, "Synth", 2));
    const std::string note = Osc_Message("/midi/out", "ib", {}, {Id(0, 1, "Synth")}, {0x90, 60, 100});
    HandleFrom(hub, note, FromStream(usb, "device-1"));
    ASSERT_EQ(writes.size(), 1u);

    HandleFrom(hub, note, FromStream(other, "device-2"));
    EXPECT_EQ(writes.size(), 1u) << "another stream";
    EXPECT_EQ(Osc_Join(other.FarFrames(200)), Answer("/midi/in", 0, 1, "Synth", 0));
    Link_Handle(hub, note, pad.port, Time_Microseconds(), usb.stream->ip);
    EXPECT_EQ(writes.size(), 1u) << "a datagram from the stream's address";
    // A stream closed and opened again is a new connection: its data is not the binding's.
    LINKSENDER stale = FromStream(usb, "device-1");
    stale.generation = usb.stream->generation + 1;
    HandleFrom(hub, note, stale);
    EXPECT_EQ(writes.size(), 1u) << "another generation of the stream";
    open.reset(); // the hub says goodbye on the streams while they are there
}

// Bound to this computer's own device, data comes from its port (at any own
// address), not from another port of this computer nor from another host.
TEST_F(PortSharing, ALocalBindingTakesDataFromItsOwnPortOnly)
{
    std::vector<WRITE> writes;
    MidiPort synth(1, "Synth", &writes);
    Daemon_RefreshMidiPorts(hub);
    UdpDevice local, second;
    Announce(local, Link_HostName().c_str());
    PEER* peer = Link_PeerNamed(hub, Link_HostName().c_str());
    ASSERT_NE(peer, nullptr);
    ASSERT_TRUE(peer->isLocal);
    ExpectAnswer(Exchange(local, Osc_Message("/midi/in", "iss", {"Own Out", "Synth"}, {9})), "/midi/in", 0, 1, "Synth",
                 2);
    const std::string note = Osc_Message("/midi/out", "ib", {}, {Id(0, 1, "Synth")}, {0x90, 60, 100});
    Link_Handle(hub, note, second.port);
    EXPECT_EQ(writes.size(), 0u) << "another port of an own address";
    Link_Handle(hub, note, local.port);
    EXPECT_EQ(writes.size(), 1u) << "the device's own port";
    Link_Handle(hub, note, local.port, 0, 0x0A000063);
    EXPECT_EQ(writes.size(), 1u) << "another host";
}

TEST_F(PortSharing, BindingIdsCountFromARandomStartNeverZeroNorTheRecordsAddress)
{
    MidiPort a(1, "A"), b(1, "B");
    Daemon_RefreshMidiPorts(hub);
    SHAREDPORT* pa = Port(0, 1, "A");
    SHAREDPORT* pb = Port(0, 1, "B");
    ASSERT_TRUE(pa && pb);
    EXPECT_NE(pa->ownId, pb->ownId);
    EXPECT_NE(pa->ownId, u32(uintptr_t(pa)));
    EXPECT_NE(pb->ownId, u32(uintptr_t(pb)));
    // Hubs start at different places (eight equal 32-bit draws would be a broken source).
    std::set<u32> starts;
    for (int i = 0; i < 8; i++) starts.insert(RecordingHub().nextBindingId.load());
    EXPECT_GT(starts.size(), 1u);
    // The counter wraps past 0, which means "no binding".
    hub->nextBindingId = 0xFFFFFFFFu;
    EXPECT_EQ(Daemon_NewBindingId(hub), 0xFFFFFFFFu);
    EXPECT_EQ(Daemon_NewBindingId(hub), 1u);
}

TEST_F(PortSharing, TimedRecordsMoveOntoThisClock)
{
    std::vector<WRITE> writes;
    MidiPort synth(1, "Synth", &writes);
    Daemon_RefreshMidiPorts(hub);
    ExpectAnswer(Exchange(pad, Osc_Message("/midi/in", "iss", {"Pad Out", "Synth"}, {5})), "/midi/in", 0, 1, "Synth",
                 2);
    const u32 id = u32(Id(0, 1, "Synth"));
    const u64 sent = 0xFFFFFFFFFFFF0000ull; // the sender's clock is far from this one: the shift wraps
    const u64 arrival = Time_Microseconds();
    std::vector<u8> note = {0x90, 60, 100};
    Link_Handle(hub,
                TimedData("/midi/out", id, sent,
                          {{sent + 100, note}, {sent + 250, note}, {0, note}, {sent + 5000000, note}}, 0x7FFFFFF0),
                pad.port, arrival);
    ASSERT_EQ(writes.size(), 4u) << "the record claiming more bytes than remain ends the walk";
    EXPECT_EQ(writes[0].time, arrival + 100);
    EXPECT_EQ(writes[1].time, arrival + 250);
    EXPECT_EQ(writes[2].time, 0u);
    EXPECT_EQ(writes[3].time, 0u) << "more than a second ahead goes out now";
    // A blob count beyond the message is ignored.
    std::string cut = TimedData("/midi/out", id, sent, {{sent, note}});
    cut.resize(cut.size() - 8);
    Link_Handle(hub, cut, pad.port, arrival);
    EXPECT_EQ(writes.size(), 4u);
}

TEST_F(PortSharing, AGoneLocalPortIsReportedOnceAndAnUnboundOneLeaves)
{
    auto synth = std::make_unique<MidiPort>(1, "Synth");
    auto spare = std::make_unique<MidiPort>(1, "Spare");
    Daemon_RefreshMidiPorts(hub);
    ASSERT_EQ(hub->ports[1].count, 2u);
    ExpectAnswer(Exchange(pad, Osc_Message("/midi/in", "iss", {"Pad Out", "Synth"}, {5})), "/midi/in", 0, 1, "Synth",
                 2);
    synth.reset();
    spare.reset();
    Daemon_RefreshMidiPorts(hub);
    EXPECT_EQ(Osc_Join(pad.Receive(200)), Answer("/midi/in", 0, 1, "Synth", 1));
    Daemon_RefreshMidiPorts(hub);
    EXPECT_EQ(Osc_Join(pad.Receive(30)), "");
    ASSERT_EQ(hub->ports[1].count, 1u);
    EXPECT_EQ(Port(0, 1, "Synth")->handle, nullptr);
    // Back again: opened and reported open.
    MidiPort again(1, "Synth");
    Daemon_RefreshMidiPorts(hub);
    EXPECT_EQ(Osc_Join(pad.Receive(200)), Answer("/midi/in", 0, 1, "Synth", 2));
}

TEST_F(PortSharing, PortListsAnswerPresentNamesInByteOrderAndFitOneDatagram)
{
    std::vector<std::unique_ptr<MidiPort>> ports;
    for (const char* n : {"b", "a", "C"}) ports.push_back(std::make_unique<MidiPort>(1, n));
    Daemon_RefreshMidiPorts(hub);
    EXPECT_EQ(Exchange(pad, Osc_Bare("/midi/out")), "bundle|/midi/out ,sss C a b");
    EXPECT_EQ(Exchange(pad, Osc_Bare("/midi/in")), "bundle|/midi/in ,");
    ports.clear();
    for (int i = 0; i < 300; i++) {
        char name[201];
        snprintf(name, sizeof(name), "%03d%s", i, std::string(197, 'x').c_str());
        ports.push_back(std::make_unique<MidiPort>(1, name));
    }
    Daemon_RefreshMidiPorts(hub);
    Daemon_RefreshMidiPorts(hub); // the first made room for the new names only as it ended
    EXPECT_EQ(hub->ports[1].count, LINK_MAX_SHARED_PORTS);
    Link_Handle(hub, Osc_Bare("/midi/out"), pad.port);
    std::vector<std::string> got = pad.Receive(200);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_LE(got[0].size(), LINK_DATAGRAM_MAX);
    std::vector<std::string> messages = Osc_Messages(got[0]);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1].substr(0, 20), "/midi/out ,sssssss 0") << "7 names of 200 bytes fit, and 7 tags";
}

TEST_F(PortSharing, KeyboardAndMouseOpenOnlyWithConsent)
{
    void* keyboard = KbMouse_Ports.CreatePort(1, "Mouse and Keyboard", nullptr, nullptr, 0);
    Daemon_RefreshKbMousePorts(hub);
    const std::string bind = Osc_Message("/kbms/in", "iss", {"Pad Keys", "Mouse and Keyboard"}, {8});
    auto move = [&] {
        return Osc_Message("/kbms/out", "ib", {}, {Id(1, 1, "Mouse and Keyboard")},
                           {0, 0, 0, 0, 0, 0, 0, 100, 0, 0, 0, 200});
    };
    u8 ring[64];
    // No policy: not bound, not opened, not answered; data is not written anywhere.
    EXPECT_EQ(Exchange(pad, bind, 30), "");
    EXPECT_EQ(Exchange(pad, Osc_Message("/kbms/in", "i", {}, {8})), "bundle|/kbms/in ,ii 8 0");
    EXPECT_EQ(Port(1, 1, "Mouse and Keyboard")->boundPeer, nullptr);
    EXPECT_EQ(Exchange(pad, Osc_Message("/kbms/out", "ib", {}, {8}, {0, 0, 0, 0, 0, 0, 0, 100, 0, 0, 0, 200})),
              "bundle|/kbms/in ,ii 8 0");
    EXPECT_EQ(KbMouse_Ports.ReadPort(keyboard, ring, sizeof(ring), nullptr), 0u);
    // A policy that names other peers keeps it closed; one that allows Pad opens it.
    static const char* s_allowed = "Other";
    hub->inputPolicy = [](void*, const PEER* peer, const char*) { return peer->name.Compare(s_allowed) == 0; };
    EXPECT_EQ(Exchange(pad, bind, 30), "");
    s_allowed = "Pad";
    ExpectAnswer(Exchange(pad, bind), "/kbms/in", 1, 1, "Mouse and Keyboard", 2);
    EXPECT_EQ(Exchange(pad, move(), 30), "");
    EXPECT_EQ(KbMouse_Ports.ReadPort(keyboard, ring, sizeof(ring), nullptr), 12u);
    // Allowed no longer: its next events are not written.
    s_allowed = "Other";
    EXPECT_EQ(Exchange(pad, move(), 30), "");
    EXPECT_EQ(KbMouse_Ports.ReadPort(keyboard, ring, sizeof(ring), nullptr), 0u);
    open.reset();
    KbMouse_Ports.DeletePort(keyboard);
}

// The peer check has work while a peer is there or a user's binding waits
// for its peer; with neither it may sleep until a peer comes.
TEST_F(PortSharing, ThePeerCheckHasWorkWhileAPeerOrASavedBindingWaits)
{
    MidiPort synth(1, "Synth");
    Daemon_RefreshMidiPorts(hub);
    EXPECT_TRUE(Daemon_HasPeerWork(hub)) << "Pad is there";
    ASSERT_EQ(Daemon_BindSharedPort(hub, "Synth", 0, 1, "Pad", 0, 0, "Pad In", 1, nullptr), 1);
    Link_Handle(hub, Osc_Bare("/disconnect"), pad.port);
    ASSERT_EQ(Link_CountPeers(hub), 0);
    EXPECT_TRUE(Daemon_HasPeerWork(hub)) << "the user's binding waits for Pad";
    ASSERT_EQ(Daemon_BindSharedPort(hub, "Synth", 0, 1, "Pad", 0, 0, nullptr, 1, nullptr), 1);
    EXPECT_FALSE(Daemon_HasPeerWork(hub)) << "nothing to watch";
}

TEST_F(PortSharing, TheUsersBindingStaysWithItsPeer)
{
    UdpDevice other;
    Announce(other, "Other");
    MidiPort synth(1, "Synth"), drums(1, "Drums");
    Daemon_RefreshMidiPorts(hub);
    ASSERT_EQ(Daemon_BindSharedPort(hub, "Synth", 0, 1, "Pad", 0, 0, "Pad In", 1, nullptr), 1);
    EXPECT_EQ(Daemon_BindSharedPort(hub, "Nowhere", 0, 1, "Pad", 0, 0, "Pad In", 1, nullptr), 0);
    SHAREDPORT* port = Port(0, 1, "Synth");
    u32 id = port->bindingId;
    EXPECT_NE(id, 0u);
    EXPECT_NE(id, Port(0, 1, "Drums")->ownId);
    std::string host = Link_HostName();
    EXPECT_EQ(Osc_Join(pad.Receive(200)),
              "bundle|/hostname ,siii " + host + " 0 0 -1|/midi/out ,iss " + std::to_string(i32(id)) + " Synth Pad In");
    // Another peer asking for it is refused and changes nothing.
    EXPECT_EQ(Exchange(other, Osc_Message("/midi/in", "iss", {"Other Out", "Synth"}, {3})), "bundle|/midi/in ,ii 3 1");
    cstring<256> peerName;
    u32 bound = 0, state = 9;
    ASSERT_EQ(Daemon_QuerySharedPort(hub, "Synth", 0, 1, &peerName, nullptr, nullptr, nullptr, &bound, &state, nullptr,
                                     nullptr),
              1);
    EXPECT_STREQ(peerName.text, "Pad");
    EXPECT_EQ(bound, 1u);
    EXPECT_EQ(state, 0u);
    // Pad accepts; the binding is open on both sides.
    Link_Handle(hub, Osc_Message("/midi/out", "ii", {}, {i32(id), 2}), pad.port);
    EXPECT_EQ(port->state, 2u);
    // Unbinding tells Pad and gives the port back.
    ASSERT_EQ(Daemon_BindSharedPort(hub, "Synth", 0, 1, "Pad", 0, 0, nullptr, 1, nullptr), 1);
    EXPECT_EQ(Osc_Join(pad.Receive(200)), "bundle|/midi/out ,iss " + std::to_string(i32(id)) + "  Pad In");
    EXPECT_EQ(port->references, 0);
    EXPECT_EQ(port->handle, nullptr);
}

TEST_F(PortSharing, UpkeepProbesReRequestsAndFindsThePeerAgain)
{
    MidiPort synth(1, "Synth");
    Daemon_RefreshMidiPorts(hub);
    FakeClock_Install(i64(Time_Microseconds()));
    ASSERT_EQ(Daemon_BindSharedPort(hub, "Synth", 0, 1, "Later", 0, 0, "Its In", 1, nullptr), 1);
    SHAREDPORT* port = Port(0, 1, "Synth");
    EXPECT_EQ(port->boundPeer, nullptr);
    EXPECT_EQ(port->references, 0);
    UdpDevice later;
    Announce(later, "Later");
    Daemon_MaintainPorts(hub, 0);
    std::string request = "/midi/out ,iss " + std::to_string(i32(port->bindingId)) + " Synth Its In";
    std::vector<std::string> got = Osc_Messages(later.Receive(200).at(0));
    EXPECT_EQ(got.back(), request);
    EXPECT_EQ(port->references, 1);
    Daemon_MaintainPorts(hub, 0);
    EXPECT_TRUE(later.Receive(30).empty()) << "not yet";
    FakeClock_AdvanceMs(5001);
    Daemon_MaintainPorts(hub, 0);
    EXPECT_EQ(Osc_Join(later.Receive(200)), "bundle|" + request);
    // Closed on its side: probed every 10 s.
    Link_Handle(hub, Osc_Message("/midi/out", "ii", {}, {i32(port->bindingId), 1}), later.port);
    FakeClock_AdvanceMs(10001);
    Daemon_MaintainPorts(hub, 0);
    EXPECT_EQ(Osc_Join(later.Receive(200)), "bundle|/midi/out ,i " + std::to_string(i32(port->bindingId)));
    FakeClock_Remove();
}

TEST_F(PortSharing, CreationOnRequestIsBoundedPerPeerAndList)
{
    std::vector<std::unique_ptr<UdpDevice>> devices;
    for (int d = 0; d < 5; d++) {
        devices.push_back(std::make_unique<UdpDevice>());
        Announce(*devices.back(), ("Dev " + std::to_string(d)).c_str());
        for (int i = 0; i < 20; i++)
            Link_Handle(
                hub,
                Osc_Message("/midi/in", "iss", {"Out", "Made " + std::to_string(d) + " " + std::to_string(i)}, {i + 1}),
                devices.back()->port);
        EXPECT_EQ(hub->ports[1].count, std::min(16u * (d + 1), 64u));
    }
    EXPECT_EQ(Osc_Join(devices[0]->Receive(30)), "") << "ports not here are never answered";
    // A departing peer takes the ports made for it along.
    Link_Handle(hub, Osc_Bare("/disconnect"), devices[0]->port);
    EXPECT_EQ(hub->ports[1].count, 48u);
}

TEST_F(PortSharing, PumpSendsWhatWaitsInWholeMessagesAndRecords)
{
    MidiPort keys(0, "Keys");
    void* recorder = KbMouse_Ports.CreatePort(0, "Recorder", nullptr, nullptr, 0);
    Daemon_RefreshMidiPorts(hub);
    Daemon_RefreshKbMousePorts(hub);
    PortWake_Wait(0);
    ExpectAnswer(Exchange(pad, Osc_Message("/midi/out", "iss", {"Pad In", "Keys"}, {9})), "/midi/out", 0, 0, "Keys", 2);
    EXPECT_TRUE(PortWake_Wait(0)) << "a binding wakes the pump: what the port holds may go";
    ExpectAnswer(Exchange(pad, Osc_Message("/kbms/out", "iss", {"Pad In", "Recorder"}, {10})), "/kbms/out", 1, 0,
                 "Recorder", 2);

    PortWake_Wait(0);
    const u8 note[3] = {0x90, 60, 100};
    for (int i = 0; i < 3; i++) Midi_Ports.WritePort(keys.port, note, 3, 0);
    EXPECT_TRUE(PortWake_Wait(1000)) << "a write wakes the pump";
    Daemon_PumpInputs(hub, 0);
    std::vector<std::string> got = pad.Receive(200);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].substr(0, 16), std::string("/midi/out\0\0\0,ib\0", 16));
    EXPECT_EQ(BlobOf(got[0], false), (std::vector<u8>{0x90, 60, 100, 0x90, 60, 100, 0x90, 60, 100}));

    // Records of 12, 8 and 4 bytes, more than one read takes: whole records in order.
    std::vector<u8> records;
    for (int i = 0; i < 120; i++) {
        u32 type = i % 3 == 0 ? 0 : i % 3 == 1 ? 1 : 7;
        u32 size = KbMouse_RecordSize(type);
        std::vector<u8> r(size, 0);
        r[3] = u8(type);
        if (size > 4) r[7] = u8(i);
        records.insert(records.end(), r.begin(), r.end());
    }
    ASSERT_EQ(KbMouse_Ports.WritePort(recorder, records.data(), u32(records.size()), 0), 1);
    Daemon_PumpInputs(hub, 1);
    std::vector<u8> received;
    for (const std::string& packet : pad.Receive(200)) {
        std::vector<u8> blob = BlobOf(packet, false);
        received.insert(received.end(), blob.begin(), blob.end());
    }
    EXPECT_EQ(received, records);

    // A peer with a clock exchange gets timed records.
    UdpDevice clocked, sync;
    Announce(clocked, "Clocked", int(sync.port));
    Link_Handle(hub, Osc_Message("/midi/out", "iss", {"", "Keys"}, {9}), pad.port);
    ExpectAnswer(Exchange(clocked, Osc_Message("/midi/out", "iss", {"In", "Keys"}, {11})), "/midi/out", 0, 0, "Keys",
                 2);
    Midi_Ports.WritePort(keys.port, note, 3, 4242);
    Daemon_PumpInputs(hub, 0);
    got = clocked.Receive(200);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(BlobOf(got[0], true), (std::vector<u8>{0, 0, 0, 0, 0, 0, 0x10, 0x92, 0, 0, 0, 3, 0x90, 60, 100}));
    open.reset();
    KbMouse_Ports.DeletePort(recorder);
}

// A port held by a live peer is never moved to another: the newcomer is
// refused (",ii" its id, 1) and its data dropped, whatever id it uses.
TEST_F(PortSharing, AHeldPortStaysWithItsHolder)
{
    std::vector<WRITE> writes;
    MidiPort synth(1, "Synth", &writes);
    Daemon_RefreshMidiPorts(hub);
    UdpDevice evil;
    Announce(evil, "Evil");
    ExpectAnswer(Exchange(pad, Osc_Message("/midi/in", "iss", {"Pad Out", "Synth"}, {5})), "/midi/in", 0, 1, "Synth",
                 2);
    const i32 id = Id(0, 1, "Synth");
    EXPECT_EQ(Exchange(evil, Osc_Message("/midi/in", "iss", {"Evil Out", "Synth"}, {3})), "bundle|/midi/in ,ii 3 1");
    EXPECT_EQ(Id(0, 1, "Synth"), id);
    EXPECT_STREQ(Port(0, 1, "Synth")->peerName.text, "Pad");
    for (i32 guess : {3, 5, id}) Link_Handle(hub, Osc_Message("/midi/out", "ib", {}, {guess}, {0x90, 1, 1}), evil.port);
    EXPECT_TRUE(writes.empty());
    EXPECT_EQ(Exchange(pad, Osc_Message("/midi/out", "ib", {}, {id}, {0x90, 60, 100}), 30), "");
    EXPECT_EQ(writes.size(), 1u) << "the holder keeps the port";
    evil.Receive(100); // the answers to its data: no such binding is its
    // Released by its holder, the port is free for the next.
    Link_Handle(hub, Osc_Message("/midi/in", "iss", {"", "Synth"}, {5}), pad.port);
    ExpectAnswer(Exchange(evil, Osc_Message("/midi/in", "iss", {"Evil Out", "Synth"}, {3})), "/midi/in", 0, 1, "Synth",
                 2);
}

// The input policy allows only "Trusted": "Evil" gets nothing posted, whether
// it asks before or after Trusted binds.
TEST_F(PortSharing, KeyboardAndMouseGoOnlyToTheAllowedPeer)
{
    void* keyboard = KbMouse_Ports.CreatePort(1, "Mouse and Keyboard", nullptr, nullptr, 0);
    Daemon_RefreshKbMousePorts(hub);
    hub->inputPolicy = [](void*, const PEER* peer, const char*) { return peer->name.Compare("Trusted") == 0; };
    UdpDevice trusted, evil;
    Announce(trusted, "Trusted");
    Announce(evil, "Evil");
    const std::vector<u8> to222 = {0, 0, 0, 0, 0, 0, 0, 222, 0, 0, 0, 222};
    auto moveFrom = [&](UdpDevice& device, i32 id) {
        Link_Handle(hub, Osc_Message("/kbms/out", "ib", {}, {id}, to222), device.port);
    };
    u8 ring[64];
    for (bool evilFirst : {false, true}) {
        SCOPED_TRACE(evilFirst ? "Evil binds first" : "Evil binds second");
        const std::string evilBind = Osc_Message("/kbms/in", "iss", {"Evil Keys", "Mouse and Keyboard"}, {7});
        if (evilFirst) EXPECT_EQ(Exchange(evil, evilBind, 30), "") << "not allowed: not bound, not answered";
        ExpectAnswer(Exchange(trusted, Osc_Message("/kbms/in", "iss", {"Keys", "Mouse and Keyboard"}, {7})), "/kbms/in",
                     1, 1, "Mouse and Keyboard", 2);
        const i32 id = Id(1, 1, "Mouse and Keyboard");
        if (!evilFirst) EXPECT_EQ(Exchange(evil, evilBind), "bundle|/kbms/in ,ii 7 1");
        moveFrom(evil, 7);
        moveFrom(evil, id);
        EXPECT_EQ(KbMouse_Ports.ReadPort(keyboard, ring, sizeof(ring), nullptr), 0u) << "nothing of Evil's";
        moveFrom(trusted, id);
        EXPECT_EQ(KbMouse_Ports.ReadPort(keyboard, ring, sizeof(ring), nullptr), 12u);
        Link_Handle(hub, Osc_Message("/kbms/in", "iss", {"", "Mouse and Keyboard"}, {id}), trusted.port);
        EXPECT_EQ(Port(1, 1, "Mouse and Keyboard")->boundPeer, nullptr);
        evil.Receive(50); // the answers to its moves
    }
    open.reset();
    KbMouse_Ports.DeletePort(keyboard);
}

// Every binding a peer asks for gets an id of the hub's own: random, unique,
// never the one the peer chose.
TEST_F(PortSharing, BindingsGetTheHubsOwnRandomIds)
{
    std::vector<std::unique_ptr<MidiPort>> synths;
    std::vector<std::unique_ptr<UdpDevice>> devices;
    std::set<i32> ids;
    std::vector<i32> order;
    for (int i = 0; i < 6; i++) { // with Pad, seven peers of one address: within its share
        std::string name = "Synth " + std::to_string(i);
        synths.push_back(std::make_unique<MidiPort>(1, name.c_str()));
        Daemon_RefreshMidiPorts(hub);
        devices.push_back(std::make_unique<UdpDevice>());
        Announce(*devices.back(), ("Dev " + std::to_string(i)).c_str());
        ExpectAnswer(Exchange(*devices.back(), Osc_Message("/midi/in", "iss", {"Out", name}, {1})), "/midi/in", 0, 1,
                     name.c_str(), 2);
        i32 id = Id(0, 1, name.c_str());
        EXPECT_NE(id, 1);
        EXPECT_NE(id, 0);
        ids.insert(id);
        order.push_back(id);
    }
    EXPECT_EQ(ids.size(), 6u);
    int steps = 0;
    for (size_t i = 1; i < order.size(); i++) steps += u32(order[i]) - u32(order[i - 1]) == 1;
    EXPECT_LT(steps, 5) << "ids that follow each other can be guessed";
}

// A device's release ends its session only: the user's binding, and what is
// saved of it, stays until the user removes it.
TEST_F(PortSharing, AReleaseLeavesTheUsersBinding)
{
    MidiPort synth(1, "Synth");
    Daemon_RefreshMidiPorts(hub);
    ASSERT_EQ(Daemon_BindSharedPort(hub, "Synth", 0, 1, "Pad", 0, 0, "Pad In", 1, nullptr), 1);
    pad.Receive(100);
    SHAREDPORT* port = Port(0, 1, "Synth");
    const u32 own = port->ownId;
    // The device asks for the port itself, then lets it go, by either id.
    for (bool byHubsId : {false, true}) {
        SCOPED_TRACE(byHubsId ? "released by the hub's id" : "released by the device's id");
        ExpectAnswer(Exchange(pad, Osc_Message("/midi/in", "iss", {"Pad Out", "Synth"}, {4})), "/midi/in", 0, 1,
                     "Synth", 2);
        Link_Handle(hub, Osc_Message("/midi/in", "iss", {"", "Synth"}, {byHubsId ? Id(0, 1, "Synth") : 4}), pad.port);
        EXPECT_EQ(port->sticky, 1u);
        EXPECT_STREQ(port->peerName.text, "Pad");
        EXPECT_STREQ(port->remoteName.text, "Pad In");
        EXPECT_EQ(port->bindingId, own);
        pad.Receive(50);
    }
    // The release of the user's own request, and the device's departure, leave it too.
    Daemon_MaintainPorts(hub, 0);
    Link_Handle(hub, Osc_Message("/midi/out", "iss", {"", "Pad In"}, {i32(own)}), pad.port);
    Link_Handle(hub, Osc_Message("/midi/in", "iss", {"", "Synth"}, {i32(own)}), pad.port);
    EXPECT_EQ(port->sticky, 1u);
    Link_Handle(hub, Osc_Bare("/disconnect"), pad.port);
    EXPECT_EQ(Link_CountPeers(hub), 0);
    EXPECT_EQ(port->sticky, 1u);
    EXPECT_STREQ(port->remoteName.text, "Pad In");
}

// "/disconnect" drops a peer only when it comes from the peer itself: not
// from a stream of its address and port, not from another port.
TEST_F(PortSharing, DisconnectComesOnlyFromThePeerItself)
{
    StreamPair tcp;
    tcp.stream->address.Clear(); // a TCP stream: no device name
    LINKSENDER fromStream = FromStream(tcp, "");
    fromStream.ip = 0x7F000001;
    fromStream.port = pad.port;
    HandleFrom(hub, Osc_Bare("/disconnect"), fromStream);
    EXPECT_EQ(Link_CountPeers(hub), 1) << "a stream from the peer's address and port";
    UdpDevice forger;
    Link_Handle(hub, Osc_Bare("/disconnect"), forger.port);
    Link_Handle(hub, Osc_Bare("/disconnect"), pad.port, 0, 0x7F000002);
    EXPECT_EQ(Link_CountPeers(hub), 1) << "another port, another address";
    Link_Handle(hub, Osc_Bare("/disconnect"), pad.port);
    EXPECT_EQ(Link_CountPeers(hub), 0);
    open.reset();
}

// The user's keyboard/mouse binding keeps the address its peer was chosen
// at: the same name from another address is not that peer.
TEST_F(PortSharing, TheUsersKeyboardBindingKeepsItsAddress)
{
    void* keyboard = KbMouse_Ports.CreatePort(1, "Mouse and Keyboard", nullptr, nullptr, 0);
    Daemon_RefreshKbMousePorts(hub);
    // "Pad" was chosen at 10.0.0.9; the fixture's Pad at 127.0.0.1 only shares its name.
    ASSERT_EQ(Daemon_BindSharedPort(hub, "Mouse and Keyboard", 1, 1, "Pad", 0x0A000009, 8000, "Pad Keys", 1, nullptr),
              1);
    SHAREDPORT* port = Port(1, 1, "Mouse and Keyboard");
    Daemon_MaintainPorts(hub, 1);
    EXPECT_EQ(port->boundPeer, nullptr) << "not bound to the name at another address";
    EXPECT_EQ(Exchange(pad, Osc_Message("/kbms/in", "iss", {"Keys", "Mouse and Keyboard"}, {8}), 30), "");
    EXPECT_EQ(port->boundPeer, nullptr);
    Link_Handle(hub, Osc_Message("/kbms/out", "ib", {}, {i32(port->bindingId)}, {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1}),
                pad.port);
    u8 ring[64];
    EXPECT_EQ(KbMouse_Ports.ReadPort(keyboard, ring, sizeof(ring), nullptr), 0u);
    // The real Pad, at its address, is the user's peer.
    UdpDevice real;
    Link_Handle(hub, Osc_Announce("/tavik", "Pad", 2500, 0, 0), real.port, 0, 0x0A000009);
    Daemon_MaintainPorts(hub, 1);
    ASSERT_NE(port->boundPeer, nullptr);
    EXPECT_EQ(port->boundPeer->ip, 0x0A000009u);
    Link_Handle(hub, Osc_Message("/kbms/out", "ib", {}, {i32(port->bindingId)}, {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1}),
                real.port, 0, 0x0A000009);
    EXPECT_EQ(KbMouse_Ports.ReadPort(keyboard, ring, sizeof(ring), nullptr), 12u);
    open.reset();
    KbMouse_Ports.DeletePort(keyboard);
}

} // namespace

namespace {

// Refresh, requests and data, the pump and the upkeep on four threads at once:
// no lock-order deadlock, no port used after it went.
TEST_F(PortSharing, RefreshRequestsPumpAndUpkeepTogether)
{
    auto keys = std::make_unique<MidiPort>(0, "Keys");
    auto synth = std::make_unique<MidiPort>(1, "Synth");
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    threads.emplace_back([&] {
        for (int i = 0; !stop; i++) {
            if (i % 50 == 25) synth.reset(); // the port goes and comes back
            if (i % 50 == 0) synth = std::make_unique<MidiPort>(1, "Synth");
            Daemon_RefreshMidiPorts(hub);
        }
    });
    threads.emplace_back([&] {
        const u8 note[3] = {0x90, 60, 100};
        while (!stop) {
            Link_Handle(hub, Osc_Message("/midi/in", "iss", {"Out", "Synth"}, {5}), pad.port);
            Link_Handle(hub, Osc_Message("/midi/out", "iss", {"In", "Keys"}, {6}), pad.port);
            Link_Handle(hub, Osc_Message("/midi/out", "ib", {}, {5}, {0x90, 60, 100}), pad.port);
            Midi_Ports.WritePort(keys->port, note, 3, 0);
            Link_Handle(hub, Osc_Message("/midi/in", "iss", {"", "Synth"}, {5}), pad.port);
        }
    });
    threads.emplace_back([&] {
        while (!stop) {
            PortWake_Wait(5);
            Daemon_PumpInputs(hub, 0);
        }
    });
    threads.emplace_back([&] {
        while (!stop) {
            Daemon_CheckPeers(hub);
            Daemon_BindSharedPort(hub, "Keys", 0, 0, "Pad", 0, 0, "In", 1, nullptr);
            Daemon_BindSharedPort(hub, "Keys", 0, 0, "Pad", 0, 0, nullptr, 1, nullptr);
        }
    });
    Thread_Sleep(500);
    stop = true;
    for (std::thread& t : threads) t.join();
    open.reset();
}

} // namespace
