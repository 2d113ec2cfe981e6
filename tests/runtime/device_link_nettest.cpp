// The device link against a fake device: a loopback listener with a frame
// reader and writer of its own, and the tests' usbmux service.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <lo/lo.h>

#include <functional>

#include "controls/controls.h"
#include "foundation/clock.h"
#include "foundation/socket.h"
#include "foundation/start.h"
#include "link/usb.h"
#include "runtime/afterload.h"
#include "runtime/engine.h"
#include "script/mathlib.h"
#include "tests/runtime/project_fixture.h"
#include "tests/support/control_skins.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_device.h"
#include "tests/support/fake_usbmux.h"
#include "windows/modal.h"

namespace {

// One hook shared by TestPump and the tests. It is a function-local static so each test can set
// it, and TearDown clears it before the locals it captures go away.
std::function<void()>& PumpHook()
{
    static std::function<void()> hook;
    return hook;
}

// Replaces the event pump. Each call moves the fake clock by 16 ms, so timed waits inside modal
// loops (such as the upload dialog's) advance without real time; then it runs the test's hook.
int TestPump()
{
    FakeClock_AdvanceMs(16);
    if (PumpHook()) PumpHook()();
    return 1;
}

// Usb_Install runs during static initialisation, before any test.
struct USBINSTALL {
    USBINSTALL() { Usb_Install(); }
} g_usbInstall;

} // namespace

class DeviceLinkTest : public ProjectTest {
protected:
    // The layers are saved whole so TearDown can put back the real pump and renderer. editorMode 1
    // is the side that connects out (Connect); DeviceAcceptsTheEditor sets 0 and listens instead.
    void SetUp() override
    {
        ProjectTest::SetUp();
        TestControls_Register();
        FakeClock_Install(i64(5000) * 1000000);
        saved = *Sys_GetLayers();
        Sys_GetLayers()->pumpEvents = TestPump;
        Sys_GetLayers()->renderFrame = nullptr;
        engine->editorMode = 1;
        // The callbacks are plain function pointers with a context, so the fixture passes itself
        // as the context.
        engine->onConnection = [](long state, void* context) {
            static_cast<DeviceLinkTest*>(context)->connections.push_back(state);
        };
        engine->connectionContext = this;
        engine->onProjectReceived = [](void* context) { static_cast<DeviceLinkTest*>(context)->received++; };
        engine->projectReceivedContext = this;
    }
    void TearDown() override
    {
        // The hook is cleared first so that no pump during closing runs a lambda whose captures
        // are already gone.
        PumpHook() = nullptr;
        engine->onPeerMessage = nullptr;
        Engine_CloseLink(engine);
        if (engine->oscSocket) Net_Close(Net_Context, engine->oscSocket);
        engine->oscSocket = nullptr;
        if (engine->listener) Net_Close(Net_Context, engine->listener);
        engine->listener = nullptr;
        *Sys_GetLayers() = saved;
        FakeClock_Remove();
        ProjectTest::TearDown();
    }
    void Connect()
    {
        // 0x7F000001 is the loopback address, where the fake device listens. Accept then takes the
        // connection on the device's side.
        ASSERT_EQ(Engine_ConnectDevice(engine, 0x7F000001, device.port, SOCKET_TCP, nullptr), 1);
        device.Accept();
    }
    // Frames until the queue is empty; the device takes what arrives.
    void Flush()
    {
        // A frame can still be in flight with an empty queue while its header is half sent, so
        // both are checked. Draining after each step keeps the socket buffers from filling and
        // stalling the sender, and the bound keeps a stuck link from hanging the test.
        for (int i = 0; i < 100000 && (engine->linkState.queue || engine->sendHeaderLength); i++) {
            Engine_LinkSendStep(engine);
            device.Drain();
        }
    }
    // Queues without the dialog, as while a received text is handled.
    void Queue(const std::string& text)
    {
        engine->linkState.readingPeer = 1;
        EXPECT_EQ(Engine_UploadTextN(engine, text.data(), u32(text.size())), 1);
        engine->linkState.readingPeer = 0;
    }
    // Peer input until the predicate holds (at most a few hundred frames).
    void InputUntil(const std::function<bool()>& done)
    {
        // poll with no descriptors just sleeps 1 ms, which gives loopback bytes time to arrive.
        for (int i = 0; i < 500 && !done(); i++) {
            Engine_HandlePeerInput(engine);
            if (!done()) poll(nullptr, 0, 1);
        }
    }

