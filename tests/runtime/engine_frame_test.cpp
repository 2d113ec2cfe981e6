// The frame: evaluation order, due variables, script triggers, onClock
// subdivisions against the test clock, and the project reset.
#include <string>
#include <vector>

#include "foundation/clock.h"
#include "foundation/socket.h"
#include "script/vm.h"
#include "tests/runtime/engine_test_util.h"
#include "tests/support/fake_clock.h"

class EngineFrameTest : public RuntimeTest {
protected:
    void SetUp() override
    {
        FakeClock_Install(1000000);
        RuntimeTest::SetUp();
        Engine_RegisterBuiltins(engine);
    }
    void TearDown() override
    {
        RuntimeTest::TearDown();
        FakeClock_Remove();
    }
    VARIABLE* Expr(OBJECT* o, const char* name, const char* text, u32 n = 1)
    {
        VARIABLE* v = Object_CreateVariable(o, name, n, VARIABLE_RUNTIME, 0);
        EXPECT_TRUE(Variable_SetExpression(v, text)) << Str(&engine->vm.error);
        return v;
    }
    SCRIPT* Script(OBJECT* o, const char* header, u32 type, const char* text)
    {
        SCRIPT* s = Object_AddScript(o, header);
        s->triggerType = type;
        s->source.Assign(text);
        EXPECT_TRUE(Script_Compile(s)) << Str(&engine->vm.error);
        return s;
    }
    float F(VARIABLE* v, int i = 0) { return static_cast<float*>(v->values)[i]; }
};

TEST_F(EngineFrameTest, ChildrenFirstVariablesBeforeScripts)
{
    VARIABLE* log = Object_CreateVariable(rootObject, "log", 1, VARIABLE_RUNTIME, 0);
    TESTCONTAINER* box = static_cast<TESTCONTAINER*>(Create("TestContainer", "box"));
    ASSERT_NE(box, nullptr);
    TESTOBJECT* child = CreateTest("child", box);
    ASSERT_NE(child, nullptr);
    // Each script appends a digit. Scripts read the values the last output
    // pass left, so the child's value shows from the second frame on.
    VARIABLE* v = Expr(child, "v", "time * 0 + 5");
    Script(child, "c()", TRIGGER_FRAME, "log = log * 10 + v;");
    Script(box, "b()", TRIGGER_FRAME, "log = log * 10 + 2;");
    Script(rootObject, "r()", TRIGGER_FRAME, "log = log * 10 + 3;");
    static_cast<float*>(v->values)[0] = 0;
    Engine_Tick(engine);
    EXPECT_EQ(F(log), 23.0f);
    Engine_Tick(engine);
    EXPECT_EQ(F(log), 23523.0f);
}

TEST_F(EngineFrameTest, FunctionNeverEvaluatedAndConstantsOnce)
{
    VARIABLE* counter = Object_CreateVariable(rootObject, "counter", 1, VARIABLE_RUNTIME, 0);
    VARIABLE* f = Object_CreateVariable(rootObject, "f(x)", 1, VARIABLE_RUNTIME, 0);
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->symbol.flags & SYMBOL_FUNCTION);
    Variable_SetExpression(f, "x + 1");
    f->symbol.flags |= SYMBOL_VOLATILE | SYMBOL_DIRTY;
    EXPECT_EQ(Variable_EvaluateForFrame(f), 0);
    EXPECT_EQ(f->lastCount, 1);
    EXPECT_FALSE(f->symbol.flags & SYMBOL_DIRTY);
    VARIABLE* k = Expr(rootObject, "k", "7");
    Engine_Tick(engine);
    EXPECT_EQ(F(k), 7.0f);
    EXPECT_FALSE(k->symbol.flags & SYMBOL_DIRTY);
    (void)counter;
}

TEST_F(EngineFrameTest, ExpressionChangeMarksAndSends)
{
    VARIABLE* t = Expr(rootObject, "t", "time");
    t->oscTargetResolved = 0;
    Engine_Tick(engine);
    float first = F(t);
    FakeClock_AdvanceMs(16);
    Engine_Tick(engine);
    // Seconds are floats that count up to a day: late in the day a step is 1/128 s.
    EXPECT_NEAR(F(t) - first, 0.016f, 0.008f);
    EXPECT_NEAR(Parser_ToFloat(&engine->frameValue), 0.016f, 0.008f);
    EXPECT_EQ(F(t), Parser_ToFloat(&engine->timeValue));
    // No address for target 0: the bundle is dropped at the flush.
    EXPECT_EQ(engine->oscTargets[0].bundleLength, 0u);
}

TEST_F(EngineFrameTest, OnClockRunsPerSubdivisionOfARunningClock)
{
    VARIABLE* beats = Object_CreateVariable(rootObject, "beats", 1, VARIABLE_RUNTIME, 0);
    VARIABLE* sixteenths = Object_CreateVariable(rootObject, "sixteenths", 1, VARIABLE_RUNTIME, 0);
    SCRIPT* a = Script(rootObject, "a()", TRIGGER_CLOCK, "beats = beats + 1;");
    SCRIPT* b = Script(rootObject, "b()", TRIGGER_CLOCK, "sixteenths = sixteenths + 1;");
    a->clock = b->clock = 0;
    a->clockDiv = 4;
    b->clockDiv = 16;
    CLOCK* clock = &engine->clocks[0];
    Clock_SetBpm(clock, 120);
    // Stopped: never runs.
    for (int i = 0; i < 60; i++) {
        FakeClock_AdvanceMs(16);
        Engine_Tick(engine);
    }
    EXPECT_EQ(F(beats), 0.0f);
    Clock_Start(clock);
    Engine_Tick(engine);
    float b0 = F(beats), s0 = F(sixteenths);
    // Two seconds at 120 BPM: four beats, sixteen sixteenths.
    for (int i = 0; i < 125; i++) {
        FakeClock_AdvanceMs(16);
        Engine_Tick(engine);
    }
    EXPECT_EQ(F(beats) - b0, 4.0f);
    EXPECT_EQ(F(sixteenths) - s0, 16.0f);
    EXPECT_EQ(engine->eventTime, 0u);
}

