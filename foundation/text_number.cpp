// Number scanners. Str_ParseInt and Str_ParseUInt accumulate in unsigned
// 32-bit arithmetic and wrap silently on overflow; floats read as the nearest
// float to their decimal text. None reads the process locale.
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>

#include "foundation/str_local.h"
#include "foundation/text.h"

// Skips the one optional leading double quote and notes one '-'.
static const char* Scan_Lead(const char* p, bool* negative)
{
    if (*p == '"') p++;
    *negative = *p == '-';
    if (*negative) p++;
    return p;
}

// Behind a number: one closing double quote, then blanks and tabs.
static const char* Scan_Tail(const char* p)
{
    if (*p == '"') p++;
    while (Str_IsBlankChar(*p)) p++;
    return p;
}

// Reads hexadecimal digits after 0x/0X, else decimal ones. *start becomes the
// position to return when no digit follows.
static const char* Scan_Digits(const char* p, u32* value, bool* any, const char** start)
{
    u32 v = 0;
    *any = false;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        p += 2;
        *start = p;
        for (i32 h; (h = Str_HexDigitValue(*p)) >= 0; p++) {
            v = v * 16u + u32(h);
            *any = true;
        }
    } else {
        *start = p;
        while (Str_IsDigitChar(*p)) {
            v = v * 10u + u32(*p++ - '0');
            *any = true;
        }
    }
    *value = v;
    return p;
}

const char* Str_ParseInt(const char* p, i32* out, i32 min, i32 max, i32 def)
{
    if (!p) {
        if (out) *out = (def < min ? min : def) > max ? max : (def < min ? min : def);
        return nullptr;
    }
    bool negative, any;
    const char* start;
    u32 v;
    p = Scan_Digits(Scan_Lead(p, &negative), &v, &any, &start);
    u32 bits = any ? v : u32(def);
    if (negative) bits = 0u - bits;
    i32 r = i32(bits);
    if (r < min) r = min;
    if (r > max) r = max;
    if (out) *out = r;
    return any ? Scan_Tail(p) : start;
}

i32 Str_ToInt(const char* p, i32 min, i32 max, i32 def)
{
    i32 v = 0;
    Str_ParseInt(p, &v, min, max, def);
    return v;
}

const char* Str_ParseUInt(const char* p, u32* out, u32 min, u32 max, u32 def)
{
    if (!p) {
        if (out) *out = (def < min ? min : def) > max ? max : (def < min ? min : def);
        return nullptr;
    }
    if (*p == '"') p++;
    bool any;
    const char* start;
    u32 v;
    p = Scan_Digits(p, &v, &any, &start);
    u32 r = any ? v : def;
    if (r < min) r = min;
    if (r > max) r = max;
    if (out) *out = r;
    return any ? Scan_Tail(p) : start;
}

static float Scan_ClampFloat(float v, float min, float max)
{
    if (min > v) return min;
    if (v > max) return max;
    return v;
}

// The digits of a number: [integer digits] ['.' [fraction digits]].
struct SCAN_DECIMAL {
    const char* end; // after the last digit, or after a '.' with none behind it
    bool anyInt, anyFrac;
    bool point;  // a '.' follows the integer digits
    bool bigInt; // the integer part does not fit in 64 bits
    u64 intPart; // the integer part when it fits
};

static SCAN_DECIMAL Scan_Decimal(const char* p)
{
    SCAN_DECIMAL d{p, false, false, false, false, 0};
    for (; Str_IsDigitChar(*p); p++) {
        u64 digit = u64(*p - '0');
        if (d.intPart > (UINT64_MAX - digit) / 10u) d.bigInt = true;
        d.intPart = d.intPart * 10u + digit;
        d.anyInt = true;
    }
    d.point = *p == '.';
    if (d.point)
        for (p++; Str_IsDigitChar(*p); p++) d.anyFrac = true;
    d.end = p;
    return d;
}

// The float nearest to the digits from start to the scan's end, so that a
// value written with "%f" reads back as the same float. Too large a text
// gives infinity, for the caller's clamp; too small a one gives 0.
static float Scan_DecimalValue(const char* start, const SCAN_DECIMAL& d)
{
    float v = 0.0f;
    auto r = std::from_chars(start, d.end, v, std::chars_format::fixed);
    if (r.ec == std::errc::result_out_of_range) return d.bigInt || d.intPart ? HUGE_VALF : 0.0f;
    return r.ec == std::errc() ? v : 0.0f;
}

