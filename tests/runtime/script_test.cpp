/*
 * Tests scripts attached to test objects. It covers the header a trigger produces, firing a hook
 * in order, token marks and serial numbers, recompiling dependants, and that a rename leaves no
 * parameters behind. Each test reads WINDOW/SCRIPT XML through the RuntimeTest helpers and then
 * inspects the SCRIPT records and the engine VM.
 */
#include "script/compile.h"
#include "script/vm.h"
#include "tests/runtime/runtime_fixture.h"

class ScriptTest : public RuntimeTest {};

// Rewriting the same SCRIPT element changes the one record in place. A trigger type picks the
// argument list: 3 gives MIDI_ARGS, 2 gives OSC_ARGS and 1 gives none. The onPressed hook gives
// type 255 with the hook's "indices" argument, and an unknown name falls back to type 4 with no
// arguments.
TEST_F(ScriptTest, HeadersFollowTheTriggerType)
{
    TESTOBJECT* o = CreateTest("Pad");
    ASSERT_NE(o, nullptr);
    ASSERT_EQ(Read("<WINDOW class=\"TestObject\" text=\"Pad\"><SCRIPT name=\"go\" trigger_type=\"3\"/></WINDOW>"), 1);
    SCRIPT* s = o->scripts.first;
    ASSERT_NE(s, nullptr);
    struct CASE {
        const char* attribute;
        const char* header;
        u32 type;
    } cases[] = {{"trigger_type=\"3\"", "go(MIDI_ARGS)", 3}, {"trigger_type=\"1\"", "go()", 1},
                 {"trigger_type=\"2\"", "go(OSC_ARGS)", 2},  {"trigger_name=\"onPressed\"", "go(indices)", 255},
                 {"trigger_name=\"onFrame\"", "go()", 1},    {"trigger_name=\"bogus\"", "go()", 4}};
    // Every read targets "go" on "Pad", so the same record s is edited instead of a new one being
    // added.
    for (const CASE& c : cases) {
        ASSERT_EQ(Read(std::string("<WINDOW class=\"TestObject\" text=\"Pad\"><SCRIPT name=\"go\" ") + c.attribute +
                       "/></WINDOW>"),
                  1);
        EXPECT_STREQ(Script_Header(s), c.header) << c.attribute;
        EXPECT_EQ(s->triggerType, c.type) << c.attribute;
        // After each edit the object's scope still resolves "go" to this script's own function
        // symbol.
        EXPECT_EQ(Scope_FindSymbol(&o->scope, "go"), &s->functionSymbol);
    }
}

// Both scripts subscribe to onPressed and run in order. Firing with index 1: a makes log 0*10+1 =
// 1, then b makes 1*10+2 = 12. Once a is stopped with flag 0, firing with 3 runs only b: 12*10+6 =
// 126.
TEST_F(ScriptTest, HooksFireInOrderAndOnlyRunningScripts)
{
    TESTOBJECT* o = CreateTest("Pad");
    ASSERT_NE(o, nullptr);
    ASSERT_EQ(Read("<WINDOW class=\"TestObject\" text=\"Pad\">"
                   "<VARIABLE name=\"log=\" value=\"0\"/>"
                   "<SCRIPT name=\"a\" trigger_name=\"onPressed\" script=\"log = log * 10 + indices;\"/>"
                   "<SCRIPT name=\"b\" trigger_name=\"onPressed\" script=\"log = log * 10 + 2 * indices;\"/>"
                   "</WINDOW>"),
              1);
    // The variable is declared last, so it is variables.last, with its name stored as "log".
    VARIABLE* log = o->variables.last;
    ASSERT_EQ(Str(&log->name), "log");
    ScriptHook_Fire(o->pressed, 1, 7, 9);
    EXPECT_EQ(Parser_ToInt(&static_cast<SCRIPT_VALUE*>(log->values)[0]), 12);
    SCRIPT* a = o->scripts.first;
    EXPECT_EQ(Script_GetSubscribedHook(a), o->pressed);
    // Rereading only a's flag leaves it defined but not running.
    ASSERT_EQ(Read("<WINDOW class=\"TestObject\" text=\"Pad\"><SCRIPT name=\"a\" flag=\"0\"/></WINDOW>"), 1);
    ScriptHook_Fire(o->pressed, 3, 0, 0);
    EXPECT_EQ(Parser_ToInt(&static_cast<SCRIPT_VALUE*>(log->values)[0]), 126);
    // Resetting the hooks clears the fired count.
    Object_ResetScriptHooks(&o->hooks);
    EXPECT_EQ(o->pressed->fired, 0);
}

