// IPv4 and MAC addresses: scanning and formatting.
#include <climits>

#include "foundation/str_local.h"
#include "foundation/text.h"

const char* Str_ParseIp(const char* p, u32* out)
{
    if (!p) {
        if (out) *out = 0;
        return nullptr;
    }
    while (Str_IsBlankChar(*p)) p++;
    if (*p == '"') p++;
    u32 ip = 0;
    for (int part = 0; part < 4; part++) {
        i32 v = 0;
        // Each part is read over the full i32 range and clamped to 0..255 below, so "-5" gives 0
        // and "300" gives 255.
        p = Str_ParseInt(p, &v, INT_MIN, INT_MAX, 0);
        if (v < 0) v = 0;
        if (v > 255) v = 255;
        ip |= u32(v) << (24 - 8 * part);
        // A missing dot ends the address early and leaves the lower bytes zero: "10.1" gives
        // 0x0A010000.
        if (part == 3 || *p != '.') break;
        p++;
    }
    if (*p == '"') p++;
    if (out) *out = ip;
    return p;
}

// Six groups of hexadecimal digits; any other character separates groups.
const char* Str_ParseMac(const char* p, u32* high, u16* low)
{
    if (high) *high = 0;
    if (low) *low = 0;
    if (!p) return nullptr;
    while (Str_IsBlankChar(*p)) p++;
    if (*p == '"') p++;
    u32 group[6] = {0, 0, 0, 0, 0, 0};
    for (int g = 0; g < 6; g++) {
        u32 v = 0;
        // Digits accumulate with a cap at 255 after each one, so "1FF" gives 255 instead of
        // wrapping.
        for (i32 h; (h = Str_HexDigitValue(*p)) >= 0; p++) {
            v = v * 16u + u32(h);
            if (v > 255) v = 255;
        }
        group[g] = v;
        // The stop at the terminator keeps p from stepping past the end; any other non-hex
        // character is consumed as a separator, so "00:1A:2B:3C:4D:5E" gives high 0x001A2B3C and
        // low 0x4D5E.
        if (g == 5 || !*p) break;
        p++;
    }
    if (*p == '"') p++;
    if (high) *high = group[0] << 24 | group[1] << 16 | group[2] << 8 | group[3];
    if (low) *low = u16(group[4] << 8 | group[5]);
    return p;
}

// Writes b, which must be at most 255, without leading zeros (105 gives "105", 5 gives "5") and
// returns the position after the last digit.
static char* Format_Byte(char* out, u32 b)
{
    if (b >= 100) *out++ = char('0' + b / 100);
    if (b >= 10) *out++ = char('0' + b / 10 % 10);
    *out++ = char('0' + b % 10);
    return out;
}

char* Str_FormatIp(char* buffer, u32 ip)
{
    char* p = buffer;
    for (int i = 3; i >= 0; i--) {
        p = Format_Byte(p, (ip >> (8 * i)) & 255u);
        if (i) *p++ = '.';
    }
    *p = 0;
    return buffer;
}

char* Str_FormatMac(char* buffer, u32 high, u32 low)
{
    static const char hex[] = "0123456789ABCDEF";
    u32 bytes[6] = {high >> 24, high >> 16 & 255u, high >> 8 & 255u, high & 255u, low >> 8 & 255u, low & 255u};
    char* p = buffer;
    for (int i = 0; i < 6; i++) {
        *p++ = hex[bytes[i] >> 4];
        *p++ = hex[bytes[i] & 15u];
        if (i < 5) *p++ = ':';
    }
    *p = 0;
    return buffer;
}
