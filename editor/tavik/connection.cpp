// The connection dialog and the lookup of a listed device.
#include "editor/tavik/connection.h"

#include "controls/checkbox.h"
#include "controls/frame.h"
#include "controls/text_field.h"
#include "controls/tree.h"
#include "editor/edit_commit.h"
#include "editor/tavik/download.h"
#include "editor/tavik/link_thread.h"
#include "editor/tavik/plugin.h"
#include "foundation/error.h"
#include "foundation/socket.h"
#include "link/daemon_gui.h"
#include "render/bitmap_font.h"
#include "render/gfx.h"
#include "runtime/device_link.h"
#include "runtime/engine.h"
#include "windows/builder.h"
#include "windows/modal.h"
#include "windows/timer.h"
#include "windows/window.h"
#include "windows/window_msg.h"

namespace {

constexpr u32 CONNECT_QUERY_MS = 300;
constexpr i32 CONNECT_DEFAULT_WIDTH = 360, CONNECT_DEFAULT_HEIGHT = 400;
constexpr i32 KEY_ESCAPE = 259;
// What a Wi-Fi device's listed address is worth as a typed one.
constexpr const char* CONNECT_INVALID_IP = "Invalid IP. Please check destination address and retry.";

// Kept for the program's run.
i32 Connect_SavedWidth = 0, Connect_SavedHeight = 0;

void FormatIp(u32 ip, string* out)
{
    out->Format("%d.%d.%d.%d", int(ip >> 24), int(ip >> 16 & 255), int(ip >> 8 & 255), int(ip & 255));
}

// Returns the label's text width in its own font plus 4 pixels of margin. It falls back to 20 when
// the label has no font or the measurement is not positive.
i32 MeasuredWidth(WINDOW* label, const char* text)
{
    RESOURCE_ENTRY* entry = Window_GetFont(label);
    const BITMAPFONT* font = entry ? static_cast<const BITMAPFONT*>(entry->data) : nullptr;
    FONTSIZE size = {0, 0};
    if (font) Font_MeasureText(&Gfx_Driver, font, &size, text, -1, 0);
    return size.width > 0 ? size.width + 4 : 20;
}

// The size saved when the last dialog was destroyed wins, then the frame's own size, then 360 by
// 400. For example, a first opening with a 0 by 0 rect gets 360 by 400; after the user resizes to
// 500 by 450, the next opening gets 500 by 450.
void Build(WINDOW* window)
{
    Frame_SetStyle(window, 128);
    WINDOW* parent = Window_GetParent(window);
    WINDOWRECT r;
    Window_GetRect(window, &r);
    i32 w = Connect_SavedWidth > 0 ? Connect_SavedWidth : (r.width > 0 ? r.width : CONNECT_DEFAULT_WIDTH);
    i32 h = Connect_SavedHeight > 0 ? Connect_SavedHeight : (r.height > 0 ? r.height : CONNECT_DEFAULT_HEIGHT);
    Window_SetSize(window, w, h, 1);
    if (parent) Window_CenterInParent(window);
    DaemonGUI* hub = TavikPlugin_Hub();
    ENGINE* engine = TavikPlugin_Engine();
    // The tree is handed to the hub as its peer tree A, so the hub fills it with the devices it
    // finds; Close and MSG_DESTROY take it back.
    StackBuilder::vertical(window, 0, Window_MakeLayout(8, 8, 8, 8, 0x33))
        .staticText(0, "Select a Tavik to connect")
        .fixed(20)
        .control("TREE", i32(CONNECT_TREE_ID), [hub](WINDOW* tree) { hub->peerTreeA = tree; })
        .flexible(1)
        .spacing(4)
        .custom(0)
        .fixed(0)
        .horizontalStack(0,
                         [engine](StackBuilder& row) {
                             WINDOW* label = nullptr;
                             // The label is captured before the next line, so MeasuredWidth
                             // measures the label just made.
                             row.staticText(0, "IP:").capture(&label);
                             row.fixed(MeasuredWidth(label, "IP:"));
                             row.textField(i32(CONNECT_ADDRESS_ID),
                                           [engine](WINDOW* field) {
                                               cstring<20> text;
                                               FormatIp(engine ? engine->deviceIp : 0, &text);
                                               TextField_SetText(field, text.text);
                                               TextField_SetMaxLength(field, 16);
                                               Window_Enable(field, 0);
                                           })
                                 .flexible(1);
                         })
        .fixed(22)
        .checkbox(i32(CONNECT_MANUAL_ID), "Enable Manual IP Assignment", [](WINDOW* box) { Checkbox_SetCheck(box, 0); })
        .fixed(22)
        .custom(0)
        .fixed(0)
        .horizontalStack(0,
                         [](StackBuilder& row) {
                             row.button(i32(CONNECT_CONNECT_ID), "Connect").flexible(1);
                             row.button(i32(CONNECT_DOWNLOAD_ID), "Download").flexible(1);
                         })
        .fixed(28);
    // Started last, once the tree exists; each tick refreshes the device list.
    Window_SetTimer(window, CONNECT_QUERY_MS, 1);
}

// The timer dies before the modal loop ends, so no refresh runs after the peers are cleared.
// Clearing peerTreeA here lets MSG_DESTROY skip its own clearing.
void Close(WINDOW* window, int result)
{
    DaemonGUI* hub = TavikPlugin_Hub();
    hub->ClearPeers();
    hub->peerTreeA = nullptr;
    Window_KillTimer(window);
    Window_EndModal(window, result);
}

TREEITEM* SelectedItem(WINDOW* window)
{
    WINDOW* tree = Window_FindById(window, i32(CONNECT_TREE_ID));
    return tree ? TreeView_GetSelectedItem(tree, 0) : nullptr;
}

// The address field shows a listed Wi-Fi device's address; a USB device has
// no address of its own (its ip is a placeholder), so the field stays empty.
void ShowDeviceAddress(WINDOW* window, TREEITEM* item)
{
    u32 ip = 0, port = 0, transport = 0;
    cstring<128> name;
    // An unknown or stale item leaves the field as it was.
    if (!item || !Editor_LookupDevice(item, &ip, &port, &transport, &name)) return;
    cstring<20> text;
    // Only transport 1 has an address to show; otherwise the empty text clears the field.
    if (transport == 1) FormatIp(ip, &text);
    TextField_SetText(Window_FindById(window, i32(CONNECT_ADDRESS_ID)), text.text ? text.text : "");
}

bool ManualChecked(WINDOW* window) { return Checkbox_GetCheck(Window_FindById(window, i32(CONNECT_MANUAL_ID))) != 0; }

// A download asks for confirmation first. A manual address comes from the field, and a failed
// parse becomes 0 so it meets the invalid-address alert below. Otherwise the selected item gives
// the device and its transport.
void Connect(WINDOW* window, u32 command)
{
    if (command == CONNECT_DOWNLOAD_ID &&
        Editor_Alert("Download Project",
                     "Downloading your project will overwrite what is currently in the Editor, do you want to proceed?",
                     ALERT_YES | ALERT_NO) != int(ALERT_YES))
        return;
    // In manual mode transport stays 1 and the device name stays empty, so a typed address
    // connects over TCP.
    u32 address = 0, transport = 1, port = 0;
    cstring<128> deviceName;
    if (ManualChecked(window)) {
        if (!Connect_ParseAddress(TextField_GetText(Window_FindById(window, i32(CONNECT_ADDRESS_ID))), &address))
            address = 0;
    } else {
        TREEITEM* item = SelectedItem(window);
        if (!item || !Editor_LookupDevice(item, &address, &port, &transport, &deviceName)) {
            Editor_Alert("Connection Failed", "Please select a Tavik to connect, or enable manual IP assignment.",
                         ALERT_OK);
            return;
        }
    }
    if (!address) {
        Editor_Alert("Connection Failed", CONNECT_INVALID_IP, ALERT_OK);
        return;
    }
    ENGINE* engine = TavikPlugin_Engine();
    // Texts the device sends are checked from the first one on.
    TavikPlugin_InstallReceiveHooks(engine);
    // Editor_LookupDevice yields only 1 or 2, so 2 means USB.
    i32 kind = transport == 1 ? SOCKET_TCP : SOCKET_USB;
    if (!Engine_ConnectDevice(engine, address, CONNECT_DEVICE_PORT, kind, deviceName.text ? deviceName.text : "")) {
        Editor_Alert("Connection Failed",
                     "Unable to connect, host must be busy. Please check destination address and retry.", ALERT_OK);
        return;
    }
    // Only the download the user just asked for may replace the project.
    if (command == CONNECT_DOWNLOAD_ID)
        TavikPlugin_BeginDownload();
    else
        TavikPlugin_CancelDownload();
    // The modal result tells the caller whether to download (2) or not (1).
    Close(window, command == CONNECT_DOWNLOAD_ID ? CONNECT_DOWNLOAD : CONNECT_UPLOAD);
}

} // namespace

