// The user's check of the device connection: the 'conn' button's dialog lists
// a Wi-Fi fake device (its "/tavik" answer on UDP 8001, its link on TCP 8002)
// and a USB one (behind the tests' usbmux service); connecting by a
// double-click and by a typed address uploads the project, edits and undos
// follow, and a download replaces the project with the device's. The check
// runs in a network namespace of its own so that the hub's broadcasts stay
// inside it.
#include <sched.h>

#include <memory>

#include "controls/button.h"
#include "controls/combo.h"
#include "controls/text_field.h"
#include "controls/tree.h"
#include "editor/module_clipboard.h"
#include "editor/tavik/connection.h"
#include "tests/apps/editor_x.h"
#include "tests/support/fake_device.h"
#include "tests/support/fake_usbmux.h"

using namespace std::chrono_literals;

namespace {

// The Wi-Fi device's link: a listener on 127.0.0.1:8002 that takes each new
// connection in turn.
struct WifiLink : LinkPeer {
    // True only when both the bind on the device port and listen succeeded.
    bool bound = false;
    WifiLink()
    {
        // Drops whatever listenFd held and binds loopback on CONNECT_DEVICE_PORT instead. The
        // backlog of 4 lets the editor's connections wait until TakeConnection is called.
        close(listenFd);
        listenFd = FakeDevice_Bind(SOCK_STREAM, INADDR_LOOPBACK, CONNECT_DEVICE_PORT);
        bound = listenFd >= 0 && listen(listenFd, 4) == 0;
        port = CONNECT_DEVICE_PORT;
    }
    // Takes a waiting connection (dropping the last one); true when one was taken.
    bool TakeConnection()
    {
        pollfd p = {listenFd, POLLIN, 0};
        // A zero timeout makes this a non-blocking check. With nothing waiting, the current
        // connection is kept.
        if (poll(&p, 1, 0) <= 0) return false;
        if (fd >= 0) close(fd);
        fd = -1;
        // Clearing what was received means Joined reports only the new connection. connections
        // counts each take, so the steps can tell a reconnect from the same link.
        received.clear();
        texts.clear();
        Accept();
        connections++;
        return fd >= 0;
    }
    // The texts of the current connection from the index on, joined.
    std::string Joined(size_t from = 0) const
    {
        std::string all;
        for (size_t i = from; i < texts.size(); i++) all += texts[i];
        return all;
    }
    int connections = 0;
};

// Counts non-overlapping occurrences: the search resumes after each match, so "aaaa" contains "aa"
// twice.
size_t Count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) n++;
    return n;
}

std::string ItemText(TREEITEM* item)
{
    cstring<600> text;
    TreeView_GetItemText(item, &text);
    // An item with no text gives an empty string.
    return text.text ? text.text : "";
}

// Every item's text, depth first.
void AllItems(TREEITEM* first, std::vector<std::string>* out)
{
    // Each item is listed before its children, so the order is depth-first preorder.
    for (TREEITEM* i = first; i; i = TreeView_GetNextItem(i)) {
        out->push_back(ItemText(i));
        AllItems(TreeView_GetFirstChild(i), out);
    }
}

// The starting project: an interface window holding one Fader named "Mine", which is pasted into
// the editor.
const char* kStart = R"(<WINDOW class="VONDINTERFACE" text="Default" x="0" y="0" width="667" height="331">)"
                     R"(<WINDOW class="Fader" text="Mine" x="100" y="60" width="80" height="200" zoom="1">)"
                     R"(</WINDOW></WINDOW>)";
// What the device answers "<DOWNLOAD/>" with.
const char* kDeviceProject = R"(<RESET/><PROJECT title="Dev" version="5800" width="1024" height="724"/>)"
                             R"(<WINDOW class="VONDINTERFACE" text="Stage" x="0" y="0" width="667" height="331">)"
                             R"(<WINDOW class="Fader" text="DevFader" x="200" y="40" width="80" height="200" zoom="1">)"
                             R"(<VARIABLE name="half=x/2" send="1"/></WINDOW></WINDOW>)";

} // namespace

