// DaemonGUI: the queue of changes from the hub's workers and the views of
// peers and ports in the controls.
#include "link/daemon_gui.h"

#include <algorithm>

#include "controls/list.h"
#include "controls/text_cut.h"
#include "controls/tree.h"
#include "foundation/text.h"

namespace {

constexpr u32 DAEMONGUI_MAX_CHILDREN = 256;
// Beyond this many waiting changes a peer's list answers are dropped; ports
// and peers that went are always queued.
constexpr size_t DAEMONGUI_QUEUE_LIMIT = 16384;

const char* const DAEMONGUI_ROOTS[3] = {"Daemon MIDI In", "Daemon MIDI Out", "Daemon KbMouse Out"};

std::string DaemonGUI_Key(u32 kind, u32 direction, const char* name)
{
    return std::string(1, char('0' + kind * 2 + direction)) + name;
}

DAEMONGUIPORT* DaemonGUI_View(DaemonGUI* gui, u32 kind, u32 direction, const char* name, bool create)
{
    std::string key = DaemonGUI_Key(kind, direction, name);
    auto it = gui->portViews.find(key);
    if (it != gui->portViews.end()) return it->second.get();
    if (!create) return nullptr;
    auto view = std::make_unique<DAEMONGUIPORT>();
    view->kind = kind;
    view->direction = direction;
    view->name.Assign(name);
    return (gui->portViews[key] = std::move(view)).get();
}

// Forgets a view that is shown nowhere.
void DaemonGUI_Prune(DaemonGUI* gui, DAEMONGUIPORT* view)
{
    if (view && !view->row && !view->item)
        gui->portViews.erase(DaemonGUI_Key(view->kind, view->direction, view->name.text));
}

void DaemonGUI_DeleteRow(DAEMONGUIPORT* view)
{
    if (view->row && ListRow_Check(view->row)) ListBox_DeleteRow(view->row);
    view->row = nullptr;
}

void DaemonGUI_DeleteItem(TREEITEM** item)
{
    if (*item && TreeItem_Check(*item)) TreeView_DeleteItem(*item);
    *item = nullptr;
}

void DaemonGUI_SetCell(LISTROW* row, u32 index, const string* text)
{
    if (LISTCELL* cell = ListBox_GetCellAt(row, index)) ListBox_SetItemText(cell, text);
}

// A row of four cells, the last holding the port name; value 1 for inputs.
LISTROW* DaemonGUI_AddRow(DaemonGUI* gui, DAEMONGUIPORT* view)
{
    LISTROW* row =
        ListBox_AddRow(gui->connectionList, "", nullptr, u64(uintptr_t(view)), view->direction == 0, nullptr);
    if (!row) return nullptr;
    for (u32 i = 0; i < 3; i++) ListBox_AddCell(row, i == 2 ? view->name.text : "", nullptr, 0, 0, nullptr);
    return row;
}

// The remote cell: the peer's name, then "(Wifi) : " or " : " with its port,
// each a part in the cell's state, then the holder's address as a dimmed
// part. The address is what tells the device from another host using its
// name, so it is kept whole: the name and port give way to the cell's 64
// bytes, the longer first, and end in "…" (the list draws the cell the same
// way when its column is narrow).
void DaemonGUI_RemoteCell(char state, const char* peer, bool wifi, const char* remote, const char* where, string* out)
{
    // A USB device's identifier shows its last 8 bytes, as the peer's label does.
    const char* shown = wifi ? where : where + std::max(0, Str_Length(where) - 8);
    while ((u8(*shown) & 0xC0) == 0x80) shown++;
    cstring<LISTCELL_TEXT_BYTES> address;
    if (*where) address.Format("%c (%s)", DAEMONGUI_DIM, shown);
    static const char ELLIPSIS[] = "\xE2\x80\xA6";
    const i32 dots = i32(sizeof ELLIPSIS - 1);
    const char* separator = wifi ? "(Wifi) : " : " : ";
    const i32 room = LISTCELL_TEXT_BYTES - 1 - i32(address.length) - 2 - Str_Length(separator);
    const i32 nameBytes = Str_Length(peer), portBytes = Str_Length(remote);
    i32 name = Text_CutLength(peer, room), port = Text_CutLength(remote, room);
    // A cut ends in its last letter, not in a blank before the "…".
    auto cut = [](const char* text, i32 bytes) {
        i32 n = Text_CutLength(text, bytes);
        while (n > 0 && text[n - 1] == ' ') n--;
        return n;
    };
    while (name + (name < nameBytes ? dots : 0) + port + (port < portBytes ? dots : 0) > room) {
        if (name >= port)
            name = cut(peer, name - 1);
        else
            port = cut(remote, port - 1);
    }
    out->Format("%c%.*s%s%c%s%.*s%s%s", state, name, peer, name < nameBytes ? ELLIPSIS : "", state, separator, port,
                remote, port < portBytes ? ELLIPSIS : "", address.text);
}

const char* DaemonGUI_Role(u32 direction) { return direction ? "Receives from" : "Sends to"; }

// The row a new port gets: its name, its role, the peer and its port, its name.
void DaemonGUI_ShowAddedPort(DaemonGUI* gui, DAEMONGUIPORT* view)
{
    SHAREDPORTLIST* list = &gui->ports[view->kind * 2 + view->direction];
    cstring<600> peer;
    bool found = false;
    Mutex_Lock(list->mutex);
    if (SHAREDPORT* port = BsTree_FindName(list, view->name.text)) {
        found = true;
        Mutex_Lock(gui->peerMutex);
        cstring<256> name, remote;
        DaemonGUI_Unmark(port->peerName.text, &name);
        DaemonGUI_Unmark(port->remoteName.text, &remote);
        peer.Format("%s : %s", name.text, remote.text);
        Mutex_Unlock(gui->peerMutex);
    }
    Mutex_Unlock(list->mutex);
    if (!found || view->row) return;
    view->row = DaemonGUI_AddRow(gui, view);
    if (!view->row) return;
    cstring<256> text;
    text.Assign(view->name.text);
    DaemonGUI_SetCell(view->row, 0, &text);
    text.Assign(DaemonGUI_Role(view->direction));
    DaemonGUI_SetCell(view->row, 1, &text);
    DaemonGUI_SetCell(view->row, 2, &peer);
}

// The port's item in the port tree: MIDI inputs, MIDI outputs and
// keyboard/mouse outputs under their roots, keyboard/mouse inputs at the top.
void DaemonGUI_ShowInTree(DaemonGUI* gui, DAEMONGUIPORT* view)
{
    if (!gui->portTree || view->item) return;
    u32 index = view->kind * 2 + view->direction;
    TREEITEM* parent = index == 0   ? gui->portRoots[0]
                       : index == 1 ? gui->portRoots[1]
                       : index == 3 ? gui->portRoots[2]
                                    : nullptr;
    view->item = TreeView_InsertItem(gui->portTree, view->name.text, nullptr, nullptr, parent, u64(uintptr_t(view)),
                                     index == 0, nullptr, 0);
}

TREEITEM* DaemonGUI_FindChild(TREEITEM* parent, const char* text)
{
    for (TREEITEM* c = TreeView_GetFirstChild(parent); c; c = TreeView_GetNextItem(c))
        if (c->text.Compare(text) == 0) return c;
    return nullptr;
}

u32 DaemonGUI_CountChildren(TREEITEM* parent)
{
    u32 n = 0;
    for (TREEITEM* c = TreeView_GetFirstChild(parent); c; c = TreeView_GetNextItem(c)) n++;
    return n;
}

// A peer's listed ports: each child's data holds a bit per direction it was
// listed in; the end of an answer removes the children no answer holds.
void DaemonGUI_ApplyList(DaemonGUI* gui, const DaemonGUI::QUEUED& q)
{
    auto it = gui->peerViews.find(q.peer);
    if (it == gui->peerViews.end() || q.kind > 1) return;
    TREEITEM* item = it->second->items[q.kind];
    if (!item || !TreeItem_Check(item)) return;
    u64 bit = u64(1) << (q.direction & 1);
    if (q.change == DaemonGUI::LIST_BEGIN) {
        for (TREEITEM* c = TreeView_GetFirstChild(item); c; c = TreeView_GetNextItem(c))
            TreeView_SetItemData(c, TreeView_GetItemData(c) & ~bit);
    } else if (q.change == DaemonGUI::LIST_NAME) {
        cstring<256> text;
        DaemonGUI_Unmark(q.name.c_str(), &text);
        if (TREEITEM* c = DaemonGUI_FindChild(item, text.text))
            TreeView_SetItemData(c, TreeView_GetItemData(c) | bit);
        else if (DaemonGUI_CountChildren(item) < DAEMONGUI_MAX_CHILDREN)
            TreeView_InsertItem(item->tree, text.text, nullptr, nullptr, item, bit, 0, nullptr, 0);
    } else {
        TREEITEM* next = nullptr;
        for (TREEITEM* c = TreeView_GetFirstChild(item); c; c = next) {
            next = TreeView_GetNextItem(c);
            if (!(TreeView_GetItemData(c) & 3)) TreeView_DeleteItem(c);
        }
    }
}

void DaemonGUI_Queue(DaemonGUI* gui, DaemonGUI::QUEUED q)
{
    bool first;
    {
        std::lock_guard<std::mutex> hold(gui->queueLock);
        bool listChange =
            q.change == DaemonGUI::LIST_BEGIN || q.change == DaemonGUI::LIST_NAME || q.change == DaemonGUI::LIST_END;
        if (listChange && gui->queue.size() >= DAEMONGUI_QUEUE_LIMIT) return;
        first = gui->queue.empty();
        gui->queue.push_back(std::move(q));
    }
    if (first && gui->wakeMain) gui->wakeMain();
}

void DaemonGUI_QueuePort(DaemonGUI* gui, DaemonGUI::CHANGE change, SHAREDPORT* port)
{
    if (port) DaemonGUI_Queue(gui, {change, port->kind, port->direction, port->text ? port->text : "", nullptr});
}

void DaemonGUI_QueueList(DaemonGUI* gui, DaemonGUI::CHANGE change, PEER* peer, const char* name, u32 kind,
                         u32 direction)
{
    DaemonGUI_Queue(gui, {change, kind, direction, name ? name : "", peer});
}

} // namespace

