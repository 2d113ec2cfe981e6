// The object built-ins over a small project: an object A (a TestObject with a
// three-value variable, a call counter and a function f(a, b)), a container
// Box holding Inner and Inner2, and the interface they live on.
#include "runtime/afterload.h"
#include "runtime/attribute.h"
#include "tests/runtime/builtins_fixture.h"

// Builds the same small project before every test: A with its variables three and calls and its
// function f, plus the container Box holding Inner and Inner2.
class BuiltinsObjectTest : public BuiltinsTest {
protected:
    void SetUp() override
    {
        BuiltinsTest::SetUp();
        a = CreateTest("A");
        box = Create("TestContainer", "Box");
        inner = CreateTest("Inner", box);
        inner2 = CreateTest("Inner2", box);
        ASSERT_TRUE(a && box && inner && inner2);
        three = Object_CreateVariable(a, "three", 3, 0, 1);
        calls = Object_CreateVariable(a, "calls", 1, 0, 1);
        ASSERT_TRUE(three && calls);
        // Each variable gets its values through an expression that is then cleared. The tests
        // afterwards expect three to read 1,2,3 and calls to read 0.
        ASSERT_EQ(Variable_SetExpression(three, "{1, 2, 3}"), 1);
        Variable_SetExpression(three, "");
        Variable_SetExpression(calls, "0");
        Variable_SetExpression(calls, "");
        SCRIPT* f = Object_AddScript(a, "f(p, q)");
        ASSERT_NE(f, nullptr);
        // f counts its own calls in calls, so Invoke can tell whether a refused invoke ran the
        // function.
        f->source.Assign("calls = calls + 1; return p + q;");
        ASSERT_EQ(Script_Compile(f), 1);
    }
    std::string Values(VARIABLE* v)
    {
        dstring text;
        // Formats every value of the variable as text, using 10 as the precision argument, for
        // comparison with strings such as "7,7,7".
        Parser_FormatValue(&v->symbol, &text, 10);
        return Str(&text);
    }

    TESTOBJECT* a = nullptr;
    OBJECT* box = nullptr;
    TESTOBJECT* inner = nullptr;
    TESTOBJECT* inner2 = nullptr;
    VARIABLE* three = nullptr;
    VARIABLE* calls = nullptr;
};

// A case with a scope expects the result to be a reference to that object. A case without one
// expects r.scope to be null and compares the value text instead.
TEST_F(BuiltinsObjectTest, FindingAndWalking)
{
    struct CASE {
        const char* text;
        OBJECT* where;
        std::string values;
        SCOPE* scope;
    } cases[] = {
        {"return findobject('A');", nullptr, "", &a->scope},
        {"return findobject('Box.Inner2');", nullptr, "", &inner2->scope},
        // A path naming a variable names no object.
        {"return findobject('A.three');", nullptr, "0", nullptr},
        {"return findobject(3);", nullptr, "0", nullptr},
        {"return findchild(findobject('Box'), 'Inner');", nullptr, "", &inner->scope},
        // Only direct children are searched.
        {"return findchild(getparent(findobject('Box')), 'Inner');", nullptr, "0", nullptr},
        {"return findchild(findobject('Box'), 'inner');", nullptr, "0", nullptr},
        {"return getobject();", nullptr, "0", nullptr},
        {"return getobject();", nullptr, "", nullptr}, // filled below: a script of A
        {"return getparent(findobject('A'));", nullptr, "", &rootObject->scope},
        {"return getfirst(findobject('Box'));", nullptr, "", &inner->scope},
        {"return getnext(getfirst(findobject('Box')));", nullptr, "", &inner2->scope},
        {"return getnext(findobject('Box.Inner2'));", nullptr, "0", nullptr},
        {"return getfirst(findobject('Box.Inner'));", nullptr, "0", nullptr},
        {"return getparent(5);", nullptr, "5", nullptr},
    };
    // The second getobject() case runs as a script of A, so it gives A where the first one, run at
    // no object, gives 0.
    cases[8].where = a;
    cases[8].scope = &a->scope;
    cases[14].values = "0";
    for (const CASE& c : cases) {
        BUILTIN_RESULT r = Run(c.text, c.where);
        // r.values is printed too, so a wrong non-reference result shows in the failure message.
        EXPECT_EQ(r.scope, c.scope) << c.text << " gave " << r.values;
        if (!c.scope) {
            EXPECT_EQ(r.values, c.values) << c.text;
        }
    }
}

