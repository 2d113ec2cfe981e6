// The script panel: what it shows for each selection, expression colours and
// commits, script token colours, "Edit Script" commits, per-script histories,
// and records deleted under it.
#include <string>

#include "controls/text_control.h"
#include "runtime/engine.h"
#include "runtime/variable.h"
#include "editor/inspector/inspector.h"
#include "tests/editor/script_panel_fixture.h"

namespace {

const char* const MidiFader = R"X(<WINDOW class="Fader" text="G" x="400" y="20" width="40" height="100">
<SCRIPT name="g()" trigger_type="3"/>
</WINDOW>)X";

// A null window counts as hidden, so the loops below can pass controls the panel has not built
// without dereferencing null.
bool Visible(WINDOW* w) { return w && (w->flags & WINDOW_VISIBLE); }

} // namespace

TEST_F(ScriptPanelTest, ShowsNoSelectionForNothingAndForInternalExpressions)
{
    // This expression lacks VARIABLE_RUNTIME; the panel must treat it exactly like no selection,
    // so null and this variable go through the same checks.
    VARIABLE* internal = Var("value");
    ASSERT_NE(internal, nullptr);
    ASSERT_FALSE(internal->flags & VARIABLE_RUNTIME);
    for (VARIABLE* shown : {static_cast<VARIABLE*>(nullptr), internal}) {
        SelectExpression(shown);
        MultilineScriptInspectorWindow* p = Panel();
        EXPECT_TRUE(Visible(p->noSelection));
        EXPECT_FALSE(Enabled(p->noSelection));
        // Only the 0xF0 bits of the label's flags are compared, and all four must be set; the
        // other flag bits may take any value.
        EXPECT_EQ(p->noSelection->flags & 0xF0, 0xF0u);
        // The execution-mode combo is cast so that all five controls fit in one initializer list;
        // each of them must be hidden.
        for (WINDOW* w :
             {p->prototype, p->expressionField, static_cast<WINDOW*>(p->executionMode), p->separator, p->codeEditor})
            EXPECT_FALSE(Visible(w));
    }
}

TEST_F(ScriptPanelTest, ExpressionLabelColoursAndCommits)
{
    VARIABLE* v = Var("v");
    SelectExpression(v);
    MultilineScriptInspectorWindow* p = Panel();
    dstring label;
    EXPECT_EQ(Str(Window_GetText(p->prototype, &label)), "v=");
    EXPECT_TRUE(Visible(p->expressionField));
    EXPECT_FALSE(Visible(p->codeEditor));
    EXPECT_EQ(FieldText(p->expressionField), "1");
    struct {
        const char* typed;
        u32 color;
    } cases[] = {{"1+", 0x7F2C2C}, {"1", 0}, {"x*2", 0x18187E}};
    for (auto& c : cases) {
        TextField_SetText(p->expressionField, c.typed);
        Window_SendMessage(Window_GetParent(p->expressionField), MSG_TEXT_CHANGED, long(p->expressionField->id),
                           long(c.typed), 0);
        EXPECT_EQ(p->expressionField->style & 0xFFFFFF, c.color) << c.typed;
    }
    EXPECT_EQ(UndoCount(), 0u) << "nothing is written while typing";
    // "1" is the text the field showed on load, so it equals the stored expression and no entry is
    // made.
    EndEdit(p->expressionField, "1");
    EXPECT_EQ(UndoCount(), 0u) << "an equal commit makes no action";
    // The stored result starts with x and holds no tab, so the commit trims the leading blanks and
    // removes the tabs before writing.
    EndEdit(p->expressionField, "  \tx\t+ 2");
    EXPECT_EQ(UndoCount(), 1u);
    EXPECT_EQ(LastLabel(), "Edit Expression");
    std::string stored = Var("v")->expression.text;
    EXPECT_EQ(stored.find('\t'), std::string::npos);
    EXPECT_EQ(stored[0], 'x');
}

