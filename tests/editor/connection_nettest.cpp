// The connection dialog and the link worker in a network namespace of the
// test's own: a Wi-Fi fake device answering "/tavik" on UDP 8001, a USB fake
// device behind the tests' usbmux service (9000 announces, 8002 is the device
// link) and a listener at a typed address. Alerts are recorded and answered.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "controls/checkbox.h"
#include "controls/text_field.h"
#include "controls/tree.h"
#include "editor/edit_commit.h"
#include "editor/editor_document.h"
#include "editor/tavik/commands_local.h"
#include "editor/tavik/connection.h"
#include "editor/tavik/download.h"
#include "editor/tavik/link_thread.h"
#include "editor/tavik/plugin.h"
#include "foundation/socket.h"
#include "host/bundle_fonts.h"
#include "link/daemon_gui.h"
#include "link/usb.h"
#include "runtime/device_link.h"
#include "runtime/engine.h"
#include "tests/link/hub_isolation.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_device.h"
#include "tests/support/fake_usbmux.h"
#include "tests/support/panel_fixture.h"
#include "windows/window_msg.h"

namespace {

// A namespace-scope object whose constructor runs Usb_Install while the test binary's globals are
// set up, so the USB link code is installed once, before any test here runs.
struct USBINSTALL {
    USBINSTALL() { Usb_Install(); }
} g_usbInstall;

// One alert as the hook received it; a null title or message is kept as an empty string, so later
// comparisons never touch a null pointer.
struct SHOWN {
    std::string title, message;
};
// Every alert shown, in order. Tests clear it and then check its size and texts.
std::vector<SHOWN> g_alerts;
// Scripted answers, taken front first, one per alert. For example, {ALERT_NO} answers the first
// alert with No, and later alerts fall back to the default.
std::deque<int> g_answers;

// Replaces the alert box through Mac_SetAlertHook. It records the alert, then returns the next
// scripted answer.
int RecordAlert(const char* title, const char* message, u32 flags, void*)
{
    g_alerts.push_back({title ? title : "", message ? message : ""});
    if (!g_answers.empty()) {
        int answer = g_answers.front();
        g_answers.pop_front();
        return answer;
    }
    // With no answer queued, it returns OK when the flags offer ALERT_OK and Cancel otherwise, so
    // an unscripted alert never blocks the modal run.
    return flags & ALERT_OK ? int(ALERT_OK) : int(ALERT_CANCEL);
}

constexpr const char* kInvalid = "Invalid IP. Please check destination address and retry.";
constexpr const char* kSelect = "Please select a Tavik to connect, or enable manual IP assignment.";

class ConnectionTest : public PanelTest {
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        // The i64 cast matters: 5000 * 1000000 is 5,000,000,000, which does not fit in an int, so
        // an int product would overflow.
        FakeClock_Install(i64(5000) * 1000000);
        // The alert record and answer queue are file-wide statics, so whatever an earlier test
        // left in them must not leak into this one.
        g_alerts.clear();
        g_answers.clear();
        Mac_SetAlertHook(RecordAlert);
        // The hub and engine are the plug-in's own objects, shared by every test. That is why
        // TearDown returns them to a blank state.
        hub = TavikPlugin_Hub();
        engine = TavikPlugin_Engine();
    }
    void TearDown() override
    {
        // Closes the link and the OSC socket and zeroes the device address, so the next test's
        // dialog does not start from this test's connection.
        Engine_CloseLink(engine);
        if (engine->oscSocket) Net_Close(Net_Context, engine->oscSocket);
        engine->oscSocket = nullptr;
        engine->deviceIp = 0;
        // Disconnects all peers and applies the change, so no listed peer survives into the next
        // test.
        Daemon_DisconnectAll(hub);
        DaemonGUI_ApplyChanges(hub);
        hub->peerTreeA = nullptr;
        // Undoes SetUp in reverse order: alert hook, fake clock, then the panel fixture.
        Mac_SetAlertHook(nullptr);
        FakeClock_Remove();
        PanelTest::TearDown();
    }

