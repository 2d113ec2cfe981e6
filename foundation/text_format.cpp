// Formatting into caller buffers. printf-style calls run with the "C" locale
// on the calling thread only, so a desktop library that switched the process
// to a comma-decimal locale cannot change a number the system writes.
#include <clocale>
#include <cstdio>
#include <locale.h>

#include "foundation/str_local.h"
#include "foundation/text.h"

// Selects the "C" locale for this thread while it lives.
class FORMAT_LOCALE {
public:
    FORMAT_LOCALE() : saved((locale_t)0)
    {
        static locale_t c = newlocale(LC_ALL_MASK, "C", (locale_t)0);
        if (c) saved = uselocale(c);
    }
    ~FORMAT_LOCALE()
    {
        if (saved) uselocale(saved);
    }

private:
    locale_t saved;
};

i32 Str_FormatV(char* buffer, size_t size, const char* format, va_list args)
{
    if (!buffer || size == 0) return 0;
    if (!format) {
        buffer[0] = 0;
        return 0;
    }
    FORMAT_LOCALE c;
    int n = std::vsnprintf(buffer, size, format, args);
    if (n < 0) {
        buffer[0] = 0;
        return 0;
    }
    return size_t(n) < size ? n : i32(size - 1);
}

i32 Str_Printf(char* buffer, const char* format, ...)
{
    if (!buffer || !format) return 0;
    va_list args;
    va_start(args, format);
    int n;
    {
        FORMAT_LOCALE c;
        n = std::vsprintf(buffer, format, args);
    }
    va_end(args);
    return n;
}

char* Str_FormatIntEnd(char* buffer, i32 n)
{
    char digits[12];
    int k = 0;
    u32 v = n < 0 ? 0u - u32(n) : u32(n);
    do {
        digits[k++] = char('0' + v % 10u);
        v /= 10u;
    } while (v);
    char* p = buffer;
    if (n < 0) *p++ = '-';
    while (k) *p++ = digits[--k];
    *p = 0;
    return p;
}

char* Str_FormatInt(char* buffer, i32 n)
{
    Str_FormatIntEnd(buffer, n);
    return buffer;
}

char* Str_FormatFloat(char* buffer, float f)
{
    *Str_WriteFixed(buffer, f, 6) = 0;
    return buffer;
}
