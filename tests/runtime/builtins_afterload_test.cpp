// The after-load passes: recompiling what now resolves, relinking aliases,
// running load scripts once per load, showing and selecting interfaces, and
// the clock synchronisation switch.
#include "runtime/afterload.h"
#include "runtime/clock.h"
#include "tests/runtime/builtins_fixture.h"

namespace {
// Each counter counts calls to one engine change hook. SetUp zeroes them and installs the Count
// functions below as the hooks.
int VariableCalls = 0, MidiCalls = 0, ScriptCalls = 0, AliasCalls = 0;
void CountVariable(VARIABLE*, void*, long) { VariableCalls++; }
void CountMidi(CUSTOMMIDI*, void*, long) { MidiCalls++; }
void CountScript(SCRIPT*, void*, long) { ScriptCalls++; }
void CountAlias(WINDOW*, void*, long, ENGINE*) { AliasCalls++; }
} // namespace

class BuiltinsAfterLoadTest : public BuiltinsTest {
protected:
    void SetUp() override
    {
        BuiltinsTest::SetUp();
        VariableCalls = MidiCalls = ScriptCalls = AliasCalls = 0;
        engine->onVariableChanged = CountVariable;
        engine->onMidiOutputChanged = CountMidi;
        engine->onScriptChanged = CountScript;
        engine->onAliasLinked = CountAlias;
    }
    // Reads a variable's first value as an integer.
    static i32 Int(VARIABLE* v) { return Parser_ToInt(static_cast<SCRIPT_VALUE*>(v->symbol.values)); }
};

TEST_F(BuiltinsAfterLoadTest, RecompilesWhatNowResolvesAndLeavesConstantsAlone)
{
    TESTOBJECT* a = CreateTest("A");
    ASSERT_NE(a, nullptr);
    VARIABLE* later = Object_CreateVariable(a, "later", 1, 0, 1);
    VARIABLE* constant = Object_CreateVariable(a, "k", 1, 0, 1);
    ASSERT_TRUE(later && constant);
    // B does not exist yet: the expression does not compile.
    EXPECT_EQ(Variable_SetExpression(later, "B.steps + 1"), 0);
    // A failed compile leaves no code at all.
    EXPECT_EQ(later->symbol.code.instructions, nullptr);
    ASSERT_EQ(Variable_SetExpression(constant, "3"), 1);
    // The pointer is kept so that the test can show recompiling reuses a constant's code instead
    // of replacing it.
    const u64* constantCode = constant->symbol.code.instructions;
    ASSERT_NE(constantCode, nullptr);
    TESTOBJECT* b = CreateTest("B");
    ASSERT_NE(b, nullptr);
    VARIABLE* steps = Object_CreateVariable(b, "steps", 1, 0, 1);
    ASSERT_NE(steps, nullptr);
    ASSERT_EQ(Variable_SetExpression(steps, "41"), 1);
    CUSTOMMIDI* m = Object_AddCustomMidi(a, "m");
    ASSERT_NE(m, nullptr);
    CustomMidi_Set(m, 0x90, "B.steps", "64", "1");
    // Each field is compiled on its own; B.steps already exists here, so data1 gets code.
    CustomMidi_Compile(m, &m->data1Code, &m->data1);
    CustomMidi_Compile(m, &m->data2Code, &m->data2);
    CustomMidi_Compile(m, &m->channelCode, &m->channel);
    const u64* data2Code = m->data2Code.instructions;
    ASSERT_NE(data2Code, nullptr);

    VariableCalls = MidiCalls = ScriptCalls = 0;
    Engine_RecompileAll(engine);
    ASSERT_NE(later->symbol.code.instructions, nullptr);
    // After the recompile, later evaluates B.steps + 1 = 41 + 1 = 42.
    EXPECT_EQ(Int(later), 42);
    EXPECT_EQ(constant->symbol.code.instructions, constantCode);
    EXPECT_EQ(m->data2Code.instructions, data2Code);
    EXPECT_NE(m->data1Code.instructions, nullptr);
    // later, and steps (a constant: left alone) is not told; the MIDI output once.
    EXPECT_EQ(VariableCalls, 1);
    EXPECT_EQ(MidiCalls, 1);

    // Every record of every object hears of itself once.
    VariableCalls = MidiCalls = ScriptCalls = 0;
    // The count expected is the sum of the variables on A, B and the root object, so every
    // variable is notified exactly once.
    Engine_NotifyAllChanged(engine);
    u32 variables = 0;
    for (OBJECT* o : {static_cast<OBJECT*>(a), static_cast<OBJECT*>(b), rootObject}) variables += o->variables.count;
    EXPECT_EQ(VariableCalls, i32(variables));
    EXPECT_EQ(MidiCalls, 1);
}

