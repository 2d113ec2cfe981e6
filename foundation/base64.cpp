// Base64 decoding and encoding (RFC 4648 alphabet).
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "foundation/mem.h"
#include "foundation/base64.h"
#include "foundation/str.h"
#include "foundation/xml_output.h"

namespace {
// The value of each character: 0-63 for the alphabet, END for '=', SKIP for
// anything else (line breaks, blanks and other noise).
enum : u8 { SKIP = 0x80, END = 0x81 };

constexpr std::array<u8, 256> MakeValues()
{
    std::array<u8, 256> t{};
    for (auto& v : t) v = SKIP;
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (u8 i = 0; i < 64; i++) t[u8(alphabet[i])] = i;
    t[u8('=')] = END;
    return t;
}
constexpr std::array<u8, 256> Base64_Values = MakeValues();
} // namespace

bool Mac_Base64Decode(const char* text, u8** data, u32* size)
{
    if (data) *data = nullptr;
    if (size) *size = 0;
    if (!data || !size) return false;
    const u8* s = reinterpret_cast<const u8*>(text ? text : "");
    size_t n = std::strlen(reinterpret_cast<const char*>(s));
    u8* out = static_cast<u8*>(Sys_Malloc(n / 4 * 3 + 3));
    if (!out) return false;
    const u8* v = Base64_Values.data();
    u32 len = 0, bits = 0;
    int have = 0;
    size_t i = 0;
    for (;;) {
        // Whole groups of four alphabet characters go three bytes at a time
        // while no bits are pending; anything else takes the step below.
        if (have == 0) {
            while (i + 4 <= n) {
                u32 a = v[s[i]], b = v[s[i + 1]], c = v[s[i + 2]], d = v[s[i + 3]];
                if ((a | b | c | d) & 0x80) break;
                u32 group = a << 18 | b << 12 | c << 6 | d;
                out[len] = u8(group >> 16);
                out[len + 1] = u8(group >> 8);
                out[len + 2] = u8(group);
                len += 3;
                i += 4;
            }
        }
        if (i >= n) break;
        u32 x = v[s[i++]];
        if (x == END) break;
        if (x == SKIP) continue;
        bits = (bits << 6) | x;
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
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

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
