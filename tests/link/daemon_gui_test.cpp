// DaemonGUI over real TREE and LIST controls: peer labels, the port rows and
// their state characters, the port tree, peers' port lists, and changes made
// from worker threads reaching the controls only on the main thread.
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "controls/list.h"
#include "controls/tree.h"
#include "link/daemon_gui.h"
#include "tests/controls/skin_fixture.h"
#include "tests/support/panel_fixture.h"

namespace {

// Builds an 800x600 host window holding two peer trees, the connection list and a separate port
// tree (ids 1 to 4). gui's fields are filled in directly before any of its methods run.
class DaemonGuiTest : public PanelTest {
protected:
    void SetUp() override
    {
        AddSkinImages();
        PanelTest::SetUp();
        UseDefaultFont(11);
        host = Make(nullptr, 0, 0, 800, 600);
        gui.peerTreeA = Window_Create("TREE", "", host, 1, nullptr, Window_MakeLayout(0, 0, 200, 200, 0));
        gui.peerTreeB = Window_Create("TREE", "", host, 2, nullptr, Window_MakeLayout(200, 0, 200, 200, 0));
        gui.connectionList = Window_Create("LIST", "", host, 3, nullptr, Window_MakeLayout(0, 200, 400, 200, 0));
        portTree = Window_Create("TREE", "", host, 4, nullptr, Window_MakeLayout(400, 0, 200, 200, 0));
        // With no compare callbacks, items stay in insertion order, which the expected lists rely
        // on (Synth's row comes before Keys').
        for (WINDOW* tree : {gui.peerTreeA, gui.peerTreeB, portTree}) TreeView_SetCompareCallback(tree, nullptr);
        ListBox_SetCompareCallback(gui.connectionList, nullptr);
    }

    // Appends to gui.peers under peerMutex, the lock the worker thread in
    // WorkerChangesReachTheControlsOnTheMainThread also takes when it unlinks a peer.
    PEER* AddPeer(const char* name, u32 transport, u32 ip, u32 port, const char* device = "")
    {
        PEER* peer = Peer_New(&gui);
        peer->name.Assign(name);
        peer->transport = transport;
        peer->ip = ip;
        peer->port = port;
        peer->deviceName.Assign(device);
        Mutex_Lock(gui.peerMutex);
        List_Append(&gui.peers, peer);
        Mutex_Unlock(gui.peerMutex);
        return peer;
    }

    // Ports live in gui.ports at index kind*2 + direction, so kind 0, direction 1 is ports[1], the
    // list whose mutex the deletes below take. PortAdded runs while that mutex is held.
    SHAREDPORT* AddPort(u32 kind, u32 direction, const char* name)
    {
        SHAREDPORTLIST* list = &gui.ports[kind * 2 + direction];
        Mutex_Lock(list->mutex);
        SHAREDPORT* port = new SHAREDPORT(&gui, kind, direction);
        port->Assign(name);
        BsTree_Insert(list, port, false);
        gui.PortAdded(port);
        Mutex_Unlock(list->mutex);
        return port;
    }

    // Returns the top-level items when parent is null, and otherwise the direct children of
    // parent, in tree order.
    static std::vector<std::string> Texts(WINDOW* tree, TREEITEM* parent)
    {
        std::vector<std::string> out;
        for (TREEITEM* i = parent ? TreeView_GetFirstChild(parent) : TreeView_GetFirstItem(tree); i;
             i = TreeView_GetNextItem(i))
            out.push_back(i->text.text);
        return out;
    }

    // Every row's cell texts, row by row, in list order.
    std::vector<std::vector<std::string>> Rows()
    {
        std::vector<std::vector<std::string>> out;
        for (LISTROW* r = ListBox_GetFirstRow(gui.connectionList); r; r = ListBox_GetNextRow(r)) {
            out.emplace_back();
            for (LISTCELL* c = ListBox_GetFirstCell(r); c; c = ListBox_GetNextCell(c))
                out.back().push_back(c->text.text);
        }
        return out;
    }

