// The host function catalogue, and the colour, breakpoint and clock built-ins.
#include <cmath>
#include <cstring>

#include "runtime/clock.h"
#include "script/compile.h"
#include "tests/runtime/builtins_fixture.h"

class BuiltinsCatalogueTest : public BuiltinsTest {};

// Each row gives a catalogue name with its arity, the flags added to SYMBOL_FUNCTION, and its
// prototype and category text. The flag-4 rows (RGB, HSV, breakpointat) are the calls that fold in
// the next test.
TEST_F(BuiltinsCatalogueTest, EntriesCarryTheirArityFlagsAndTexts)
{
    struct CASE {
        const char* name;
        u32 arity;
        u32 flags;
        const char* prototype;
        const char* category;
    } cases[] = {
        {"midiout", 2, 8, "midiout(target, msg[])", "IO"},
        {"noteout", 4, 8, "noteout((target, note, vel, chan)", "IO"},
        {"keycomboout", 5, 8, "keycomboout(target, ctrl, alt, shift, key)", "IO"},
        {"getobject", 0, 8, "getobject()", "Object"},
        {"invoke", 2, 8, "invoke(object, name)", "Object"},
        {"invoke8", 10, 8, "invoke8(object, name, arg1, arg2, arg3, arg4, arg5, arg6, arg7, arg8)", "Object"},
        {"getattributelist", 1, 8, "getattributelist(objet)", "Object"},
        {"breakpointat", 3, 4, "breakpointat(x[], y[], phase)", "Vector"},
        {"RGB", 3, 4, "RGB(r, g, b)", "Color"},
        {"HSV", 3, 4, "HSV(h, s, v)", "Color"},
        {"clock_setoffset", 2, 8, "clock_setoffset(target, ms)", "Clock"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        SYMBOL* s = Scope_FindSymbol(&engine->vm.global, c.name);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->arity, c.arity);
        EXPECT_EQ(s->flags, SYMBOL_FUNCTION | c.flags);
        EXPECT_STREQ(s->prototype, c.prototype);
        EXPECT_STREQ(s->category, c.category);
    }
    // Counts the entries in the IO, Object, Color and Clock categories, plus breakpointat, whose
    // category is Vector.
    u32 host = 0;
    for (SYMBOL* s = engine->vm.global.symbols.first; s; s = s->next)
        if (s->category &&
            (!strcmp(s->category, "IO") || !strcmp(s->category, "Object") || !strcmp(s->category, "Color") ||
             !strcmp(s->category, "Clock") || !strcmp(s->prototype, "breakpointat(x[], y[], phase)")))
            host++;
    EXPECT_EQ(host, 51u);
    // getobject takes no arguments, so a call with one fails to compile, and Run returns text
    // starting with "error".
    EXPECT_EQ(Run("return getobject(1);").values.rfind("error", 0), 0u);
}

// Pure calls with constant arguments are computed by the compiler; the others run when reached.
TEST_F(BuiltinsCatalogueTest, PureCallsFoldAtCompileTime)
{
    // constant is 1 when compiling the text alone leaves the block marked constant.
    // clock_getbpm(0) has a constant argument but is not folded.
    struct CASE {
        const char* text;
        u32 constant;
    } cases[] = {
        {"RGB(1, 0, 0)", 1},    {"HSV(0.5, 1, 1)", 1}, {"breakpointat({0, 10}, {0, 0}, 0.25)", 1},
        {"clock_getbpm(0)", 0}, {"getobject()", 0},    {"noteout(8, 60, 100, 1)", 0},
    };
    for (const CASE& c : cases) {
        CODE_BLOCK block;
        ASSERT_EQ(Parser_CompileExpression(&engine->vm, &rootObject->scope, &block, c.text, nullptr), 1) << c.text;
        EXPECT_EQ(block.constant, c.constant) << c.text;
        Parser_FreeCode(&block);
    }
}

