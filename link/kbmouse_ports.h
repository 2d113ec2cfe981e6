// The keyboard/mouse port handler: ports that carry keyboard and mouse event
// records as a plain byte stream. A plain port keeps what is written to it in
// a 16384-byte ring for one reader; a port with a callback (the event poster
// of a virtual port) hands every write to it instead.
//
// Event records: int32 words, big-endian, the type first:
//   0 x y      mouse to (x, y)            4 button down   button (0 left, else right)
//   1 x        mouse to (x, current y)    5 key down      one key event
//   2 y        mouse to (current x, y)    6 character     typed: key down and up
//   3 dx dy    mouse moved by (dx, dy)    7               pause of 30 ms
//
// Threads: a plain port has one writer thread and one reader thread; the ring
// counters are atomic so the two need no lock. Ports are created and deleted
// on one thread.
#pragma once

#include <atomic>

#include "foundation/list.h"
#include "foundation/str.h"
#include "link/port_handler.h"

constexpr u32 KBMOUSE_RING_CAPACITY = 16384;

// Event record types.
enum : u32 {
    KBMOUSE_MOVE_TO = 0,
    KBMOUSE_MOVE_X = 1,
    KBMOUSE_MOVE_Y = 2,
    KBMOUSE_MOVE_BY = 3,
    KBMOUSE_BUTTON = 4,
    KBMOUSE_KEY = 5,
    KBMOUSE_CHARACTER = 6,
    KBMOUSE_PAUSE = 7,
};

// Bytes of a record of that type, the type word included; 4 for an unknown
// type (readers skip its word).
u32 KbMouse_RecordSize(u32 type);

struct KBMOUSEPORTLIST;

// One allocation: the record, then its ring.
struct KBMOUSEPORT : element<KBMOUSEPORTLIST, KBMOUSEPORT> {
    PORT_CALLBACK callback; // virtual ports: the event poster; null for plain ports
    void* context;
    cstring<256> name;
    u8* ring;                    // plain ports: the bytes behind the record
    u32 capacity;                // KBMOUSE_RING_CAPACITY
    std::atomic<u32> writeCount; // used = writeCount - readCount
    std::atomic<u32> readCount;
};

struct KBMOUSEPORTLIST : list<KBMOUSEPORTLIST, KBMOUSEPORT> {};

class KBMOUSE final : public PORT_HANDLER {
public:
    // Plain ports of the kind, then virtual ones; false for a kind above 1.
    bool LockPorts(u32 kind, u32* count) override;
    // Names in the order plain, virtual; copied into one buffer that the next
    // call overwrites; null beyond the count.
    const char* GetPortName(u32 kind, u32 index) override;
    void UnlockPorts(u32 kind) override;
    // The first port with that name, plain ports of the kind first, then
    // virtual ones; null for an empty name or none. The handle is the port.
    void* OpenPort(u32 kind, const char* name) override;
    // A port with an empty ring in the plain list of the kind (callback and
    // context are not used). Kind above 1: null with "Invalid Argument".
    // Virtual: the port joins the virtual list and its writes go to
    // KbMouse_PostEvents; null with the poster's reason when it cannot open.
    void* CreatePort(u32 kind, const char* name, PORT_CALLBACK callback, void* context, int isVirtual) override;
    // Unlinks and frees the port (a virtual one releases the poster).
    void DeletePort(void* port) override;
    // Handles are the ports themselves: nothing to release (1; 0 for null).
    int ClosePort(void* handle) override;
    // With a callback: calls it and returns 1. Otherwise appends the bytes
    // when n + used stays below the capacity (1), else stores nothing (0).
    int WritePort(void* port, const u8* bytes, u32 count, u64 time) override;
    // A plain port: copies min(used, maximum) bytes out of the ring and
    // returns their count; *time (when given) is 0. Otherwise 0.
    u32 ReadPort(void* port, u8* bytes, u32 maximum, u64* time) override;
    // Always false.
    bool HasPort(u32 kind, const char* name) override;

    // Process exit: unlinks and frees every port still listed.
    void FreeAtExit();

private:
    KBMOUSEPORTLIST plain[2];
    KBMOUSEPORTLIST virtualPorts[2];
    char nameBuffer[256];
};

// The program's one keyboard/mouse port handler.
extern KBMOUSE KbMouse_Ports;
