// Base64 decoding (RFC 4648 alphabet).
#include <cstring>

#include "foundation/mem.h"
#include "foundation/base64.h"

static int Base64Value(u8 c)
{
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

bool Mac_Base64Decode(const char* text, u8** data, u32* size)
{
    if (data) *data = nullptr;
    if (size) *size = 0;
    if (!data || !size) return false;
    const u8* s = reinterpret_cast<const u8*>(text ? text : "");
    size_t n = std::strlen(reinterpret_cast<const char*>(s));
    u8* out = static_cast<u8*>(Sys_Malloc(n / 4 * 3 + 3));
    if (!out) return false;
    u32 len = 0, bits = 0;
    int have = 0;
    for (size_t i = 0; i < n && s[i] != '='; i++) {
        int v = Base64Value(s[i]);
        if (v < 0) continue; // line breaks, blanks and other noise
        bits = (bits << 6) | u32(v);
        have += 6;
        if (have >= 8) {
            have -= 8;
            out[len++] = u8(bits >> have);
        }
    }
    *data = out;
    *size = len;
    return true;
}
