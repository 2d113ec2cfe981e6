// The tracked allocator. Besides the block list the header forms, a registry
// of live blocks answers whether a pointer is live before its header is read:
// a freed or foreign pointer is refused without touching its memory (even
// when the heap has since handed the same address out again as a plain
// block). One mutex guards list, registry and counters, so worker threads may
// allocate too.
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <unordered_set>

#include "foundation/mem.h"

static_assert(sizeof(MEMBLOCK) % alignof(std::max_align_t) == 0, "blocks keep the C heap's alignment");

namespace {
struct MEMSTATE
{
    std::mutex lock;
    std::unordered_set<const MEMBLOCK*> live;
    u32 count = 0;  // the block list: count, first, last
    MEMBLOCK* first = nullptr;
    MEMBLOCK* last = nullptr;
    MEMSTATS stats = {};
};

// Never destroyed: blocks may be freed by exit handlers after static
// destructors have started.
MEMSTATE& State()
{
    static MEMSTATE* s = new MEMSTATE;
    return *s;
}

MEMBLOCK* Header(const void* p)
{
    return reinterpret_cast<MEMBLOCK*>(reinterpret_cast<uintptr_t>(p) - sizeof(MEMBLOCK));
}

// The live header of p with this tag, or null. Call with the lock held.
MEMBLOCK* Find(MEMSTATE& s, const void* p, u32 tag)
{
    if (!p || reinterpret_cast<uintptr_t>(p) < sizeof(MEMBLOCK)) return nullptr;
    MEMBLOCK* b = Header(p);
    if (!s.live.count(b)) return nullptr;
    if (b->guard != MEM_GUARD || b->tag != tag) return nullptr;
    return b;
}
}  // namespace

void* Mem_AllocDebug(i32 size, u32 tag, const char* file, u32 line)
{
    if (size < 0) return nullptr;
    if (size_t(size) > SIZE_MAX - sizeof(MEMBLOCK)) return nullptr;
    MEMBLOCK* b = static_cast<MEMBLOCK*>(std::malloc(sizeof(MEMBLOCK) + size_t(size)));
    if (!b) return nullptr;
    MEMSTATE& s = State();
    b->size = u32(size);
    b->tag = tag;
    b->file = file;
    b->line = line;
    b->guard = MEM_GUARD;
    b->next = nullptr;
    std::lock_guard<std::mutex> g(s.lock);
    try {
        s.live.insert(b);
    } catch (...) {
        std::free(b);
        return nullptr;
    }
    b->owner = &s;
    b->prev = s.last;
    if (s.last) s.last->next = b;
    else s.first = b;
    s.last = b;
    s.count++;
    s.stats.blocks++;
    s.stats.bytes += u32(size);
    return b + 1;
}

void* Mem_Alloc(i32 size, u32 tag)
{
    return Mem_AllocDebug(size, tag, nullptr, 0);
}

int Mem_Free(void* p, u32 tag)
{
    MEMSTATE& s = State();
    MEMBLOCK* b;
    {
        std::lock_guard<std::mutex> g(s.lock);
        b = Find(s, p, tag);
        if (!b) return 0;
        b->tag = 0;
        b->guard = 0;
        s.live.erase(b);
        s.stats.blocks--;
        s.stats.bytes -= b->size;
        if (b->prev) b->prev->next = b->next;
        else s.first = b->next;
        if (b->next) b->next->prev = b->prev;
        else s.last = b->prev;
        s.count--;
        b->owner = nullptr;
        b->prev = b->next = nullptr;
    }
    std::free(b);
    return 0;
}

u32 Mem_GetSize(const void* p, u32 tag)
{
    MEMSTATE& s = State();
    std::lock_guard<std::mutex> g(s.lock);
    MEMBLOCK* b = Find(s, p, tag);
    return b ? b->size : 0;
}

bool Mem_IsTagged(const void* p, u32 tag)
{
    MEMSTATE& s = State();
    std::lock_guard<std::mutex> g(s.lock);
    return Find(s, p, tag) != nullptr;
}

const MEMSTATS* Mem_GetStats(MEMSTATS* out)
{
    MEMSTATE& s = State();
    std::lock_guard<std::mutex> g(s.lock);
    if (out) *out = s.stats;
    return &s.stats;
}
