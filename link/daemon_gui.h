// DaemonGUI: a hub that mirrors its peers and shared ports into tree and list
// controls. The application sets the peer trees and the connection list,
// attaches the port tree and calls the refresh operations on its main thread.
//
// The hub's workers call the port and peer slots from their own threads while
// the controls belong to the main thread, so those slots only queue what
// changed; DaemonGUI_ApplyChanges (called by every refresh operation and from
// the application's main-loop step) plays the queue into the controls. Rows
// and items never point at a port or a peer: they carry a view record that
// holds the port's kind, direction and name (or the peer's identity), and the
// port or peer is looked up under the hub's mutexes whenever it is needed.
//
// Texts carry marks for the controls: 0x02 ends a dimmed part, 0x03 starts
// one, and a list cell starts with a state character (2 open, 3 not held,
// 4 held but not open). Marks inside names that came from peers are shown as
// '?' (the stored names are unchanged).
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "link/hub.h"

struct TREEITEM;
struct LISTROW;

enum : u8 {
    DAEMONGUI_PLAIN = 0x02, // back to plain text
    DAEMONGUI_DIM = 0x03,   // dimmed text follows; as a state: not held
    DAEMONGUI_HELD = 0x04,  // state: held but not open
};

// What a port's row and tree item carry as their data.
struct DAEMONGUIPORT {
    u32 kind = 0, direction = 0;
    cstring<256> name;
    LISTROW* row = nullptr;
    TREEITEM* item = nullptr;
};

// What a peer's items in the peer trees carry as their data. The peer record
// itself is only reached through the hub's peer list, under its mutex.
struct DAEMONGUIPEER {
    const PEER* peer = nullptr; // identity only
    TREEITEM* items[2] = {};    // tree A (MIDI ports), tree B (keyboard/mouse ports)
};

class DaemonGUI : public DAEMON {
public:
    // Set by the application (null: not shown).
    WINDOW* peerTreeA = nullptr;
    WINDOW* peerTreeB = nullptr;
    WINDOW* connectionList = nullptr;
    // Set by AttachTree, with its roots "Daemon MIDI In", "Daemon MIDI Out"
    // and "Daemon KbMouse Out".
    WINDOW* portTree = nullptr;
    TREEITEM* portRoots[3] = {};
    // Set by the application: called, outside the queue's lock, when a change
    // is queued into an empty queue, so a main thread asleep comes to apply it.
    void (*wakeMain)() = nullptr;

    DaemonGUI();
    ~DaemonGUI() override;

    // Any thread: queued for the main thread.
    void PortAdded(SHAREDPORT* port) override;
    void PortRemoved(SHAREDPORT* port) override;
    void PeerAdded(PEER* peer) override;
    void PeerRemoved(PEER* peer) override;
    // A peer's port list answer replaces the children of its item: the
    // names listed are kept or added (at most 256 per item), the others go.
    void RemotePortListBegin(PEER* peer, u32 kind, u32 direction) override;
    void RemotePortListed(PEER* peer, const char* name, u32 kind, u32 direction) override;
    void RemotePortListEnd(PEER* peer, u32 kind, u32 direction) override;

    // Main thread.
    void AttachTree(WINDOW* tree) override;
    void ShowLocalPorts() override;
    void DetachTree() override;
    void RefreshPeers() override;
    void ClearPeers() override;
    void RefreshPorts() override;
    void ClearPorts() override;

    // ---- Internals of daemon_gui*.cpp ----
    enum CHANGE : u32 { PORT_ADDED, PORT_REMOVED, PEER_REMOVED, LIST_BEGIN, LIST_NAME, LIST_END };
    struct QUEUED {
        CHANGE change;
        u32 kind, direction;
        std::string name;
        const PEER* peer;
    };
    std::mutex queueLock; // a leaf lock: nothing is called while it is held
    std::vector<QUEUED> queue;
    std::map<std::string, std::unique_ptr<DAEMONGUIPORT>> portViews; // by kind, direction and name
    std::map<const PEER*, std::unique_ptr<DAEMONGUIPEER>> peerViews;
};

// Plays the queued changes into the controls; main thread.
void DaemonGUI_ApplyChanges(DaemonGUI* gui);
// The label of a peer's items (the peer read under the peer-list mutex).
void DaemonGUI_PeerLabel(const PEER* peer, string* out);
// Copies text with the marks 0x02, 0x03 and 0x04 shown as '?'.
void DaemonGUI_Unmark(const char* text, string* out);
