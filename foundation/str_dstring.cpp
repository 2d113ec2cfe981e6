// The growable string: a heap buffer that grows on overflow, at least
// doubling, and shrinks when it has more than three growth steps of slack and
// more slack than text.
#include <cstring>

#include "foundation/mem.h"
#include "foundation/str.h"

dstring::dstring() : growStep(0), heap(nullptr) { Allocate(256); }

dstring::dstring(u32 size) : growStep(0), heap(nullptr) { Allocate(size); }

dstring::dstring(const dstring& o) : growStep(0), heap(nullptr)
{
    Allocate(o.growStep);
    AssignString(&o);
}

dstring& dstring::operator=(const dstring& o)
{
    AssignString(&o);
    return *this;
}

dstring::~dstring()
{
    Sys_Free(heap);
    heap = nullptr;
    text = nullptr;
}

i32 dstring::Allocate(u32 size)
{
    if (size > 0x7FFFFFF0u) size = 0x7FFFFFF0u;
    u32 n = size ? (size + 3u) & ~3u : 4u;
    char* b = (char*)Sys_Malloc(n);
    growStep = n;
    heap = b;
    text = b;
    length = 0;
    capacity = b ? n : 0;
    if (b) std::memset(b, 0, 4);
    return 0;
}

bool dstring::CanGrow() const { return true; }

i32 dstring::Compact() { return Reserve((length + 3u) & ~3u, true); }

i32 dstring::Reserve(u32 size, bool keep)
{
    if (!text) return i32(length);
    if (size > 0x7FFFFFF0u - growStep) size = 0x7FFFFFF0u - growStep;
    u32 need = (size & ~3u) + 4;
    if (need < growStep) need = growStep;
    // Slack left by a doubling (at most the text's own size) is kept too.
    if (capacity == need || (capacity >= need && (u64(capacity - need) <= 3ull * growStep || capacity - need <= need)))
        return i32(length);
    // Growing at least doubles, so a text built by appends is copied a
    // logarithmic number of times, not once per step.
    u32 cap = need + growStep;
    if (need > capacity && capacity > cap / 2) cap = capacity > 0x3FFFFFF8u ? 0x7FFFFFF0u : capacity * 2;
    char* b = (char*)Sys_Malloc(cap);
    if (!b) return i32(length);
    u32 n = keep ? (length < cap - 1 ? length : cap - 1) : 0;
    if (n) std::memcpy(b, text, n);
    Sys_Free(heap);
    heap = b;
    text = b;
    capacity = cap;
    length = n;
    ZeroFill();
    return i32(length);
}
