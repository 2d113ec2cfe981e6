// The daemon's hub and its globals.
#include <cstdio>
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

// Two peers coming and going: any host of the LAN can make up names without
// end, and each would cost the log two lines.
constexpr u32 PEER_LINES_PER_MINUTE = 4;
const char PEER_KEY[] = "peers from ";

std::string AddressText(u32 ip)
{
    char text[16];
    snprintf(text, sizeof text, "%u.%u.%u.%u", ip >> 24, (ip >> 16) & 255, (ip >> 8) & 255, ip & 255);
    return text;
}

// A peer the user bound a port to (by its name, at its address when the
// binding has one), or one that holds a port.
bool PeerMatters(DaemonHub* hub, const PEER* peer)
{
    if (peer->boundPorts > 0) return true;
    for (SHAREDPORTLIST& list : hub->ports)
        for (SHAREDPORT* port = list.first; port; port = port->next) {
            if (port->boundPeer == peer) return true;
            if (port->sticky && port->peerName.CompareString(&peer->name) == 0 &&
                (port->peerIp == 0 || port->peerIp == peer->ip))
                return true;
        }
    return false;
}

void LogHeld(const std::string& address, const u32 held[2])
{
    if (held[0] || held[1])
        Mac_Log("Tavik Daemon: %u more peers from %s came and %u went without a line\n", held[0], address.c_str(),
                held[1]);
}

} // namespace

void DaemonApp_LogPeer(DaemonHub* hub, const PEER* peer, bool found)
{
    // A USB device is at hand, not on the LAN.
    if (peer->deviceName.length == 0 && !PeerMatters(hub, peer)) {
        std::string address = AddressText(peer->ip);
        u32 held[2];
        bool due = DaemonApp_LogDue(PEER_KEY + address, PEER_LINES_PER_MINUTE, found ? 0 : 1, held);
        LogHeld(address, held);
        if (!due) return;
    }
    Mac_Log("Tavik Daemon: peer \"%s\" %s\n", DaemonApp_LogText(peer->name.text).c_str(), found ? "found" : "gone");
}

void DaemonApp_LogHeldPeerLines(bool all)
{
    for (const DAEMON_HELD_LINES& h : DaemonApp_TakeHeldLines(PEER_KEY, all))
        LogHeld(h.key.substr(sizeof PEER_KEY - 1), h.held);
}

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
    DaemonApp_LogPeer(this, peer, true);
    DaemonGUI::PeerAdded(peer);
    DaemonApp_WakePeerCheck();
}

void DaemonHub::PeerRemoved(PEER* peer)
{
    DaemonApp_LogPeer(this, peer, false);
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
