// Engine start and stop on loopback sockets and in-process ports: the OSC
// port by mode, the listener, a port in use, a second start, a failed start
// that leaves nothing behind, and what a stop undoes.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "foundation/error.h"
#include "foundation/socket.h"
#include "link/kbmouse_ports.h"
#include "link/midi_ports.h"
#include "runtime/budget.h"
#include "tests/runtime/engine_net_fixture.h"

// Starts and stops the engine through the EngineNetTest fixture and checks what each step leaves
// behind: the OSC socket's local port in editor or device mode, the TCP listener, the named MIDI
// and keyboard/mouse ports, the host window's procedures and the root object. CountKbMouse counts
// keyboard/mouse ports of one name under the list lock, so the tests can show that a repeated
// start or a restart makes no duplicate. A start that fails on a taken UDP port or on too small a
// budget must leave no root, socket, port or budget use behind, and a later start must succeed.
static u32 CountKbMouse(const char* name)
{
    u32 count = 0, n = 0;
    // The list stays locked for the whole walk and is unlocked before the return; ports with a
    // null name are skipped.
    KbMouse_Ports.LockPorts(0, &count);
    for (u32 i = 0; i < count; i++)
        if (const char* s = KbMouse_Ports.GetPortName(0, i); s && std::string(s) == name) n++;
    KbMouse_Ports.UnlockPorts(0);
    return n;
}

TEST_F(EngineNetTest, EditorModeBinds8003WithoutListener)
{
    engine->editorMode = 1;
    ASSERT_TRUE(Start());
    EXPECT_EQ(Net_GetLocalPort(Net_Context, engine->oscSocket), 8003u);
    EXPECT_EQ(engine->listener, nullptr);
    // Editor mode creates the numbered output and input ports along with the socket.
    EXPECT_TRUE(Midi_Ports.HasPort(0, "Tavik Out 7"));
    EXPECT_TRUE(Midi_Ports.HasPort(1, "Tavik In 0"));
    EXPECT_EQ(CountKbMouse("KbMouse 3"), 1u);
    EXPECT_EQ(Engine_GetCurrent(), engine);
    ASSERT_NE(engine->rootObject, nullptr);
    EXPECT_TRUE(engine->rootObject->objectFlags & OBJECT_SEND);
}

TEST_F(EngineNetTest, DeviceModeBinds8000AndListensOn8002)
{
    engine->editorMode = 0;
    ASSERT_TRUE(Start());
    EXPECT_EQ(Net_GetLocalPort(Net_Context, engine->oscSocket), 8000u);
    ASSERT_NE(engine->listener, nullptr);
    EXPECT_EQ(Net_GetLocalPort(Net_Context, engine->listener), 8002u);
    SOCKET* c = Net_Create(Net_Context, SOCKET_TCP, 0, 0);
    // A TCP connect to loopback port 8002 shows that the listener accepts connections.
    EXPECT_TRUE(Net_Connect(Net_Context, c, 0x7F000001, 8002));
    Net_Close(Net_Context, c);
}

