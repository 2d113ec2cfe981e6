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
// True when a line about key (a refused peer, say) may be written now: at
// most `lines` per key a minute, so that a device that keeps asking cannot
// fill the log. A line not due is counted under `tally` (0 or 1) of its key;
// when the key's next minute opens, what its last minute held back is moved
// to held (when given) for a line of its own. Any thread.
bool DaemonApp_LogDue(const std::string& key, u32 lines = 1, int tally = 0, u32 held[2] = nullptr);
// The lines held back under keys beginning with prefix whose minute is over
// (or all of them), each once: key, then the counts of tallies 0 and 1.
struct DAEMON_HELD_LINES {
    std::string key;
    u32 held[2];
};
std::vector<DAEMON_HELD_LINES> DaemonApp_TakeHeldLines(const std::string& prefix, bool all);
// Forgets which lines were written (tests, and a new run of consent).
void DaemonApp_ForgetLogLines();
// The peers' "found" and "gone" lines: at most a few per address a minute,
// then one line for the rest (DaemonApp_LogHeldPeerLines, which the peer
// worker runs). A peer the user bound a port to, or one holding a port, or a
// USB device always has its lines. Called under the hub's port and peer locks.
void DaemonApp_LogPeer(DaemonHub* hub, const PEER* peer, bool found);
// Writes what was held back of those lines for addresses whose minute is
// over (or every address, at the end).
void DaemonApp_LogHeldPeerLines(bool all);
// Any thread: a peer came, so the peer check, asleep while there was nothing
// to check, takes it up now.
void DaemonApp_WakePeerCheck();
