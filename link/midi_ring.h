// The time-stamped byte ring behind every MIDI port: writers on any thread
// append whole messages, a reader pops them one at a time. A full ring drops
// the newest message instead of blocking or growing.
//
// Entry layout: u64 time (microseconds of Time_Microseconds, host order), u32
// byte count n (host order), then the n bytes; an entry may wrap around the end.
#pragma once

#include "foundation/base.h"

struct MUTEX;

constexpr u32 MIDIRING_CAPACITY = 65536;      // a power of two: positions are taken modulo it
constexpr u32 MIDIRING_SYSEX_CAPACITY = 1024; // longest System Exclusive message assembled
constexpr u32 MIDIRING_ENTRY_HEADER = 12;     // time and count in front of every entry

struct MIDIRING {
    u8* data;       // the buffer below
    u32 capacity;   // MIDIRING_CAPACITY
    u32 writeCount; // bytes ever written; used = writeCount - readCount (modulo 2^32)
    u32 readCount;  // bytes ever read
    u8 buffer[MIDIRING_CAPACITY];
    u8 sysex[MIDIRING_SYSEX_CAPACITY]; // a System Exclusive message arriving in pieces
    u32 sysexLength;                   // bytes held in sysex; 0 = none being assembled
    MUTEX* mutex;                      // recursive; guards the counters and the ring contents
};

// Empty ring, no SysEx held, a new mutex.
void MidiRing_Init(MIDIRING* ring);
// Destroys the mutex when there is one.
void MidiRing_Destroy(MIDIRING* ring);
// Stores the n bytes as one entry stamped with time. With assembleSysEx set, a
// System Exclusive message split over several writes is held until its 0xF7
// arrives and then stored whole (pieces in between return 0); one that grows to
// 1025 bytes or more is dropped with a log line. Assembly runs outside the lock:
// only one thread may write with assembleSysEx. Returns the byte count of the
// stored entry, or 0 when nothing was stored (held, dropped, ring full, n = 0).
u32 MidiRing_Write(MIDIRING* ring, const u8* bytes, u32 n, u64 time, int assembleSysEx);
// Stores packed entries (u64 time, u32 count, the bytes; host order, no
// padding) as MidiRing_Write would one by one without SysEx assembly, in
// order, under one lock and with one wake-up: an entry that does not fit is
// dropped and the next ones still tried. Time 0 stands for now. Returns the
// number of entries stored.
u32 MidiRing_WriteEntries(MIDIRING* ring, const u8* entries, u32 length, u64 now);
// Pops one entry: its time into *time (when given) and min(count, maximum)
// bytes into out (when given; the rest of the entry is skipped). Returns the
// number of bytes copied, 0 when the ring is empty.
u32 MidiRing_Read(MIDIRING* ring, u8* out, u32 maximum, u64* time);
// Bytes held in the ring (entries with their headers).
u32 MidiRing_Used(MIDIRING* ring);
