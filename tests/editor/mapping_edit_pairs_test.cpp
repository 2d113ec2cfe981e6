// The mapping edit pairs: every builder on every record kind writes a redo
// and an undo that differ only in the changed field, inside the owner's path,
// and committing them changes only that record's tag.
#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "editor/edit_commit.h"
#include "editor/mapping/edit_pairs.h"
#include "foundation/error.h"
#include "tests/editor/editor_fixture.h"

namespace {

// One side of a redo/undo pair, split up: the opening WINDOW lines of the owner path, the count of
// closing tags, and the record element's name and attributes. tags counts every other line, and a
// well-formed side has exactly one.
struct PAIR_TEXT {
    std::vector<std::string> opens;
    int closes = 0;
    std::string element;
    std::map<std::string, std::string> attrs;
    int tags = 0;
};

// Splits on newlines with getline, so a final newline adds no empty line.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Splits one side of a pair: path lines, the record's tag and its attributes.
PAIR_TEXT Parse(const std::string& text)
{
    PAIR_TEXT p;
    for (const std::string& line : Lines(text)) {
        // Path lines are kept whole so the redo and undo owner paths can be compared as text.
        if (line.rfind("<WINDOW", 0) == 0) {
            p.opens.push_back(line);
        } else if (line == "</WINDOW>") {
            p.closes++;
        } else {
            p.tags++;
            // The element name runs from after '<' to the first space. Each following `
            // key="value"` is then read while the character at i is a space.
            size_t i = line.find(' ');
            p.element = line.substr(1, i - 1);
            while (i < line.size() && line[i] == ' ') {
                size_t eq = line.find('=', i);
                std::string key = line.substr(i + 1, eq - i - 1);
                std::string value;
                // j starts after `="`. A backslash copies itself and the next character, so an
                // escaped quote does not end the value. For example, `a\"b` is read whole. i then
                // moves past the closing quote, where "/>" ends the loop.
                size_t j = eq + 2;
                for (; j < line.size() && line[j] != '"'; j++) {
                    if (line[j] == '\\') value += line[j++];
                    value += line[j];
                }
                p.attrs[key] = value;
                i = j + 1;
            }
        }
    }
    return p;
}

// A record to edit: a label for traces, a finder that looks the live record up again on every
// call, its kind (matching BUILDER_CASE.kind) and its WINDOW nesting depth. F's records sit under
// the Default interface and F (2), D's under four levels, and the root's under none.
struct RECORD_REF {
    std::string label;
    std::function<void*()> find;
    int kind; // 0 expression, 1 script, 2 custom MIDI
    size_t depth;
};

// A builder: its name, the record kind it applies to, the attributes allowed to differ, and run,
// which writes the pair into EditRedoText and EditUndoText.
struct BUILDER_CASE {
    const char* name;
    int kind;
    std::set<std::string> fields; // the attributes the change may touch
    std::function<void(void*)> run;
};

class MappingEditPairsTest : public EditorTest {
protected:
    // Pastes F with a PARAM, a user VARIABLE, a FUNCTION, four SCRIPTs and a MIDIOUT, plus b1, b2
    // and D with one variable. It then adds an onTest hook to F, switches the fourth script onto
    // that hook, and creates two root variables: rv with an expression and an OSC trigger, and
    // plain with only a MIDI target.
    void SetUp() override
    {
        EditorTest::SetUp();
        Paste(R"(<WINDOW class="Fader" text="F" x="10" y="20" width="80" height="200" zoom="1">
<PARAM name="x" send="13" osc_target="3" osc_trigger="2" osc_message="/fx" midi_target="4" midi_trigger="3" midi_message="0xB1,0xB2,3,9" midi_scale="5,100" osc_scale="0.5,2"/>
<VARIABLE name="v=1" send="9" osc_target="1" osc_trigger="3" osc_message="/vv" midi_target="2" midi_trigger="4" midi_message="0xB2,0xB2,1,2,3" midi_scale="10,20"/>
<FUNCTION name="f(a)=a+1" send="1"/>
<SCRIPT name="s0" trigger_type="0" trigger_script="x &gt; 0.5" script="a = 1;" clock="2" clock_div="8" midi_message="0x91,0x91,4,5" midi_target="3" flag="9" osc_message="/s0"/>
<SCRIPT name="s3" trigger_type="3" trigger="2" clock="1" clock_div="16" midi_message="0x92,0x93,4,5,6" midi_target="2"/>
<SCRIPT name="s6" trigger_type="6" clock="3" clock_div="2" midi_target="1"/>
<SCRIPT name="s255" trigger_type="4" clock="5" clock_div="12"/>
<MIDIOUT name="m" message="0xB3" data1="x*127" data2="1" channel="2" trigger_script="" target="4" trigger="2,3,4,5" scale="7,99" flag="17"/>
</WINDOW>
<WINDOW class="Container" text="b1" x="300" y="300" width="300" height="300"><WINDOW class="Container" text="b2" x="10" y="10" width="200" height="200"><WINDOW class="Fader" text="D" x="10" y="10" width="40" height="100" zoom="1"><VARIABLE name="dv=2" midi_target="5" midi_message="0xC0,0xC1,1,2"/></WINDOW></WINDOW></WINDOW>
)");
        ASSERT_EQ(LastAlert(), "");
        fader = Object_Cast(Find("F"));
        ASSERT_NE(fader, nullptr);
        ASSERT_NE(Object_Cast(Find("D")), nullptr);
        hookName.Assign("onTest");
        hookLabel.Assign("On test");
        hookArgs.Assign("");
        ASSERT_NE(Object_AddScriptHook(&fader->hooks, &hookName, &hookLabel, &hookArgs), nullptr);
        SCRIPT* s255 = ScriptAt(fader, 3);
        ASSERT_NE(s255, nullptr);
        s255->triggerType = TRIGGER_HOOK;
        Script_SubscribeToHook(s255, "onTest");
        VARIABLE* rv = Object_CreateVariable(rootObject, "rv", 1, VARIABLE_RUNTIME, 1);
        ASSERT_NE(rv, nullptr);
        rv->midi.target = 2;
        rv->oscTrigger = 4;
        ASSERT_TRUE(Variable_SetExpression(rv, "0.5"));
        VARIABLE* plain = Object_CreateVariable(rootObject, "plain", 1, VARIABLE_RUNTIME, 1);
        ASSERT_NE(plain, nullptr);
        plain->midi.target = 3;
        // History and edit texts are cleared so each test starts with no undo entries and empty
        // pair buffers.
        Undo_Clear(&Editor_Document.history, 0);
        EditRedoText.Clear();
        EditUndoText.Clear();
    }
    void TearDown() override
    {
        if (fader) Object_ResetScriptHooks(&fader->hooks);
        EditorTest::TearDown();
    }

