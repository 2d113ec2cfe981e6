// What the hub's own modules share.
#pragma once

#include "link/hub.h"

// The bare queries.
extern const u8 LINK_QUERY_HOSTNAME[12];
extern const u8 LINK_QUERY_TAVIK[8];

// The four port-list mutexes in their order, and back.
void Daemon_LockPorts(DAEMON* hub);
void Daemon_UnlockPorts(DAEMON* hub);

// Stream lists, each call under the stream mutex.
// An outgoing or accepted stream with a socket.
bool Daemon_HasAnyStream(DAEMON* hub);
// Accepted records without socket go back to the pool.
void Daemon_RecycleStreams(DAEMON* hub);
// The outgoing or an accepted stream with a socket leads to that device.
bool Daemon_HasStreamTo(DAEMON* hub, const char* deviceName);
// The pool's first record, unlinked; null when the pool is empty.
LINKSTREAM* Daemon_TakePoolRecord(DAEMON* hub);
void Daemon_ReturnPoolRecord(DAEMON* hub, LINKSTREAM* record);
void Daemon_AddAcceptedRecord(DAEMON* hub, LINKSTREAM* record);
