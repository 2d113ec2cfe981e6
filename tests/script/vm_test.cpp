// Run-time rules of the VM: empty and constant blocks, the step budget, calls
// and their limits, blocks, and what deleting a symbol does to code.
#include <gtest/gtest.h>

#include <string>

#include "script_run.h"

namespace {

struct VmTest : ::testing::Test {
    SCRIPT_CONTEXT c;
    SCRIPT_VALUE counter[1];

    void SetUp() override
    {
        Parser_InitValue(&counter[0]);
        Parser_SetInt(&counter[0], 0);
        Parser_RegisterVariable(c.ctx, "count", counter, 1, 0, SYMBOL_VALUES, nullptr, nullptr);
    }
    void TearDown() override
    {
        Parser_ClearBuiltins(c.ctx);
        Parser_ReleaseValue(&counter[0]);
    }

    // A script function in the global scope.
    SYMBOL* Function(const char* header, const char* body)
    {
        EXPECT_EQ(Parser_DefineUserFunction(c.ctx, &c.ctx->global, nullptr, header, 0), 1);
        cstring<68> name;
        name.AssignN(header, i32(std::string(header).find('(')));
        SYMBOL* s = Scope_FindSymbol(&c.ctx->global, name.text);
        EXPECT_NE(s, nullptr);
        Parser_ParsePrototype(c.ctx, header, nullptr);
        EXPECT_EQ(Parser_CompileScript(c.ctx, &c.ctx->global, &s->code, body, s, nullptr, nullptr), 1)
            << c.ctx->error.text;
        c.ctx->paramCount = 0;
        return s;
    }
    std::string Run(const char* script) { return Script_Run(c.ctx, script, true).values; }
};

TEST_F(VmTest, EmptyAndConstantBlocks)
{
    CODE_BLOCK empty;
    u32 n = 9;
    SCRIPT_VALUE* v = Parser_Run(c.ctx, &empty, &n, nullptr, nullptr, 0);
    EXPECT_EQ(Script_Format(v, n), "0");

    CODE_BLOCK block;
    ASSERT_EQ(Parser_CompileExpression(c.ctx, &c.ctx->global, &block, "{1, 2.5, 3}", nullptr), 1);
    ASSERT_TRUE(Parser_IsConstant(&block));
    v = Parser_Run(c.ctx, &block, &n, nullptr, nullptr, 0);
    // The code itself holds the result.
    EXPECT_EQ(reinterpret_cast<u64*>(v), block.instructions + 2);
    EXPECT_EQ(Script_Format(v, n), "1,2.500000,3");
    Parser_FreeCode(&block);
}

TEST_F(VmTest, StepBudgetEndsEndlessLoopsAtEveryLevel)
{
    EXPECT_EQ(Run("while (1) {}"), "0");
    EXPECT_EQ(Run("decl i = 0; while (1) i++; return 5;"), "0");
    Function("spin()", "while (1) count++;");
    EXPECT_EQ(Run("decl a = spin(); return 5;"), "0");
    // The budget is per run: the next run starts afresh.
    EXPECT_EQ(Run("decl i = 0; while (i < 1000) i++; return i;"), "1000");
    // Exactly 100000 instructions: enter, then per turn restore, the pushed
    // condition, its test, the increment (index, value, assignment) and the
    // jump back; the last turn stops before its assignment.
    Parser_SetInt(&counter[0], 0);
    EXPECT_EQ(Run("while (1) count++;"), "0");
    EXPECT_EQ(Script_Format(counter, 1), "14285");
    // Locals only: the return is the last instruction the budget allows (the
    // 99999th, as "j;" is one instruction); one instruction more and the run
    // yields 0.
    EXPECT_EQ(Run("decl j = 0; j; decl i = 0; while (i < 11109) i++; return i;"), "11109");
    EXPECT_EQ(Run("decl j = 0; j; j; decl i = 0; while (i < 11109) i++; return i;"), "0");
}

// The budget ends at every instruction of a loop turn in turn (each filler
// "j;" moves the end by one): runs of in-place instructions stop exactly
// where single instructions would, seen in the global counter at the end.
TEST_F(VmTest, StepBudgetEndsAtEveryInstructionOfATurn)
{
    std::string counts;
    for (int fillers = 0; fillers < 15; fillers++) {
        std::string script = "decl j = 0; ";
        for (int k = 0; k < fillers; k++) script += "j; ";
        script += "decl s = 0; decl i = 0; while (i < 100000) { count++; s += i; i++; } return 5;";
        Parser_SetInt(&counter[0], 0);
        EXPECT_EQ(Run(script.c_str()), "0");
        EXPECT_EQ(c.ctx->steps, 0);
        counts += Script_Format(counter, 1) + " ";
    }
    EXPECT_EQ(counts, "6666 6666 6666 6666 6666 6665 6665 6665 6665 6665 6665 6665 6665 6665 6665 ");
}

// Loop conditions and assignments whose operands leave the in-place paths
// part way: mixed types, floats, arrays and texts.
TEST_F(VmTest, LoopsWithMixedOperandsKeepTheirResults)
{
    static const struct {
        const char* script;
        const char* result;
    } cases[] = {
        {"decl i = 0; while (i < 2.5) i += 1; return i;", "3"},
        {"decl x = 0.0; decl n = 0; while (x < 2) { x += 0.5; n++; } return {x, n};", "2.000000,4"},
        {"decl x = 0.5; while (x <= 4.0) x *= 2.0; return x;", "8.000000"},
        {"decl a = {1, 2}; decl i = 0; while (i != 3) { a += i; i++; } return a;", "4,5"},
        {"decl t = 'a'; decl i = 0; while (i >= 0 && i < 3) { t += 'b'; i += 1; } return t;", "'abbb'"},
        {"decl s = 0; decl i = 10; while (i > 0) { s -= i; i--; } return s;", "-55"},
    };
    for (const auto& k : cases) EXPECT_EQ(Run(k.script), k.result) << k.script;
}

TEST_F(VmTest, RecursionIsEnteredAtMostElevenTimes)
{
    Function("f()", "count += 1; f(); return 3;");
    EXPECT_EQ(Run("return {f(), 7};"), "3,7");
    EXPECT_EQ(Script_Format(counter, 1), "11");
    SYMBOL* f = Scope_FindSymbol(&c.ctx->global, "f");
    EXPECT_EQ(f->code.activeCalls, 0u);
}

TEST_F(VmTest, CallsPassArgumentsAndTakeTheLastRegister)
{
    Function("add(a, b)", "return a + b;");
    Function("last(a)", "a * 2;");
    Function("fact(n)", "if (n < 2) return 1; return n * fact(n - 1);");
    EXPECT_EQ(Parser_DefineUserFunction(c.ctx, &c.ctx->global, nullptr, "none()", 0), 1);
    EXPECT_EQ(Run("return add(2, {3, 4});"), "5,6");
    EXPECT_EQ(Run("return last(4) + 1;"), "9");
    EXPECT_EQ(Run("return fact(5);"), "120");
    EXPECT_EQ(Run("decl a = 1; return {add(a, 1), add(a, 2), a};"), "2,3,1");
    EXPECT_EQ(Run("return none();"), "0");
}

TEST_F(VmTest, ScriptFunctionCallsMakeTheCallerVolatile)
{
    Function("seven()", "return 7;");
    SYMBOL owner;
    ASSERT_EQ(Parser_CompileExpression(c.ctx, &c.ctx->global, &owner.code, "seven() + 1", &owner), 1);
    EXPECT_TRUE(owner.flags & SYMBOL_VOLATILE);
    u32 n;
    SCRIPT_VALUE* v = Parser_Run(c.ctx, &owner.code, &n, nullptr, nullptr, 0);
    EXPECT_EQ(Script_Format(v, n), "8");
}

TEST_F(VmTest, ExceededLimitsAbortTheCallConcernedOnly)
{
    // Eight locals of 256 slots per level: the value stack runs out at the
    // ninth level, whose call gives 0; the others finish.
    Function("deep(n)", "decl a, b, c, d, e, f, g, h; a = n; if (n < 10) b = deep(n + 1); count += 1; return b;");
    EXPECT_EQ(Run("return deep(0);"), "0");
    EXPECT_EQ(Script_Format(counter, 1), "7");

    // Wide register windows on nested calls pass the 1023 index entries.
    std::string body = "decl a = {n";
    for (int i = 0; i < 120; i++) body += ", n";
    body += "}; if (n < 11) a = wide(n + 1); count += 1; return sizeof(a);";
    Function("wide(n)", body.c_str());
    Parser_SetInt(&counter[0], 0);
    EXPECT_EQ(Run("return wide(0);"), "1");
    EXPECT_EQ(Script_Format(counter, 1), "7");

    // Nested blocks beyond the 128 block states.
    std::string nested;
    for (int i = 0; i < 130; i++) nested += "if (1) ";
    nested += "count = 99; return 1;";
    EXPECT_EQ(Run(nested.c_str()), "0");
    EXPECT_EQ(c.ctx->blockDepth, 0u);
    EXPECT_EQ(Run("return 4;"), "4");
}

TEST_F(VmTest, LargeArraysStayInsideTheStack)
{
    // wrap has no size limit of its own; what the stack cannot hold aborts.
    EXPECT_EQ(Run("decl n = 1000; decl a = wrap({1, 2}, n); return {sizeof(a), sizeof(wrap(a, n * 10))};"),
              "256,10000");
    EXPECT_EQ(Run("decl n = 100000; return sizeof(wrap({1, 2}, n));"), "0");
    EXPECT_EQ(Run("decl n = 5000; decl s = arraytostring(wrap({65}, n)); s = s + s + s + s; return "
                  "sizeof(stringtoarray(s));"),
              "0");
    // Folded at compile time, the same refusal fails the compile.
    EXPECT_EQ(Script_Run(c.ctx, "decl a = wrap({1, 2}, 100000);", true).error, "Script has too many values");
    EXPECT_EQ(Run("decl a; a[300] = 1; return sizeof(a);"), "256");
    EXPECT_EQ(Run("decl a; a[255] = 1; a[254] <<= 1; return sizeof(a);"), "256");
    EXPECT_EQ(Run("decl a = {1}; a += wrap({1}, 400); return sizeof(a);"), "256");
    EXPECT_EQ(Run("decl a = wrap({2}, 256); a = a * a; return sumof(a);"), "1024");
}

TEST_F(VmTest, ValuesLeftAboveTheResultAreReleased)
{
    EXPECT_EQ(Run("if (1) { decl s = 'some text'; s += 'more'; } return 1;"), "1");
    for (u32 k = c.ctx->valueTop; k < 1024; k++) ASSERT_EQ(c.ctx->values[k].payload, 0u) << k;
}

TEST_F(VmTest, DeletingASymbolEmptiesTheCodeThatNamesIt)
{
    SCRIPT_VALUE v[1];
    Parser_InitValue(&v[0]);
    Parser_SetInt(&v[0], 5);
    SYMBOL* gone = Parser_RegisterVariable(c.ctx, "gone", v, 1, 0, SYMBOL_VALUES, nullptr, nullptr);
    SYMBOL* fn = Function("g()", "return 1;");
    SYMBOL holder;
    ASSERT_EQ(Parser_CompileScript(c.ctx, &c.ctx->global, &holder.code, "count = gone + g(); gone++;", &holder, nullptr,
                                   nullptr),
              1);
    EXPECT_EQ(gone->references.count, 2u);
    EXPECT_EQ(fn->references.count, 1u);
    u32 n;
    SCRIPT_VALUE* r = Parser_Run(c.ctx, &holder.code, &n, nullptr, nullptr, 0);
    EXPECT_EQ(Script_Format(r, n), "5");
    EXPECT_EQ(Script_Format(counter, 1), "6");

    delete gone;
    EXPECT_EQ(holder.code.state, u32(CODE_NONE));
    EXPECT_EQ(holder.code.instructions, nullptr);
    EXPECT_EQ(fn->references.count, 0u);
    EXPECT_EQ(Parser_Run(c.ctx, &holder.code, &n, nullptr, nullptr, 0)->payload, 0u);

    // A symbol nothing refers to only leaves its scope.
    SYMBOL* lone = Parser_RegisterVariable(c.ctx, "lone", v, 1, 0, SYMBOL_VALUES, nullptr, nullptr);
    u32 before = c.ctx->global.symbols.count;
    delete lone;
    EXPECT_EQ(c.ctx->global.symbols.count, before - 1);
    EXPECT_EQ(Scope_FindSymbol(&c.ctx->global, "lone"), nullptr);
    Parser_ReleaseValue(&v[0]);
}

TEST_F(VmTest, FloatSymbolsComputeInSinglePrecision)
{
    float f[2] = {7.5f, 1.0f};
    SYMBOL* s = Parser_RegisterVariable(c.ctx, "f", f, 2, 0, SYMBOL_FLOATS, nullptr, nullptr);
    EXPECT_EQ(Run("return f;"), "7.500000,1.000000");
    EXPECT_EQ(Run("f %= 2; return f;"), "1.500000,1.000000");
    EXPECT_EQ(Run("f[1] <<= 3; f[1] += 2; return f[1];"), "3.000000");
    EXPECT_EQ(Run("return f[0]++;"), "1.500000");
    EXPECT_EQ(Run("f = 'x'; return f;"), "0.000000,3.000000");
    s->flags |= SYMBOL_FIXED;
    EXPECT_EQ(Run("f = 4; return f;"), "4.000000,4.000000");
}

TEST_F(VmTest, EvaluatorSeesWhatWasWritten)
{
    static i32 seen[2];
    SCRIPT_VALUE v[4];
    for (auto& x : v) Parser_InitValue(&x);
    SYMBOL* s = Parser_RegisterVariable(c.ctx, "v", v, 4, 0, SYMBOL_VALUES, nullptr, nullptr);
    s->evaluator = [](SYMBOL*, i32 first, i32 count) {
        seen[0] = first;
        seen[1] = count;
    };
    Run("v = {1, 2};");
    EXPECT_EQ(seen[0], -1);
    EXPECT_EQ(seen[1], 2);
    Run("v[2] = {5, 6, 7};");
    EXPECT_EQ(seen[0], 2);
    EXPECT_EQ(seen[1], 2);
    Parser_ClearBuiltins(c.ctx);
    for (auto& x : v) Parser_ReleaseValue(&x);
}

} // namespace
