/*
 * Tests the MIDI client against the in-memory record from MidiClient_Memory, which takes the place
 * of a backend once SetUp clears it. Start opens the client under shared names and copies up to 64
 * endpoint names per direction, Notify copies them again, and Stop closes the client and empties
 * both tables. Installed procedures receive the notices, the refreshes and the delivered packets.
 * The last test swaps in the ALSA backend and expects nothing to open when no sequencer is
 * present.
 */
#include <gtest/gtest.h>

#include "host/midi_client.h"

namespace {

class MidiClient : public ::testing::Test {
protected:
    void SetUp() override
    {
        MidiClient_SetBackend(nullptr);
        MidiClient_SetProcs(nullptr);
        // A fresh record per test, so failOpen and endpoint lists set by one test never reach the
        // next.
        MidiClient_Memory() = MIDICLIENT_MEMORY();
    }
    void TearDown() override
    {
        // Stop first, so a client opened by a test is closed before the backend and procedures are
        // cleared.
        MidiClient_Stop();
        MidiClient_SetBackend(nullptr);
        MidiClient_SetProcs(nullptr);
    }
};

// Globals, because the procedure signatures carry no context pointer for the lambdas to write
// through.
std::vector<std::vector<u8>> g_packets;
int g_notified, g_refreshed;

} // namespace

TEST_F(MidiClient, OpensWithTheSharedNamesAndReadsTheEndpoints)
{
    MidiClient_Memory().sources = {"Keystation 49", "Piano ünd Orgel"}; // a non-ASCII name stays readable
    MidiClient_Memory().destinations = {"Synth"};
    MidiClient_Start();
    EXPECT_TRUE(MidiClient_IsOpen());
    EXPECT_EQ(MidiClient_Memory().client, "VondEditor");
    EXPECT_EQ(MidiClient_Memory().output, "VondEditor OutputPort");
    EXPECT_EQ(MidiClient_Memory().input, "VondEditor InputPort");
    ASSERT_EQ(MidiClient_EndpointCount(MIDI_SOURCES), 2);
    std::string name;
    ASSERT_TRUE(MidiClient_EndpointName(MIDI_SOURCES, 1, &name));
    EXPECT_EQ(name, "Piano ünd Orgel");
    EXPECT_EQ(MidiClient_EndpointCount(MIDI_DESTINATIONS), 1);
    // Only one destination exists, so index 1 is out of range and the call fails.
    EXPECT_FALSE(MidiClient_EndpointName(MIDI_DESTINATIONS, 1, &name));
    EXPECT_FALSE(MidiClient_EndpointName(2, 0, &name));

    // A set-up change re-reads the tables, at most 64 per direction.
    MidiClient_Memory().sources.assign(70, "port");
    MidiClient_Notify();
    // Seventy sources are read back as 64, the cap per direction.
    EXPECT_EQ(MidiClient_EndpointCount(MIDI_SOURCES), 64);
    MidiClient_Stop();
    EXPECT_FALSE(MidiClient_Memory().open);
    EXPECT_EQ(MidiClient_EndpointCount(MIDI_SOURCES), 0);
}

TEST_F(MidiClient, AFailedClientLeavesTheTablesEmpty)
{
    // When opening fails, Start reads no endpoints, so the single source never shows.
    MidiClient_Memory().failOpen = true;
    MidiClient_Memory().sources = {"x"};
    MidiClient_Start();
    EXPECT_FALSE(MidiClient_IsOpen());
    EXPECT_EQ(MidiClient_EndpointCount(MIDI_SOURCES), 0);
}

TEST_F(MidiClient, TheInstalledProceduresGetNoticesAndPackets)
{
    // In order: a notice counter, a packet copier, a refresh counter and an unset fourth
    // procedure.
    static const MIDICLIENT_PROCS procs = {
        [] { g_notified++; },
        [](const u8* bytes, int count, u64, u32) { g_packets.emplace_back(bytes, bytes + count); },
        [] { g_refreshed++; },
        nullptr,
    };
    // These globals outlive each test, so they are reset before the procedures are installed.
    g_notified = g_refreshed = 0;
    g_packets.clear();
    MidiClient_SetProcs(&procs);
    MidiClient_Start();
    // Start alone calls the refresh procedure once.
    EXPECT_EQ(g_refreshed, 1);
    MidiClient_Notify();
    EXPECT_EQ(g_notified, 1);
    const u8 noteOn[] = {0x90, 60, 100};
    // 1234 and 0 fill the last two arguments, which the packet lambda ignores; only the three
    // bytes are checked.
    MidiClient_Deliver(noteOn, 3, 1234, 0);
    ASSERT_EQ(g_packets.size(), 1u);
    EXPECT_EQ(g_packets[0], (std::vector<u8>{0x90, 60, 100}));
}

TEST_F(MidiClient, WithoutASequencerAlsaOpensNothing)
{
    // This machine and CI have no /dev/snd/seq; elsewhere the client opens.
    MidiClient_SetBackend(MidiClient_Alsa());
    MidiClient_Start();
    if (MidiClient_IsOpen()) GTEST_SKIP() << "an ALSA sequencer exists here";
    EXPECT_EQ(MidiClient_EndpointCount(MIDI_SOURCES), 0);
    EXPECT_EQ(MidiClient_EndpointCount(MIDI_DESTINATIONS), 0);
}
