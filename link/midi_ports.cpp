// The in-process MIDI ports of the MIDI port handler.
#include "link/midi_ports.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <string>

#include "foundation/clock.h"
#include "foundation/error.h"
#include "foundation/mem.h"
#include "foundation/thread.h"

MIDI Midi_Ports;

namespace {

// Locks the handler for one scope.
struct HELD {
    // Unlocked by the destructor, so every return path of the scope releases it.
    MUTEX* mutex;
    explicit HELD(MUTEX* m) : mutex(m) { Mutex_Lock(mutex); }
    ~HELD() { Mutex_Unlock(mutex); }
};

MIDIPORT* Port_New(u32 type, u32 kind, const char* name)
{
    // The record is constructed in place in a tracked block, tag 0. Every field is set before the
    // ring is initialised.
    void* block = Mem_Alloc(i32(sizeof(MIDIPORT)), 0);
    if (!block) return nullptr;
    MIDIPORT* port = new (block) MIDIPORT();
    port->type = type;
    port->endpoint = 0;
    port->kind = kind;
    port->linked = nullptr;
    port->open = 0;
    port->busy = 0;
    port->name.Assign(name ? name : "");
    port->callback = nullptr;
    port->context = nullptr;
    MidiRing_Init(&port->ring);
    return port;
}

void Port_Free(MIDIPORT* port)
{
    // Undoes Port_New in reverse order: ring, destructor, then the block with the same tag.
    MidiRing_Destroy(&port->ring);
    port->~MIDIPORT();
    Mem_Free(port, 0);
}

MIDIPORT* Port_Find(MIDIPORTLIST* list, const char* name)
{
    // Linear search in list order. With duplicate names the earliest created port wins.
    for (MIDIPORT* p = list->first; p; p = p->next)
        if (p->name.Compare(name) == 0) return p;
    return nullptr;
}

MIDIPORT* Port_At(MIDIPORTLIST* list, u32 index)
{
    MIDIPORT* p = list->first;
    // Walks index links forward and returns null when the list is shorter.
    for (; p && index; index--) p = p->next;
    return p;
}

// The index of the table endpoint of the direction with that display name,
// or -1; the caller holds the table.
int Table_Find(u32 direction, const char* name, MIDIENDPOINT* found)
{
    char display[256];
    // Stops at the first index the client cannot supply. found is left holding the endpoint that
    // matched.
    for (int i = 0; MidiClient_Endpoint(int(direction), i, found); i++)
        if (Midi_EndpointDisplayName(*found, display, sizeof display) && strcmp(display, name) == 0) return i;
    return -1;
}

} // namespace

MIDI::MIDI() : lock(Mutex_Create()), nameBuffer() {}

bool MIDI::LockPorts(u32 direction, u32* count)
{
    if (direction > 1) return false;
    // The table lock is taken before the handler lock here and in every other method that takes
    // both. UnlockPorts releases them in reverse.
    MidiClient_LockTable(int(direction));
    Mutex_Lock(lock);
    if (count)
        *count = u32(MidiClient_EndpointCount(int(direction))) + ownVirtual[1 - direction].count +
                 inProcess[direction].count;
    return true;
}

const char* MIDI::GetPortName(u32 direction, u32 index)
{
    if (direction > 1) return nullptr;
    MidiClient_LockTable(int(direction));
    HELD held(lock);
    // Indexes are split in listing order. With 3 endpoints and 2 own virtual ports, index 4 is own
    // port 1, and index 5 is in-process port 0.
    u32 endpoints = u32(MidiClient_EndpointCount(int(direction)));
    const char* result = nullptr;
    MIDIENDPOINT endpoint;
    if (index < endpoints) {
        if (MidiClient_Endpoint(int(direction), int(index), &endpoint) &&
            Midi_EndpointDisplayName(endpoint, nameBuffer, sizeof nameBuffer))
            result = nameBuffer;
    } else if (index - endpoints < ownVirtual[1 - direction].count) {
        // Returns the port's own name text rather than nameBuffer. It stays valid while the port
        // exists.
        result = Port_At(&ownVirtual[1 - direction], index - endpoints)->name.text;
    } else {
        MIDIPORT* p = Port_At(&inProcess[direction], index - endpoints - ownVirtual[1 - direction].count);
        result = p ? p->name.text : nullptr;
    }
    // Takes the table lock a second time within the LockPorts pair and releases only this one. The
    // handler lock is recursive, so HELD nests the same way.
    MidiClient_UnlockTable(int(direction));
    return result;
}

