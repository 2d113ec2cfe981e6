// Turns the bytes of a text into code points in one of three encodings.
// Malformed text never fails: each bad byte decodes to U+FFFD and decoding
// resumes at the next byte. The decoder refers to its text, which must
// outlive it.
#pragma once

#include <string_view>

#include "foundation/base.h"

namespace zv {

enum : u32 {
    TEXT_ENCODING_UTF8 = 0,
    TEXT_ENCODING_ASCII = 1,
    TEXT_ENCODING_CP1252 = 2, // Windows code page 1252, one byte per character
    // For type setters only (the decoder takes 0..2): the whole text as UTF-8
    // when it is valid UTF-8, else as code page 1252. Labels typed in the
    // editor are UTF-8; files made elsewhere keep their look.
    TEXT_ENCODING_UTF8_OR_CP1252 = 3,
};

struct DecodedChar {
    u32 codepoint;
    u64 index;  // of its first byte
    u64 length; // in bytes
};

class StringDecoder {
public:
    // Throws std::invalid_argument for an encoding other than 0..2.
    StringDecoder(std::string_view text, u32 encoding);

    // Throws std::out_of_range "StringDecoder index out of bounds" at or past the end.
    DecodedChar decode(u64 index) const;
    u64 size() const { return m_text.size(); }
    u32 encoding() const { return m_encoding; }

    class Iterator {
    public:
        explicit Iterator(const StringDecoder& decoder) : m_decoder(&decoder) {}
        bool hasNext() const { return m_index < m_decoder->size(); }
        // Both throw "StringDecoder iterator index out of bounds" past the end.
        DecodedChar next();
        DecodedChar peek() const;
        u64 index() const { return m_index; }

    private:
        const StringDecoder* m_decoder;
        u64 m_index = 0;
    };
    Iterator iterator() const { return Iterator(*this); }

private:
    std::string_view m_text;
    u32 m_encoding;
    DecodedChar (*m_decode)(std::string_view text, u64 index);
};

} // namespace zv

// True when every byte of the text belongs to a well-formed UTF-8 sequence.
bool StringDecoder_IsValidUtf8(std::string_view text);

// The code point of a code page 1252 byte (U+FFFD for the five unassigned ones).
u32 StringDecoder_Cp1252(u8 byte);
