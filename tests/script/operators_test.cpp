// The operators' typing rules over ints, floats, texts, empty and custom
// values, and the array rules of binary operations.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "script/operators.h"

namespace {

// A custom type whose payload is a plain number.
struct PlainType : Parser_DataCustomType {
    PlainType() { id = 4; }
    void Release(SCRIPT_VALUE*) override {}
    void Format(string*, const SCRIPT_VALUE*) override {}
    void Copy(SCRIPT_VALUE* dst, const SCRIPT_VALUE* src) override { Parser_SetCustomValue(dst, src->payload, this); }
};
PlainType s_plain;

// Values written as "i:7", "f:2.5", "f:nan", "t:ab", "e", "o:1" (a custom value).
void Make(SCRIPT_VALUE* v, const std::string& d)
{
    // Leftover fields would otherwise leak into the value, because the switch below sets a value
    // only for the leads 'i', 'f', 't' and 'o'.
    Parser_InitValue(v);
    // For a spec of one or two characters, such as "e" or "t:", rest is empty; so "t:" makes an
    // empty text.
    std::string rest = d.size() > 2 ? d.substr(2) : "";
    switch (d[0]) {
    // The number is parsed as 64 bits and then cut to i32, so "i:-2147483648" and "i:2147483647"
    // both fit as written.
    case 'i': Parser_SetInt(v, i32(std::stoll(rest))); break;
    case 'f': Parser_SetFloat(v, rest == "nan" ? std::nanf("") : std::stof(rest)); break;
    case 't': Parser_SetCString(v, rest.c_str()); break;
    case 'o': Parser_SetCustomValue(v, std::stoull(rest), &s_plain); break;
    // "e" and any other lead keep the empty value that Parser_InitValue left.
    default: break;
    }
}

std::string Describe(const SCRIPT_VALUE* v)
{
    char buffer[64];
    switch (v->type) {
    case VALUE_EMPTY: return "e";
    case VALUE_INT: return "i:" + std::to_string(Parser_ToInt(v));
    case VALUE_FLOAT: {
        float f = Parser_ToFloat(v);
        if (std::isnan(f)) return "f:nan";
        // With %.9g every float prints exactly, with no trailing zeros: 8.0 prints as "8", pi/2 as
        // "1.57079637", negative zero as "-0", infinity as "inf".
        std::snprintf(buffer, sizeof buffer, "f:%.9g", double(f));
        return buffer;
    }
    case VALUE_TEXT: return std::string("t:") + Parser_ValueText(v);
    // Every type other than the four built-in ones, including PlainType, shows up by its raw
    // payload.
    default: return "o:" + std::to_string(v->payload);
    }
}

struct BinaryCase {
    const char* left;
    u32 code;
    const char* right;
    const char* result;
};

// With exchanged true, the right operand is the destination. The left operand is passed as the
// source, with the flag, so the operator still knows which side was written first.
std::string Binary(const char* left, u32 code, const char* right, bool exchanged)
{
    SCRIPT_VALUE l, r;
    Make(&l, left);
    Make(&r, right);
    SCRIPT_VALUE* dst = exchanged ? &r : &l;
    Parser_BinaryOp(dst, code, exchanged ? &l : &r, exchanged);
    std::string result = Describe(dst);
    // The source is compared with its own spec text. This works because each spec used in the
    // tables comes back the same way through Describe.
    EXPECT_EQ(Describe(exchanged ? &l : &r), exchanged ? left : right) << "the source never changes";
    Parser_ReleaseValue(&l);
    Parser_ReleaseValue(&r);
    return result;
}

// Results that do not depend on which operand receives them.
TEST(Operators, BinaryTable)
{
    // These rows show 32-bit ints that wrap: 2147483647+1 gives -2147483648, and 65536*65537 gives
    // 65536. DIV and POW always give floats. MOD by zero gives 0, and INT_MIN mod -1 gives 0.
    // Comparisons give i:1 or i:0, and a text never equals a number. NaN is unequal even to
    // itself. For the bit operators, floats are truncated and the shift count is taken mod 32, so
    // 33 acts as 1 and -1 acts as 31.
    const BinaryCase cases[] = {
        {"i:7", OP_ADD, "i:2", "i:9"},
        {"i:2147483647", OP_ADD, "i:1", "i:-2147483648"},
        {"i:1", OP_ADD, "f:2.5", "f:3.5"},
        {"f:2.5", OP_ADD, "i:1", "f:3.5"},
        {"i:-2147483648", OP_SUB, "i:1", "i:2147483647"},
        {"f:1.5", OP_SUB, "i:1", "f:0.5"},
        {"i:65536", OP_MUL, "i:65537", "i:65536"},
        {"i:3", OP_MUL, "f:0.5", "f:1.5"},
        {"i:7", OP_DIV, "i:2", "f:3.5"},
        {"i:1", OP_DIV, "i:0", "f:inf"},
        {"i:0", OP_DIV, "i:0", "f:nan"},
        {"i:2", OP_POW, "i:3", "f:8"},
        {"f:4", OP_POW, "f:0.5", "f:2"},
        {"i:7", OP_MOD, "i:2", "i:1"},
        {"i:-7", OP_MOD, "i:2", "i:-1"},
        {"i:7", OP_MOD, "i:0", "i:0"},
        {"i:-2147483648", OP_MOD, "i:-1", "i:0"},
        {"f:7.5", OP_MOD, "i:2", "f:1.5"},
        {"f:7.5", OP_MOD, "i:0", "f:0"},
        {"i:7", OP_MOD, "f:2.5", "f:2"},
        {"i:1", OP_EQ, "i:1", "i:1"},
        {"i:1", OP_EQ, "f:1", "i:1"},
        {"t:a", OP_EQ, "t:a", "i:1"},
        {"i:1", OP_EQ, "t:1", "i:0"},
        {"e", OP_EQ, "e", "i:1"},
        {"f:nan", OP_EQ, "f:nan", "i:0"},
        {"o:1", OP_EQ, "o:2", "i:0"},
        {"f:nan", OP_NE, "f:nan", "i:1"},
        {"i:1", OP_NE, "i:2", "i:1"},
        {"t:abc", OP_LT, "t:abd", "i:1"},
        {"t:b", OP_GT, "t:a", "i:1"},
        {"i:1", OP_LT, "t:a", "i:0"},
        {"t:a", OP_GE, "i:1", "i:0"},
        {"i:-1", OP_LT, "i:1", "i:1"},
        {"f:1.5", OP_GE, "i:1", "i:1"},
        {"i:2", OP_LE, "i:2", "i:1"},
        {"i:2", OP_GT, "i:2", "i:0"},
        {"f:nan", OP_LT, "i:1", "i:0"},
        {"f:nan", OP_GE, "f:nan", "i:0"},
        {"f:0", OP_AND, "i:1", "i:0"},
        {"f:-0", OP_OR, "i:0", "i:1"},
        {"t:", OP_AND, "i:1", "i:1"},
        {"e", OP_OR, "e", "i:0"},
        {"o:5", OP_AND, "f:1", "i:1"},
        {"f:2.7", OP_SHL, "i:1", "i:4"},
        {"i:1", OP_SHL, "i:33", "i:2"},
        {"i:1", OP_SHL, "i:-1", "i:-2147483648"},
        {"i:-8", OP_SHR, "i:1", "i:-4"},
        {"i:6", OP_BOR, "i:3", "i:7"},
        {"i:6", OP_XOR, "i:3", "i:5"},
        {"f:6.9", OP_BAND, "i:3", "i:2"},
        {"t:a", OP_SHL, "i:1", "t:a"},
        {"i:3", OP_MIN, "i:2", "i:2"},
        {"i:3", OP_MAX, "i:2", "i:3"},
        {"f:2.5", OP_MIN, "i:1", "i:1"},
        {"i:1", OP_MIN, "f:2.5", "i:1"},
        {"i:1", OP_MAX, "f:2.5", "f:2.5"},
        {"i:1", OP_MIN, "f:1", "i:1"},
        {"f:nan", OP_MIN, "i:1", "f:nan"},
        {"i:1", OP_MIN, "f:nan", "i:1"},
        {"t:b", OP_MIN, "t:a", "t:a"},
        {"t:b", OP_MAX, "t:a", "t:b"},
        {"t:a", OP_MIN, "i:1", "t:a"},
        {"i:3", OP_NORM, "i:4", "f:5"},
        {"t:a", OP_NORM, "i:4", "t:a"},
        {"i:0", OP_ANGLE, "i:0", "f:1.57079637"},
        {"i:-1", OP_ANGLE, "i:0", "f:3.14159274"},
        {"i:0", OP_ANGLE, "i:-1", "f:-1.57079637"},
        {"i:1", 23, "i:2", "i:1"},
    };
    // Here MIN and MAX return the chosen operand with its own type. On a tie, or when NaN is
    // involved, the left operand is kept. Texts are left alone by numeric operators, and the
    // unknown code 23 leaves the destination unchanged.
    for (const BinaryCase& c : cases)
        EXPECT_EQ(Binary(c.left, c.code, c.right, false), c.result) << c.left << " op" << c.code << " " << c.right;
}

// Results that depend on the operand order or on which operand is the
// destination: checked both ways.
TEST(Operators, ExchangedOperands)
{
    // Ordered operators give the same result whichever operand is the destination. ADD between a
    // text and a number writes only when the text is the destination, and the number is always
    // appended after the text. Floats are appended in "%f" form.
    struct {
        const char* left;
        u32 code;
        const char* right;
        const char* plain;     // destination = left
        const char* exchanged; // destination = right
    } const cases[] = {
        {"i:10", OP_SUB, "i:1", "i:9", "i:9"},
        {"i:1", OP_DIV, "i:4", "f:0.25", "f:0.25"},
        {"i:7", OP_MOD, "i:2", "i:1", "i:1"},
        {"i:2", OP_POW, "i:3", "f:8", "f:8"},
        {"i:1", OP_SHL, "i:3", "i:8", "i:8"},
        {"i:1", OP_LT, "i:2", "i:1", "i:1"},
        {"i:-1", OP_ANGLE, "i:0", "f:3.14159274", "f:3.14159274"},
        {"t:a", OP_ADD, "t:b", "t:ab", "t:ab"},
        {"t:ab", OP_ADD, "i:3", "t:ab3", "i:3"},
        {"t:ab", OP_ADD, "f:1.5", "t:ab1.500000", "f:1.5"},
        {"i:3", OP_ADD, "t:ab", "i:3", "t:ab3"},
        {"f:2.5", OP_MIN, "i:1", "i:1", "i:1"},
        {"i:1", OP_MIN, "f:2.5", "i:1", "i:1"},
        {"t:b", OP_MIN, "t:a", "t:a", "t:a"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Binary(c.left, c.code, c.right, false), c.plain) << c.left << " op" << c.code << " " << c.right;
        EXPECT_EQ(Binary(c.left, c.code, c.right, true), c.exchanged) << c.left << " op" << c.code << " " << c.right;
    }
}

// The destination and the source are the same value, so the operator must read the source before
// writing: "ab" doubles to "abab", and 6 squared gives 36.
TEST(Operators, SameValueAsBothOperands)
{
    SCRIPT_VALUE v;
    Make(&v, "t:ab");
    Parser_BinaryOp(&v, OP_ADD, &v, false);
    EXPECT_EQ(Describe(&v), "t:abab");
    Parser_ReleaseValue(&v);
    Make(&v, "i:6");
    Parser_BinaryOp(&v, OP_MUL, &v, false);
    EXPECT_EQ(Describe(&v), "i:36");
    Parser_ReleaseValue(&v);
}

// A text at the maximum takes no more characters, on either side, from a
// text or a number; the meter installed at the time is marked.
TEST(Operators, TextsStopAtTheMaximum)
{
    VALUE_METER meter;
    // The previous meter is kept so it can be put back at the end, and this test's overflow flag
    // is not seen by other code.
    VALUE_METER* outer = Parser_SetValueMeter(&meter);
    SCRIPT_VALUE full, small;
    Parser_InitValue(&full);
    Parser_InitValue(&small);
    // VALUE_MAX_TEXT-1 characters plus "y" make a text of exactly the maximum length.
    Parser_SetCString(&full, std::string(VALUE_MAX_TEXT - 1, 'x').c_str());
    Make(&small, "t:y");
    Parser_BinaryOp(&full, OP_ADD, &small, false); // exactly the maximum: allowed
    EXPECT_FALSE(meter.exceeded);
    const std::string atMax = Parser_ValueText(&full);
    EXPECT_EQ(atMax.size(), size_t(VALUE_MAX_TEXT));
    // Each of these appends would pass the maximum: text after full, full as the exchanged
    // destination, full added to itself, and a number. The text must stay unchanged after all of
    // them.
    Parser_BinaryOp(&full, OP_ADD, &small, false);
    Parser_BinaryOp(&full, OP_ADD, &small, true);
    Parser_BinaryOp(&full, OP_ADD, &full, false);
    Parser_ReleaseValue(&small);
    Make(&small, "i:7");
    Parser_BinaryOp(&full, OP_ADD, &small, false);
    EXPECT_TRUE(meter.exceeded);
    EXPECT_EQ(Parser_ValueText(&full), atMax);
    // The outer meter must be put back before return.
    Parser_SetValueMeter(outer);
    Parser_ReleaseValue(&full);
    Parser_ReleaseValue(&small);
}

TEST(Operators, UnaryTable)
{
    // NEG of INT_MIN wraps back to INT_MIN. NOT keeps floats as floats, and NaN counts as nonzero.
    // The math functions return floats. CEIL, FLOOR and ROUND return ints only for a fractional
    // float, so f:2 stays f:2. ROUND sends halves away from zero. SIGN treats zero and -0 as
    // positive, NaN as negative, and a text as i:1.
    struct {
        const char* value;
        u32 code;
        const char* result;
    } const cases[] = {
        {"i:5", UOP_NEG, "i:-5"},
        {"i:-2147483648", UOP_NEG, "i:-2147483648"},
        {"f:0", UOP_NEG, "f:-0"},
        {"t:a", UOP_NEG, "t:a"},
        {"i:0", UOP_NOT, "i:1"},
        {"i:5", UOP_NOT, "i:0"},
        {"f:0", UOP_NOT, "f:1"},
        {"f:-0", UOP_NOT, "f:1"},
        {"f:nan", UOP_NOT, "f:0"},
        {"f:2", UOP_NOT, "f:0"},
        {"e", UOP_NOT, "i:1"},
        {"t:a", UOP_NOT, "i:0"},
        {"i:0", UOP_COS, "f:1"},
        {"i:16", UOP_SQRT, "f:4"},
        {"f:-1", UOP_SQRT, "f:nan"},
        {"i:0", UOP_LOG, "f:-inf"},
        {"i:100", UOP_LOG10, "f:2"},
        {"i:0", UOP_EXP, "f:1"},
        {"t:a", UOP_SIN, "t:a"},
        {"e", UOP_ATAN, "e"},
        {"f:2", UOP_CEIL, "f:2"},
        {"f:2.1", UOP_CEIL, "i:3"},
        {"f:-2.5", UOP_CEIL, "i:-2"},
        {"i:5", UOP_CEIL, "i:5"},
        {"f:2", UOP_FLOOR, "i:2"},
        {"f:-2", UOP_FLOOR, "f:-2"},
        {"f:-2.5", UOP_FLOOR, "i:-3"},
        {"f:0.5", UOP_FLOOR, "i:0"},
        {"f:2.5", UOP_ROUND, "i:3"},
        {"f:-2.5", UOP_ROUND, "i:-3"},
        {"f:2.4", UOP_ROUND, "i:2"},
        {"i:7", UOP_ROUND, "i:7"},
        {"i:0", UOP_SIGN, "i:1"},
        {"i:-5", UOP_SIGN, "i:-1"},
        {"f:-0", UOP_SIGN, "f:1"},
        {"f:-2", UOP_SIGN, "f:-1"},
        {"f:nan", UOP_SIGN, "f:-1"},
        {"t:a", UOP_SIGN, "i:1"},
        {"i:-3", UOP_ABS, "i:3"},
        {"i:-2147483648", UOP_ABS, "i:-2147483648"},
        {"f:-2.5", UOP_ABS, "f:2.5"},
        {"t:a", UOP_ABS, "t:a"},
        {"i:5", 17, "i:5"},
    };
    // Text values pass through most operators unchanged, an empty value stays empty under ATAN,
    // and the unknown code 17 changes nothing.
    for (const auto& c : cases) {
        SCRIPT_VALUE v;
        Make(&v, c.value);
        Parser_UnaryOp(&v, c.code);
        EXPECT_EQ(Describe(&v), c.result) << "op" << c.code << " " << c.value;
        Parser_ReleaseValue(&v);
    }
    // Out-of-range floats give some integer, without undefined behaviour.
    for (u32 code : {UOP_CEIL, UOP_FLOOR, UOP_ROUND})
        for (const char* f : {"f:3e38", "f:-3e38", "f:nan", "f:inf", "f:-inf"}) {
            SCRIPT_VALUE v;
            Make(&v, f);
            Parser_UnaryOp(&v, code);
            Parser_ReleaseValue(&v);
        }
}

TEST(Operators, Blend)
{
    SCRIPT_VALUE a, b;
    Make(&a, "i:0");
    Make(&b, "i:4");
    // 0*0.75 + 4*0.25 = 1, and the result is a float even though both inputs are ints.
    Parser_BlendValues(&a, &b, 0.75f, 0.25f);
    EXPECT_EQ(Describe(&a), "f:1");
    Make(&a, "t:x");
    // A text destination is left as it was.
    Parser_BlendValues(&a, &b, 0.5f, 0.5f);
    EXPECT_EQ(Describe(&a), "t:x");
    Parser_ReleaseValue(&a);
}

std::string Runs(const std::vector<std::string>& left, u32 code, const std::vector<std::string>& right)
{
    std::vector<SCRIPT_VALUE> a(left.size()), b(right.size());
    for (size_t i = 0; i < left.size(); i++) Make(&a[i], left[i]);
    for (size_t i = 0; i < right.size(); i++) Make(&b[i], right[i]);
    // The result pointer aims into one of the two input runs. That is why the results are
    // described before either run is released.
    SCRIPT_VALUE* r = Parser_BinaryOpRuns(a.data(), u32(a.size()), b.data(), u32(b.size()), code);
    std::string out;
    for (size_t i = 0; i < std::max(a.size(), b.size()); i++) out += (i ? " " : "") + Describe(&r[i]);
    for (SCRIPT_VALUE& v : a) Parser_ReleaseValue(&v);
    for (SCRIPT_VALUE& v : b) Parser_ReleaseValue(&v);
    return out;
}

TEST(Operators, ArrayRules)
{
    // A single value is applied to every element of the other run, whichever side it is on. For
    // runs of unequal length, elements are paired up to the shorter length, and the extra elements
    // of the longer run are kept: {1,2,3}+{10,20} gives 11 22 3, and {1,2}-{10,20,30} gives -9 -18
    // 30.
    EXPECT_EQ(Runs({"i:1", "i:2", "i:3"}, OP_ADD, {"i:10"}), "i:11 i:12 i:13");
    EXPECT_EQ(Runs({"i:10"}, OP_SUB, {"i:1", "i:2", "i:3"}), "i:9 i:8 i:7");
    EXPECT_EQ(Runs({"i:1", "i:2", "i:3"}, OP_ADD, {"i:10", "i:20"}), "i:11 i:22 i:3");
    EXPECT_EQ(Runs({"i:1", "i:2"}, OP_SUB, {"i:10", "i:20", "i:30"}), "i:-9 i:-18 i:30");
    EXPECT_EQ(Runs({"t:x"}, OP_ADD, {"t:a", "t:b"}), "t:xa t:xb");
    // With a number on the left and texts on the right, each text receives the number after it, as
    // in the exchanged operand rows.
    EXPECT_EQ(Runs({"i:1"}, OP_ADD, {"t:a", "t:b"}), "t:a1 t:b1");
    EXPECT_EQ(Runs({"i:1", "i:2", "i:3"}, OP_EQ, {"i:1", "i:5"}), "i:1 i:0 i:3");
    EXPECT_EQ(Runs({"i:5"}, OP_MUL, {"i:6"}), "i:30");
}

TEST(Operators, BroadcastFromInsideTheSameRun)
{
    // The single value is the first element of the run it is applied to:
    // going last to first, it changes only after every other element used it.
    SCRIPT_VALUE run[3];
    Make(&run[0], "i:2");
    Make(&run[1], "i:3");
    Make(&run[2], "i:4");
    // The single-element left run is run[0] itself, and the right run is the whole array. Each
    // element is multiplied by 2: 2*2=4, 2*3=6, 2*4=8.
    SCRIPT_VALUE* r = Parser_BinaryOpRuns(&run[0], 1, run, 3, OP_MUL);
    // The result lands in the longer run.
    EXPECT_EQ(r, run);
    EXPECT_EQ(Describe(&run[0]) + " " + Describe(&run[1]) + " " + Describe(&run[2]), "i:4 i:6 i:8");
}

} // namespace