void MIDI::UnlockPorts(u32 direction)
{
    if (direction > 1) return;
    Mutex_Unlock(lock);
    MidiClient_UnlockTable(int(direction));
}

void* MIDI::OpenPort(u32 direction, const char* name)
{
    if (direction > 1 || !name || !name[0]) return nullptr;
    MidiClient_LockTable(int(direction));
    HELD held(lock);
    MIDIENDPOINT endpoint;
    // Computer endpoints are matched first, so a computer endpoint hides an own or in-process port
    // of the same display name.
    bool computer = Table_Find(direction, name, &endpoint) >= 0;
    MidiClient_UnlockTable(int(direction));
    MIDIPORT* handle = nullptr;
    if (computer) {
        handle = Port_New(direction == 0 ? MIDIPORT_HANDLE_SOURCE : MIDIPORT_HANDLE_DEST, direction, nullptr);
        if (!handle) return nullptr;
        handle->endpoint = endpoint.address;
        if (direction == 0) {
            // One routing per source serves every handle on it.
            bool routed = false;
            // The scan runs before the new handle is appended, so it counts only earlier handles
            // on this source.
            for (MIDIPORT* h = handles.first; h; h = h->next)
                if (h->type == MIDIPORT_HANDLE_SOURCE && h->endpoint == endpoint.address) routed = true;
            if (!routed && !MidiClient_ConnectFrom(endpoint.address)) {
                // A refused routing frees the new handle, so nothing is listed.
                Port_Free(handle);
                return nullptr;
            }
        }
        List_Append(&handles, handle);
        return handle;
    }
    u32 type = direction == 0 ? MIDIPORT_HANDLE_OWN_DEST : MIDIPORT_HANDLE_OWN_SOURCE;
    // Direction 0 searches own destinations (ownVirtual[1]); direction 1 searches own sources
    // (ownVirtual[0]).
    MIDIPORT* port = Port_Find(&ownVirtual[1 - direction], name);
    if (!port) {
        type = direction == 0 ? MIDIPORT_HANDLE_IN_SOURCE : MIDIPORT_HANDLE_IN_DEST;
        port = Port_Find(&inProcess[direction], name);
    }
    if (!port) return nullptr;
    handle = Port_New(type, direction, nullptr);
    if (!handle) return nullptr;
    handle->linked = port;
    // Marks the port open, which ReadOwn requires before it stores messages for an own
    // destination.
    port->open = 1;
    List_Append(&handles, handle);
    return handle;
}

void* MIDI::CreatePort(u32 kind, const char* name, PORT_CALLBACK callback, void* context, int isVirtual)
{
    if (kind > 1) {
        Sys_SetLastError("Invalid Argument");
        return nullptr;
    }
    if (isVirtual) return CreateVirtual(kind, name);
    MIDIPORT* port = Port_New(MIDIPORT_IN_PROCESS, kind, name);
    if (!port) return nullptr;
    // A kind-0 in-process port keeps no callback, so WritePort stores its data in the ring.
    if (kind == 1) {
        port->callback = callback;
        port->context = context;
    }
    HELD held(lock);
    List_Append(&inProcess[kind], port);
    return port;
}