// The set cases return their value argument even when nothing changes. The rect is set only from
// four numbers, so a rect holding 'x' or only three values leaves A at 5,6,70,30, as the following
// get shows.
TEST_F(BuiltinsObjectTest, AttributesAndGeometry)
{
    struct CASE {
        const char* expression;
        const char* values;
    } cases[] = {
        {"getattribute(findobject('A'), 'nothing')", "0"},
        {"getattribute(findobject('A'), 'weights')", "0.500000,0.250000"},
        {"getattribute(findobject('A'), 'rect')", "0,0,100,40"},
        {"getattribute(7, 'rect')", "0"},
        {"setattribute(findobject('A'), 'label', 'Hello')", "'Hello'"},
        {"getattribute(findobject('A'), 'label')", "'Hello'"},
        {"setattribute(4, 'label', {1, 2})", "1,2"},
        {"getobjectrect(findobject('Box.Inner'))", "0,0,100,40"},
        {"getobjectrect({1, 2})", "0,2"},
        {"setobjectrect(findobject('A'), {5, 6, 70, 30})", "5,6,70,30"},
        {"getobjectrect(findobject('A'))", "5,6,70,30"},
        {"setobjectrect(findobject('A'), {1, 2, 'x', 4})", "1,2,'x',4"},
        {"setobjectrect(findobject('A'), {1, 2, 3})", "1,2,3"},
        {"getobjectrect(findobject('A'))", "5,6,70,30"},
        {"getattributelist(3)", "0"},
    };
    for (const CASE& c : cases) EXPECT_EQ(Eval(c.expression), c.values) << c.expression;

    // The attribute list is one text value per name, so its commas plus one must equal the
    // object's attribute count.
    std::string names = Eval("getattributelist(findobject('A'))");
    EXPECT_NE(names.find("'label'"), std::string::npos) << names;
    EXPECT_NE(names.find("'weights'"), std::string::npos) << names;
    size_t commas = 0;
    for (char ch : names) commas += ch == ',';
    EXPECT_EQ(commas + 1, Object_GetAttributes(a)->count);
}

// getattribute writes its values at the value top: without room for them it gives 0.
TEST_F(BuiltinsObjectTest, GetAttributeWithoutRoomGivesZero)
{
    // Hand-built VM state: run 0 is a reference to A and run 1 is the name "weights". Moving
    // valueTop to 100 below VM_VALUE_LIMIT then leaves getattribute too little room.
    PARSER* ctx = &engine->vm;
    ctx->registerBase = ctx->indexStack;
    ctx->registerCount = 0;
    ctx->valueTop = 0;
    Scope_MakeReferenceValue(Tavik_ScopeParserType(), Vm_NewRun(ctx, 1), &a->scope);
    Parser_SetCString(Vm_NewRun(ctx, 1), "weights");
    ctx->valueTop = VM_VALUE_LIMIT - 100;
    u64 ops[2] = {0, 1};
    Scope_FindSymbol(&ctx->global, "getattribute")->handler(ctx, ops, 2);
    ASSERT_EQ(ctx->registerCount, 3u);
    // The result register points at the same value as the object argument, so the 0 is written
    // over that argument.
    EXPECT_EQ(ctx->indexStack[2], ctx->indexStack[0]);
    EXPECT_EQ(Parser_ToInt(&ctx->values[0]), 0);
    // valueTop is unchanged, so the refused call claimed no values.
    EXPECT_EQ(ctx->valueTop, VM_VALUE_LIMIT - 100);
    // Frees the name text set in run 1, which the hand-built state would otherwise keep.
    Parser_ResetValue(&ctx->values[1]);
}

