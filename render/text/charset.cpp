/*
 * Keeps a CharSet's code points in a std::set, so duplicates collapse and iteration runs in
 * ascending order. Each insertion path first checks the code point with isValidCodepoint through
 * TEXT_ASSERT. The two shared sets are built by addRange and add inside function-local statics, so
 * each is made once, on first call.
 */
#include "render/text/charset.h"

#include "render/text/string_decoder.h"
#include "render/text/text_assert.h"

namespace zv {

bool CharSet::isValidCodepoint(u32 codepoint)
{
    return codepoint <= maxCodepoint && (codepoint < 0xD800 || codepoint > 0xDFFF);
}

void CharSet::add(u32 codepoint)
{
    TEXT_ASSERT("CharSet", isValidCodepoint(codepoint));
    m_codepoints.insert(codepoint);
}

void CharSet::add(const std::vector<u32>& codepoints)
{
    for (u32 codepoint : codepoints) {
        TEXT_ASSERT("CharSet", isValidCodepoint(codepoint));
        m_codepoints.insert(codepoint);
    }
}

void CharSet::add(std::initializer_list<u32> codepoints) { add(std::vector<u32>(codepoints)); }

void CharSet::addRange(u32 start, u32 end)
{
    TEXT_ASSERT("CharSet", start <= end);
    TEXT_ASSERT("CharSet", start <= maxCodepoint);
    TEXT_ASSERT("CharSet", end <= maxCodepoint);
    // The loop tests for the end after inserting, which makes the range inclusive. A range that
    // crosses the surrogates trips the assert on 0xD800; for example, addRange(0xD000, 0xE000)
    // stops there.
    for (u32 i = start;; i++) {
        TEXT_ASSERT("CharSet", isValidCodepoint(i));
        m_codepoints.insert(i);
        if (i == end) break;
    }
}

const CharSet& CharSet::ascii()
{
    // A function-local static is initialised once, even when several threads make the first call
    // together.
    static const CharSet set = [] {
        CharSet s;
        s.addRange(0, 127);
        return s;
    }();
    return set;
}

const CharSet& CharSet::latin1()
{
    static const CharSet set = [] {
        CharSet s;
        s.addRange(32, 126);
        s.addRange(160, 255);
        // Bytes that code page 1252 leaves undefined decode to 0xFFFD and are skipped. The control
        // ranges 0..31 and 127..159 are never added.
        for (u32 byte = 0x80; byte <= 0x9F; byte++) {
            u32 c = StringDecoder_Cp1252(u8(byte));
            if (c != 0xFFFD) s.add(c);
        }
        return s;
    }();
    return set;
}

} // namespace zv