    static VARIABLE* VariableNamed(OBJECT* o, const char* name)
    {
        for (VARIABLE* v = o ? o->variables.first : nullptr; v; v = v->next)
            if (v->name.Compare(name) == 0) return v;
        return nullptr;
    }
    static SCRIPT* ScriptAt(OBJECT* o, int index)
    {
        SCRIPT* s = o ? o->scripts.first : nullptr;
        while (s && index--) s = s->next;
        return s;
    }
    // Writes the record's full XML by kind. The test compares it before and after a builder to
    // prove the builder leaves the live record untouched until commit.
    static std::string LiveXml(int kind, void* r)
    {
        dstring out;
        if (kind == 0) Variable_WriteXml(static_cast<VARIABLE*>(r), &out, XMLMASK_ALL);
        if (kind == 1) Script_WriteXml(static_cast<SCRIPT*>(r), &out, XMLMASK_ALL);
        if (kind == 2) CustomMidi_WriteXml(static_cast<CUSTOMMIDI*>(r), &out, XMLMASK_ALL);
        return Str(&out);
    }

    std::vector<RECORD_REF> Records()
    {
        // Variables are found by their bare name: "v" though pasted as "v=1", and "f(a)" for the
        // FUNCTION.
        auto var = [this](const char* object, const char* name) {
            return [this, object, name]() -> void* { return VariableNamed(Object_Cast(Find(object)), name); };
        };
        // Script index i follows list order: 0 to 3 are s0, s3, s6 and s255.
        auto script = [this](int i) { return [this, i]() -> void* { return ScriptAt(Object_Cast(Find("F")), i); }; };
        return {
            {"Fader PARAM", var("F", "x"), 0, 2},
            {"user VARIABLE", var("F", "v"), 0, 2},
            {"FUNCTION", var("F", "f(a)"), 0, 2},
            {"root variable", [this]() -> void* { return VariableNamed(rootObject, "rv"); }, 0, 0},
            {"root variable without code", [this]() -> void* { return VariableNamed(rootObject, "plain"); }, 0, 0},
            {"nested variable", var("D", "dv"), 0, 4},
            {"script kind 0", script(0), 1, 2},
            {"script kind 3", script(1), 1, 2},
            {"script kind 6", script(2), 1, 2},
            {"script kind 255", script(3), 1, 2},
            {"MIDIOUT", [this]() -> void* { return Object_Cast(Find("F"))->midiOutputs.first; }, 2, 2},
        };
    }

