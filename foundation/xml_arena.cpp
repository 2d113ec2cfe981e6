// The memory of one document's tags and attributes: chunks taken from the
// tracked allocator (tag 0) and carved in order, with a free list per size
// class so that a reader that deletes tags as it goes reuses their room. All
// chunks go back at once when the document goes.
#include <cstdint>
#include <new>

#include "foundation/mem.h"
#include "foundation/xml.h"
#include "foundation/xml_local.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define XML_POISON(p, n)   ASAN_POISON_MEMORY_REGION(p, n)
#define XML_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define XML_POISON(p, n)   ((void)(p), (void)(n))
#define XML_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace {
// In front of every object: the arena it came from (null for a heap block of
// its own) and its size class.
struct OBJECT_HEADER {
    XML_ARENA* arena;
    u32 sizeClass;
    u32 spare;
};
static_assert(sizeof(OBJECT_HEADER) == 16);

struct CHUNK {
    CHUNK* next;
    size_t size; // bytes after this header
};
static_assert(sizeof(CHUNK) == 16);

struct FREE_OBJECT {
    FREE_OBJECT* next;
};

constexpr size_t GRAIN = 16;
// Objects of up to this many bytes (header included) are carved from chunks;
// larger ones (long values) are heap blocks of their own.
constexpr size_t LARGEST = 1024;
constexpr u32 CLASSES = LARGEST / GRAIN;
constexpr size_t FIRST_CHUNK = 16384;
constexpr size_t LAST_CHUNK = size_t(1) << 20;
} // namespace

struct XML_ARENA {
    CHUNK* chunks = nullptr;
    char* cursor = nullptr;
    char* end = nullptr;
    size_t nextChunk = FIRST_CHUNK;
    FREE_OBJECT* free[CLASSES] = {};
};

namespace {
void* Place(char* block, XML_ARENA* arena, u32 sizeClass)
{
    OBJECT_HEADER* h = reinterpret_cast<OBJECT_HEADER*>(block);
    h->arena = arena;
    h->sizeClass = sizeClass;
    h->spare = 0;
    return block + sizeof(OBJECT_HEADER);
}

XML_ARENA* ArenaOf(XML_DOCUMENT* document)
{
    if (!document->arena) {
        void* block = Mem_Alloc(i32(sizeof(XML_ARENA)), 0);
        if (!block) return nullptr;
        document->arena = new (block) XML_ARENA;
    }
    return document->arena;
}

bool NewChunk(XML_ARENA* a, size_t need)
{
    size_t size = a->nextChunk > need ? a->nextChunk : need;
    void* block = Mem_Alloc(i32(sizeof(CHUNK) + size), 0);
    if (!block) return false;
    CHUNK* c = static_cast<CHUNK*>(block);
    c->next = a->chunks;
    c->size = size;
    a->chunks = c;
    a->cursor = reinterpret_cast<char*>(c + 1);
    a->end = a->cursor + size;
    XML_POISON(a->cursor, size);
    if (a->nextChunk < LAST_CHUNK) a->nextChunk *= 2;
    return true;
}
} // namespace

void* XmlArena_Alloc(XML_DOCUMENT* document, size_t size)
{
    size_t total = sizeof(OBJECT_HEADER) + ((size + GRAIN - 1) & ~(GRAIN - 1));
    if (total < size || total > size_t(INT32_MAX)) return nullptr;
    if (!document || total > LARGEST) {
        void* block = Mem_Alloc(i32(total), 0);
        return block ? Place(static_cast<char*>(block), nullptr, 0) : nullptr;
    }
    XML_ARENA* a = ArenaOf(document);
    if (!a) return nullptr;
    u32 sizeClass = u32(total / GRAIN - 1);
    if (FREE_OBJECT* f = a->free[sizeClass]) {
        XML_UNPOISON(f, total);
        a->free[sizeClass] = f->next;
        return Place(reinterpret_cast<char*>(f), a, sizeClass);
    }
    if (size_t(a->end - a->cursor) < total && !NewChunk(a, total)) return nullptr;
    char* block = a->cursor;
    a->cursor += total;
    XML_UNPOISON(block, total);
    return Place(block, a, sizeClass);
}

void XmlArena_Free(void* p)
{
    if (!p) return;
    char* block = static_cast<char*>(p) - sizeof(OBJECT_HEADER);
    OBJECT_HEADER* h = reinterpret_cast<OBJECT_HEADER*>(block);
    XML_ARENA* a = h->arena;
    if (!a) {
        Mem_Free(block, 0);
        return;
    }
    u32 sizeClass = h->sizeClass;
    FREE_OBJECT* f = reinterpret_cast<FREE_OBJECT*>(block);
    f->next = a->free[sizeClass];
    a->free[sizeClass] = f;
    XML_POISON(f, (sizeClass + 1) * GRAIN);
}

void XmlArena_Release(XML_DOCUMENT* document)
{
    XML_ARENA* a = document->arena;
    if (!a) return;
    document->arena = nullptr;
    while (CHUNK* c = a->chunks) {
        a->chunks = c->next;
        XML_UNPOISON(c + 1, c->size);
        Mem_Free(c, 0);
    }
    a->~XML_ARENA();
    Mem_Free(a, 0);
}
