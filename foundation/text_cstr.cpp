// Character classes and null-tolerant wrappers of the C string functions.
// Case folding is ASCII only, so the process locale never matters.
#include <cstring>

#include "foundation/str_local.h"
#include "foundation/text.h"

bool Str_IsDigit(int c) { return c >= '0' && c <= '9'; }

bool Str_IsHexDigit(int c) { return Str_IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

i32 Str_HexValue(int c)
{
    if (Str_IsDigit(c)) return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    // A non-hex character also gives 0, the same as '0'; only Str_IsHexDigit tells them apart.
    return 0;
}

bool Str_IsAlpha(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

int Str_ToUpper(int c) { return c >= 'a' && c <= 'z' ? c - 32 : c; }

i32 Str_Length(const char* s) { return s ? i32(Str_ClampSize(std::strlen(s))) : 0; }

char* Str_Copy(char* dst, const char* src)
{
    if (dst && src) std::strcpy(dst, src);
    return dst;
}

char* Str_Concat(char* dst, const char* src)
{
    if (dst && src) std::strcat(dst, src);
    return dst;
}

char* Str_CopyN(char* dst, const char* src, i32 n)
{
    // As with strncpy, dst gets no terminator when src has n or more characters, and a shorter src
    // is zero-padded up to n bytes.
    if (dst && src && n >= 1) std::strncpy(dst, src, size_t(n));
    return dst;
}

i32 Str_Compare(const char* a, const char* b) { return a && b ? std::strcmp(a, b) : 0; }

i32 Str_CompareN(const char* a, const char* b, i32 n) { return a && b && n >= 1 ? std::strncmp(a, b, size_t(n)) : 0; }

// Byte-wise with 'a'-'z' folded up, bytes taken as signed chars.
static i32 Compare_NoCase(const char* a, const char* b, i64 n)
{
    if (!a || !b) return 0;
    for (i64 i = 0; i < n; i++) {
        if (!a[i]) return b[i] ? -1 : 0;
        if (!b[i]) return 1;
        i32 fa = Str_ToUpper((signed char)a[i]), fb = Str_ToUpper((signed char)b[i]);
        // The result is the difference of the folded characters, not just its sign: "abc" against
        // "ABD" gives 'C' - 'D' = -1.
        if (fa != fb) return fa - fb;
    }
    return 0;
}

// With INT64_MAX as the limit, only a terminator or a mismatch ends the loop.
i32 Str_CompareNoCase(const char* a, const char* b) { return Compare_NoCase(a, b, INT64_MAX); }

i32 Str_CompareNoCaseN(const char* a, const char* b, i32 n) { return n < 1 ? 0 : Compare_NoCase(a, b, n); }

i32 Str_FindChar(const char* s, int c)
{
    if (!s) return -1;
    // The loop stops before the terminator, so searching for 0 gives -1.
    for (i32 i = 0; s[i]; i++)
        if (s[i] == char(c)) return i;
    return -1;
}

i32 Str_Find(const char* s, const char* sought, i32 start)
{
    if (!s || !sought) return -1;
    size_t len = std::strlen(s);
    if (start < 0) start = 0;
    // A start equal to the length is allowed; there only an empty sought matches, at the end, and
    // an empty sought always returns start itself.
    if (size_t(start) > len) return -1;
    const char* hit = std::strstr(s + start, sought);
    return hit ? i32(hit - s) : -1;
}

char* Str_TrimRight(char* s)
{
    if (!s) return s;
    size_t n = std::strlen(s);
    while (n > 0 && Str_IsBlankChar(s[n - 1])) n--;
    s[n] = 0;
    return s;
}

u32 Str_Sum(const char* s)
{
    u32 sum = 0;
    // Bytes are added as unsigned, so 0xFF counts 255, not -1.
    if (s)
        for (; *s; s++) sum += u8(*s);
    return sum;
}

// Unlike Str_Length, s must not be null.
i32 Sys_Strlen(const char* s) { return i32(Str_ClampSize(std::strlen(s))); }

char* Sys_Strcpy(char* dst, const char* src) { return std::strcpy(dst, src); }

// Big-endian, read byte by byte so the address need not be aligned.
u64 Sys_ReadBE64(const void* bytes)
{
    const u8* b = (const u8*)bytes;
    u64 v = 0;
    // Bytes 01 02 03 04 05 06 07 08 give 0x0102030405060708.
    for (int i = 0; i < 8; i++) v = v << 8 | b[i];
    return v;
}