    SYS_LAYERS saved;
    LinkPeer device;
    std::vector<long> connections;
    int received = 0;
};

TEST_F(DeviceLinkTest, TextFraming)
{
    Connect();
    struct CASE {
        std::string text;
        u32 blobSize, dataField;
    } cases[] = {{"12345678", 8, 12}, {"123456789", 9, 12}, {"", 0, 4}, {"abc", 3, 4}};
    for (const CASE& c : cases) {
        Queue(c.text);
        Flush();
        std::string payload;
        ASSERT_TRUE(device.NextFrame(&payload));
        // The body size is those 16 header bytes plus the padded data field.
        ASSERT_EQ(payload.size(), 16 + c.dataField) << c.text;
        EXPECT_EQ(payload.substr(0, 12), std::string("/vdml\0\0\0,b\0\0", 12));
        EXPECT_EQ(GetBE(payload, 12), c.blobSize);
        EXPECT_EQ(payload.substr(16, c.text.size()), c.text);
        EXPECT_EQ(payload.substr(16 + c.text.size()), std::string(c.dataField - c.text.size(), '\0'));
    }
    // The exact bytes of a reset.
    Queue("<RESET/>");
    Flush();
    const u8 reset[] = {0x00, 0x00, 0x00, 0x1C, 0x2F, 0x76, 0x64, 0x6D, 0x6C, 0x00, 0x00, 0x00, 0x2C, 0x62, 0x00, 0x00,
                        0x00, 0x00, 0x00, 0x08, 0x3C, 0x52, 0x45, 0x53, 0x45, 0x54, 0x2F, 0x3E, 0x00, 0x00, 0x00, 0x00};
    device.Drain();
    EXPECT_EQ(device.received, std::string(reinterpret_cast<const char*>(reset), sizeof reset));
}

TEST_F(DeviceLinkTest, KeepAliveAfterTenIdleSeconds)
{
    Connect();
    // Straight after connecting, the link has not been idle long enough.
    Engine_LinkKeepAlive(engine);
    EXPECT_EQ(Engine_QueuedFrames(engine), 0u);
    // Exactly 10000 ms idle is not enough; one more millisecond is.
    FakeClock_AdvanceMs(10000);
    Engine_LinkKeepAlive(engine);
    EXPECT_EQ(Engine_QueuedFrames(engine), 0u);
    FakeClock_AdvanceMs(1);
    Engine_LinkKeepAlive(engine);
    Engine_LinkKeepAlive(engine); // one at a time
    EXPECT_EQ(Engine_QueuedFrames(engine), 1u);
    Flush();
    // A keep-alive is a frame of length 0, so only a four-byte zero length prefix is sent.
    EXPECT_EQ(device.received, std::string(4, '\0'));
}

TEST_F(DeviceLinkTest, AtMost64KiBLeavePerFrame)
{
    Connect();
    // 199999 bytes plus at least one zero byte of padding come to 200000.
    Queue(std::string(199999, 'x')); // a data field of 200000 bytes
    std::vector<u32> sends;
    for (int i = 0; i < 20 && Engine_QueuedFrames(engine); i++) {
        u32 before = engine->sendSent;
        // Only steps taken after the 20-byte frame header is fully out count as payload sends.
        // Once the frame completes, the header length is cleared, so the end is taken as 200000.
        bool payload = engine->sendHeaderSent == engine->sendHeaderLength && engine->sendHeaderLength;
        Engine_LinkSendStep(engine);
        device.Drain();
        if (payload) sends.push_back((engine->sendHeaderLength ? engine->sendSent : 200000) - before);
    }
    // Three full 64 KiB steps send 196608 bytes, and the remaining 3392 follow.
    EXPECT_EQ(sends, (std::vector<u32>{65536, 65536, 65536, 3392}));
    EXPECT_EQ(device.received.size(), 20u + 200000u);
}