void DaemonGUI_Unmark(const char* text, string* out)
{
    out->Assign(text ? text : "");
    for (u32 i = 0; i < out->length; i++)
        if (out->text[i] == DAEMONGUI_PLAIN || out->text[i] == DAEMONGUI_DIM || out->text[i] == DAEMONGUI_HELD)
            out->text[i] = '?';
}

void DaemonGUI_PeerLabel(const PEER* peer, string* out)
{
    DaemonGUI_Unmark(peer->name.text, out);
    if (peer->transport == 1) out->Append("(Wifi)");
    if (peer->number1 != 0) out->AppendFormat(" %cv%g", DAEMONGUI_DIM, double(peer->number1) / 1000.0);
    if (peer->transport == 1) {
        u32 ip = peer->ip;
        out->AppendFormat(" %c(%d.%d.%d.%d:%d)%c", DAEMONGUI_DIM, int(ip >> 24), int(ip >> 16 & 255),
                          int(ip >> 8 & 255), int(ip & 255), int(peer->port), DAEMONGUI_PLAIN);
    } else if (peer->deviceName.length > 0) {
        cstring<128> device;
        DaemonGUI_Unmark(peer->deviceName.text, &device);
        u32 n = device.length;
        out->AppendFormat(" %c(%s)%c", DAEMONGUI_DIM, device.text + (n > 8 ? n - 8 : 0), DAEMONGUI_PLAIN);
    }
}