TEST_F(EngineNetTest, PortInUseFailsWithTheMessageAndLeavesNothing)
{
    // Another program's socket, bound without address reuse.
    int blocker = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_port = htons(8003);
    // The port is taken before Start, so the engine's own bind to 8003 fails.
    ASSERT_EQ(bind(blocker, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    engine->editorMode = 1;
    // Budget use is recorded so the check below can show the failed start gave back everything it
    // took.
    u32 usedBefore = engine->budgetUsed;
    EXPECT_FALSE(Start());
    EXPECT_STREQ(Sys_GetLastError(),
                 "Couldn't bind to port 8003. Please check if port is used by another application or service.");
    EXPECT_EQ(engine->rootObject, nullptr);
    EXPECT_EQ(engine->budgetUsed, usedBefore);
    EXPECT_FALSE(Midi_Ports.HasPort(1, "Tavik In 0"));
    EXPECT_EQ(engine->midiPorts[0].inputQueue, nullptr);
    close(blocker);
    // A retry starts cleanly.
    EXPECT_TRUE(Start());
    EXPECT_EQ(Net_GetLocalPort(Net_Context, engine->oscSocket), 8003u);
}

TEST_F(EngineNetTest, BudgetTooSmallForTheRootFails)
{
    engine->editorMode = 1;
    // Sizes too small for the root object: the start must fail before any socket or port exists,
    // and a normal start afterwards must work.
    EXPECT_FALSE(Engine_Start(engine, host, 1000, 800, 16));
    EXPECT_EQ(engine->rootObject, nullptr);
    EXPECT_EQ(engine->oscSocket, nullptr);
    EXPECT_FALSE(Midi_Ports.HasPort(0, "Tavik Out 0"));
    EXPECT_TRUE(Start());
}

TEST_F(EngineNetTest, SecondStartKeepsSocketsRootAndPorts)
{
    engine->editorMode = 0;
    ASSERT_TRUE(Start());
    // The pointers are saved to show that the second start reuses them and does not replace them.
    SOCKET* osc = engine->oscSocket;
    SOCKET* listener = engine->listener;
    OBJECT* root = engine->rootObject;
    void* in0 = engine->midiPorts[0].input;
    ASSERT_TRUE(Start());
    EXPECT_EQ(engine->oscSocket, osc);
    EXPECT_EQ(engine->listener, listener);
    EXPECT_EQ(engine->rootObject, root);
    EXPECT_EQ(engine->midiPorts[0].input, in0);
    u32 count = 0;
    Midi_Ports.LockPorts(1, &count);
    u32 named = 0;
    // The input port list is counted by name to show that no second "Tavik In 0" was made.
    for (u32 i = 0; i < count; i++)
        if (std::string(Midi_Ports.GetPortName(1, i)) == "Tavik In 0") named++;
    Midi_Ports.UnlockPorts(1);
    EXPECT_EQ(named, 1u);
    EXPECT_EQ(CountKbMouse("KbMouse 0"), 1u);
    // Stop and start again: still one keyboard/mouse port per target.
    Stop();
    ASSERT_TRUE(Start());
    EXPECT_EQ(CountKbMouse("KbMouse 0"), 1u);
}

// Host procedures with fixed returns, so the check after Stop can tell them apart from the
// engine's own.
static long Host_Message(WINDOW*, int, long, long, long) { return 7; }
static int Host_Redraw(WINDOW*, int, int) { return 3; }

TEST_F(EngineNetTest, StopRestoresTheHostAndDetachesInput)
{
    Window_SetProcs(host, Host_Message, Host_Redraw, 0);
    engine->editorMode = 1;
    ASSERT_TRUE(Start());
    EXPECT_EQ(Window_GetMessageProc(host), Engine_HostMessage);
    EXPECT_EQ(Window_GetRedrawProc(host), Engine_HostRedraw);
    ASSERT_TRUE(Start()); // a second start does not save the engine's own procedures
    // A writer opened on input 2 while the engine runs; after Stop its writes are refused.
    void* writer = Midi_Ports.OpenPort(1, "Tavik In 2");
    ASSERT_NE(writer, nullptr);
    Stop();
    EXPECT_EQ(Window_GetMessageProc(host), Host_Message);
    EXPECT_EQ(Window_GetRedrawProc(host), Host_Redraw);
    EXPECT_EQ(engine->rootObject, nullptr);
    EXPECT_EQ(engine->oscSocket, nullptr);
    const u8 note[3] = {0x90, 60, 100};
    // Once Stop has detached the input, WritePort accepts none of the three bytes and no input
    // queue remains.
    EXPECT_EQ(Midi_Ports.WritePort(writer, note, 3, 0), 0);
    EXPECT_EQ(engine->midiPorts[2].inputQueue, nullptr);
    Midi_Ports.ClosePort(writer);
    EXPECT_EQ(Parser_ToInt(&engine->currentInterfaceValue), 0);
}
