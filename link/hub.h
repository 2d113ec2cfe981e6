// The device-link hub: one per program. It owns the UDP socket (port 8001 or
// an ephemeral one), the optional TCP listener on 9000, the link streams, the
// known peers and the four lists of shared local ports; it reads OSC packets
// from all of them, dispatches each message by address and gathers the
// replies for each peer in that peer's bundle.
//
// Locks, always taken in this order and all recursive: the packet mutex; the
// four port-list mutexes (MIDI input, MIDI output, keyboard/mouse input,
// keyboard/mouse output); the peer-list mutex; the stream mutex; then the
// leaf locks (a stream's send lock, the LAN guard).
//
// Times inside are 64-bit milliseconds of Time_Milliseconds with explicit
// "never" flags; the 32-bit clock wraps every 49.7 days and 0 is a real time.
#pragma once

#include <atomic>

#include "foundation/base.h"
#include "foundation/list.h"
#include "foundation/socket.h"
#include "foundation/str.h"
#include "foundation/thread.h"
#include "link/lan_guard.h"
#include "link/link_stream.h"
#include "link/osc_codec.h"

struct DAEMON;
struct PEER;
struct SHAREDPORT;
struct WINDOW;

// Hub flags.
enum : u32 {
    DAEMON_QUERY_HOSTNAME = 0x1,  // send "/hostname" queries, accept its announcements
    DAEMON_QUERY_TAVIK = 0x2,     // the same for "/tavik"
    DAEMON_ANSWER_HOSTNAME = 0x4, // answer "/hostname" queries, announce on opening
    DAEMON_ANSWER_TAVIK = 0x8,    // the same for "/tavik"
    DAEMON_MIDI_PORTS = 0x10,     // accept "/midi/in" and "/midi/out"
    DAEMON_MIDI_CREATE = 0x20,    // create a MIDI port a peer asks for
    DAEMON_KBMOUSE_PORTS = 0x40,  // accept "/kbms/in" and "/kbms/out"
    DAEMON_KBMOUSE_CREATE = 0x80, // create a keyboard/mouse port on request
    DAEMON_BIND_8001 = 0x100,     // bind the UDP socket to 8001
    DAEMON_LISTEN_9000 = 0x400,   // accept TCP streams on 9000
    DAEMON_BLOCKING_UDP = 0x800,  // the UDP socket blocks (at most 100 ms per receive)
    DAEMON_SCAN_USB = 0x1000,     // look for USB devices
    DAEMON_BLOCKING_USB = 0x2000, // USB streams block
    DAEMON_EDITOR_FLAGS = 0x3002,
    DAEMON_DAEMON_FLAGS = 0x3BF6,
};

constexpr u32 LINK_UDP_PORT = 8001;
constexpr u32 LINK_DATAGRAM_MAX = 1472;
constexpr u32 LINK_MAX_PEERS = 256;
constexpr u32 LINK_PEERS_PER_ADDRESS = 8;
constexpr u32 LINK_STREAM_RECORDS = 8;
constexpr u32 LINK_LOOPBACK = 0x7F000001;
constexpr u32 LINK_BROADCAST = 0xFFFFFFFF;

// Where the packet in hand came from.
struct LINKSENDER {
    u32 transport = 1; // 1 datagram, 2 stream
    u32 ip = 0, port = 0;
    LINKSTREAM* stream = nullptr; // the stream it came on, null for datagrams
    u32 generation = 0;           // the stream's generation when it was read
    cstring<128> deviceName;      // the stream's address text (USB identifier)
};

struct PEERLIST : list<PEERLIST, PEER> {};

