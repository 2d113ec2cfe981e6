// Script values: ownership through stores, copies and moves, conversions,
// and the text forms of a symbol's values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "script/symbol.h"
#include "script/value.h"

namespace {

// A value array a test owns; released at the end.
struct Values {
    // Eight slots; tests use only the first few, and ValueSymbol and FormatValue read them through
    // a symbol's values pointer.
    SCRIPT_VALUE v[8];
    // Each slot is initialized before any test stores into it, and the destructor releases all
    // eight, so texts and custom values a test leaves behind are freed when it ends.
    Values()
    {
        for (SCRIPT_VALUE& x : v) Parser_InitValue(&x);
    }
    ~Values()
    {
        for (SCRIPT_VALUE& x : v) Parser_ReleaseValue(&x);
    }
};

// Counts releases and copies of a custom type whose payload is a plain number.
struct CountingType : Parser_DataCustomType {
    int releases = 0;
    int copies = 0;
    void Release(SCRIPT_VALUE*) override { releases++; }
    // Writes the payload as an int in angle brackets: a payload of 9 formats as <9>, as the
    // FormatValue test expects.
    void Format(string* text, const SCRIPT_VALUE* v) override { text->AppendFormat("<%d>", int(v->payload)); }
    // Counts the copy, then gives dst the same payload and this handler, so the copy keeps the
    // type id set on the handler (4 in CustomTypesGoThroughTheirHandler).
    void Copy(SCRIPT_VALUE* dst, const SCRIPT_VALUE* src) override
    {
        copies++;
        Parser_SetCustomValue(dst, src->payload, this);
    }
};

float Float(const SCRIPT_VALUE& v) { return Parser_ToFloat(&v); }

TEST(Value, StoresReplaceTypeAndReuseTexts)
{
    Values a;
    SCRIPT_VALUE* v = &a.v[0];
    Parser_SetCString(v, "abc");
    ASSERT_EQ(v->type, VALUE_TEXT);
    // Keeps the payload so the next store can be checked to keep the same text object.
    u64 text = v->payload;
    Parser_SetCString(v, "longer text");
    EXPECT_EQ(v->payload, text) << "a text store reuses the text object";
    EXPECT_STREQ(Parser_ValueText(v), "longer text");

    Parser_SetInt(v, 7); // deletes the text object (the leak checker would see it otherwise)
    EXPECT_EQ(v->type, VALUE_INT);
    EXPECT_EQ(Parser_ToInt(v), 7);
    Parser_SetInt(v, -3);
    EXPECT_EQ(Parser_ToInt(v), -3);
    EXPECT_EQ(v->payload, 0xFFFFFFFDu) << "only the low half holds the number";

    Parser_SetFloat(v, 2.5f);
    EXPECT_EQ(v->type, VALUE_FLOAT);
    EXPECT_EQ(Float(*v), 2.5f);

    // A null C string still yields a text value, one that reads as the empty string.
    Parser_SetCString(v, nullptr);
    EXPECT_EQ(v->type, VALUE_TEXT);
    EXPECT_STREQ(Parser_ValueText(v), "");

    Parser_ResetValue(v);
    EXPECT_EQ(v->type, VALUE_EMPTY);
    EXPECT_EQ(v->payload, 0u);
}

TEST(Value, ClearedTextReadsEmptyAndTakesANewObject)
{
    Values a;
    Parser_SetCString(&a.v[0], "abc");
    // Clearing keeps the type VALUE_TEXT but drops the object (payload 0), and it still compares
    // equal to a stored empty text.
    Parser_ClearValue(&a.v[0]);
    EXPECT_EQ(a.v[0].type, VALUE_TEXT);
    EXPECT_EQ(a.v[0].payload, 0u);
    EXPECT_STREQ(Parser_ValueText(&a.v[0]), "");
    Parser_SetCString(&a.v[1], "");
    EXPECT_EQ(Parser_CompareValues(&a.v[0], &a.v[1]), 0);
    Parser_SetCString(&a.v[0], "again");
    EXPECT_STREQ(Parser_ValueText(&a.v[0]), "again");
}

TEST(Value, CopyAndMove)
{
    Values a;
    SCRIPT_VALUE *x = &a.v[0], *y = &a.v[1], *z = &a.v[2];

    // A text into an int: a new, independent text object.
    Parser_SetCString(x, "abc");
    Parser_SetInt(y, 1);
    Parser_CopyValue(y, x);
    ASSERT_EQ(y->type, VALUE_TEXT);
    // A different payload means a separate text object, which is why changing x below leaves y
    // reading abc.
    EXPECT_NE(y->payload, x->payload);
    EXPECT_STREQ(Parser_ValueText(y), "abc");
    Parser_SetCString(x, "changed");
    EXPECT_STREQ(Parser_ValueText(y), "abc");

    // A float into a text: the text is released.
    Parser_SetFloat(z, 1.5f);
    Parser_CopyValue(y, z);
    EXPECT_EQ(y->type, VALUE_FLOAT);
    EXPECT_EQ(Float(*y), 1.5f);

    // A cleared text copied into a text empties it.
    Parser_SetCString(y, "full");
    Parser_ClearValue(x);
    // Copying a cleared text over the text full leaves y a text that reads empty.
    Parser_CopyValue(y, x);
    EXPECT_EQ(y->type, VALUE_TEXT);
    EXPECT_STREQ(Parser_ValueText(y), "");

    Parser_SetCString(x, "moved");
    Parser_MoveValue(z, x);
    EXPECT_STREQ(Parser_ValueText(z), "moved");
    EXPECT_EQ(x->type, VALUE_EMPTY);
    EXPECT_EQ(x->payload, 0u);
    EXPECT_EQ(x->handler, nullptr);
}

TEST(Value, CustomTypesGoThroughTheirHandler)
{
    CountingType type;
    type.id = 4;
    // type is declared before a, so it outlives a and is still alive when the destructor of a
    // releases the slots.
    Values a;
    Parser_SetCustomValue(&a.v[0], 42, &type);
    EXPECT_EQ(a.v[0].type, 4u);
    EXPECT_EQ(a.v[0].handler, &type);

    Parser_SetCString(&a.v[1], "old");
    // The handler's Copy runs once, and replacing the text old does not call the custom Release,
    // which stays at 0 until the SetInt below.
    Parser_CopyValue(&a.v[1], &a.v[0]);
    EXPECT_EQ(type.copies, 1);
    EXPECT_EQ(a.v[1].type, 4u);
    EXPECT_EQ(a.v[1].payload, 42u);

    Parser_SetInt(&a.v[1], 1);
    EXPECT_EQ(type.releases, 1);
    EXPECT_EQ(a.v[1].handler, nullptr);
    Parser_ReleaseValue(&a.v[0]);
    EXPECT_EQ(type.releases, 2);
    // After release the value reads 0, so the destructor of a finds no custom value and releases
    // stays at 2.
    EXPECT_EQ(Parser_ToInt(&a.v[0]), 0);
}

TEST(Value, Conversions)
{
    Values a;
    struct {
        float f;
        i32 i;
    } const truncations[] = {{2.9f, 2}, {-2.9f, -2}, {0.0f, 0}, {3e9f, 2147483647}, {-3e9f, -2147483647 - 1}};
    for (const auto& c : truncations) {
        Parser_SetFloat(&a.v[0], c.f);
        EXPECT_EQ(Parser_ToInt(&a.v[0]), c.i) << c.f;
    }
    Parser_SetFloat(&a.v[0], std::nanf(""));
    Parser_ToInt(&a.v[0]); // any value, but defined
    Parser_SetInt(&a.v[0], -7);
    EXPECT_EQ(Parser_ToFloat(&a.v[0]), -7.0f);
    // v[1] has only been initialized, and a value in that state reads as 0 both as an int and as a
    // float.
    EXPECT_EQ(Parser_ToInt(&a.v[1]), 0);
    EXPECT_EQ(Parser_ToFloat(&a.v[1]), 0.0f);
    Parser_SetCString(&a.v[1], "12");
    // Texts are not parsed as numbers, so the text 12 converts to 0.
    EXPECT_EQ(Parser_ToInt(&a.v[1]), 0);
    EXPECT_EQ(Parser_ToFloat(&a.v[1]), 0.0f);
}

TEST(Value, CompareValues)
{
    Values a;
    Parser_SetCString(&a.v[0], "abc");
    Parser_SetCString(&a.v[1], "abd");
    EXPECT_LT(Parser_CompareValues(&a.v[0], &a.v[1]), 0);
    Parser_SetCString(&a.v[1], "abc");
    EXPECT_EQ(Parser_CompareValues(&a.v[0], &a.v[1]), 0);
    Parser_SetInt(&a.v[2], 5);
    Parser_SetInt(&a.v[3], 5);
    EXPECT_EQ(Parser_CompareValues(&a.v[2], &a.v[3]), 0);
    Parser_SetInt(&a.v[2], 2147483647);
    Parser_SetInt(&a.v[3], -1);
    // INT_MAX against -1 would overflow if the comparison subtracted the two; the test only
    // requires a nonzero result.
    EXPECT_NE(Parser_CompareValues(&a.v[2], &a.v[3]), 0); // wraps, no overflow
    Parser_SetFloat(&a.v[3], 5.0f);
    Parser_SetInt(&a.v[2], 5);
    // An int 5 and a float 5.0 have different payload bits and are not equal.
    EXPECT_NE(Parser_CompareValues(&a.v[2], &a.v[3]), 0); // bits differ
}

// A value symbol over an array the test owns.
struct ValueSymbol {
    Values values;
    SYMBOL symbol;
    // The symbol reads values.v directly: count is how many slots are in use, and capacity is how
    // many ParseValue may fill.
    ValueSymbol(u32 count, u32 capacity)
    {
        symbol.valueKind = SYMBOL_VALUES;
        symbol.values = values.v;
        symbol.count = count;
        symbol.capacity = capacity;
    }
};

std::string Format(const SYMBOL* s, u32 decimals)
{
    dstring out;
    // Starting with the equals sign shows that FormatValue appends to the text rather than
    // replacing it.
    out.Assign("=");
    Parser_FormatValue(s, &out, decimals);
    return out.text;
}

TEST(Value, FormatValue)
{
    ValueSymbol s(3, 8);
    Parser_SetInt(&s.values.v[0], 3);
    Parser_SetFloat(&s.values.v[1], 0.5f);
    Parser_SetCString(&s.values.v[2], "abc");
    EXPECT_EQ(Format(&s.symbol, 2), "=3,0.50,'abc'");
    // Decimals above six still give six places (0.500000), and 0 gives no decimal point (0.5
    // writes 0).
    EXPECT_EQ(Format(&s.symbol, 10), "=3,0.500000,'abc'");
    EXPECT_EQ(Format(&s.symbol, 0), "=3,0,'abc'");

    s.symbol.count = 1;
    EXPECT_EQ(Format(&s.symbol, 2), "=3");
    s.symbol.count = 0;
    EXPECT_EQ(Format(&s.symbol, 2), "=");
    s.symbol.count = 3;
    // With SYMBOL_FLOATS, this call writes nothing after the equals sign, even with count 3.
    s.symbol.valueKind = SYMBOL_FLOATS;
    EXPECT_EQ(Format(&s.symbol, 2), "=");

    s.symbol.valueKind = SYMBOL_VALUES;
    Parser_ClearValue(&s.values.v[2]); // a text without object writes ''
    CountingType type;
    Parser_SetCustomValue(&s.values.v[0], 9, &type);
    EXPECT_EQ(Format(&s.symbol, 1), "=<9>,0.5,''");
    // type is destroyed before s, so no slot may still name its handler when the destructor of s
    // releases its values.
    Parser_ResetValue(&s.values.v[0]);

    // A long text is written whole, closing quote included.
    const std::string longText(3000, 'q');
    Parser_SetCString(&s.values.v[2], longText.c_str());
    EXPECT_EQ(Format(&s.symbol, 1), "=0,0.5,'" + longText + "'");
}

struct ParseCase {
    const char* text;
    u32 capacity;
    float min, max;
    const char* stored; // FormatValue of the slots read, decimals 2
    u32 count;
    // This is a byte offset from the start of the text, e.g. 6 for capacity 2 in 1,2.5,'ab c',
    // where the third value begins.
    i32 stop; // offset where reading stopped
};

TEST(Value, ParseValue)
{
    // Numbers outside min..max are clamped and keep their type (2.5 becomes 1.00, 2000 becomes
    // 1000). A double quote in a value's place after a comma stores the last argument of
    // ParseValue (0.25), while one at the very start is skipped. Reading stops before a value that
    // cannot be read (x, or the end after a trailing comma) and once capacity slots are full.
    const ParseCase cases[] = {
        {"1,2.5,'ab c'", 3, -1000, 1000, "1,2.50,'ab c'", 3, 12},
        {"1,2.5,'ab c'", 3, 0, 1, "1,1.00,'ab c'", 3, 12},
        {"1,2.5,'ab c'", 2, -1000, 1000, "1,2.50", 2, 6},
        {"abc", 3, -1000, 1000, "", 0, 0},
        {"\"5, -3", 2, -1000, 1000, "5,-3", 2, 6},
        {"2000,-2000", 2, -1000, 1000, "1000,-1000", 2, 10},
        {"5,\",7", 3, -10, 10, "5,0.25,7", 3, 5},
        {"'',4", 2, -10, 10, "'',4", 2, 4},
        {"1,x", 3, -10, 10, "1", 1, 2},
        {"1,", 3, -10, 10, "1", 1, 2},
    };
    for (const ParseCase& c : cases) {
        ValueSymbol s(0, c.capacity);
        // The count is preset to 99 so each case shows that ParseValue overwrites it.
        u32 count = 99;
        const char* end = Parser_ParseValue(&s.symbol, c.text, &count, c.min, c.max, 0.25f);
        ASSERT_NE(end, nullptr) << c.text;
        EXPECT_EQ(end - c.text, c.stop) << c.text;
        EXPECT_EQ(count, c.count) << c.text;
        EXPECT_EQ(s.symbol.count, 0u) << "the symbol's count is the caller's to set";
        s.symbol.count = count;
        EXPECT_EQ(Format(&s.symbol, 2), std::string("=") + c.stored) << c.text;
    }
}

TEST(Value, ParseValueRefusals)
{
    ValueSymbol s(0, 2);
    u32 count = 99;
    s.symbol.valueKind = SYMBOL_FLOATS;
    // A symbol of floats is refused before anything else: the result is null and the count keeps
    // 99.
    EXPECT_EQ(Parser_ParseValue(&s.symbol, "1", &count, 0, 1, 0), nullptr);
    EXPECT_EQ(count, 99u);
    s.symbol.valueKind = SYMBOL_VALUES;
    // A null text also returns null, but it sets the count to 0 first.
    EXPECT_EQ(Parser_ParseValue(&s.symbol, nullptr, &count, 0, 1, 0), nullptr);
    EXPECT_EQ(count, 0u);
    s.symbol.capacity = 0;
    const char* text = "\"1";
    // With capacity 0, only the leading quote is passed over, and a null count pointer is
    // accepted.
    EXPECT_EQ(Parser_ParseValue(&s.symbol, text, nullptr, 0, 1, 0), text + 1);
}

TEST(Value, FormatParseRoundTrip)
{
    ValueSymbol a(5, 5);
    Parser_SetInt(&a.values.v[0], -2147483647 - 1);
    Parser_SetFloat(&a.values.v[1], -0.5f);
    Parser_SetCString(&a.values.v[2], "x, y; <z>");
    Parser_SetCString(&a.values.v[3], "");
    Parser_SetInt(&a.values.v[4], 123456);
    dstring text;
    Parser_FormatValue(&a.symbol, &text, 10);

    ValueSymbol b(0, 5);
    u32 count = 0;
    // The range ±3e9 covers the whole i32 range, so neither int is clamped and the minimum int
    // survives the round trip unchanged.
    const char* end = Parser_ParseValue(&b.symbol, text.text, &count, -3e9f, 3e9f, 0);
    EXPECT_EQ(*end, 0) << text.text;
    ASSERT_EQ(count, 5u);
    b.symbol.count = count;
    for (u32 i = 0; i < 5; i++) {
        // The types must match too, so ints come back as ints and not as floats.
        EXPECT_EQ(b.values.v[i].type, a.values.v[i].type) << i;
        EXPECT_EQ(Parser_CompareValues(&a.values.v[i], &b.values.v[i]), 0) << i;
    }
}

TEST(Value, IdentifierHelpers)
{
    struct {
        const char* text;
        bool identifier;
        const char* made;
    } const cases[] = {
        {"_a1", true, "_a1"}, {"1a", false, "_1a"}, {"a-b", false, "ab"},         {"1a-b", false, "_1ab"},
        {"", false, ""},      {"-+", false, ""},    {"Fader 2", false, "Fader2"}, {"\xC3\xA9t\xC3\xA9", false, "t"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Parser_IsIdentifier(c.text), c.identifier) << c.text;
        cstring<64> out;
        // Pre-filling the buffer with junk shows that MakeIdentifier replaces the contents and
        // does not append.
        out.Assign("junk");
        Parser_MakeIdentifier(&out, c.text);
        EXPECT_STREQ(out.text, c.made) << c.text;
    }
    EXPECT_FALSE(Parser_IsIdentifier(nullptr));

    cstring<64> out;
    // Tabs and the spaces at the front are removed; the space between b and c stays.
    Parser_StripTabs(&out, "\t  a\tb c");
    EXPECT_STREQ(out.text, "ab c");
    Parser_StripTabs(&out, nullptr);
    EXPECT_STREQ(out.text, "");
}

TEST(Value, EmitConstantsMovesOwnedValuesIntoCode)
{
    auto ctx = std::make_unique<PARSER>();
    Parser_SetInt(&ctx->values[0], 5);
    Parser_SetCString(&ctx->values[3], "t");
    Parser_SetFloat(&ctx->values[4], 1.5f);
    // Each entry holds a value index in its high half. Entry 0 with low half 0 emits one image
    // (value 0); entry 3 with low half 1 emits two (values 3 and 4).
    const u64 entries[] = {u64(0) << 32 | 0, u64(3) << 32 | 1};
    u64 code[16] = {};
    u64* w = code;
    Parser_EmitConstants(ctx.get(), &w, 2, entries);
    // Each push takes a handler word and a count word, plus three words per value image: 2+3 for
    // one value and 2+6 for two.
    ASSERT_EQ(w, code + 2 + 3 + 2 + 6);
    EXPECT_EQ(Parser_Handler(code), &Vm_PushValues);
    EXPECT_EQ(code[1], 3u);
    EXPECT_EQ(Parser_Handler(code + 5), &Vm_PushValues);
    EXPECT_EQ(code[6], 6u);
    // The second push starts at word 5, and its images follow its handler and count words, at word
    // 7.
    SCRIPT_VALUE* images = reinterpret_cast<SCRIPT_VALUE*>(code + 7);
    EXPECT_STREQ(Parser_ValueText(&images[0]), "t");
    EXPECT_EQ(Parser_ToFloat(&images[1]), 1.5f);
    EXPECT_EQ(ctx->values[3].type, VALUE_EMPTY) << "the text now belongs to the code";
    // The float at values[4] also stays in place, so the test releases it together with the moved
    // text image.
    EXPECT_EQ(Parser_ToInt(&ctx->values[0]), 5) << "numbers stay usable as constants";
    Parser_ReleaseValue(&images[0]);
    Parser_ReleaseValue(&ctx->values[4]);
}

} // namespace
