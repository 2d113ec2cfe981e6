// The port handlers' exit tear-down: every created port still listed is
// freed, and open handles are let go without pointing at freed ports.
#include <gtest/gtest.h>

#include "link/kbmouse_ports.h"
#include "link/midi_ports.h"
#include "link/port_statics.h"

TEST(PortStatics, ExitFreesListedPortsAndLetsHandlesGo)
{
    const char* names[2] = {"Statics In", "Statics Out"};
    for (u32 kind = 0; kind < 2; kind++) {
        ASSERT_NE(Midi_Ports.CreatePort(kind, names[kind], nullptr, nullptr, 0), nullptr);
        ASSERT_NE(KbMouse_Ports.CreatePort(kind, names[kind], nullptr, nullptr, 0), nullptr);
    }
    void* reader = Midi_Ports.OpenPort(0, names[0]);
    void* writer = Midi_Ports.OpenPort(1, names[1]);
    ASSERT_NE(reader, nullptr);
    ASSERT_NE(writer, nullptr);
    const u8 note[3] = {0x90, 60, 100};
    ASSERT_EQ(Midi_Ports.WritePort(writer, note, 3, 0), 0); // no callback: an in-process destination refuses

    Ports_FreeStatics();

    u32 count = 99;
    for (u32 kind = 0; kind < 2; kind++) {
        EXPECT_FALSE(Midi_Ports.HasPort(kind, names[kind]));
        ASSERT_TRUE(KbMouse_Ports.LockPorts(kind, &count));
        EXPECT_EQ(count, 0u) << kind;
        KbMouse_Ports.UnlockPorts(kind);
    }
    // The handles still work as detached ones (no freed port behind them) and
    // can be closed by their holders.
    u8 bytes[8];
    EXPECT_EQ(Midi_Ports.ReadPort(reader, bytes, sizeof bytes, nullptr), 0u);
    EXPECT_EQ(Midi_Ports.WritePort(writer, note, 3, 0), 0);
    EXPECT_EQ(Midi_Ports.ClosePort(reader), 1);
    EXPECT_EQ(Midi_Ports.ClosePort(writer), 1);
    Ports_FreeStatics(); // nothing left: harmless
}