    // Runs the dialog modal; each idle pass runs the next step (a step that
    // returns false runs again). The dialog's result.
    int Run(std::vector<std::function<bool(WINDOW*)>> steps)
    {
        // The idle hook is a plain function with a null context, so the steps and cursor live in
        // statics.
        s_steps = std::move(steps);
        s_next = 0;
        Window_SetIdleHook(Step, nullptr);
        // The Connect command's own frame, under the main window.
        WINDOW* savedMain = Editor_Document.mainWindow;
        // Points the main window at the fixture's root while the frame runs, so the frame opens
        // under it. The real main window is restored afterwards.
        Editor_Document.mainWindow = root;
        // Blocks in the dialog's modal loop until a step ends it, and returns the dialog's result
        // code (CONNECT_CLOSED, CONNECT_UPLOAD or CONNECT_DOWNLOAD).
        int result = TavikCommand_RunFrame("Connection", Connect_Message, 420, 300, true);
        Editor_Document.mainWindow = savedMain;
        // Removed at once, so a later modal loop never runs these steps.
        Window_SetIdleHook(nullptr, nullptr);
        EXPECT_EQ(s_next, s_steps.size()) << "steps left";
        return result;
    }
    static void Step(WINDOW* modal, void*)
    {
        // Idle passes before the dialog exists, or after the last step, do nothing.
        if (!modal || s_next >= s_steps.size()) return;
        // The cursor advances before the call. A step that returns false rewinds it, unless the
        // step itself moved the cursor, in which case it is left where the step put it.
        size_t index = s_next++;
        if (!s_steps[index](modal) && s_next == index + 1) s_next = index;
    }
    static inline std::vector<std::function<bool(WINDOW*)>> s_steps;
    static inline size_t s_next = 0;

    static WINDOW* Field(WINDOW* d) { return Window_FindById(d, CONNECT_ADDRESS_ID); }
    static WINDOW* Tree(WINDOW* d) { return Window_FindById(d, CONNECT_TREE_ID); }
    // Sends the press as a message carrying the button's id, as a click on that button would.
    static void Push(WINDOW* d, u32 id) { Window_SendMessage(d, MSG_BUTTON_PUSHED, long(id), 0, 0); }
    // The user ticks or clears the manual box.
    static void Manual(WINDOW* d, int on)
    {
        // Both sets the box and sends the dialog its notification, so the dialog reacts as it
        // would to a user's tick.
        Checkbox_SetCheck(Window_FindById(d, CONNECT_MANUAL_ID), on);
        Window_SendMessage(d, MSG_ITEM_CHECKED, long(CONNECT_MANUAL_ID), 0, on);
    }
    static void Select(WINDOW* d, TREEITEM* item)
    {
        // Selects the item in the tree and also notifies the dialog, passing the item pointer as
        // the second parameter.
        TreeView_SelectItem(item, 1);
        Window_SendMessage(d, MSG_ITEM_SELECTED, long(CONNECT_TREE_ID), long(item), 0);
    }
    static std::string Text(TREEITEM* item)
    {
        // Text comes back through a 600-byte cstring. If the item gives no text, the result is an
        // empty string.
        cstring<600> text;
        TreeView_GetItemText(item, &text);
        return text.text ? text.text : "";
    }
    static std::vector<std::string> Items(WINDOW* d)
    {
        std::vector<std::string> out;
        // Collects item texts in the order TreeView_GetNextItem walks them; an empty tree gives an
        // empty vector.
        for (TREEITEM* i = TreeView_GetFirstItem(Tree(d)); i; i = TreeView_GetNextItem(i)) out.push_back(Text(i));
        return out;
    }
    // One tick of the dialog's timer, then the datagrams that came back.
    void Tick(WINDOW* d)
    {
        // The timer message drives the dialog's periodic work. Then 20 passes of a 1 ms wait plus
        // a datagram read give replies about 20 ms to arrive, and RefreshPeers applies what
        // arrived to the hub's peers.
        Window_SendMessage(d, MSG_TIMER, 0, 0, 0);
        for (int i = 0; i < 20; i++) {
            poll(nullptr, 0, 1);
            Daemon_Poll(hub, DAEMON_POLL_DATAGRAMS);
        }
        hub->RefreshPeers();
    }

    DaemonGUI* hub = nullptr;
    ENGINE* engine = nullptr;
};

// A listener at ip:port in the namespace (the address must be on lo).
struct Listener {
    int fd = -1;
    // Binds a stream socket at ip:port and listens with a backlog of 4. Binding only succeeds if
    // the address is on an interface, here lo.
    Listener(u32 ip, u16 port)
    {
        fd = FakeDevice_Bind(SOCK_STREAM, ip, port);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(listen(fd, 4), 0);
    }
    ~Listener() { close(fd); }
    // The address of the peer of the next connection, 0 when none waits.
    u32 Accepted()
    {
        pollfd p = {fd, POLLIN, 0};
        if (poll(&p, 1, 2000) <= 0) return 0;
        sockaddr_in a = {};
        socklen_t n = sizeof a;
        int c = accept(fd, (sockaddr*)&a, &n);
        if (c < 0) return 0;
        close(c);
        return 1;
    }
};

} // namespace

