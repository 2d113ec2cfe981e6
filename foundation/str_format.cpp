// Formatting members: printf-style text, floats, addresses and byte sizes.
// Numbers never depend on the process locale.
#include <cstring>

#include "foundation/str.h"
#include "foundation/str_local.h"
#include "foundation/text.h"

// printf-style members format at most this many characters minus one per call.
static const int STR_SCRATCH = 1024;

i32 string::FormatV(const char* format, va_list args)
{
    if (!Str_CanWrite(this)) return i32(length);
    char scratch[STR_SCRATCH];
    scratch[0] = 0;
    if (format) Str_FormatV(scratch, sizeof scratch, format, args);
    return Assign(scratch);
}

i32 string::Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    i32 r = FormatV(format, args);
    va_end(args);
    return r;
}

i32 string::AppendFormatV(const char* format, va_list args)
{
    if (!Str_CanWrite(this) || !format) return i32(length);
    char scratch[STR_SCRATCH];
    scratch[0] = 0;
    Str_FormatV(scratch, sizeof scratch, format, args);
    return Append(scratch);
}

i32 string::AppendFormat(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    i32 r = AppendFormatV(format, args);
    va_end(args);
    return r;
}

// "%f" with the trailing zeros and then a trailing '.' removed. Only zeros
// behind a '.' that was stored go: a cut that kept digits of the integer part
// alone must not turn 100 into 1.
i32 string::AppendFloat(float f)
{
    if (!Str_CanWrite(this)) return i32(length);
    u32 before = length;
    char buf[64];
    char* end = Str_WriteFixed(buf, f, 6);
    AppendBytes(buf, i32(end - buf));
    if (std::memchr(text + before, '.', length - before)) {
        while (length > before && text[length - 1] == '0') length--;
        if (length > before && text[length - 1] == '.') length--;
        Str_ZeroFill(this);
    }
    return i32(length);
}

i32 string::FormatFloat(float f)
{
    if (!Str_CanWrite(this)) return i32(length);
    std::memset(text, 0, 4);
    length = 0;
    return AppendFloat(f);
}

i32 string::AppendFloatList(const float* floats, i32 n)
{
    if (!Str_CanWrite(this) || !floats || n < 1) return i32(length);
    char buf[64];
    for (i32 i = 0; i < n; i++) {
        char* end = Str_WriteFixed(buf, floats[i], 6);
        if (i < n - 1) *end++ = ',';
        AppendBytes(buf, i32(end - buf));
    }
    return i32(length);
}

i32 string::FormatIp(u32 ip)
{
    char buf[16];
    return Assign(Str_FormatIp(buf, ip));
}

i32 string::AppendIp(u32 ip)
{
    char buf[16];
    return Append(Str_FormatIp(buf, ip));
}

i32 string::FormatMac(u32 high, u32 low)
{
    char buf[20];
    return Assign(Str_FormatMac(buf, high, low));
}

i32 string::AppendMac(u32 high, u32 low)
{
    char buf[20];
    return Append(Str_FormatMac(buf, high, low));
}

i32 string::FormatByteSize(i32 count, const char* suffix)
{
    if (!Str_CanWrite(this)) return i32(length);
    // A suffix inside this text would be overwritten by the number.
    STR_SOURCE unit(this, suffix, Str_InsideLength(this, suffix));
    if (count < 0) count = 0;
    char buf[80];
    char* end;
    if (count <= 999) {
        end = Str_FormatIntEnd(buf, count);
        *end++ = ' ';
    } else {
        // Quotients in single precision, as the figures users see were always made.
        float q;
        int decimals;
        char unit;
        if (count < 1024000) {
            q = float(count) / 1024.0f;
            unit = 'K';
            decimals = count < 10240 ? 2 : count < 102400 ? 1 : 0;
        } else if (count > 1048575999) {
            q = float(count) / 1073741824.0f;
            unit = 'G';
            decimals = 2;
        } else {
            q = float(count) / 1048576.0f;
            unit = 'M';
            decimals = count < 10485760 ? 2 : count < 104857600 ? 1 : 0;
        }
        end = Str_WriteFixed(buf, q, decimals);
        *end++ = ' ';
        *end++ = unit;
    }
    *end = 0;
    Assign(buf);
    return Append(unit.p);
}