TEST_F(EngineFrameTest, ResetLeavesAnEmptyProjectAndTheBuiltIns)
{
    Object_CreateVariable(rootObject, "gone", 1, VARIABLE_RUNTIME, 0);
    Object_AddScript(rootObject, "gone2()");
    ASSERT_NE(CreateTest("obj"), nullptr);
    engine->schemaVersion = 1;
    u32 used = engine->budgetUsed;
    Engine_RegisterBuiltins(engine);
    EXPECT_EQ(engine->schemaVersion, 5800u);
    EXPECT_EQ(rootObject->variables.first, nullptr);
    EXPECT_EQ(rootObject->scripts.first, nullptr);
    EXPECT_EQ(host->first, nullptr);
    EXPECT_LT(engine->budgetUsed, used);
    SYMBOL* pi = Scope_FindSymbol(&engine->vm.global, "pi");
    ASSERT_NE(pi, nullptr);
    EXPECT_EQ(Parser_ToFloat(static_cast<SCRIPT_VALUE*>(pi->values)), 3.14159274f);
    EXPECT_TRUE(pi->flags & SYMBOL_READONLY);
    EXPECT_EQ(Scope_FindSymbol(&engine->vm.global, "accelerometer")->count, 3u);
    EXPECT_EQ(Scope_FindSymbol(&engine->vm.global, "midi_clocks")->count, 8u);
    EXPECT_STREQ(Scope_FindSymbol(&engine->vm.global, "battery")->category, "Sensors");
    EXPECT_EQ(Parser_ToFloat(&engine->batteryValue), 1.0f);
    EXPECT_NE(Scope_FindSymbol(&engine->vm.global, "sin"), nullptr);
    // Scripts of the new project see them.
    VARIABLE* v = Expr(rootObject, "v", "pi + battery");
    EXPECT_FLOAT_EQ(F(v), 3.14159274f + 1.0f);
}

// The device link on a loopback connection: one send per frame, at most
// 64 KiB of payload each, the empty keep-alive frame after 10 s of silence,
// and a frame clock that stands still in the editor while connected.

// A script that writes a variable with the value it holds (x = x) leaves the
// expressions that read it alone; any other write, a change of type (1 over
// 1.0) or of text included, runs them again. Each row is one frame's script;
// the expression e = x must always hold what the same expression run every
// frame (f, volatile) holds.
TEST_F(EngineFrameTest, WritesOfTheSameValueDoNotRunDependants)
{
    struct Row {
        const char* script;
        bool marks[2]; // the write marks e to run in the next frame: floats, values
    };
    // Floats hold 1 and 1.0 alike, and texts as 0.
    const Row rows[] = {
        {"x = 1.0;", {true, true}},   {"x = x;", {false, false}},  {"x = 1;", {false, true}},
        {"x = 1;", {false, false}},   {"x = 1.0;", {false, true}}, {"x = 'a';", {true, true}},
        {"x = 'a';", {false, false}}, {"x = 'b';", {false, true}}, {"x = x;", {false, false}},
        {"x = 2;", {true, true}},
    };
    for (u32 scriptValues : {0u, 1u}) {
        SCOPED_TRACE(scriptValues ? "values" : "floats");
        OBJECT* o = Create("TestContainer", scriptValues ? "values" : "floats");
        ASSERT_NE(o, nullptr);
        ASSERT_NE(Object_CreateVariable(o, "x", 1, VARIABLE_RUNTIME, scriptValues), nullptr);
        VARIABLE* e = Object_CreateVariable(o, "e", 1, VARIABLE_RUNTIME, scriptValues);
        VARIABLE* f = Object_CreateVariable(o, "f", 1, VARIABLE_RUNTIME, scriptValues);
        ASSERT_TRUE(Variable_SetExpression(e, "x"));
        ASSERT_TRUE(Variable_SetExpression(f, "x"));
        f->symbol.flags |= SYMBOL_VOLATILE;
        SCRIPT* s = Object_AddScript(o, "w()");
        s->triggerType = TRIGGER_FRAME;
        for (const Row& row : rows) {
            SCOPED_TRACE(row.script);
            s->source.Assign(row.script);
            ASSERT_TRUE(Script_Compile(s)) << Str(&engine->vm.error);
            Engine_Tick(engine);
            EXPECT_EQ((e->symbol.flags & (SYMBOL_DIRTY | SYMBOL_DIRTY_USER)) != 0, row.marks[scriptValues]);
            // The next frame runs what the write marked, before the script writes again.
            s->flag &= ~u32(SCRIPT_RUNS);
            Engine_Tick(engine);
            s->flag |= SCRIPT_RUNS;
            if (scriptValues) {
                const SCRIPT_VALUE* ev = static_cast<const SCRIPT_VALUE*>(e->values);
                const SCRIPT_VALUE* fv = static_cast<const SCRIPT_VALUE*>(f->values);
                EXPECT_EQ(ev->type, fv->type);
                EXPECT_STREQ(Parser_ValueText(ev), Parser_ValueText(fv));
                EXPECT_EQ(Parser_ToFloat(ev), Parser_ToFloat(fv));
            } else {
                EXPECT_EQ(F(e), F(f));
            }
        }
    }
}