TEST(ConnectAddress, ExactlyFourDecimalPartsOfADeviceAddress)
{
    struct CASE {
        const char* text;
        u32 address; // 0: refused
    } cases[] = {
        {"10.0.0.5", 0x0A000005},
        {"  10.0.0.5\t", 0x0A000005},
        {"192.168.1.255", 0xC0A801FF},
        {"1.2.3.4", 0x01020304},
        {"300.1.1.1", 0},
        {"10.0.0", 0},
        {"10.0.0.5x", 0},
        {"10.0.0.5.6", 0},
        {"10..0.5", 0},
        {"1000.0.0.1", 0},
        {"-1.0.0.1", 0},
        {"10.0.0.5 6", 0},
        {"", 0},
        {"   ", 0},
        {"0.0.0.0", 0},
        {"255.255.255.255", 0},
        {"224.0.0.1", 0},
        {"239.255.255.255", 0},
        {"223.255.255.255", 0xDFFFFFFF},
        {"240.0.0.1", 0xF0000001},
    };
    for (const CASE& c : cases) {
        u32 out = 0;
        // Refused texts must also leave the output at 0.
        EXPECT_EQ(Connect_ParseAddress(c.text, &out), c.address ? 1 : 0) << c.text;
        EXPECT_EQ(out, c.address) << c.text;
    }
}

TEST_F(ConnectionTest, TypedAddressesConnectOnlyWhenValid)
{
    LINK_REQUIRE_ISOLATION();
    ASSERT_EQ(system("ip addr add 10.0.0.5/32 dev lo >/dev/null 2>&1"), 0);
    struct UNADD {
        ~UNADD() { (void)!system("ip addr del 10.0.0.5/32 dev lo >/dev/null 2>&1"); }
    } unadd;
    Listener device(0x0A000005, CONNECT_DEVICE_PORT);
    // Refused texts: the alert, and the dialog stays.
    for (const char* text : {"300.1.1.1", "10.0.0", "10.0.0.5x", "", "0.0.0.0", "255.255.255.255", "224.0.0.1"}) {
        g_alerts.clear();
        int result = Run({[&](WINDOW* d) {
                              Manual(d, 1);
                              EXPECT_TRUE(Window_IsEnabled(Field(d))) << text;
                              TextField_SetText(Field(d), text);
                              Push(d, CONNECT_CONNECT_ID);
                              return true;
                          },
                          [&](WINDOW* d) {
                              Window_SendMessage(d, MSG_CLOSE, 0, 0, 0);
                              return true;
                          }});
        EXPECT_EQ(result, CONNECT_CLOSED) << text;
        ASSERT_EQ(g_alerts.size(), 1u) << text;
        EXPECT_EQ(g_alerts[0].title, "Connection Failed");
        EXPECT_EQ(g_alerts[0].message, kInvalid) << text;
        EXPECT_EQ(engine->link, nullptr) << text;
    }
    // 10.0.0.5: the runtime connects to 10.0.0.5, port 8002, over TCP.
    g_alerts.clear();
    int result = Run({[&](WINDOW* d) {
        Manual(d, 1);
        // Padded with spaces, to check that trimming also holds on the path that actually
        // connects.
        TextField_SetText(Field(d), " 10.0.0.5 ");
        Push(d, CONNECT_CONNECT_ID);
        return true;
    }});
    EXPECT_EQ(result, CONNECT_UPLOAD);
    EXPECT_TRUE(g_alerts.empty());
    EXPECT_EQ(engine->deviceIp, 0x0A000005u);
    EXPECT_EQ(engine->devicePort, CONNECT_DEVICE_PORT);
    ASSERT_NE(engine->link, nullptr);
    EXPECT_EQ(engine->link->kind, SOCKET_TCP);
    EXPECT_EQ(device.Accepted(), 1u);
    EXPECT_EQ(hub->peerTreeA, nullptr);
    // The next dialog shows the address last connected to, in a disabled field.
    std::string shown;
    bool enabled = true;
    Run({[&](WINDOW* d) {
        shown = TextField_GetText(Field(d));
        enabled = Window_IsEnabled(Field(d));
        // Only reads the field and then ends the dialog with a key-down, so nothing new is
        // connected or downloaded; hence no pending download.
        Window_SendMessage(d, MSG_KEYDOWN, 259, 0, 0);
        return true;
    }});
    EXPECT_EQ(shown, "10.0.0.5");
    EXPECT_FALSE(enabled);
    EXPECT_EQ(TavikPlugin_DownloadPending(), 0);
    // Download, Yes: connected, and the device's project is awaited.
    Engine_CloseLink(engine);
    // The answer to the "Download Project" confirmation.
    g_answers = {int(ALERT_YES)};
    result = Run({[&](WINDOW* d) {
        Manual(d, 1);
        TextField_SetText(Field(d), "10.0.0.5");
        Push(d, CONNECT_DOWNLOAD_ID);
        return true;
    }});
    EXPECT_EQ(result, CONNECT_DOWNLOAD);
    EXPECT_NE(engine->link, nullptr);
    EXPECT_EQ(device.Accepted(), 1u);
    EXPECT_EQ(TavikPlugin_DownloadPending(), 1);
    EXPECT_EQ(engine->onCheckReceivedText != nullptr, true);
    // Cancelled and closed here, before UNADD removes the address when the scope ends.
    TavikPlugin_CancelDownload();
    Engine_CloseLink(engine); // while 10.0.0.5 is still there
}

