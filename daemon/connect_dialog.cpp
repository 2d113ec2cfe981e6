// The connect dialog: the peers and their ports of the chosen port's kind;
// "Connect" binds the chosen port to the selected peer port, "Disconnect"
// releases it.
#include "controls/frame.h"
#include "controls/tree.h"
#include "daemon/daemon_hub.h"
#include "daemon/daemon_windows.h"
#include "render/resources/resource_manager.h"
#include "windows/modal.h"
#include "windows/timer.h"
#include "windows/window.h"
#include "windows/window_msg.h"

namespace {

// 1 when the chosen port is an input of the hub: a destination is chosen for it.
u32 DirectionValue(const DAEMONCHOICE& choice) { return choice.direction == 0 ? 1 : 0; }

WINDOW* Make(WINDOW* parent, const char* className, const char* text, u32 id, int x, int y, int w, int h, u32 flags)
{
    return Window_Create(className, text, parent, int(id), {}, Window_MakeLayout(x, y, w, h, flags));
}

void SetFont(WINDOW* window, int size, int style)
{
    RESOURCE_ENTRY* font = Resource_GetFont(&Resource_Manager, nullptr, size, style);
    Window_SetFont(window, font);
    if (font) Resource_Release(&Resource_Manager, font);
}

void BuildDialog(WINDOW* window)
{
    const DAEMONCHOICE& choice = DaemonApp_Choice();
    Frame_SetStyle(window, 128);
    cstring<320> prompt;
    prompt.Format("%s\"%s\"", DirectionValue(choice) ? "Select Destination for port : " : "Select Source for port : ",
                  choice.name.text);
    if (WINDOW* label = Make(window, "STATIC", prompt.text, 0, 15, 5, 10, 20, 3)) {
        SetFont(label, 15, 1);
        Window_SetTextAlign(label, 240);
    }
    Make(window, "BUTTON", "Cancel", DAEMONWIN_CANCEL, 220, 20, 80, 35, 0x11);
    Make(window, "BUTTON", "Disconnect", DAEMONWIN_DISCONNECT, 120, 20, 80, 35, 0x11);
    Make(window, "BUTTON", "Connect", DAEMONWIN_CONNECT, 20, 20, 80, 35, 0x11);
    if (WINDOW* tree = Make(window, "TREE", "", DAEMONWIN_TREE, 10, 30, 10, 60, 0x33)) {
        TreeView_SetStyle(tree, 14);
        // A peer's version and address are dimmed after its name.
        TreeView_SetMarkedText(tree, true);
        SetFont(tree, 14, 0);
        DaemonHub* hub = DaemonApp_Hub();
        (choice.kind == 1 ? hub->peerTreeB : hub->peerTreeA) = tree;
    }
    Window_SetTimer(window, 1000, 1);
}

void Close(WINDOW* window)
{
    DaemonHub* hub = DaemonApp_Hub();
    hub->ClearPeers();
    hub->peerTreeA = hub->peerTreeB = nullptr;
    Window_EndModal(window, 0);
}

// Binds the chosen port to the selected port of a peer. The peer item
// carries the peer's identity only; a peer that has gone binds nothing.
void Connect(WINDOW* window)
{
    WINDOW* tree = Window_FindById(window, DAEMONWIN_TREE);
    TREEITEM* item = tree ? TreeView_GetSelectedItem(tree, 0) : nullptr;
    TREEITEM* parent = item ? TreeView_GetParentItem(item) : nullptr;
    if (!parent || !TreeItem_Check(parent)) return;
    auto* peerView = reinterpret_cast<const DAEMONGUIPEER*>(uintptr_t(TreeView_GetItemData(parent)));
    if (!peerView || !peerView->peer) return;
    cstring<256> remote;
    TreeView_GetItemText(item, &remote);
    DaemonApp_Bind(DaemonApp_Choice(), peerView->peer, remote.text);
    Close(window);
}

} // namespace

long PortConnect_Message(WINDOW* window, int message, long a, long b, long c)
{
    if (long handled = Window_CallClassMessage(window, message, a, b, c)) return handled;
    const DAEMONCHOICE& choice = DaemonApp_Choice();
    DaemonHub* hub = DaemonApp_Hub();
    switch (message) {
    case MSG_INIT: BuildDialog(window); return 1;
    case MSG_TIMER:
        Daemon_Announce(hub);
        Daemon_AnnouncePortAddress(hub, choice.kind, DirectionValue(choice));
        hub->RefreshPeers();
        return 1;
    case MSG_ITEM_OPENED:
        if (u32(a) == DAEMONWIN_TREE && b) Window_SendMessage(window, MSG_BUTTON_PUSHED, DAEMONWIN_CONNECT, 0, 0);
        return 1;
    case MSG_BUTTON_PUSHED:
        switch (u32(a)) {
        case DAEMONWIN_CONNECT: Connect(window); return 1;
        case DAEMONWIN_DISCONNECT:
            DaemonApp_Bind(choice, nullptr, nullptr);
            Close(window);
            return 1;
        case DAEMONWIN_CANCEL: Close(window); return 1;
        default: return 0;
        }
    default: return 0;
    }
}
