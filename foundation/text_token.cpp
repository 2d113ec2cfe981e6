// Tokens, separators and lines.
#include <cstring>

#include "foundation/str_local.h"
#include "foundation/text.h"

const char* Str_ReadToken(const char* p, char* buffer, i32 size, const char* delimiters)
{
    if (buffer && size > 0) buffer[0] = 0;
    if (!p) return nullptr;
    if (!*p) return p;
    if (!delimiters) delimiters = " \t\n";
    i32 keep = buffer && size > 1 ? size - 1 : 0; // characters that fit
    i32 n = 0;
    char quote = *p;
    // A quoted token ends only at its matching quote or the terminator, so it may hold blanks and
    // delimiters; no escapes are read and the quotes are not stored.
    if (quote == '"' || quote == '\'') {
        p++;
        while (*p && *p != quote) {
            // Characters past size - 1 are dropped but still consumed, so the returned position is
            // always behind the whole token.
            if (n < keep) buffer[n++] = *p;
            p++;
        }
        if (*p == quote) p++;
    } else {
        while (*p && !std::strchr(delimiters, *p)) {
            if (n < keep) buffer[n++] = *p;
            p++;
        }
    }
    if (buffer && size > 0) buffer[n] = 0;
    while (Str_IsBlankChar(*p)) p++;
    return p;
}

const char* Str_SkipSeparators(const char* p)
{
    if (!p) return nullptr;
    while (*p == ' ' || *p == '\t' || *p == ',') p++;
    return p;
}

const char* Str_SkipBlanks(const char* p)
{
    if (!p) return nullptr;
    while (Str_IsBlankChar(*p)) p++;
    return p;
}

const char* Str_FindLineEnd(const char* p)
{
    if (!p) return nullptr;
    while (*p && *p != '\n') p++;
    return p;
}

const char* Str_NextLine(const char* p)
{
    if (!p) return nullptr;
    p = Str_FindLineEnd(p);
    if (*p == '\n') {
        p++;
        // A '\r' directly after the '\n' is skipped too, so a "\n\r" pair counts as one break.
        if (*p == '\r') p++;
    }
    return p;
}
