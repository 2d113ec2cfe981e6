// The device registry: named handles kept for the whole run.
#pragma once

#include "foundation/list.h"

struct DEVICE_LIST;

// A named handle; a tracked block with tag 0.
struct DEVICE : bs_cstring<32, DEVICE_LIST, DEVICE> {
    u64 handle = 0;

    static void* operator new(size_t size) noexcept; // null when the heap refuses
    static void operator delete(void* p);
};

struct DEVICE_LIST : bs_list<DEVICE_LIST, DEVICE> {};

// The global registry; emptied by BsTree_DeleteAll at exit.
extern DEVICE_LIST Device_List;

// Registers handle under name (cut to 31 characters); nothing when the name is
// there already.
void DeviceList_Add(const char* name, u64 handle);
// Deletes the device of that name, if any.
void DeviceList_Remove(const char* name);
// The handle stored under name, 0 when absent.
u64 DeviceList_Find(const char* name);
