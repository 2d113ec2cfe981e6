// Tavik Daemon: the status-area program that shares the computer's MIDI ports
// and keyboard/mouse with devices. Its main opens the device-link hub,
// restores the saved connections, publishes its ports, runs five workers and
// pumps the window system until it is asked to quit; then it stops and joins
// the workers, saves the connections and says goodbye to every peer.
#pragma once

#include <string>
#include <vector>

#include "foundation/base.h"

class DaemonHub;
struct DAEMON;
struct PEER;

// Runs the daemon from start to quit. 0, or 1 when the hub could not be
// opened (the reason was shown, or written to standard error headless).
int DaemonApp_Main(int argc, char** argv);
// Makes the daemon's globals (the hub, destroyed at exit) on first use; later
// calls do nothing.
void DaemonApp_StaticInit();
// The one hub.
DaemonHub* DaemonApp_Hub();

// The workers. Each runs until its stop flag is set, clears it as its last
// act and returns.
void* DaemonApp_PortThread(void*);
void* DaemonApp_PeerThread(void*);
void* DaemonApp_DatagramThread(void*);
void* DaemonApp_LinkThread(void*);
void* DaemonApp_InputThread(void*);

// Saves the connections now (after every binding change the user makes);
// false when they could not be written (logged).
bool DaemonApp_SaveConnections();

// A name for a log line: devices choose their own names and their ports', so
// control characters (a newline would start a forged line in the log and in
// syslog) and bytes that are not well-formed UTF-8 are written as \xNN;
// printable ASCII and well-formed UTF-8 stay.
std::string DaemonApp_LogText(const char* text);
// Kinds of lines a key counts apart when it holds them back.
constexpr int DAEMON_LOG_TALLIES = 7;
// Which keys are kept: at most `keys` of a group at once in their minute (0,
// or no group: no limit, for keys only the user's peers make), so that names
// or addresses made up without end cannot grow the table. A line of a key
// that finds no room is counted under the overflow key (when there is one),
// to be handed out as that key's.
struct DAEMON_LOG_ROOM {
    std::string group;
    u32 keys;
    std::string overflow;
};
// 1,024 keys whose lines need no count when there is no room.
extern const DAEMON_LOG_ROOM DAEMON_LOG_CROWD;
// True when a line about key (a refused peer, say) may be written now: at
// most `lines` per key a minute (0: the line is only counted), so that a
// device that keeps asking cannot fill the log. A line not due is counted
// under `tally` (0 to DAEMON_LOG_TALLIES - 1) of its key; when the key's next
// minute opens, what its last minute held back is moved to held (when given)
// for a line of its own. Any thread.
bool DaemonApp_LogDue(const std::string& key, u32 lines = 1, int tally = 0, u32 held[DAEMON_LOG_TALLIES] = nullptr,
                      const DAEMON_LOG_ROOM& room = DAEMON_LOG_CROWD);
// True while a line of key was written less than a minute ago.
bool DaemonApp_LogRecent(const std::string& key);
// The lines held back under keys beginning with prefix whose minute is over
// (or all of them), each once: key, then the count of each tally.
struct DAEMON_HELD_LINES {
    std::string key;
    u32 held[DAEMON_LOG_TALLIES];
};
std::vector<DAEMON_HELD_LINES> DaemonApp_TakeHeldLines(const std::string& prefix, bool all);
// Forgets which lines were written (tests, and a new run of consent).
void DaemonApp_ForgetLogLines();
// What the packets of a peer of the LAN make the log say about it: a few
// lines a minute of its budget, then one line that counts the rest
// (DaemonApp_LogHeldPeerLines, which the peer worker runs). Ports a peer's
// request made for it are its lines too.
enum DAEMON_PEER_LINE {
    PEER_LINE_FOUND,
    PEER_LINE_GONE,
    PEER_LINE_BOUND,
    PEER_LINE_RELEASED,
    PEER_LINE_REFUSED,
    PEER_LINE_PORT_ADDED,
    PEER_LINE_PORT_REMOVED
};
// Whose budget a peer's lines use.
enum DAEMON_PEER_BUDGET {
    // The user's own, all lines written: a peer the user saved ("Setup") or
    // bound in the settings window at its address, or allowed to control the
    // keyboard and mouse there ("AllowInput"), this computer's own program,
    // or a USB device (at hand, not on the LAN).
    PEER_BUDGET_NONE,
    // A peer that bears the name of a saved connection without an address
    // (restored after a restart): the user's device, or any host that takes
    // its name. Each address has a budget of that name of its own, ample for
    // a device's life; a crowd of addresses shares one.
    PEER_BUDGET_NAME,
    // Anyone else: the budget of its address, shared by all its names.
    PEER_BUDGET_ADDRESS
};
// Under the hub's peer lock; takes only leaf locks (the consent's among them).
DAEMON_PEER_BUDGET DaemonApp_PeerBudget(const PEER* peer);
// Where the peer is, as its lines and the keyboard and mouse question name
// it: its address for datagrams (and this computer's own program), its USB
// device for a stream.
std::string DaemonApp_PeerAddress(const PEER* peer);
// True when a line of that kind about the peer may be written now (always
// with PEER_BUDGET_NONE); else it is counted. What the budget held back in
// its last minute is written first. Any thread.
bool DaemonApp_PeerLineDue(const PEER* peer, DAEMON_PEER_BUDGET budget, DAEMON_PEER_LINE kind);
// True when a refusal of the peer at address (as the refusal names it: the
// keyboard and mouse, or a port that was not made) may be written now: one
// line a minute per name and address, the others counted; within the budget
// unless PEER_BUDGET_NONE.
bool DaemonApp_RefusalDue(const PEER* peer, DAEMON_PEER_BUDGET budget, const std::string& address);
// Takes the user's bindings from the hub's ports, for DaemonApp_PeerBudget:
// after they were restored and after the user changed one. Takes the port
// locks: not under them.
void DaemonApp_NoteUsersPeers(DAEMON* hub);
// The peers' "found" and "gone" lines, under their budget. Called under the
// hub's peer lock.
void DaemonApp_LogPeer(DaemonHub* hub, const PEER* peer, bool found);
// Writes what was held back of those lines (and of the user's refusals) for
// budgets whose minute is over (or every budget, at the end).
void DaemonApp_LogHeldPeerLines(bool all);
// Any thread: a peer came, so the peer check, asleep while there was nothing
// to check, takes it up now.
void DaemonApp_WakePeerCheck();
