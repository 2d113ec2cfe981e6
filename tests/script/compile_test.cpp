// Compile-and-run tables for the compiler: grammar, precedence, folding,
// statements, locals and the compile errors.
#include <gtest/gtest.h>

#include <string>

#include "foundation/error.h"
#include "script_run.h"

namespace {

// One table row: the input, the expected state, the expected constant flag and the expected
// output.
struct CASE {
    const char* text;
    // The numbers match CODE_ERROR (1) and CODE_COMPILED (3), which Check compares them against.
    u32 state;        // 1 error, 2 no code, 3 compiled
    int constant;     // -1: not checked
    // For state 2 this field is never compared.
    const char* want; // the values, or the error text when state is 1 (null: not checked)
};

// A context with a few variables: x = 2, y (int, 3 values), xs = {10, 20, 30}.
struct CompileTest : ::testing::Test {
    // The context and its three symbols, rebuilt for every test.
    SCRIPT_CONTEXT c;
    SCRIPT_VALUE x[1], y[3], xs[3];
    SYMBOL* sx = nullptr;
    SYMBOL* sy = nullptr;
    SYMBOL* sxs = nullptr;

    void SetUp() override
    {
        // x has one element, so the inner loop stops after index 0 for it.
        for (auto* arr : {x, y, xs})
            for (int i = 0; i < 3 && (arr != x || i == 0); i++) Parser_InitValue(&arr[i]);
        Parser_SetInt(&x[0], 2);
        for (int i = 0; i < 3; i++) {
            Parser_SetInt(&y[i], 0);
            Parser_SetInt(&xs[i], 10 * (i + 1));
        }
        // Registered with no flags, so all three can be written and are not fixed-length.
        sx = Parser_RegisterVariable(c.ctx, "x", x, 1, 0, SYMBOL_VALUES, nullptr, nullptr);
        sy = Parser_RegisterVariable(c.ctx, "y", y, 3, 0, SYMBOL_VALUES, nullptr, nullptr);
        sxs = Parser_RegisterVariable(c.ctx, "xs", xs, 3, 0, SYMBOL_VALUES, nullptr, nullptr);
    }
    // The context's symbols are cleared before the values they point at are released.
    void TearDown() override
    {
        Parser_ClearBuiltins(c.ctx);
        for (auto& v : y) Parser_ReleaseValue(&v);
        for (auto& v : xs) Parser_ReleaseValue(&v);
        Parser_ReleaseValue(&x[0]);
    }

