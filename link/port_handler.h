// The interface shared by the MIDI and the keyboard/mouse port handlers, so
// that the device link can list, open, read and write local ports without
// knowing what kind of port is behind a name. Handles are opaque.
#pragma once

#include "foundation/base.h"

// Called for every write into a port that has a callback, on the writer's
// thread: the handle written to, the port's context, the bytes, their count,
// the time given to the write (microseconds, 0 = now) and the created port
// behind the handle.
typedef void (*PORT_CALLBACK)(void* handle, void* context, const u8* bytes, u32 count, u64 time, void* port);

// Direction 0 lists the ports the program reads (sources), 1 the ports it
// writes (destinations). A created port's kind is the direction in which
// others find it.
class PORT_HANDLER {
public:
    // Starts listing the ports of a direction; false for a direction above 1.
    virtual bool LockPorts(u32 direction, u32* count) = 0;
    // The index-th name of the listing, or null beyond it.
    virtual const char* GetPortName(u32 direction, u32 index) = 0;
    virtual void UnlockPorts(u32 direction) = 0;
    // A handle on the port of that name, or null.
    virtual void* OpenPort(u32 direction, const char* name) = 0;
    // A port owned by the program, or null.
    virtual void* CreatePort(u32 kind, const char* name, PORT_CALLBACK callback, void* context, int isVirtual) = 0;
    virtual void DeletePort(void* port) = 0;
    // Releases a handle.
    virtual int ClosePort(void* handle) = 0;
    // 1 when the bytes were accepted.
    virtual int WritePort(void* handle, const u8* bytes, u32 count, u64 time) = 0;
    // Bytes of one message (at most maximum), 0 when none.
    virtual u32 ReadPort(void* handle, u8* bytes, u32 maximum, u64* time) = 0;
    // Whether an in-process port of that kind has that name.
    virtual bool HasPort(u32 kind, const char* name) = 0;

protected:
    ~PORT_HANDLER() = default;
};
