// The MIDI port handler: the one object through which the programs create,
// open, write and read MIDI ports. This holds the in-process ports, which
// exist only inside the program and are found by name; the platform's
// endpoints join it with the sequencer backend.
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
    u32 kind;               // created ports: 0 source, 1 destination
    MIDIPORT* linked;       // handles: the created port they use; null once it is closed
    u8 open;                // created ports: 1 while a handle is linked to it
    u32 busy;               // created ports: callbacks running through handles
    cstring<256> name;      // created ports
    PORT_CALLBACK callback; // created ports: called for every write
    void* context;
    MIDIRING ring; // created ports: what was written to a source
};

struct MIDIPORTLIST : list<MIDIPORTLIST, MIDIPORT> {};

class MIDI final : public PORT_HANDLER {
public:
    MIDI();

    // Lists the in-process ports of kind = direction in creation order; the
    // handler stays locked until UnlockPorts.
    bool LockPorts(u32 direction, u32* count) override;
    const char* GetPortName(u32 direction, u32 index) override;
    void UnlockPorts(u32 direction) override;
    // A new handle on the in-process port of kind = direction with that name
    // (direction 0: a reading handle; 1: a writing handle); null for an empty
    // name, a direction above 1 or no such port.
    void* OpenPort(u32 direction, const char* name) override;
    // Kind 0 or 1, else null with the last error "Invalid Argument". Not
    // virtual: an in-process port; a kind-1 port keeps the callback and context.
    // Virtual ports need the platform backend: null until it exists.
    void* CreatePort(u32 kind, const char* name, PORT_CALLBACK callback, void* context, int isVirtual) override;
    // Does nothing: ClosePort destroys created ports too.
    void DeletePort(void* port) override;
    // Releases a handle or destroys a created port; 0 for null, else 1.
    int ClosePort(void* handle) override;
    // A writing handle calls its port's callback with (handle, context, bytes,
    // n, time, port); a created port calls its own callback, or without one
    // stores the bytes in its ring (time 0 = now), 0 when the ring is full.
    // Null, a reading handle or a detached handle: 0.
    int WritePort(void* handle, const u8* bytes, u32 count, u64 time) override;
    // A reading handle pops one message of its port's ring; everything else 0.
    u32 ReadPort(void* handle, u8* bytes, u32 maximum, u64* time) override;
    // Whether an in-process port of kind 0 or 1 has that name.
    bool HasPort(u32 kind, const char* name) override;

private:
    MUTEX* lock;               // recursive: the lists, the links between handles and ports, busy counts
    MIDIPORTLIST inProcess[2]; // created in-process ports by kind
    MIDIPORTLIST handles;      // open handles on in-process ports
};

// The program's one MIDI port handler.
extern MIDI Midi_Ports;