    static std::vector<BUILDER_CASE> Builders()
    {
        // Static, so the dstrings passed by pointer stay alive inside the lambdas after Builders
        // returns.
        static dstring expression, triggerScript;
        expression.Assign("0.25");
        triggerScript.Assign("x < 0.1");
        // Every builder writes into these two shared buffers; the lambdas capture the pointers by
        // value.
        string* r = &EditRedoText;
        string* u = &EditUndoText;
        auto V = [](void* p) { return static_cast<VARIABLE*>(p); };
        auto S = [](void* p) { return static_cast<SCRIPT*>(p); };
        auto M = [](void* p) { return static_cast<CUSTOMMIDI*>(p); };
        static const u16 values[] = {7, 7};
        static const i32 triggers[4] = {0, 6, 5, 4};
        // Where a value must differ from the current one, it is derived from it. VariableSend
        // flips flag bit 0x10, ScriptFlag flips bit 0, and ScriptTriggerType swaps 1 and 2.
        return {
            {"VariableExpression",
             0,
             {"name"},
             [=](void* p) { Undo_RecordVariableExpression(r, u, V(p), &expression); }},
            {"VariableSend", 0, {"send"}, [=](void* p) { Undo_RecordVariableSend(r, u, V(p), V(p)->flags ^ 0x10); }},
            {"VariableOscTarget", 0, {"osc_target"}, [=](void* p) { Undo_RecordVariableOscTarget(r, u, V(p), 6); }},
            {"VariableOscTrigger", 0, {"osc_trigger"}, [=](void* p) { Undo_RecordVariableOscTrigger(r, u, V(p), 6); }},
            {"VariableOscMessage",
             0,
             {"osc_message"},
             [=](void* p) { Undo_RecordVariableOscMessage(r, u, V(p), "/new"); }},
            {"VariableOscScale", 0, {"osc_scale"}, [=](void* p) { Undo_RecordVariableOscScale(r, u, V(p), 0.25f, 4); }},
            {"VariableMidiTarget", 0, {"midi_target"}, [=](void* p) { Undo_RecordVariableMidiTarget(r, u, V(p), 7); }},
            {"VariableMidiTrigger",
             0,
             {"midi_trigger"},
             [=](void* p) { Undo_RecordVariableMidiTrigger(r, u, V(p), 6); }},
            {"VariableMidiMessage",
             0,
             {"midi_message"},
             [=](void* p) { Undo_RecordVariableMidiMessage(r, u, V(p), 0xB0, 0xB0, values, 2); }},
            {"VariableMidiScale", 0, {"midi_scale"}, [=](void* p) { Undo_RecordVariableMidiScale(r, u, V(p), 1, 2); }},
            {"ScriptTriggerScript",
             1,
             {"trigger_script"},
             [=](void* p) { Undo_RecordScriptTriggerScript(r, u, S(p), &triggerScript); }},
            {"ScriptText", 1, {"script"}, [=](void* p) { Undo_RecordScriptText(r, u, S(p), "b = 2;"); }},
            {"ScriptOscMessage", 1, {"osc_message"}, [=](void* p) { Undo_RecordScriptOscMessage(r, u, S(p), "/sn"); }},
            {"ScriptTriggerType",
             1,
             {"trigger_type", "trigger_name"},
             [=](void* p) { Undo_RecordScriptTriggerType(r, u, S(p), S(p)->triggerType == 1 ? 2 : 1); }},
            {"ScriptTriggerTypeNamed",
             1,
             {"trigger_type", "trigger_name"},
             [=](void* p) {
                 // Toggles so the trigger always changes. s255, already on the hook, moves to the
                 // frame trigger, and every other script joins onTest by name.
                 if (S(p)->triggerType == TRIGGER_HOOK)
                     Undo_RecordScriptTriggerType(r, u, S(p), TRIGGER_FRAME);
                 else
                     Undo_RecordScriptTriggerType(r, u, S(p), TRIGGER_HOOK, "onTest");
             }},
            {"ScriptTrigger", 1, {"trigger"}, [=](void* p) { Undo_RecordScriptTrigger(r, u, S(p), 5); }},
            {"ScriptClock", 1, {"clock"}, [=](void* p) { Undo_RecordScriptClock(r, u, S(p), 7); }},
            {"ScriptClockDiv", 1, {"clock_div"}, [=](void* p) { Undo_RecordScriptClockDiv(r, u, S(p), 32); }},
            {"ScriptFlag", 1, {"flag"}, [=](void* p) { Undo_RecordScriptFlag(r, u, S(p), S(p)->flag ^ 1); }},
            {"ScriptMidiTarget", 1, {"midi_target"}, [=](void* p) { Undo_RecordScriptMidiTarget(r, u, S(p), 6); }},
            {"ScriptMidiMessage",
             1,
             {"midi_message"},
             [=](void* p) { Undo_RecordScriptMidiMessage(r, u, S(p), 0xB0, 0xB0, values, 2); }},
            {"CustomMidiParams",
             2,
             {"data1", "data2", "channel", "trigger_script"},
             [=](void* p) { Undo_RecordCustomMidiParams(r, u, M(p), "3", "4", "5", "x > 0"); }},
            {"CustomMidiTrigger", 2, {"trigger"}, [=](void* p) { Undo_RecordCustomMidiTrigger(r, u, M(p), triggers); }},
            {"CustomMidiFlag", 2, {"flag"}, [=](void* p) { Undo_RecordCustomMidiFlag(r, u, M(p), 1); }},
            {"CustomMidiMessage", 2, {"message"}, [=](void* p) { Undo_RecordCustomMidiMessage(r, u, M(p), 0xC4); }},
            {"CustomMidiTarget", 2, {"target"}, [=](void* p) { Undo_RecordCustomMidiTarget(r, u, M(p), -3); }},
            {"CustomMidiScale", 2, {"scale"}, [=](void* p) { Undo_RecordCustomMidiScale(r, u, M(p), 3, 4); }},
        };
    }