TEST_F(ConnectionTest, RefusalsWithoutADeviceOrAnAnswer)
{
    // No selection; Download answered No does nothing at all.
    g_answers = {int(ALERT_NO)};
    int result = Run({[&](WINDOW* d) {
                          Push(d, CONNECT_DOWNLOAD_ID);
                          Push(d, CONNECT_CONNECT_ID);
                          return true;
                      },
                      [&](WINDOW* d) {
                          Window_SendMessage(d, MSG_CLOSE, 0, 0, 0);
                          return true;
                      }});
    EXPECT_EQ(result, CONNECT_CLOSED);
    ASSERT_EQ(g_alerts.size(), 2u);
    EXPECT_EQ(g_alerts[0].title, "Download Project");
    EXPECT_EQ(g_alerts[0].message,
              "Downloading your project will overwrite what is currently in the Editor, do you want to proceed?");
    EXPECT_EQ(g_alerts[1].title, "Connection Failed");
    EXPECT_EQ(g_alerts[1].message, kSelect);
    EXPECT_EQ(engine->link, nullptr);
}

TEST_F(ConnectionTest, AWifiDeviceIsListedAndGoesWhenItFallsSilent)
{
    LINK_REQUIRE_ISOLATION();
    // The daemon must be open before any query or datagram read in Tick.
    ASSERT_EQ(Daemon_Open(hub, DAEMON_EDITOR_FLAGS), 1);
    FakeTavikResponder device("Pad");
    ASSERT_TRUE(device.bound);
    std::vector<std::string> listed;
    std::string field;
    u64 goneAfterMs = 0;
    Run({[&](WINDOW* d) {
        for (int i = 0; i < 50 && Items(d).empty(); i++) Tick(d);
        listed = Items(d);
        // Selecting a Wi-Fi device copies its address into the field.
        if (TREEITEM* item = TreeView_GetFirstItem(Tree(d))) Select(d, item);
        field = TextField_GetText(Field(d));
        // Silent from now on: gone within about 4 s of queries.
        device.silent = true;
        // Each pass moves the fake clock 300 ms and ticks. goneAfterMs holds the clock time of the
        // last tick; if the item goes on the tick at 3000 ms, it is 3000, which lies within the
        // 2000..4500 bounds.
        for (u64 ms = 0; ms <= 10000 && !Items(d).empty(); ms += 300) {
            FakeClock_AdvanceMs(300);
            Tick(d);
            goneAfterMs = ms + 300;
        }
        Window_SendMessage(d, MSG_CLOSE, 0, 0, 0);
        return true;
    }});
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0], std::string("Pad(Wifi) \x03v5.8 \x03(127.0.0.1:8001)\x02"));
    EXPECT_EQ(field, "127.0.0.1");
    EXPECT_GT(goneAfterMs, 2000u);
    EXPECT_LE(goneAfterMs, 4500u);
    EXPECT_GT(device.queries.load(), 0);
}

