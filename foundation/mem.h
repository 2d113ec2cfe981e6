// Tracked allocator: heap blocks that carry a size, a four-character tag and a
// guard word, so that a handle can be checked for being a live object of the
// expected kind before it is touched. Also thin wrappers of the C allocator.
#pragma once

#include <cstddef>

#include "foundation/base.h"

// The header in front of every tracked block; the caller's pointer is the
// address right after it. Its first three fields are the links of the global
// block list (new blocks are appended at the end).
struct MEMBLOCK {
    void* owner;      // the global block list while live, null otherwise
    MEMBLOCK* prev;   // previous live block
    MEMBLOCK* next;   // next live block
    u32 size;         // bytes requested
    u32 tag;          // four-character code, 0 for untagged blocks
    const char* file; // source file given to Mem_AllocDebug, else null
    u32 line;         // source line given to Mem_AllocDebug, else 0
    u32 guard;        // MEM_GUARD while live
};

constexpr u32 MEM_GUARD = 0xCDCDBEEFu;

// Statistics of the tracked allocator. Only the live-block count and the sum
// of their sizes are maintained (the sum wraps); the other fields stay 0.
struct MEMSTATS {
    u32 blocks; // live blocks
    u32 bytes;  // sum of their requested sizes, wrapping
    u32 reserved[6];
};

// Allocates size bytes (contents not cleared) tagged with tag. Null for a
// negative size or when the heap refuses; nothing is counted then.
void* Mem_Alloc(i32 size, u32 tag);
// Mem_Alloc that also records the allocating source file and line.
void* Mem_AllocDebug(i32 size, u32 tag, const char* file, u32 line);
// Frees p when it is a live tracked block with this tag; anything else (null,
// a freed or foreign pointer, another tag) is ignored. Returns 0.
int Mem_Free(void* p, u32 tag);
// The requested size of a live tracked block with this tag, else 0.
u32 Mem_GetSize(const void* p, u32 tag);
// True when p is a live tracked block with this tag.
bool Mem_IsTagged(const void* p, u32 tag);
// Copies the statistics to out (when not null); returns the live record.
// Read the live record only from the thread that owns the allocations: use
// the copy elsewhere.
const MEMSTATS* Mem_GetStats(MEMSTATS* out);

// Fills n bytes with the byte value; nothing for a null destination or n = 0.
void Mem_Set(void* dst, int value, u32 n);

// Plain C allocator and memory wrappers.
void* Sys_Malloc(size_t n);
void* Sys_Calloc(size_t count, size_t size);
void Sys_Free(void* p);
void* Sys_Memset(void* dst, int value, size_t n);
void* Sys_Memcpy(void* dst, const void* src, size_t n);

// Copies n bytes, overlap allowed; nothing when the areas are the same, either
// pointer is null or n is 0.
void Mac_MemMove(void* dst, const void* src, size_t n);
// memcmp, but 0 when either pointer is null or n is 0.
int Mac_MemCompare(const void* a, const void* b, size_t n);
