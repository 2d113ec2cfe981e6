// The math, vector and text library: registration and the built-ins' rules.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "script_run.h"

namespace {

// One expression or script and the comma-joined values it must produce.
struct MathCase {
    const char* text;
    const char* want;
};

struct MathTest : ::testing::Test {
    SCRIPT_CONTEXT c;

    // Runs each case as a script when script is true, otherwise as a single expression. Each case
    // must compile and print exactly the expected values: integers without decimals, floats with
    // six.
    void Check(const MathCase* cases, size_t n, bool script)
    {
        for (size_t i = 0; i < n; i++) {
            SCOPED_TRACE(cases[i].text);
            SCRIPT_OUTCOME o = Script_Run(c.ctx, cases[i].text, script);
            EXPECT_EQ(o.state, u32(CODE_COMPILED)) << o.error;
            EXPECT_EQ(o.values, cases[i].want);
        }
    }
};

// Checks ten sample entries; a registered entry's flags are the table flags with SYMBOL_FUNCTION
// added.
TEST_F(MathTest, RegistersTheWholeTable)
{
    struct ENTRY {
        const char* name;
        u32 arity, flags;
        const char* prototype;
        const char* category;
    };
    static const ENTRY spot[] = {
        {"sqrt", 1, 4, "sqrt(x)", "Math"},
        {"clamp", 3, 4, "clamp(x, min, max)", "Math"},
        {"rand", 0, 8, "rand()", "Math"},
        {"pow", 2, 4, "pow(x, p)", "Math"},
        {"sizeof", 1, 4, "sizeof(x[])", "Vector"},
        {"interlace3", 3, 4, "interlace3(x[y], y[], z[])", "Vector"},
        {"fill", 3, 4, "fill(threshold, val, size)", "Vector"},
        {"subarray", 3, 4, "subarray(x[], start, length)", "Vector"},
        {"arraytostring", 1, 8, "arraytostring(c[])", "Text"},
        {"stringtonumber", 1, 8, "stringtonumber(s)", "Text"},
    };
    for (const ENTRY& e : spot) {
        SCOPED_TRACE(e.name);
        SYMBOL* s = Scope_FindSymbol(&c.ctx->global, e.name);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->arity, e.arity);
        EXPECT_EQ(s->flags, e.flags | SYMBOL_FUNCTION);
        EXPECT_STREQ(s->prototype, e.prototype);
        EXPECT_STREQ(s->category, e.category);
        EXPECT_NE(s->handler, nullptr);
    }
    // The three category counts add up to 39, the total checked after registering again, so the
    // global scope holds only these built-ins.
    u32 math = 0, vector = 0, text = 0;
    for (SYMBOL* s = c.ctx->global.symbols.first; s; s = s->next) {
        math += !std::strcmp(s->category, "Math");
        vector += !std::strcmp(s->category, "Vector");
        text += !std::strcmp(s->category, "Text");
    }
    EXPECT_EQ(math, 23u);
    EXPECT_EQ(vector, 13u);
    EXPECT_EQ(text, 3u);

    // Registering again skips the names already there and leaves no message.
    c.ctx->typeCount = 5;
    Parser_RegisterMathBuiltins(c.ctx);
    // Still 39, so names that already exist are not added a second time.
    EXPECT_EQ(c.ctx->global.symbols.count, 39u);
    EXPECT_EQ(c.ctx->error.length, 0u);
    EXPECT_EQ(c.ctx->typeCount, 0u);
}

