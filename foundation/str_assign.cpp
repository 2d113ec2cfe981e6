// Assigning: the previous text is replaced.
#include <cstring>

#include "foundation/str.h"
#include "foundation/str_local.h"

// Replaces the text with n bytes of s, cut at the capacity.
static i32 String_SetBytes(string* d, const char* s, size_t count)
{
    if (!Str_CanWrite(d)) return i32(d->length);
    u32 n = s ? Str_ClampSize(count) : 0;
    STR_SOURCE src(d, s, n);
    if (!src.p) n = 0;
    d->Reserve(n, false);
    u32 room = Str_Room(d, 0);
    if (n > room) n = room;
    if (n) std::memmove(d->text, src.p, n);
    d->length = n;
    Str_ZeroFill(d);
    return i32(n);
}

i32 string::Assign(const char* s) { return String_SetBytes(this, s, s ? std::strlen(s) : 0); }

i32 string::AssignN(const char* s, i32 n)
{
    if (n < 0) n = 0;
    return String_SetBytes(this, s, s ? strnlen(s, size_t(n)) : 0);
}

// Copies n characters of s by whole 4-byte words (the source's zero fill makes
// the last word safe to read), then writes the zero fill.
static i32 String_SetWords(string* d, const string* s, u32 n)
{
    if (!Str_CanWrite(d)) return i32(d->length);
    if (!s || !s->text || s->capacity < 4) // no buffer, or one too small for a word
    {
        d->length = 0;
        Str_ZeroFill(d);
        return d->Compact();
    }
    if (s == d) {
        // Assigning a string to itself keeps its first n characters.
        if (n < d->length) {
            d->length = n;
            Str_ZeroFill(d);
        }
        return i32(d->length);
    }
    u32 words = ((n / 4) + 1) * 4;
    STR_SOURCE src(d, s->text, words);
    if (!src.p) n = 0;
    d->Reserve(n, false);
    u32 room = Str_Room(d, 0);
    if (n > room) n = room;
    if (src.p) std::memmove(d->text, src.p, ((n / 4) + 1) * 4);
    d->length = n;
    Str_ZeroFill(d);
    return i32(n);
}

i32 string::AssignString(const string* s) { return String_SetWords(this, s, s ? s->length : 0); }

i32 string::AssignStringN(const string* s, i32 n)
{
    if (n < 0) n = 0;
    u32 m = s ? s->length : 0;
    if (u32(n) < m) m = u32(n);
    return String_SetWords(this, s, m);
}

i32 string::AssignMid(const string* s, i32 position, i32 count)
{
    if (!Str_CanWrite(this)) return i32(length);
    i32 n = 0;
    if (s && s->text && position >= 0) {
        i32 rest = i32(s->length) - position;
        n = (count < 0 || count > rest) ? rest : count;
    }
    if (n <= 0) {
        std::memset(text, 0, 4);
        length = 0;
        return Compact();
    }
    // The source may be this very string, which is emptied first.
    STR_SOURCE src(this, s->text + position, u32(n));
    std::memset(text, 0, 4);
    length = 0;
    if (!src.p) return Compact();
    Reserve(u32(n), false);
    u32 m = u32(n);
    if (m > Str_Room(this, 0)) m = Str_Room(this, 0);
    std::memmove(text, src.p, m);
    length = m;
    Str_ZeroFill(this);
    return i32(m);
}

i32 string::SetLength(i32 n)
{
    if (!Str_CanWrite(this)) return i32(length);
    if (n < 0) n = 0;
    Reserve(u32(n), true);
    u32 m = u32(n) < capacity - 1 ? u32(n) : capacity - 1;
    length = m;
    Str_ZeroFill(this);
    return i32(m);
}

i32 string::Clear()
{
    if (!text) return i32(length);
    if (capacity >= 4) std::memset(text, 0, 4);
    length = 0;
    return Compact();
}

const char* string::AssignWithoutExtension(const char* s)
{
    if (!Str_CanWrite(this)) return nullptr;
    if (!s || !*s) {
        Assign("");
        return nullptr;
    }
    const char* dot = std::strrchr(s, '.');
    String_SetBytes(this, s, dot ? size_t(dot - s) : std::strlen(s));
    return dot;
}
