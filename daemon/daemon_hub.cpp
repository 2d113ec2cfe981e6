// The daemon's hub and its globals.
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <unordered_map>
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
// Addresses with a budget of their own in a minute; the rest share one.
constexpr u32 PEER_ADDRESSES = 1024;
// The user's device under a saved name comes, binds, lets go and goes a few
// times a minute; a host that only borrows the name gets no more.
constexpr u32 NAMED_LINES_PER_MINUTE = 30;
// Addresses with a budget of their own under one saved name in a minute.
constexpr u32 NAMED_ADDRESSES = 8;
const char PEER_KEY[] = "peers from ";
const char NAMED_KEY[] = "peers named ";          // then the name, a newline and the address
const char REFUSAL_KEY[] = "refusals of ";        // then the name, a newline and the address
const char OTHER_ADDRESSES[] = "other addresses"; // the shared budget's address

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

// Whom a line is about: the budget and what it is kept under.
struct LINE_OWNER {
    DAEMON_PEER_BUDGET budget;
    std::string name;
    u32 ip;
};

LINE_OWNER OwnerOf(const PEER* peer, DAEMON_PEER_BUDGET budget)
{
    return {budget, peer->name.text ? peer->name.text : "", peer->ip};
}

// Ports a peer's request made, with whose lines they are; the user's own
// peers' ports are not kept.
std::mutex s_madeLock; // a leaf lock
std::unordered_map<const SHAREDPORT*, LINE_OWNER> s_madePorts;

// The count line's words for the peers of a budget's key.
std::string PeersOf(const std::string& key)
{
    if (key.compare(0, sizeof PEER_KEY - 1, PEER_KEY) == 0) return "from " + key.substr(sizeof PEER_KEY - 1);
    size_t at = key.rfind('\n');
    return "named \"" + DaemonApp_LogText(key.substr(sizeof NAMED_KEY - 1, at - (sizeof NAMED_KEY - 1)).c_str()) +
           "\" from " + key.substr(at + 1);
}

void LogHeld(const std::string& key, const u32 held[DAEMON_LOG_TALLIES])
{
    std::string peers = PeersOf(key);
    const char* who = peers.c_str();
    u32 came = held[PEER_LINE_FOUND], went = held[PEER_LINE_GONE];
    u32 added = held[PEER_LINE_PORT_ADDED], removed = held[PEER_LINE_PORT_REMOVED];
    // The count line begins as it did when it counted only peers coming and
    // going, and names the ports only when it has some to count.
    if (added || removed)
        Mac_Log("Tavik Daemon: %u more peers %s came and %u went without a line, as did %u bindings, %u releases, %u "
                "refusals, %u ports added and %u removed\n",
                came, who, went, held[PEER_LINE_BOUND], held[PEER_LINE_RELEASED], held[PEER_LINE_REFUSED], added,
                removed);
    else if (held[PEER_LINE_BOUND] || held[PEER_LINE_RELEASED] || held[PEER_LINE_REFUSED])
        Mac_Log("Tavik Daemon: %u more peers %s came and %u went without a line, as did %u bindings, %u "
                "releases and %u refusals\n",
                came, who, went, held[PEER_LINE_BOUND], held[PEER_LINE_RELEASED], held[PEER_LINE_REFUSED]);
    else if (came || went)
        Mac_Log("Tavik Daemon: %u more peers %s came and %u went without a line\n", came, who, went);
}

void LogHeldRefusals(const std::string& key, const u32 held[DAEMON_LOG_TALLIES])
{
    if (!held[PEER_LINE_REFUSED]) return;
    size_t at = key.rfind('\n');
    std::string name = DaemonApp_LogText(key.substr(sizeof REFUSAL_KEY - 1, at - (sizeof REFUSAL_KEY - 1)).c_str());
    Mac_Log("Tavik Daemon: \"%s\" (%s) was refused %u more times without a line\n", name.c_str(),
            DaemonApp_LogText(key.substr(at + 1).c_str()).c_str(), held[PEER_LINE_REFUSED]);
}

