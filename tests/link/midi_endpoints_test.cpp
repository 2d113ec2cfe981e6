// The MIDI port handler over the MIDI client's in-memory backend: every
// handle type, the listing order, display names and the deliveries of the
// backend's reader.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/error.h"
#include "host/midi_client.h"
#include "link/midi_ports.h"

namespace {

typedef std::vector<u8> BYTES;

// Each test starts from a reset in-memory backend with Midi_Install run against it. TearDown
// closes every kept pointer, then stops the client and clears procs, backend and memory, so no
// endpoint, cable or sent record carries into the next test.
class MidiEndpoints : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Resetting to a fresh MIDICLIENT_MEMORY drops the sources, destinations, cables,
        // connections and sent records an earlier test may have left.
        MidiClient_Memory() = MIDICLIENT_MEMORY();
        MidiClient_SetBackend(MidiClient_MemoryBackend());
        Midi_Install();
    }
    void TearDown() override
    {
        // Tests that close a kept pointer themselves also take it out of opened, so nothing is
        // closed twice here.
        for (void* p : opened) Midi_Ports.ClosePort(p);
        MidiClient_Stop();
        MidiClient_SetProcs(nullptr);
        MidiClient_SetBackend(nullptr);
        MidiClient_Memory() = MIDICLIENT_MEMORY();
    }
    // Only non-null pointers are recorded. The pointer comes back unchanged, so a Keep call can
    // wrap CreatePort or OpenPort in place.
    void* Keep(void* p)
    {
        if (p) opened.push_back(p);
        return p;
    }
    // The names are read while the direction is locked. The lookup one past the last index must
    // give null, and a null name inside the range is stored as "(null)" so it shows up in the
    // comparison.
    std::vector<std::string> Listing(u32 direction)
    {
        std::vector<std::string> names;
        u32 count = 0;
        EXPECT_TRUE(Midi_Ports.LockPorts(direction, &count));
        for (u32 i = 0; i < count; i++) {
            const char* name = Midi_Ports.GetPortName(direction, i);
            names.push_back(name ? name : "(null)");
        }
        EXPECT_EQ(Midi_Ports.GetPortName(direction, count), nullptr);
        Midi_Ports.UnlockPorts(direction);
        return names;
    }
    // Takes one entry of at most 2048 bytes. A ReadPort result of 0 gives an empty vector, which
    // is how the tests check that nothing was stored.
    static BYTES Read(void* handle, u64* time = nullptr)
    {
        u8 buffer[2048];
        u32 n = Midi_Ports.ReadPort(handle, buffer, sizeof buffer, time);
        return BYTES(buffer, buffer + n);
    }
    std::vector<void*> opened;
};

// The display name is "client port" when the two differ, a single name when they are equal or the
// client is empty, and an empty port name fails.
TEST_F(MidiEndpoints, DisplayNamesJoinClientAndPortWhenTheyDiffer)
{
    struct CASE {
        const char* client;
        const char* port;
        bool ok;
        const char* display;
    } cases[] = {
        {"X", "Port 1", true, "X Port 1"},         {"X", "X", true, "X"}, {"", "Solo", true, "Solo"},
        {"Ünïcode", "Pört", true, "Ünïcode Pört"}, {"X", "", false, ""},
    };
    char out[256];
    for (const CASE& c : cases) {
        // On a failure the port name is printed to show which case it was.
        EXPECT_EQ(Midi_EndpointDisplayName(MIDIENDPOINT(1, c.client, c.port), out, sizeof out), c.ok) << c.port;
        if (c.ok) EXPECT_STREQ(out, c.display);
    }
    // Against a 256-byte buffer, a 128-character port name makes the call fail. A 128-character
    // client name is dropped instead, and the port name alone is kept.
    std::string longName(128, 'a');
    EXPECT_FALSE(Midi_EndpointDisplayName(MIDIENDPOINT(1, "X", longName), out, sizeof out));
    ASSERT_TRUE(Midi_EndpointDisplayName(MIDIENDPOINT(1, longName, "P"), out, sizeof out));
    EXPECT_STREQ(out, "P"); // a too long client name is left out
}

