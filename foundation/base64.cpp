// Base64 decoding (RFC 4648 alphabet).
#include <cstring>
#include <string>

#include "foundation/mem.h"
#include "foundation/base64.h"
#include "foundation/str.h"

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