void DaemonGUI_ApplyChanges(DaemonGUI* gui)
{
    std::vector<DaemonGUI::QUEUED> changes;
    {
        std::lock_guard<std::mutex> hold(gui->queueLock);
        changes.swap(gui->queue);
    }
    for (const DaemonGUI::QUEUED& q : changes) {
        switch (q.change) {
        case DaemonGUI::PORT_ADDED: {
            DAEMONGUIPORT* view = DaemonGUI_View(gui, q.kind, q.direction, q.name.c_str(), true);
            if (gui->connectionList) DaemonGUI_ShowAddedPort(gui, view);
            DaemonGUI_ShowInTree(gui, view);
            DaemonGUI_Prune(gui, view);
            break;
        }
        case DaemonGUI::PORT_REMOVED:
            // The tree item goes too: nothing may show a port that is gone.
            if (DAEMONGUIPORT* view = DaemonGUI_View(gui, q.kind, q.direction, q.name.c_str(), false)) {
                DaemonGUI_DeleteRow(view);
                DaemonGUI_DeleteItem(&view->item);
                DaemonGUI_Prune(gui, view);
            }
            break;
        case DaemonGUI::PEER_REMOVED: {
            auto it = gui->peerViews.find(q.peer);
            if (it == gui->peerViews.end()) break;
            for (TREEITEM*& item : it->second->items) DaemonGUI_DeleteItem(&item);
            gui->peerViews.erase(it);
            break;
        }
        default: DaemonGUI_ApplyList(gui, q); break;
        }
    }
}