    // Runs each row as a script or as an expression. The constant flag is checked when it is 0 or
    // more; the error text is compared for state 1 and the values for state 3.
    void Check(const CASE* cases, size_t n, bool script)
    {
        for (size_t i = 0; i < n; i++) {
            const CASE& k = cases[i];
            SCOPED_TRACE(k.text);
            SCRIPT_OUTCOME o = Script_Run(c.ctx, k.text, script);
            EXPECT_EQ(o.state, k.state) << o.error;
            if (k.constant >= 0) {
                EXPECT_EQ(int(o.constant), k.constant);
            }
            if (!k.want) continue;
            if (k.state == CODE_ERROR) {
                EXPECT_EQ(o.error, k.want);
            } else if (k.state == CODE_COMPILED) {
                EXPECT_EQ(o.values, k.want);
            }
        }
    }
};

TEST_F(CompileTest, ExpressionsFoldAndFollowPrecedence)
{
    // ^ shares the level of *, so 2*3^2 = (2*3)^2 = 36 and 2^3^2 = 64, and unary minus binds
    // tighter, giving 4. & is looser than ==, so 2 & (2 == 2) = 0. A fractional index
    // interpolates, as in {0, 4}[0.25] = 1 and xs[0.5] = 15, so 20 + 15 = 35. An array operand
    // that is too short leaves the rest unchanged: xs * {1, 2} = 10,40,30.
    static const CASE cases[] = {
        {"2 + 3 * 4", 3, 1, "14"},
        {"2 ^ 3", 3, 1, "8.000000"},
        {"-(1)", 3, 1, "-1"},
        // ^ is a multiplication-level operator, left-associative.
        {"2*3^2", 3, 1, "36.000000"},
        {"2^3^2", 3, 1, "64.000000"},
        {"-2^2", 3, 1, "4.000000"},
        {"2 & 2 == 2", 3, 1, "0"},
        {"1 | 2 & 3", 3, 1, "3"},
        {"1 + 2 << 1", 3, 1, "6"},
        {"7 / 2", 3, 1, "3.500000"},
        {"7 % 2 + -7 % 2", 3, 1, "0"},
        {"1 < 2 == 1", 3, 1, "1"},
        {"!0 + !5", 3, 1, "1"},
        {"+3", 3, 1, "3"},
        {"sqrt(16)", 3, 1, "4.000000"},
        {"min(2.5, 1) + max(1, 2)", 3, 1, "3"},
        {"{1, 2, 3}", 3, 1, "1,2,3"},
        {"{1, {2, 3}} * 2", 3, 1, "2,4,6"},
        {"{0, 4}[0.25]", 3, 1, "1.000000"},
        {"{0, 4}[1.25]", 3, 1, "4"},
        {"{0, 4}[-3.0]", 3, 1, "0"},
        {"{0, 4}[-3, 5, 1]", 3, 1, "0,0,4"},
        {"{1, 2, 3}[1.5]", 3, 1, "2.500000"},
        {"1 ? 2 : 3", 3, 1, "2"},
        {"0 ? 2 : 1 ? 4 : 5", 3, 1, "4"},
        {"{0, 1} ? 5 : 6", 3, 1, "6"},
        {"0.0 && 1", 3, 1, "0"},
        {"(1, 2)", 1, -1, nullptr},
        // Run-time code.
        {"x + 1", 3, 0, "3"},
        {"1 + x", 3, 0, "3"},
        {"{x, 2}", 3, 0, "2,2"},
        {"xs[1] + xs[0.5]", 3, 0, "35.000000"},
        {"x ? xs : 0", 3, 0, "10,20,30"},
        {"xs * {1, 2}", 3, 0, "10,40,30"},
        {"{1, 2}[x - 1]", 3, 0, "2"},
        {"sqrt(x * 8)", 3, 0, "4.000000"},
        {"'ab' + 3", 3, 0, "'ab3'"},
        // An expression is a ternary: no assignment.
        {"x = 5", 1, 0, "Expected token of type : T_PONCTUATION\tFound : T_ASSIGNMENT"},
        // A comment is not skipped in an expression.
        {"1 // one", 1, -1, nullptr},
        {"", 2, 0, nullptr},
        {"  \n ", 2, 0, nullptr},
    };
    // false compiles each text as an expression, where assignment and statements are not allowed.
    Check(cases, std::size(cases), false);
}

// Bad calls, unknown names and syntax errors, with the exact message where it is fixed.
TEST_F(CompileTest, ExpressionErrors)
{
    static const CASE cases[] = {
        {"sqrt(1, 2)", 1, 0, nullptr},
        {"sqrt()", 1, 0, nullptr},
        {"sqrt", 1, 0, nullptr},
        {"nothing + 1", 1, 0, nullptr},
        {"x(1)", 1, 0, nullptr},
        {"1 +", 1, 0, "Expected token of type : T_IDENTIFIER"},
        {"(1", 1, 0, "Expected token of type : T_IDENTIFIER\tFound : T_PONCTUATION"},
        {"1 2", 1, 0, "Expected token of type : T_PONCTUATION\tFound : T_INTCONSTANT"},
        {"a.b.", 1, 0, "Error: Name cannot be ended by '.'"},
    };
    Check(cases, std::size(cases), false);
    // A failed compile keeps its own message, not an earlier last error.
    Sys_SetLastError("Unrelated failure");
    EXPECT_EQ(Script_Run(c.ctx, "1 +", false).error, "Expected token of type : T_IDENTIFIER");
}

// Messages and results around assignment targets and increments, recorded
// before the parser learned to look past a target instead of parsing it
// twice: each text is compiled and run in this order, on v = {1, 2, 3, 4},
// a read-only r, a fixed-length f and a script function g(a) = a * 2.
TEST_F(CompileTest, TargetMessagesAndResultsStayAsTheyWere)
{
    // v = {1,2,3,4}, read-only r = {1,2}, fixed-length f = {1,2,3}.
    SCRIPT_VALUE v[4], r[2], f[3];
    for (auto* arr : {v, r, f})
        for (int i = 0; i < (arr == v ? 4 : arr == r ? 2 : 3); i++) Parser_InitValue(&arr[i]);
    for (int i = 0; i < 4; i++) Parser_SetInt(&v[i], i + 1);
    for (int i = 0; i < 2; i++) Parser_SetInt(&r[i], i + 1);
    for (int i = 0; i < 3; i++) Parser_SetInt(&f[i], i + 1);
    Parser_RegisterVariable(c.ctx, "v", v, 4, 0, SYMBOL_VALUES, nullptr, nullptr);
    Parser_RegisterVariable(c.ctx, "r", r, 2, SYMBOL_READONLY, SYMBOL_VALUES, nullptr, nullptr);
    Parser_RegisterVariable(c.ctx, "f", f, 3, SYMBOL_FIXED, SYMBOL_VALUES, nullptr, nullptr);
    // g is defined and its prototype parsed, so its body binds a to the first parameter and
    // returns a * 2.
    ASSERT_EQ(Parser_DefineUserFunction(c.ctx, &c.ctx->global, nullptr, "g(a)", 0), 1);
    SYMBOL* g = Scope_FindSymbol(&c.ctx->global, "g");
    Parser_ParsePrototype(c.ctx, "g(a)", nullptr);
    ASSERT_EQ(Parser_CompileScript(c.ctx, &c.ctx->global, &g->code, "return a * 2;", g, nullptr, nullptr), 1);
    // Cleared so that the table runs with no parameters pending.
    c.ctx->paramCount = 0;

    // The rows run in order on the same v, so writes carry over between them. Assignment is
    // refused at the top level of an expression but compiles inside braces or a ternary branch.
    // v[0] is 2 before g(v[0]++), so g returns 4. Last row: g(t[1]++) = g(5) = 10, and t becomes
    // {4,6}, giving 14,16.
    static const struct {
        bool script;
        const char* text;
        u32 state;
        const char* want; // the values, or the message when state is 1
    } cases[] = {
        {false, "1 +", 1, "Expected token of type : T_IDENTIFIER"},
        {false, "zz[", 1, "Expected token of id : 2"},
        {false, "v[1] =", 1, "Expected token of type : T_PONCTUATION\tFound : T_ASSIGNMENT"},
        {false, "v[1] = ", 1, "Expected token of type : T_PONCTUATION\tFound : T_ASSIGNMENT"},
        {false, "v[1 +] = 2", 1, "Expected token of type : T_IDENTIFIER\tFound : T_PONCTUATION"},
        {false, "v[1, 2] = 3", 1, "Expected token of type : T_PONCTUATION\tFound : T_ASSIGNMENT"},
        {false, "v[1] += ", 1, "Expected token of type : T_PONCTUATION\tFound : T_ASSIGNMENT"},
        {false, "r = 1", 1, "Expected token of type : T_PONCTUATION\tFound : T_ASSIGNMENT"},
        {false, "r[0] = 1", 1, "Expected token of type : T_PONCTUATION\tFound : T_ASSIGNMENT"},
        {false, "sin = 1", 1, "Expected token of type : T_PONCTUATION\tFound : T_ASSIGNMENT"},
        {false, "v[1]++ + ", 1, "Expected token of type : T_IDENTIFIER"},
        {false, "v[r[0]++]", 1, "Expected token of type : T_PONCTUATION\tFound : T_INC"},
        {false, "++v[", 1, "Expected token of type : T_IDENTIFIER\tFound : T_INC"},
        {false, "++r[0]", 1, "Expected token of type : T_IDENTIFIER\tFound : T_INC"},
        {false, "--sin", 1, "Expected token of type : T_IDENTIFIER\tFound : T_INC"},
        {false, "v[0]++[1]", 1, "Expected token of id : 8"},
        {false, "'a'[0]", 1, "Expected token of id : 8"},
        {false, "(v = 2)[1]", 3, "0"},
        {false, "{v[0] = 1, v[1] += 2}", 3, "1,4"},
        {false, "v[v[v[1] = 2] = 3] = 4", 1, "Expected token of type : T_PONCTUATION\tFound : T_ASSIGNMENT"},
        {false, "v[v[0] = 1, 2] = 3", 1, "Expected token of type : T_PONCTUATION\tFound : T_ASSIGNMENT"},
        {false, "v = v = v", 1, "Expected token of type : T_PONCTUATION\tFound : T_ASSIGNMENT"},
        {false, "v[0] = v[1] = ", 1, "Expected token of type : T_PONCTUATION\tFound : T_ASSIGNMENT"},
        {false, "q = 1", 1, "Expected token of type : T_PONCTUATION\tFound : T_ASSIGNMENT"},
        {false, "q[0]++", 1, "Expected token of id : 2"},
        {false, "v +=", 1, "Expected token of type : T_PONCTUATION\tFound : T_ASSIGNMENT"},
        {false, "v[0] ++ ++", 1, "Expected token of type : T_PONCTUATION\tFound : T_INC"},
        {false, "++ ++v", 1, "Expected token of type : T_IDENTIFIER\tFound : T_INC"},
        {false, "1 ? v[0] = 2 : 3", 3, "2"},
        {false, "1 ? 2 : v = 3", 1, "Expected token of type : T_PONCTUATION\tFound : T_ASSIGNMENT"},
        {false, "v[(v[0] = 1)] = 2", 1, "Expected token of type : T_PONCTUATION\tFound : T_ASSIGNMENT"},
        {true, "decl a; a[0 = 1;", 1, "Expected token of type : T_KEYWORD\tFound : T_IDENTIFIER"},
        {true, "decl a; a[0]] = 1;", 1, "Expected token of type : T_KEYWORD\tFound : T_IDENTIFIER"},
        {true, "decl a; a[ = 1;", 1, "Expected token of type : T_KEYWORD\tFound : T_IDENTIFIER"},
        {true, "decl a; a = ;", 1, "Expected token of type : T_KEYWORD\tFound : T_IDENTIFIER"},
        {true, "decl a; for (a = 0; a < 3; a[0]++) {} return a;", 3, "3"},
        {true, "decl a; for (;; a[) {}", 1, "Expected token of id : 8"},
        {true, "decl a; if (a[0] = 1) return a;", 3, "1"},
        {true, "decl a; while (a[0]++ < 3) ; return a", 1, "Expected token of type : T_PONCTUATION"},
        {true, "decl a; return a[0] = a[1] = 5;", 1, "Expected token of type : T_PONCTUATION\tFound : T_ASSIGNMENT"},
        {true, "r[0] = 1;", 1, "Expected token of type : T_KEYWORD\tFound : T_IDENTIFIER"},
        {true, "decl a = {1,2}; a[0] *= 3 return a;", 1, "Expected token of type : T_KEYWORD\tFound : T_IDENTIFIER"},
        {true, "{ decl a; a = 1; } a = 2;", 1, "Expected token of type : T_KEYWORD\tFound : T_IDENTIFIER"},
        {true, "decl x = {1,2,3}; return {x[{x[{x[0]}]}]};", 3, "3"},
        {true, "decl x = {1,2,3}; return {x[{x[{x[", 1, "Expected token of id : 0"},
        {true, "decl a; for (; 0; a[0] = 1) decl b; return 1;", 3, "1"},
        {true, "decl a = {1,2,3}; a[a[a[0,1]=1,1]=1,1]=1;", 1,
         "Expected token of type : T_KEYWORD\tFound : T_IDENTIFIER"},
        {true, "decl a = {1,2,3}; a[(a[(a[(0,1)]=1,1)]=1,1)]=1;", 1,
         "Expected token of type : T_KEYWORD\tFound : T_IDENTIFIER"},
        {true, "decl a = {1,2,3}; a[(a[(a[(0)]=1)]=1)]=1; return a;", 3, "1,1,3"},
        {true, "decl a = {1,2,3}; a[a[a[0]++]++]++; return a;", 3, "2,3,4"},
        {true, "if (1) { decl r; r[1] = 5; return r; }", 3, "0,5"},
        {true, "if (1) r[1] = 5; else r = 2;", 1, "Expected token of id : 8"},
        {false, "g(v[0]++)", 3, "4"},
        {false, "g(++v)", 3, "8.000000"},
        {true, "decl t = {4,5}; return g(t[1]++) + t;", 3, "14,16"},
    };
    // Rows with state 1 compare the message; every other row compares the values.
    for (const auto& k : cases) {
        SCOPED_TRACE(k.text);
        SCRIPT_OUTCOME o = Script_Run(c.ctx, k.text, k.script);
        EXPECT_EQ(o.state, k.state) << o.error;
        EXPECT_EQ(k.state == CODE_ERROR ? o.error : o.values, k.want);
    }
    // Frees the symbols, including g, before releasing the local arrays they point at.
    Parser_ClearBuiltins(c.ctx);
    for (auto& x : v) Parser_ReleaseValue(&x);
    for (auto& x : r) Parser_ReleaseValue(&x);
    for (auto& x : f) Parser_ReleaseValue(&x);
}

// Loops, branches, locals and compound assignment, run as scripts. Both sides of && run, so n
// becomes 5. ++v adds 1.0 and gives floats, while v++ adds 1 and yields the old value. Writing
// a[3] grows an empty local to 4 elements. y += 1 on the non-fixed y changes only y[0], giving
// 1,0,0. A statement with no effect, such as "5;", compiles to no code (state 2).
TEST_F(CompileTest, Scripts)
{
    static const CASE cases[] = {
        {"decl i = 0; while (i < 3) i++; return i;", 3, 0, "3"},
        {"decl i = 0; while (i < 3) { i++; } i;", 3, 0, "3"},
        {"decl s = 0; decl i; for (i = 0; i < 5; i++) { if (i == 2) continue; s += i; } return s;", 3, 0, "8"},
        {"decl i; for (i = 0; ; i++) { if (i == 3) break; } return i;", 3, 0, "3"},
        {"decl i = 0; for (; i < 4;) i += 2; return i;", 3, 0, "4"},
        {"decl n = 0; do n++; while ({1, 0}); return n;", 3, 0, "1"},
        {"decl n = 0; do { n++; if (n < 3) continue; break; } while (1); return n;", 3, 0, "3"},
        {"decl n = 0; while (1) { if (n > 2) { if (1) break; } n++; } return n;", 3, 0, "3"},
        {"if ({0, 0, 1}) return 1; return 2;", 3, 0, "1"},
        {"if (0) return 1; else return 2;", 3, 0, "2"},
        {"if (0) return 1; else if (x == 2) return 3; return 4;", 3, 0, "3"},
        // Both operands of && are evaluated.
        {"decl n = 0; decl r = 0 && (n = 5); return n;", 3, 0, "5"},
        // ++x adds the float 1.0; x++ adds the integer 1 and yields the old value.
        {"decl v = 1; ++v; return v;", 3, 0, "2.000000"},
        {"decl v = 1; v++; return v;", 3, 0, "2"},
        {"decl v = {1, 2}; return v++;", 3, 0, "1,2"},
        {"decl v = {1, 2}; v++; return v;", 3, 0, "2,3"},
        {"decl v = {1, 2}; return ++v;", 3, 0, "2.000000,3.000000"},
        {"decl v = {1, 2}; v[1]++; return v;", 3, 0, "1,3"},
        {"decl v = {4, 5}; return v[1]--;", 3, 0, "5"},
        // Locals: sizes and compound assignments.
        {"decl a; a[3] = 5; return {sizeof(a), a[0], a[3]};", 3, 0, "4,0,5"},
        {"decl a = {1, 2, 3}; a += 10; return a;", 3, 0, "11,12,13"},
        {"decl a = {11, 12, 13}; a += {1, 2}; return a;", 3, 0, "12,14,14"},
        {"decl a = {1, 2, 3}; a = {7}; return sizeof(a);", 3, 0, "1"},
        {"decl a = {1, 2, 3}; a[1] *= 5; return a;", 3, 0, "1,10,3"},
        {"decl a = {1, 2, 3}; a[1] <<= 1; return a;", 3, 0, "1,4,6"},
        {"decl a = 7; a %= 4; a ^= 1; a |= 0; return a;", 3, 0, "1"},
        {"decl a = 1, b = a + 1; return {a, b};", 3, 0, "1,2"},
        {"decl a = 1; { decl a = 5; } return a;", 3, 0, "1"},
        // Symbols: a non-fixed symbol is written as far as the value goes;
        // its count is the defining record's business.
        {"y += 1; return y;", 3, 0, "1,0,0"},
        {"y = {4, 5}; return y;", 3, 0, "4,5,0"},
        {"xs[2] = 7; return xs;", 3, 0, "10,20,7"},
        {"xs[3] = 7; return xs;", 3, 0, "10,20,7"},
        {"x++; return x;", 3, 0, "3"},
        {"decl s = 'a'; s += 'b'; s += 1; return s;", 3, 0, "'ab1'"},
        {"return;", 3, 0, "0"},
        {"decl a;", 3, 0, "0"},
        {"", 2, 0, nullptr},
        {"// only a comment\n/* and another */", 2, 0, nullptr},
        {"5;", 2, 0, nullptr},
        {";;", 2, 0, nullptr},
    };
    // true compiles each text as a script, with statements, decl and return.
    Check(cases, std::size(cases), true);
}

// Duplicate locals, break or continue outside a loop, a dangling else, a missing semicolon or
// brace, and an unterminated string all fail to compile.
TEST_F(CompileTest, ScriptErrors)
{
    static const CASE cases[] = {
        {"decl i; decl i;", 1, 0, nullptr},
        {"decl i, i;", 1, 0, nullptr},
        // else without a statement ends the if before it; else cannot start a statement.
        {"if (x) y = 1; else", 1, 0, nullptr},
        {"break;", 1, 0, nullptr},
        {"if (1) continue;", 1, 0, nullptr},
        {"do x = 1; (1);", 1, 0, nullptr},
        {"sqrt = 1;", 1, 0, nullptr},
        {"x = 1", 1, 0, nullptr},
        {"{ x = 1;", 1, 0, nullptr},
        {"decl a; a = ;", 1, 0, nullptr},
        {"'abc", 1, 0, "Error: Unexpected character "},
    };
    Check(cases, std::size(cases), true);
}

// A read-only x can still be read (2 + 1 = 3) but not assigned. rand, a function symbol, cannot be
// assigned either.
TEST_F(CompileTest, ReadOnlyAndFunctionSymbolsAreNotTargets)
{
    sx->flags |= SYMBOL_READONLY;
    EXPECT_EQ(Script_Run(c.ctx, "x = 1;", true).state, u32(CODE_ERROR));
    EXPECT_EQ(Script_Run(c.ctx, "x + 1", false).values, "3");
    EXPECT_EQ(Script_Run(c.ctx, "rand = 1;", true).state, u32(CODE_ERROR));
}

// With SYMBOL_FIXED set, y += 1 reaches every element, giving 1,1,1 instead of 1,0,0.
TEST_F(CompileTest, FixedLengthSymbolTakesTheValueOnEveryElement)
{
    sy->flags |= SYMBOL_FIXED;
    EXPECT_EQ(Script_Run(c.ctx, "y += 1; return y;", true).values, "1,1,1");
}

// A call to rand marks the owner volatile and is not folded to a constant. Reading a symbol
// flagged volatile marks the owner as well, while a plain x does not.
TEST_F(CompileTest, VolatileNamesMarkTheOwner)
{
    SYMBOL owner;
    EXPECT_EQ(Script_Run(c.ctx, "x + 1", false, nullptr, &owner).state, u32(CODE_COMPILED));
    EXPECT_FALSE(owner.flags & SYMBOL_VOLATILE);
    SCRIPT_OUTCOME r = Script_Run(c.ctx, "rand()", false, nullptr, &owner);
    EXPECT_EQ(r.constant, 0u);
    EXPECT_TRUE(owner.flags & SYMBOL_VOLATILE);
    owner.flags = 0;
    sx->flags |= SYMBOL_VOLATILE;
    Script_Run(c.ctx, "x", false, nullptr, &owner);
    EXPECT_TRUE(owner.flags & SYMBOL_VOLATILE);
}

// Each token is reported as position:kind: "x", "=", "1" and ";" at 0 to 3, and the comment at 5,
// even though the comment produces no code.
TEST_F(CompileTest, TokenCallbackSeesCommentsToo)
{
    std::string seen;
    CODE_BLOCK block;
    auto cb = [](u32 position, u32 kind, void* arg) {
        *static_cast<std::string*>(arg) += std::to_string(position) + ":" + std::to_string(kind) + " ";
    };
    EXPECT_EQ(Parser_CompileScript(c.ctx, &c.ctx->global, &block, "x=1; // c", nullptr, cb, &seen), 1);
    EXPECT_EQ(seen, "0:3 1:8 2:5 3:7 5:1 ");
    Parser_FreeCode(&block);
}

// Folding writes nothing for constants that never meet run-time code: the
// array {x, 2} writes 2 out before the array instruction.
TEST_F(CompileTest, ConstantsAreWrittenOutOnlyWhereRunTimeCodeNeedsThem)
{
    // Each instruction is a handler word, a word-count word and that many operand words, so ip +=
    // 2 + ip[1] steps to the next one, and a zero word ends the block. Only the 2 is pushed,
    // because the array instruction that uses it is run-time code.
    CODE_BLOCK block;
    ASSERT_EQ(Parser_CompileExpression(c.ctx, &c.ctx->global, &block, "{x, 2}", nullptr), 1);
    u64* ip = block.instructions;
    EXPECT_EQ(Parser_Handler(ip), &Vm_ReadSymbol);
    ip += 2 + ip[1];
    EXPECT_EQ(Parser_Handler(ip), &Vm_PushValues);
    ip += 2 + ip[1];
    EXPECT_EQ(Parser_Handler(ip), &Vm_MakeArray);
    EXPECT_EQ(ip[1], 2u);
    ip += 2 + ip[1];
    EXPECT_EQ(ip[0], 0u);
    Parser_FreeCode(&block);

    // The whole expression folds to {5, 6, 7}: a single push with 9 operand words, then the end
    // word.
    ASSERT_EQ(Parser_CompileExpression(c.ctx, &c.ctx->global, &block, "{1, 2, 3} + sqrt(4) * 2", nullptr), 1);
    EXPECT_EQ(Parser_Handler(block.instructions), &Vm_PushValues);
    EXPECT_EQ(block.instructions[1], 9u);
    EXPECT_EQ(block.instructions[2 + 9], 0u);
    Parser_FreeCode(&block);
}

// Parameters take arguments by count. With counts {1, 2}, a = 4 and b = {1, 2}, so 40 + {1, 2} =
// 41,42. With counts {0, 2}, a is 0 and b takes args 0 and 1, {4, 1}, giving 4,1.
TEST_F(CompileTest, ParametersAreTheFirstLocals)
{
    CODE_BLOCK block;
    ASSERT_EQ(Parser_ParsePrototype(c.ctx, "f(a, b)", nullptr), 1);
    ASSERT_EQ(Parser_CompileExpression(c.ctx, &c.ctx->global, &block, "a * 10 + b", nullptr), 1);
    SCRIPT_VALUE args[3];
    for (auto& v : args) Parser_InitValue(&v);
    Parser_SetInt(&args[0], 4);
    Parser_SetInt(&args[1], 1);
    Parser_SetInt(&args[2], 2);
    u32 counts[2] = {1, 2}, n = 0;
    // The result is the run's result, not the first argument.
    SCRIPT_VALUE* r = Parser_Run(c.ctx, &block, &n, args, counts, 2);
    EXPECT_EQ(Script_Format(r, n), "41,42");
    // A count of 0 passes the integer 0.
    counts[0] = 0;
    r = Parser_Run(c.ctx, &block, &n, args, counts, 2);
    EXPECT_EQ(Script_Format(r, n), "4,1");
    Parser_FreeCode(&block);
    c.ctx->paramCount = 0;
}

// Nesting 300 deep in parentheses, braces or negations fails with a message instead of crashing.
// Four loops of 250 literals, each 250 characters long, fill the emission buffer. Seventy wrap
// calls use up the compile-time value stack.
TEST_F(CompileTest, LimitsFailTheCompileCleanly)
{
    std::string deep(300, '(');
    deep += "1" + std::string(300, ')');
    EXPECT_EQ(Script_Run(c.ctx, deep.c_str(), false).error, "Script is nested too deeply");
    std::string blocks(300, '{');
    blocks += std::string(300, '}');
    EXPECT_EQ(Script_Run(c.ctx, blocks.c_str(), true).error, "Script is nested too deeply");
    std::string negations(300, '!');
    negations += "1";
    EXPECT_EQ(Script_Run(c.ctx, negations.c_str(), false).error, "Script is nested too deeply");

    // Long string literals fill the emission buffer (loops give their
    // registers back, so only the buffer runs out).
    std::string strings, literal = "'" + std::string(250, 's') + "'";
    for (int loop = 0; loop < 4; loop++) {
        strings += "while (0) { x = {" + literal;
        for (int i = 1; i < 250; i++) strings += "," + literal;
        strings += "}; }";
    }
    SCRIPT_OUTCOME o = Script_Run(c.ctx, strings.c_str(), true);
    EXPECT_EQ(o.state, u32(CODE_ERROR));
    EXPECT_EQ(o.error, "Script code is too long");

    // Folded arrays stay on the compile-time value stack.
    std::string arrays;
    for (int i = 0; i < 70; i++) arrays += "wrap({1}, 256);";
    o = Script_Run(c.ctx, arrays.c_str(), true);
    EXPECT_EQ(o.error, "Script has too many values");

    // Nesting just below the limit compiles and runs.
    std::string ok(100, '(');
    ok += "2" + std::string(100, ')') + " + " + std::string(100, '{') + "1" + std::string(100, '}');
    // Depth 100 is under the limit: 2 in parentheses plus 1 in braces gives 3.
    EXPECT_EQ(Script_Run(c.ctx, ok.c_str(), false).values, "3");
}

// A second context that compiles and runs a script whenever the first one
// calls back into it: from a token callback or from a built-in folded at
// compile time, both in the middle of the first context's compile.
struct OTHER_CONTEXT {
    // The second context; it is set only while the interleaving test runs.
    static SCRIPT_CONTEXT* other;
    // Inside the other context q = 3 and r = {3, 4, 5}, so r[2] + q = 8. Any other result gives
    // -1.
    static i32 Compile()
    {
        SCRIPT_OUTCOME out = Script_Run(other->ctx, "decl q = 3; decl r = {q, q + 1, q + 2}; return r[2] + q;", true);
        return out.values == "8" ? 8 : -1;
    }
    // Registered as pure, so it runs while the first context folds the call at compile time.
    static void Builtin(PARSER* ctx, u64*, u64) { Vm_PushInt(ctx, Compile()); }
    // Counts each nested compile that succeeds.
    static void Callback(u32, u32, void* argument) { *static_cast<i32*>(argument) += Compile() == 8; }
};
SCRIPT_CONTEXT* OTHER_CONTEXT::other = nullptr;

// k = 7, s = {7, 7}, j = other(1) = 8 and x = 2, so 7 * 10 + 8 + 2 = 80. More than 20 callbacks
// means the nested compile ran on most tokens without harming the outer one.
TEST_F(CompileTest, TwoContextsCompileInterleaved)
{
    SCRIPT_CONTEXT other;
    OTHER_CONTEXT::other = &other;
    ASSERT_NE(Parser_DefineFunction(c.ctx, &c.ctx->global, nullptr, "other", 1, OTHER_CONTEXT::Builtin, SYMBOL_PURE),
              nullptr);
    const char* text = "decl k = 7; decl s = {k, k}; decl j = other(1); return s[1] * 10 + j + x;";
    CODE_BLOCK block;
    i32 callbacks = 0;
    ASSERT_EQ(Parser_CompileScript(c.ctx, &c.ctx->global, &block, text, nullptr, OTHER_CONTEXT::Callback, &callbacks),
              1)
        << c.ctx->error.text;
    EXPECT_GT(callbacks, 20);
    u32 n = 0;
    SCRIPT_VALUE* r = Parser_Run(c.ctx, &block, &n, nullptr, nullptr, 0);
    EXPECT_EQ(Script_Format(r, n), "80");
    Parser_FreeCode(&block);
    // A failed compile in one context leaves the other's messages alone.
    EXPECT_EQ(Script_Run(other.ctx, "return 1 +;", true).compiled, 0);
    EXPECT_EQ(Script_Run(c.ctx, "return x;", true).values, "2");
    OTHER_CONTEXT::other = nullptr;
}

// The parameter names of a prototype are the first locals of the next compile
// only: an unrelated compile after it binds its locals from register 0.
TEST_F(CompileTest, PrototypeParametersDoNotLeakIntoTheNextCompile)
{
    // f's body is compiled with a and b as parameters, and the parameter count is back to 0
    // afterwards. So a later script binds its own locals: w = {4, 5} gives 5 + f(1, 2) = 5 + 12 =
    // 17, and the bare names a and b give no values.
    ASSERT_EQ(Parser_DefineUserFunction(c.ctx, &c.ctx->global, nullptr, "f(a, b)", 0), 1);
    SYMBOL* f = Scope_FindSymbol(&c.ctx->global, "f");
    ASSERT_EQ(Parser_ParsePrototype(c.ctx, "f(a, b)", nullptr), 1);
    ASSERT_EQ(Parser_CompileScript(c.ctx, &c.ctx->global, &f->code, "return a * 10 + b;", f, nullptr, nullptr), 1);
    EXPECT_EQ(c.ctx->paramCount, 0u);
    static const struct {
        const char* text;
        bool script;
        const char* want;
    } cases[] = {
        {"decl v = 5; return v;", true, "5"},
        {"decl u = 4, w = {u, u + 1}; return w[1] + f(1, 2);", true, "17"},
        {"a", false, ""},
        {"return b;", true, ""},
    };
    for (const auto& k : cases) EXPECT_EQ(Script_Run(c.ctx, k.text, k.script).values, k.want) << k.text;
    // After a failed compile the names are gone too.
    ASSERT_EQ(Parser_ParsePrototype(c.ctx, "g(a)", nullptr), 1);
    EXPECT_EQ(Script_Run(c.ctx, "return a +;", true).compiled, 0);
    EXPECT_EQ(Script_Run(c.ctx, "decl v = 6; return v;", true).values, "6");
    // A lexical error consumes them as well.
    ASSERT_EQ(Parser_ParsePrototype(c.ctx, "g(a)", nullptr), 1);
    EXPECT_EQ(Script_Run(c.ctx, "return 'a", true).compiled, 0);
    EXPECT_EQ(Script_Run(c.ctx, "decl v = 9; return v;", true).values, "9");
}

} // namespace

// What an expression field colours: code that is not a constant.
TEST_F(CompileTest, HasCodeMeansCompiledAndNotConstant)
{
    // Constants, including folded arrays, are valid but have no code. x*2 has code. The failed
    // "x*" is neither valid nor has code, and a null block has no code.
    struct CASE {
        const char* text;
        bool valid, code;
    } cases[] = {{"0.5", true, false}, {"{1, 2} * 3", true, false}, {"x*2", true, true}, {"x*", false, false}};
    for (const CASE& k : cases) {
        CODE_BLOCK block;
        Parser_CompileExpression(c.ctx, &c.ctx->global, &block, k.text, nullptr);
        EXPECT_EQ(Parser_CodeIsValid(&block), k.valid) << k.text;
        EXPECT_EQ(Parser_HasCode(&block), k.code) << k.text;
        Parser_FreeCode(&block);
    }
    EXPECT_FALSE(Parser_HasCode(nullptr));
}