TEST_F(BuiltinsAfterLoadTest, LoadScriptsRunOncePerLoad)
{
    TESTOBJECT* a = CreateTest("A");
    VARIABLE* n = Object_CreateVariable(rootObject, "n", 1, 0, 1);
    ASSERT_TRUE(a && n);
    Variable_SetExpression(n, "0");
    Variable_SetExpression(n, "");
    SCRIPT* load = Object_AddScript(a, "onload()");
    SCRIPT* idle = Object_AddScript(a, "idle()");
    ASSERT_TRUE(load && idle);
    load->triggerType = TRIGGER_LOAD;
    load->source.Assign("n = n + 1;");
    idle->triggerType = TRIGGER_LOAD;
    // The run below never adds 100 to n, so this script with flag 0 is skipped even though it is a
    // load script.
    idle->flag = 0; // does not run
    idle->source.Assign("n = n + 100;");
    ASSERT_EQ(Script_Compile(load), 1);
    ASSERT_EQ(Script_Compile(idle), 1);
    // What reading the script elements does: the load mark.
    load->functionSymbol.flags |= SYMBOL_DIRTY;
    idle->functionSymbol.flags |= SYMBOL_DIRTY;

    // The first run adds 1 and clears the load mark. The second run finds no mark and leaves n at
    // 1.
    Engine_RunLoadScripts(engine);
    EXPECT_EQ(Int(n), 1);
    Engine_RunLoadScripts(engine);
    EXPECT_EQ(Int(n), 1);
    // The second load: the script names n, so it is compiled again and marked.
    ScriptCalls = 0;
    // Recompiling sets the mark again, so the third run brings n to 2.
    Engine_RecompileAll(engine);
    EXPECT_GE(ScriptCalls, 1);
    Engine_RunLoadScripts(engine);
    EXPECT_EQ(Int(n), 2);
}

TEST_F(BuiltinsAfterLoadTest, AliasesLinkOrKeepTheirSize)
{
    TESTOBJECT* a = CreateTest("A");
    ASSERT_NE(a, nullptr);
    WINDOW* page = a->owner;
    // Creates an alias of 30 by 20 on A's page and gives it a path without linking.
    auto make = [&](const char* path) {
        OBJECTALIAS* alias = static_cast<OBJECTALIAS*>(
            Window_Create("ALIAS", "al", page, 0, WINDOW_INIT(), Window_MakeLayout(0, 0, 30, 20, 0)));
        if (alias) alias->path.Assign(path);
        return alias;
    };
    OBJECTALIAS* lost = make("Nope");
    OBJECTALIAS* found = make("A");
    ASSERT_TRUE(lost && found);
    AliasCalls = 0;
    Engine_RelinkAliases(engine);
    // Both aliases are tried, and each try reaches the link hook.
    EXPECT_EQ(AliasCalls, 2);
    EXPECT_EQ(lost->link.owner, nullptr);
    // An alias whose path finds nothing keeps its own 30 by 20 size and has no link owner.
    EXPECT_EQ(lost->rect.width, 30);
    EXPECT_EQ(lost->rect.height, 20);
    EXPECT_EQ(Alias_GetTarget(found), a);
    // The linked alias takes A's size of 100 by 40 and becomes transparent; the lost one does not.
    EXPECT_EQ(found->rect.width, 100);
    EXPECT_EQ(found->rect.height, 40);
    EXPECT_TRUE(Window_IsTransparent(found));
    EXPECT_FALSE(Window_IsTransparent(lost));
    // A linked alias is left alone; the lost one is tried again.
    AliasCalls = 0;
    Engine_RelinkAliases(engine);
    EXPECT_EQ(AliasCalls, 1);
}