TEST_F(DeviceLinkTest, FramesSplitOverManyReadsAreHandledOnce)
{
    Connect();
    std::vector<std::string> messages;
    // A static pointer is used because onPeerMessage is a function pointer that cannot capture.
    static std::vector<std::string>* seen;
    seen = &messages;
    engine->onPeerMessage = [](const void* p, u32 n) { seen->emplace_back(static_cast<const char*>(p), n); };
    // Empty frames are keep-alives. The /other frame goes to onPeerMessage, and the /vdml frame
    // with a window is read as a project and counted by onProjectReceived.
    std::string stream = Frame("") + Frame(BlobMessage("/other", "hello")) + Frame("") +
                         Frame(BlobMessage("/vdml", "<WINDOW class=\"VONDINTERFACE\" text=\"P\" x=\"0\" y=\"0\" "
                                                    "width=\"9\" height=\"9\"/>"));
    // One byte per read, so every length prefix, header and payload is split across calls and must
    // be resumed without any frame being handled twice.
    for (char c : stream) {
        device.Send(std::string(1, c));
        Engine_HandlePeerInput(engine);
    }
    // The last bytes may still be in transit after the loop.
    InputUntil([&] { return received == 1; });
    ASSERT_EQ(messages.size(), 1u); // keep-alives reach nobody
    EXPECT_EQ(messages[0], BlobMessage("/other", "hello"));
    EXPECT_EQ(received, 1);
    ASSERT_NE(host->first, nullptr);
    EXPECT_EQ(Str(&host->first->text), "P");
}

TEST_F(DeviceLinkTest, ReceivedFramesByForm)
{
    // Static so the callback without captures can reach it, which is why it is cleared by hand. No
    // link is made here: frames go straight to Engine_HandleFrame.
    static std::vector<std::string> seen;
    seen.clear();
    engine->onPeerMessage = [](const void* p, u32 n) { seen.emplace_back(static_cast<const char*>(p), n); };
    ASSERT_EQ(Read("<WINDOW class=\"VONDINTERFACE\" text=\"A\" x=\"0\" y=\"0\" width=\"9\" height=\"9\"/>"
                   "<WINDOW class=\"VONDINTERFACE\" text=\"" +
                   std::string(255, 'n') + "\" x=\"0\" y=\"0\" width=\"9\" height=\"9\"/>"),
              1);
    WINDOW* a = host->first;
    WINDOW* longName = a->next;
    std::string huge = std::string("/vdml\0\0\0,b\0\0", 12);
    // PutBE appends the blob size just after the 12-byte head.
    PutBE(&huge, 0xFFFFFFF0u); // far beyond the frame: no text
    huge += "<WINDOW class=\"VONDINTERFACE\" text=\"X\"/>";
    std::string unterminated = std::string("/vdml\0\0\0,s\0\0", 12) + "<WINDOW class=\"VONDINTERFACE\" text=\"Y\"/>";
    std::string blobToZero = BlobMessage("/vdml", "<WINDOW class=\"VONDINTERFACE\" text=\"Z\"/>");
    // Byte 15 is the low byte of the big-endian blob size.
    blobToZero[15] = 10; // the blob holds only "<WINDOW cl"
    struct CASE {
        std::string payload;
        WINDOW* shown; // the interface shown afterwards (null: unchanged)
        size_t peerMessages;
        int windows; // host children afterwards
    } cases[] = {
        {BlobMessage("/interface", std::string(255, 'n')), longName, 0, 2},
        {BlobMessage("/interface", "A"), a, 0, 2},
        {BlobMessage("/interface", std::string(256, 'n')), a, 0, 2}, // dropped
        {BlobMessage("/interface", ""), a, 0, 2},                    // dropped
        {BlobMessage("/interface", "nobody"), a, 0, 2},
        {Padded("/interface") + Padded(",s") + Padded("A"), a, 1, 2}, // other tags: the peer callback
        {"/vd", a, 2, 2},                                             // short
        {huge, a, 2, 2},
        {unterminated, a, 2, 2},
        {blobToZero, a, 2, 2},
        {std::string("/vdml\0\0\0,s\0\0", 12) +
             Padded("<WINDOW class=\"VONDINTERFACE\" text=\"S\" x=\"0\" y=\"0\" width=\"9\" height=\"9\"/>"),
         a, 2, 3},
    };
    // A /interface blob selects the named interface, while a 256-byte, empty or unknown name
    // leaves the current one. Other tag types and frames that are too short go to onPeerMessage.
    // Malformed /vdml frames are dropped without reaching it, and a padded ,s string is read as a
    // project and adds a window.
    for (const CASE& c : cases) {
        Engine_HandleFrame(engine, reinterpret_cast<const u8*>(c.payload.data()), u32(c.payload.size()));
        EXPECT_EQ(engine->currentInterface, c.shown) << c.payload.substr(0, 20);
        EXPECT_EQ(seen.size(), c.peerMessages) << c.payload.substr(0, 20);
        int n = 0;
        for (WINDOW* w = host->first; w; w = w->next) n++;
        EXPECT_EQ(n, c.windows) << c.payload.substr(0, 20);
    }
}

