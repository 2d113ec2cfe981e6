// Expressions, custom MIDI outputs and scripts as project items: names, the
// rename dialogs and the rows of the MIDI map list.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "controls/list.h"
#include "editor/mapping/edit_pairs.h"
#include "editor/tavik/items.h"
#include "editor/tavik/kinds.h"
#include "runtime/script.h"
#include "runtime/variable.h"
#include "tests/editor/mapping_fixture.h"
#include "windows/modal.h"

namespace {

// Steps run one per modal-loop turn with the modal window.
std::vector<std::function<void(WINDOW*)>>& g_steps = EditorTest_ModalSteps;
// g_step is the index of the next entry of g_steps. Tests set it back to 0 before each dialog run,
// so every dialog starts with the first step.
size_t& g_step = EditorTest_ModalStep;
// SetUp installs RunStep as the window idle hook. That is how the steps act on a dialog while
// RenameDialog_Run is still blocked in its modal loop.
constexpr auto RunStep = EditorTest_RunModalStep;

// Adds two expressions and a script on object F to the mapping fixture, and leaves an empty undo
// history. UndoCount then measures only the edits a test makes.
class ItemsTest : public MappingTest {
protected:
    void SetUp() override
    {
        MappingTest::SetUp();
        // The records go through an edit, as a paste would. "rate" and "w" then serve as taken
        // names and rename targets, and "s0" as the script.
        Add("F", "<VARIABLE name=\"rate=1\"/>\n<VARIABLE name=\"w=2\"/>\n<SCRIPT name=\"s0\" script=\"a = 1;\"/>\n");
        // The Add edit is cleared from the history, so an Undo in a test cannot take these items
        // away again.
        Undo_Clear(&Editor_Document.history, 0);
        // Steps left from an earlier test would otherwise run in this test's first dialog.
        g_steps.clear();
        g_step = 0;
        Window_SetIdleHook(RunStep, nullptr);
    }
    void TearDown() override
    {
        // The hook is removed before the base fixture is torn down, in the reverse order of SetUp.
        Window_SetIdleHook(nullptr, nullptr);
        MappingTest::TearDown();
    }