    // Set in SetUp. TearDown resets hooks only when it is not null.
    OBJECT* fader = nullptr;
    dstring hookName, hookLabel, hookArgs;
};

TEST_F(MappingEditPairsTest, EveryBuilderOnEveryRecordChangesOnlyItsField)
{
    int cases = 0;
    for (const RECORD_REF& record : Records()) {
        for (const BUILDER_CASE& b : Builders()) {
            // Builders run only on records of their own kind, giving the pair count checked at the
            // end.
            if (b.kind != record.kind) continue;
            SCOPED_TRACE(record.label + " / " + b.name);
            void* live = record.find();
            ASSERT_NE(live, nullptr);
            std::string liveBefore = LiveXml(record.kind, live);
            EditRedoText.Clear();
            EditUndoText.Clear();
            b.run(live);
            // An empty redo means the builder refused; the last error is printed to explain why.
            ASSERT_NE(EditRedoText.length, 0u) << Sys_GetLastError();
            EXPECT_EQ(LiveXml(record.kind, live), liveBefore) << "the live record changed before the commit";
            PAIR_TEXT redo = Parse(Str(&EditRedoText)), undo = Parse(Str(&EditUndoText));
            EXPECT_EQ(redo.tags, 1);
            EXPECT_EQ(undo.tags, 1);
            // Both sides must wrap their one record tag in the same owner path, exactly
            // record.depth levels deep.
            EXPECT_EQ(redo.opens.size(), record.depth);
            EXPECT_EQ(size_t(redo.closes), record.depth);
            EXPECT_EQ(redo.opens, undo.opens);
            EXPECT_EQ(undo.closes, redo.closes);
            EXPECT_EQ(redo.element, undo.element);
            // Only the changed field differs; the undo of a flags edit also carries the address.
            std::set<std::string> differ;
            for (auto& [k, v] : redo.attrs)
                if (!undo.attrs.count(k) || undo.attrs[k] != v) differ.insert(k);
            for (auto& [k, v] : undo.attrs) {
                if (redo.attrs.count(k)) continue;
                // An attribute present only in the undo counts as a difference, except osc_message
                // for VariableSend and value for VariableExpression.
                if (std::string(b.name) == "VariableSend" && k == "osc_message") continue;
                if (std::string(b.name) == "VariableExpression" && k == "value") continue;
                differ.insert(k);
            }
            for (const std::string& k : differ) EXPECT_TRUE(b.fields.count(k)) << "also differs: " << k;
            // Outside FUNCTION elements, VariableSend's undo must carry osc_message.
            if (std::string(b.name) == "VariableSend" && redo.element != "FUNCTION") {
                EXPECT_TRUE(undo.attrs.count("osc_message"));
            }
            // Applying the redo changes one line of the project; the undo gives the bytes back.
            std::string before = ProjectText();
            Editor_CommitAction(&Editor_Document, "Test", &EditRedoText, &EditUndoText);
            EXPECT_EQ(LastAlert(), "");
            std::string after = ProjectText();
            std::vector<std::string> a = Lines(before), c = Lines(after);
            // The project keeps its line count, and at most one line may differ.
            ASSERT_EQ(a.size(), c.size());
            int changed = 0;
            for (size_t i = 0; i < a.size(); i++) changed += a[i] != c[i];
            EXPECT_LE(changed, 1);
            // Some fields the runtime derives on its own (a default OSC address, a PARAM's expression).
            static const std::set<std::string> derived = {"VariableExpression", "VariableSend", "VariableOscMessage",
                                                          "ScriptOscMessage"};
            // For builders outside derived, a field difference must show as exactly one changed
            // line. Derived ones may show none.
            if (!differ.empty() && !derived.count(b.name)) {
                EXPECT_EQ(changed, 1);
            }
            // Undo must give back the project text byte for byte, so the next builder starts from
            // the original.
            ASSERT_EQ(Editor_Undo(&Editor_Document), 1);
            EXPECT_EQ(ProjectText(), before);
            cases++;
        }
    }
    // Six variable records times ten builders, four scripts times eleven, and one MIDIOUT times
    // six, 110 in all.
    EXPECT_EQ(cases, 6 * 10 + 4 * 11 + 6);
}

TEST_F(MappingEditPairsTest, FunctionsStayFunctionsAndNamedTriggersCarryTheirName)
{
    VARIABLE* f = VariableNamed(fader, "f(a)");
    ASSERT_NE(f, nullptr);
    dstring text;
    text.Assign("a*3");
    Undo_RecordVariableExpression(&EditRedoText, &EditUndoText, f, &text);
    // The FUNCTION keeps its element and its full "name=body" text, wrapped by the interface and F
    // windows.
    EXPECT_EQ(Str(&EditRedoText),
              "<WINDOW class=\"VONDINTERFACE\" text=\"Default\">\n<WINDOW class=\"Fader\" text=\"F\">\n"
              "<FUNCTION name=\"f(a)=a*3\"/>\n</WINDOW>\n</WINDOW>\n");
    EditRedoText.Clear();
    EditUndoText.Clear();
    SCRIPT* s = ScriptAt(fader, 0);
    Undo_RecordScriptTriggerType(&EditRedoText, &EditUndoText, s, TRIGGER_HOOK, "onTest");
    EXPECT_EQ(Parse(Str(&EditRedoText)).attrs["trigger_name"], "onTest");
    EXPECT_EQ(Parse(Str(&EditUndoText)).attrs.count("trigger_name"), 0u);
    // s0 had trigger type 0, so its undo has no trigger_name, and writing the pair does not
    // subscribe the live script to the hook.
    EXPECT_EQ(Script_GetSubscribedHook(s), nullptr) << "the live script joined the hook";
}

TEST_F(MappingEditPairsTest, MidiMessageValueCounts)
{
    VARIABLE* v = VariableNamed(fader, "v");
    ASSERT_NE(v, nullptr);
    std::vector<u16> values(1000);
    // Values repeat 0..127, so any count has valid data bytes.
    for (size_t i = 0; i < values.size(); i++) values[i] = u16(i % 128);
    struct {
        i32 count;
        const char* message; // "" refused
    } cases[] = {
        {0, "0xF0,0xF0,1,2"}, {1, "0xF0,0xF0,0,2"},
        {2, "0xF0,0xF0,0,1"}, {5, "0xF0,0xF0,0,1,2,3,4"},
        {256, nullptr},       {257, ""},
        {1000, ""},
    };
    // Fewer than two values still give two numbers. 256 values are accepted without a fixed text,
    // while 257 and 1000 are refused with an error and empty texts.
    for (auto& c : cases) {
        SCOPED_TRACE(c.count);
        EditRedoText.Clear();
        EditUndoText.Clear();
        Undo_RecordVariableMidiMessage(&EditRedoText, &EditUndoText, v, 0xF0, 0xF0, values.data(), c.count);
        if (c.message && !*c.message) {
            EXPECT_EQ(EditRedoText.length, 0u);
            EXPECT_EQ(EditUndoText.length, 0u);
            EXPECT_STREQ(Sys_GetLastError(), "System Exclusive data holds at most 254 bytes");
            continue;
        }
        std::string m = Parse(Str(&EditRedoText)).attrs["midi_message"];
        if (c.message) {
            EXPECT_EQ(m, c.message);
        }
        // The extra count is count - 2 (at least 0).
        size_t commas = std::count(m.begin(), m.end(), ',');
        // A message has three commas for the two statuses and two numbers, plus one per value
        // beyond two. For count 5, "0xF0,0xF0,0,1,2,3,4" has 6 commas, and 6-3 equals 5-2.
        EXPECT_EQ(commas - 3, size_t(std::max(c.count, 2) - 2));
    }
}

// An owner that cannot be named would make a bare tag, which the root reads
// as the root object's record of that name: nothing is written instead.
TEST_F(MappingEditPairsTest, UnnamableOwnersWriteNothing)
{
    std::string before = ProjectText();
    auto check = [&](VARIABLE* v, const char* label) {
        SCOPED_TRACE(label);
        EditRedoText.Clear();
        EditUndoText.Clear();
        Undo_RecordVariableMidiTarget(&EditRedoText, &EditUndoText, v, 5);
        EXPECT_EQ(EditRedoText.length, 0u);
        EXPECT_EQ(EditUndoText.length, 0u);
        EXPECT_STRNE(Sys_GetLastError(), "");
        // Committing the empty edit texts must change neither the project nor the history.
        Editor_CommitEditTexts("MIDI Target");
        EXPECT_EQ(ProjectText(), before);
        EXPECT_EQ(UndoCount(), 0u);
    };
    // A record named like the root's own, without an owner.
    VARIABLE* orphan = new VARIABLE();
    // Named like the root's rv but with no owner, so a bare tag would hit the root's record.
    orphan->name.Assign("rv");
    check(orphan, "no owner");
    // An owner that is gone.
    OBJECT* gone = Create("TestObject", "gone", iface);
    ASSERT_NE(gone, nullptr);
    Window_Destroy(gone);
    // Points at a destroyed object, then is cleared again before the VARIABLE is deleted.
    orphan->owner = gone;
    check(orphan, "owner destroyed");
    orphan->owner = nullptr;
    delete orphan;
    // An owner 257 levels below the interface.
    WINDOW* parent = iface;
    for (int i = 0; i < 257; i++) {
        parent = Create("TestContainer", ("c" + std::to_string(i)).c_str(), parent);
        ASSERT_NE(parent, nullptr);
    }
    VARIABLE* deep = Object_CreateVariable(Object_Cast(parent), "rv", 1, VARIABLE_RUNTIME, 1);
    ASSERT_NE(deep, nullptr);
    // before is taken again after the chain is built, so check compares against the project that
    // holds the containers.
    before = ProjectText();
    check(deep, "too deep");
}

} // namespace
