// The tracked allocator. Besides the block list the header forms, a registry
// of live blocks answers whether a pointer is live before its header is read:
// a freed or foreign pointer is refused without touching its memory (even
// when the heap has since handed the same address out again as a plain
// block). One mutex guards list, registry and counters, so worker threads may
// allocate too.
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <sys/mman.h>

#include "foundation/mem.h"

static_assert(sizeof(MEMBLOCK) % alignof(std::max_align_t) == 0, "blocks keep the C heap's alignment");

namespace {
// The set of live block headers: open addressing with linear probing over a
// power-of-two table; a deleted slot keeps a mark so probes go on past it.
// A node-based set costs a heap allocation and two cache misses per block,
// which dominated every tracked allocation. The table is mapped directly, not
// taken from the C heap, so that its growth does not move the heap's
// thresholds for ordinary blocks.
class LIVESET {
public:
    bool Contains(const MEMBLOCK* b) const
    {
        if (!slots) return false;
        for (size_t i = Hash(b) & mask;; i = (i + 1) & mask) {
            if (slots[i] == b) return true;
            if (!slots[i]) return false;
        }
    }
    // False when the table cannot grow.
    bool Insert(const MEMBLOCK* b)
    {
        if ((used + 1) * 4 > (mask + 1) * 3 && !Grow()) return false;
        size_t i = Hash(b) & mask;
        while (slots[i] && slots[i] != Deleted()) i = (i + 1) & mask;
        if (!slots[i]) used++;
        slots[i] = b;
        count++;
        return true;
    }
    void Erase(const MEMBLOCK* b)
    {
        if (!slots) return;
        for (size_t i = Hash(b) & mask; slots[i]; i = (i + 1) & mask) {
            if (slots[i] == b) {
                slots[i] = Deleted();
                count--;
                return;
            }
        }
    }

private:
    static const MEMBLOCK* Deleted() { return reinterpret_cast<const MEMBLOCK*>(uintptr_t(1)); }
    // Blocks allocated one after another lie close together, and so do
    // their slots: the address itself (in 16-byte units) keeps the probes of
    // a burst of allocations or frees within a few cache lines. The high bits
    // are folded in so that regions a table size apart do not pile up.
    static size_t Hash(const MEMBLOCK* b)
    {
        u64 x = u64(reinterpret_cast<uintptr_t>(b)) >> 4;
        return size_t(x ^ (x >> 24) ^ (x >> 40));
    }
    // Rebuilds into a table sized for twice the live count, dropping the
    // deleted marks.
    bool Grow()
    {
        size_t size = 4096;
        while (size < (count + 1) * 2) size *= 2;
        void* m = mmap(nullptr, size * sizeof(*slots), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (m == MAP_FAILED) return false;
        const MEMBLOCK** fresh = static_cast<const MEMBLOCK**>(m);
        for (size_t i = 0; slots && i <= mask; i++) {
            const MEMBLOCK* b = slots[i];
            if (!b || b == Deleted()) continue;
            size_t j = Hash(b) & (size - 1);
            while (fresh[j]) j = (j + 1) & (size - 1);
            fresh[j] = b;
        }
        if (slots) munmap(slots, (mask + 1) * sizeof(*slots));
        slots = fresh;
        mask = size - 1;
        used = count;
        return true;
    }

    const MEMBLOCK** slots = nullptr;
    size_t mask = 0;
    size_t used = 0;  // live and deleted slots
    size_t count = 0; // live slots
};

struct MEMSTATE {
    std::mutex lock;
    LIVESET live;
    u32 count = 0; // the block list: count, first, last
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
    if (!s.live.Contains(b)) return nullptr;
    if (b->guard != MEM_GUARD || b->tag != tag) return nullptr;
    return b;
}
} // namespace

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
    if (!s.live.Insert(b)) {
        std::free(b);
        return nullptr;
    }
    b->owner = &s;
    b->prev = s.last;
    if (s.last)
        s.last->next = b;
    else
        s.first = b;
    s.last = b;
    s.count++;
    s.stats.blocks++;
    s.stats.bytes += u32(size);
    return b + 1;
}

void* Mem_Alloc(i32 size, u32 tag) { return Mem_AllocDebug(size, tag, nullptr, 0); }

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
        s.live.Erase(b);
        s.stats.blocks--;
        s.stats.bytes -= b->size;
        if (b->prev)
            b->prev->next = b->next;
        else
            s.first = b->next;
        if (b->next)
            b->next->prev = b->prev;
        else
            s.last = b->prev;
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
