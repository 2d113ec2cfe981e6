// Tavik Daemon: the status-area program that shares the computer's MIDI ports
// and keyboard/mouse with devices. Its main opens the device-link hub,
// restores the saved connections, publishes its ports, runs five workers and
// pumps the window system until it is asked to quit; then it stops and joins
// the workers, saves the connections and says goodbye to every peer.
#pragma once

#include <string>

#include "foundation/base.h"

class DaemonHub;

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
// most one per key a minute, so that a device that keeps asking cannot fill
// the log. Any thread.
bool DaemonApp_LogDue(const std::string& key);
// Forgets which lines were written (tests, and a new run of consent).
void DaemonApp_ForgetLogLines();