TEST_F(DeviceLinkTest, OversizedFramesAreSkippedAndTheStreamStaysFramed)
{
    Connect();
    // Frames beyond this budget are skipped: the 3000-byte frame is dropped, and the next frame is
    // still found at the right place.
    engine->budgetCapacity = 1000;
    std::string big = BlobMessage("/big", std::string(3000, 'b'));
    device.Send(Frame(big) + Frame(BlobMessage("/after", "x")));
    static std::vector<std::string> peer;
    peer.clear();
    engine->onPeerMessage = [](const void* p, u32 n) { peer.emplace_back(static_cast<const char*>(p), n); };
    InputUntil([&] { return !peer.empty(); });
    EXPECT_EQ(peer, std::vector<std::string>{BlobMessage("/after", "x")});
    // A 4 GiB length is never allocated; its bytes are read and dropped.
    device.Send("\xFF\xFF\xFF\xFF" + std::string(100, 'z'));
    // The 100 bytes after a 4 GiB length are counted as read while no payload buffer exists.
    InputUntil([&] { return engine->receiveRead == 100; });
    EXPECT_EQ(engine->receiveLength, 0xFFFFFFFFu);
    EXPECT_EQ(engine->receivePayload, nullptr);
    EXPECT_EQ(engine->receiveRead, 100u);
}

TEST_F(DeviceLinkTest, UploadDialogSendsAndCancelCloses)
{
    Connect();
    // Small: sent before the dialog would show.
    PumpHook() = [&] { device.Drain(); };
    EXPECT_EQ(Engine_UploadText(engine, "<RESET/>"), 1);
    device.Drain();
    // 32 bytes: the same reset frame as in TextFraming.
    EXPECT_EQ(device.received.size(), 32u);
    EXPECT_EQ(Engine_QueuedFrames(engine), 0u);

    // Cancel by the button (the device reads on, so that closing is quick).
    int rounds = 0;
    // Set only once the dialog is visible. At 16 ms per pump, 30 rounds come well after its 200 ms
    // delay.
    WINDOW* shown = nullptr;
    PumpHook() = [&] {
        device.Drain();
        WINDOW* dialog = Window_GetModal();
        if (!dialog) return;
        if (Window_IsVisible(dialog)) shown = dialog;
        if (++rounds == 30) {
            WINDOW* cancel = Window_FindById(dialog, UPLOAD_CANCEL_ID);
            ASSERT_NE(cancel, nullptr);
            EXPECT_EQ(Str(&cancel->text), "Cancel");
            Window_SendMessage(dialog, MSG_BUTTON_PUSHED, UPLOAD_CANCEL_ID, 0, 0);
        }
    };
    // 40 MiB cannot finish in 30 rounds. A cancelled upload returns 0, closes the link, and clears
    // both the queue and the half-sent header.
    EXPECT_EQ(Engine_UploadText(engine, std::string(40 << 20, 'q').c_str()), 0);
    EXPECT_NE(shown, nullptr); // shown after 200 ms
    EXPECT_EQ(engine->link, nullptr);
    EXPECT_EQ(Engine_QueuedFrames(engine), 0u);
    EXPECT_EQ(engine->sendHeaderLength, 0u);
    // Mode 1 without a link accepts nothing.
    Engine_HandlePeerInput(engine);
    EXPECT_EQ(engine->link, nullptr);
    // Neither the connect nor the cancel reported a connection state.
    EXPECT_TRUE(connections.empty());

    // The same with a click on the button.
    close(device.fd);
    device.fd = -1;
    Connect();
    rounds = 0;
    PumpHook() = [&] {
        device.Drain();
        WINDOW* dialog = Window_GetModal();
        if (!dialog || ++rounds != 5) return;
        WINDOW* cancel = Window_FindById(dialog, UPLOAD_CANCEL_ID);
        // Key 13 goes down and up on the cancel button. rounds staying at 5 shows that no dialog
        // was pumped after that.
        Window_SendMessage(cancel, MSG_KEYDOWN, 13, 0, 0);
        Window_SendMessage(cancel, MSG_KEYUP, 13, 0, 0);
    };
    EXPECT_EQ(Engine_UploadText(engine, std::string(40 << 20, 'q').c_str()), 0);
    EXPECT_EQ(rounds, 5);
    EXPECT_EQ(engine->link, nullptr);
}

