// The MIDI byte ring and SysEx assembly.
#include "link/midi_ring.h"
#include "link/port_wake.h"

#include <cstring>

#include "foundation/log.h"
#include "foundation/thread.h"

// Passes the text through "%s", so no character in it is taken as a format directive.
static void MidiRing_Log(const char* text) { Mac_Log("%s", text); }

void MidiRing_Init(MIDIRING* ring)
{
    ring->data = ring->buffer;
    ring->capacity = MIDIRING_CAPACITY;
    ring->writeCount = 0;
    ring->readCount = 0;
    ring->sysexLength = 0;
    ring->mutex = Mutex_Create();
}

void MidiRing_Destroy(MIDIRING* ring)
{
    // Mutex_Destroy releases the lock it is handed: take it first.
    if (ring->mutex && Mutex_Lock(ring->mutex)) Mutex_Destroy(ring->mutex);
    ring->mutex = nullptr;
}

// Copies n bytes into the ring at byte count position, wrapping at the end.
static void Ring_Put(MIDIRING* ring, u32 position, const void* source, u32 n)
{
    // Counts are masked with capacity - 1; since the capacity is a power of two dividing 2^32, a
    // count that wraps past 2^32 still maps to the right slot. Example: position 65530 and n 12
    // give at 65530, 6 bytes at the end and 6 at the start.
    u32 at = position & (ring->capacity - 1);
    u32 first = ring->capacity - at < n ? ring->capacity - at : n;
    std::memcpy(ring->data + at, source, first);
    std::memcpy(ring->data, static_cast<const u8*>(source) + first, n - first);
}

static void Ring_Get(MIDIRING* ring, u32 position, void* target, u32 n)
{
    u32 at = position & (ring->capacity - 1);
    u32 first = ring->capacity - at < n ? ring->capacity - at : n;
    std::memcpy(target, ring->data + at, first);
    std::memcpy(static_cast<u8*>(target) + first, ring->data, n - first);
}

u32 MidiRing_Write(MIDIRING* ring, const u8* bytes, u32 n, u64 time, int assembleSysEx)
{
    if (!ring || !bytes || n == 0) return 0;
    if (assembleSysEx) {
        if (ring->sysexLength) {
            // Example: 1000 bytes held plus a 30-byte piece makes 1030, over the limit, so the
            // held message is dropped.
            if (u64(ring->sysexLength) + n >= MIDIRING_SYSEX_CAPACITY + 1) {
                MidiRing_Log("Incomplete SysEx too long, dropping\n");
                ring->sysexLength = 0;
                return 0;
            }
            std::memcpy(ring->sysex + ring->sysexLength, bytes, n);
            ring->sysexLength += n;
            // A piece without the closing 0xF7 only extends the hold; the last one stores the
            // whole held message and clears the hold.
            if (bytes[n - 1] != 0xF7) return 0;
            bytes = ring->sysex;
            n = ring->sysexLength;
            ring->sysexLength = 0;
        } else if (bytes[0] == 0xF0 && bytes[n - 1] != 0xF7) {
            // A write that neither continues nor opens a split message is stored as it is.
            u32 held = n < MIDIRING_SYSEX_CAPACITY ? n : MIDIRING_SYSEX_CAPACITY;
            std::memcpy(ring->sysex, bytes, held);
            ring->sysexLength = held;
            return 0;
        }
    }
    Mutex_Lock(ring->mutex);
    // Unsigned subtraction stays right after writeCount wraps past 2^32 before readCount does.
    u32 used = ring->writeCount - ring->readCount;
    // In 64 bits: a count near 2^32 must not wrap into a small one.
    bool fits = u64(n) + used + MIDIRING_ENTRY_HEADER <= ring->capacity;
    if (fits) {
        // The fields go through Ring_Put one by one, so an entry may split at any byte, its header
        // included.
        Ring_Put(ring, ring->writeCount, &time, 8);
        Ring_Put(ring, ring->writeCount + 8, &n, 4);
        Ring_Put(ring, ring->writeCount + 12, bytes, n);
        ring->writeCount += n + MIDIRING_ENTRY_HEADER;
    }
    Mutex_Unlock(ring->mutex);
    if (fits) PortWake_Signal();
    return fits ? n : 0;
}