DaemonGUI::DaemonGUI() = default;

DaemonGUI::~DaemonGUI() = default;

void DaemonGUI::PortAdded(SHAREDPORT* port) { DaemonGUI_QueuePort(this, PORT_ADDED, port); }

void DaemonGUI::PortRemoved(SHAREDPORT* port) { DaemonGUI_QueuePort(this, PORT_REMOVED, port); }

void DaemonGUI::PeerAdded(PEER*) {}

void DaemonGUI::PeerRemoved(PEER* peer) { DaemonGUI_QueueList(this, PEER_REMOVED, peer, nullptr, 0, 0); }

void DaemonGUI::RemotePortListBegin(PEER* peer, u32 kind, u32 direction)
{
    DaemonGUI_QueueList(this, LIST_BEGIN, peer, nullptr, kind, direction);
}

void DaemonGUI::RemotePortListed(PEER* peer, const char* name, u32 kind, u32 direction)
{
    DaemonGUI_QueueList(this, LIST_NAME, peer, name, kind, direction);
}

void DaemonGUI::RemotePortListEnd(PEER* peer, u32 kind, u32 direction)
{
    DaemonGUI_QueueList(this, LIST_END, peer, nullptr, kind, direction);
}

void DaemonGUI::AttachTree(WINDOW* tree)
{
    DaemonGUI_ApplyChanges(this);
    portTree = tree;
    for (u32 i = 0; i < 3; i++)
        portRoots[i] =
            tree ? TreeView_InsertItem(tree, DAEMONGUI_ROOTS[i], nullptr, nullptr, nullptr, 0, 0, nullptr, 0) : nullptr;
}

void DaemonGUI::ShowLocalPorts()
{
    DaemonGUI_ApplyChanges(this);
    if (!portTree) return;
    for (SHAREDPORTLIST& list : ports) {
        Mutex_Lock(list.mutex);
        for (SHAREDPORT* port = list.first; port; port = port->next)
            DaemonGUI_ShowInTree(this, DaemonGUI_View(this, port->kind, port->direction, port->text, true));
        Mutex_Unlock(list.mutex);
    }
}

void DaemonGUI::DetachTree()
{
    DaemonGUI_ApplyChanges(this);
    std::vector<DAEMONGUIPORT*> views;
    for (auto& v : portViews) views.push_back(v.second.get());
    for (DAEMONGUIPORT* view : views) {
        view->item = nullptr;
        DaemonGUI_Prune(this, view);
    }
    if (portTree) TreeView_Clear(portTree);
    portTree = nullptr;
    for (TREEITEM*& root : portRoots) root = nullptr;
}