void* MIDI::CreateVirtual(u32 kind, const char* name)
{
    u32 address = 0;
    std::string error;
    if (!MidiClient_CreatePort(kind, name ? name : "", &address, &error)) {
        Sys_SetLastError("%s", error.c_str());
        return nullptr;
    }
    MIDIPORT* port = Port_New(kind == 0 ? MIDIPORT_OWN_SOURCE : MIDIPORT_OWN_DESTINATION, kind, name);
    if (!port) {
        // The backend endpoint is deleted when the record cannot be allocated, so no endpoint is
        // left without a record.
        MidiClient_DeletePort(address);
        return nullptr;
    }
    port->endpoint = address;
    if (kind == 0) {
        port->callback = Midi_SendProc;
        port->context = reinterpret_cast<void*>(uintptr_t(address));
    }
    HELD held(lock);
    List_Append(&ownVirtual[kind], port);
    return port;
}

void MIDI::DeletePort(void* port) {}

int MIDI::ClosePort(void* handle)
{
    MIDIPORT* port = static_cast<MIDIPORT*>(handle);
    if (!port) return 0;
    Mutex_Lock(lock);
    // Removes the record from whichever list holds it, so the scans below do not see it.
    List_Remove(port);
    if (port->linked) {
        // Another handle may still use the port.
        MIDIPORT* target = port->linked;
        // The open flag is recomputed from the handles still listed after the removal.
        target->open = 0;
        for (MIDIPORT* h = handles.first; h; h = h->next)
            if (h->linked == target) target->open = 1;
    }
    if (port->type == MIDIPORT_HANDLE_SOURCE) {
        bool shared = false;
        for (MIDIPORT* h = handles.first; h; h = h->next)
            if (h->type == MIDIPORT_HANDLE_SOURCE && h->endpoint == port->endpoint) shared = true;
        // The routing is dropped only with the last handle on that source, matching OpenPort's
        // single routing.
        if (!shared) MidiClient_DisconnectFrom(port->endpoint);
    }
    if (port->type == MIDIPORT_OWN_SOURCE || port->type == MIDIPORT_OWN_DESTINATION)
        MidiClient_DeletePort(port->endpoint);
    if (port->type == MIDIPORT_IN_PROCESS || port->type == MIDIPORT_OWN_SOURCE ||
        port->type == MIDIPORT_OWN_DESTINATION) {
        for (MIDIPORT* h = handles.first; h; h = h->next)
            if (h->linked == port) h->linked = nullptr;
        // No callback starts now; wait for those under way.
        while (port->busy) {
            // The lock is released while sleeping so that writers can take it to decrement busy.
            Mutex_Unlock(lock);
            Thread_Sleep(1);
            Mutex_Lock(lock);
        }
    }
    Mutex_Unlock(lock);
    Port_Free(port);
    return 1;
}

int MIDI::WritePort(void* handle, const u8* bytes, u32 count, u64 time)
{
    MIDIPORT* port = static_cast<MIDIPORT*>(handle);
    if (!port) return 0;
    if (port->type == MIDIPORT_HANDLE_DEST) return MidiClient_SendTo(port->endpoint, bytes, count, time) ? 1 : 0;
    if (port->type == MIDIPORT_HANDLE_IN_DEST || port->type == MIDIPORT_HANDLE_OWN_SOURCE) {
        Mutex_Lock(lock);
        MIDIPORT* target = port->linked;
        if (!target || !target->callback) {
            Mutex_Unlock(lock);
            return 0;
        }
        PORT_CALLBACK callback = target->callback;
        void* context = target->context;
        // busy is raised under the lock and the callback runs outside it. A callback may then take
        // long or take the lock, and ClosePort waits on busy before freeing the port.
        target->busy++;
        Mutex_Unlock(lock);
        callback(port, context, bytes, count, time, target);
        Mutex_Lock(lock);
        target->busy--;
        Mutex_Unlock(lock);
        return 1;
    }
    if (port->type != MIDIPORT_IN_PROCESS && port->type != MIDIPORT_OWN_SOURCE &&
        port->type != MIDIPORT_OWN_DESTINATION)
        return 0;
    if (port->callback) {
        port->callback(port, port->context, bytes, count, time, port);
        return 1;
    }
    // A time of 0 is stamped with the current time. A full ring makes this 0.
    return MidiRing_Write(&port->ring, bytes, count, time ? time : Time_Microseconds(), 0) ? 1 : 0;
}