// A known host or device; a tracked block with tag 0.
struct PEER : element<PEERLIST, PEER> {
    DAEMON* owner;
    cstring<256> name;
    cstring<128> deviceName; // USB identifier, empty otherwise
    u32 transport;           // 1 datagrams to ip:port, 2 frames on its stream
    u32 ip, port;
    LINKSTREAM* stream;   // null when lost
    u32 streamGeneration; // the stream's generation when it became this peer's
    u64 lastSeenMs;       // last announcement or port message
    u64 lastQueryMs;      // last query or port request sent to it
    bool queried;         // false: never queried
    i32 number1, number2; // announced numbers (number 1: version times 1000)
    i32 boundPorts;       // shared ports bound to this peer
    u8 isLocal;           // the announced name is this computer's, from this computer
    // Clock exchange.
    i32 syncState; // 0 off, 1 idle, 2 waiting for 3 stamps, 3 waiting for 4 stamps, 4 synchronised
    u32 syncPort;  // UDP port for "/sync", 0 none
    i64 syncSamples[4];
    u32 sampleCount;
    u64 syncStart;   // µs of this side's last step
    u64 syncArrival; // µs arrival of the 1-stamp message this side answered
    i64 averageDelay;
    // Pending replies and requests: after the first flush always starts with a bundle header.
    OSC_WRITER bundle;
    alignas(4) u8 bundleBuffer[LINK_DATAGRAM_MAX];
    cstring<256> scratch;
};

// The four lists of shared local ports (kind * 2 + direction), in byte order
// of the port names, at most 256 each.
constexpr u32 LINK_MAX_SHARED_PORTS = 256;
// Entries without a local port that peers' requests for names the hub does
// not list may create in a list: those a peer made, and all such entries.
constexpr u32 LINK_MAX_MADE_PER_PEER = 16;
constexpr u32 LINK_MAX_MADE_PER_LIST = 64;
// Which bound turned a peer's request for a port away (DAEMON::PortRequestTurnedAway).
enum LINK_MADE_LIMIT : u32 {
    LINK_MADE_NONE,
    LINK_MADE_LIST_FULL, // the list holds LINK_MAX_SHARED_PORTS entries
    LINK_MADE_BY_PEER,   // the peer made LINK_MAX_MADE_PER_PEER entries that are still there
    LINK_MADE_BY_ALL,    // the list holds LINK_MAX_MADE_PER_LIST entries without a local port
};

struct SHAREDPORTLIST : bs_list<SHAREDPORTLIST, SHAREDPORT> {
    MUTEX* mutex = nullptr;
    u32 refreshPass = 0; // counts the kind's refreshes; a port found by the current one carries it
};

// A local port that takes part in port sharing; a tracked block with tag 0.
// The name is the list key. Every field is read and written under the list's
// mutex; those that concern the bound peer under the peer-list mutex as well.
struct SHAREDPORT : bs_cstring<256, SHAREDPORTLIST, SHAREDPORT> {
    u32 kind;      // 0 MIDI, 1 keyboard/mouse
    u32 direction; // 0 the hub reads it, 1 the hub writes it
    DAEMON* owner;
    void* handle = nullptr; // the local port while open
    u32 present = 1;        // 0: only a binding keeps the entry
    u32 seenPass = 0;       // the list's refresh that last found the local port
    i32 references = 0;     // bindings holding the local port open
    cstring<256> peerName;
    u32 peerIp = 0, peerPort = 0;
    PEER* boundPeer = nullptr;
    cstring<128> peerDeviceName;
    u32 peerTransport = 1;
    cstring<256> remoteName; // the peer's port at the other end
    u32 bindingId = 0;       // the id on the wire: this hub's own, or the one it gave a peer's request
    u32 peerBindingId = 0;   // the id in the request of the peer that bound the port (0: none)
    u32 state = 0;           // 0 not confirmed, 1 closed on the peer's side, 2 open
    u32 reportedState = 2;   // what this hub last told the peer
    u64 lastProbeMs = 0;
    u64 lastRequestMs = 0;
    bool requested = false; // false: never requested
    u32 sticky = 0;         // a binding made by this computer's user
    u32 ownId;              // the id this hub uses for bindings it asks for
    PEER* maker = nullptr;  // the peer whose request created it, while that peer is known
    u8 carry[12];           // keyboard/mouse inputs: the start of a record read in part
    u32 carryLength = 0;

    SHAREDPORT(DAEMON* owner, u32 kind, u32 direction);
    // Closes the handle, tells the owner (DAEMON::PortRemoved) and leaves the list.
    ~SHAREDPORT() override;
    static void* operator new(size_t size) noexcept; // null when the heap refuses
    static void operator delete(void* p);
};