// A scalar clamp with min above max returns x unchanged, while arrays are bounded to 0..1 and
// strings pass through. range(t, a, b) is a + t(b - a) with t held to 0..1 and the bounds taken in
// either order: 0.5 with 10 and 20 gives 15. Rounding goes away from zero (round(-2.5) is -3),
// sign(0) is 1, min and max work element by element, and angle(0, 0) gives pi/2.
TEST_F(MathTest, MathFunctions)
{
    static const MathCase cases[] = {
        {"clamp(5, 10, 0)", "5"},
        {"clamp(-1, 0, 1)", "0.000000"},
        {"clamp({-1, 0.5, 3}, 0, 1)", "0.000000,0.500000,1.000000"},
        {"clamp({'a', 2}, 0, 1)", "'a',1.000000"},
        {"range(0.5, 10, 20)", "15.000000"},
        {"range(0.5, 20, 10)", "15.000000"},
        {"range(2, 0, 100)", "100.000000"},
        {"range({-1, 0.25}, 0, 4)", "0.000000,1.000000"},
        {"sqrt(16) + abs(-3)", "7.000000"},
        {"{ceil(2.1), ceil(2.0), floor(-2.5), floor(2.0), round(-2.5), round(2.5)}", "3,2.000000,-3,2,-3,3"},
        {"{sign(0), sign(-0.5), abs(-3)}", "1,-1.000000,3"},
        {"{min(2.5, 1), min(1, 2.5), max({1, 5}, {3, 2})}", "1,1,3,5"},
        {"{pow(2, 10), norm(3, 4), exp(0), log10(100), cos(0)}", "1024.000000,5.000000,1.000000,2.000000,1.000000"},
        {"{angle(0, 0), angle(-1, 0), angle(0, -1)}", "1.570796,3.141593,-1.570796"},
        {"sin({0, 0})", "0.000000,0.000000"},
    };
    Check(cases, std::size(cases), false);
}

// firstof gives the index of the first nonzero, or the length if there is none. nonnull gives a
// single 0 when nothing is set. In subarray, length 0 means to the end, a negative start counts
// from the end, a negative length drops that many from the end, and starts outside the array are
// held to its bounds. stretch resamples linearly and caps at 256 elements; fill sets the first
// threshold*size slots, so 0.3 with 10 gives 3.
TEST_F(MathTest, VectorFunctions)
{
    static const MathCase cases[] = {
        {"sizeof({1, 2, 3})", "3"},
        {"sumof({1, 2, 3})", "6"},
        {"sumof({1, 2.5})", "3.500000"},
        {"sumof({2.5, 1, 'x', 1})", "4.500000"},
        {"firstof({0, 0, 3})", "2"},
        {"firstof({0, 0})", "2"},
        {"nonnull({0, 5, 0, 7})", "1,3"},
        {"nonnull({0})", "0"},
        {"subarray({10, 20, 30, 40}, 1, 2)", "20,30"},
        {"subarray({10, 20, 30, 40}, 1, 0)", "20,30,40"},
        {"subarray({10, 20, 30, 40}, -1, 0)", "30,40"},
        {"subarray({10, 20, 30, 40}, 2, -1)", "30"},
        {"subarray({10, 20, 30, 40}, 9, 5)", "40"},
        {"subarray({10, 20, 30, 40}, -10, 0)", "10,20,30,40"},
        {"stretch({0, 10}, 3)", "0.000000,5.000000,10.000000"},
        {"stretch({1, 3, 5, 7}, 2)", "2.000000,6.000000"},
        {"stretch({1, 3}, 1)", "2.000000"},
        {"stretch({5}, 1)", "5.000000"},
        {"sizeof(stretch({1, 2}, 1000))", "256"},
        {"fill(0.5, 1, 4)", "1,1,0,0"},
        {"fill(2, 1, 4)", "1,1,1,1"},
        {"fill(0.3, 7, 10)", "7,7,7,0,0,0,0,0,0,0"},
        {"set({0, 0, 0}, 9, {0, 2, 5})", "9,0,9"},
        {"replace({0, 0, 0}, {1, 2, 3}, 1)", "0,1,2"},
        {"replace({0, 0, 0}, {1, 2, 3}, -1)", "0,0,0"},
        {"diff({1, 4, 9})", "1,3,5"},
        {"interlace({1, 2, 3}, {10})", "1,10,2,3"},
        {"interlace3({1, 2}, {10}, {100, 200})", "1,10,100,2,200"},
        {"sizeof(interlace(wrap({1}, 200), wrap({2}, 200)))", "257"},
        {"wrap({1, 2}, 5)", "1,2,1,2,1"},
        {"wrap({1, 2}, 0)", "1"},
    };
    Check(cases, std::size(cases), false);
}