TEST_F(MidiEndpoints, ListingHasComputerEndpointsThenOwnOfTheOtherSideThenInProcess)
{
    // There are 70 computer sources, but the listing keeps only the first 64 of them.
    for (int i = 0; i < 70; i++)
        MidiClient_Memory().sources.push_back(MIDIENDPOINT(0, "Dev", "In " + std::to_string(i)));
    MidiClient_Memory().destinations = {MIDIENDPOINT(0, "X", "Port 1"), MIDIENDPOINT(0, "X", "X")};
    MidiClient_Start();
    // A last argument of 1 makes a virtual "Daemon" port and 0 an in-process "Tavik" port. The
    // listing puts a virtual port under the direction opposite its kind, and an in-process port
    // under its own kind.
    Keep(Midi_Ports.CreatePort(1, "Daemon Output 0", nullptr, nullptr, 1));
    Keep(Midi_Ports.CreatePort(0, "Daemon Input 0", nullptr, nullptr, 1));
    Keep(Midi_Ports.CreatePort(0, "Tavik Out 1", nullptr, nullptr, 0));
    Keep(Midi_Ports.CreatePort(1, "Tavik In 1", nullptr, nullptr, 0));

    std::vector<std::string> sources = Listing(0);
    ASSERT_EQ(sources.size(), 64u + 1 + 1); // only the first 64 computer sources
    EXPECT_EQ(sources[0], "Dev In 0");
    EXPECT_EQ(sources[63], "Dev In 63");
    EXPECT_EQ(sources[64], "Daemon Output 0");
    EXPECT_EQ(sources[65], "Tavik Out 1");
    EXPECT_EQ(Listing(1), (std::vector<std::string>{"X Port 1", "X", "Daemon Input 0", "Tavik In 1"}));
    // Direction 2 is refused even with a null count pointer.
    EXPECT_EQ(Midi_Ports.LockPorts(2, nullptr), false);
}

TEST_F(MidiEndpoints, ComputerSourcesAndDestinations)
{
    MidiClient_Memory().sources = {MIDIENDPOINT(0x1400, "Keys", "Keys")};
    MidiClient_Memory().destinations = {MIDIENDPOINT(0x1501, "Synth", "Port 1")};
    MidiClient_Start();

    void* in = Keep(Midi_Ports.OpenPort(0, "Keys"));
    ASSERT_NE(in, nullptr);
    // A computer source opened by its display name gives a MIDIPORT_HANDLE_SOURCE handle.
    EXPECT_EQ(static_cast<MIDIPORT*>(in)->type, u32(MIDIPORT_HANDLE_SOURCE));
    // A second handle on the source shares its routing.
    void* again = Midi_Ports.OpenPort(0, "Keys");
    ASSERT_NE(again, nullptr);
    // Both handles lead to one backend connection, recorded by the source's address.
    EXPECT_EQ(MidiClient_Memory().connected, std::vector<u32>{0x1400});
    const u8 note[] = {0x90, 0x3C, 0x64};
    // The message arrives as if the endpoint at 0x1400 sent it at time 1234. Each open handle gets
    // its own copy, with the time kept.
    EXPECT_TRUE(MidiClient_MemoryReceive(0x1400, note, 3, 1234));
    u64 time = 0;
    EXPECT_EQ(Read(in, &time), BYTES(note, note + 3));
    EXPECT_EQ(time, 1234u);
    EXPECT_EQ(Read(again), BYTES(note, note + 3));
    Midi_Ports.ClosePort(again);
    // Closing one of the two handles keeps the connection in place.
    EXPECT_EQ(MidiClient_Memory().connected.size(), 1u);
    EXPECT_EQ(Midi_Ports.WritePort(in, note, 3, 0), 0); // a reading handle

    void* out = Keep(Midi_Ports.OpenPort(1, "Synth Port 1"));
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(static_cast<MIDIPORT*>(out)->type, u32(MIDIPORT_HANDLE_DEST));
    // A destination handle sends to the endpoint's address at the given time. The send is not
    // marked published, unlike writes from an own source.
    EXPECT_EQ(Midi_Ports.WritePort(out, note, 3, 5000), 1);
    ASSERT_EQ(MidiClient_Memory().sent.size(), 1u);
    EXPECT_EQ(MidiClient_Memory().sent[0].address, 0x1501u);
    EXPECT_FALSE(MidiClient_Memory().sent[0].published);
    EXPECT_EQ(MidiClient_Memory().sent[0].time, 5000u);
    EXPECT_EQ(Read(out).size(), 0u);

    // The lookup needs the full display name and the matching direction.
    EXPECT_EQ(Midi_Ports.OpenPort(1, "Port 1"), nullptr); // only the display name finds it
    EXPECT_EQ(Midi_Ports.OpenPort(0, "Synth Port 1"), nullptr);

    Midi_Ports.ClosePort(in);
    // This removes in, the first kept pointer, so TearDown does not close it again.
    opened.erase(opened.begin());
    EXPECT_TRUE(MidiClient_Memory().connected.empty());
    // Once the last handle is closed the connection is gone, and a delivery from 0x1400 is
    // refused.
    EXPECT_FALSE(MidiClient_MemoryReceive(0x1400, note, 3, 1));
}

