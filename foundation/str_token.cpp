// Reading one token (a word or a quoted text) from a source into the string.
#include <cstring>

#include "foundation/str.h"
#include "foundation/str_local.h"

const char* string::ReadToken(const char* source, const char* delimiters, bool escapes)
{
    bool writable = Str_CanWrite(this);
    // A source inside this buffer would be overwritten as the token is stored.
    STR_SOURCE src(this, source, Str_InsideLength(this, source));
    if (writable) {
        std::memset(text, 0, 4);
        length = 0;
    }
    if (!source || !src.p) return nullptr;
    if (!delimiters) delimiters = " \t\n";
    const char* p = src.p;
    auto put = [&](char c) {
        if (!writable) return;
        if (length + 1 >= capacity && CanGrow()) Reserve(length + 1, true);
        if (length + 1 < capacity) text[length++] = c; // a fixed string drops the rest
    };
    char quote = *p;
    if (quote == '"' || quote == '\'') {
        p++;
        while (*p && *p != quote) {
            if (escapes && *p == '\\') {
                p++;
                if (!*p) break;
            }
            put(*p++);
        }
        if (*p == quote) p++;
    } else {
        while (*p && !std::strchr(delimiters, *p)) put(*p++);
    }
    while (Str_IsBlankChar(*p)) p++;
    if (writable) {
        Str_ZeroFill(this);
        Compact();
    }
    return source + (p - src.p);
}