// arraytostring stops at a 0 and keeps each code's low byte (328 - 256 = 72). stringtonumber must
// read the whole text: trailing letters or an empty text give '', a whole value like 4.0 gives an
// integer, and one beyond integer range gives a float. Arguments of the wrong type make stretch
// and fill return 0.
TEST_F(MathTest, TextFunctionsRunAtRunTime)
{
    static const MathCase cases[] = {
        {"arraytostring({72, 105, 0, 33})", "'Hi'"},
        {"arraytostring({328, 105})", "'Hi'"},
        {"stringtoarray('Hi')", "72,105"},
        {"stringtoarray('')", "0"},
        {"stringtoarray(5)", "0"},
        {"stringtonumber('42')", "42"},
        {"stringtonumber('4.5')", "4.500000"},
        {"stringtonumber('4.0')", "4"},
        {"stringtonumber(' -7')", "-7"},
        {"stringtonumber('12abc')", "''"},
        {"stringtonumber('')", "''"},
        {"stringtonumber('5000000000')", "5000000000.000000"},
        {"stringtonumber({1, 2})", "''"},
        {"stringtonumber(2.5)", "2.500000"},
        {"stretch({1, 2}, 'a')", "0"},
        {"fill('a', 1, 4)", "0"},
    };
    Check(cases, std::size(cases), false);
    // Nothing of this folds: the text functions are volatile.
    SYMBOL owner;
    // Compiling returns 1, yet the code is not constant and marks its owner volatile, so results
    // computed at run time are never folded in ahead of time.
    EXPECT_EQ(Parser_CompileExpression(c.ctx, &c.ctx->global, &owner.code, "stringtonumber('1')", &owner), 1);
    EXPECT_FALSE(Parser_IsConstant(&owner.code));
    EXPECT_TRUE(owner.flags & SYMBOL_VOLATILE);
}

// Runs as scripts with locals. diff returns a new array and leaves x as it was, as the {d, x} row
// shows. Adding 1 to stringtoarray's result shifts each code before it is turned back into text.
TEST_F(MathTest, InPlaceFunctionsOnLocals)
{
    static const MathCase cases[] = {
        {"decl x = {10, 20, 30, 40}; return subarray(x, 1, 2);", "20,30"},
        {"decl x = {1, 4, 9}; decl d = diff(x); return {d, x};", "1,3,5,1,4,9"},
        {"decl x = {-1, 0.5, 3}; return clamp(x, 1, 0);", "0.000000,0.500000,1.000000"},
        {"decl x = {0, 0, 0}; x = set(x, 9, 1); return x;", "0,9,0"},
        {"decl x = {0, 10}; return stretch(x, 3);", "0.000000,5.000000,10.000000"},
        {"decl s = 'abc'; return arraytostring(stringtoarray(s) + 1);", "'bcd'"},
    };
    Check(cases, std::size(cases), true);
}

// rand is never folded, so its constant flag is 0. Each draw is a 24-bit value over 16777216,
// which keeps results in [0, 1). From seed 12345, 30000 draws must put about a third below 1/3 and
// average near 0.5.
TEST_F(MathTest, RandIsUniformInTheHalfOpenUnitRange)
{
    SCRIPT_OUTCOME o = Script_Run(c.ctx, "rand()", false);
    EXPECT_EQ(o.constant, 0u);
    CODE_BLOCK block;
    ASSERT_EQ(Parser_CompileExpression(c.ctx, &c.ctx->global, &block, "rand()", nullptr), 1);
    c.ctx->seed = 12345;
    u32 below = 0, n = 0;
    const u32 draws = 30000;
    double sum = 0;
    for (u32 i = 0; i < draws; i++) {
        float f = Parser_ToFloat(Parser_Run(c.ctx, &block, &n, nullptr, nullptr, 0));
        ASSERT_GE(f, 0.0f);
        ASSERT_LT(f, 1.0f);
        below += f < 1.0f / 3.0f;
        sum += f;
    }
    EXPECT_NEAR(double(below) / draws, 1.0 / 3.0, 0.015);
    EXPECT_NEAR(sum / draws, 0.5, 0.01);
    // The low 24 bits of the seed sequence: the first draw after seed 0.
    c.ctx->seed = 0;
    float first = Parser_ToFloat(Parser_Run(c.ctx, &block, &n, nullptr, nullptr, 0));
    EXPECT_EQ(first, float(2531011u & 0xFFFFFF) / 16777216.0f);
    // Different seeds give different sequences.
    c.ctx->seed = 1;
    float a = Parser_ToFloat(Parser_Run(c.ctx, &block, &n, nullptr, nullptr, 0));
    c.ctx->seed = 2;
    float b = Parser_ToFloat(Parser_Run(c.ctx, &block, &n, nullptr, nullptr, 0));
    EXPECT_NE(a, b);
    // The block from CompileExpression is freed by the test itself.
    Parser_FreeCode(&block);
}

} // namespace
