// The runtime's MIDI on a real sequencer, the way the editor starts it: the
// MIDI client "VondEditor" on ALSA, the port handler installed as its
// procedures, and a MIDI target whose output is a handle on an ALSA
// destination. Runs only where /dev/snd/seq exists (tests/alsa/run_checks.sh
// runs it in the guest, with aseqdump as the destination).
//
//   ALSA_RUNTIME_DEST=NAME  the destination's name in the port lists (aseqdump)
#include <unistd.h>

#include <cstdlib>

#include "host/midi_client.h"
#include "link/midi_ports.h"
#include "tests/runtime/builtins_fixture.h"

class RuntimeAlsaTest : public BuiltinsTest {
protected:
    void SetUp() override
    {
        if (access("/dev/snd/seq", R_OK | W_OK) != 0) GTEST_SKIP() << "no ALSA sequencer";
        MidiClient_SetBackend(MidiClient_Alsa());
        Midi_Install();
        MidiClient_Start();
        ASSERT_TRUE(MidiClient_IsOpen());
        BuiltinsTest::SetUp();
    }
    void TearDown() override
    {
        if (!MidiClient_IsOpen()) return;
        BuiltinsTest::TearDown();
        MidiClient_Stop();
    }
};

// A script's noteout to target 0 leaves through ALSA; the destination
// (aseqdump) prints it.
TEST_F(RuntimeAlsaTest, ScriptNoteoutReachesAlsaDestination)
{
    const char* dest = getenv("ALSA_RUNTIME_DEST");
    void* out = Midi_Ports.OpenPort(1, dest ? dest : "aseqdump");
    ASSERT_NE(out, nullptr) << "no ALSA destination named " << (dest ? dest : "aseqdump");
    engine->midiPorts[0].output = out;
    EXPECT_EQ(Eval("noteout(0, 60, 100, 1)"), "1");
    engine->midiPorts[0].output = nullptr;
    Midi_Ports.ClosePort(out);
}
