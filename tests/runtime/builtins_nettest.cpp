// Interface selection told to the other side: one "/interface" ,s datagram
// on the engine's OSC socket, received by a liblo server on loopback.
#include <lo/lo.h>

#include <string>

#include "foundation/socket.h"
#include "runtime/afterload.h"
#include "tests/runtime/builtins_fixture.h"

namespace {
std::string Received;
int OnInterface(const char*, const char* types, lo_arg** argv, int, lo_message, void*)
{
    Received = std::string(types) + ":" + reinterpret_cast<const char*>(argv[0]);
    return 0;
}
} // namespace

class BuiltinsNetTest : public BuiltinsTest {
protected:
    void SetUp() override
    {
        BuiltinsTest::SetUp();
        socket = Net_Create(Net_Context, SOCKET_UDP, 0, 0);
        ASSERT_NE(socket, nullptr);
        engine->oscSocket = socket;
        engine->link = socket; // any link will do: only its presence counts
        Received.clear();
    }
    void TearDown() override
    {
        engine->oscSocket = engine->link = nullptr;
        Net_Close(Net_Context, socket);
        BuiltinsTest::TearDown();
    }
    std::string Receive(lo_server server)
    {
        for (int i = 0; i < 20 && Received.empty(); i++) lo_server_recv_noblock(server, 50);
        return Received;
    }
    SOCKET* socket = nullptr;
};

TEST_F(BuiltinsNetTest, SelectionGoesToTheDeviceInEditorMode)
{
    lo_server server = lo_server_new_with_proto("8000", LO_UDP, nullptr);
    ASSERT_NE(server, nullptr);
    lo_server_add_method(server, "/interface", nullptr, OnInterface, nullptr);
    TESTOBJECT* a = CreateTest("A");
    ASSERT_NE(a, nullptr);
    WINDOW* two = Window_Create("VONDINTERFACE", "Two", host, 0, WINDOW_INIT(), Window_MakeLayout(0, 0, 10, 10, 0));
    ASSERT_NE(two, nullptr);
    engine->editorMode = 1;
    engine->deviceIp = 0x7F000001;
    Engine_SelectInterface(engine, two, 1);
    EXPECT_EQ(Receive(server), "s:Two");
    // Through the built-in too (no editor callback installed).
    Received.clear();
    EXPECT_EQ(Eval("selectinterface(0)"), "1");
    EXPECT_EQ(Receive(server), "s:" + Str(&a->owner->text));
    lo_server_free(server);
}

TEST_F(BuiltinsNetTest, SelectionGoesToThePeerOnTheDevice)
{
    lo_server server = lo_server_new_with_proto(nullptr, LO_UDP, nullptr);
    ASSERT_NE(server, nullptr);
    lo_server_add_method(server, "/interface", nullptr, OnInterface, nullptr);
    TESTOBJECT* a = CreateTest("A");
    ASSERT_NE(a, nullptr);
    engine->editorMode = 0;
    engine->peerIp = 0x7F000001;
    engine->peerPort = u32(lo_server_get_port(server));
    Engine_SelectInterface(engine, a->owner, 1);
    EXPECT_EQ(Receive(server), "s:" + Str(&a->owner->text));
    // Without send nothing goes out.
    Received.clear();
    Engine_SelectInterface(engine, a->owner, 0);
    lo_server_recv_noblock(server, 100);
    EXPECT_EQ(Received, "");
    lo_server_free(server);
}

namespace {
int OscCount = 0;
std::string OscLast;
int OnOsc(const char* path, const char* types, lo_arg** argv, int argc, lo_message, void*)
{
    OscCount++;
    OscLast = std::string(path) + " " + types;
    return 0;
}
} // namespace

// oscout messages gather in target 0's bundle; a full bundle goes out as one
// datagram, which liblo reads as a bundle of the messages.
TEST_F(BuiltinsNetTest, OscOutBundlesReachALiblosServer)
{
    lo_server server = lo_server_new_with_proto(nullptr, LO_UDP, nullptr);
    ASSERT_NE(server, nullptr);
    lo_server_add_method(server, nullptr, nullptr, OnOsc, nullptr);
    OSC_TARGET* t = &engine->oscTargets[0];
    t->ip = 0x7F000001;
    t->port = u32(lo_server_get_port(server));
    OscCount = 0;
    // 28 bytes a message with its size word: 52 fit a 1472-byte bundle, the 53rd sends them.
    ASSERT_EQ(Run("decl i; for (i = 0; i < 53; i++) oscout(0, '/a', {1, 2.5, 'hi'}); return 1;").values, "1");
    for (int i = 0; i < 20 && OscCount < 52; i++) lo_server_recv_noblock(server, 50);
    EXPECT_EQ(OscCount, 52);
    EXPECT_EQ(OscLast, "/a ifs");
    EXPECT_EQ(t->bundleLength, 16u + 28u);
    lo_server_free(server);
}
