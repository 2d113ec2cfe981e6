// The registry of named handles.
#include <cstdlib>

#include "foundation/device.h"
#include "foundation/list.h"
#include "foundation/mem.h"

DEVICE_LIST Device_List;

void* DEVICE::operator new(size_t size) noexcept { return Mem_Alloc(i32(size), 0); }

void DEVICE::operator delete(void* p) { Mem_Free(p, 0); }

static void DeleteAllDevices() { BsTree_DeleteAll(&Device_List); }

void DeviceList_Add(const char* name, u64 handle)
{
    // The static initializer runs only on the first add, so DeleteAllDevices is registered once
    // and empties the registry at exit.
    static bool exitHandler = std::atexit(DeleteAllDevices) == 0;
    (void)exitHandler;
    if (BsTree_FindName(&Device_List, name)) return;
    DEVICE* d = new DEVICE;
    if (!d) return;
    d->Assign(name);
    d->handle = handle;
    // A failed insert frees the new node so it does not leak; a name that is already there was
    // turned away by the lookup above.
    if (!BsTree_Insert(&Device_List, d, false)) delete d;
}

void DeviceList_Remove(const char* name) { delete BsTree_FindName(&Device_List, name); }

u64 DeviceList_Find(const char* name)
{
    DEVICE* d = BsTree_FindName(&Device_List, name);
    // 0 also means absent, so a handle stored as 0 looks the same as a missing name.
    return d ? d->handle : 0;
}