long Connect_Message(WINDOW* window, int message, long a, long b, long c)
{
    switch (message) {
    case MSG_INIT: {
        // The class handles MSG_INIT first; the controls are built after it, and the message is
        // reported handled even when the class returned 0.
        long handled = Window_CallClassMessage(window, message, a, b, c);
        Build(window);
        return handled ? handled : 1;
    }
    case MSG_TIMER: {
        DaemonGUI* hub = TavikPlugin_Hub();
        // Each 300 ms tick announces the editor, checks which peers are still there and redraws
        // the tree.
        Daemon_Announce(hub);
        Daemon_CheckPeers(hub);
        hub->RefreshPeers();
        return 1;
    }
    case MSG_KEYDOWN:
        if (a != KEY_ESCAPE) break;
        // Escape goes through MSG_CLOSE, so it takes the same path as closing the frame.
        Window_SendMessage(window, MSG_CLOSE, 0, 0, 0);
        return 1;
    case MSG_CLOSE: Close(window, CONNECT_CLOSED); return 1;
    case MSG_DESTROY: {
        WINDOWRECT r;
        Window_GetRect(window, &r);
        // Saved for the next Build, including when the dialog is destroyed without closing.
        Connect_SavedWidth = r.width;
        Connect_SavedHeight = r.height;
        // A dialog destroyed without closing leaves no tree with the hub.
        DaemonGUI* hub = TavikPlugin_Hub();
        // The hub's tree is cleared only if it is this dialog's tree, so another dialog's list
        // stays.
        if (hub->peerTreeA && hub->peerTreeA == Window_FindById(window, i32(CONNECT_TREE_ID))) {
            hub->ClearPeers();
            hub->peerTreeA = nullptr;
        }
        break;
    }
    case MSG_ITEM_SELECTED:
        if (u32(a) != CONNECT_TREE_ID || !b) break;
        // In manual mode a selection leaves the typed address alone.
        if (!ManualChecked(window)) ShowDeviceAddress(window, reinterpret_cast<TREEITEM*>(b));
        return 1;
    case MSG_ITEM_OPENED:
        if (u32(a) != CONNECT_TREE_ID || !b) break;
        // Opening a device acts as a push of the Connect button.
        Window_SendMessage(window, MSG_BUTTON_PUSHED, long(CONNECT_CONNECT_ID), 0, 0);
        return 1;
    case MSG_ITEM_CHECKED:
        if (u32(a) != CONNECT_MANUAL_ID) break;
        {
            bool on = ManualChecked(window);
            Window_Enable(Window_FindById(window, i32(CONNECT_ADDRESS_ID)), on);
            // Unchecking manual mode drops the typed text and shows the selected device's address
            // again.
            if (!on) ShowDeviceAddress(window, SelectedItem(window));
        }
        return 1;
    case MSG_BUTTON_PUSHED:
        if (u32(a) == CONNECT_CONNECT_ID || u32(a) == CONNECT_DOWNLOAD_ID) {
            Connect(window, u32(a));
            return 1;
        }
        // Escape reaches a frame as its button 2.
        if (a == 2) {
            Window_SendMessage(window, MSG_CLOSE, 0, 0, 0);
            return 1;
        }
        break;
    default: break;
    }
    return Window_CallClassMessage(window, message, a, b, c);
}