// Whether a peer may post keyboard and mouse events through the port (the
// program asks its user or its settings); called under the port-list and
// peer-list mutexes, so it must answer at once. Without a policy, no peer may.
typedef bool (*DAEMON_INPUT_POLICY)(void* context, const PEER* peer, const char* portName);

struct DAEMON {
    u32 flags = 0;
    DAEMON_INPUT_POLICY inputPolicy = nullptr;
    void* inputPolicyContext = nullptr;
    SOCKET* udp = nullptr;
    SOCKET* listener = nullptr;
    LINKSTREAMLIST streamPool;
    LINKSTREAMLIST acceptedStreams;
    LINKSTREAM outgoing;
    u64 lastUsbScanMs = 0;
    bool usbScanned = false; // false: the next scan runs at once
    PEER replyPeer;
    alignas(4) u8 datagram[LINK_DATAGRAM_MAX + 1];
    u64 lastRediscoveryMs = 0;
    bool rediscovered = false;
    char typeTags[256];
    PEERLIST peers;
    MUTEX* peerMutex;
    SHAREDPORTLIST ports[4];
    std::atomic<u32> nextBindingId; // from a random start
    MUTEX* packetMutex;
    MUTEX* streamMutex;
    LANGUARD guard;
    cstring<256> hostName;
    alignas(4) u8 pumpBuffer[2][LINK_DATAGRAM_MAX]; // one message per kind being gathered

    DAEMON();
    virtual ~DAEMON();
    DAEMON(const DAEMON&) = delete;
    DAEMON& operator=(const DAEMON&) = delete;

    virtual void PortAdded(SHAREDPORT* port) {}
    virtual void PortRemoved(SHAREDPORT* port) {}
    // The peer bound the port or ended its binding (a release, or the peer
    // left); not called for the program's own Daemon_BindSharedPort. Called
    // under the port's list mutex and the peer-list mutex: it must return at
    // once and call nothing of the hub.
    virtual void PortBindingChanged(SHAREDPORT* port, const PEER* peer) {}
    // A peer's request for a port the hub does not list made none: a bound
    // of LINK_MADE_LIMIT stands in the way. Called as PortBindingChanged is.
    virtual void PortRequestTurnedAway(const PEER* peer, u32 kind, u32 direction, const char* portName,
                                       LINK_MADE_LIMIT limit)
    {}
    virtual void PeerAdded(PEER* peer) {}
    virtual void PeerUpdated(PEER* peer) {}
    virtual void PeerRemoved(PEER* peer) {}
    virtual void RemotePortListBegin(PEER* peer, u32 kind, u32 direction) {}
    virtual void RemotePortListed(PEER* peer, const char* name, u32 kind, u32 direction) {}
    virtual void RemotePortListEnd(PEER* peer, u32 kind, u32 direction) {}
    virtual void AttachTree(WINDOW* tree) {}
    virtual void ShowLocalPorts() {}
    virtual void DetachTree() {}
    virtual void RefreshPeers() {}
    virtual void ClearPeers() {}
    virtual void RefreshPorts() {}
    virtual void ClearPorts() {}
};

// ---- Opening and closing (hub_open.cpp) --------------------------------------------------

// Opens the sockets and the stream pool and announces the hub (flags 0x4,
// 0x8); 1, or 0 with the reason in the last error and everything closed.
int Daemon_Open(DAEMON* hub, u32 flags);
int Daemon_OpenSockets(DAEMON* hub);
void Daemon_CloseSockets(DAEMON* hub);
// Destroys the shared ports, says "/disconnect" to everybody, drops every
// peer and closes the sockets. 0.
int Daemon_DisconnectAll(DAEMON* hub);

// ---- Reading (hub_read.cpp) --------------------------------------------------------------

enum : u32 { DAEMON_POLL_DATAGRAMS = 1, DAEMON_POLL_STREAMS = 2 };
void Daemon_Poll(DAEMON* hub, u32 selector);
// At most 256 datagrams per call; a blocking socket waits at most 100 ms.
void Daemon_ReadDatagrams(DAEMON* hub);
void Daemon_AcceptStreams(DAEMON* hub);
void Daemon_ReadStreams(DAEMON* hub);
void Daemon_ReadStream(DAEMON* hub, LINKSTREAM* stream);
bool Daemon_HasStreamConnection(DAEMON* hub);
// Writes one frame on the outgoing stream and every accepted stream. true.
bool Daemon_BroadcastStreams(DAEMON* hub, const void* bytes, u32 length);

