// The growing text of the writers: doubles when full, never shrinks.
#include "foundation/xml_output.h"

#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <sys/mman.h>

XML_OUTPUT::XML_OUTPUT(u32 size)
{
    u32 n = size < 16 ? 16 : (size > 0x7FFFFF00u ? 0x7FFFFF00u : (size + 3u) & ~3u);
    text = static_cast<char*>(std::malloc(n));
    capacity = text ? n : 0;
    length = 0;
    if (text) std::memset(text, 0, 4);
}

XML_OUTPUT::~XML_OUTPUT()
{
    std::free(text);
    text = nullptr;
}

bool XML_OUTPUT::CanGrow() const { return true; }

// The room stays: the next pieces will need it.
i32 XML_OUTPUT::Compact() { return i32(length); }

i32 XML_OUTPUT::Reserve(u32 size, bool keep)
{
    if (!text) return i32(length);
    if (size > 0x7FFFFF00u) size = 0x7FFFFF00u;
    u32 need = (size & ~3u) + 4;
    if (need <= capacity) {
        if (!keep) Clear();
        return i32(length);
    }
    u64 doubled = u64(capacity) * 2;
    u64 want = need > doubled ? need : doubled;
    u32 cap = u32(want < 0x7FFFFFF0u ? want : 0x7FFFFFF0u) & ~3u;
    // realloc: a large buffer is remapped in place rather than copied.
    char* b = static_cast<char*>(std::realloc(text, cap));
    if (!b) return i32(length);
    text = b;
    capacity = cap;
    if (!keep) length = 0;
    ZeroFill();
    return i32(length);
}

void XmlOut_Grow(string* out, u64 more)
{
    if (!out->text || !out->CanGrow()) return;
    u64 need = u64(out->length) + more + 4;
    if (need <= out->capacity) return;
    u64 want = need > u64(out->capacity) * 2 ? need : u64(out->capacity) * 2;
    out->Reserve(u32(want < 0x7FFFFF00u ? want : 0x7FFFFF00u), true);
    if (out->capacity < (32u << 20)) return;
    uintptr_t start = (uintptr_t(out->text) + 4095) & ~uintptr_t(4095);
    uintptr_t end = (uintptr_t(out->text) + out->capacity) & ~uintptr_t(4095);
    // Only advice: where the kernel does not take it, the buffer works as before.
    if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}

void XmlOut_AppendSlow(string* out, const char* s, u32 n)
{
    uintptr_t a = uintptr_t(s), b = uintptr_t(out->text);
    // A piece from out's own buffer would move with it: the general append
    // copies it first.
    if (out->text && !(a + n > b && a < b + out->capacity)) XmlOut_Grow(out, n);
    if (out->text && u64(out->length) + n + 4 <= out->capacity) {
        std::memmove(out->text + out->length, s, n);
        out->length += n;
        std::memset(out->text + out->length, 0, 4);
    } else {
        out->AppendBytes(s, i32(n));
    }
}

void XmlOut_Escaped(string* out, const char* s)
{
    if (!s || !*s) return;
    size_t n = 0, e = 0;
    for (const char* p = s; *p; p++, n++) e += (*p == '"') | (*p == '\\');
    uintptr_t a = uintptr_t(s), b = uintptr_t(out->text);
    bool inside = out->text && a >= b && a < b + out->capacity;
    if (!inside) XmlOut_Grow(out, n + e);
    if (!out->text || inside || u64(out->length) + n + e + 4 > out->capacity) {
        // Growing, cutting or copying from its own buffer: the general append.
        out->AppendEscaped(s, "\"\\");
        return;
    }
    char* d = out->text + out->length;
    const char* p = s;
    for (; e; e--) {
        const char* q = p;
        while (*q != '"' && *q != '\\') q++;
        std::memcpy(d, p, size_t(q - p));
        d += q - p;
        d[0] = '\\';
        d[1] = *q;
        d += 2;
        p = q + 1;
    }
    size_t rest = size_t(s + n - p);
    std::memcpy(d, p, rest);
    d += rest;
    out->length = u32(d - out->text);
    std::memset(d, 0, 4);
}
