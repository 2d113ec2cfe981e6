/*
 * Decodes one character at a time through a function pointer chosen in the constructor, so decode
 * only checks the index before calling it. Iterator asks its decoder for the character at its
 * index and steps by that character's byte length. StringDecoder_IsValidUtf8 reuses the UTF-8
 * decoder on a whole text.
 */
#include "render/text/string_decoder.h"

#include <stdexcept>

namespace zv {

namespace {

constexpr u32 kReplacement = 0xFFFD;

// Code page 1252 at 0x80..0x9F.
constexpr u16 kCp1252High[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,
};

// Bytes 0x80..0xBF, the only ones allowed after a UTF-8 lead byte.
bool Continuation(u8 b) { return b >= 0x80 && b <= 0xBF; }

DecodedChar DecodeAscii(std::string_view text, u64 i)
{
    u8 b = u8(text[i]);
    return {b < 0x80 ? b : kReplacement, i, 1};
}

DecodedChar DecodeCp1252(std::string_view text, u64 i) { return {StringDecoder_Cp1252(u8(text[i])), i, 1}; }

DecodedChar DecodeUtf8(std::string_view text, u64 i)
{
    const u8* s = reinterpret_cast<const u8*>(text.data()) + i;
    u64 left = text.size() - i;
    u8 b = s[0];
    if (b < 0x80) return {b, i, 1};
    // Leads 0xC0 and 0xC1 are left out because they could only encode code points below 0x80; e.g.
    // C3 A9 gives (0x03 << 6) | 0x29 = U+00E9.
    if (b >= 0xC2 && b <= 0xDF) {
        if (left >= 2 && Continuation(s[1])) return {(u32(b & 0x1F) << 6) | (s[1] & 0x3F), i, 2};
    } else if (b >= 0xE0 && b <= 0xEF) {
        // The second-byte bounds reject overlong three-byte forms after 0xE0 and the surrogates
        // U+D800..U+DFFF after 0xED.
        if (left >= 3 && Continuation(s[1]) && Continuation(s[2]) && !(b == 0xE0 && s[1] < 0xA0) &&
            !(b == 0xED && s[1] >= 0xA0))
            return {(u32(b & 0x0F) << 12) | (u32(s[1] & 0x3F) << 6) | (s[2] & 0x3F), i, 3};
    } else if (b >= 0xF0 && b <= 0xF4) {
        // After 0xF0 the second byte must be at least 0x90 (no overlong form); after 0xF4 it must
        // be below 0x90 (nothing past U+10FFFF).
        if (left >= 4 && Continuation(s[1]) && Continuation(s[2]) && Continuation(s[3]) &&
            !(b == 0xF0 && s[1] < 0x90) && !(b == 0xF4 && s[1] >= 0x90))
            return {(u32(b & 0x07) << 18) | (u32(s[1] & 0x3F) << 12) | (u32(s[2] & 0x3F) << 6) | (s[3] & 0x3F), i, 4};
    }
    // The continuation bytes that followed a broken lead are then each read as lead bytes, and
    // each gives a U+FFFD of its own.
    return {kReplacement, i, 1};
}

} // namespace

StringDecoder::StringDecoder(std::string_view text, u32 encoding) : m_text(text), m_encoding(encoding)
{
    switch (encoding) {
    case TEXT_ENCODING_UTF8: m_decode = DecodeUtf8; break;
    case TEXT_ENCODING_ASCII: m_decode = DecodeAscii; break;
    case TEXT_ENCODING_CP1252: m_decode = DecodeCp1252; break;
    default: throw std::invalid_argument("StringDecoder encoding unknown");
    }
}

DecodedChar StringDecoder::decode(u64 index) const
{
    if (index >= m_text.size()) throw std::out_of_range("StringDecoder index out of bounds");
    return m_decode(m_text, index);
}

DecodedChar StringDecoder::Iterator::next()
{
    DecodedChar c = peek();
    // Steps by the decoded length, so the next call starts at the following character and never
    // inside a multi-byte one.
    m_index += c.length;
    return c;
}

DecodedChar StringDecoder::Iterator::peek() const
{
    if (m_index >= m_decoder->size()) throw std::out_of_range("StringDecoder iterator index out of bounds");
    return m_decoder->decode(m_index);
}

} // namespace zv

bool StringDecoder_IsValidUtf8(std::string_view text)
{
    for (u64 i = 0; i < text.size();) {
        zv::DecodedChar c = zv::DecodeUtf8(text, i);
        if (c.codepoint == zv::kReplacement && c.length == 1) return false; // a bad byte, not an encoded U+FFFD
        i += c.length;
    }
    return true;
}

u32 StringDecoder_Cp1252(u8 byte) { return byte >= 0x80 && byte <= 0x9F ? zv::kCp1252High[byte - 0x80] : byte; }
