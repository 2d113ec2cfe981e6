// MIDI clock arriving on "Tavik In 0" from a writer thread while the main
// thread runs frames: the bytes are queued and the frame feeds them to the
// clock, so the clock is only ever touched by the main thread. Run it once
// under ThreadSanitizer as well.
#include <atomic>
#include <thread>

#include "foundation/clock.h"
#include "link/midi_ports.h"
#include "link/midi_ring.h"
#include "objects/step_sequencer.h"
#include "script/vm.h"
#include "tests/objects/object_fixture.h"
#include "tests/support/fake_clock.h"

namespace {

class StepSequencerMidiInTest : public ObjectTest {};

TEST_F(StepSequencerMidiInTest, WriterThreadTicksReachTheClockFrameByFrame)
{
    StepSequencer_RegisterKind0(engine);
    MIDI_PORT_PAIR* pair = &engine->midiPorts[0];
    MIDIRING ring;
    MidiRing_Init(&ring);
    pair->engine = engine;
    pair->inputQueue = &ring;
    pair->input = Midi_Ports.CreatePort(1, "Tavik In 0", Engine_MidiInput, pair, 0);
    void* writer = Midi_Ports.OpenPort(1, "Tavik In 0");
    ASSERT_NE(writer, nullptr);
    auto* s = static_cast<STEPSEQUENCER*>(FromXml("StepSwitch", "", 0, 0, 400, 60));
    ASSERT_NE(s, nullptr);
    Clock_SetSyncMode(0);
    Clock_Restart(&engine->clocks[0]);

    // 120 BPM: 24 ticks per half second, 20833 µs apart, stamped on the
    // writer's side with their reception times.
    constexpr int TICKS = 97;
    const u64 base = Time_Microseconds();
    std::atomic<int> written{0};
    std::thread thread([&] {
        const u8 tick = 0xF8;
        for (int i = 0; i < TICKS; i++) {
            Midi_Ports.WritePort(writer, &tick, 1, base + u64(i) * 500000 / 24);
            written.store(i + 1);
        }
    });
    int frames = 0;
    while (written.load() < TICKS || MidiRing_Used(&ring)) {
        int before = written.load();
        Engine_DrainMidiInput(engine);
        // Every tick queued before this frame has reached the clock.
        EXPECT_GE(engine->clocks[0].tickCount, u32(before));
        Frame();
        frames++;
    }
    thread.join();
    Engine_DrainMidiInput(engine);
    EXPECT_EQ(engine->clocks[0].tickCount, u32(TICKS));
    EXPECT_NEAR(Clock_GetBpm(&engine->clocks[0]), 120.0f, 0.01f);
    EXPECT_GT(frames, 0);
    // In MIDI-clock sync the engine's tick value is the count received.
    EXPECT_EQ(Clock_GetMidiTicks(&engine->clocks[0]), TICKS);

    Midi_Ports.ClosePort(writer);
    Midi_Ports.ClosePort(pair->input);
    pair->input = nullptr;
    pair->inputQueue = nullptr;
    MidiRing_Destroy(&ring);
    Clock_SetSyncMode(1);
}

} // namespace