TEST_F(DeviceLinkTest, LostLinkDuringUploadIsAFailure)
{
    Connect();
    int rounds = 0;
    PumpHook() = [&] {
        if (device.fd >= 0) device.Drain();
        // Three pumps into the upload, the device side closes.
        if (++rounds == 3) {
            close(device.fd);
            device.fd = -1;
        }
    };
    EXPECT_EQ(Engine_UploadText(engine, std::string(40 << 20, 'q').c_str()), 0);
    EXPECT_EQ(engine->link, nullptr);
    // A lost link reports state 0 once.
    EXPECT_EQ(connections, std::vector<long>{0});
}

TEST_F(DeviceLinkTest, TimeGoesOnAfterADisconnect)
{
    Connect();
    // The fake clock does not move during InputUntil, so after the disconnect the seconds must
    // still read the 42.5 set here.
    Parser_SetFloat(&engine->timeValue, 42.5f);
    close(device.fd);
    device.fd = -1;
    InputUntil([&] { return !engine->link; });
    EXPECT_EQ(engine->link, nullptr);
    EXPECT_NEAR(Mac_GetSeconds(), 42.5f, 0.01f);
    EXPECT_EQ(connections, std::vector<long>{0});
}

TEST_F(DeviceLinkTest, DownloadRequestAnsweredWithTheWholeProject)
{
    std::string big;
    // 1000 interfaces with 300-character names make the project far larger than the upload it
    // queues behind.
    for (int i = 0; i < 1000; i++)
        big += "<WINDOW class=\"VONDINTERFACE\" text=\"o" + std::to_string(i) + std::string(300, 'x') +
               "\" x=\"1\" y=\"2\" width=\"3\" height=\"4\"/>\n";
    ASSERT_EQ(ReadHost("<WINDOW class=\"VONDINTERFACE\" text=\"P\" x=\"0\" y=\"0\" width=\"10\" height=\"10\"/>" + big),
              1);
    engine->currentInterface = Engine_FindInterface(engine, host, "P", nullptr);
    ASSERT_NE(engine->currentInterface, nullptr);
    Connect();
    // Asked for while another upload is on its way: queued behind it, and
    // the reader that took the request is never entered again.
    bool asked = false;
    PumpHook() = [&] {
        // The request is sent once, on the first pump of the 300 KiB upload.
        if (!asked) device.Send(Frame(BlobMessage("/vdml", "<DOWNLOAD/>")));
        asked = true;
        device.Drain();
    };
    EXPECT_EQ(Engine_UploadText(engine, std::string(300 << 10, 'u').c_str()), 1);
    PumpHook() = nullptr;
    Flush();
    std::string first, download, name;
    ASSERT_TRUE(device.NextFrame(&first));
    // 300 KiB = 307200 bytes, and the upload comes first.
    EXPECT_EQ(GetBE(first, 12), 300u << 10);
    ASSERT_TRUE(device.NextFrame(&download));
    EXPECT_GT(download.size(), 300u << 10);
    std::string text = download.substr(16, GetBE(download, 12));
    // The answer starts with a reset and the project, and it reaches the last interface, o999.
    EXPECT_EQ(text.rfind("<RESET/>\n<PROJECT title=\"Untitled\" version=\"5800\"", 0), 0u);
    EXPECT_NE(text.find("text=\"o999"), std::string::npos);
    ASSERT_TRUE(device.NextFrame(&name));
    // The current interface's name comes last.
    EXPECT_EQ(name, BlobMessage("/interface", "P"));
}