// ---- Dispatch (hub_dispatch.cpp) ---------------------------------------------------------

void Daemon_HandlePacket(DAEMON* hub, const u8* bytes, u32 length, LINKSENDER* sender, u64 arrival);
void Daemon_HandleMessage(DAEMON* hub, const u8* message, u32 length, LINKSENDER* sender, u64 arrival);

// ---- Peers (peer.cpp) --------------------------------------------------------------------

void Peer_Init(PEER* peer, DAEMON* owner);
// A new tracked peer, initialised; null when memory is short.
PEER* Peer_New(DAEMON* owner);
// Frees a peer made by Peer_New (after Peer_Disconnect).
void Peer_Free(PEER* peer);
PEER* Daemon_FindPeer(PEERLIST* peers, const LINKSENDER* sender);
// The peer's stream when it is still the one the peer was given, else null.
LINKSTREAM* Peer_Stream(PEER* peer);
// Frames on the peer's stream (transport 2) or one datagram to ip:port.
void Peer_Send(PEER* peer, const void* bytes, u32 length);
void Peer_FlushBundle(PEER* peer);
// Starts a message of up to size bytes in the peer's bundle (flushing first
// when it does not fit); the size placeholder is written. Null when the
// message can never fit an empty bundle.
u8* Peer_BeginMessage(PEER* peer, u32 size);
// Fills in the size of the message begun at start and moves the cursor behind end.
void Peer_EndMessage(PEER* peer, u8* start, u8* end);
// The own "/hostname" or "/tavik" announcement (",siii": host name with
// "(USB)" on streams, 0, 0, -1).
void Peer_AppendHostname(PEER* peer);
void Peer_AppendTavik(PEER* peer);

// ---- Port sharing (port_sharing*.cpp) ----------------------------------------------------
//
// A binding joins a local port to a port of a peer. Requests arrive for the
// receiver's port of the opposite direction; answers come back on the same
// address; data always goes to "/midi/out" or "/kbms/out". Every function
// that touches a list holds its mutex, and the peer-list mutex inside it.

// ",iss": binds (remote name non-empty) or releases the named local port.
// The binding gets an id of this hub's choosing, given in the answer ",ii"
// (id, 2); the peer's own id is still taken for its release, states and
// probes. A port bound to another live peer, or one the user bound to
// another peer, stays where it is: the newcomer is answered ",ii" (its id,
// 1). A keyboard/mouse output is bound only to a peer the input policy
// allows; at most 16 entries that only a binding keeps per peer and 64 per
// list are created on request.
void Daemon_HandlePortRequest(DAEMON* hub, PEER* sender, u32 kind, u32 direction, const u8* args, const u8* end);
// ",ii": the state of a binding, from its bound peer only.
void Daemon_SetPortState(DAEMON* hub, PEER* sender, u32 kind, u32 direction, const u8* args, const u8* end);
// ",i": 2 open, 1 bound without an open handle, 0 no such binding of the sender.
u32 Daemon_GetPortState(DAEMON* hub, PEER* sender, u32 kind, u32 direction, const u8* args, const u8* end);
// ",ib" and ",ihb" into the output list of the kind, taken only with the id
// this hub gave and from the binding's peer: its exact address and port (the
// packet's source is the hub's reply peer), or its stream; anything else
// learns ",ii" (id, 0). Arrival in microseconds of Time_Microseconds.
void Daemon_HandlePortData(DAEMON* hub, const u8* args, const u8* end, u32 kind, bool timed, bool senderIsLocal,
                           u64 arrival);