TEST_F(EditorX, TheDeviceConnection)
{
    // The hub broadcasts and binds 8001: only inside a namespace of our own.
    if (unshare(CLONE_NEWNET) != 0 || system("ip link set lo up >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no network namespace of our own: the hub would broadcast";
    EDITOR_DOCUMENT* d = &Editor_Document;
    FakeLinkRecorder usbLink;
    const std::string udid = "00008101-001A2B3C4D5E6F70";
    // One USB device whose port 9000 announces "Phone" and whose port 8002 goes to usbLink.
    FakeUsbmux mux({{7, udid, 0, {{9000, FakeUsbmux_Announcer("Phone")}, {8002, usbLink.Handler()}}}});
    WifiLink wifi;
    ASSERT_TRUE(wifi.bound);
    // The Wi-Fi device answers a download request with kDeviceProject.
    wifi.download = kDeviceProject;
    std::unique_ptr<FakeTavikResponder> responder;
    WINDOW* dialog = nullptr;
    WINDOW* mine = nullptr;
    // Index into wifi.texts, so that a step searches only what arrived after its own action.
    size_t before = 0; // the device's texts before the last action
    std::string doubleClick, drag;
    // The device's side runs between the editor's steps.
    auto device = [&] {
        wifi.TakeConnection();
        if (wifi.fd >= 0) wifi.Answer();
    };
    FreshFrame freshFrame; // true once a frame drawn after asking for it is there
    auto connButton = [&] { return Window_FindById(d->mainWindow, int(FOURCC("conn"))); };
    // Compares the conn button's first image with the named bitmap by pointer, then releases the
    // reference that Resource_GetBitmap took.
    auto showsImage = [&](const char* name) {
        BUTTON* b = static_cast<BUTTON*>(connButton());
        RESOURCE_ENTRY* e = Resource_GetBitmap(&Resource_Manager, name);
        bool same = b && e && b->images[0] == e;
        if (e) Resource_Release(&Resource_Manager, e);
        return same;
    };
    auto dialogTree = [&] { return dialog ? Window_FindById(dialog, int(CONNECT_TREE_ID)) : nullptr; };
    // Checks what a fresh connection received: the upload, once.
    auto checkUpload = [&](const char* how) {
        std::string all = wifi.Joined();
        EXPECT_EQ(Count(all, "<RESET/>"), 1u) << how << all;
        EXPECT_EQ(Count(all, "<OSC request=\"1\"/>"), 1u) << how;
        EXPECT_EQ(Count(all, "<SYNCHRO mode=\"0\"/>"), 1u) << how;
        EXPECT_EQ(Count(all, "<PROJECT title=\""), 1u) << how;
        EXPECT_EQ(Count(all, "text=\"Mine\""), 1u) << how;
        EXPECT_LT(all.find("<RESET/>"), all.find("<PROJECT")) << how;
        EXPECT_LT(all.find("<PROJECT"), all.find("text=\"Default\"")) << how;
    };

    // Steps return false while what they wait for has not yet happened, and true once they have
    // acted.
    int result = Run({
        Maximise(),
        {"the window and a project",
         [&] {
             // Waits until the window is maximised to 1280 wide before measuring and pasting.
             if (Window_GetWidth(d->mainWindow) != 1280) return false;
             MeasureOffset();
             Editor_PasteText("Paste", kStart);
             // Clearing the history keeps the paste out of it, so the later Undos() of 1 counts
             // only the drag.
             Undo_Clear(&d->history, 0);
             Editor_ClearSelection();
             mine = Find("Mine", d->rootDesign);
             EXPECT_NE(mine, nullptr);
             responder = std::make_unique<FakeTavikResponder>("Pad");
             EXPECT_TRUE(responder->bound);
             EXPECT_TRUE(showsImage("tavikplugin/connect_off"));
             EXPECT_NE(Combo_GetSelectedItem(Window_FindById(d->mainWindow, int(FOURCC("size")))), nullptr);
             Xdo(ClickAt(Middle(connButton())));
             return true;
         }},
        {"the dialog lists both devices",
         [&] {
             dialog = Find("Connection");
             WINDOW* tree = dialogTree();
             if (!tree) return false;
             std::vector<std::string> items;
             AllItems(TreeView_GetFirstItem(tree), &items);
             // Waits until at least two items appear, then requires exactly two.
             if (items.size() < 2) return false;
             EXPECT_EQ(items.size(), 2u);
             bool wifiSeen = false, usbSeen = false;
             for (const std::string& s : items) {
                 wifiSeen |= s == std::string("Pad(Wifi) \x03v5.8 \x03(127.0.0.1:8001)\x02");
                 usbSeen |= s == std::string("Phone \x03v5.8 \x03(4D5E6F70)\x02");
             }
             EXPECT_TRUE(wifiSeen && usbSeen) << items[0] << " | " << items[1];
             // Waiting for a fresh frame makes the next step's screenshot show the listed dialog.
             return freshFrame();
         }},
        {"double-click the Wi-Fi device",
         [&] {
             Shot("connection-dialog.png");
             WINDOW* tree = dialogTree();
             TREEITEM* item = nullptr;
             // The last item containing "(Wifi)" is the one double-clicked.
             for (TREEITEM* i = TreeView_GetFirstItem(tree); i; i = TreeView_GetNextItem(i))
                 if (ItemText(i).find("(Wifi)") != std::string::npos) item = i;
             POINT at = {0, 0};
             EXPECT_TRUE(item && TreeItemPoint(tree, item, &at));
             // With no item the expectation has already failed. The step ends rather than waiting
             // forever.
             if (!item) return true;
             doubleClick = "mousemove --sync " + At(at.x, at.y) + " click --repeat 2 --delay 10 1";
             Xdo(doubleClick);
             return true;
         }},
        {"connected: the device has the project",
         [&] {
             device();
             ENGINE* engine = Object_FindEngine(d->rootDesign);
             // Waits for an engine link, exactly one accepted connection, and the fader's text in
             // what was received.
             if (!engine || !engine->link || wifi.connections != 1) return false;
             if (wifi.Joined().find("text=\"Mine\"") == std::string::npos) return false;
             EXPECT_EQ(Find("Connection"), nullptr);
             EXPECT_EQ(engine->deviceIp, 0x7F000001u);
             checkUpload("double-click: ");
             if (!showsImage("tavikplugin/disconnect_off")) return false;
             return freshFrame();
         }},
        {"drag the fader",
         [&] {
             Shot("connection-connected.png");
             device();
             // Marks where the drag's messages will start.
             before = wifi.texts.size();
             WINDOWRECT r = ScreenRect(mine);
             // Drags from the fader's centre by 60 right and 20 down.
             POINT from = {r.x + r.width / 2, r.y + r.height / 2};
             drag = Drag(from, {from.x + 60, from.y + 20});
             Xdo(drag);
             return true;
         }},
        {"the device moves it",
         [&] {
             device();
             // The drag must leave exactly one "Move" entry, and its redo text must have reached
             // the device.
             if (Undos() != 1u) return false;
             UNDO_ENTRY* top = Undo_TopUndo(&d->history);
             EXPECT_STREQ(top->label.text, "Move");
             if (wifi.Joined(before).find(top->redo.text) == std::string::npos) return false;
             before = wifi.texts.size();
             Xdo("key ctrl+z");
             return true;
         }},
        {"Ctrl+Z: the device moves it back",
         [&] {
             device();
             if (Undos() != 0u || Redos() != 1u) return false;
             // The undone entry sits last in the redo list. Its undo text must arrive after the
             // mark set before Ctrl+Z.
             UNDO_ENTRY* undone = d->history.redoList.last;
             if (!undone || wifi.Joined(before).find(undone->undo.text) == std::string::npos) return false;
             // The button now disconnects.
             Xdo(ClickAt(Middle(connButton())));
             return true;
         }},
        {"disconnected",
         [&] {
             device();
             ENGINE* engine = Object_FindEngine(d->rootDesign);
             // Waits until the link is gone and the button shows the connect image again, then
             // clicks it to reopen the dialog.
             if (engine->link || !showsImage("tavikplugin/connect_off")) return false;
             Xdo(ClickAt(Middle(connButton())));
             return true;
         }},
        {"the manual box",
         [&] {
             dialog = Find("Connection");
             WINDOW* box = dialog ? Window_FindById(dialog, int(CONNECT_MANUAL_ID)) : nullptr;
             if (!box) return false;
             Xdo(ClickAt(Middle(box)));
             return true;
         }},
        {"type the address",
         [&] {
             WINDOW* field = Window_FindById(dialog, int(CONNECT_ADDRESS_ID));
             // The address field becomes enabled only after the manual box is ticked.
             if (!Window_IsEnabled(field)) return false;
             Xdo(ClickAt(Middle(field)) + " sleep 0.2 key ctrl+a BackSpace type --delay 40 ' 127.0.0.1'");
             return true;
         }},
        {"Connect",
         [&] {
             WINDOW* field = Window_FindById(dialog, int(CONNECT_ADDRESS_ID));
             EXPECT_EQ(std::string(TextField_GetText(field)), " 127.0.0.1");
             Xdo(ClickAt(Middle(Window_FindById(dialog, int(CONNECT_CONNECT_ID)))));
             return true;
         }},
        {"connected by address: the same upload",
         [&] {
             device();
             ENGINE* engine = Object_FindEngine(d->rootDesign);
             // The second accepted connection must receive the same upload as the double-click
             // did.
             if (!engine->link || wifi.connections != 2) return false;
             if (wifi.Joined().find("text=\"Mine\"") == std::string::npos) return false;
             checkUpload("typed address: ");
             if (!showsImage("tavikplugin/disconnect_off")) return false;
             Xdo(ClickAt(Middle(connButton())));
             return true;
         }},
        {"disconnected again",
         [&] {
             device();
             if (Object_FindEngine(d->rootDesign)->link) return false;
             Xdo(ClickAt(Middle(connButton())));
             return true;
         }},
        {"Download",
         [&] {
             dialog = Find("Connection");
             WINDOW* download = dialog ? Window_FindById(dialog, int(CONNECT_DOWNLOAD_ID)) : nullptr;
             if (!download) return false;
             // The manual box stays from before? It starts clear: tick it again.
             WINDOW* box = Window_FindById(dialog, int(CONNECT_MANUAL_ID));
             WINDOW* field = Window_FindById(dialog, int(CONNECT_ADDRESS_ID));
             EXPECT_EQ(std::string(TextField_GetText(field)), "127.0.0.1");
             // The pause lets the tick take effect before Download is clicked.
             Xdo(ClickAt(Middle(box)) + " sleep 0.3 " + ClickAt(Middle(download)));
             return true;
         }},
        {"the question",
         [&] {
             WINDOW* yes = Find("Yes");
             if (!yes) return false;
             // The screenshot waits for a frame drawn after the question appeared.
             if (!freshFrame()) return false;
             Shot("connection-download-question.png");
             Xdo(ClickAt(Middle(yes)));
             return true;
         }},
        {"the device's project",
         [&] {
             device();
             if (!Find("DevFader", d->rootDesign)) return false;
             // The download uses a third connection and sends a single DOWNLOAD request.
             EXPECT_EQ(wifi.connections, 3);
             EXPECT_EQ(Count(wifi.Joined(), "<DOWNLOAD/>"), 1u);
             EXPECT_EQ(Find("Mine", d->rootDesign), nullptr);
             // The received project replaces the pasted one, comes in untitled, and leaves nothing
             // to undo.
             EXPECT_NE(Title().find("Untitled"), std::string::npos) << Title();
             EXPECT_EQ(Undos(), 0u);
             // The resolution combo follows the received project's size.
             COMBOITEM* size = Combo_GetSelectedItem(Window_FindById(d->mainWindow, int(FOURCC("size"))));
             // The project's 1024x724 size selects the "iPad 9.7\"" entry in the size combo.
             EXPECT_TRUE(size && std::string(size->text.text) == "iPad 9.7\"");
             before = wifi.texts.size();
             // The pointer is moved into the window before Ctrl+Z is sent.
             Xdo("mousemove --sync 640 400 key ctrl+z");
             return true;
         }},
        {"Ctrl+Z does nothing",
         [&] {
             device();
             EXPECT_NE(Find("DevFader", d->rootDesign), nullptr);
             EXPECT_NE(Find("Stage", d->rootDesign), nullptr);
             EXPECT_EQ(Undos(), 0u);
             EXPECT_EQ(Redos(), 0u);
             // Undo with an empty history sends nothing to the device.
             EXPECT_EQ(wifi.texts.size(), before);
             std::vector<std::string> items;
             AllItems(TreeView_GetFirstItem(d->projectTree), &items);
             std::string all;
             for (const std::string& s : items) all += s + "|";
             // The project tree must list the device's window, its fader, and the variable named
             // half.
             for (const char* text : {"Stage", "DevFader", "half"})
                 EXPECT_NE(all.find(text), std::string::npos) << text << " in " << all;
             return freshFrame();
         }},
        {"the picture",
         [&] {
             Shot("connection-downloaded.png");
             // Quit without the question about the received project.
             Undo_MarkSaved(&d->history);
             return true;
         }},
    });
    EXPECT_EQ(result, 0);
}