    WINDOW* host = nullptr;
    WINDOW* portTree = nullptr;
    DaemonGUI gui;
};

TEST_F(DaemonGuiTest, PeerLabelsFollowTransportVersionAndAddress)
{
    // Transport 1 adds "(Wifi)", a version from number1 (5800 as v5.8, 1000 as v1, 0 as none) and
    // ip:port, with 0xC0A80114 shown as 192.168.1.20. Transport 2 shows at most the last eight
    // characters of deviceName and nothing when it is empty. Control bytes inside the name or
    // device become '?'.
    struct {
        const char* name;
        u32 transport, ip, port, number1;
        const char* device;
        std::string label;
    } cases[] = {
        {"Pad", 1, 0xC0A80114, 8000, 5800, "", "Pad(Wifi) \x03v5.8 \x03(192.168.1.20:8000)\x02"},
        {"Pad", 2, 0, 0, 0, "00008030-001A2D5E0C38802E", "Pad \x03(0C38802E)\x02"},
        {"Pad", 2, 0, 0, 0, "ab12", "Pad \x03(ab12)\x02"},
        {"Pad", 2, 0, 0, 0, "", "Pad"},
        {"Fake\x03v9\x02", 2, 0, 0, 1000, "x\x04y", "Fake?v9? \x03v1 \x03(x?y)\x02"},
    };
    for (const auto& c : cases) {
        PEER peer;
        // A PEER on the stack, initialised against gui but never added to gui.peers, so labels are
        // computed without touching the trees.
        Peer_Init(&peer, &gui);
        peer.name.Assign(c.name);
        peer.transport = c.transport;
        peer.ip = c.ip;
        peer.port = c.port;
        peer.number1 = i32(c.number1);
        peer.deviceName.Assign(c.device);
        cstring<512> label;
        DaemonGUI_PeerLabel(&peer, &label);
        EXPECT_EQ(std::string(label.text), c.label) << c.name;
    }
}

TEST_F(DaemonGuiTest, ClearPeersThenRefreshRebuildsBothTrees)
{
    AddPeer("Pad", 1, 0x7F000001, 9000);
    AddPeer("Phone", 2, 0, 0, "0123456789");
    // Builds the same labels into both peer trees.
    gui.RefreshPeers();
    EXPECT_EQ(Texts(gui.peerTreeA, nullptr).size(), 2u);
    EXPECT_EQ(Texts(gui.peerTreeB, nullptr), Texts(gui.peerTreeA, nullptr));
    gui.RefreshPeers(); // renames, adds nothing
    EXPECT_EQ(Texts(gui.peerTreeA, nullptr).size(), 2u);
    // Empties both trees while gui.peers keeps its two peers, so the next refresh can rebuild
    // them.
    gui.ClearPeers();
    EXPECT_TRUE(Texts(gui.peerTreeA, nullptr).empty());
    EXPECT_TRUE(Texts(gui.peerTreeB, nullptr).empty());
    gui.RefreshPeers();
    EXPECT_EQ(Texts(gui.peerTreeA, nullptr),
              (std::vector<std::string>{"Pad(Wifi) \x03(127.0.0.1:9000)\x02", "Phone \x03(23456789)\x02"}));
}

TEST_F(DaemonGuiTest, PortRowsShowBindingStates)
{
    SHAREDPORT* out = AddPort(0, 1, "Synth");
    SHAREDPORT* in = AddPort(0, 0, "Keys");
    // New ports reach the list only once the queued changes are applied.
    DaemonGUI_ApplyChanges(&gui);
    // A new port's row: name, role, peer and remote port, name.
    EXPECT_EQ(Rows(), (std::vector<std::vector<std::string>>{{"Synth", "Receives from", " : ", "Synth"},
                                                             {"Keys", "Sends to", " : ", "Keys"}}));
    // A new row's value is 0.
    EXPECT_EQ(ListBox_GetRowValue(ListBox_GetFirstRow(gui.connectionList)), 0u);

    PEER* pad = AddPeer("Pad", 1, 0x7F000001, 9000);
    out->peerName.Assign("Pad");
    out->remoteName.Assign("Out 1");
    // Binding out to pad, with one reference and state 2, gives its row a different leading byte
    // in every cell and adds the peer's address to the remote cell.
    out->boundPeer = pad;
    out->references = 1;
    out->state = 2;
    out->handle = nullptr; // held, not open
    // in gets a peer and remote name but no bound peer, so its remote cell carries no address.
    in->peerName.Assign("Pad");
    in->remoteName.Assign("In 1");
    gui.RefreshPorts();
    EXPECT_EQ(Rows(), (std::vector<std::vector<std::string>>{
                          {"\x04Synth", "\x04Receives from", "\x02Pad\x02(Wifi) : Out 1\x03 (127.0.0.1:9000)", "Synth"},
                          {"\x03Keys", "\x03Sends to", "\x03Pad\x03 : In 1", "Keys"}}));
    // Released: the row goes at the next refresh.
    in->remoteName.Clear();
    // State 1 changes out's leading bytes, and transport 2 with an empty device drops "(Wifi)" and
    // the address.
    out->state = 1;
    pad->transport = 2;
    gui.RefreshPorts();
    EXPECT_EQ(Rows(), (std::vector<std::vector<std::string>>{
                          {"\x04Synth", "\x04Receives from", "\x04Pad\x04 : Out 1", "Synth"}}));
    gui.ClearPorts();
    EXPECT_TRUE(Rows().empty());
    // Cleared so the port no longer points at pad when the fixture is torn down.
    out->boundPeer = nullptr;
}

// The remote cell holds 64 bytes: the holder's address stays whole in it, and
// the peer's name and port give way, the longer first, each cut on a
// character boundary and ending in "…". A USB device shows the end of its
// identifier, as its label does.
TEST_F(DaemonGuiTest, TheRemoteCellKeepsTheAddressWhole)
{
    // Worked: "Studio Pad Port Left" is longer than the peer name, so it is the one cut, to
    // "Studio Pad Port…". The 40-character peer name is cut instead when it is the longer. Two
    // names of 15 two-byte letters are each cut to seven letters.
    struct {
        const char *peer, *remote;
        u32 transport;
        const char* device;
        const char* cell;
    } cases[] = {
        {"Studio Pad Mk II", "Studio Pad Port", 1, "",
         "\x02Studio Pad Mk II\x02(Wifi) : Studio Pad Port\x03 (10.9.0.2:5004)"},
        {"Studio Pad Mk II", "Studio Pad Port Left", 1, "",
         "\x02Studio Pad Mk II\x02(Wifi) : Studio Pad Port…\x03 (10.9.0.2:5004)"}, // no blank before the "…"
        {"A Rather Long Device Name For The Studio", "Port", 1, "",
         "\x02"
         "A Rather Long Device Name Fo…\x02(Wifi) : Port\x03 (10.9.0.2:5004)"},
        // Two-byte letters: no half of one is kept.
        {"ÄÖÜÄÖÜÄÖÜÄÖÜÄÖÜ", "ÄÖÜÄÖÜÄÖÜÄÖÜÄÖÜ", 1, "", "\x02ÄÖÜÄÖÜÄ…\x02(Wifi) : ÄÖÜÄÖÜÄ…\x03 (10.9.0.2:5004)"},
        {"Phone", "Phone Port", 2, "00008030-001A2D5E0C38802E", "\x02Phone\x02 : Phone Port\x03 (0C38802E)"},
    };
    for (const auto& c : cases) {
        // Each round adds a fresh port and peer; the ASSERT on a single row shows the previous
        // round's row is gone.
        SHAREDPORT* port = AddPort(0, 1, "Synth");
        PEER* peer = AddPeer(c.peer, c.transport, 0x0A090002, 5004, c.device);
        port->peerName.Assign(c.peer);
        port->remoteName.Assign(c.remote);
        port->boundPeer = peer;
        port->state = 2;
        gui.RefreshPorts();
        ASSERT_EQ(Rows().size(), 1u);
        EXPECT_EQ(Rows()[0][2], c.cell) << c.peer;
        // Unbinding and refreshing removes the row before the port is deleted under the mutex of
        // ports[1], where kind 0, direction 1 lives.
        port->remoteName.Clear();
        port->boundPeer = nullptr;
        gui.RefreshPorts();
        Mutex_Lock(gui.ports[1].mutex);
        delete port;
        Mutex_Unlock(gui.ports[1].mutex);
    }
}

TEST_F(DaemonGuiTest, PortTreePlacesEachListUnderItsRoot)
{
    // With no connection list, the ports only feed the tree attached below.
    gui.connectionList = nullptr;
    AddPort(0, 0, "Keys");
    AddPort(0, 1, "Synth");
    AddPort(1, 0, "Recorder");
    AddPort(1, 1, "Mouse and Keyboard");
    // Attached after the ports exist, so ShowLocalPorts fills the tree from the lists.
    gui.AttachTree(portTree);
    gui.ShowLocalPorts();
    // Three roots hold the kind 0 in, kind 0 out and kind 1 out ports; the kind 1, direction 0
    // port appears at the top level on its own.
    EXPECT_EQ(Texts(portTree, nullptr),
              (std::vector<std::string>{"Daemon MIDI In", "Daemon MIDI Out", "Daemon KbMouse Out", "Recorder"}));
    EXPECT_EQ(Texts(portTree, gui.portRoots[0]), (std::vector<std::string>{"Keys"}));
    EXPECT_EQ(Texts(portTree, gui.portRoots[1]), (std::vector<std::string>{"Synth"}));
    EXPECT_EQ(Texts(portTree, gui.portRoots[2]), (std::vector<std::string>{"Mouse and Keyboard"}));
    // Each port item carries callback value 1 and, as its data, a DAEMONGUIPORT with the port's
    // name and direction.
    EXPECT_EQ(TreeView_GetItemCallback(TreeView_GetFirstChild(gui.portRoots[0])), 1u);
    auto* view = reinterpret_cast<DAEMONGUIPORT*>(TreeView_GetItemData(TreeView_GetFirstChild(gui.portRoots[1])));
    EXPECT_STREQ(view->name.text, "Synth");
    EXPECT_EQ(view->direction, 1u);
    gui.ShowLocalPorts(); // nothing twice
    EXPECT_EQ(Texts(portTree, gui.portRoots[0]).size(), 1u);
    // A port added later shows up as it comes.
    AddPort(0, 0, "Drums");
    // A port added after ShowLocalPorts joins its root once the changes are applied.
    DaemonGUI_ApplyChanges(&gui);
    EXPECT_EQ(Texts(portTree, gui.portRoots[0]).size(), 2u);
    // Detaching removes every item and forgets the tree and the per-port views.
    gui.DetachTree();
    EXPECT_EQ(TreeView_GetFirstItem(portTree), nullptr);
    EXPECT_EQ(gui.portTree, nullptr);
    EXPECT_TRUE(gui.portViews.empty());
}

TEST_F(DaemonGuiTest, PeerPortListReplacesTheChildren)
{
    PEER* pad = AddPeer("Pad", 2, 0, 0);
    gui.RefreshPeers();
    // Replays one reply from the peer (begin, each listed name, end), then applies the queued
    // changes on this thread.
    auto answer = [&](u32 kind, u32 direction, std::vector<std::string> names) {
        gui.RemotePortListBegin(pad, kind, direction);
        for (const std::string& n : names) gui.RemotePortListed(pad, n.c_str(), kind, direction);
        gui.RemotePortListEnd(pad, kind, direction);
        DaemonGUI_ApplyChanges(&gui);
    };
    TREEITEM* item = TreeView_GetFirstItem(gui.peerTreeA);
    // The duplicate "A" appears once; kind 0 lists go under the peer's item in peerTreeA.
    answer(0, 1, {"A", "B", "A"});
    answer(0, 0, {"In"});
    // Lists of the same kind but the other direction sit side by side under one item.
    EXPECT_EQ(Texts(gui.peerTreeA, item), (std::vector<std::string>{"A", "B", "In"}));
    answer(0, 1, {"B", "C\x03"}); // A goes, the mark shows as '?'
    // Only the (0,1) children are replaced: "In" stays, and the new names follow it.
    EXPECT_EQ(Texts(gui.peerTreeA, item), (std::vector<std::string>{"B", "In", "C?"}));
    EXPECT_TRUE(Texts(gui.peerTreeB, TreeView_GetFirstItem(gui.peerTreeB)).empty());
    std::vector<std::string> many;
    for (int i = 0; i < 300; i++) many.push_back("P" + std::to_string(i));
    answer(1, 1, many);
    // Kind 1 lists go to peerTreeB, and of 300 names, 256 are kept.
    EXPECT_EQ(Texts(gui.peerTreeB, TreeView_GetFirstItem(gui.peerTreeB)).size(), 256u);
}

TEST_F(DaemonGuiTest, WorkerChangesReachTheControlsOnTheMainThread)
{
    PEER* pad = AddPeer("Pad", 1, 0x7F000001, 9000);
    gui.RefreshPeers();
    SHAREDPORT* port = AddPort(0, 1, "Synth");
    DaemonGUI_ApplyChanges(&gui);
    ASSERT_EQ(Rows().size(), 1u);
    // A sleeping main thread is woken once for the changes that wait, not per change.
    static std::atomic<int> wakes;
    wakes = 0;
    gui.wakeMain = [] { wakes++; };
    // Deletes the bound port, unlinks and frees the peer under peerMutex, then adds 100 ports,
    // each step under the lock the main thread also uses.
    std::thread worker([&] {
        Mutex_Lock(gui.ports[1].mutex);
        delete port;
        Mutex_Unlock(gui.ports[1].mutex);
        Mutex_Lock(gui.peerMutex);
        List_Unlink(pad);
        Peer_Disconnect(pad);
        Peer_Free(pad);
        Mutex_Unlock(gui.peerMutex);
        for (int i = 0; i < 100; i++) AddPort(0, 0, ("In " + std::to_string(i)).c_str());
    });
    worker.join();
    // The first queued change wakes the main thread, and the rest join the waiting queue without
    // another wake.
    EXPECT_EQ(wakes, 1);
    // Nothing changed in the controls until the main thread plays the queue.
    EXPECT_EQ(Rows().size(), 1u);
    EXPECT_EQ(Texts(gui.peerTreeA, nullptr).size(), 1u);
    // Playing the queue drops the deleted port's row and the freed peer's item and view, and adds
    // the 100 new rows.
    DaemonGUI_ApplyChanges(&gui);
    EXPECT_EQ(Rows().size(), 100u);
    EXPECT_TRUE(Texts(gui.peerTreeA, nullptr).empty());
    EXPECT_TRUE(gui.peerViews.empty());
    // The next change after the queue was played wakes it again.
    AddPort(0, 0, "In 100");
    // The apply emptied the queue, so this change wakes the main thread again.
    EXPECT_EQ(wakes, 2);
    // Unset so no later change calls a hook tied to this test.
    gui.wakeMain = nullptr;
}

} // namespace
