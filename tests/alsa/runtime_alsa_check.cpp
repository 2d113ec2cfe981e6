// The runtime's MIDI on a real sequencer, the way the editor starts it: the
// MIDI client "VondEditor" on ALSA, the port handler installed as its
// procedures, and a MIDI target whose output is a handle on an ALSA
// destination. Runs only where /dev/snd/seq exists (tests/alsa/run_checks.sh
// runs it in the guest, with aseqdump as the destination).
//
//   ALSA_RUNTIME_DEST=NAME  the destination's name in the port lists (aseqdump)
#include <unistd.h>

#include <cstdio>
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

// A Note On from an ALSA source (ALSA_RUNTIME_SOURCE, the virmidi port amidi
// writes to) moves a variable mapped to that note, as it moves a Fader's
// value: the source is routed into the client's input port and what arrives
// goes to the runtime's MIDI input of target 0. Prints "ready" once routed.
TEST_F(RuntimeAlsaTest, AlsaNoteMovesMappedVariable)
{
    const char* source = getenv("ALSA_RUNTIME_SOURCE");
    ASSERT_NE(source, nullptr) << "ALSA_RUNTIME_SOURCE is unset";
    VARIABLE* v = Object_CreateVariable(rootObject, "fader", 1, VARIABLE_RUNTIME, 0);
    v->midi.firstStatus = v->midi.lastStatus = 0x90;
    v->midi.firstNumber = v->midi.lastNumber = 60;
    v->midi.targetResolved = 0;
    Variable_RebuildMidiMapping(engine, &v->midi, 1);
    void* in = Midi_Ports.OpenPort(0, source);
    ASSERT_NE(in, nullptr) << "no ALSA source named " << source;
    printf("ready\n");
    fflush(stdout);
    u8 bytes[256];
    u64 time = 0;
    u32 n = 0;
    for (int waited = 0; waited < 20000 && !n; waited += 10) {
        n = Midi_Ports.ReadPort(in, bytes, sizeof bytes, &time);
        if (!n) usleep(10000);
    }
    Midi_Ports.ClosePort(in);
    ASSERT_GT(n, 0u) << "nothing arrived from " << source;
    Engine_HandleMidi(engine, 0, bytes, n, time);
    float value = static_cast<float*>(v->values)[0];
    printf("value %g\n", value);
    EXPECT_GT(value, 0.0f);
}