TEST_F(ConnectionTest, AUsbDeviceIsListedByItsIdentifierAndConnectedByName)
{
    LINK_REQUIRE_ISOLATION();
    FakeLinkRecorder link;
    const std::string udid = "00008101-001A2B3C4D5E6F70";
    // One fake device, id 7: port 9000 announces "Phone" and port 8002 goes to the recorder, which
    // counts the streams opened to it.
    FakeUsbmux mux({{7, udid, 0, {{9000, FakeUsbmux_Announcer("Phone")}, {8002, link.Handler()}}}});
    ASSERT_EQ(Daemon_Open(hub, DAEMON_EDITOR_FLAGS), 1);
    // Cleared before the worker starts, because a set stop flag asks the worker to end.
    TavikPlugin_LinkStop = 0;
    u64 worker = Thread_Create(TavikPlugin_LinkThread, nullptr);
    ASSERT_NE(worker, 0u);
    std::vector<std::string> listed;
    std::string field = "unset";
    int result = Run({[&](WINDOW* d) {
        // The worker runs in real time, so this waits up to 500 passes of 10 ms, about 5 s, for
        // the announcement.
        for (int i = 0; i < 500 && Items(d).empty(); i++) {
            Window_SendMessage(d, MSG_TIMER, 0, 0, 0);
            poll(nullptr, 0, 10);
        }
        listed = Items(d);
        TREEITEM* item = TreeView_GetFirstItem(Tree(d));
        // With nothing listed, the step still returns true so the dialog ends, and the assertions
        // below report the failure.
        if (!item) return true;
        // The USB placeholder address never reaches the field.
        TextField_SetText(Field(d), "9.9.9.9");
        Select(d, item);
        field = TextField_GetText(Field(d));
        // Opening the item connects; the dialog then ends with CONNECT_UPLOAD.
        Window_SendMessage(d, MSG_ITEM_OPENED, long(CONNECT_TREE_ID), long(item), 0);
        return true;
    }});
    EXPECT_EQ(result, CONNECT_UPLOAD);
    ASSERT_EQ(listed.size(), 1u);
    // The list shows the last eight characters of the identifier, "4D5E6F70", while the link
    // itself is named by the full identifier.
    EXPECT_EQ(listed[0], std::string("Phone \x03v5.8 \x03(4D5E6F70)\x02"));
    EXPECT_EQ(field, "");
    ASSERT_NE(engine->link, nullptr);
    EXPECT_EQ(engine->link->kind, SOCKET_USB);
    EXPECT_EQ(std::string(engine->link->deviceName), udid);
    EXPECT_EQ(engine->devicePort, CONNECT_DEVICE_PORT);
    // Waits up to 200 × 5 ms, about 1 s, for the recorder to see the stream.
    for (int i = 0; i < 200 && !link.streams; i++) poll(nullptr, 0, 5);
    EXPECT_EQ(link.streams.load(), 1);
    // At exit the worker is asked to stop and has ended once joined.
    Engine_CloseLink(engine);
    // As the plug-in's exit: the worker is asked to stop, joined, the hub disconnected.
    TavikPlugin_LinkStop = 1;
    Thread_Join(worker);
    Daemon_DisconnectAll(hub);
    // After the join the flag reads 0 again, so a worker started later is not stopped at once.
    EXPECT_EQ(TavikPlugin_LinkStop.load(), 0);
    EXPECT_FALSE(Daemon_HasStreamConnection(hub));
}

TEST_F(ConnectionTest, AUsbDeviceThatSaysGoodbyeLeavesTheListOnTheMainThread)
{
    LINK_REQUIRE_ISOLATION();
    // Shared with the announcer's thread; setting it makes the fake device say goodbye.
    std::atomic<bool> goodbye{false};
    FakeUsbmux mux({{8, "00008101-AAAABBBBCCCCDDDD", 0, {{9000, FakeUsbmux_Announcer("Phone", &goodbye)}}}});
    ASSERT_EQ(Daemon_Open(hub, DAEMON_EDITOR_FLAGS), 1);
    TavikPlugin_LinkStop = 0;
    u64 worker = Thread_Create(TavikPlugin_LinkThread, nullptr);
    ASSERT_NE(worker, 0u);
    size_t listed = 0, left = 1;
    Run({[&](WINDOW* d) {
        for (int i = 0; i < 500 && Items(d).empty(); i++) {
            Window_SendMessage(d, MSG_TIMER, 0, 0, 0);
            poll(nullptr, 0, 10);
        }
        listed = Items(d).size();
        // The worker reads "/disconnect" and drops the peer; its item goes
        // when the main thread's refresh plays the change.
        goodbye = true;
        // Up to about 5 s of timer passes for the item to leave. The item only goes when a
        // timer-driven refresh on the dialog's thread applies the worker's change.
        for (int i = 0; i < 500 && !Items(d).empty(); i++) {
            Window_SendMessage(d, MSG_TIMER, 0, 0, 0);
            poll(nullptr, 0, 10);
        }
        left = Items(d).size();
        Window_SendMessage(d, MSG_CLOSE, 0, 0, 0);
        return true;
    }});
    EXPECT_EQ(listed, 1u);
    EXPECT_EQ(left, 0u);
    // As the plug-in's exit: the worker is asked to stop, joined, the hub disconnected.
    TavikPlugin_LinkStop = 1;
    Thread_Join(worker);
    Daemon_DisconnectAll(hub);
    EXPECT_EQ(TavikPlugin_LinkStop.load(), 0);
}
