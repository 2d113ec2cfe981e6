// Plain keyboard/mouse ports: a byte ring for one writer and one reader.
#include "link/kbmouse_ports.h"
#include "link/port_wake.h"

#include <cstring>
#include <new>

#include "foundation/error.h"
#include "foundation/mem.h"
#include "link/kbmouse_poster.h"

KBMOUSE KbMouse_Ports;

static KBMOUSEPORT* KbMouse_Find(KBMOUSEPORTLIST* list, const char* name)
{
    for (KBMOUSEPORT* p = list->first; p; p = p->next)
        if (p->name.Compare(name) == 0) return p;
    return nullptr;
}

bool KBMOUSE::LockPorts(u32 kind, u32* count)
{
    if (kind > 1) return false;
    if (count) *count = plain[kind].count + virtualPorts[kind].count;
    return true;
}

const char* KBMOUSE::GetPortName(u32 kind, u32 index)
{
    if (kind > 1) return nullptr;
    KBMOUSEPORT* p = plain[kind].first;
    for (; p && index; index--) p = p->next;
    if (!p) {
        p = virtualPorts[kind].first;
        for (; p && index; index--) p = p->next;
    }
    if (!p) return nullptr;
    std::strncpy(nameBuffer, p->name.text, sizeof nameBuffer - 1);
    nameBuffer[sizeof nameBuffer - 1] = 0;
    return nameBuffer;
}

void KBMOUSE::UnlockPorts(u32 kind) {}

void* KBMOUSE::OpenPort(u32 kind, const char* name)
{
    if (kind > 1 || !name || !name[0]) return nullptr;
    KBMOUSEPORT* port = KbMouse_Find(&plain[kind], name);
    return port ? port : KbMouse_Find(&virtualPorts[kind], name);
}

void* KBMOUSE::CreatePort(u32 kind, const char* name, PORT_CALLBACK callback, void* context, int isVirtual)
{
    if (kind > 1) {
        Sys_SetLastError("Invalid Argument");
        return nullptr;
    }
    // A virtual port's writes go to the event poster.
    if (isVirtual && !KbMouse_StartPoster()) return nullptr;
    void* block = Mem_Alloc(i32(sizeof(KBMOUSEPORT) + KBMOUSE_RING_CAPACITY), 0);
    if (!block) {
        if (isVirtual) KbMouse_StopPoster();
        return nullptr;
    }
    KBMOUSEPORT* port = new (block) KBMOUSEPORT();
    port->callback = isVirtual ? KbMouse_PostEvents : nullptr;
    port->context = nullptr;
    port->name.Assign(name ? name : "");
    port->ring = reinterpret_cast<u8*>(port + 1);
    port->capacity = KBMOUSE_RING_CAPACITY;
    port->writeCount.store(0);
    port->readCount.store(0);
    List_Append(isVirtual ? &virtualPorts[kind] : &plain[kind], port);
    return port;
}

void KBMOUSE::DeletePort(void* handle)
{
    KBMOUSEPORT* port = static_cast<KBMOUSEPORT*>(handle);
    if (!port) return;
    List_Remove(port);
    if (port->callback == KbMouse_PostEvents) KbMouse_StopPoster();
    port->~KBMOUSEPORT();
    Mem_Free(port, 0);
}

void KBMOUSE::FreeAtExit()
{
    for (KBMOUSEPORTLIST* list : {&plain[0], &plain[1], &virtualPorts[0], &virtualPorts[1]})
        while (KBMOUSEPORT* p = list->first) {
            List_Remove(p);
            p->~KBMOUSEPORT();
            Mem_Free(p, 0);
        }
}

int KBMOUSE::ClosePort(void* handle) { return handle ? 1 : 0; }

int KBMOUSE::WritePort(void* handle, const u8* bytes, u32 count, u64 time)
{
    KBMOUSEPORT* port = static_cast<KBMOUSEPORT*>(handle);
    if (!port) return 0;
    if (port->callback) {
        port->callback(port, port->context, bytes, count, time, port);
        return 1;
    }
    if (count == 0) return 1;
    if (!bytes) return 0;
    u32 write = port->writeCount.load(std::memory_order_relaxed);
    u32 used = write - port->readCount.load(std::memory_order_acquire);
    // In 64 bits: a count near 2^32 must not wrap into a small one.
    if (u64(count) + used >= port->capacity) return 0;
    u32 at = write % port->capacity;
    u32 first = port->capacity - at < count ? port->capacity - at : count;
    std::memcpy(port->ring + at, bytes, first);
    std::memcpy(port->ring, bytes + first, count - first);
    port->writeCount.store(write + count, std::memory_order_release);
    PortWake_Signal();
    return 1;
}

u32 KBMOUSE::ReadPort(void* handle, u8* bytes, u32 maximum, u64* time)
{
    KBMOUSEPORT* port = static_cast<KBMOUSEPORT*>(handle);
    if (time) *time = 0;
    if (!port || port->callback || !bytes) return 0;
    u32 read = port->readCount.load(std::memory_order_relaxed);
    u32 used = port->writeCount.load(std::memory_order_acquire) - read;
    u32 n = used < maximum ? used : maximum;
    u32 at = read % port->capacity;
    u32 first = port->capacity - at < n ? port->capacity - at : n;
    std::memcpy(bytes, port->ring + at, first);
    std::memcpy(bytes + first, port->ring, n - first);
    port->readCount.store(read + n, std::memory_order_release);
    return n;
}

bool KBMOUSE::HasPort(u32 kind, const char* name) { return false; }

u32 KbMouse_RecordSize(u32 type)
{
    static const u32 sizes[] = {12, 8, 8, 12, 12, 12, 8, 4};
    return type <= KBMOUSE_PAUSE ? sizes[type] : 4;
}
