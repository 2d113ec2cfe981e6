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
constexpr int DAEMON_LOG_TALLIES = 5;
// True when a line about key (a refused peer, say) may be written now: at
// most `lines` per key a minute, so that a device that keeps asking cannot
// fill the log. A line not due is counted under `tally` (0 to
// DAEMON_LOG_TALLIES - 1) of its key; when the key's next minute opens, what
// its last minute held back is moved to held (when given) for a line of its
// own. Any thread.
bool DaemonApp_LogDue(const std::string& key, u32 lines = 1, int tally = 0, u32 held[DAEMON_LOG_TALLIES] = nullptr);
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
// What the packets of a peer of the LAN make the log say about it. All kinds
// share one budget of its address: a few lines a minute, then one line that
// counts the rest (DaemonApp_LogHeldPeerLines, which the peer worker runs).
enum DAEMON_PEER_LINE { PEER_LINE_FOUND, PEER_LINE_GONE, PEER_LINE_BOUND, PEER_LINE_RELEASED, PEER_LINE_REFUSED };
// True when a line of that kind about an unknown peer at ip may be written
// now; what the address held back in its last minute is counted first. Any
// thread.
bool DaemonApp_PeerLineDue(u32 ip, DAEMON_PEER_LINE kind);
// Whether the peer is one whose lines are always written: one the user saved
// ("Setup") or bound in the settings window, this computer's own program, or
// a USB device (at hand, not on the LAN). AllowInput is the consent's to add.
// Under the hub's peer lock; takes only a leaf lock.
bool DaemonApp_IsSavedPeer(const PEER* peer);
// DaemonApp_IsSavedPeer, or one the user allowed to control the keyboard and mouse.
bool DaemonApp_IsUsersPeer(const PEER* peer);
// Takes the user's bindings from the hub's ports, for DaemonApp_IsSavedPeer:
// after they were restored and after the user changed one. Takes the port
// locks: not under them.
void DaemonApp_NoteUsersPeers(DAEMON* hub);
// The peers' "found" and "gone" lines, under the budget of their address
// unless DaemonApp_IsUsersPeer. Called under the hub's peer lock.
void DaemonApp_LogPeer(DaemonHub* hub, const PEER* peer, bool found);
// Writes what was held back of those lines for addresses whose minute is
// over (or every address, at the end).
void DaemonApp_LogHeldPeerLines(bool all);
// Any thread: a peer came, so the peer check, asleep while there was nothing
// to check, takes it up now.
void DaemonApp_WakePeerCheck();