TEST_F(BuiltinsAfterLoadTest, InterfacesShowAndSelect)
{
    TESTOBJECT* a = CreateTest("A");
    ASSERT_NE(a, nullptr);
    WINDOW* first = a->owner;
    WINDOW* second = Window_Create("VONDINTERFACE", "Two", host, 0, WINDOW_INIT(), Window_MakeLayout(0, 0, 10, 10, 0));
    ASSERT_NE(second, nullptr);
    Window_Show(second, 1, 1);
    // Showing second leaves first hidden.
    EXPECT_FALSE(Window_IsVisible(first));
    // Although second was the one shown, this pass makes first current, shows only it and sets the
    // interface value to 0.
    Engine_ShowCurrentInterface(engine);
    ASSERT_EQ(engine->currentInterface, first);
    EXPECT_TRUE(Window_IsVisible(first));
    EXPECT_FALSE(Window_IsVisible(second));
    EXPECT_EQ(Parser_ToInt(&engine->currentInterfaceValue), 0);
    // Send without a link: only shown.
    Engine_SelectInterface(engine, second, 1);
    EXPECT_EQ(engine->currentInterface, second);
    EXPECT_TRUE(Window_IsVisible(second));
    EXPECT_FALSE(Window_IsVisible(first));
    EXPECT_EQ(Parser_ToInt(&engine->currentInterfaceValue), 1);
    Engine_Nop(engine);
}

// A project records the interface it showed as the visible one; after the
// read and the after-load pass that one is shown, whatever its place.
TEST_F(BuiltinsAfterLoadTest, TheInterfaceReadAsShownBecomesCurrent)
{
    // Each case gives the state attribute of I1..I3 and the interface expected to become current.
    // For {"1", "1", "0"}, I1 and I2 are both read as shown and I1 wins.
    struct CASE {
        const char* states[3];
        const char* shown;
    } const cases[] = {
        {{"0", "1", "0"}, "I2"}, {{"0", "0", "1"}, "I3"},
        {{"1", "0", "0"}, "I1"}, {{"1", "1", "0"}, "I1"}, // two shown: the first keeps the role
        {{"0", "0", "0"}, "I1"},                          // none shown: the first
    };
    for (const CASE& c : cases) {
        std::string text;
        for (int i = 0; i < 3; i++)
            text += "<WINDOW class=\"VONDINTERFACE\" text=\"I" + std::to_string(i + 1) + "\" state=\"" + c.states[i] +
                    "\"></WINDOW>\n";
        SCOPED_TRACE(text);
        ASSERT_TRUE(Read(text));
        Engine_ShowCurrentInterface(engine);
        ASSERT_NE(engine->currentInterface, nullptr);
        EXPECT_STREQ(engine->currentInterface->text.text, c.shown);
        int visible = 0;
        // Counts the visible children of host: exactly one interface may be shown.
        for (WINDOW* w = host->first; w; w = w->next) visible += Window_IsVisible(w) ? 1 : 0;
        EXPECT_EQ(visible, 1);
        // Clears host so that the next case reads into an empty host.
        Window_DestroyChildren(host);
    }
}

namespace {
// Counts the reset notices one clock sends to this watcher.
struct RESET_COUNTER : ClockWatcher {
    int resets = 0;
    void OnClockReset(CLOCK*) override { resets++; }
};
} // namespace

TEST_F(BuiltinsAfterLoadTest, SettingTheCurrentSyncModeRestartsNoClock)
{
    ASSERT_EQ(Engine_GetClockSync(), 1);
    RESET_COUNTER watchers[2];
    Clock_AddWatcher(&engine->clocks[0], &watchers[0]);
    Clock_AddWatcher(&engine->clocks[7], &watchers[1]);
    Clock_Start(&engine->clocks[0]);
    // Setting the mode it already has does not reset clock 0, and it keeps running.
    Engine_SetClockSync(engine, 1);
    EXPECT_TRUE(Clock_IsRunning(&engine->clocks[0]));
    EXPECT_EQ(watchers[0].resets, 0);
    // A change restarts every clock.
    Engine_SetClockSync(engine, 0);
    EXPECT_EQ(Engine_GetClockSync(), 0);
    EXPECT_EQ(watchers[0].resets, 1);
    EXPECT_EQ(watchers[1].resets, 1);
    // Repeating 0 causes no further reset. Switching back to 1 resets again and leaves clock 0
    // stopped.
    Engine_SetClockSync(engine, 0);
    EXPECT_EQ(watchers[0].resets, 1);
    Engine_SetClockSync(engine, 1);
    EXPECT_GT(watchers[0].resets, 1);
    EXPECT_FALSE(Clock_IsRunning(&engine->clocks[0]));
}
