// What the port-sharing files share.
#pragma once

#include "link/hub.h"

// "/midi/in", "/midi/out", "/kbms/in", "/kbms/out".
extern const char* const LINK_PORT_ADDRESSES[4];

// Where this hub asks about its own port, and where it answers about it.
inline const char* Port_RequestAddress(const SHAREDPORT* port)
{
    return LINK_PORT_ADDRESSES[port->kind * 2 + port->direction];
}
inline const char* Port_AnswerAddress(const SHAREDPORT* port)
{
    return LINK_PORT_ADDRESSES[port->kind * 2 + 1 - port->direction];
}

inline SHAREDPORTLIST* Daemon_PortList(DAEMON* hub, u32 kind, u32 direction)
{
    return &hub->ports[(kind & 1) * 2 + (direction & 1)];
}

// The port of the list with that binding id, or null.
SHAREDPORT* Port_FindById(SHAREDPORTLIST* list, u32 id);
// Joins the port to the peer: bound peer, the peer's count, one reference.
void Port_Attach(SHAREDPORT* port, PEER* peer);
// Undoes Port_Attach (counts never below 0); closes the handle when no
// reference is left and closing is asked for; a keyboard/mouse output drops
// the events its poster still holds.
void Port_Detach(SHAREDPORT* port, bool close);
// Opens the local port when it has no handle and exists here. A
// keyboard/mouse output is open only while its bound peer may post input.
// True when open.
bool Port_Open(SHAREDPORT* port);
// Whether the peer may post keyboard and mouse events through the port: the
// user's own binding to the peer at the address it keeps, or a peer the
// input policy allows.
bool Port_MayPostInput(SHAREDPORT* port, PEER* peer);
// Whether the peer is at the address the user's binding keeps (its device
// name for a stream); false when the binding keeps none.
bool Port_IsUserAddress(const SHAREDPORT* port, const PEER* peer);
// Whether the id names the port's binding: this hub's id or the peer's own.
bool Port_HasId(const SHAREDPORT* port, u32 id);
// A user's binding whose device went or released it: this hub's own id
// again, to be asked for anew.
void Port_EndSession(SHAREDPORT* port);
// A user's saved binding (sticky, with its peer's name): its entry stays
// while its local port is missing, to be opened when the port appears.
inline bool Port_IsUsersBinding(const SHAREDPORT* port) { return port->sticky == 1 && port->peerName.length > 0; }
// ",ii" (binding id, state) to the bound peer at the answer address, flushed before and after.
void Port_Report(SHAREDPORT* port, u32 state);
// The peer of the user's binding: by device name for a stream binding with one, else by name.
PEER* Port_FindUserPeer(SHAREDPORT* port);
// The own announcements the flags ask for, into the peer's bundle.
void Peer_AppendAnnouncements(PEER* peer);
