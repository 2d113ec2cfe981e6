// The in-process MIDI ports of the MIDI port handler.
#include "link/midi_ports.h"

#include <new>

#include "foundation/clock.h"
#include "foundation/error.h"
#include "foundation/mem.h"
#include "foundation/thread.h"

MIDI Midi_Ports;

namespace {

// Locks the handler for one scope.
struct HELD {
    MUTEX* mutex;
    explicit HELD(MUTEX* m) : mutex(m) { Mutex_Lock(mutex); }
    ~HELD() { Mutex_Unlock(mutex); }
};

MIDIPORT* Port_New(u32 type, u32 kind, const char* name)
{
    void* block = Mem_Alloc(i32(sizeof(MIDIPORT)), 0);
    if (!block) return nullptr;
    MIDIPORT* port = new (block) MIDIPORT();
    port->type = type;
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
    MidiRing_Destroy(&port->ring);
    port->~MIDIPORT();
    Mem_Free(port, 0);
}

MIDIPORT* Port_Find(MIDIPORTLIST* list, const char* name)
{
    for (MIDIPORT* p = list->first; p; p = p->next)
        if (p->name.Compare(name) == 0) return p;
    return nullptr;
}

} // namespace

MIDI::MIDI() : lock(Mutex_Create()) {}

bool MIDI::LockPorts(u32 direction, u32* count)
{
    if (direction > 1) return false;
    Mutex_Lock(lock);
    if (count) *count = inProcess[direction].count;
    return true;
}

const char* MIDI::GetPortName(u32 direction, u32 index)
{
    if (direction > 1) return nullptr;
    HELD held(lock);
    MIDIPORT* p = inProcess[direction].first;
    for (; p && index; index--) p = p->next;
    return p ? p->name.text : nullptr;
}

void MIDI::UnlockPorts(u32 direction)
{
    if (direction <= 1) Mutex_Unlock(lock);
}

void* MIDI::OpenPort(u32 direction, const char* name)
{
    if (direction > 1 || !name || !name[0]) return nullptr;
    HELD held(lock);
    MIDIPORT* port = Port_Find(&inProcess[direction], name);
    if (!port) return nullptr;
    MIDIPORT* handle =
        Port_New(direction == 0 ? MIDIPORT_HANDLE_IN_SOURCE : MIDIPORT_HANDLE_IN_DEST, direction, nullptr);
    if (!handle) return nullptr;
    handle->linked = port;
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
    if (isVirtual) {
        Sys_SetLastError("Virtual MIDI ports are not available");
        return nullptr;
    }
    MIDIPORT* port = Port_New(MIDIPORT_IN_PROCESS, kind, name);
    if (!port) return nullptr;
    if (kind == 1) {
        port->callback = callback;
        port->context = context;
    }
    HELD held(lock);
    List_Append(&inProcess[kind], port);
    return port;
}

void MIDI::DeletePort(void* port) {}

int MIDI::ClosePort(void* handle)
{
    MIDIPORT* port = static_cast<MIDIPORT*>(handle);
    if (!port) return 0;
    Mutex_Lock(lock);
    List_Remove(port);
    if (port->linked) {
        // Another handle may still use the port.
        MIDIPORT* target = port->linked;
        target->open = 0;
        for (MIDIPORT* h = handles.first; h; h = h->next)
            if (h->linked == target) target->open = 1;
    }
    if (port->type == MIDIPORT_IN_PROCESS) {
        for (MIDIPORT* h = handles.first; h; h = h->next)
            if (h->linked == port) h->linked = nullptr;
        // No callback starts now; wait for those under way.
        while (port->busy) {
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
    if (port->type == MIDIPORT_HANDLE_IN_DEST) {
        Mutex_Lock(lock);
        MIDIPORT* target = port->linked;
        if (!target || !target->callback) {
            Mutex_Unlock(lock);
            return 0;
        }
        PORT_CALLBACK callback = target->callback;
        void* context = target->context;
        target->busy++;
        Mutex_Unlock(lock);
        callback(port, context, bytes, count, time, target);
        Mutex_Lock(lock);
        target->busy--;
        Mutex_Unlock(lock);
        return 1;
    }
    if (port->type != MIDIPORT_IN_PROCESS) return 0;
    if (port->callback) {
        port->callback(port, port->context, bytes, count, time, port);
        return 1;
    }
    return MidiRing_Write(&port->ring, bytes, count, time ? time : Time_Microseconds(), 0) ? 1 : 0;
}

u32 MIDI::ReadPort(void* handle, u8* bytes, u32 maximum, u64* time)
{
    MIDIPORT* port = static_cast<MIDIPORT*>(handle);
    if (!port || port->type != MIDIPORT_HANDLE_IN_SOURCE) return 0;
    HELD held(lock);
    return port->linked ? MidiRing_Read(&port->linked->ring, bytes, maximum, time) : 0;
}

bool MIDI::HasPort(u32 kind, const char* name)
{
    if (kind > 1 || !name) return false;
    HELD held(lock);
    return Port_Find(&inProcess[kind], name) != nullptr;
}