int Editor_LookupDevice(TREEITEM* item, u32* ip, u32* port, u32* transport, string* deviceName)
{
    // The item is validated before any peer is compared with it. A failed lock returns 0 with the
    // outputs untouched.
    if (!item || !TreeItem_Check(item)) return 0;
    DaemonGUI* hub = TavikPlugin_Hub();
    int found = 0;
    if (!Mutex_Lock(hub->peerMutex)) return 0;
    for (PEER* peer = hub->peers.first; peer && !found; peer = peer->next) {
        auto it = hub->peerViews.find(peer);
        // A peer matches when the first item of its view in the tree is this item.
        if (it == hub->peerViews.end() || it->second->items[0] != item) continue;
        if (ip) *ip = peer->ip;
        if (port) *port = peer->port;
        // Any transport other than 1 is reported as 2.
        if (transport) *transport = peer->transport == 1 ? 1 : 2;
        if (deviceName) deviceName->AssignString(&peer->deviceName);
        found = 1;
    }
    Mutex_Unlock(hub->peerMutex);
    return found;
}

int Connect_ParseAddress(const char* text, u32* out)
{
    if (!text) return 0;
    const char* p = text;
    while (*p == ' ' || *p == '\t') p++;
    u32 address = 0;
    for (int part = 0; part < 4; part++) {
        // Parts after the first must follow a dot. "1.2.3" fails at the fourth part because it
        // finds the terminator instead.
        if (part && *p++ != '.') return 0;
        u32 value = 0;
        int digits = 0;
        for (; *p >= '0' && *p <= '9'; p++) {
            // The three-digit cap rejects "0001" and keeps value below 1000, so it cannot
            // overflow.
            if (++digits > 3) return 0;
            value = value * 10 + u32(*p - '0');
        }
        if (!digits || value > 255) return 0;
        address = address << 8 | value;
    }
    while (*p == ' ' || *p == '\t') p++;
    if (*p) return 0;
    // No device answers at these.
    if (address == 0 || address == 0xFFFFFFFFu || (address >> 28) == 0xE) return 0;
    if (out) *out = address;
    return 1;
}