TEST_F(DeviceLinkTest, OscRequestAnswersEightTargetsInOneUpload)
{
    Connect();
    engine->oscTargets[5].hostName.Assign("mixer");
    engine->oscTargets[5].port = 9;
    // The answer is queued from HandlePeerInput, hence the wait for a queued frame.
    device.Send(Frame(BlobMessage("/vdml", "<OSC request=\"1\"/>")));
    InputUntil([&] { return Engine_QueuedFrames(engine) > 0; });
    EXPECT_EQ(Engine_QueuedFrames(engine), 1u);
    Flush();
    std::string frame;
    ASSERT_TRUE(device.NextFrame(&frame));
    std::string text = frame.substr(16, GetBE(frame, 12));
    size_t count = 0;
    for (size_t at = text.find("<OSC "); at != std::string::npos; at = text.find("<OSC ", at + 1)) count++;
    EXPECT_EQ(count, 8u);
    // Target 5 carries the host and port set above, and target 6 follows it in order.
    EXPECT_NE(text.find("<OSC target=\"5\" hostname=\"mixer\" port=\"9\"/><OSC target=\"6\""), std::string::npos);
}

TEST_F(DeviceLinkTest, ReconnectClearsBothHalvesOfTheOldLink)
{
    Connect();
    // A length prefix of 256 with only 10 payload bytes leaves a frame half read.
    device.Send("\x00\x00\x01\x00" + std::string(10, 'p'));
    InputUntil([&] { return engine->receiveRead == 10; });
    // Plus a frame waiting to go out.
    Queue(std::string(1000, 'w'));
    EXPECT_EQ(Engine_QueuedFrames(engine), 1u);
    LinkPeer second;
    ASSERT_EQ(Engine_ConnectDevice(engine, 0x7F000001, second.port, SOCKET_TCP, nullptr), 1);
    second.Accept();
    // Connecting again drops the old queue, the partial receive and the send state.
    EXPECT_EQ(Engine_QueuedFrames(engine), 0u);
    EXPECT_EQ(engine->receiveHeaderRead, 0u);
    EXPECT_EQ(engine->receivePayload, nullptr);
    EXPECT_EQ(engine->sendHeaderLength, 0u);
    // A failed connect leaves no link.
    u16 closedPort = second.port;
    // Destroying and rebuilding second in place leaves nothing listening on its old port. The
    // rebuilt peer lets the destructor at scope end run on a live object.
    second.~LinkPeer();
    new (&second) LinkPeer();
    EXPECT_EQ(Engine_ConnectDevice(engine, 0x7F000001, closedPort, SOCKET_TCP, nullptr), 0);
    EXPECT_EQ(engine->link, nullptr);
}

TEST_F(DeviceLinkTest, DeviceAcceptsTheEditor)
{
    engine->editorMode = 0;
    // Port 0 lets the system pick a free port, which is read back below.
    engine->listener = Net_Create(Net_Context, SOCKET_TCP, 16384, 16384);
    ASSERT_EQ(Net_Bind(Net_Context, engine->listener, 0), 1);
    ASSERT_EQ(Net_Listen(Net_Context, engine->listener, 1), 1);
    u32 port = Net_GetLocalPort(Net_Context, engine->listener);
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(u16(port));
    ASSERT_EQ(connect(fd, (sockaddr*)&a, sizeof a), 0);
    // The engine accepts on its listener during peer input. The peer is the loopback address, and
    // onConnection reports 1.
    InputUntil([&] { return engine->link != nullptr; });
    ASSERT_NE(engine->link, nullptr);
    EXPECT_EQ(engine->peerIp, 0x7F000001u);
    EXPECT_EQ(connections, std::vector<long>{1});
    std::string f = Frame(BlobMessage("/vdml", "<SYNCHRO mode=\"3\"/>"));
    ASSERT_EQ(send(fd, f.data(), f.size(), 0), ssize_t(f.size()));
    // A synchro mode from the peer makes the peer's address and port the synchro target.
    InputUntil([&] { return engine->synchroTarget.mode == 3; });
    EXPECT_EQ(engine->synchroTarget.ip, 0x7F000001u);
    EXPECT_EQ(engine->synchroTarget.port, engine->peerPort);
    close(fd);
}

