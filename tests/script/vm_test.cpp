// Run-time rules of the VM: empty and constant blocks, the step budget, calls
// and their limits, blocks, and what deleting a symbol does to code.
#include <gtest/gtest.h>
#include <pthread.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/mem.h"

#include "script/vm_ops.h"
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

    // A script function in the global scope (already named when not define).
    SYMBOL* Function(const char* header, const char* body, bool define = true)
    {
        if (define) {
            EXPECT_EQ(Parser_DefineUserFunction(c.ctx, &c.ctx->global, nullptr, header, 0), 1);
        }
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
    // Runs script compiled, decoded into groups or one handler call at a
    // time, from a zero counter: the result (its first width characters),
    // the counter and the steps left.
    std::string RunHowItEnds(const std::string& script, bool decoded, size_t width = std::string::npos)
    {
        CODE_BLOCK block;
        if (Parser_CompileScript(c.ctx, &c.ctx->global, &block, script.c_str(), nullptr, nullptr, nullptr) != 1)
            return "not compiled";
        if (!decoded) {
            Mem_Free(block.opcodes, 0);
            block.opcodes = nullptr;
        }
        Parser_SetInt(&counter[0], 0);
        u32 n;
        SCRIPT_VALUE* v = Parser_Run(c.ctx, &block, &n, nullptr, nullptr, 0);
        std::string end =
            Script_Format(v, n).substr(0, width) + " " + Script_Format(counter, 1) + " " + std::to_string(c.ctx->steps);
        Parser_FreeCode(&block);
        return end;
    }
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

// The same for indexing: a local array read in place, a symbol array (no
// copy to skip) and a local of texts (the index through its handler) stop
// at the same instruction of every turn.
TEST_F(VmTest, StepBudgetEndsAtEveryInstructionOfAnIndexingTurn)
{
    SCRIPT_VALUE ga[4];
    for (int k = 0; k < 4; k++) {
        Parser_InitValue(&ga[k]);
        Parser_SetInt(&ga[k], k + 1);
    }
    Parser_RegisterVariable(c.ctx, "ga", ga, 4, 0, SYMBOL_VALUES, nullptr, nullptr);
    // Each form makes the same instructions before the loop.
    static const char* const forms[3][2] = {
        {"decl a = {'p', 'q', 'r', 's'}; a = {1, 2, 3, 4}; ", "s += a[i % 4];"},
        {"decl a = {'p', 'q', 'r', 's'}; a = {1, 2, 3, 4}; ", "s += ga[i % 4];"},
        {"decl a = {1, 2, 3, 4}; a = {'p', 'q', 'r', 's'}; ", "s += a[i % 4];"},
    };
    std::string counts[3];
    for (int fillers = 0; fillers < 20; fillers++)
        for (int form = 0; form < 3; form++) {
            std::string script = "decl j = 0; ";
            for (int k = 0; k < fillers; k++) script += "j; ";
            script += forms[form][0];
            script += "decl s = 0; decl i = 0; while (i < 100000) { count++; ";
            script += forms[form][1];
            script += " i++; } return 5;";
            Parser_SetInt(&counter[0], 0);
            EXPECT_EQ(Run(script.c_str()), "0");
            EXPECT_EQ(c.ctx->steps, 0);
            counts[form] += Script_Format(counter, 1) + " ";
        }
    EXPECT_EQ(counts[0], counts[1]);
    EXPECT_EQ(counts[0], counts[2]);
    EXPECT_EQ(Run("decl a = {5, 6, 7}; decl i = 1; return {a[i + 1], a[i - 2], a[3], a[i * 0.5], a};"),
              "7,0,0,5.500000,5,6,7");
    Parser_ClearBuiltins(c.ctx);
    for (auto& v : ga) Parser_ReleaseValue(&v);
}

// Every group kind (each comparison of a loop test, each operator and
// source of a whole assignment, the jump back to the test, calls) stops the
// run at the same instruction as the same code run one handler call at a
// time: the counter, the steps left and the result agree at every end of
// the budget across a turn.
TEST_F(VmTest, GroupsStopWhereSingleInstructionsWould)
{
    Function("add(a, b)", "count++; return a + b;");
    static const char* const loops[] = {
        "decl s = 0; decl i = 0; while (i < 100000) { count++; s -= i; i++; } return s;",
        "decl s = 1; decl i = 100000; while (i > 0) { count++; s *= 3; i--; } return s;",
        "decl s = 0.0; decl i = 0.0; while (i <= 100000.0) { count++; s += 0.5; i += 1.0; } return s;",
        "decl s = 0; decl i = 0; while (i != 100000) { count++; s = i; i += 1; } return s;",
        "decl s = 0.5; decl i = 0; while (i >= 0) { count++; s = 0.25; i -= -1; } return s;",
        "decl s = 0; decl i = 0; while (i == 0) { count++; s += 2; s -= 1.0; } return s;",
        "decl s = 0; decl i = 0; while (i < 100000) { s = add(s, i); i++; } return s;",
    };
    for (const char* loop : loops)
        for (int fillers = 0; fillers < 20; fillers++) {
            std::string script = "decl j = 0; ";
            for (int k = 0; k < fillers; k++) script += "j; ";
            script += loop;
            std::string single = RunHowItEnds(script, false);
            EXPECT_EQ(RunHowItEnds(script, true), single) << script;
        }
}

// A built-in that lets its first two arguments be borrowed: it counts the
// calls that were lent a text constant as argument 1, and gives the number of
// its arguments in place of argument 0.
i32 PeekLentTexts = 0;
void Peek(PARSER* ctx, u64* ops, u64 n)
{
    if (Vm_BorrowedText(ctx, ops, 1)) PeekLentTexts++;
    u64 e = ctx->registerBase[ops[0]];
    if (!Vm_AddRegister(ctx, Vm_EntryFirst(e), Vm_EntryLength(e))) return;
    SCRIPT_VALUE* v = &ctx->values[Vm_EntryFirst(e)];
    Vm_Unborrow(ctx, v);
    Vm_SetInt(v, i32(n));
}

// Calls whose object and name arguments are lent (locals of every kind,
// text constants, a text too long for the work budget, arguments that are
// copied as before) stop the run where the same code run one handler call
// at a time does, give the same results and leave the locals they were lent
// as they were.
TEST_F(VmTest, LentArgumentsStopWhereCopiesWould)
{
    Parser_AllowBorrowing(Peek, 0x3);
    ASSERT_NE(Parser_RegisterFunction(c.ctx, "peek", 3, Peek, 0, nullptr, nullptr), nullptr);
    // A local of 65,280 characters: lending it charges the work its copy would,
    // so the budget ends the run after about a thousand turns.
    const std::string longText =
        "decl t = '" + std::string(255, 'z') + "'; decl k = 0; while (k < 8) { t = t + t; k++; } ";
    const struct {
        std::string script;
        bool lendsText; // the name is a text constant the decoded code lends
    } loops[] = {
        {"decl o = 'abc'; decl s = 0; decl i = 0; while (i < 100000) { count++; s += peek(o, 'x', 2); i++; } "
         "return {s, o};",
         true},
        {"decl o = 'abc'; decl n = 'nm'; decl i = 0; while (i < 100000) { count++; peek(o, n, 0.5); i++; } "
         "return {o, n};",
         false},
        {"decl o = 4; decl i = 0; while (i < 100000) { count++; o += peek(o, 'x', i); i++; } return o;", true},
        {"decl o = 'abc'; decl i = 0; while (i < 100000) { count++; peek(o, 'x', 'copied'); i++; } return o;", false},
        {"decl o = {1, 2}; decl i = 0; while (i < 100000) { count++; peek(o, 'x', 1); i++; } return o;", false},
        {longText + "decl i = 0; while (i < 100000) { count++; peek(t, 'y', 1); i++; } return i;", true},
    };
    for (const auto& loop : loops)
        for (int fillers = 0; fillers < 14; fillers++) {
            std::string script = "decl j = 0; ";
            for (int k = 0; k < fillers; k++) script += "j; ";
            script += loop.script;
            std::string ends[2];
            i32 lent[2];
            for (int decoded = 0; decoded < 2; decoded++) {
                PeekLentTexts = 0;
                ends[decoded] = RunHowItEnds(script, decoded, 40);
                lent[decoded] = PeekLentTexts;
            }
            EXPECT_EQ(ends[1], ends[0]) << script.substr(0, 120);
            EXPECT_EQ(lent[0], 0);
            EXPECT_EQ(lent[1] > 0, loop.lendsText) << script.substr(0, 120);
        }
    // The results themselves, from the decoded code.
    EXPECT_EQ(Run("decl o = 'abc'; decl s = 0; decl i = 0; while (i < 3) { s += peek(o, 'x', 2); i++; } "
                  "return {s, o};"),
              "9,'abc'");
    EXPECT_EQ(Run("decl o = 4; decl i = 0; while (i < 3) { o += peek(o, 'x', i); i++; } return o;"), "13");
    // The long local's loop is ended by the work budget, not by the steps.
    EXPECT_EQ(Run((longText + "decl i = 0; while (i < 100000) { peek(t, 'y', 1); i++; } return i;").c_str()), "0");
    EXPECT_TRUE(c.ctx->meter.exceeded);
    Parser_AllowBorrowing(Peek, 0);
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

// Hand-assembled code: instructions with their operands, and jumps whose
// offsets are set once their target is known. A padding word after a jump's
// operands keeps it off the in-place path, so both paths can be taken.
struct ASSEMBLY {
    std::vector<u64> words;

    size_t Op(VM_HANDLER h, std::initializer_list<u64> ops)
    {
        size_t at = words.size();
        words.push_back(u64(reinterpret_cast<uintptr_t>(h)));
        words.push_back(ops.size());
        words.insert(words.end(), ops.begin(), ops.end());
        return at;
    }
    size_t Int(i32 i)
    {
        SCRIPT_VALUE v;
        Parser_InitValue(&v);
        Parser_SetInt(&v, i);
        u64 image[3];
        std::memcpy(image, &v, sizeof image);
        return Op(Vm_PushValues, {image[0], image[1], image[2]});
    }
    size_t Here() const { return words.size(); }
    // A jump with a condition register (or none) and optional padding.
    size_t Jump(VM_HANDLER h, const u32* condition, bool pad)
    {
        std::initializer_list<u64> plain = {0}, padded = {0, 0};
        if (condition) {
            std::initializer_list<u64> c = {*condition, 0}, cp = {*condition, 0, 0};
            return Op(h, pad ? cp : c);
        }
        return Op(h, pad ? padded : plain);
    }
    void Target(size_t jump, size_t target)
    {
        u64 n = words[jump + 1];
        u64 offsetWord = jump + 2 + (Parser_Handler(&words[jump]) == Vm_Jump ? 0 : 1);
        words[offsetWord] = u64(i64(target) - i64(jump + 2 + n));
    }
    // The values of one run, and the steps it left. Code that is not
    // decoded (no opcodes) runs one handler call at a time.
    bool decode = true;
    std::string Run(PARSER* ctx, i32* stepsLeft)
    {
        words.push_back(0);
        CODE_BLOCK block;
        block.instructions = static_cast<u64*>(Mem_Alloc(i32(words.size() * 8), 0));
        std::memcpy(block.instructions, words.data(), words.size() * 8);
        block.state = CODE_COMPILED;
        Parser_LinkCode(&block);
        if (!decode) {
            Mem_Free(block.opcodes, 0);
            block.opcodes = nullptr;
        }
        u32 n = 0;
        SCRIPT_VALUE* v = Parser_Run(ctx, &block, &n, nullptr, nullptr, 0);
        std::string out = Script_Format(v, n);
        *stepsLeft = ctx->steps;
        Parser_FreeCode(&block);
        return out;
    }
};

// A counting loop whose back jump is the kind under test: n goes up by one
// a turn until the condition says stop. An array condition ({c, 0} or
// {c, 1}) takes the general path of the conditional jumps as well.
static std::string Vm_BackwardLoop(PARSER* ctx, VM_HANDLER kind, bool pad, bool array, i32* steps, bool decode = true)
{
    ASSEMBLY a;
    a.decode = decode;
    a.Op(Vm_Declare, {}); // r0: n
    a.Op(Vm_Enter, {});
    size_t top = a.Op(Vm_Restore, {});
    u32 r = 1;
    u32 exitCond = 0;
    size_t toExit = 0;
    if (kind == Vm_Jump) {
        // while (n < 3): a forward exit and an unconditional jump back.
        a.Op(Vm_Copy, {0});
        a.Int(3);
        a.Op(Vm_Less, {r, r + 1});
        exitCond = r + 2;
        r += 3;
        toExit = a.Jump(Vm_JumpIfZero, &exitCond, false);
    }
    a.Op(Vm_PushFloats, {0xBF800000u}); // -1.0: the whole local
    a.Int(1);
    a.Op(Vm_AssignLocal, {0, r, r + 1, 4}); // n += 1
    r += 3;
    size_t back;
    if (kind == Vm_Jump) {
        back = a.Jump(Vm_Jump, nullptr, pad);
    } else {
        // JumpIfZero repeats while n >= 3 is zero; JumpIfAllSet while n < 3 holds.
        a.Op(Vm_Copy, {0});
        a.Int(3);
        a.Op(kind == Vm_JumpIfZero ? Vm_GreaterEqual : Vm_Less, {r, r + 1});
        u32 cond = r + 2;
        r += 3;
        if (array) {
            a.Int(kind == Vm_JumpIfZero ? 0 : 1);
            a.Op(Vm_MakeArray, {cond, r});
            cond = r + 1;
            r += 2;
        }
        back = a.Jump(kind, &cond, pad);
    }
    a.Target(back, top);
    size_t exit = a.Op(Vm_Leave, {});
    if (kind == Vm_Jump) a.Target(toExit, exit);
    a.Op(Vm_Copy, {0});
    a.Op(Vm_Return, {});
    return a.Run(ctx, steps);
}

// A jump over a push of 111 to a push of 222, taken or not by its condition.
static std::string Vm_ForwardJump(PARSER* ctx, VM_HANDLER kind, i32 condition, bool pad, bool array, i32* steps)
{
    ASSEMBLY a;
    a.Int(condition); // r0
    u32 cond = 0;
    if (array) {
        a.Int(kind == Vm_JumpIfZero ? 0 : 1);
        a.Op(Vm_MakeArray, {0, 1});
        cond = 2;
    }
    size_t jump = a.Jump(kind, kind == Vm_Jump ? nullptr : &cond, pad);
    a.Int(111);
    a.Op(Vm_Return, {});
    a.Target(jump, a.Int(222));
    a.Op(Vm_Return, {});
    return a.Run(ctx, steps);
}

// Streams that end where a group would continue: the decoder reads nothing
// past the end marker (the sanitizer build checks), and each runs one
// instruction at a time.
TEST_F(VmTest, GroupsCutShortByTheEndOfTheCode)
{
    i32 steps = 0;
    ASSEMBLY a;
    a.Int(4);
    a.Op(Vm_Copy, {0});
    a.Int(5);
    EXPECT_EQ(a.Run(c.ctx, &steps), "5");
    ASSEMBLY b;
    b.Int(4);
    b.Op(Vm_PushFloats, {0xBF800000u});
    EXPECT_EQ(b.Run(c.ctx, &steps), "-1.000000");
    ASSEMBLY d;
    d.Int(4);
    d.Op(Vm_PushFloats, {0xBF800000u});
    d.Op(Vm_Copy, {0});
    EXPECT_EQ(d.Run(c.ctx, &steps), "4");
    ASSEMBLY e;
    e.Int(4);
    e.Op(Vm_Copy, {0});
    e.Int(5);
    e.Op(Vm_Less, {1, 2});
    EXPECT_EQ(e.Run(c.ctx, &steps), "1");
}

// Every jump kind, backward and forward, on the in-place and the general
// path: offsets are signed word counts, and both paths count the same steps.
TEST_F(VmTest, EveryJumpKindGoesBothWaysOnBothPaths)
{
    for (VM_HANDLER kind : {Vm_Jump, Vm_JumpIfZero, Vm_JumpIfAllSet}) {
        SCOPED_TRACE(kind == Vm_Jump ? "jump" : kind == Vm_JumpIfZero ? "jump if zero" : "jump if all set");
        i32 fast = 0, general = 0, arrays = 0;
        EXPECT_EQ(Vm_BackwardLoop(c.ctx, kind, false, false, &fast), "3");
        EXPECT_EQ(Vm_BackwardLoop(c.ctx, kind, true, false, &general), "3");
        EXPECT_EQ(fast, general);
        i32 undecoded = 0;
        EXPECT_EQ(Vm_BackwardLoop(c.ctx, kind, false, false, &undecoded, false), "3");
        EXPECT_EQ(fast, undecoded);
        if (kind != Vm_Jump) {
            EXPECT_EQ(Vm_BackwardLoop(c.ctx, kind, false, true, &arrays), "3");
            EXPECT_EQ(Vm_BackwardLoop(c.ctx, kind, true, true, &arrays), "3");
        }
        // Taken: the jump lands on the push of 222.
        i32 taken = kind == Vm_JumpIfAllSet ? 1 : 0;
        for (bool pad : {false, true})
            for (bool array : {false, true}) {
                if (kind == Vm_Jump && array) continue;
                SCOPED_TRACE(std::string(pad ? "padded" : "plain") + (array ? " array" : ""));
                EXPECT_EQ(Vm_ForwardJump(c.ctx, kind, taken, pad, array, &fast), "222");
                if (kind != Vm_Jump) {
                    EXPECT_EQ(Vm_ForwardJump(c.ctx, kind, 1 - taken, pad, array, &fast), "111");
                }
            }
    }
    // The same through the compiler: do-while loops jump back on a single
    // condition and on an array, while and for loops jump back unconditionally.
    EXPECT_EQ(Run("decl n = 0; do n++; while ({n < 3, 1}); return n;"), "3");
    EXPECT_EQ(Run("decl n = 0; do n++; while (n < 3); return n;"), "3");
    EXPECT_EQ(Run("decl n = 0; do { n++; if (n == 2) continue; } while ({n < 5, n}); return n;"), "5");
    EXPECT_EQ(Run("decl n = 0; while ({n < 3, 0}) n++; return n;"), "3");
    EXPECT_EQ(Run("decl n = 0; for (;;) { n++; if ({n > 4, 0}) break; } return n;"), "5");
}

// Each context keeps its own compile state and call depth: a built-in of one
// context may compile and run code on another in the middle of a run and a
// call chain, and both come out as they went in.
TEST_F(VmTest, ContextsKeepTheirOwnCompileStateAndCallDepth)
{
    static SCRIPT_CONTEXT* other;
    SCRIPT_CONTEXT b;
    other = &b;
    Parser_RegisterFunction(
        c.ctx, "inner", 1,
        [](PARSER* ctx, u64* ops, u64) {
            u32 n;
            i32 k = Parser_ToInt(Vm_Register(ctx, ops[0], &n));
            EXPECT_EQ(other->ctx->compile, nullptr);
            EXPECT_EQ(other->ctx->callDepth, 0u);
            SCRIPT_OUTCOME o = Script_Run(
                other->ctx,
                ("decl s = 0; decl i = 0; while (i < " + std::to_string(k) + ") { s += i; i++; } return s;").c_str(),
                true);
            Vm_PushInt(ctx, std::stoi(o.values));
        },
        0, nullptr, nullptr);
    Function("twice(k)", "return inner(k) + inner(k + 1);");
    Function("outer(k)", "return twice(k) * 10;");
    EXPECT_EQ(Run("return outer(4);"), "160"); // (6 + 10) * 10
    EXPECT_EQ(c.ctx->callDepth, 0u);
    EXPECT_EQ(c.ctx->compile, nullptr);
    // A compile that failed on one context leaves the other's untouched.
    std::string deep(300, '(');
    EXPECT_EQ(Script_Run(b.ctx, (deep + "1").c_str(), false).error, "Script is nested too deeply");
    EXPECT_EQ(Run("return outer(1);"), "10");
}

// The instruction table and the listing made from it.
TEST_F(VmTest, ListingComesFromTheInstructionTable)
{
    for (u32 op = 0; op < VM_OP_COUNT; op++) {
        EXPECT_EQ(Vm_OpcodeOf(Vm_Ops[op].handler), VM_OPCODE(op)) << Vm_Ops[op].name;
        EXPECT_EQ(Vm_Ops[op].steps, 1u);
    }
    EXPECT_EQ(Vm_OpcodeOf(Vm_Add), VM_OP_ADD);
    SYMBOL* g = Function("g(a)", "return a;");
    ASSERT_NE(g, nullptr);
    CODE_BLOCK block;
    ASSERT_EQ(Parser_CompileScript(c.ctx, &c.ctx->global, &block,
                                   "decl t = 'ab'; count[1] += g(sin(count)); do t++; while (!t); return t;", nullptr,
                                   nullptr, nullptr),
              1);
    dstring listing;
    Parser_Disassemble(c.ctx, &block, &listing);
    EXPECT_EQ(std::string(listing.text), "    0  declare\n"
                                         "    2  push_text 'ab'\n"
                                         "    5  push_floats -1.000000\n"
                                         "    8  assign_local r0 r2 r1 op 0\n"
                                         "   14  push_values 1\n"
                                         "   19  read_symbol count\n"
                                         "   25  sin r5\n"
                                         "   28  call g r6\n"
                                         "   35  assign_symbol count r4 r7 op 4\n"
                                         "   44  enter\n"
                                         "   46  restore\n"
                                         "   48  push_floats -1.000000    ; whole assignment\n"
                                         "   51  push_values 1\n"
                                         "   56  assign_local r0 r9 r10 op 11\n"
                                         "   62  restore\n"
                                         "   64  copy r0\n"
                                         "   67  not r9\n"
                                         "   70  jump_if_all_set r10 -28 -> 46\n"
                                         "   74  leave\n"
                                         "   76  copy r0\n"
                                         "   79  return\n");
    Parser_FreeCode(&block);
}

TEST_F(VmTest, RecursionIsEnteredAtMostElevenTimes)
{
    Function("f()", "count += 1; f(); return 3;");
    EXPECT_EQ(Run("return {f(), 7};"), "3,7");
    EXPECT_EQ(Script_Format(counter, 1), "11");
    SYMBOL* f = Scope_FindSymbol(&c.ctx->global, "f");
    EXPECT_EQ(f->code.activeCalls, 0u);
}

// Calls nest up to the depth cap and each symbol runs at most eleven times
// at once: a ring of k functions, each adding one to the next one's result,
// ends where the first cap is met (the run itself is the first level). The
// results and the steps left were recorded from the recursive run loop.
TEST_F(VmTest, RingsOfCallsStopAtTheDepthAndActiveCallCaps)
{
    static const struct {
        int ring;
        const char* result; // result / steps left
    } cases[] = {
        {1, "11 / 99954"},   {2, "22 / 99910"},   {3, "33 / 99866"},
        {23, "253 / 98986"}, {24, "255 / 98978"}, {40, "255 / 98978"},
    };
    for (const auto& k : cases) {
        std::string prefix = "r" + std::to_string(k.ring) + "_";
        std::vector<SYMBOL*> ring;
        for (int i = 0; i < k.ring; i++) {
            std::string header = prefix + std::to_string(i) + "()";
            EXPECT_EQ(Parser_DefineUserFunction(c.ctx, &c.ctx->global, nullptr, header.c_str(), 0), 1);
            ring.push_back(Scope_FindSymbol(&c.ctx->global, (prefix + std::to_string(i)).c_str()));
        }
        for (int i = 0; i < k.ring; i++) {
            std::string body = "return " + prefix + std::to_string((i + 1) % k.ring) + "() + 1;";
            ASSERT_EQ(
                Parser_CompileScript(c.ctx, &c.ctx->global, &ring[i]->code, body.c_str(), ring[i], nullptr, nullptr),
                1);
        }
        std::string result = Run(("return " + prefix + "0();").c_str());
        EXPECT_EQ(result + " / " + std::to_string(c.ctx->steps), k.result) << k.ring;
        EXPECT_EQ(c.ctx->callDepth, 0u);
        for (SYMBOL* s : ring) EXPECT_EQ(s->code.activeCalls, 0u);
    }
}

// Calls nest in the run loop, not on the C stack: 255 levels of calls (the
// depth cap) run on a thread with a 256 KB stack.
TEST_F(VmTest, DeepCallsRunOnASmallStack)
{
    std::vector<SYMBOL*> ring;
    for (int i = 0; i < 30; i++) {
        std::string header = "deep" + std::to_string(i) + "()";
        EXPECT_EQ(Parser_DefineUserFunction(c.ctx, &c.ctx->global, nullptr, header.c_str(), 0), 1);
        ring.push_back(Scope_FindSymbol(&c.ctx->global, ("deep" + std::to_string(i)).c_str()));
    }
    for (int i = 0; i < 30; i++) {
        std::string body = "return deep" + std::to_string((i + 1) % 30) + "() + 1;";
        ASSERT_EQ(Parser_CompileScript(c.ctx, &c.ctx->global, &ring[i]->code, body.c_str(), ring[i], nullptr, nullptr),
                  1);
    }
    CODE_BLOCK block;
    ASSERT_EQ(Parser_CompileScript(c.ctx, &c.ctx->global, &block, "return deep0();", nullptr, nullptr, nullptr), 1);
    struct JOB {
        PARSER* ctx;
        CODE_BLOCK* block;
        std::string result;
    } job = {c.ctx, &block, ""};
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, 256 * 1024);
    pthread_t thread;
    ASSERT_EQ(pthread_create(
                  &thread, &attr,
                  [](void* p) -> void* {
                      JOB* j = static_cast<JOB*>(p);
                      u32 n;
                      SCRIPT_VALUE* v = Parser_Run(j->ctx, j->block, &n, nullptr, nullptr, 0);
                      j->result = Script_Format(v, n);
                      return nullptr;
                  },
                  &job),
              0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    EXPECT_EQ(job.result, "255");
    Parser_FreeCode(&block);
}

// The budget ends at every instruction of a turn inside called code: a loop
// in a function, a call in every turn of a loop, and a loop at the bottom of
// 21 nested calls. The counter and the steps left (each level that the end
// unwinds counts its call) were recorded from the recursive run loop.
TEST_F(VmTest, StepBudgetEndsAtEveryInstructionInsideCalls)
{
    Function("spin()", "decl s = 0; decl i = 0; while (i < 100000) { count++; s += i; i++; } return s;");
    Function("add(a, b)", "count++; return a + b;");
    EXPECT_EQ(Parser_DefineUserFunction(c.ctx, &c.ctx->global, nullptr, "pong(n)", 0), 1);
    Function("ping(n)", "if (n > 0) return pong(n - 1); while (1) count++;");
    Function("pong(n)", "if (n > 0) return ping(n - 1); while (1) count++;", false);
    static const char* const tails[3] = {
        "return spin();",
        "decl s = 0; decl i = 0; while (i < 100000) { s = add(s, i); i++; } return 5;",
        "return ping(20);",
    };
    std::string counts[3];
    for (int fillers = 0; fillers < 22; fillers++)
        for (int form = 0; form < 3; form++) {
            std::string script = "decl j = 0; ";
            for (int k = 0; k < fillers; k++) script += "j; ";
            script += tails[form];
            Parser_SetInt(&counter[0], 0);
            EXPECT_EQ(Run(script.c_str()), "0");
            counts[form] += Script_Format(counter, 1) + "/" + std::to_string(c.ctx->steps) + " ";
            EXPECT_EQ(c.ctx->callDepth, 0u);
        }
    EXPECT_EQ(counts[0], "6666/-1 6666/-1 6666/-1 6666/-1 6666/-1 6665/-1 6665/-1 6665/-1 6665/-1 6665/-1 6665/-1 "
                         "6665/-1 6665/-1 6665/-1 6665/-1 6665/-1 6665/-1 6665/-1 6665/-1 6665/-1 6664/-1 6664/-1 ");
    EXPECT_EQ(counts[1], "4761/0 4761/0 4761/0 4761/0 4761/0 4761/0 4761/0 4761/0 4761/0 4761/0 4761/0 4761/0 "
                         "4761/-1 4761/-1 4761/-1 4761/-1 4761/-1 4760/-1 4760/-1 4760/0 4760/0 4760/0 ");
    EXPECT_EQ(counts[2], "14261/-21 14261/-21 14261/-21 14261/-21 14261/-21 14260/-21 14260/-21 14260/-21 14260/-21 "
                         "14260/-21 14260/-21 14260/-21 14259/-21 14259/-21 14259/-21 14259/-21 14259/-21 14259/-21 "
                         "14259/-21 14258/-21 14258/-21 14258/-21 ");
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

// A text never grows past VALUE_MAX_TEXT characters, and a run's work on
// texts and new values is bounded: passing either ends the run with the
// integer 0, as the step budget does, with nothing leaked.
TEST_F(VmTest, TextsAndBulkWorkAreBounded)
{
    // 'a' doubled 16 times is exactly the maximum; once more is refused.
    std::string full = Run("decl s = 'a'; decl i = 0; while (i < 16) { s += s; i++; } return s;");
    EXPECT_EQ(full.size(), size_t(VALUE_MAX_TEXT) + 2); // with its quotes
    EXPECT_EQ(Run("decl s = 'ab'; while (1) s += s; return 1;"), "0");
    EXPECT_EQ(Run("decl s = 'a'; decl i = 0; while (i < 17) { s += s; i++; } return 1;"), "0");
    // Growth by numbers and by the other operand's side counts the same.
    EXPECT_EQ(Run("decl s = 'a'; decl i = 0; while (i < 16) { s += s; i++; } s += 1; return 1;"), "0");
    EXPECT_EQ(Run("decl s = 'a'; decl i = 0; while (i < 16) { s += s; i++; } return {1, 'b' + s};"), "0");
    // The abort reaches every calling level.
    Function("grow(t)", "while (1) t += t; return 1;");
    EXPECT_EQ(Run("count = 5; decl r = grow('xy'); count = 6; return r;"), "0");
    EXPECT_EQ(Script_Format(counter, 1), "5");

    // A 15,000-character text copied into 15,000 slots is far more work than a
    // run may do; the copies it made are released.
    EXPECT_EQ(Run("decl k = 15000; decl s = arraytostring(wrap({65}, k)); return sizeof(wrap({s}, k));"), "0");
    EXPECT_EQ(Run("decl k = 15000; decl s = arraytostring(wrap({65}, k)); return sizeof(wrap({s}, 100));"), "100");
    // New values are counted too: 3,000 wraps of 15,000 fit, 5,000 do not.
    EXPECT_EQ(Run("decl k = 15000; decl n = 0; while (n < 3000) { sizeof(wrap({1}, k)); n++; } return n;"), "3000");
    EXPECT_EQ(Run("decl k = 15000; decl n = 0; while (n < 5000) { sizeof(wrap({1}, k)); n++; } return n;"), "0");
    // The next run starts with the whole budget.
    EXPECT_EQ(Run("return 'a' + 'b';"), "'ab'");
    for (u32 k = c.ctx->valueTop; k < PARSER_VALUE_STACK; k++) ASSERT_EQ(c.ctx->values[k].payload, 0u) << k;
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