TEST_F(BuiltinsObjectTest, Expressions)
{
    // pi is static because the engine keeps a pointer to it after registration. It is read-only,
    // so the setexpression below must refuse it and leave 3.14159274f.
    static SCRIPT_VALUE pi;
    Parser_SetFloat(&pi, 3.14159274f);
    ASSERT_NE(Parser_RegisterVariable(&engine->vm, "pi", &pi, 1, SYMBOL_READONLY, SYMBOL_VALUES, "pi", "Math"),
              nullptr);
    EXPECT_EQ(Eval("getexpression(findobject('A'), 'three')"), "1,2,3");
    EXPECT_EQ(Eval("getexpression(findobject('A'), 'f')"), "0");
    EXPECT_EQ(Eval("getexpression(findobject('A'), 'nothing')"), "0");
    EXPECT_EQ(Eval("getexpression(findobject('A'), 'pi')"), "3.141593");
    // A dotted name is resolved from the given object, here Box to its child Inner, whose x reads
    // 0.
    EXPECT_EQ(Eval("getexpression(findobject('Box'), 'Inner.x')"), "0.000000");

    // One value onto three without a fixed length: capacity and argument both limit.
    EXPECT_EQ(Eval("setexpression(findobject('A'), 'three', 9)"), "9");
    const SCRIPT_VALUE* v = static_cast<const SCRIPT_VALUE*>(three->symbol.values);
    EXPECT_EQ(Parser_ToInt(&v[0]), 9);
    EXPECT_EQ(Parser_ToInt(&v[1]), 2);
    EXPECT_EQ(Parser_ToInt(&v[2]), 3);
    // With a fixed length the one value fills all three.
    Variable_SetExpression(three, "{1, 2, 3}");
    Variable_SetExpression(three, "");
    three->symbol.flags |= SYMBOL_FIXED;
    EXPECT_EQ(Eval("setexpression(findobject('A'), 'three', {7})"), "7");
    EXPECT_EQ(Values(three), "7,7,7");
    // Two values cycle over three.
    EXPECT_EQ(Eval("setexpression(findobject('A'), 'three', {4, 5})"), "4,5");
    EXPECT_EQ(Values(three), "4,5,4");

    EXPECT_EQ(Eval("setexpression(findobject('A'), 'pi', 1)"), "0");
    EXPECT_EQ(Parser_ToFloat(&pi), 3.14159274f);
    EXPECT_EQ(Eval("setexpression(findobject('A'), 'f', 1)"), "0");
    EXPECT_EQ(Eval("setexpression(findobject('A'), 'none', 1)"), "0");
    EXPECT_EQ(Eval("setexpression(2, 'three', 1)"), "0");
    // A float variable takes the values as floats.
    EXPECT_EQ(Eval("setexpression(findobject('A'), 'x', 0.25)"), "0.250000");
    EXPECT_EQ(a->x.symbol.values ? static_cast<float*>(a->x.symbol.values)[0] : -1.0f, 0.25f);

    // A symbol without room is left alone and getexpression of it gives 0.
    SYMBOL* empty = Parser_DefineVariable(&engine->vm, &a->scope, nullptr, "empty", nullptr, 0, 0, SYMBOL_VALUES);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(Eval("setexpression(findobject('A'), 'empty', 1)"), "1");
    EXPECT_EQ(Eval("getexpression(findobject('A'), 'empty')"), "0");
    delete empty;
    Parser_ResetValue(&pi);
}

// calls is checked after each case. Refused invokes leave it unchanged, and the {1, 2} case runs f
// once to give 11,12.
TEST_F(BuiltinsObjectTest, Invoke)
{
    struct CASE {
        const char* expression;
        const char* values;
        i32 calls;
    } cases[] = {
        {"invoke2(findobject('A'), 'f', 2, 3)", "5", 1},
        // Wrong arity: 0, and the function is not called.
        {"invoke1(findobject('A'), 'f', 2)", "0", 1},
        {"invoke3(findobject('A'), 'f', 2, 3, 4)", "0", 1},
        {"invoke2(findobject('A'), 'calls', 2, 3)", "0", 1},
        {"invoke2(findobject('A'), 'nothing', 2, 3)", "0", 1},
        {"invoke2(8, 'f', 2, 3)", "0", 1},
        {"invoke2(findobject('A'), 'f', {1, 2}, 10)", "11,12", 2},
        {"invoke2(findobject('Box'), 'A.f', 1, 1)", "2", 3},
    };
    for (const CASE& c : cases) {
        EXPECT_EQ(Eval(c.expression), c.values) << c.expression;
        EXPECT_EQ(Parser_ToInt(static_cast<SCRIPT_VALUE*>(calls->symbol.values)), c.calls) << c.expression;
    }
    // Recursion through invoke ends at the VM's limits with its abort result.
    SCRIPT* r = Object_AddScript(a, "r(n)");
    ASSERT_NE(r, nullptr);
    // r calls itself through invoke with no end condition, so only the VM's limits stop it, and
    // the outer call then gives 0.
    r->source.Assign("return invoke1(getobject(), 'r', n + 1);");
    ASSERT_EQ(Script_Compile(r), 1);
    EXPECT_EQ(Eval("invoke1(findobject('A'), 'r', 0)"), "0");
    SCRIPT* g = Object_AddScript(a, "g()");
    ASSERT_NE(g, nullptr);
    g->source.Assign("return 4;");
    ASSERT_EQ(Script_Compile(g), 1);
    EXPECT_EQ(Eval("invoke(findobject('A'), 'g')"), "4");
}

