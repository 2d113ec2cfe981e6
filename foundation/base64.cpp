// Base64 decoding and encoding (RFC 4648 alphabet).
#include <cstdint>
#include <cstring>
#include <vector>

#include "foundation/mem.h"
#include "foundation/base64.h"
#include "foundation/str.h"
#include "foundation/xml_output.h"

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

namespace {
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The two characters of every 12-bit group, so that three bytes take two
// look-ups.
struct BASE64_PAIRS {
    char pair[4096][2];
    constexpr BASE64_PAIRS() : pair()
    {
        for (int i = 0; i < 4096; i++) {
            pair[i][0] = kAlphabet[i >> 6];
            pair[i][1] = kAlphabet[i & 63];
        }
    }
};
constexpr BASE64_PAIRS kPairs;

inline char* Base64_Group(char* d, const u8* p)
{
    u32 v = u32(p[0]) << 16 | u32(p[1]) << 8 | p[2];
    std::memcpy(d, kPairs.pair[v >> 12], 2);
    std::memcpy(d + 2, kPairs.pair[v & 4095], 2);
    return d + 4;
}
// Six bytes, read as one word of eight (the caller makes sure all eight are
// there): four pairs.
inline char* Base64_TwoGroups(char* d, const u8* p)
{
    u64 v;
    std::memcpy(&v, p, 8);
    v = __builtin_bswap64(v);
    std::memcpy(d, kPairs.pair[v >> 52], 2);
    std::memcpy(d + 2, kPairs.pair[(v >> 40) & 4095], 2);
    std::memcpy(d + 4, kPairs.pair[(v >> 28) & 4095], 2);
    std::memcpy(d + 6, kPairs.pair[(v >> 16) & 4095], 2);
    return d + 8;
}
} // namespace

bool Mac_Base64Encode(string* out, const void* bytes, u32 n)
{
    if (!out || (!bytes && n)) return false;
    const u8* p = static_cast<const u8*>(bytes);
    u64 chars = (u64(n) + 2) / 3 * 4;
    u64 total = chars + (chars ? (chars - 1) / 64 * 2 : 0);
    if (u64(out->length) + total + 1 > 0x7FFFFFFFu) return false;
    if (!total) return true;
    if (!out->text || out->capacity < 4) return false;
    // Bytes from out's own buffer would move when it grows: copied first.
    uintptr_t a = uintptr_t(p), b = uintptr_t(out->text);
    if (a + n > b && a < b + out->capacity) {
        std::vector<u8> copy(p, p + n);
        return Mac_Base64Encode(out, copy.data(), n);
    }
    // Room for the whole text and its zero fill first, then the groups are
    // written straight into the buffer.
    XmlOut_Grow(out, total);
    if (u64(out->length) + total + 4 > out->capacity) return false;
    char* d = out->text + out->length;
    u32 whole = n / 3 * 3, i = 0;
    // Full lines: 48 bytes make 64 characters, then CR LF when more follows.
    while (whole - i >= 48) {
        if (n - i >= 50)
            for (int g = 0; g < 8; g++, i += 6) d = Base64_TwoGroups(d, p + i);
        else
            for (int g = 0; g < 16; g++, i += 3) d = Base64_Group(d, p + i);
        if (i < n) {
            d[0] = '\r';
            d[1] = '\n';
            d += 2;
        }
    }
    for (; i < whole; i += 3) d = Base64_Group(d, p + i);
    if (i < n) {
        u8 last[3] = {p[i], u8(i + 1 < n ? p[i + 1] : 0), 0};
        Base64_Group(d, last);
        if (i + 1 == n) d[2] = '=';
        d[3] = '=';
        d += 4;
    }
    out->length = u32(d - out->text);
    std::memset(d, 0, 4);
    return true;
}
