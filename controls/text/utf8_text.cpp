/*
 * Navigates text by byte offsets, character by character. Floor finds the start of the character
 * that holds a byte. Ceil, Prev, Next, Cut and IsBoundary all reduce to Floor plus CharLength, and
 * CharLength takes its lengths from the UTF-8 string decoder.
 */
#include "controls/text/utf8_text.h"

#include <cstring>

#include "render/text/string_decoder.h"

u64 Utf8Text_CharLength(std::string_view s, u64 i)
{
    if (i >= s.size()) return 1;
    return zv::StringDecoder(s, zv::TEXT_ENCODING_UTF8).decode(i).length;
}

bool Utf8Text_IsBoundary(std::string_view s, u64 offset)
{
    if (offset > s.size()) return false;
    return Utf8Text_Floor(s, offset) == offset;
}

u64 Utf8Text_Floor(std::string_view s, u64 offset)
{
    if (offset >= s.size()) return offset;
    // Continuation bytes are 10xxxxxx (0x80 to 0xBF); any other byte starts a character, even a
    // one-byte invalid one.
    auto continuation = [](u8 b) { return b >= 0x80 && b < 0xC0; };
    if (!continuation(u8(s[offset]))) return offset;
    // Only the nearest lead byte within three bytes back can start a
    // sequence that covers offset.
    for (u64 k = 1; k <= 3 && k <= offset; k++) {
        u8 b = u8(s[offset - k]);
        if (continuation(b)) continue;
        // The lead at offset-k covers offset only if its decoded length reaches past it. In "é"
        // (C3 A9) at offset 1, k=1 and length 2 > 1 give 0. A stray continuation byte after an
        // ASCII byte stays its own character.
        return b >= 0xC0 && Utf8Text_CharLength(s, offset - k) > k ? offset - k : offset;
    }
    return offset;
}

u64 Utf8Text_Ceil(std::string_view s, u64 offset)
{
    u64 start = Utf8Text_Floor(s, offset);
    // Off a boundary this is the end of the character that holds offset. In "aé" (61 C3 A9),
    // offset 2 floors to 1, and 1 + 2 gives 3.
    return start == offset ? offset : start + Utf8Text_CharLength(s, start);
}

u64 Utf8Text_Prev(std::string_view s, u64 offset)
{
    if (offset == 0) return 0;
    if (offset > s.size()) return s.size();
    // One character back is the start of the character holding the byte just before offset.
    return Utf8Text_Floor(s, offset - 1);
}

u64 Utf8Text_Next(std::string_view s, u64 offset)
{
    if (offset >= s.size()) return s.size();
    u64 start = Utf8Text_Floor(s, offset);
    return start + Utf8Text_CharLength(s, start);
}

u64 Utf8Text_Cut(std::string_view s, u64 max)
{
    if (max >= s.size()) return s.size();
    return Utf8Text_Floor(s, max);
}

std::string Utf8Text_Encode(u32 c)
{
    std::string s;
    // The sequence length follows the code point's range: 0x20AC is below 0x10000, so it takes
    // three bytes, E2 82 AC.
    if (c < 0x80) {
        s += char(c);
    } else if (c < 0x800) {
        s += char(0xC0 | (c >> 6));
        s += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += char(0xE0 | (c >> 12));
        s += char(0x80 | ((c >> 6) & 0x3F));
        s += char(0x80 | (c & 0x3F));
    } else {
        s += char(0xF0 | (c >> 18));
        s += char(0x80 | ((c >> 12) & 0x3F));
        s += char(0x80 | ((c >> 6) & 0x3F));
        s += char(0x80 | (c & 0x3F));
    }
    return s;
}

std::string_view Utf8Text_UpToNul(std::string_view s)
{
    const void* nul = std::memchr(s.data(), 0, s.size());
    // memchr searches only within the view's size, so a view with no NUL comes back whole.
    return nul ? s.substr(0, size_t(static_cast<const char*>(nul) - s.data())) : s;
}

bool Utf8Text_IsWordByte(u8 b)
{
    // Every non-ASCII byte counts as a word byte, so all multibyte characters join words,
    // punctuation included.
    return b >= 0x80 || b == '_' || (b >= '0' && b <= '9') || Utf8Text_IsLower(b) || Utf8Text_IsUpper(b);
}

bool Utf8Text_IsLower(u8 b) { return b >= 'a' && b <= 'z'; }
bool Utf8Text_IsUpper(u8 b) { return b >= 'A' && b <= 'Z'; }

u32 Utf8Text_ByteClass(u8 b)
{
    if (b == '\t' || b == ' ') return 1;
    if (b == '\n' || b == '\r') return 3;
    return Utf8Text_IsWordByte(b) ? 0 : 2;
}