// Objects and names held in locals and text constants are lent to these
// built-ins instead of copied: whatever the call does with its result, the
// locals read the same afterwards, and a loop gives what single calls give.
TEST_F(BuiltinsObjectTest, LentArgumentsStayAsTheyWere)
{
    struct CASE {
        const char* script;
        const char* values;
    } cases[] = {
        {"decl o = findobject('A'); decl r = getexpression(o, 'three'); return o;", "A"},
        {"decl o = findobject('A'); return getexpression(o, 'three');", "1,2,3"},
        // Failures write their 0 where the object argument was.
        {"decl o = findobject('A'); decl r = getexpression(o, 'nothing'); return o;", "A"},
        {"decl o = findobject('A'); return getexpression(o, 'nothing');", "0"},
        {"decl o = findobject('A'); decl r = setexpression(o, 'none', 1); return o;", "A"},
        {"decl o = findobject('A'); decl r = invoke1(o, 'f', 1); return o;", "A"},
        {"decl o = 2; decl r = getexpression(o, 'three'); return {o, r};", "2,0"},
        {"decl n = 'three'; decl o = findobject('A'); decl r = getexpression(o, n); return n;", "'three'"},
        {"decl n = 'three'; decl o = findobject('A'); return getexpression(o, n);", "1,2,3"},
        {"decl o = findobject('A'); decl v = 'x'; decl r = setexpression(o, 'three', v); return {v, r};", "'x','x'"},
        {"decl o = findobject('A'); decl r = invoke2(o, 'f', 2, 3); return {r, getexpression(o, 'three')};", "5,1,2,3"},
        // A loop: the name is looked up once, the values read every turn.
        {"decl o = findobject('A'); decl i = 0; decl s = 0; while (i < 4) { setexpression(o, 'calls', i); "
         "s += getexpression(o, 'calls'); i++; } return s;",
         "6"},
        {"decl o = findobject('A'); decl i = 0; decl s = 0; while (i < 3) { s += invoke2(o, 'f', i, 1); i++; } "
         "return s;",
         "6"},
        {"decl i = 0; decl r = 5; while (i < 3) { r = getexpression(i, 'three'); i++; } return {i, r};", "3,0"},
    };
    for (const CASE& c : cases) {
        // Some cases write to three, for example the 'x' case, so it is reset to 1,2,3 before
        // every script.
        ASSERT_EQ(Variable_SetExpression(three, "{1, 2, 3}"), 1);
        Variable_SetExpression(three, "");
        EXPECT_EQ(Run(c.script).values, c.values) << c.script;
    }
}

// One compiled block run again after the names it used changed: a renamed
// function and a deleted variable are not found, a new one of the old name
// is.
TEST_F(BuiltinsObjectTest, LentNamesFollowRenamesAndDeletions)
{
    SCRIPT* g = Object_AddScript(a, "g()");
    ASSERT_NE(g, nullptr);
    g->source.Assign("return 4;");
    ASSERT_EQ(Script_Compile(g), 1);
    VARIABLE* v = Object_CreateVariable(a, "v", 1, 0, 1);
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(Variable_SetExpression(v, "7"), 1);
    Variable_SetExpression(v, "");

    SCRIPT* s = Object_AddScript(rootObject, "lent()");
    ASSERT_NE(s, nullptr);
    s->source.Assign("decl o = findobject('A'); decl i = 0; decl r = 0; "
                     "while (i < 2) { r = {invoke(o, 'g'), getexpression(o, 'v')}; i++; } return r;");
    ASSERT_EQ(Script_Compile(s), 1);
    // Reruns the already compiled block each time, so each result shows how lookups behave after
    // names change without recompiling.
    auto run = [&] {
        u32 n = 0;
        SCRIPT_VALUE* r = Parser_Run(&engine->vm, &s->functionSymbol.code, &n, nullptr, nullptr, 0);
        dstring text;
        Parser_FormatValues(r, n, &text, 10);
        return Str(&text);
    };
    EXPECT_EQ(run(), "4,7");
    // After g is renamed and v freed, neither lookup finds anything, and both give 0.
    ASSERT_EQ(Script_Rename(g, "h()"), 1);
    Variable_Free(v);
    EXPECT_EQ(run(), "0,0");
    ASSERT_EQ(Script_Rename(g, "g()"), 1);
    v = Object_CreateVariable(a, "v", 1, 0, 1);
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(Variable_SetExpression(v, "9"), 1);
    Variable_SetExpression(v, "");
    EXPECT_EQ(run(), "4,9");
    // The object itself deleted: its references read as no object.
    Window_Destroy(a);
    a = nullptr;
    EXPECT_EQ(run(), "0,0");
    // The test frees the script it added to the root itself.
    delete s;
}