const char* Str_ParseFloat(const char* p, float* out, float min, float max, float def)
{
    if (!p) {
        if (out) *out = Scan_ClampFloat(def, min, max);
        return nullptr;
    }
    bool negative;
    p = Scan_Lead(p, &negative);
    const char* start = p;
    SCAN_DECIMAL d = Scan_Decimal(p);
    bool any = d.anyInt || d.anyFrac;
    float r = any ? Scan_DecimalValue(start, d) : def;
    if (negative) r = -r;
    r = Scan_ClampFloat(r, min, max);
    if (out) *out = r;
    return any ? Scan_Tail(d.end) : start;
}

// Float to int without the undefined behaviour of out-of-range conversions.
static i32 Scan_TruncFloat(float f)
{
    if (f != f) return 0;
    if (f >= 2147483648.0f) return INT_MAX;
    if (f <= -2147483648.0f) return INT_MIN;
    return i32(f);
}

// An integer text that fits in i32 stays an integer. A larger one is never
// wrapped: within [min, max] it reads as the nearest float, outside it
// becomes the truncated bound like any integer outside the range.
const char* Str_ParseNumber(const char* p, i32* intOut, float* floatOut, i32* isFloat, float min, float max, float def)
{
    if (!p) {
        if (floatOut) *floatOut = Scan_ClampFloat(def, min, max);
        if (isFloat) *isFloat = 1;
        return nullptr;
    }
    if (isFloat) *isFloat = 0;
    if (intOut) *intOut = 0;
    bool negative;
    p = Scan_Lead(p, &negative);
    const char* start = p;
    SCAN_DECIMAL d = Scan_Decimal(p);
    if (!d.anyInt && !d.anyFrac) {
        float r = Scan_ClampFloat(negative ? -def : def, min, max);
        if (floatOut) *floatOut = r;
        if (isFloat) *isFloat = 1;
        return start;
    }
    u64 limit = negative ? 2147483648u : 2147483647u;
    if (!d.point && !d.bigInt && d.intPart <= limit) {
        i32 r = i32(negative ? 0u - u32(d.intPart) : u32(d.intPart));
        if (double(r) < double(min))
            r = Scan_TruncFloat(min);
        else if (double(r) > double(max))
            r = Scan_TruncFloat(max);
        if (intOut) *intOut = r;
        return Scan_Tail(d.end);
    }
    float fv = Scan_DecimalValue(start, d);
    if (negative) fv = -fv;
    if (!d.point && (min > fv || fv > max)) {
        if (intOut) *intOut = Scan_TruncFloat(min > fv ? min : max);
    } else {
        if (floatOut) *floatOut = Scan_ClampFloat(fv, min, max);
        if (isFloat) *isFloat = 1;
    }
    return Scan_Tail(d.end);
}

// The shared loop of the list scanners: items separated by one comma and
// blanks; an item that does not move the position ends the list uncounted.
template <typename T, typename PARSE>
static const char* Scan_List(const char* p, T* array, i32* count, i32 maxCount, PARSE parse)
{
    if (count) *count = 0;
    if (!p) return nullptr;
    i32 n = 0;
    while (*p && n < maxCount) {
        T v{};
        const char* q = parse(p, &v);
        if (array) array[n] = v;
        if (q == p) break;
        n++;
        if (count) *count = n;
        p = q;
        if (*p == ',') p++;
        while (Str_IsBlankChar(*p)) p++;
    }
    return p;
}

const char* Str_ParseIntList(const char* p, i32* array, i32* count, i32 maxCount, i32 min, i32 max, i32 def)
{
    return Scan_List(p, array, count, maxCount,
                     [&](const char* s, i32* v) { return Str_ParseInt(s, v, min, max, def); });
}

const char* Str_ParseUIntList(const char* p, u32* array, i32* count, i32 maxCount, u32 min, u32 max, u32 def)
{
    return Scan_List(p, array, count, maxCount,
                     [&](const char* s, u32* v) { return Str_ParseUInt(s, v, min, max, def); });
}

const char* Str_ParseFloatList(const char* p, float* array, i32* count, i32 maxCount, float min, float max, float def)
{
    return Scan_List(p, array, count, maxCount,
                     [&](const char* s, float* v) { return Str_ParseFloat(s, v, min, max, def); });
}
