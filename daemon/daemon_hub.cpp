// The daemon's hub and its globals.
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "daemon/daemon.h"
#include "daemon/daemon_hub.h"
#include "daemon/input_consent.h"
#include "daemon/setup.h"
#include "foundation/log.h"
#include "foundation/thread.h"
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

// A peer coming, binding a port, letting it go and going: any host of the
// LAN can make up names without end, and each would cost the log a line.
constexpr u32 PEER_LINES_PER_MINUTE = 4;
const char PEER_KEY[] = "peers from ";

std::string AddressText(u32 ip)
{
    char text[16];
    snprintf(text, sizeof text, "%u.%u.%u.%u", ip >> 24, (ip >> 16) & 255, (ip >> 8) & 255, ip & 255);
    return text;
}

// The peers of the user's bindings: a name, at an address (0: any).
struct USERS_PEER {
    std::string name;
    u32 ip;
};
std::mutex s_usersLock; // a leaf lock: read under the hub's locks
std::vector<USERS_PEER> s_usersPeers;

void LogHeld(const std::string& address, const u32 held[DAEMON_LOG_TALLIES])
{
    const char* at = address.c_str();
    u32 came = held[PEER_LINE_FOUND], went = held[PEER_LINE_GONE];
    // The count line begins as it did when it counted only peers coming and going.
    if (held[PEER_LINE_BOUND] || held[PEER_LINE_RELEASED] || held[PEER_LINE_REFUSED])
        Mac_Log("Tavik Daemon: %u more peers from %s came and %u went without a line, as did %u bindings, %u "
                "releases and %u refusals\n",
                came, at, went, held[PEER_LINE_BOUND], held[PEER_LINE_RELEASED], held[PEER_LINE_REFUSED]);
    else if (came || went)
        Mac_Log("Tavik Daemon: %u more peers from %s came and %u went without a line\n", came, at, went);
}

} // namespace

bool DaemonApp_PeerLineDue(u32 ip, DAEMON_PEER_LINE kind)
{
    std::string address = AddressText(ip);
    u32 held[DAEMON_LOG_TALLIES];
    bool due = DaemonApp_LogDue(PEER_KEY + address, PEER_LINES_PER_MINUTE, kind, held);
    LogHeld(address, held);
    return due;
}

bool DaemonApp_IsSavedPeer(const PEER* peer)
{
    if (peer->deviceName.length > 0 || peer->isLocal) return true;
    std::lock_guard<std::mutex> guard(s_usersLock);
    for (const USERS_PEER& u : s_usersPeers)
        if (u.name == (peer->name.text ? peer->name.text : "") && (u.ip == 0 || u.ip == peer->ip)) return true;
    return false;
}

bool DaemonApp_IsUsersPeer(const PEER* peer) { return DaemonApp_IsSavedPeer(peer) || Consent_IsAllowed(peer); }

void DaemonApp_NoteUsersPeers(DAEMON* hub)
{
    std::vector<USERS_PEER> users;
    for (SHAREDPORTLIST& list : hub->ports) {
        Mutex_Lock(list.mutex);
        for (SHAREDPORT* port = list.first; port; port = port->next)
            if (port->sticky && port->peerName.length > 0) users.push_back({port->peerName.text, port->peerIp});
        Mutex_Unlock(list.mutex);
    }
    std::lock_guard<std::mutex> guard(s_usersLock);
    s_usersPeers = std::move(users);
}

void DaemonApp_LogPeer(DaemonHub*, const PEER* peer, bool found)
{
    if (!DaemonApp_IsUsersPeer(peer) && !DaemonApp_PeerLineDue(peer->ip, found ? PEER_LINE_FOUND : PEER_LINE_GONE))
        return;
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

void DaemonHub::PortBindingChanged(SHAREDPORT* port, const PEER* peer)
{
    // Only the log: the rows follow the port itself at the next refresh.
    bool bound = port->remoteName.length > 0;
    if (peer && !DaemonApp_IsUsersPeer(peer) &&
        !DaemonApp_PeerLineDue(peer->ip, bound ? PEER_LINE_BOUND : PEER_LINE_RELEASED))
        return;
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