    // Adds records to an object through an edit, as a paste would.
    void Add(const char* object, const std::string& records)
    {
        dstring redo;
        // Writes the opening tags that lead from the document down to F and returns how many it
        // opened. Window_XmlWriteCloseTags needs that count to close the same number.
        int depth = Undo_WriteOwnerPath(&redo, Object_Cast(Find(object)));
        ASSERT_GT(depth, 0);
        // The records are wrapped in COPY, the same form a paste edit uses.
        redo.Append("<COPY>\n");
        redo.Append(records.c_str());
        redo.Append("</COPY>\n");
        Window_XmlWriteCloseTags(&redo, depth);
        // No undo text is passed.
        Editor_CommitAction(&Editor_Document, "Add", &redo, nullptr);
        // An alert here means the records were refused.
        ASSERT_EQ(LastAlert(), "");
    }
    SCRIPT* Script(const char* name)
    {
        // A script's name is its header up to '('. For a header without '(', find gives npos and
        // substr(0, npos) keeps the whole header.
        for (SCRIPT* s = Object_Cast(Find("F"))->scripts.first; s; s = s->next)
            if (std::string(Script_Header(s)).substr(0, std::string(Script_Header(s)).find('(')) == name) return s;
        // Null when no script of F has that name. Tests rely on this to check a rename or a
        // deletion.
        return nullptr;
    }
    // Id 10 is the dialog's name field, both where the tests type and where they read.
    static WINDOW* Field(WINDOW* d) { return Window_FindById(d, 10); }
    static void Type(WINDOW* d, const char* text)
    {
        TextField_SetText(Field(d), text);
        // Setting the text alone does not let the dialog react. MSG_TEXT_CHANGED does, and that
        // reaction is what recolors the field that Color reads.
        Window_SendMessage(d, MSG_TEXT_CHANGED, 10, long(TextField_GetText(Field(d))), 0);
    }
    // Tests push id 1 to accept and id 2 to cancel.
    static void Push(WINDOW* d, long id) { Window_SendMessage(d, MSG_BUTTON_PUSHED, id, 0, 0); }
    // The low 24 bits of the field's style are its color. Tests take nonzero as a refused name and
    // 0 as an accepted one.
    static u32 Color(WINDOW* d) { return Window_GetStyle(Field(d)) & 0xFFFFFF; }
};

TEST_F(ItemsTest, MakeItemNameFindsTheNextFreeName)
{
    OBJECT* f = Object_Cast(Find("F"));
    // Passing v as own means v's current name does not count as taken.
    const SYMBOL* v = &Var("v")->symbol;
    struct CASE {
        const char* text;
        const SYMBOL* own;
        i32 maximum, suffix;
        const char* expected; // null: refused
    } cases[] = {
        {"g", nullptr, 68, 3, "g"},
        {"v", nullptr, 68, 0, "v2"}, // taken by the expression v
        {"v", v, 68, 0, "v"},        // its own name is free
        {"rate", nullptr, 68, 0, "rate2"},
        {"x", nullptr, 68, 0, "x2"},  // a parameter
        {"s0", nullptr, 68, 0, "s1"}, // a script; the number goes up
        {"9a", nullptr, 68, 0, nullptr},
        {"a b", nullptr, 68, 0, nullptr},
        {"", nullptr, 68, 0, nullptr},
        {"v", nullptr, 2, 0, nullptr}, // "v2" would reach the limit
        {"v", nullptr, 3, 0, "v2"},
    };
    for (const CASE& c : cases) {
        dstring out;
        // Returns 1 with the name in out, or 0. The last two cases show the maximum at work: "v2"
        // is refused at maximum 2 and accepted at 3.
        int made = Editor_MakeItemName(f, c.own, c.text, c.maximum, c.suffix, &out);
        EXPECT_EQ(made, c.expected ? 1 : 0) << c.text;
        if (c.expected && made) EXPECT_STREQ(out.text, c.expected) << c.text;
    }
    // A 64-character name is accepted and a 65-character one refused, both with maximum 68.
    std::string a64(64, 'a'), a65(65, 'a');
    dstring out;
    EXPECT_EQ(Editor_MakeItemName(f, nullptr, a64.c_str(), 68, 3, &out), 1);
    EXPECT_EQ(Editor_MakeItemName(f, nullptr, a65.c_str(), 68, 3, &out), 0);
    EXPECT_EQ(Editor_MakeItemName(nullptr, nullptr, "g", 68, 0, &out), 0);
    // A child object's name is taken for the project's own items.
    OBJECT* project = Object_FindOwner(iface);
    ASSERT_EQ(Editor_MakeItemName(project, nullptr, "F", 68, 0, &out), 1);
    EXPECT_STREQ(out.text, "F2");
}

TEST_F(ItemsTest, RenamingAFunctionKeepsItsParameters)
{
    // Var looks a function up by its full text, parameter list included.
    VARIABLE* f = Var("f(a)");
    ASSERT_NE(f, nullptr);
    // The single step types an invalid name "9g" (the field gets colored), then a valid "g" (the
    // color clears), then accepts.
    g_steps = {[](WINDOW* d) {
        EXPECT_STREQ(d->text.text, "Rename Expression");
        EXPECT_STREQ(TextField_GetText(Field(d)), "f");
        Type(d, "9g");
        EXPECT_NE(Color(d), 0u);
        Type(d, "g");
        EXPECT_EQ(Color(d), 0u);
        Push(d, 1);
    }};
    EXPECT_EQ(RenameDialog_Run(f, nullptr), 1);
    // Only the name part changes: "f(a)" becomes "g(a)".
    EXPECT_EQ(Var("f(a)"), nullptr);
    ASSERT_NE(Var("g(a)"), nullptr);
    EXPECT_EQ(LastLabel(), "Rename Expression");
    EXPECT_EQ(Mapping_Selection.variable, Var("g(a)"));
    // One Undo brings the old name back, so the rename is a single edit.
    ASSERT_EQ(Editor_Undo(&Editor_Document), 1);
    EXPECT_NE(Var("f(a)"), nullptr);
    EXPECT_EQ(Var("g(a)"), nullptr);
}

TEST_F(ItemsTest, RenameOutcomes)
{
    struct CASE {
        const char* from;
        const char* typed;
        const char* renamed; // null: no edit
        bool refused;
    } cases[] = {
        {"w", "rate", "rate2", false}, // the sibling's name moves to the next free one
        {"v", "v", nullptr, false},    // unchanged: the dialog just closes
        {"v", " v2", nullptr, true},   // not an identifier: refused, then Cancel
    };
    for (const CASE& c : cases) {
        u32 entries = UndoCount();
        g_step = 0;
        // c is captured by reference. That holds because the dialog runs and closes within this
        // loop iteration.
        g_steps = {[&](WINDOW* d) {
            Type(d, c.typed);
            Push(d, 1);
            // A refused name leaves the dialog open with the field colored. Cancel then closes it,
            // RenameDialog_Run returns 0, and no edit is made.
            if (c.refused) {
                EXPECT_NE(Color(d), 0u) << c.typed;
                Push(d, 2);
            }
        }};
        EXPECT_EQ(RenameDialog_Run(Var(c.from), nullptr), c.renamed ? 1 : 0) << c.typed;
        EXPECT_EQ(UndoCount(), entries + (c.renamed ? 1 : 0)) << c.typed;
        if (c.renamed) {
            EXPECT_NE(Var(c.renamed), nullptr);
            EXPECT_EQ(Var(c.from), nullptr);
        }
    }
}

TEST_F(ItemsTest, AnItemRemovedUnderTheOpenDialogClosesItWithoutAnEdit)
{
    // The same flow runs once for an expression and once for the script.
    for (bool script : {false, true}) {
        u32 entries = UndoCount();
        g_step = 0;
        g_steps = {[&](WINDOW* d) {
            Type(d, "renamed");
            // The runtime runs under the dialog: a device text deletes the item.
            dstring redo, undo;
            if (script)
                Tavik_ScriptKind.OnDelete(Script("s0"), &redo, &undo);
            else
                Tavik_VariableKind.OnDelete(Var("w"), &redo, &undo);
            Editor_CommitAction(&Editor_Document, "Gone", &redo, &undo);
            Push(d, 1);
        }};
        // Script("s0") is evaluated before the dialog opens, so the dialog gets the live script.
        int renamed = script ? RenameDialog_Run(nullptr, Script("s0")) : RenameDialog_Run(Var("w"), nullptr);
        EXPECT_EQ(renamed, 0);
        // Only the "Gone" edit is added; the dialog adds none.
        EXPECT_EQ(UndoCount(), entries + 1) << "only the deletion";
        EXPECT_EQ(LastLabel(), "Gone");
        EXPECT_EQ(script ? static_cast<void*>(Script("s0")) : static_cast<void*>(Var("w")), nullptr);
    }
}

TEST_F(ItemsTest, RenamingAScript)
{
    ASSERT_NE(Script("s0"), nullptr);
    g_steps = {[](WINDOW* d) {
        EXPECT_STREQ(d->text.text, "Rename Script");
        EXPECT_STREQ(TextField_GetText(Field(d)), "s0");
        Type(d, "tick");
        Push(d, 1);
    }};
    EXPECT_EQ(RenameDialog_Run(nullptr, Script("s0")), 1);
    EXPECT_EQ(LastLabel(), "Rename Script");
    EXPECT_EQ(Script("s0"), nullptr);
    ASSERT_NE(Script("tick"), nullptr);
    EXPECT_EQ(Mapping_Selection.script, Script("tick"));
}

TEST_F(ItemsTest, SingleOperands)
{
    struct CASE {
        const char* text;
        int single;
    } cases[] = {
        {"", 1},    {"a", 1},   {"a[1]", 1}, {"(a+b)", 1}, {"f(a*b, c-d)", 1}, {"{1,-2}", 1},
        {"a+b", 0}, {"-a", 0},  {"!a", 0},   {"a?b:c", 0}, {"a|b", 0},         {"a^b", 0},
        {"a%b", 0}, {"a&b", 0}, {"a/b", 0},  {"a*b", 0},   {"(a)+(b)", 0},     {"x[1]+1", 0},
    };
    // 1 for a name, an index, a wholly parenthesized text, a call, a brace list, or empty text. 0
    // for any top-level operator or a leading unary sign. "(a)+(b)" gives 0 because its
    // parentheses do not span the whole text.
    for (const CASE& c : cases) EXPECT_EQ(Expr_IsSingleOperand(c.text), c.single) << c.text;
}

class MidiMapRowsTest : public ItemsTest {
protected:
    std::vector<std::string> Rows(const char* object)
    {
        // A throwaway list under root; it is destroyed before Rows returns, so each call starts
        // empty.
        WINDOW* list = Window_Create("LIST", "", root, 10, {}, Window_MakeLayout(0, 0, 400, 300, 0));
        EXPECT_NE(list, nullptr);
        // With no compare callback set, the row order read back is the one MidiMap_AddRows gives.
        ListBox_SetCompareCallback(list, nullptr);
        MidiMap_AddRows(Object_Cast(Find(object)), list);
        std::vector<std::string> out;
        for (LISTROW* r = ListBox_GetFirstRow(list); r; r = ListBox_GetNextRow(r)) {
            std::string row;
            // Cells are joined with '|', giving strings such as "bend|E0|3|Pitch Bend|8192|-|MIDI
            // 0".
            for (LISTCELL* c = static_cast<LISTCELLLIST*>(r)->first; c; c = c->next)
                row += (row.empty() ? "" : "|") + std::string(c->text.text);
            out.push_back(row);
        }
        Window_Destroy(list);
        return out;
    }
};

TEST_F(MidiMapRowsTest, RowsOfExpressionsAndCustomMidiRecords)
{
    Editor_ClearSelection();
    Paste(R"xml(<WINDOW class="Fader" text="P" x="0" y="0" width="10" height="10" midi_target="2">
<VARIABLE name="a={1,2}"/>
<VARIABLE name="b=2"/>
<VARIABLE name="e=1" midi_target="-2" midi_message="0x90,0x90,60,61"/>
<VARIABLE name="p={1,2,3}" midi_target="1" midi_message="0xC0,0xC2,0,0"/>
<VARIABLE name="sx=1" midi_target="0" midi_message="0xF0,0xF0,0,0,1,2,3"/>
<MIDIOUT name="sum" message="0x90" data1="60" data2="a+b" channel="2" target="0"/>
<MIDIOUT name="idx" message="0xB0" data1="7" data2="a[1]" channel="1" target="0"/>
<MIDIOUT name="par" message="0xB0" data1="7" data2="(a)" channel="1" target="0"/>
<MIDIOUT name="const" message="0x90" data1="a" data2="100" channel="1" target="0"/>
<MIDIOUT name="bend" message="0xE0" data1="8192" data2="0" channel="3" target="0"/>
<MIDIOUT name="sysex" message="0xF0" data1="1" data2="2" target="0"/>
</WINDOW>
)xml");
    ASSERT_EQ(LastAlert(), "");
    std::vector<std::string> rows = Rows("P");
    // Each element of an array gives its own row. For sum, data2 "a+b" over a={1,2} gives data1 60
    // and 61 with (a+b)[0] and (a+b)[1]. For p, status bytes 0xC0 to 0xC2 give channels 1 to 3. b
    // has no MIDI target and gives no row.
    std::vector<std::string> expected = {
        "P.e|90|1|Note On|60|e|MIDI 2 (Parent)",
        "P.p|C0|1|Program Change|p|-|MIDI 1",
        "P.p|C0|2|Program Change|p|-|MIDI 1",
        "P.p|C0|3|Program Change|p|-|MIDI 1",
        "1, 2, 3|F0|-|System Exclusive|1, 2, 3|-|MIDI 0",
        // Custom MIDI records in the order their list keeps.
        "bend|E0|3|Pitch Bend|8192|-|MIDI 0",
        "const|90|1|Note On|1|100|MIDI 0",
        "const|90|1|Note On|2|100|MIDI 0",
        "idx|B0|1|Control Change|7|a[1][0]|MIDI 0",
        "par|B0|1|Control Change|7|(a)[0]|MIDI 0",
        "par|B0|1|Control Change|8|(a)[1]|MIDI 0",
        "sum|90|2|Note On|60|(a+b)[0]|MIDI 0",
        "sum|90|2|Note On|61|(a+b)[1]|MIDI 0",
    };
    EXPECT_EQ(rows, expected);
}

} // namespace