TEST_F(ScriptPanelTest, FunctionBodiesCompileWithTheirArgumentsAndStayFunctions)
{
    VARIABLE* f = Var("f(a)");
    ASSERT_NE(f, nullptr);
    SelectExpression(f);
    MultilineScriptInspectorWindow* p = Panel();
    dstring label;
    EXPECT_EQ(Str(Window_GetText(p->prototype, &label)), "f(a)=");
    // The body uses its own argument a, so the field may only avoid the broken colour if a is
    // known while it compiles.
    TextField_SetText(p->expressionField, "a*2");
    Window_SendMessage(Window_GetParent(p->expressionField), MSG_TEXT_CHANGED, long(p->expressionField->id),
                       long("a*2"), 0);
    EXPECT_NE(p->expressionField->style & 0xFFFFFF, 0x7F2C2Cu) << "the argument a is known to the body";
    EndEdit(p->expressionField, "a*2");
    ASSERT_EQ(LastLabel(), "Edit Expression");
    // The record is fetched again after the commit; rfind at position 0 returning 0 means the tag
    // still starts with <FUNCTION.
    f = Var("f(a)");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(Tag(f).rfind("<FUNCTION", 0), 0u) << Tag(f);
    EXPECT_EQ(std::string(f->expression.text), "a*2");
}

TEST_F(ScriptPanelTest, ShowsAScriptWithItsPrototypeRowAndColouredText)
{
    SCRIPT* s = Script("manual()");
    SelectScript(s);
    MultilineScriptInspectorWindow* p = Panel();
    EXPECT_FALSE(Visible(p->noSelection));
    EXPECT_FALSE(Visible(p->expressionField));
    for (WINDOW* w : {p->prototype, static_cast<WINDOW*>(p->executionMode), p->separator, p->codeEditor})
        EXPECT_TRUE(Visible(w));
    dstring label;
    EXPECT_EQ(Str(Window_GetText(p->prototype, &label)), "manual()");
    // This stored text is the baseline that the commit, undo and refusal tests compare against.
    EXPECT_EQ(std::string(CodeEditor_GetText(Editor())), "decl a; a = 1;");
    // Coloured as soon as it is loaded: "decl" is a keyword.
    EXPECT_EQ(ColorAt(0), 0x7F5027u);
}

TEST_F(ScriptPanelTest, TokenColoursAndBrokenScripts)
{
    SelectScript(Script("manual()"));
    // Each case looks up the first occurrence of its token: "n;" matches at index 5 and 6, and "="
    // matches the one in "n = 12". Identifiers, ';' and '=' share one colour.
    const char* text = "decl n; n = 12; // note\nif (n) { n = 's'; }";
    TypeInEditor(text);
    std::string t = text;
    struct {
        const char* token;
        u32 color;
    } cases[] = {{"decl", 0x7F5027}, {"n;", 0x646464},  {"12", 0x1D5064}, {"// note", 0x3D4349},
                 {"if", 0x7F5027},   {"'s'", 0x773A54}, {"=", 0x646464}};
    for (auto& c : cases) {
        size_t at = t.find(c.token);
        ASSERT_NE(at, std::string::npos);
        // Spaces inside a token are skipped, so "// note" checks six of its seven characters.
        for (size_t i = 0; i < std::string(c.token).size(); i++)
            if (c.token[i] != ' ') EXPECT_EQ(ColorAt(u32(at + i)), c.color) << c.token << " +" << i;
    }
    // Typing only recolours; no undo entry comes from it.
    EXPECT_EQ(UndoCount(), 0u);
    // "decl n = ;" does not parse, so all ten of its characters take the single broken colour
    // instead of per-token colours.
    const char* broken = "decl n = ;";
    TypeInEditor(broken);
    for (u32 i = 0; broken[i]; i++) EXPECT_EQ(ColorAt(i), 0x7F2C2Cu) << i;
}