TEST_F(MidiEndpoints, OwnSourceSendsToOtherProgramsThroughItsHandle)
{
    MidiClient_Start();
    void* source = Keep(Midi_Ports.CreatePort(0, "Daemon Input 0", nullptr, nullptr, 1));
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(static_cast<MIDIPORT*>(source)->type, u32(MIDIPORT_OWN_SOURCE));
    // Creating the virtual source registers one own port in the backend, under the name given.
    ASSERT_EQ(MidiClient_Memory().ownPorts[0].size(), 1u);
    EXPECT_EQ(MidiClient_Memory().ownPorts[0][0].port, "Daemon Input 0");

    // The own source is opened from direction 1, the other programs' side. This gives a writing
    // handle and raises the source's open count.
    void* handle = Keep(Midi_Ports.OpenPort(1, "Daemon Input 0"));
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(static_cast<MIDIPORT*>(handle)->type, u32(MIDIPORT_HANDLE_OWN_SOURCE));
    EXPECT_EQ(static_cast<MIDIPORT*>(source)->open, 1);
    const u8 cc[] = {0xB0, 7, 100};
    // Writes through the handle and through the port itself both go out published, from the
    // source's backend address.
    EXPECT_EQ(Midi_Ports.WritePort(handle, cc, 3, 0), 1);
    EXPECT_EQ(Midi_Ports.WritePort(source, cc, 3, 0), 1);
    ASSERT_EQ(MidiClient_Memory().sent.size(), 2u);
    for (const MIDICLIENT_SENT& sent : MidiClient_Memory().sent) {
        EXPECT_TRUE(sent.published);
        EXPECT_EQ(sent.address, MidiClient_Memory().ownPorts[0][0].address);
        EXPECT_EQ(sent.bytes, BYTES(cc, cc + 3));
    }
    Midi_Ports.ClosePort(handle);
    opened.pop_back();
    EXPECT_EQ(static_cast<MIDIPORT*>(source)->open, 0);
    Midi_Ports.ClosePort(source);
    // The source was the only pointer still kept.
    opened.clear();
    EXPECT_TRUE(MidiClient_Memory().ownPorts[0].empty());
}

TEST_F(MidiEndpoints, OwnDestinationStoresOnlyWhileAHandleIsOpen)
{
    MidiClient_Start();
    MIDIPORT* dest = static_cast<MIDIPORT*>(Keep(Midi_Ports.CreatePort(1, "Daemon Output 0", nullptr, nullptr, 1)));
    ASSERT_NE(dest, nullptr);
    EXPECT_EQ(dest->type, u32(MIDIPORT_OWN_DESTINATION));
    // endpoint holds the backend address that Midi_ReadProc delivers to.
    u32 address = dest->endpoint;
    const u8 note[] = {0x80, 0x3C, 0};
    // Midi_ReadProc hands bytes over as the backend's reader would. With no handle open, nothing
    // is stored.
    Midi_ReadProc(address, note, 3, 10);
    EXPECT_EQ(MidiRing_Used(&dest->ring), 0u); // not open: dropped

    void* handle = Midi_Ports.OpenPort(0, "Daemon Output 0");
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(static_cast<MIDIPORT*>(handle)->type, u32(MIDIPORT_HANDLE_OWN_DEST));
    Midi_ReadProc(address, note, 3, 10);
    u64 time = 0;
    EXPECT_EQ(Read(handle, &time), BYTES(note, note + 3));
    EXPECT_EQ(time, 10u);

    // SysEx in three pieces arrives whole; one of 1025 bytes is dropped.
    const u8 a[] = {0xF0, 1, 2}, b[] = {3, 4}, c[] = {5, 0xF7};
    Midi_ReadProc(address, a, 3, 20);
    Midi_ReadProc(address, b, 2, 21);
    // An unfinished SysEx is held back, so no entry can be read until the piece with 0xF7 arrives.
    EXPECT_EQ(Read(handle).size(), 0u);
    Midi_ReadProc(address, c, 2, 22);
    EXPECT_EQ(Read(handle), (BYTES{0xF0, 1, 2, 3, 4, 5, 0xF7}));
    // In pieces: 1024 bytes arrive, 1025 are dropped.
    for (u32 length : {1024u, 1025u}) {
        BYTES sysex(length, 0x11);
        sysex.front() = 0xF0;
        sysex.back() = 0xF7;
        // A split of 600 bytes plus the rest gives a whole 1024-byte entry. At 1025 bytes nothing
        // is stored.
        Midi_ReadProc(address, sysex.data(), 600, 30);
        Midi_ReadProc(address, sysex.data() + 600, int(length - 600), 31);
        EXPECT_EQ(Read(handle), length == 1024 ? sysex : BYTES()) << length;
    }
    EXPECT_EQ(Midi_Ports.WritePort(handle, note, 3, 0), 0);
    Midi_Ports.ClosePort(handle);
    Midi_ReadProc(address, note, 3, 10);
    // After the last handle is closed, deliveries are dropped again.
    EXPECT_EQ(MidiRing_Used(&dest->ring), 0u); // closed: stops storing
}