namespace {

TEST_F(ItemsTest, SelectingItemsShowsThemInTheMappingPanels)
{
    WINDOW* f = Find("F");
    VARIABLE* v = Var("v");
    // Selecting an expression makes its owner F the editor's selection and shows F's expression
    // page in the inspector.
    Tavik_VariableKind.OnSelect(v, 1);
    ASSERT_EQ(Editor_Document.selectionCount, 1u);
    EXPECT_EQ(Editor_Document.selection[0]->window, f) << "the owner becomes the editor's selection";
    EXPECT_EQ(Mapping_Selection.variable, v);
    EXPECT_EQ(Inspector()->shownObject, Object_Cast(f));
    EXPECT_TRUE(Shown(Inspector()->expressionPage));

    // Selecting a custom MIDI record clears the selected expression; the mapping selection holds
    // one such item at a time.
    Tavik_MidiKind.OnSelect(Midi(), 1);
    EXPECT_EQ(Mapping_Selection.customMidi, Midi());
    EXPECT_EQ(Mapping_Selection.variable, nullptr);
    EXPECT_TRUE(Shown(Inspector()->customMidiPage));

    // A script also clears the custom MIDI record, and the inspector shows no object.
    Tavik_ScriptKind.OnSelect(Script("s0"), 1);
    EXPECT_EQ(Mapping_Selection.script, Script("s0"));
    EXPECT_EQ(Mapping_Selection.customMidi, nullptr);
    EXPECT_EQ(Inspector()->shownObject, nullptr) << "no MIDI target row for a script";
    EXPECT_FALSE(Shown(Inspector()->customMidiPage));
    EXPECT_FALSE(Shown(Inspector()->expressionPage));
    Tavik_ScriptKind.OnDeselect();
    EXPECT_EQ(Mapping_Selection.script, nullptr);

    // Selecting the object shows its first expression, unless one of its own is shown.
    Tavik_ObjectKind.OnSelect(Editor_GetHandle(f), 1);
    EXPECT_EQ(Mapping_Selection.variable, Object_Cast(f)->variables.first);
    Tavik_VariableKind.OnSelect(Var("w"), 1);
    Tavik_ObjectKind.OnSelect(Editor_GetHandle(f), 1);
    EXPECT_EQ(Mapping_Selection.variable, Var("w"));
    Tavik_VariableKind.OnDeselect();
    EXPECT_EQ(Mapping_Selection.variable, nullptr);
}

TEST_F(ItemsTest, BuiltInParametersGiveNoDeleteOrCopyText)
{
    // The built-in parameter x writes neither delete nor copy text. The user expression w and the
    // function f(a) write both.
    struct CASE {
        VARIABLE* v;
        bool written;
    } cases[] = {{Var("x"), false}, {Var("w"), true}, {Var("f(a)"), true}};
    for (const CASE& c : cases) {
        ASSERT_NE(c.v, nullptr);
        dstring redo, undo, copy;
        Tavik_VariableKind.OnDelete(c.v, &redo, &undo);
        Tavik_VariableKind.OnCopy(c.v, &copy);
        EXPECT_EQ(redo.length > 0, c.written) << c.v->name.text;
        EXPECT_EQ(copy.length > 0, c.written) << c.v->name.text;
    }
    dstring redo, undo;
    Tavik_VariableKind.OnDelete(Var("w"), &redo, &undo);
    std::string r = Str(&redo);
    EXPECT_NE(r.find("<DELETE>\n<VARIABLE name=\"w\"/>\n</DELETE>\n"), std::string::npos) << r;
    Editor_CommitAction(&Editor_Document, "Delete", &redo, &undo);
    EXPECT_EQ(Var("w"), nullptr);
    ASSERT_EQ(Editor_Undo(&Editor_Document), 1);
    EXPECT_NE(Var("w"), nullptr);
    // The send flag of a custom MIDI record.
    dstring on, off;
    // With 0, on becomes the redo text and off the undo text. Committing it clears bit 0 of the
    // record's flag.
    Tavik_MidiKind.OnToggleSend(Midi(), 0, &on, &off);
    Editor_CommitAction(&Editor_Document, "Send", &on, &off);
    EXPECT_EQ(Midi()->flag & 1, 0u);
}

} // namespace