TEST_F(ScriptPanelTest, LeavingTheEditorCommitsOnlyChangedText)
{
    SCRIPT* s = Script("manual()");
    SelectScript(s);
    LeaveEditor("decl a; a = 1;");
    EXPECT_EQ(UndoCount(), 0u);
    LeaveEditor("decl a; a = 2;");
    EXPECT_EQ(UndoCount(), 1u);
    EXPECT_EQ(LastLabel(), "Edit Script");
    EXPECT_EQ(std::string(Script("manual()")->source.text), "decl a; a = 2;");
    // Undo must revert both the record and the editor; otherwise the editor would keep "a = 2"
    // over the restored record.
    ASSERT_EQ(Editor_Undo(&Editor_Document), 1);
    EXPECT_EQ(std::string(Script("manual()")->source.text), "decl a; a = 1;");
    EXPECT_EQ(std::string(CodeEditor_GetText(Editor())), "decl a; a = 1;") << "the panel shows the stored text again";
}

TEST_F(ScriptPanelTest, ALongScriptIsRefusedAndKept)
{
    SelectScript(Script("manual()"));
    // A length of 4095 is accepted and 4096 refused. Both strings start with "decl" and are padded
    // with spaces, so only the length differs.
    std::string fits(4095, ' '), tooLong(4096, ' ');
    fits.replace(0, 4, "decl");
    tooLong.replace(0, 4, "decl");
    LeaveEditor(tooLong.c_str());
    EXPECT_EQ(UndoCount(), 0u);
    EXPECT_EQ(std::string(CodeEditor_GetText(Editor())), tooLong) << "the typed text stays";
    EXPECT_TRUE(Inspector_IsRefused(Editor()));
    EXPECT_EQ(std::string(Script("manual()")->source.text), "decl a; a = 1;");
    LeaveEditor(fits.c_str());
    EXPECT_EQ(UndoCount(), 1u);
    EXPECT_EQ(Script("manual()")->source.length, 4095u);
}

TEST_F(ScriptPanelTest, EachScriptKeepsItsOwnTextHistory)
{
    SCRIPT* a = Script("manual()");
    SCRIPT* b = Script("midi1()");
    // The panel keeps one editor and swaps its undo manager per script. Each manager's id equals
    // its script's serial, so returning to a finds history A again.
    auto* t = static_cast<TextEditorWindowBase*>(Editor());
    SelectScript(a);
    zv::UndoManager* historyA = t->editor.undoManager();
    SelectScript(b);
    zv::UndoManager* historyB = t->editor.undoManager();
    EXPECT_NE(historyA, historyB);
    EXPECT_EQ(historyB->id, b->serial);
    SelectScript(a);
    EXPECT_EQ(t->editor.undoManager(), historyA);
    EXPECT_EQ(historyA->id, a->serial);
}

TEST_F(ScriptPanelTest, ARecordDeletedUnderThePanelCommitsNothing)
{
    // Pass false undoes the latest action, so leaving the editor must then write nothing (count
    // before-1). Pass true deletes s directly and commits the page field. Both passes must end
    // with no selection and no page.
    for (bool page : {false, true}) {
        Paste(MidiFader);
        SCRIPT* s = Script("g()", "G");
        ASSERT_NE(s, nullptr);
        SelectScript(s);
        ASSERT_NE(Page(), nullptr);
        // The pasted script's trigger gives it a settings page that holds the MIDI max value
        // field.
        WINDOW* field = PageControl(SCRIPT_PANEL_ID_MIDI_MAX_VALUE);
        u32 before = UndoCount();
        if (page) {
            // Deleted without the panel hearing of it: the page's commit finds no script.
            OBJECT* g = Object_Cast(Find("G"));
            delete s;
            ASSERT_EQ(g->scripts.first, nullptr);
            EndEdit(field, "5");
        } else {
            ASSERT_EQ(Editor_Undo(&Editor_Document), 1);
            TypeInEditor("decl z = 3;");
            LeaveEditor("decl z = 3;");
        }
        EXPECT_EQ(UndoCount(), before - (page ? 0 : 1));
        ScriptPanel_Refresh();
        EXPECT_TRUE(Visible(Panel()->noSelection));
        EXPECT_EQ(Page(), nullptr);
        // The selection is reset so that the next pass starts from a clear state.
        Mapping_Selection = MAPPING_SELECTION{};
    }
}
