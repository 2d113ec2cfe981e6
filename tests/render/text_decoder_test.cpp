// Fonts, character sets and the string decoder.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "render/text/charset.h"
#include "render/text/font.h"
#include "render/text/string_decoder.h"

namespace {

// One decoded character as the tests compare it: its codepoint and how many bytes it took; the
// defaulted == lets whole vectors be compared in one EXPECT_EQ.
struct Decoded {
    u32 codepoint;
    u64 length;
    bool operator==(const Decoded&) const = default;
};

// Walks the decoder's iterator from the first byte until hasNext is false and keeps each character
// with its byte length, so a table row states the full sequence the decoder yields.
std::vector<Decoded> DecodeAll(const std::string& bytes, u32 encoding)
{
    zv::StringDecoder decoder(bytes, encoding);
    std::vector<Decoded> out;
    for (auto it = decoder.iterator(); it.hasNext();) {
        zv::DecodedChar c = it.next();
        out.push_back({c.codepoint, c.length});
    }
    return out;
}

} // namespace

TEST(StringDecoder, TableOfEncodings)
{
    // Each rejected byte becomes its own U+FFFD of length 1, so a broken three-byte sequence
    // yields three of these and a stray continuation byte costs only itself: 80 then 'z' gives
    // bad, then 'z' of length 1.
    const Decoded bad{0xFFFD, 1};
    struct Case {
        const char* name;
        std::string bytes;
        u32 encoding;
        std::vector<Decoded> expected;
    } cases[] = {
        {"euro sign", "\xE2\x82\xAC", zv::TEXT_ENCODING_UTF8, {{0x20AC, 3}}},
        {"truncated at the end", "\xE2\x82", zv::TEXT_ENCODING_UTF8, {bad, bad}},
        {"surrogate", "\xED\xA0\x80", zv::TEXT_ENCODING_UTF8, {bad, bad, bad}},
        {"overlong four bytes", "\xF0\x8F\xBF\xBF", zv::TEXT_ENCODING_UTF8, {bad, bad, bad, bad}},
        {"two bytes", "a\xC3\xA9", zv::TEXT_ENCODING_UTF8, {{'a', 1}, {0xE9, 2}}},
        {"four bytes", "\xF0\x9F\x98\x80", zv::TEXT_ENCODING_UTF8, {{0x1F600, 4}}},
        {"above U+10FFFF", "\xF4\x90\x80\x80", zv::TEXT_ENCODING_UTF8, {bad, bad, bad, bad}},
        {"C0 and F5", "\xC0\xAF\xF5", zv::TEXT_ENCODING_UTF8, {bad, bad, bad}},
        {"stray continuation", "\x80z", zv::TEXT_ENCODING_UTF8, {bad, {'z', 1}}},
        {"cp1252 0x80", "\x80", zv::TEXT_ENCODING_CP1252, {{0x20AC, 1}}},
        {"cp1252 0x81 unassigned", "\x81", zv::TEXT_ENCODING_CP1252, {bad}},
        {"cp1252 0xA0", "\xA0", zv::TEXT_ENCODING_CP1252, {{0xA0, 1}}},
        {"cp1252 0x85 and 0x9F", "\x85\x9F", zv::TEXT_ENCODING_CP1252, {{0x2026, 1}, {0x178, 1}}},
        {"ascii 0xE9", "\xE9", zv::TEXT_ENCODING_ASCII, {bad}},
        {"ascii 0x7F", "\x7F", zv::TEXT_ENCODING_ASCII, {{0x7F, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DecodeAll(c.bytes, c.encoding), c.expected);
    }
}

TEST(StringDecoder, ValidUtf8)
{
    struct Case {
        const char* bytes;
        bool valid;
    } cases[] = {
        {"", true},
        {"plain", true},
        {"a\xC3\xA9", true},
        {"\xEF\xBF\xBD", true},
        {"\xF0\x9F\x98\x80", true},
        {"\xE9t\xE9", false},
        {"\xC3\xA9\x80", false},
        {"\xE2\x82", false},
        {"\xED\xA0\x80", false},
    };
    // The surrogate and cut-off rows fail here just as they decode to U+FFFD in the table above;
    // the empty string counts as valid.
    for (const Case& c : cases) EXPECT_EQ(StringDecoder_IsValidUtf8(c.bytes), c.valid) << c.bytes;
}

TEST(StringDecoder, IndexPastTheEndThrows)
{
    std::string text = "ab";
    zv::StringDecoder decoder(text, zv::TEXT_ENCODING_UTF8);
    // decode takes a byte index and reports it back in index; index 2 of the two-byte text is one
    // past the end and throws out_of_range with the message checked below.
    EXPECT_EQ(decoder.decode(1).codepoint, u32('b'));
    EXPECT_EQ(decoder.decode(1).index, 1u);
    try {
        decoder.decode(2);
        FAIL() << "no error";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "StringDecoder index out of bounds");
    }
    auto it = decoder.iterator();
    // peek does not advance: it and the following next both return 'a'; after the last next, peek
    // throws with a message of its own.
    EXPECT_EQ(it.peek().codepoint, u32('a'));
    EXPECT_EQ(it.next().codepoint, u32('a'));
    EXPECT_EQ(it.next().codepoint, u32('b'));
    EXPECT_FALSE(it.hasNext());
    try {
        it.peek();
        FAIL() << "no error";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "StringDecoder iterator index out of bounds");
    }
    // The encoding value 3 is not accepted by the constructor, which throws invalid_argument.
    EXPECT_THROW(zv::StringDecoder(text, 3), std::invalid_argument);
}