TEST_F(DeviceLinkTest, UsbLinkByNameWithTheOscSocketFallback)
{
    // The fake usbmux service lists one device, and the connect below uses the same name and port
    // 2000.
    FakeDevice usb = {9, "00008030-BBBB", 2000};
    FakeUsbmux mux({usb});
    ASSERT_EQ(Engine_ConnectDevice(engine, 0, 2000, SOCKET_USB, "00008030-BBBB"), 1);
    EXPECT_STREQ(Net_GetDeviceName(Net_Context, engine->link), "00008030-BBBB");
    // A USB link has no local port: the OSC socket takes the usual one.
    ASSERT_NE(engine->oscSocket, nullptr);
    EXPECT_EQ(Net_GetLocalPort(Net_Context, engine->oscSocket), 8003u);
    // The service echoes: the text comes back as a received project.
    PumpHook() = [&] { Engine_HandlePeerInput(engine); };
    EXPECT_EQ(Engine_UploadText(engine, "<WINDOW class=\"VONDINTERFACE\" text=\"Echo\" x=\"0\" y=\"0\" width=\"9\" "
                                        "height=\"9\"/>"),
              1);
    PumpHook() = nullptr;
    InputUntil([&] { return received == 1; });
    ASSERT_NE(host->first, nullptr);
    EXPECT_EQ(Str(&host->first->text), "Echo");
    // A name the service does not list fails with 0.
    EXPECT_EQ(Engine_ConnectDevice(engine, 0, 2000, SOCKET_USB, "no-such-device"), 0);
}

// liblo decodes what leaves: blob messages of any address, and texts whose
// length is not a multiple of 4 (those of a multiple of 4 carry four zero
// bytes that an OSC blob would not, checked by bytes above).
TEST_F(DeviceLinkTest, LibloDecodesTheFrames)
{
    Connect();
    ASSERT_NE(Read("<WINDOW class=\"VONDINTERFACE\" text=\"Page 7\" x=\"0\" y=\"0\" width=\"9\" height=\"9\"/>"), 0);
    engine->currentInterface = Engine_FindInterface(engine, host, "Page 7", nullptr);
    PumpHook() = [&] { device.Drain(); };
    Engine_SendCurrentInterface(engine);
    // <RESET/>\n is 9 bytes, not a multiple of 4.
    EXPECT_EQ(Engine_UploadText(engine, "<RESET/>\n"), 1);
    Engine_SendSynchro(engine, 2);
    device.Drain();
    struct EXPECTED {
        const char* path;
        std::string blob;
    } expected[] = {{"/interface", "Page 7"}, {"/vdml", "<RESET/>\n"}, {"/vdml", "<SYNCHRO mode=\"2\"/>"}};
    // Each of the three sends leaves as one frame, and each payload must deserialise as an OSC
    // message with a single blob argument.
    for (const EXPECTED& e : expected) {
        std::string payload;
        ASSERT_TRUE(device.NextFrame(&payload));
        int result = 0;
        lo_message m = lo_message_deserialise(payload.data(), payload.size(), &result);
        ASSERT_NE(m, nullptr) << e.path << " " << result;
        EXPECT_STREQ(lo_get_path(payload.data(), ssize_t(payload.size())), e.path);
        ASSERT_EQ(lo_message_get_argc(m), 1);
        EXPECT_STREQ(lo_message_get_types(m), "b");
        lo_blob b = reinterpret_cast<lo_blob>(lo_message_get_argv(m)[0]);
        EXPECT_EQ(std::string(static_cast<const char*>(lo_blob_dataptr(b)), lo_blob_datasize(b)), e.blob);
        lo_message_free(m);
    }
    // Sending a synchro also records the mode in the editor's own target.
    EXPECT_EQ(engine->synchroTarget.mode, 2u);
}

