// The daemon's hub: the device browser's hub that also writes one log line
// per peer and port that comes or goes, and per binding a device makes or
// ends, so that a headless daemon can be followed in its log.
#pragma once

#include "daemon/daemon.h"
#include "link/daemon_gui.h"

class DaemonHub final : public DaemonGUI {
public:
    void PortAdded(SHAREDPORT* port) override;
    void PortRemoved(SHAREDPORT* port) override;
    void PortBindingChanged(SHAREDPORT* port, const PEER* peer) override;
    void PortRequestTurnedAway(const PEER* peer, u32 kind, u32 direction, const char* portName,
                               LINK_MADE_LIMIT limit) override;
    void PeerAdded(PEER* peer) override;
    void PeerRemoved(PEER* peer) override;
};

// Plays the hub's queued changes into the windows; main thread.
void DaemonApp_ApplyChanges();
// Reads the preference "Setup" and restores its bindings on the hub.
void DaemonApp_RestoreConnections();
// TAVIK_MIDI=memory-loop: the in-memory cable joins "Daemon Input n" to
// "Daemon Output n".
void DaemonApp_JoinMemoryCables();
// One log line about a binding made or released.
void DaemonApp_LogBinding(const char* localName, const char* peerName, const char* remoteName);
