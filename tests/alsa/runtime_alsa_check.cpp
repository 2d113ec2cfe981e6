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
#include "objects/fader.h"
#include "tests/objects/object_fixture.h"
#include "tests/runtime/builtins_fixture.h"

template <class FIXTURE>
class AlsaFixture : public FIXTURE {
protected:
    void SetUp() override
    {
        if (access("/dev/snd/seq", R_OK | W_OK) != 0) GTEST_SKIP() << "no ALSA sequencer";
        MidiClient_SetBackend(MidiClient_Alsa());
        Midi_Install();
        MidiClient_Start();
        ASSERT_TRUE(MidiClient_IsOpen());
        FIXTURE::SetUp();
    }
    void TearDown() override
    {
        if (!MidiClient_IsOpen()) return;
        FIXTURE::TearDown();
        MidiClient_Stop();
    }
};
using RuntimeAlsaTest = AlsaFixture<BuiltinsTest>;
using FaderAlsaTest = AlsaFixture<ObjectTest>;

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
// writes to) moves a Fader whose value is mapped to that note: the source is
// routed into the client's input port and what arrives goes to the runtime's
// MIDI input of target 0. Prints "ready" once routed, then the value.
TEST_F(FaderAlsaTest, AlsaNoteMovesMappedFader)
{
    const char* source = getenv("ALSA_RUNTIME_SOURCE");
    ASSERT_NE(source, nullptr) << "ALSA_RUNTIME_SOURCE is unset";
    FADER* fader = static_cast<FADER*>(FromXml("Fader", "physic=\"0\"", 100, 100, 80, 240));
    ASSERT_NE(fader, nullptr);
    MIDI_ROUTE* midi = &fader->x.midi;
    midi->firstStatus = midi->lastStatus = 0x90;
    midi->firstNumber = midi->lastNumber = 60;
    midi->targetResolved = 0;
    Variable_RebuildMidiMapping(engine, midi, 1);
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
    printf("value %g\n", Value(&fader->x));
    EXPECT_FLOAT_EQ(Value(&fader->x), 100.0f / 127.0f);
}
