// Thin wrappers of the C allocator and of memset/memcpy, and the own fill.
#include <cstdlib>
#include <cstring>

#include "foundation/mem.h"

void* Sys_Malloc(size_t n) { return std::malloc(n); }

void* Sys_Calloc(size_t count, size_t size) { return std::calloc(count, size); }

void Sys_Free(void* p)
{
    if (p) std::free(p);
}

// n = 0 returns at once: the C functions do not accept null even then.
void* Sys_Memset(void* dst, int value, size_t n)
{
    if (n) std::memset(dst, value, n);
    return dst;
}

void* Sys_Memcpy(void* dst, const void* src, size_t n)
{
    if (n) std::memcpy(dst, src, n);
    return dst;
}

// Aligns the destination to 4 bytes with at most one byte and one half-word
// store, then fills in 16-byte stores (four at a time while 64 or more bytes
// remain) and finishes with 4-, 2- and 1-byte stores. Never writes past n.
void Mem_Set(void* dst, int value, u32 n)
{
    if (!dst || !n) return;
    u8* d = static_cast<u8*>(dst);
    const u8 b = u8(value);
    const u16 h = u16(b * 0x0101u);
    const u32 w = b * 0x01010101u;
    const u32 q[4] = {w, w, w, w};
    if ((reinterpret_cast<uintptr_t>(d) & 1) && n >= 1) {
        *d++ = b;
        n--;
    }
    if ((reinterpret_cast<uintptr_t>(d) & 2) && n >= 2) {
        std::memcpy(d, &h, 2);
        d += 2;
        n -= 2;
    }
    while (n >= 64) {
        std::memcpy(d, q, 16);
        std::memcpy(d + 16, q, 16);
        std::memcpy(d + 32, q, 16);
        std::memcpy(d + 48, q, 16);
        d += 64;
        n -= 64;
    }
    while (n >= 16) {
        std::memcpy(d, q, 16);
        d += 16;
        n -= 16;
    }
    while (n >= 4) {
        std::memcpy(d, &w, 4);
        d += 4;
        n -= 4;
    }
    if (n >= 2) {
        std::memcpy(d, &h, 2);
        d += 2;
        n -= 2;
    }
    if (n) *d = b;
}

void Mac_MemMove(void* dst, const void* src, size_t n)
{
    if (dst == src || !dst || !src || !n) return;
    std::memmove(dst, src, n);
}

int Mac_MemCompare(const void* a, const void* b, size_t n)
{
    if (!a || !b || !n) return 0;
    return std::memcmp(a, b, n);
}
