// Base64 decoding (RFC 4648 alphabet).
#include <array>
#include <cstring>
#include <string>

#include "foundation/mem.h"
#include "foundation/base64.h"
#include "foundation/str.h"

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

bool Mac_Base64Encode(string* out, const void* bytes, u32 n)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    if (!out || (!bytes && n)) return false;
    const u8* p = static_cast<const u8*>(bytes);
    u64 chars = (u64(n) + 2) / 3 * 4;
    u64 total = chars + (chars ? (chars - 1) / 64 * 2 : 0);
    if (u64(out->length) + total + 1 > 0x7FFFFFFFu) return false;
    u32 before = out->length;
    std::string text;
    text.reserve(size_t(total));
    u32 column = 0;
    auto put = [&](char c) {
        if (column == 64) {
            text += "\r\n";
            column = 0;
        }
        text += c;
        column++;
    };
    for (u32 i = 0; i < n; i += 3) {
        u32 v = u32(p[i]) << 16;
        if (i + 1 < n) v |= u32(p[i + 1]) << 8;
        if (i + 2 < n) v |= p[i + 2];
        put(alphabet[v >> 18 & 63]);
        put(alphabet[v >> 12 & 63]);
        put(i + 1 < n ? alphabet[v >> 6 & 63] : '=');
        put(i + 2 < n ? alphabet[v & 63] : '=');
    }
    out->AppendBytes(text.data(), i32(text.size()));
    if (out->length != before + text.size()) {
        out->SetLength(i32(before));
        return false;
    }
    return true;
}
