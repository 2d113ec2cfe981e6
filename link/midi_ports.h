// The MIDI port handler: the one object through which the programs create,
// open, write and read MIDI ports. Behind it are the computer's MIDI
// endpoints (the MIDI client's tables), the program's own virtual endpoints
// that other programs see, and in-process ports that exist only inside the
// program and are found by name.
//
// A created in-process port of kind 0 (a source) keeps what is written to it
// in its ring, and handles opened on it in direction 0 read that ring. A port
// of kind 1 (a destination) hands every write to its callback on the writer's
// thread; handles opened on it in direction 1 write to it.
//
// Threads: ports are created and closed on one thread; handles may write and
// read from any thread. A handle never outlives its port's reach: closing a
// created port detaches the handles opened on it (they then write and read
// nothing) and waits until callbacks running through them have returned, so a
// callback must not close the port it serves.
#pragma once

#include "foundation/list.h"
#include "foundation/str.h"
#include "host/midi_client.h"
#include "link/midi_ring.h"
#include "link/port_handler.h"

struct MUTEX;
struct MIDIPORTLIST;

// What a MIDIPORT record is.
enum : u32 {
    MIDIPORT_OWN_SOURCE = 0,        // the program's platform virtual source
    MIDIPORT_OWN_DESTINATION = 1,   // the program's platform virtual destination
    MIDIPORT_IN_PROCESS = 2,        // an in-process port
    MIDIPORT_HANDLE_IN_SOURCE = 3,  // handle on an in-process port of kind 0 (read)
    MIDIPORT_HANDLE_IN_DEST = 4,    // handle on an in-process port of kind 1 (write)
    MIDIPORT_HANDLE_SOURCE = 5,     // handle on a platform source
    MIDIPORT_HANDLE_DEST = 6,       // handle on a platform destination
    MIDIPORT_HANDLE_OWN_SOURCE = 7, // handle on an own virtual source
    MIDIPORT_HANDLE_OWN_DEST = 8,   // handle on an own virtual destination
};

// A created port or an opened handle (a tracked block, tag 0).
struct MIDIPORT : element<MIDIPORTLIST, MIDIPORT> {
    u32 type;               // MIDIPORT_*
    u32 endpoint;           // types 0, 1 (own endpoint), 5, 6 (the computer's): its address
    u32 kind;               // created ports: 0 source, 1 destination
    MIDIPORT* linked;       // handles: the created port they use; null once it is closed
    u8 open;                // created ports: 1 while a handle is linked to it
    u32 busy;               // created ports: callbacks running through handles
    cstring<256> name;      // created ports
    PORT_CALLBACK callback; // created ports: called for every write
    void* context;
    MIDIRING ring; // created ports and type 5: messages waiting to be read
};

struct MIDIPORTLIST : list<MIDIPORTLIST, MIDIPORT> {};

class MIDI final : public PORT_HANDLER {
public:
    MIDI();

    // Lists, in this order: the computer's endpoints of the direction (table
    // order), the own virtual endpoints of the other side (own destinations
    // for direction 0, own sources for 1) and the in-process ports of kind =
    // direction, each in creation order. The direction's endpoint table and
    // the handler stay locked until UnlockPorts. A computer endpoint's name is
    // its display name in one buffer that the next call overwrites.
    bool LockPorts(u32 direction, u32* count) override;
    const char* GetPortName(u32 direction, u32 index) override;
    void UnlockPorts(u32 direction) override;
    // A new handle on the port with that name, searched in the listing's
    // order. Direction 1: a destination (type 6), an own source (7) or an
    // in-process port of kind 1 (4). Direction 0: a source routed into the
    // input port (5; null when the routing is refused), an own destination
    // (8) or an in-process port of kind 0 (3). Linked handles set their
    // port's open flag. Null for an empty name, a direction above 1 or none.
    void* OpenPort(u32 direction, const char* name) override;
    // Kind 0 or 1, else null with the last error "Invalid Argument". Not
    // virtual: an in-process port; a kind-1 port keeps the callback and context.
    // Virtual: an own endpoint others see, a source (type 0, written through
    // Midi_SendProc) or a destination (type 1, read through its ring while a
    // handle is open on it); null with the backend's reason when refused.
    void* CreatePort(u32 kind, const char* name, PORT_CALLBACK callback, void* context, int isVirtual) override;
    // Does nothing: ClosePort destroys created ports too.
    void DeletePort(void* port) override;
    // Releases a handle or destroys a created port; 0 for null, else 1.
    int ClosePort(void* handle) override;
    // Handles of types 4 and 7 call their port's callback with (handle,
    // context, bytes, n, time, port); type 6 sends the bytes to its
    // destination; a created port calls its own callback, or without one
    // stores the bytes in its ring (time 0 = now), 0 when the ring is full.
    // Null, a reading handle or a detached handle: 0.
    int WritePort(void* handle, const u8* bytes, u32 count, u64 time) override;
    // Packed entries (see MidiRing_WriteEntries) written as WritePort would
    // write them one by one, in order; a created port without a callback
    // takes them into its ring under one lock.
    void WriteEntries(void* handle, const u8* entries, u32 length);
    // Type 5 pops one message of its own ring, types 3 and 8 of their port's
    // ring; everything else 0.
    u32 ReadPort(void* handle, u8* bytes, u32 maximum, u64* time) override;
    // Whether an in-process port of kind 0 or 1 has that name.
    bool HasPort(u32 kind, const char* name) override;

    // Process exit: frees every created port still listed (its ring
    // destroyed first), then lets go of the open handles without freeing them.
    void FreeAtExit();

    // The backend's deliveries (see below); the backend's thread.
    void ReadOwn(u32 destination, const u8* bytes, u32 count, u64 time);
    void ReadInput(const u8* bytes, u32 count, u64 time, u32 source);

private:
    void* CreateVirtual(u32 kind, const char* name);

    MUTEX* lock;                // recursive: the lists, the links between handles and ports, busy counts
    MIDIPORTLIST inProcess[2];  // created in-process ports by kind
    MIDIPORTLIST ownVirtual[2]; // own virtual sources (kind 0) and destinations (kind 1)
    MIDIPORTLIST handles;       // open handles
    char nameBuffer[256];       // GetPortName's display names
};

// The program's one MIDI port handler.
extern MIDI Midi_Ports;

// The display name of an endpoint: "client port" when the two names differ,
// else the port's name (UTF-8). A client name of 128 bytes or more is left
// out; a missing port name or one of 128 bytes or more gives false.
bool Midi_EndpointDisplayName(const MIDIENDPOINT& endpoint, char* out, u32 size);
// Re-reads the endpoint tables; at start and on every set-up change.
void Midi_RefreshEndpoints();
void Midi_NotifyProc();
// A message into an own virtual destination: stored in its ring (SysEx
// assembled) while a handle is open on it, else dropped.
void Midi_ReadProc(u32 destination, const u8* bytes, int count, u64 time);
// A message from a source routed into the input port: into the ring of each
// type-5 handle on that source, SysEx assembled.
void Midi_InputPortReadProc(const u8* bytes, int count, u64 time, u32 source);
// The callback of own virtual sources: the context is the source's address;
// other programs receive the bytes from it.
void Midi_SendProc(void* port, void* context, const u8* bytes, u32 count, u64 time, void* created);
// Installs these procedures in the MIDI client (from the program's start).
void Midi_Install();