TEST_F(MidiEndpoints, TheCableJoinsAnOwnSourceToAnOwnDestination)
{
    MidiClient_Start();
    MIDIPORT* source = static_cast<MIDIPORT*>(Keep(Midi_Ports.CreatePort(0, "Daemon Input 0", nullptr, nullptr, 1)));
    MIDIPORT* dest = static_cast<MIDIPORT*>(Keep(Midi_Ports.CreatePort(1, "Daemon Output 0", nullptr, nullptr, 1)));
    ASSERT_TRUE(source && dest);
    // A backend cable routes sends from the source's address to the destination's address. A write
    // through the source's handle is therefore read from the destination's handle with its time.
    MidiClient_Memory().cables.push_back({source->endpoint, dest->endpoint});
    void* writer = Keep(Midi_Ports.OpenPort(1, "Daemon Input 0"));
    void* reader = Keep(Midi_Ports.OpenPort(0, "Daemon Output 0"));
    const u8 note[] = {0x90, 0x40, 0x7F};
    EXPECT_EQ(Midi_Ports.WritePort(writer, note, 3, 777), 1);
    u64 time = 0;
    EXPECT_EQ(Read(reader, &time), BYTES(note, note + 3));
    EXPECT_EQ(time, 777u);
}

TEST_F(MidiEndpoints, InProcessHandlesStillWork)
{
    MidiClient_Start();
    void* port = Keep(Midi_Ports.CreatePort(0, "Tavik Out 1", nullptr, nullptr, 0));
    void* handle = Keep(Midi_Ports.OpenPort(0, "Tavik Out 1"));
    ASSERT_NE(handle, nullptr);
    // Opening an in-process source by name gives a reading handle, fed by writes to the port.
    EXPECT_EQ(static_cast<MIDIPORT*>(handle)->type, u32(MIDIPORT_HANDLE_IN_SOURCE));
    const u8 note[] = {0x90, 1, 2};
    EXPECT_EQ(Midi_Ports.WritePort(port, note, 3, 9), 1);
    EXPECT_EQ(Read(handle), BYTES(note, note + 3));
}

TEST_F(MidiEndpoints, VirtualPortsNeedTheSequencer)
{
    // failOpen makes the backend's open fail, so a virtual port cannot be created.
    MidiClient_Memory().failOpen = true;
    MidiClient_Start();
    // The error is cleared first, so the text checked next must come from this CreatePort call.
    Sys_SetLastError("%s", "");
    EXPECT_EQ(Midi_Ports.CreatePort(0, "Daemon Input 0", nullptr, nullptr, 1), nullptr);
    EXPECT_STREQ(Sys_GetLastError(), "Virtual MIDI ports need the ALSA sequencer (/dev/snd/seq)");
    // Kind 2 is refused with a different error text.
    EXPECT_EQ(Midi_Ports.CreatePort(2, "x", nullptr, nullptr, 1), nullptr);
    EXPECT_STREQ(Sys_GetLastError(), "Invalid Argument");
}

TEST_F(MidiEndpoints, SetUpChangesRefreshTheTables)
{
    MidiClient_Start();
    EXPECT_EQ(Listing(0).size(), 0u);
    // An endpoint set up after start is not listed until MidiClient_Notify is called.
    MidiClient_Memory().sources = {"New"};
    MidiClient_Notify();
    EXPECT_EQ(Listing(0), std::vector<std::string>{"New"});
}

} // namespace