// Token marks are recorded only when editorMode is set, and compiling again replaces them instead
// of adding to them. Each new script, copies included, takes the next serial number.
TEST_F(ScriptTest, TokenMarksOnlyInEditorModeAndSerials)
{
    SCRIPT* a = Object_AddScript(rootObject, "a()");
    SCRIPT* b = Object_AddScript(rootObject, "b()");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(b->serial, a->serial + 1);
    a->source.Assign("x = 1;");
    engine->editorMode = 0;
    Script_Compile(a);
    EXPECT_EQ(a->tokenMarks.count, 0u);
    engine->editorMode = 1;
    Script_Compile(a);
    EXPECT_GE(a->tokenMarks.count, 4u);
    u32 marks = a->tokenMarks.count;
    Script_Compile(a);
    EXPECT_EQ(a->tokenMarks.count, marks);
    // Raw storage, because Script_CopyConstruct builds the copy in place; the copy is then
    // destroyed and freed by hand.
    SCRIPT* copy = static_cast<SCRIPT*>(::operator new(sizeof(SCRIPT)));
    Script_CopyConstruct(copy, a);
    // The copy gets a new serial after b's and keeps a's source and header.
    EXPECT_EQ(copy->serial, b->serial + 1);
    EXPECT_EQ(Str(&copy->source), "x = 1;");
    EXPECT_STREQ(Script_Header(copy), "a()");
    copy->owner = nullptr;
    copy->~SCRIPT();
    ::operator delete(copy);
}

// The variable v = f() depends on f, so recompiling f with "return 5" recompiles v, and its value
// becomes 5.
TEST_F(ScriptTest, RecompilesCallersWhenCompiled)
{
    ASSERT_EQ(Read("<WINDOW class=\"TestObject\" text=\"P\"><SCRIPT name=\"f\" script=\"return 2;\"/>"
                   "<VARIABLE name=\"v=f()\"/></WINDOW>"),
              1);
    OBJECT* o = static_cast<OBJECT*>(engine->currentInterface->first);
    VARIABLE* v = o->variables.last;
    EXPECT_EQ(v->symbol.code.state, CODE_COMPILED);
    ASSERT_EQ(Read("<WINDOW class=\"TestObject\" text=\"P\"><SCRIPT name=\"f\" script=\"return 5;\"/></WINDOW>"), 1);
    EXPECT_EQ(v->symbol.code.state, CODE_COMPILED);
    EXPECT_EQ(Parser_ToFloat(&static_cast<SCRIPT_VALUE*>(v->values)[0]), 5.0f);
}

// Renaming a script parses its header only: its parameters must not become
// the locals of whatever the engine compiles next.
TEST_F(ScriptTest, RenameLeavesNoParametersForTheNextCompile)
{
    // Renaming to "go(a, b)" parses that header. Compiling an unrelated script afterwards must
    // still bind its first local v from scratch, so it returns 5.
    TESTOBJECT* o = CreateTest("Pad");
    ASSERT_NE(o, nullptr);
    ASSERT_EQ(Read("<WINDOW class=\"TestObject\" text=\"Pad\"><SCRIPT name=\"go\" trigger_type=\"1\"/></WINDOW>"), 1);
    SCRIPT* s = o->scripts.first;
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(Script_Rename(s, "go(a, b)"), 1);
    // Compiled in the VM's global scope with no owner and no token callback.
    CODE_BLOCK block;
    ASSERT_EQ(Parser_CompileScript(&engine->vm, &engine->vm.global, &block, "decl v = 5; return v;", nullptr, nullptr,
                                   nullptr),
              1);
    u32 n = 0;
    SCRIPT_VALUE* values = Parser_Run(&engine->vm, &block, &n, nullptr, nullptr, 0);
    ASSERT_EQ(n, 1u);
    EXPECT_EQ(Parser_ToInt(&values[0]), 5);
    Parser_FreeCode(&block);
}