TEST_F(BuiltinsCatalogueTest, ColoursAndBreakpoints)
{
    // Each channel maps 0..1 to 0..127, with red in the byte above green and green above blue. For
    // example, RGB(1, 0, 0) = 127 << 16 = 8323072, RGB(1, 1, 1) = 0x7F7F7F = 8355711, and 0.5
    // gives 63. A vector argument gives one result per element.
    struct CASE {
        const char* expression;
        std::string expected;
    } cases[] = {
        {"RGB(1, 0, 0)", "8323072"},
        {"RGB(1, 1, 1)", "8355711"},
        {"RGB(0.5, 0, 0)", std::to_string(63 << 16)},
        {"RGB({1, 0}, 0, 1)", std::to_string(127 << 16 | 127) + ",127"},
        // Shorter arguments repeat; the longest argument's register takes the result.
        {"RGB({1, 0, 1}, {0, 1}, 0)", "8323072,32512,8323072"},
        {"RGB(0, 0, {1, 0, 1, 0})", "127,0,127,0"},
        // Far outside 0..1 the channel saturates instead of being undefined.
        {"RGB(1000000000000000000000000000000.0, 0, 0)", std::to_string(i32(0xFFFF0000u))},
        {"RGB(-1, 0, 0)", std::to_string(i32(u32(-127) << 16))},
        {"HSV(0, 1, 1)", "8323072"},
        {"HSV(0.5, 1, 1)", std::to_string(127 << 8 | 127)},
        {"HSV(0.3, 0, 1)", "8355711"},
        {"HSV(2, 1, 1)", "8323072"},
        {"HSV(1, 1, 1)", "8323072"},
        {"breakpointat({0, 10}, {0, 0}, 0.25)", "2.500000,0.000000"},
        {"breakpointat({0, 10, 10}, {0, 0, 10}, 0.75)", "10.000000,5.000000"},
        {"breakpointat({3, 3, 3}, {4, 4, 4}, 0.5)", "3,4"},
        {"breakpointat({5}, {'a'}, 0.5)", "5,'a'"},
        // At the very end no segment's end exceeds the phase: the last point.
        {"breakpointat({0, 10, 10}, {0, 0, 10}, 1)", "10.000000,10.000000"},
        {"breakpointat({0, 10, 20}, {0, 0}, 7)", "10.000000,0.000000"},
        {"breakpointat({0, 10}, {0, 0}, -1)", "0.000000,0.000000"},
    };
    // For breakpointat the phase is a fraction of the total path length. In {0, 10, 10}, {0, 0,
    // 10} at 0.75, the length is 20, and 15 along it is 5 up the second segment, so the point is
    // (10, 5). Zero length returns the first point unchanged; with arrays of different lengths,
    // only as many points as the shorter one has are used.
    for (const CASE& c : cases) EXPECT_EQ(Eval(c.expression), c.expected) << c.expression;
}

// A NaN phase passes no segment's end: the last point, nothing read past the arrays.
TEST_F(BuiltinsCatalogueTest, BreakpointWithNanPhaseGivesTheLastPoint)
{
    PARSER* ctx = &engine->vm;
    // Empties the VM's register stack so that the three runs below become registers 0, 1 and 2.
    ctx->registerBase = ctx->indexStack;
    ctx->registerCount = 0;
    ctx->valueTop = 0;
    SCRIPT_VALUE* x = Vm_NewRun(ctx, 2);
    Parser_SetInt(&x[0], 0);
    Parser_SetInt(&x[1], 10);
    SCRIPT_VALUE* y = Vm_NewRun(ctx, 2);
    Parser_SetInt(&y[0], 0);
    Parser_SetInt(&y[1], 4);
    Parser_SetFloat(Vm_NewRun(ctx, 1), std::nanf(""));
    // The handler gets the register indexes of x, y and the phase, and writes its result to the
    // next register, 3.
    u64 ops[3] = {0, 1, 2};
    SYMBOL* s = Scope_FindSymbol(&ctx->global, "breakpointat");
    s->handler(ctx, ops, 3);
    ASSERT_EQ(ctx->registerCount, 4u);
    u32 n;
    SCRIPT_VALUE* r = Vm_Register(ctx, 3, &n);
    ASSERT_EQ(n, 2u);
    // NaN gives the last point, (10, 4).
    EXPECT_EQ(Parser_ToFloat(&r[0]), 10.0f);
    EXPECT_EQ(Parser_ToFloat(&r[1]), 4.0f);
}

TEST_F(BuiltinsCatalogueTest, Clocks)
{
    // Clock indexes 8, 9 and -1 and a text index are refused with 0, and 2.7 reads clock 2. The
    // setters return 1 on success and 0 for a bad index or a text value.
    ASSERT_EQ(Clock_GetSyncMode(), 1);
    struct CASE {
        const char* expression;
        const char* expected;
    } cases[] = {
        {"clock_getbpm(8)", "0"},
        {"clock_getbpm(-1)", "0"},
        {"clock_getbpm('0')", "0"},
        {"clock_getbpm(0)", "120.000000"},
        {"clock_isrunning(0)", "0"},
        {"clock_getbeats(0)", "0.000000"},
        {"clock_setbpm(2, 90)", "1"},
        {"clock_setbpm(2, 'fast')", "0"},
        {"clock_getbpm(2.7)", "90.000000"},
        {"clock_start(1)", "1"},
        {"clock_isrunning(1)", "1"},
        {"clock_pause(1)", "1"},
        {"clock_isrunning(1)", "0"},
        {"clock_reset(1)", "1"},
        {"clock_stop(9)", "0"},
        {"clock_stop(1)", "1"},
        {"clock_setoffset(0, 500)", "1"},
        {"clock_setoffset(3, -20)", "1"},
        {"clock_setoffset(4, 'x')", "0"},
    };
    for (const CASE& c : cases) EXPECT_EQ(Eval(c.expression), c.expected) << c.expression;
    // The script calls above changed the engine's clocks directly. Clock 4 keeps an offset of 0
    // because its text offset was refused.
    EXPECT_EQ(Clock_GetBpm(&engine->clocks[2]), 90.0f);
    EXPECT_EQ(Clock_GetOffset(&engine->clocks[0]), 100000);
    EXPECT_EQ(Clock_GetOffset(&engine->clocks[3]), -20000);
    EXPECT_EQ(Clock_GetOffset(&engine->clocks[4]), 0);
}