namespace {
WINDOW* SelectedItem = nullptr;
WINDOW_MESSAGEPROC SavedBoxProc = nullptr;
// Records the item passed with MSG_ITEM_SELECTED, then forwards every message to Box's saved
// procedure so Box behaves as before.
long RecordingBox(WINDOW* window, int message, long a, long b, long c)
{
    if (message == MSG_ITEM_SELECTED) SelectedItem = reinterpret_cast<WINDOW*>(a);
    return SavedBoxProc(window, message, a, b, c);
}
} // namespace

TEST_F(BuiltinsObjectTest, ShowAndSelectTab)
{
    // Box's message procedure is swapped for the recorder during the selecttab cases and restored
    // before the show checks.
    SavedBoxProc = box->Message;
    box->Message = RecordingBox;
    struct CASE {
        const char* expression;
        const char* values;
        WINDOW* selected;
    } cases[] = {
        {"selecttab(findobject('Box'), 0)", "1", inner},     {"selecttab(findobject('Box'), 1.5)", "1", inner2},
        {"selecttab(findobject('Box'), 2)", "0", nullptr},   {"selecttab(findobject('Box'), -1)", "0", nullptr},
        {"selecttab(findobject('Box'), 'x')", "0", nullptr}, {"selecttab(5, 0)", "0", nullptr},
    };
    for (const CASE& c : cases) {
        SelectedItem = nullptr;
        EXPECT_EQ(Eval(c.expression), c.values) << c.expression;
        EXPECT_EQ(SelectedItem, c.selected) << c.expression;
    }
    box->Message = SavedBoxProc;

    EXPECT_EQ(Eval("show(findobject('A'), 0)"), "1");
    EXPECT_FALSE(Window_IsVisible(a));
    // A is disabled first, so the check shows that show(…, 1) also enables it.
    Window_Enable(a, 0);
    EXPECT_EQ(Eval("show(findobject('A'), 1)"), "1");
    EXPECT_TRUE(Window_IsVisible(a));
    EXPECT_TRUE(Window_IsEnabled(a));
    EXPECT_EQ(Eval("show(findobject('A'), 'yes')"), "0");
    EXPECT_EQ(Eval("show(1, 1)"), "0");
}

TEST_F(BuiltinsObjectTest, SelectInterface)
{
    WINDOW* first = a->owner;
    ASSERT_EQ(first->owner, host);
    WINDOW* second = Window_Create("VONDINTERFACE", "Two", host, 0, WINDOW_INIT(), Window_MakeLayout(0, 0, 10, 10, 0));
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(host->count, 2u);
    struct CASE {
        const char* expression;
        const char* values;
        WINDOW* current;
    } cases[] = {
        {"selectinterface('Two')", "1", second},  {"selectinterface(2)", "1", first}, // the position wraps
        {"selectinterface(3)", "1", second},      {"selectinterface(-1)", "1", first},
        {"selectinterface('Three')", "0", first}, {"selectinterface(findobject('A'))", "0", first},
    };
    for (const CASE& c : cases) {
        EXPECT_EQ(Eval(c.expression), c.values) << c.expression;
        // After each case currentInterface, its visibility and the index held in
        // currentInterfaceValue must agree. A name not found and an object argument leave the
        // previous interface current.
        EXPECT_EQ(engine->currentInterface, c.current) << c.expression;
        EXPECT_TRUE(Window_IsVisible(c.current));
        EXPECT_EQ(Parser_ToInt(&engine->currentInterfaceValue), Window_GetIndex(c.current));
    }
    // In editor mode with the editor's callback installed, the editor decides.
    static WINDOW* handed = nullptr;
    engine->editorMode = 1;
    engine->onInterfaceSelected = [](WINDOW* w) { handed = w; };
    EXPECT_EQ(Eval("selectinterface(1)"), "1");
    EXPECT_EQ(handed, second);
    // The callback is given Two, and currentInterface stays first, so the engine leaves the switch
    // to the editor.
    EXPECT_EQ(engine->currentInterface, first);
}

// A host window without children has no position to wrap to: 0, no division by zero.
TEST_F(BuiltinsTest, SelectInterfaceWithoutInterfacesGivesZero)
{
    ASSERT_EQ(host->count, 0u);
    EXPECT_EQ(Eval("selectinterface(3)"), "0");
    EXPECT_EQ(Eval("selectinterface('Default')"), "0");
    EXPECT_EQ(engine->currentInterface, nullptr);
}
