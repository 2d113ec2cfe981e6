// The daemon's own ports when some cannot be made: without the sequencer the
// MIDI ports fail but "Mouse and Keyboard" exists, and deleting them all
// stops its poster (left running, its thread aborted the program at exit).
#include <gtest/gtest.h>

#include "daemon/own_ports.h"
#include "host/input_poster.h"
#include "host/midi_client.h"
#include "link/kbmouse_ports.h"
#include "link/midi_ports.h"

namespace {

u32 KbMouseOutputs()
{
    u32 count = 0;
    KbMouse_Ports.LockPorts(1, &count);
    KbMouse_Ports.UnlockPorts(1);
    return count;
}

} // namespace

TEST(DaemonOwnPorts, WithoutTheSequencerTheKeyboardPortIsStillDeletedByItsOwnHandler)
{
    MidiClient_Memory() = MIDICLIENT_MEMORY();
    MidiClient_Memory().failOpen = true;
    MidiClient_SetBackend(MidiClient_MemoryBackend());
    Midi_Install();
    MidiClient_Start();
    InputPoster_Recording() = INPUT_RECORDING();
    InputPoster_Set(InputPoster_Recorder());

    DaemonApp_PublishPorts();
    EXPECT_EQ(MidiClient_Memory().ownPorts[0].size() + MidiClient_Memory().ownPorts[1].size(), 0u);
    ASSERT_EQ(KbMouseOutputs(), 1u);
    EXPECT_STREQ(KbMouse_Ports.GetPortName(1, 0), "Mouse and Keyboard");
    DaemonApp_DeletePorts();
    EXPECT_EQ(KbMouseOutputs(), 0u);
    // The poster is free again: a new port starts it anew.
    void* again = KbMouse_Ports.CreatePort(1, "Mouse and Keyboard", nullptr, nullptr, 1);
    ASSERT_NE(again, nullptr);
    KbMouse_Ports.DeletePort(again);

    InputPoster_Set(nullptr);
    MidiClient_Stop();
    MidiClient_SetProcs(nullptr);
    MidiClient_SetBackend(nullptr);
    MidiClient_Memory() = MIDICLIENT_MEMORY();
}
