// Helpers shared by the string and text modules (not part of their surface).
#pragma once

#include <charconv>
#include <cstdint>
#include <cstring>

#include "foundation/mem.h"
#include "foundation/str.h"

inline void* StrMem_Alloc(size_t n) { return Sys_Malloc(n); }
inline void StrMem_Free(void* p) { Sys_Free(p); }

inline bool Str_IsSeparatorChar(char c) { return c == '/' || c == ':' || c == '\\'; }
inline bool Str_IsBlankChar(char c) { return c == ' ' || c == '\t'; }
// Inline twins of the character classes for the scanning loops.
inline bool Str_IsDigitChar(char c) { return c >= '0' && c <= '9'; }
inline i32 Str_HexDigitValue(char c) // -1 for anything else
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Writes f as printf's "%.<precision>f" would in the "C" locale; returns the end
// (not terminated). out needs 64 bytes for precision up to 6.
inline char* Str_WriteFixed(char* out, float f, int precision)
{
    auto r = std::to_chars(out, out + 63, double(f), std::chars_format::fixed, precision);
    return r.ptr;
}

// A source text that may lie inside the buffer it is about to be written to:
// growing or emptying that buffer would free or overwrite it, so such a source
// is copied first. Outside sources are used in place.
class STR_SOURCE {
public:
    const char* p;

    STR_SOURCE(const string* dst, const char* src, size_t n) : p(src), heap(nullptr)
    {
        if (!src || !dst->text) return;
        uintptr_t a = uintptr_t(src), b = uintptr_t(dst->text);
        if (a < b || a >= b + dst->capacity) return;
        char* copy = n < sizeof(local) ? local : (heap = (char*)StrMem_Alloc(n + 1));
        if (!copy) {
            p = nullptr;
            return;
        }
        std::memcpy(copy, src, n);
        copy[n] = 0;
        p = copy;
    }
    ~STR_SOURCE()
    {
        if (heap) StrMem_Free(heap);
    }
    STR_SOURCE(const STR_SOURCE&) = delete;
    STR_SOURCE& operator=(const STR_SOURCE&) = delete;

private:
    char* heap;
    char local[256];
};

// The length of a C string that lies inside s's buffer (bounded by the
// buffer's end), else 0: only such a source needs copying, so a long outside
// source is never measured.
inline size_t Str_InsideLength(const string* s, const char* src)
{
    if (!src || !s->text) return 0;
    uintptr_t a = uintptr_t(src), b = uintptr_t(s->text);
    if (a < b || a >= b + s->capacity) return 0;
    return strnlen(src, b + s->capacity - a);
}

// True when writes may store text: a buffer that holds at least one word.
inline bool Str_CanWrite(const string* s) { return s->text && s->capacity >= 4; }

// Zeroes text[length] and the rest of its 4-byte word.
inline void Str_ZeroFill(string* s)
{
    u32 end = s->length | 3u;
    for (u32 i = s->length; i <= end; i++) s->text[i] = 0;
}

// Room left for characters behind index `at` (never negative).
inline u32 Str_Room(const string* s, u32 at) { return s->capacity - 1 > at ? s->capacity - 1 - at : 0; }

// Longest text a single write will ask for; keeps size arithmetic in range.
constexpr u32 STR_MAX_SIZE = 0x7FFFFF00u;
inline u32 Str_ClampSize(size_t n) { return n > STR_MAX_SIZE ? STR_MAX_SIZE : u32(n); }