// The names of the present ports of the list, as many as fit one message.
void Peer_AppendPortList(PEER* reply, const char* address, u32 kind, u32 direction);
void Daemon_HandlePortList(DAEMON* hub, PEER* sender, u32 kind, const u8* typeTag, const u8* end, u32 direction);
// One message appended to the peer's bundle (flushing first when it does not fit).
void Peer_AppendMessageISS(PEER* peer, const char* address, u32 id, const char* a, const char* b);
void Peer_AppendMessageII(PEER* peer, const char* address, u32 id, u32 value);
void Peer_AppendMessageI(PEER* peer, const char* address, u32 id);
// Marks the ports the handler lists as present, opens bound ones that were
// missing and adds new names (the handler is asked before any list is locked).
void Daemon_RefreshPorts(DAEMON* hub, u32 kind, u32 direction);
// Both directions of a kind through Daemon_RefreshPorts; the ports it did not
// find are then no longer present and are reannounced.
void Daemon_RefreshMidiPorts(DAEMON* hub);
void Daemon_RefreshKbMousePorts(DAEMON* hub);
// Ports no longer present: bound ones are reported closed once, the others go.
void Daemon_ReannouncePorts(DAEMON* hub, SHAREDPORTLIST* list);
// Forwards what waits in the open inputs of the kind to their peers. The
// input thread runs it whenever PortWake_Wait (link/port_wake.h) returns.
void Daemon_PumpInputs(DAEMON* hub, u32 kind);
// Probes, re-requests and finds the peers of the user's bindings; after every peer check.
void Daemon_MaintainPorts(DAEMON* hub, u32 kind);
// The user's binding of a local port to a peer's port (remoteName null:
// unbind). 1 when the port exists, else 0.
int Daemon_BindSharedPort(DAEMON* hub, const char* portName, u32 kind, u32 direction, const char* peerName, u32 peerIp,
                          u32 peerPort, const char* remoteName, u32 peerTransport, const char* peerDeviceName);
// Copies the binding of the named port into the outputs given; 1 when found.
int Daemon_QuerySharedPort(DAEMON* hub, const char* portName, u32 kind, u32 direction, string* peerName, u32* peerIp,
                           u32* peerPort, string* remoteName, u32* bound, u32* state, u32* transport, u32* isLocal);
// A port list query (the bare address kind * 2 + d) to everybody.
void Daemon_AnnouncePortAddress(DAEMON* hub, u32 kind, u32 d);
// Says goodbye to the peer: DAEMON::PeerRemoved and the release of its port
// bindings. The caller holds every port-list mutex and the peer-list mutex.
void Peer_Disconnect(PEER* peer);

// Peer lookups; under the peer-list mutex.
PEER* Daemon_FindPeerByDeviceName(DAEMON* hub, const char* deviceName);
PEER* Daemon_FindPeerByName(DAEMON* hub, const char* name);

// ---- Shared port records (shared_port.cpp) ----------------------------------------------

class PORT_HANDLER;
// The MIDI handler for kind 0, the keyboard/mouse handler otherwise.
PORT_HANDLER* Daemon_PortHandler(u32 kind);
// The next binding id of the hub (never 0).
u32 Daemon_NewBindingId(DAEMON* hub);
// A fresh random id for a binding a peer asked for: never 0 and used by no
// other port of the list (the caller holds its mutex).
u32 Daemon_NewPeerBindingId(SHAREDPORTLIST* list);
u32 Daemon_RandomStart();

// ---- Discovery and liveness (discovery.cpp) ----------------------------------------------

void Daemon_Announce(DAEMON* hub);
void Daemon_HandlePeerAnnounce(DAEMON* hub, const u8* typeTag, const u8* end, LINKSENDER* sender);
void Daemon_CheckPeers(DAEMON* hub);
// True while the peer check has something to do: a peer to watch, or a user's
// binding that waits for its peer.
bool Daemon_HasPeerWork(DAEMON* hub);
bool Daemon_ScanUsbDevices(DAEMON* hub);

// ---- Clock exchange (clock_sync.cpp) -----------------------------------------------------

void Daemon_HandleSync(DAEMON* hub, const u8* typeTag, const u8* end, u32 ip, u32 port, u64 arrival);
void Peer_SendSync(PEER* peer, const u64* stamps, u32 n);
void Peer_AddSyncSample(PEER* peer, i64 sample);
void Peer_ResetSync(PEER* peer);