void DaemonGUI::RefreshPeers()
{
    DaemonGUI_ApplyChanges(this);
    WINDOW* trees[2] = {peerTreeA, peerTreeB};
    if (!Mutex_Lock(peerMutex)) return;
    for (PEER* peer = peers.first; peer; peer = peer->next) {
        auto& view = peerViews[peer];
        if (!view) {
            view = std::make_unique<DAEMONGUIPEER>();
            view->peer = peer;
        }
        cstring<512> label;
        DaemonGUI_PeerLabel(peer, &label);
        for (u32 i = 0; i < 2; i++) {
            if (!trees[i]) continue;
            if (view->items[i] && TreeItem_Check(view->items[i]))
                TreeView_SetItemText(view->items[i], &label);
            else
                view->items[i] = TreeView_InsertItemString(trees[i], &label, nullptr, nullptr, nullptr,
                                                           u64(uintptr_t(view.get())), 0, nullptr, 0);
        }
    }
    Mutex_Unlock(peerMutex);
}

void DaemonGUI::ClearPeers()
{
    DaemonGUI_ApplyChanges(this);
    if (!Mutex_Lock(peerMutex)) return;
    for (auto& v : peerViews)
        for (TREEITEM*& item : v.second->items) DaemonGUI_DeleteItem(&item);
    peerViews.clear();
    Mutex_Unlock(peerMutex);
}

void DaemonGUI::RefreshPorts()
{
    DaemonGUI_ApplyChanges(this);
    if (!connectionList) return;
    for (SHAREDPORTLIST& list : ports) {
        Mutex_Lock(list.mutex);
        for (SHAREDPORT* port = list.first; port; port = port->next) {
            DAEMONGUIPORT* view = DaemonGUI_View(this, port->kind, port->direction, port->text, true);
            if (port->remoteName.length == 0) {
                DaemonGUI_DeleteRow(view);
                DaemonGUI_Prune(this, view);
                continue;
            }
            char state = port->references == 0 ? DAEMONGUI_DIM : port->handle ? DAEMONGUI_PLAIN : DAEMONGUI_HELD;
            cstring<256> peerName, remote;
            cstring<160> where; // the holder's address: a name alone could be anybody's
            char peerState;
            bool wifi;
            Mutex_Lock(peerMutex);
            DaemonGUI_Unmark(port->peerName.text, &peerName);
            DaemonGUI_Unmark(port->remoteName.text, &remote);
            peerState = !port->boundPeer ? DAEMONGUI_DIM : port->state == 2 ? DAEMONGUI_PLAIN : DAEMONGUI_HELD;
            wifi = port->boundPeer && port->boundPeer->transport == 1;
            if (wifi) {
                where.FormatIp(port->boundPeer->ip);
                where.AppendFormat(":%u", port->boundPeer->port);
            } else if (port->boundPeer)
                DaemonGUI_Unmark(port->boundPeer->deviceName.text, &where);
            Mutex_Unlock(peerMutex);
            if (!view->row && !(view->row = DaemonGUI_AddRow(this, view))) continue;
            cstring<600> text;
            text.Format("%c%s", state, port->text);
            DaemonGUI_SetCell(view->row, 0, &text);
            text.Format("%c%s", state, DaemonGUI_Role(port->direction));
            DaemonGUI_SetCell(view->row, 1, &text);
            DaemonGUI_RemoteCell(peerState, peerName.text, wifi, remote.text, where.text, &text);
            DaemonGUI_SetCell(view->row, 2, &text);
        }
        Mutex_Unlock(list.mutex);
    }
}

void DaemonGUI::ClearPorts()
{
    DaemonGUI_ApplyChanges(this);
    for (SHAREDPORTLIST& list : ports) {
        Mutex_Lock(list.mutex);
        for (SHAREDPORT* port = list.first; port; port = port->next)
            if (DAEMONGUIPORT* view = DaemonGUI_View(this, port->kind, port->direction, port->text, false)) {
                DaemonGUI_DeleteRow(view);
                DaemonGUI_Prune(this, view);
            }
        Mutex_Unlock(list.mutex);
    }
}