u32 MidiRing_WriteEntries(MIDIRING* ring, const u8* entries, u32 length, u64 now)
{
    if (!ring || !entries) return 0;
    u32 stored = 0;
    Mutex_Lock(ring->mutex);
    // Only a whole header starts an entry; trailing bytes shorter than one are ignored.
    for (u32 at = 0; at + MIDIRING_ENTRY_HEADER <= length;) {
        u64 time;
        u32 n;
        std::memcpy(&time, entries + at, 8);
        std::memcpy(&n, entries + at + 8, 4);
        const u8* bytes = entries + at + MIDIRING_ENTRY_HEADER;
        // A count running past length ends the whole batch, while a full ring below skips only
        // that entry.
        if (u64(n) > length - at - MIDIRING_ENTRY_HEADER) break;
        at += MIDIRING_ENTRY_HEADER + n;
        // Zero-length entries are consumed but never stored.
        if (n == 0) continue;
        if (!time) time = now;
        u32 used = ring->writeCount - ring->readCount;
        if (u64(n) + used + MIDIRING_ENTRY_HEADER > ring->capacity) continue;
        u32 at0 = ring->writeCount & (ring->capacity - 1);
        // Example: at0 65530 and n 3 need 15 bytes with 6 left, so that entry takes the wrapping
        // path.
        if (ring->capacity - at0 >= MIDIRING_ENTRY_HEADER + n) {
            // Most entries do not wrap: straight copies.
            u8* p = ring->data + at0;
            std::memcpy(p, &time, 8);
            std::memcpy(p + 8, &n, 4);
            std::memcpy(p + MIDIRING_ENTRY_HEADER, bytes, n);
        } else {
            Ring_Put(ring, ring->writeCount, &time, 8);
            Ring_Put(ring, ring->writeCount + 8, &n, 4);
            Ring_Put(ring, ring->writeCount + 12, bytes, n);
        }
        ring->writeCount += n + MIDIRING_ENTRY_HEADER;
        stored++;
    }
    Mutex_Unlock(ring->mutex);
    if (stored) PortWake_Signal();
    return stored;
}

u32 MidiRing_Read(MIDIRING* ring, u8* out, u32 maximum, u64* time)
{
    if (!ring) return 0;
    Mutex_Lock(ring->mutex);
    u32 used = ring->writeCount - ring->readCount;
    if (used < MIDIRING_ENTRY_HEADER) {
        // Only whole entries are ever written, so this is an empty ring.
        ring->readCount = ring->writeCount;
        Mutex_Unlock(ring->mutex);
        return 0;
    }
    u64 stamp = 0;
    u32 n = 0;
    Ring_Get(ring, ring->readCount, &stamp, 8);
    Ring_Get(ring, ring->readCount + 8, &n, 4);
    // A stored count larger than the bytes held is cut to them, so readCount never passes
    // writeCount.
    if (n > used - MIDIRING_ENTRY_HEADER) n = used - MIDIRING_ENTRY_HEADER;
    u32 copied = out ? (n < maximum ? n : maximum) : 0;
    if (copied) Ring_Get(ring, ring->readCount + 12, out, copied);
    // The read position moves over the whole entry even when out is null or maximum is smaller,
    // dropping the uncopied bytes.
    ring->readCount += n + MIDIRING_ENTRY_HEADER;
    Mutex_Unlock(ring->mutex);
    if (time) *time = stamp;
    return copied;
}

u32 MidiRing_Used(MIDIRING* ring)
{
    // The value is a snapshot; writers and readers may change it as soon as the lock is released.
    Mutex_Lock(ring->mutex);
    u32 used = ring->writeCount - ring->readCount;
    Mutex_Unlock(ring->mutex);
    return used;
}
