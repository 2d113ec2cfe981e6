// Appending, always cut at the capacity.
#include <cstring>

#include "foundation/str.h"
#include "foundation/str_local.h"

// Appends one character only when it and its terminator fit, so a full fixed string keeps its text
// unchanged; returns the new length.
i32 string::AppendChar(char c)
{
    if (!Str_CanWrite(this)) return i32(length);
    // Asked only when the text needs more room: an append never shrinks.
    if (Str_Room(this, length) < 1) Reserve(length + 1, true);
    // Reserve does nothing for the fixed kinds, so the room is checked again: with capacity 8 and
    // length 7, 8 < 8 fails and the character is dropped.
    if (length + 1 < capacity) {
        text[length++] = c;
        Str_ZeroFill(this);
    }
    return i32(length);
}

i32 string::Append(const char* s)
{
    if (!s) return i32(length);
    return AppendBytes(s, i32(Str_ClampSize(std::strlen(s))));
}

i32 string::AppendBytes(const void* bytes, i32 n)
{
    if (!Str_CanWrite(this) || !bytes || n <= 0) return i32(length);
    u32 count = Str_ClampSize(size_t(n));
    // Bytes inside this buffer are copied first because Reserve may free it; a failed copy leaves
    // p null and nothing is appended.
    STR_SOURCE src(this, (const char*)bytes, count);
    if (!src.p) return i32(length);
    if (Str_Room(this, length) < count) Reserve(Str_ClampSize(size_t(length) + count), true);
    // The room is measured again after Reserve and the count is cut to it: capacity 16, length 10
    // and count 8 give room 15 - 10 = 5, so 5 bytes are stored.
    u32 room = Str_Room(this, length);
    if (count > room) count = room;
    if (count) {
        std::memmove(text + length, src.p, count);
        length += count;
    }
    Str_ZeroFill(this);
    return i32(length);
}

i32 string::AppendN(const char* s, i32 n)
{
    if (!s || n <= 0) return i32(length);
    // strnlen stops at the source's terminator, so an n beyond the text appends only the text.
    return AppendBytes(s, i32(strnlen(s, size_t(n))));
}

i32 string::AppendString(const string* s)
{
    if (!s || !s->text) return i32(length);
    return AppendBytes(s->text, i32(s->length));
}

i32 string::AppendStringN(const string* s, i32 n)
{
    if (!s || !s->text || n <= 0) return i32(length);
    return AppendBytes(s->text, u32(n) < s->length ? n : i32(s->length));
}

// Escape counting is over the whole source, so a cut copy stops early enough
// for every escape of the source to fit. The runs between escapes are copied
// whole.
i32 string::AppendEscaped(const char* s, const char* escapeSet)
{
    if (!Str_CanWrite(this) || !s) return i32(length);
    u32 n = Str_ClampSize(std::strlen(s));
    STR_SOURCE src(this, s, n);
    if (!src.p) return i32(length);
    u32 set[8] = {};
    // Builds a 256-bit set in which byte b sets bit b & 31 of word b >> 5; a null escapeSet gives
    // an empty set and a plain copy.
    for (const char* q = escapeSet ? escapeSet : ""; *q; q++) set[u8(*q) >> 5] |= 1u << (u8(*q) & 31);
    auto special = [&set](char c) { return (set[u8(c) >> 5] >> (u8(c) & 31)) & 1u; };
    u32 e = 0;
    for (u32 i = 0; i < n; i++) e += special(src.p[i]);
    if (Str_Room(this, length) < n + e) Reserve(Str_ClampSize(size_t(length) + n + e), true);
    // With capacity 16, length 4, n 10 and e 3, 4 + 10 + 3 is not below 16, so copy = 16 - 1 - 4 -
    // 3 = 8 source bytes, which with their escapes fill at most the 11 free characters.
    i64 copy = i64(length) + n + e < i64(capacity) ? i64(n) : i64(capacity) - 1 - length - e;
    if (copy <= 0) return i32(length);
    const char* p = src.p;
    const char* end = src.p + copy;
    while (p < end) {
        const char* q = p;
        while (q < end && !special(*q)) q++;
        std::memcpy(text + length, p, size_t(q - p));
        length += u32(q - p);
        if (q == end) break;
        text[length++] = '\\';
        text[length++] = *q;
        p = q + 1;
    }
    Str_ZeroFill(this);
    return i32(length);
}

i32 string::AppendEscapedString(const string* s, const char* escapeSet)
{
    if (!s || !s->text) return i32(length);
    return AppendEscaped(s->text, escapeSet);
}