void MIDI::FreeAtExit()
{
    HELD held(lock);
    // Links are cleared before the ports are freed, so no listed handle points at freed memory.
    for (MIDIPORT* h = handles.first; h; h = h->next) h->linked = nullptr;
    for (MIDIPORTLIST* list : {&inProcess[0], &inProcess[1], &ownVirtual[0], &ownVirtual[1]})
        while (MIDIPORT* p = list->first) {
            List_Remove(p);
            Port_Free(p);
        }
    // Handles are only taken off the list and never freed.
    List_DetachAll(&handles);
}

void MIDI::WriteEntries(void* handle, const u8* entries, u32 length)
{
    MIDIPORT* port = static_cast<MIDIPORT*>(handle);
    if (!port || !entries) return;
    bool created = port->type == MIDIPORT_IN_PROCESS || port->type == MIDIPORT_OWN_SOURCE ||
                   port->type == MIDIPORT_OWN_DESTINATION;
    if (created && !port->callback) {
        // Takes the packed buffer whole and stamped with the current time. Per-entry times are
        // read only in the loop below.
        MidiRing_WriteEntries(&port->ring, entries, length, Time_Microseconds());
        return;
    }
    // Each entry is a header holding an 8-byte time and a 4-byte count, followed by count bytes.
    for (u32 at = 0; at + MIDIRING_ENTRY_HEADER <= length;) {
        u64 time;
        u32 n;
        std::memcpy(&time, entries + at, 8);
        std::memcpy(&n, entries + at + 8, 4);
        // A count larger than what remains stops the loop, so a truncated last entry is never read
        // past the buffer. The subtraction cannot underflow because the loop condition guarantees
        // a whole header.
        if (u64(n) > length - at - MIDIRING_ENTRY_HEADER) break;
        WritePort(handle, entries + at + MIDIRING_ENTRY_HEADER, n, time);
        at += MIDIRING_ENTRY_HEADER + n;
    }
}

u32 MIDI::ReadPort(void* handle, u8* bytes, u32 maximum, u64* time)
{
    MIDIPORT* port = static_cast<MIDIPORT*>(handle);
    if (!port) return 0;
    // A type-5 handle reads its own ring, which ReadInput fills.
    if (port->type == MIDIPORT_HANDLE_SOURCE) return MidiRing_Read(&port->ring, bytes, maximum, time);
    if (port->type != MIDIPORT_HANDLE_IN_SOURCE && port->type != MIDIPORT_HANDLE_OWN_DEST) return 0;
    HELD held(lock);
    // Read under the lock because ClosePort may clear linked and free the port meanwhile.
    return port->linked ? MidiRing_Read(&port->linked->ring, bytes, maximum, time) : 0;
}

void MIDI::ReadOwn(u32 destination, const u8* bytes, u32 count, u64 time)
{
    HELD held(lock);
    for (MIDIPORT* p = ownVirtual[1].first; p; p = p->next)
        if (p->endpoint == destination && p->open) MidiRing_Write(&p->ring, bytes, count, time, 1);
}

void MIDI::ReadInput(const u8* bytes, u32 count, u64 time, u32 source)
{
    HELD held(lock);
    for (MIDIPORT* h = handles.first; h; h = h->next)
        if (h->type == MIDIPORT_HANDLE_SOURCE && h->endpoint == source) MidiRing_Write(&h->ring, bytes, count, time, 1);
}

bool MIDI::HasPort(u32 kind, const char* name)
{
    if (kind > 1 || !name) return false;
    HELD held(lock);
    // Only in-process ports are searched, not own virtual ones.
    return Port_Find(&inProcess[kind], name) != nullptr;
}