// True when the line may be written now; else (or when it is only to be
// counted) it is counted under the owner's budget.
bool LineDue(const LINE_OWNER& owner, DAEMON_PEER_LINE kind, bool onlyCount = false)
{
    if (owner.budget == PEER_BUDGET_NONE) return !onlyCount;
    u32 lines;
    std::string address = AddressText(owner.ip), key;
    DAEMON_LOG_ROOM room;
    if (owner.budget == PEER_BUDGET_NAME) {
        key = NAMED_KEY + owner.name + '\n';
        room = {"named\n" + owner.name, NAMED_ADDRESSES, key + OTHER_ADDRESSES};
        key += address;
        lines = NAMED_LINES_PER_MINUTE;
    } else {
        key = PEER_KEY + address;
        room = {PEER_KEY, PEER_ADDRESSES, PEER_KEY + std::string(OTHER_ADDRESSES)};
        lines = PEER_LINES_PER_MINUTE;
    }
    u32 held[DAEMON_LOG_TALLIES];
    bool due = DaemonApp_LogDue(key, onlyCount ? 0 : lines, kind, held, room);
    LogHeld(key, held);
    return due;
}

} // namespace

DAEMON_PEER_BUDGET DaemonApp_PeerBudget(const PEER* peer)
{
    if (peer->deviceName.length > 0 || peer->isLocal) return PEER_BUDGET_NONE;
    DAEMON_PEER_BUDGET budget = PEER_BUDGET_ADDRESS;
    {
        std::lock_guard<std::mutex> guard(s_usersLock);
        const char* name = peer->name.text ? peer->name.text : "";
        for (const USERS_PEER& u : s_usersPeers) {
            if (u.name != name) continue;
            if (u.ip == 0)
                budget = PEER_BUDGET_NAME;
            else if (u.ip == peer->ip)
                return PEER_BUDGET_NONE;
        }
    }
    return Consent_IsAllowed(peer) ? PEER_BUDGET_NONE : budget;
}

std::string DaemonApp_PeerAddress(const PEER* peer)
{
    cstring<128> where;
    if (peer->transport == 1 || peer->isLocal)
        where.FormatIp(peer->ip);
    else
        where.AssignString(&peer->deviceName);
    return where.text;
}

bool DaemonApp_PeerLineDue(const PEER* peer, DAEMON_PEER_BUDGET budget, DAEMON_PEER_LINE kind)
{
    return LineDue(OwnerOf(peer, budget), kind);
}

bool DaemonApp_RefusalDue(const PEER* peer, DAEMON_PEER_BUDGET budget, const std::string& address)
{
    LINE_OWNER owner = OwnerOf(peer, budget);
    std::string key = REFUSAL_KEY + owner.name + '\n' + address;
    if (budget == PEER_BUDGET_NONE) {
        // The user's own have a line a minute whatever else comes: their
        // keys are few, so they need no room of a crowd.
        u32 held[DAEMON_LOG_TALLIES];
        bool due = DaemonApp_LogDue(key, 1, PEER_LINE_REFUSED, held, {"", 0, ""});
        LogHeldRefusals(key, held);
        return due;
    }
    // Another asks again within its minute: counted, not written.
    if (DaemonApp_LogRecent(key)) return LineDue(owner, PEER_LINE_REFUSED, true);
    if (!LineDue(owner, PEER_LINE_REFUSED)) return false;
    // Remembered where there is room; else its next ask spends its budget.
    if (budget == PEER_BUDGET_NAME)
        DaemonApp_LogDue(key, 1, 0, nullptr, {"refusals named\n" + owner.name, NAMED_ADDRESSES, ""});
    else
        DaemonApp_LogDue(key);
    return true;
}

void DaemonApp_NoteUsersPeers(DAEMON* hub)
{
    std::vector<USERS_PEER> users;
    for (SHAREDPORTLIST& list : hub->ports) {
        Mutex_Lock(list.mutex);
        // A USB device's binding is its device's (the budget knows those by
        // their device): a host of the LAN may not take it by its name.
        for (SHAREDPORT* port = list.first; port; port = port->next)
            if (port->sticky && port->peerName.length > 0 && port->peerDeviceName.length == 0)
                users.push_back({port->peerName.text, port->peerIp});
        Mutex_Unlock(list.mutex);
    }
    std::lock_guard<std::mutex> guard(s_usersLock);
    s_usersPeers = std::move(users);
}