// The editor and a device-side engine (mode 0, listening on 8002) in one
// program: the project goes over, and comes back on the device's answer to
// a download request.
TEST_F(DeviceLinkTest, EditorToDeviceRoundTrip)
{
    // A second engine is built by hand and set up as a device: its own parser types, a host window
    // that carries its address as a property, a root object, and a listener on 8002.
    ENGINE* device = static_cast<ENGINE*>(malloc(sizeof(ENGINE)));
    Engine_Construct(device);
    // A budget large enough to take the whole project.
    device->budgetCapacity = 0x8000000;
    Parser_RegisterType(&device->vm, Tavik_ScopeParserType());
    Parser_RegisterMathBuiltins(&device->vm);
    WINDOW* deviceHost = Make(root, 0, 0, 1000, 800);
    cstring<16> name;
    name.Assign("TAVIK");
    PropertyList_Set(deviceHost, &name, u64(uintptr_t(device)));
    deviceHost->Message = Engine_HostMessage;
    device->hostWindow = device->dialogParent = deviceHost;
    device->width = 1000;
    device->height = 800;
    device->allowResize = 1;
    OBJECT* deviceRoot = new OBJECT();
    deviceRoot->engine = device;
    device->rootObject = deviceRoot;
    device->listener = Net_Create(Net_Context, SOCKET_TCP, 16384, 16384);
    ASSERT_EQ(Net_Bind(Net_Context, device->listener, 8002), 1);
    ASSERT_EQ(Net_Listen(Net_Context, device->listener, 1), 1);

    ASSERT_EQ(ReadHost("<WINDOW class=\"VONDINTERFACE\" text=\"Main\" x=\"0\" y=\"0\" width=\"1000\" height=\"800\">"
                       "<WINDOW class=\"TestObject\" text=\"Fader\" x=\"10\" y=\"20\" width=\"30\" height=\"200\">"
                       "<PARAM name=\"x\" value=\"0.75\"/></WINDOW></WINDOW>"
                       "<VARIABLE name=\"tempo=120\"/>"),
              1);
    engine->currentInterface = host->first;
    // Only the connect starts here; the device accepts it during its pumps below.
    ASSERT_EQ(Engine_ConnectDevice(engine, 0x7F000001, 8002, SOCKET_TCP, nullptr), 1);
    // The device's frame: its link steps.
    PumpHook() = [&] {
        Engine_HandlePeerInput(device);
        Engine_LinkSendStep(device);
    };
    for (int i = 0; i < 50 && !device->link; i++) PumpHook()();
    ASSERT_NE(device->link, nullptr);
    dstring text;
    // The editor's whole project is written as download text and uploaded as it is.
    Engine_WriteDownload(engine, &text);
    EXPECT_EQ(Engine_UploadText(engine, text.text), 1);
    for (int i = 0; i < 200 && !device->hostWindow->first; i++) PumpHook()();
    ASSERT_NE(deviceHost->first, nullptr);

    // Both sides serialise the same way: each host child's XML, then the project body. Equal
    // strings therefore mean equal trees.
    auto treeOf = [](ENGINE* e) {
        dstring out;
        for (WINDOW* c = e->hostWindow->first; c; c = c->next) Window_WriteXml(c, &out, WINDOW_XML_ALL, 0, 0);
        Engine_WriteProjectBody(e, &out);
        return Str(&out);
    };
    EXPECT_EQ(treeOf(device), treeOf(engine));

    // The editor asks for the project back: the device answers with the same.
    std::string before = treeOf(engine);
    // The editor's windows are removed so that only the device's answer can bring them back.
    Window_DestroyChildren(host);
    engine->currentInterface = nullptr;
    EXPECT_EQ(Engine_UploadText(engine, "<DOWNLOAD/>"), 1);
    // The device answers from its pumps, and the editor reads the reply on its own input.
    for (int i = 0; i < 500 && received < 1; i++) {
        PumpHook()();
        Engine_HandlePeerInput(engine);
    }
    EXPECT_EQ(received, 1);
    EXPECT_EQ(treeOf(engine), before);

    PumpHook() = nullptr;
    // Teardown in reverse order: link, listener, host window, then the root object (detached
    // before delete), and finally the engine itself.
    Engine_CloseLink(device);
    Net_Close(Net_Context, device->listener);
    device->listener = nullptr;
    Window_Destroy(deviceHost);
    device->rootObject = nullptr;
    delete deviceRoot;
    Engine_Destruct(device);
    free(device);
    // Makes the fixture's engine current again after the second one.
    Engine_SetCurrent(engine);
}