TEST(CharSet, SharedSetsAndRanges)
{
    // latin1 holds 218 codepoints, including U+2026 but not 0x7F or the unassigned 0x81; the last
    // check shows that each call returns the same shared object.
    EXPECT_EQ(zv::CharSet::latin1().size(), 218u);
    EXPECT_EQ(zv::CharSet::ascii().size(), 128u);
    EXPECT_TRUE(zv::CharSet::latin1().contains(0x2026));
    EXPECT_FALSE(zv::CharSet::latin1().contains(0x7F));
    EXPECT_FALSE(zv::CharSet::latin1().contains(0x81));
    EXPECT_EQ(&zv::CharSet::latin1(), &zv::CharSet::latin1());

    zv::CharSet set;
    EXPECT_TRUE(set.empty());
    // add ignores the duplicate 50 and addRange includes both ends, so 9..11 adds 9 and 11 beside
    // the existing 10, and iteration yields the four in ascending order.
    set.add({50, 10, 50});
    set.addRange(9, 11);
    EXPECT_EQ(std::vector<u32>(set.begin(), set.end()), (std::vector<u32>{9, 10, 11, 50}));
    EXPECT_FALSE(zv::CharSet::isValidCodepoint(0xD800));
    EXPECT_FALSE(zv::CharSet::isValidCodepoint(0x110000));
    EXPECT_TRUE(zv::CharSet::isValidCodepoint(0x10FFFF));
}

TEST(CharSetDeathTest, InvalidCodepointsAreFatal)
{
    // addRange checks each codepoint as it goes, so the range from 0xD7FF dies on 0xD800; the
    // patterns are regexes, hence the escaped parentheses.
    EXPECT_DEATH(
        {
            zv::CharSet set;
            set.addRange(0xD7FF, 0xE000);
        },
        "CharSet: addRange: Assertion `isValidCodepoint\\(i\\)' failed");
    EXPECT_DEATH(
        {
            zv::CharSet set;
            set.addRange(5, 4);
        },
        "Assertion `start <= end' failed");
    EXPECT_DEATH(
        {
            zv::CharSet set;
            set.addRange(0, 0x110000);
        },
        "Assertion `end <= maxCodepoint' failed");
    EXPECT_DEATH(
        {
            zv::CharSet set;
            set.add(0xDC00);
        },
        "CharSet: add: Assertion `isValidCodepoint\\(codepoint\\)' failed");
}

TEST(CharSet, RangeBeforeTheSurrogatesKeepsWhatItAdded)
{
    // The death test runs in a child; here the part before U+D800 is checked.
    zv::CharSet set;
    // Both ends of the inclusive range are valid, so the set holds exactly two members.
    set.addRange(0xD7FE, 0xD7FF);
    EXPECT_EQ(set.size(), 2u);
}

TEST(Font, StandardFonts)
{
    // Each factory fixes family, weight and flags, with flag 2 for the monospace face and weight
    // 700 for bold; only the size comes from the argument.
    EXPECT_EQ(zv::Font::defaultFont(12), (zv::Font{"Tahoma", 12, 400, 0}));
    EXPECT_EQ(zv::Font::monospaceFont(9), (zv::Font{"Menlo-Regular", 9, 400, 2}));
    EXPECT_EQ(zv::Font::boldFont(20), (zv::Font{"Tahoma-Bold", 20, 700, 0}));
}
