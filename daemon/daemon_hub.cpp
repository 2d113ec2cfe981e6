// The daemon's hub and its globals.
#include <cstdlib>
#include <string>

#include "daemon/daemon.h"
#include "daemon/daemon_hub.h"
#include "daemon/input_consent.h"
#include "daemon/setup.h"
#include "foundation/log.h"
#include "host/midi_client.h"

namespace {

const char* PortWord(const SHAREDPORT* port)
{
    // The settings window's words: a port of direction 0 sends to its peer's
    // destination, one of direction 1 receives from its peer's source.
    static const char* const words[4] = {"MIDI source", "MIDI destination", "keyboard/mouse source",
                                         "keyboard/mouse destination"};
    return words[(port->kind & 1) * 2 + (port->direction & 1)];
}

DaemonHub* s_hub = nullptr;

} // namespace

void DaemonHub::PortAdded(SHAREDPORT* port)
{
    Mac_Log("Tavik Daemon: %s port \"%s\" added\n", PortWord(port), DaemonApp_LogText(port->text).c_str());
    DaemonGUI::PortAdded(port);
}

void DaemonHub::PortRemoved(SHAREDPORT* port)
{
    Mac_Log("Tavik Daemon: %s port \"%s\" removed\n", PortWord(port), DaemonApp_LogText(port->text).c_str());
    DaemonGUI::PortRemoved(port);
}

void DaemonHub::PortBindingChanged(SHAREDPORT* port)
{
    // Only the log: the rows follow the port itself at the next refresh.
    DaemonApp_LogBinding(port->text, port->peerName.text, port->remoteName.length ? port->remoteName.text : nullptr);
}

void DaemonHub::PeerAdded(PEER* peer)
{
    Mac_Log("Tavik Daemon: peer \"%s\" found\n", DaemonApp_LogText(peer->name.text).c_str());
    DaemonGUI::PeerAdded(peer);
}

void DaemonHub::PeerRemoved(PEER* peer)
{
    Mac_Log("Tavik Daemon: peer \"%s\" gone\n", DaemonApp_LogText(peer->name.text).c_str());
    Consent_PeerGone(peer);
    DaemonGUI::PeerRemoved(peer);
}

void DaemonApp_StaticInit()
{
    if (s_hub) return;
    // The hub lives until the process ends; the workers are joined before
    // main returns, so none can run on it while it is destroyed.
    s_hub = new DaemonHub;
    atexit([] {
        delete s_hub;
        s_hub = nullptr;
    });
}

DaemonHub* DaemonApp_Hub()
{
    DaemonApp_StaticInit();
    return s_hub;
}

void DaemonApp_ApplyChanges() { DaemonGUI_ApplyChanges(DaemonApp_Hub()); }

void DaemonApp_RestoreConnections() { Setup_Load(DaemonApp_Hub()); }

void DaemonApp_JoinMemoryCables()
{
    MIDICLIENT_MEMORY& memory = MidiClient_Memory();
    for (const MIDIENDPOINT& input : memory.ownPorts[0]) {
        std::string name = input.port;
        if (name.rfind("Daemon Input ", 0) != 0) continue;
        std::string output = "Daemon Output " + name.substr(13);
        for (const MIDIENDPOINT& o : memory.ownPorts[1])
            if (o.port == output) memory.cables.push_back({input.address, o.address});
    }
}

void DaemonApp_LogBinding(const char* localName, const char* peerName, const char* remoteName)
{
    if (peerName && *peerName && remoteName)
        Mac_Log("Tavik Daemon: \"%s\" bound to \"%s\" of \"%s\"\n", DaemonApp_LogText(localName).c_str(),
                DaemonApp_LogText(remoteName).c_str(), DaemonApp_LogText(peerName).c_str());
    else
        Mac_Log("Tavik Daemon: \"%s\" released\n", DaemonApp_LogText(localName).c_str());
}

bool DaemonApp_SaveConnections() { return Setup_Save(DaemonApp_Hub()); }