void DaemonApp_LogPeer(DaemonHub*, const PEER* peer, bool found)
{
    if (!DaemonApp_PeerLineDue(peer, DaemonApp_PeerBudget(peer), found ? PEER_LINE_FOUND : PEER_LINE_GONE)) return;
    Mac_Log("Tavik Daemon: peer \"%s\" %s\n", DaemonApp_LogText(peer->name.text).c_str(), found ? "found" : "gone");
}

void DaemonApp_LogHeldPeerLines(bool all)
{
    for (const char* prefix : {PEER_KEY, NAMED_KEY})
        for (const DAEMON_HELD_LINES& h : DaemonApp_TakeHeldLines(prefix, all)) LogHeld(h.key, h.held);
    for (const DAEMON_HELD_LINES& h : DaemonApp_TakeHeldLines(REFUSAL_KEY, all)) LogHeldRefusals(h.key, h.held);
}

void DaemonHub::PortAdded(SHAREDPORT* port)
{
    // A port made at a peer's request is a line of that peer's, and so is
    // its end: under the peer lock, as the request is.
    if (port->maker) {
        LINE_OWNER owner = OwnerOf(port->maker, DaemonApp_PeerBudget(port->maker));
        bool due = LineDue(owner, PEER_LINE_PORT_ADDED);
        if (owner.budget != PEER_BUDGET_NONE) {
            std::lock_guard<std::mutex> guard(s_madeLock);
            s_madePorts[port] = owner;
        }
        if (!due) return DaemonGUI::PortAdded(port);
    }
    Mac_Log("Tavik Daemon: %s port \"%s\" added\n", PortWord(port), DaemonApp_LogText(port->text).c_str());
    DaemonGUI::PortAdded(port);
}

void DaemonHub::PortRemoved(SHAREDPORT* port)
{
    LINE_OWNER owner = {PEER_BUDGET_NONE, "", 0};
    {
        std::lock_guard<std::mutex> guard(s_madeLock);
        if (auto made = s_madePorts.find(port); made != s_madePorts.end()) {
            owner = made->second;
            s_madePorts.erase(made);
        }
    }
    if (LineDue(owner, PEER_LINE_PORT_REMOVED))
        Mac_Log("Tavik Daemon: %s port \"%s\" removed\n", PortWord(port), DaemonApp_LogText(port->text).c_str());
    DaemonGUI::PortRemoved(port);
}

void DaemonHub::PortBindingChanged(SHAREDPORT* port, const PEER* peer)
{
    // Only the log: the rows follow the port itself at the next refresh.
    bool bound = port->remoteName.length > 0;
    if (peer && !DaemonApp_PeerLineDue(peer, DaemonApp_PeerBudget(peer), bound ? PEER_LINE_BOUND : PEER_LINE_RELEASED))
        return;
    DaemonApp_LogBinding(port->text, port->peerName.text, port->remoteName.length ? port->remoteName.text : nullptr);
}

void DaemonHub::PortRequestTurnedAway(const PEER* peer, u32, u32, const char* portName, LINK_MADE_LIMIT limit)
{
    std::string address = DaemonApp_PeerAddress(peer);
    if (!DaemonApp_RefusalDue(peer, DaemonApp_PeerBudget(peer), address)) return;
    char why[96];
    if (limit == LINK_MADE_BY_PEER)
        snprintf(why, sizeof why, "%u ports made at its requests are there already", LINK_MAX_MADE_PER_PEER);
    else if (limit == LINK_MADE_BY_ALL)
        snprintf(why, sizeof why, "%u ports made at requests are there already", LINK_MAX_MADE_PER_LIST);
    else
        snprintf(why, sizeof why, "the list holds %u ports already", LINK_MAX_SHARED_PORTS);
    Mac_Log("Tavik Daemon: \"%s\" (%s) asked for \"%s\" and was refused: %s\n",
            DaemonApp_LogText(peer->name.text).c_str(), DaemonApp_LogText(address.c_str()).c_str(),
            DaemonApp_LogText(portName).c_str(), why);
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
