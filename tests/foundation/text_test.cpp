/*
 * Pins the text helpers with table-driven GoogleTest cases: number and list readers, IP and MAC
 * addresses, tokens, line skippers, natural and case-blind comparison, C-string helpers, character
 * classes, UTF-8 counting, path splitting, word replacement, splicing and formatting. The number
 * readers share one contract that the rows show. A value may be wrapped in double quotes, and
 * blanks after it are skipped. The returned pointer points at what follows. A missing number gives
 * the default and a lone minus gives minus the default, with every result clamped to [min, max]. A
 * null text returns null and stores the default clamped into the limits.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "foundation/text.h"

namespace {

// One row per text: the limits and the default go in, and the value and the rest of the text come
// out.
struct INTCASE {
    const char* text;
    i32 min, max, def;
    i32 value;
    const char* rest; // what the returned position points at
};

TEST(TextNumbers, ParseIntReadsDecimalHexQuotesAndClamps)
{
    // Digits build up in 32 bits and wrap before the clamp: 4294967297 is 2^32 + 1 and reads as 1,
    // 2147483648 reads as INT_MIN, and 0xFFFFFFFF reads as -1.
    const INTCASE cases[] = {
        {"0x1F", INT_MIN, INT_MAX, 7, 31, ""},
        {"0XfF rest", INT_MIN, INT_MAX, 7, 255, "rest"},
        {"\"-12\"  ,x", INT_MIN, INT_MAX, 7, -12, ",x"},
        {"", INT_MIN, INT_MAX, 7, 7, ""},
        {"-", INT_MIN, INT_MAX, 7, -7, ""},       // minus the default
        {"-", -5, 100, 7, -5, ""},                // ... clamped
        {"\"-x", INT_MIN, INT_MAX, 3, -3, "x"},   // after the quote and the sign
        {"0x", INT_MIN, INT_MAX, 9, 9, ""},       // bare prefix: no digit
        {"0xZ", INT_MIN, INT_MAX, 9, 9, "Z"},     // ... position after the prefix
        {"  12", INT_MIN, INT_MAX, 4, 4, "  12"}, // leading blanks are not skipped
        {"12abc", INT_MIN, INT_MAX, 0, 12, "abc"},
        {"-0x10", INT_MIN, INT_MAX, 0, -16, ""},
        {"4294967297", INT_MIN, INT_MAX, 0, 1, ""},       // wraps in 32 bits
        {"2147483648", INT_MIN, INT_MAX, 0, INT_MIN, ""}, // wraps to the most negative
        {"-2147483648", INT_MIN, INT_MAX, 0, INT_MIN, ""},
        {"0xFFFFFFFF", INT_MIN, INT_MAX, 0, -1, ""},
        {"150", 0, 100, 0, 100, ""},
        {"-150", 0, 100, 0, 0, ""},
        {"5\t\t9", 0, 100, 0, 5, "9"},
    };
    for (const INTCASE& c : cases) {
        // 12345 shows that the reader stores a value on every path, the default included.
        i32 v = 12345;
        const char* rest = Str_ParseInt(c.text, &v, c.min, c.max, c.def);
        EXPECT_EQ(v, c.value) << c.text;
        EXPECT_STREQ(rest, c.rest) << c.text;
        // Str_ToInt must give the same value as Str_ParseInt for every row.
        EXPECT_EQ(Str_ToInt(c.text, c.min, c.max, c.def), c.value) << c.text;
    }
    i32 v = 0;
    // The default 20, clamped into [0, 10], gives 10.
    EXPECT_EQ(Str_ParseInt(nullptr, &v, 0, 10, 20), nullptr);
    EXPECT_EQ(v, 10);
    EXPECT_STREQ(Str_ParseInt("42", nullptr, 0, 100, 0), ""); // the out pointer is optional
}

TEST(TextNumbers, ParseUIntHasNoSignAndClampsUnsigned)
{
    u32 v = 0;
    EXPECT_STREQ(Str_ParseUInt("4294967295", &v, 0, UINT_MAX, 0), "");
    EXPECT_EQ(v, 4294967295u);
    // There is no sign, so "-1" is no number: the default 8 is stored and the position stays at
    // the minus.
    EXPECT_STREQ(Str_ParseUInt("-1", &v, 0, UINT_MAX, 8), "-1");
    EXPECT_EQ(v, 8u);
    // 0x80000000 fits as unsigned and is clamped to the maximum 0x7FFFFFFF; the closing quote and
    // the blank are skipped, leaving "z".
    EXPECT_STREQ(Str_ParseUInt("\"0x80000000\" z", &v, 0, 0x7FFFFFFF, 0), "z");
    EXPECT_EQ(v, 0x7FFFFFFFu);
    // The default 1, clamped to [5, 9], gives 5.
    EXPECT_EQ(Str_ParseUInt(nullptr, &v, 5, 9, 1), nullptr);
    EXPECT_EQ(v, 5u);
}

struct FLOATCASE {
    const char* text;
    float def;
    float value;
    const char* rest;
};

TEST(TextNumbers, ParseFloatReadsDigitsAndFractionOnly)
{
    // Only digits, a point and a fraction are read. "1e5" stops at the 'e', "0x10" reads just the
    // 0, letters give the default, and both "5." and ".5" count.
    const FLOATCASE cases[] = {
        {"1.5", 0, 1.5f, ""},         {".5", 0, 0.5f, ""},      {"-2.25 x", 0, -2.25f, "x"},
        {"\"3\" y", 0, 3.0f, "y"},    {"5.", 0, 5.0f, ""},      {"1e5", 0, 1.0f, "e5"}, // no exponent form
        {"abc", 2.5f, 2.5f, "abc"},   {"-", 2.5f, -2.5f, ""},   {".", 2.5f, 2.5f, "."}, // a point alone is no number
        {"inf", 1.0f, 1.0f, "inf"},   {"0x10", 0, 0.0f, "x10"},                         // no hexadecimal form
        {"123.456", 0, 123.456f, ""},
    };
    for (const FLOATCASE& c : cases) {
        float v = -99.0f;
        const char* rest = Str_ParseFloat(c.text, &v, -1000.0f, 1000.0f, c.def);
        // EXPECT_FLOAT_EQ allows a few units in the last place, so 123.456 need not match bit for
        // bit here.
        EXPECT_FLOAT_EQ(v, c.value) << c.text;
        EXPECT_STREQ(rest, c.rest) << c.text;
    }
    float v = 0;
    // Out-of-range values clamp to the limits: 5000 becomes 10 and -5000 becomes -1.
    Str_ParseFloat("5000", &v, -1, 10, 0);
    EXPECT_EQ(v, 10.0f);
    Str_ParseFloat("-5000", &v, -1, 10, 0);
    EXPECT_EQ(v, -1.0f);
    // The default 7, clamped into [0, 1], gives 1.
    EXPECT_EQ(Str_ParseFloat(nullptr, &v, 0, 1, 7), nullptr);
    EXPECT_EQ(v, 1.0f);
}

TEST(TextNumbers, ParseNumberTellsIntegersFromFloats)
{
    // isFloat tells which output holds the result. A point, or no digits at all, makes it a float.
    // An integer is clamped to the limits truncated toward zero: 100.5 acts as 100 and 10.7 as 10,
    // and a limit beyond the int range saturates to INT_MAX.
    struct CASE {
        const char* text;
        float min, max, def;
        i32 isFloat, intValue;
        float floatValue;
        const char* rest;
    } cases[] = {
        {"12 x", -1e9f, 1e9f, 0, 0, 12, 0, "x"},
        {"-3", -1e9f, 1e9f, 0, 0, -3, 0, ""},
        {"1.5", -1e9f, 1e9f, 0, 1, 0, 1.5f, ""},
        {"\"-0.25\"", -1e9f, 1e9f, 0, 1, 0, -0.25f, ""},
        {"7.", -1e9f, 1e9f, 0, 1, 0, 7.0f, ""},
        {".", -1e9f, 1e9f, 4, 1, 0, 4.0f, "."},
        {"-q", -1e9f, 1e9f, 4, 1, 0, -4.0f, "q"},
        {"500", 0, 100.5f, 0, 0, 100, 0, ""}, // truncated maximum
        {"5", 10.7f, 20, 0, 0, 10, 0, ""},    // truncated minimum
        {"2.5", 0, 1, 0, 1, 0, 1.0f, ""},
        {"-5", -1e30f, 1e30f, 0, 0, -5, 0, ""},    // huge limits are not converted
        {"5", 1e30f, 2e30f, 0, 0, INT_MAX, 0, ""}, // ... unless used: saturated
    };
    for (const CASE& c : cases) {
        i32 iv = -1, isFloat = -1;
        float fv = 0;
        const char* rest = Str_ParseNumber(c.text, &iv, &fv, &isFloat, c.min, c.max, c.def);
        EXPECT_EQ(isFloat, c.isFloat) << c.text;
        // Only the output that isFloat selects is compared.
        if (c.isFloat)
            EXPECT_FLOAT_EQ(fv, c.floatValue) << c.text;
        else
            EXPECT_EQ(iv, c.intValue) << c.text;
        EXPECT_STREQ(rest, c.rest) << c.text;
    }
    // A null text gives a float result: the default 3 clamped to [0, 2], so 2.0 with isFloat 1.
    i32 iv = 5, isFloat = 0;
    float fv = 0;
    EXPECT_EQ(Str_ParseNumber(nullptr, &iv, &fv, &isFloat, 0, 2, 3), nullptr);
    EXPECT_EQ(isFloat, 1);
    EXPECT_EQ(fv, 2.0f);
}

TEST(TextNumbers, ListsStopAtTheMaximumOrAtAnUnreadableItem)
{
    i32 ints[4] = {0, 0, 0, 0};
    i32 count = -1;
    // With a maximum of 2, reading stops after the second item, with its separators skipped, so
    // the rest is "3".
    EXPECT_STREQ(Str_ParseIntList("1, 2, 3", ints, &count, 2, INT_MIN, INT_MAX, 0), "3");
    EXPECT_EQ(count, 2);
    EXPECT_EQ(ints[0], 1);
    EXPECT_EQ(ints[1], 2);

    // An unreadable item ends the list: count holds the items read, that item's slot gets the
    // default 9, and the rest points at the item.
    EXPECT_STREQ(Str_ParseIntList("4,5,x", ints, &count, 4, INT_MIN, INT_MAX, 9), "x");
    EXPECT_EQ(count, 2);
    EXPECT_EQ(ints[2], 9); // the unread item's slot holds the default

    const char* text = "1,2";
    // A maximum of 0 reads nothing and returns the text pointer unchanged.
    EXPECT_EQ(Str_ParseIntList(text, ints, &count, 0, 0, 9, 0), text);
    EXPECT_EQ(count, 0);
    EXPECT_STREQ(Str_ParseIntList("7 ,8", nullptr, &count, 4, 0, 9, 0), ""); // no array: only counts
    EXPECT_EQ(count, 2);

    u32 uints[3];
    // Unsigned items may exceed INT_MAX and may use the hex form.
    EXPECT_STREQ(Str_ParseUIntList("4000000000,0x10", uints, &count, 3, 0, UINT_MAX, 0), "");
    EXPECT_EQ(count, 2);
    EXPECT_EQ(uints[0], 4000000000u);
    EXPECT_EQ(uints[1], 16u);

    float floats[4];
    // Quoted items read like bare ones; after four items the rest begins at the fifth.
    EXPECT_STREQ(Str_ParseFloatList("1,2.5,\"3\",4,5,6", floats, &count, 4, -100, 100, 0), "5,6");
    EXPECT_EQ(count, 4);
    EXPECT_EQ(floats[1], 2.5f);
    EXPECT_EQ(floats[3], 4.0f);
    EXPECT_STREQ(Str_ParseFloatList(text, floats, &count, 0, 0, 1, 0), text);
}

TEST(TextAddresses, ParseIpFillsMissingPartsAndClampsEachPart)
{
    struct CASE {
        const char* text;
        u32 ip;
        const char* rest;
    } cases[] = {
        {"192.168.1.20", 0xC0A80114u, ""},        {"10.1", 0x0A010000u, ""},
        {"300.1.2.3", 0xFF010203u, ""},           {"-5.1.2.3", 0x00010203u, ""},
        {" \t\"1.2.3.4\" x", 0x01020304u, "x"},   {"1.2.3.4.5", 0x01020304u, ".5"},
        {"127.0.0.1:8000", 0x7F000001u, ":8000"}, {"x", 0, "x"},
    };
    // Parts fill the address from the high byte down, so "10.1" leaves the low bytes 0, and each
    // part clamps to [0, 255]. Leading blanks, tabs and a quote are skipped, and reading stops
    // after four parts or at a character that is not a dot.
    for (const auto& c : cases) {
        u32 ip = 1;
        EXPECT_STREQ(Str_ParseIp(c.text, &ip), c.rest) << c.text;
        EXPECT_EQ(ip, c.ip) << c.text;
    }
    u32 ip = 1;
    // A null text returns null and clears the address to 0.
    EXPECT_EQ(Str_ParseIp(nullptr, &ip), nullptr);
    EXPECT_EQ(ip, 0u);
}

TEST(TextAddresses, ParseMacReadsSixHexGroups)
{
    struct CASE {
        const char* text;
        u32 high;
        u16 low;
        const char* rest;
    } cases[] = {
        {"00:1A:2b:3C:4d:5E", 0x001A2B3Cu, 0x4D5E, ""},
        {"\"00-11-22-33-44-55\" x", 0x00112233u, 0x4455, " x"},
        {"1:2:3", 0x01020300u, 0, ""},
        {"FFF:1:2:3:4:5", 0xFF010203u, 0x0405, ""}, // a group is capped at 255
        {"", 0, 0, ""},
    };
    // The first four groups go into high, the first group in the top byte, and the last two into
    // low; missing groups read as 0. Dashes work as well as colons, and the blank after a closing
    // quote is kept, so the rest is " x".
    for (const auto& c : cases) {
        u32 high = 1;
        u16 low = 1;
        EXPECT_STREQ(Str_ParseMac(c.text, &high, &low), c.rest) << c.text;
        EXPECT_EQ(high, c.high) << c.text;
        EXPECT_EQ(low, c.low) << c.text;
    }
    u32 high = 1;
    u16 low = 1;
    // A null text clears both halves.
    EXPECT_EQ(Str_ParseMac(nullptr, &high, &low), nullptr);
    EXPECT_EQ(high, 0u);
    EXPECT_EQ(low, 0);
}

TEST(TextAddresses, FormatIpAndMac)
{
    char buf[32];
    EXPECT_STREQ(Str_FormatIp(buf, 0xC0A80114u), "192.168.1.20");
    EXPECT_STREQ(Str_FormatIp(buf, 0), "0.0.0.0");
    EXPECT_STREQ(Str_FormatIp(buf, 0xFFFFFFFFu), "255.255.255.255");
    // Only the low 16 bits of low are written, so 0xFFFF4D5E prints as 4D:5E; hex digits come out
    // upper-case.
    EXPECT_STREQ(Str_FormatMac(buf, 0x001A2B3Cu, 0xFFFF4D5Eu), "00:1A:2B:3C:4D:5E");
    u32 high;
    u16 low;
    // Writing and then reading back gives every byte of high and low again.
    Str_ParseMac(Str_FormatMac(buf, 0xDEADBEEFu, 0xCAFE), &high, &low);
    EXPECT_EQ(high, 0xDEADBEEFu);
    EXPECT_EQ(low, 0xCAFE);
}

TEST(TextTokens, ReadTokenQuotesDelimitersAndCuts)
{
    // size counts the terminator, so 4 keeps three characters and the rest of a longer token is
    // skipped, not returned. Blanks and tabs after the token are skipped, while another delimiter
    // stays at the start of the rest, as in ",def". Single and double quotes each keep the other
    // kind inside.
    struct CASE {
        const char* text;
        i32 size;
        const char* delimiters;
        const char* token;
        const char* rest;
    } cases[] = {
        {"abc,def", 16, ",", "abc", ",def"},
        {"word  \tnext", 16, " ", "word", "next"},
        {"\"a b\"  c", 16, " ", "a b", "c"},
        {"'x\"y' z", 16, " ", "x\"y", "z"},
        {"\"a\\\"b", 16, " ", "a\\", "b"}, // no escapes: the quote ends the token
        {"\"open", 16, " ", "open", ""},   // unterminated quote runs to the end
        {"abcdefghij rest", 4, " ", "abc", "rest"},
        {"abcdef rest", 1, " ", "", "rest"}, // size 1: only the terminator, still the whole token
        {"whole", 16, "", "whole", ""},
    };
    for (const auto& c : cases) {
        char buf[16];
        // The 'Z' fill would show up as extra characters if a token were left without a
        // terminator.
        std::memset(buf, 'Z', sizeof buf);
        EXPECT_STREQ(Str_ReadToken(c.text, buf, c.size, c.delimiters), c.rest) << c.text;
        EXPECT_STREQ(buf, c.token) << c.text;
    }
    char buf[4] = "xy";
    const char* empty = "";
    // An empty text returns the same pointer and empties the buffer.
    EXPECT_EQ(Str_ReadToken(empty, buf, 4, " "), empty);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(Str_ReadToken(nullptr, buf, 4, " "), nullptr);
    // A null buffer of size 0 still skips the token.
    EXPECT_STREQ(Str_ReadToken("a b", nullptr, 0, " "), "b");
    EXPECT_STREQ(Str_ReadToken("a\tb", buf, 4, nullptr), "b"); // no set: blanks, tabs, newlines
}

TEST(TextTokens, SkippersAndLines)
{
    // Separators are blanks, tabs and commas in any mix, while Str_SkipBlanks stops at a comma.
    EXPECT_STREQ(Str_SkipSeparators(" ,\t,x, "), "x, ");
    EXPECT_STREQ(Str_SkipBlanks(" \t,x"), ",x");
    // Str_FindLineEnd points at the newline itself, or at the terminator if there is none;
    // Str_NextLine steps past both characters of a "\n\r" or "\r\n" pair.
    EXPECT_STREQ(Str_FindLineEnd("ab\ncd"), "\ncd");
    EXPECT_STREQ(Str_FindLineEnd("ab"), "");
    EXPECT_STREQ(Str_NextLine("ab\n\rcd"), "cd");
    EXPECT_STREQ(Str_NextLine("ab\r\ncd"), "cd");
    EXPECT_STREQ(Str_NextLine("ab"), "");
    EXPECT_EQ(Str_SkipSeparators(nullptr), nullptr);
    EXPECT_EQ(Str_SkipBlanks(nullptr), nullptr);
    EXPECT_EQ(Str_FindLineEnd(nullptr), nullptr);
    EXPECT_EQ(Str_NextLine(nullptr), nullptr);
}

TEST(TextCompare, NaturalOrder)
{
    // Digit runs compare by value, so file2 sorts before file10, and an equal value with more
    // leading zeros sorts after. Elsewhere the first differing character decides, with upper case
    // before lower case, and a shorter text comes first. 4294967296 wraps to 0 and so sorts before
    // 1.
    struct CASE {
        const char* a;
        const char* b;
        i32 result;
    } cases[] = {
        {"file2", "file10", -1},
        {"file1a", "file1b", -1},
        {"file01", "file1", 1},
        {"file1", "file1", 0},
        {"", "a", -1},
        {"a", "", 1},
        {"", "", 0},
        {"A", "a", -1},     // case decides where only case differs
        {"Abc", "abb", -1}, // ... at the first such place
        {"abc", "ABD", 1},
        {"a", "ab", -1},
        {"x9y", "x9", 1},
        {"v4294967296", "v1", -1}, // digit runs wrap in 32 bits
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Str_CompareNatural(c.a, c.b), c.result) << c.a << " / " << c.b;
        // Each pair is also checked with its sides swapped, so the order must reverse exactly.
        EXPECT_EQ(Str_CompareNatural(c.b, c.a), -c.result) << c.b << " / " << c.a;
    }
}

TEST(TextCompare, CStringHelpersTolerateNull)
{
    EXPECT_EQ(Str_Length(nullptr), 0);
    EXPECT_EQ(Str_Length("abc"), 3);
    // A null side makes the comparisons answer 0.
    EXPECT_EQ(Str_Compare(nullptr, "a"), 0);
    EXPECT_LT(Str_Compare("a", "b"), 0);
    EXPECT_EQ(Str_CompareN("abc", "abd", 2), 0);
    EXPECT_EQ(Str_CompareN("abc", "abd", 0), 0);
    EXPECT_EQ(Str_CompareNoCase("Hello", "hELLO"), 0);
    // When one text is a prefix of the other, the answer is -1 or 1; otherwise it is the
    // difference of the upper-cased characters, 'A' - 'C' = -2.
    EXPECT_EQ(Str_CompareNoCase("ab", "abc"), -1);
    EXPECT_EQ(Str_CompareNoCase("abc", "ab"), 1);
    EXPECT_EQ(Str_CompareNoCase("a", "c"), 'A' - 'C');
    EXPECT_EQ(Str_CompareNoCase(nullptr, "x"), 0);
    EXPECT_EQ(Str_CompareNoCaseN("abcX", "ABCy", 3), 0);
    EXPECT_EQ(Str_CompareNoCaseN("abc", "abd", 0), 0);
    EXPECT_LT(Str_CompareNoCase("\xE9", "a"), 0); // bytes compare as signed chars

    char buf[16] = "keep";
    // A null source leaves the buffer untouched.
    EXPECT_STREQ(Str_Copy(buf, nullptr), "keep");
    EXPECT_STREQ(Str_Copy(buf, "ab"), "ab");
    EXPECT_STREQ(Str_Concat(buf, "cd"), "abcd");
    // Str_CopyN adds no terminator, so copying 1 character overwrites only the 'a' of "abcd".
    EXPECT_STREQ(Str_CopyN(buf, "xy", 1), "xbcd");
    EXPECT_EQ(Str_FindChar("abc", 'c'), 2);
    EXPECT_EQ(Str_FindChar("abc", 'z'), -1);
    EXPECT_EQ(Str_FindChar(nullptr, 'a'), -1);
    // The search starts at the given index, so "bc" is found at 4; a start past the end gives -1.
    EXPECT_EQ(Str_Find("abcabc", "bc", 2), 4);
    EXPECT_EQ(Str_Find("abc", "cd", 0), -1);
    EXPECT_EQ(Str_Find("abc", "a", 4), -1);
    char trim[] = "ab \t ";
    EXPECT_STREQ(Str_TrimRight(trim), "ab");
    // Bytes add as unsigned values: 1 + 255 = 256.
    EXPECT_EQ(Str_Sum("\x01\xFF"), 256u);
    EXPECT_EQ(Sys_Strlen("abcd"), 4);
    EXPECT_STREQ(Sys_Strcpy(buf, "z"), "z");
    const u8 be[9] = {0, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};
    EXPECT_EQ(Sys_ReadBE64(be + 1), 0x0102030405060708ull); // unaligned address
}

TEST(TextCompare, CharacterClasses)
{
    EXPECT_TRUE(Str_IsDigit('7'));
    EXPECT_FALSE(Str_IsDigit('a'));
    EXPECT_TRUE(Str_IsHexDigit('f'));
    EXPECT_TRUE(Str_IsHexDigit('F'));
    EXPECT_FALSE(Str_IsHexDigit('g'));
    EXPECT_EQ(Str_HexValue('b'), 11);
    // A character that is not hex gives 0.
    EXPECT_EQ(Str_HexValue('z'), 0);
    EXPECT_TRUE(Str_IsAlpha('Q'));
    // Only ASCII letters count; byte 0xE9 is no letter and Str_ToUpper leaves it unchanged.
    EXPECT_FALSE(Str_IsAlpha(char(0xE9)));
    EXPECT_EQ(Str_ToUpper('q'), 'Q');
    EXPECT_EQ(Str_ToUpper('1'), '1');
    EXPECT_EQ(Str_ToUpper(0xE9), 0xE9);
}

TEST(TextUtf8, LengthAndCharAt)
{
    const char* mixed = "a\xC3\xA9\xE2\x82\xAC"; // a, e acute, euro sign
    // A count of -1 reads to the terminator. A lead byte that lacks its continuation bytes,
    // whether cut off by the count or by the end, makes the whole length 0. Stray continuation
    // bytes and four-byte forms are passed over, and the rest still counts.
    EXPECT_EQ(Utf8_Length(mixed, -1), 3);
    EXPECT_EQ(Utf8_Length(mixed, 3), 2);
    EXPECT_EQ(Utf8_Length(mixed, 2), 0);   // continuation byte outside the count
    EXPECT_EQ(Utf8_Length("\xC3", -1), 0); // missing continuation byte
    EXPECT_EQ(Utf8_Length("ab\xE2\x82", -1), 0);
    EXPECT_EQ(Utf8_Length("\xF0\x9F\x98\x80x", -1), 1); // four-byte form counts as none
    EXPECT_EQ(Utf8_Length("\x80\x80z", -1), 1);         // stray continuation bytes
    EXPECT_EQ(Utf8_Length("abc", 0), 0);
    EXPECT_EQ(Utf8_Length("", -1), 0);
    EXPECT_EQ(Utf8_Length(nullptr, -1), 0);

    // Indexes count characters, not bytes; an index that is negative or past the end gives 0.
    EXPECT_EQ(Utf8_CharAt(mixed, 0, -1), u32('a'));
    EXPECT_EQ(Utf8_CharAt(mixed, 1, -1), 0xE9u);
    EXPECT_EQ(Utf8_CharAt(mixed, 2, -1), 0x20ACu);
    EXPECT_EQ(Utf8_CharAt(mixed, 3, -1), 0u);
    EXPECT_EQ(Utf8_CharAt(mixed, -1, -1), 0u);
    // A lead byte followed by a byte that is not a continuation gives 0, while a stray
    // continuation byte is passed over, so index 0 of "\x80z" is 'z'.
    EXPECT_EQ(Utf8_CharAt("\xC3x", 0, -1), 0u);
    EXPECT_EQ(Utf8_CharAt("\x80z", 0, -1), u32('z'));
    // The largest index is past every text, well-formed or not.
    EXPECT_EQ(Utf8_CharAt(mixed, INT_MAX, -1), 0u);
    EXPECT_EQ(Utf8_CharAt("\xC3x", INT_MAX, -1), 0u);
    EXPECT_EQ(Utf8_CharAt("", INT_MAX, -1), 0u);
}

TEST(TextPaths, SplitReplaceFolderAndName)
{
    struct CASE {
        const char* path;
        const char* name;
        const char* extension;
    } cases[] = {
        {"/a/b/file.txt", "file", ".txt"},
        {"/a.dir/file", "file", ""},
        {"C:\\x\\y.tar.gz", "y.tar", ".gz"},
        {"vol:name.", "name", "."},
        {".hidden", "", ".hidden"},
        {"plain", "plain", ""},
        {"", "", ""},
    };
    // The name runs from after the last '/', '\\' or ':' up to the last dot after it, so a dot in
    // a folder is ignored. With no dot the extension is empty, a trailing dot is the whole
    // extension, and a leading dot makes the whole name the extension.
    for (const auto& c : cases) {
        char name[32] = "junk", ext[32] = "junk";
        Path_SplitNameExt(c.path, name, ext);
        EXPECT_STREQ(name, c.name) << c.path;
        EXPECT_STREQ(ext, c.extension) << c.path;
    }
    char name[8] = "junk";
    // A null path empties the name, and the extension buffer may be null.
    Path_SplitNameExt(nullptr, name, nullptr);
    EXPECT_STREQ(name, "");

    char path[64] = "/a.b/file.txt";
    // The extension is replaced from the last dot of the file name, not the folder's dot; null
    // removes it.
    EXPECT_STREQ(Path_ReplaceExtension(path, ".xml"), "/a.b/file.xml");
    EXPECT_STREQ(Path_ReplaceExtension(path, nullptr), "/a.b/file");
    EXPECT_STREQ(Path_ReplaceExtension(path, ".png"), "/a.b/file.png");

    cstring<64> folder;
    // The folder is everything before the last '/'; a slash only at the first character, or no
    // slash at all, gives an empty folder.
    Path_GetFolder("/usr/lib/x.so", &folder);
    EXPECT_STREQ(folder.text, "/usr/lib");
    Path_GetFolder("/root", &folder);
    EXPECT_STREQ(folder.text, "");
    Path_GetFolder("noslash", &folder);
    EXPECT_STREQ(folder.text, "");
    // '/', '\\' and ':' all split off the file name.
    EXPECT_STREQ(Path_GetFileName("a/b\\c:d.e"), "d.e");
    EXPECT_STREQ(Path_GetFileName("plain"), "plain");
    EXPECT_EQ(Path_GetFileName(nullptr), nullptr);
}

TEST(TextRewrite, ReplaceWordAndSpliceRespectTheSize)
{
    char out[64];
    struct CASE {
        const char* text;
        const char* word;
        const char* replacement;
        i32 size;
        const char* result;
    } cases[] = {
        {"x+x*xx", "x", "yy", 64, "yy+yy*yyyy"}, // back-to-back words are all replaced
        {"ax x_x", "x", "Q", 64, "ax Q_x"},      // only after a non-word character
        {"abab", "ab", "", 64, ""},
        {"abc", "", "Q", 64, "abc"},
        {"a a a", "a", "bbb", 6, "bbb b"},
        {"text", "t", "T", 1, ""},
    };
    for (const auto& c : cases) {
        // size counts the terminator, so 6 keeps five characters and can cut a replacement part
        // way; the return value is the length actually written.
        i32 n = Str_ReplaceWord(out, c.text, c.word, c.replacement, c.size);
        EXPECT_STREQ(out, c.result) << c.text;
        EXPECT_EQ(n, i32(std::strlen(c.result)));
    }
    // The arguments are the text, the insert, the position and the count to drop there: inserting
    // "big " at 6 gives 15 characters.
    EXPECT_EQ(Str_Splice(out, "hello world", "big ", 6, 0, 64), 15);
    EXPECT_STREQ(out, "hello big world");
    Str_Splice(out, "hello world", "", 0, 6, 64);
    EXPECT_STREQ(out, "world");
    Str_Splice(out, "abc", "X", 3, 1, 64); // at the end: nothing inserted
    EXPECT_STREQ(out, "abc");
    Str_Splice(out, "abc", "XYZ", 1, 99, 64); // skipping past the end stops there
    EXPECT_STREQ(out, "aXYZ");
    // Size 5 keeps four characters of "aXYZcdef", so only "aXYZ" remains.
    Str_Splice(out, "abcdef", "XYZ", 1, 1, 5);
    EXPECT_STREQ(out, "aXYZ");
}

TEST(TextFormat, IntegersAndFloats)
{
    char buf[64];
    EXPECT_STREQ(Str_FormatInt(buf, 0), "0");
    EXPECT_STREQ(Str_FormatInt(buf, -42), "-42");
    EXPECT_STREQ(Str_FormatInt(buf, INT_MIN), "-2147483648");
    EXPECT_STREQ(Str_FormatInt(buf, INT_MAX), "2147483647");
    // Str_FormatIntEnd returns the address of the terminator, buf + 4 for four digits, so writing
    // can go on from there.
    char* end = Str_FormatIntEnd(buf, 1234);
    EXPECT_EQ(end, buf + 4);
    EXPECT_EQ(*end, 0);
    EXPECT_STREQ(Str_FormatFloat(buf, 1.5f), "1.500000");
    // Six decimals as with "%f", and a tiny negative keeps its minus sign.
    EXPECT_STREQ(Str_FormatFloat(buf, -0.0000004f), "-0.000000");
    EXPECT_STREQ(Str_FormatFloat(buf, 16777216.0f), "16777216.000000");
    // Str_Printf returns the length written, 8 for "7-x-2.50", and 0 when there is no buffer.
    EXPECT_EQ(Str_Printf(buf, "%d-%s-%.2f", 7, "x", 2.5), 8);
    EXPECT_STREQ(buf, "7-x-2.50");
    EXPECT_EQ(Str_Printf(nullptr, "%d", 1), 0);
}

} // namespace
