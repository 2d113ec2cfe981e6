// The runtime follows an edit through the product plug-in's commit step:
// only the objects the edit touched are reported, and expressions that name
// pasted, renamed or deleted objects compile as a whole recompile would make
// them, after the edit and after its undo and redo.
#include <map>
#include <string>
#include <vector>

#include "editor/edit_builders.h"
#include "editor/edit_commit.h"
#include "editor/tavik/plugin.h"
#include "host/oswindow.h"
#include "runtime/afterload.h"
#include "runtime/variable.h"
#include "tests/editor/editor_fixture.h"

namespace {

u32 Reported = 0;
void CountVariable(VARIABLE*, void*, long) { Reported++; }

// The product plug-in's commit step on the test's runtime.
class RuntimeStep : public EditorPlugin {
public:
    ENGINE* engine = nullptr;
    u32 OnAction(const char* text) override { return TavikPlugin_CommitToRuntime(engine, text); }
};

class EditRefreshTest : public EditorTest {
protected:
    RuntimeStep step;
    void SetUp() override
    {
        EditorTest::SetUp();
        step.engine = engine;
        EditorPlugin_LinkTail(&Editor_Document.plugins, &step);
        engine->onVariableChanged = CountVariable;
    }
    void TearDown() override
    {
        engine->onVariableChanged = nullptr;
        EditorPlugin_Unlink(&step);
        EditorTest::TearDown();
    }

    static std::string Fader(const std::string& name, const std::string& variables = "")
    {
        return "<WINDOW class=\"Fader\" text=\"" + name + "\" x=\"0\" y=\"0\" width=\"40\" height=\"200\">" +
               variables + "</WINDOW>\n";
    }
    VARIABLE* Variable(const char* object, const char* name)
    {
        OBJECT* o = Object_Cast(Find(object));
        for (VARIABLE* v = o ? o->variables.first : nullptr; v; v = v->next)
            if (std::string(v->name.text) == name) return v;
        return nullptr;
    }
    // Every user expression: its compile state and, when compiled, its value.
    static void Describe(OBJECT* object, void* argument)
    {
        auto* out = static_cast<std::map<std::string, std::string>*>(argument);
        for (VARIABLE* v = object->variables.first; v; v = v->next) {
            if ((v->flags & VARIABLE_BUILTIN) || !v->expression.length) continue;
            std::string state = std::to_string(v->symbol.code.state);
            if (v->symbol.code.state == CODE_COMPILED && v->symbol.valueKind == SYMBOL_FLOATS && v->symbol.count) {
                Variable_Evaluate(v);
                state += " " + std::to_string(static_cast<const float*>(v->symbol.values)[0]);
            }
            std::string path = v->name.text;
            for (SCOPE* s = &object->scope; s; s = Scope_Parent(s)) path = std::string(s->text) + "." + path;
            (*out)[path] = state;
        }
    }
    std::map<std::string, std::string> Expressions()
    {
        std::map<std::string, std::string> out;
        Object_ForEachInTree(engine->rootObject, Describe, &out);
        return out;
    }
    // What the edit left equals what a whole recompile makes of it.
    void ExpectAsWholeRecompile(const char* step)
    {
        SCOPED_TRACE(step);
        std::map<std::string, std::string> after = Expressions();
        Engine_RecompileAll(engine);
        EXPECT_EQ(after, Expressions());
    }
    u32 State(const char* object, const char* name)
    {
        VARIABLE* v = Variable(object, name);
        return v ? v->symbol.code.state : 99;
    }
};

TEST_F(EditRefreshTest, ExpressionsNamingPastedRenamedAndDeletedObjectsFollowEditUndoAndRedo)
{
    // "A" names "B" before it exists; "Watch" names "C" that a rename makes.
    Paste(Fader("A", "<VARIABLE name=\"near=B.k+1\"/>") + Fader("Watch", "<VARIABLE name=\"far=C.k*2\"/>"));
    ASSERT_EQ(LastAlert(), "");
    EXPECT_EQ(State("A", "near"), u32(CODE_ERROR));
    ExpectAsWholeRecompile("before B");

    Paste(Fader("B", "<VARIABLE name=\"k=7\"/>"));
    ASSERT_NE(Find("B"), nullptr);
    EXPECT_EQ(State("A", "near"), u32(CODE_COMPILED)) << "the pasted B is found";
    ExpectAsWholeRecompile("pasted B");

    SelectOnly({Find("B")});
    Editor_RenameSelection("C");
    ASSERT_NE(Find("C"), nullptr);
    EXPECT_EQ(State("A", "near"), u32(CODE_ERROR)) << "B is gone by that name";
    EXPECT_EQ(State("Watch", "far"), u32(CODE_COMPILED)) << "C is there now";
    ExpectAsWholeRecompile("renamed to C");

    ASSERT_EQ(Editor_Undo(&Editor_Document), 1);
    EXPECT_EQ(State("A", "near"), u32(CODE_COMPILED));
    EXPECT_EQ(State("Watch", "far"), u32(CODE_ERROR));
    ExpectAsWholeRecompile("rename undone");
    ASSERT_EQ(Editor_Redo(&Editor_Document), 1);
    EXPECT_EQ(State("Watch", "far"), u32(CODE_COMPILED));
    ExpectAsWholeRecompile("rename redone");
    ASSERT_EQ(Editor_Undo(&Editor_Document), 1);

    SelectOnly({Find("B")});
    Editor_DeleteSelection();
    ASSERT_EQ(Find("B"), nullptr);
    EXPECT_EQ(State("A", "near"), u32(CODE_ERROR)) << "what it named was deleted";
    ExpectAsWholeRecompile("B deleted");

    ASSERT_EQ(Editor_Undo(&Editor_Document), 1);
    ASSERT_NE(Find("B"), nullptr);
    EXPECT_EQ(State("A", "near"), u32(CODE_COMPILED)) << "the restored B is found";
    ExpectAsWholeRecompile("delete undone");

    // The paste of B undone and redone.
    ASSERT_EQ(Editor_Undo(&Editor_Document), 1);
    ASSERT_EQ(Find("B"), nullptr);
    EXPECT_EQ(State("A", "near"), u32(CODE_ERROR));
    ExpectAsWholeRecompile("paste undone");
    ASSERT_EQ(Editor_Redo(&Editor_Document), 1);
    EXPECT_EQ(State("A", "near"), u32(CODE_COMPILED));
    ExpectAsWholeRecompile("paste redone");
}

// A name pasted nearer than the one an expression found takes its place,
// as a whole recompile resolves it.
TEST_F(EditRefreshTest, ANearerNamePastedIntoAContainerIsFoundAsAWholeRecompileFindsIt)
{
    Paste(Fader("K", "<VARIABLE name=\"k=1\"/>") +
          "<WINDOW class=\"Container\" text=\"box\" x=\"300\" y=\"0\" width=\"200\" height=\"200\">" +
          Fader("inner", "<VARIABLE name=\"v=K.k\"/>") + "</WINDOW>\n");
    ASSERT_EQ(LastAlert(), "");
    ExpectAsWholeRecompile("outer K");
    SelectOnly({Find("box")});
    Paste(Fader("K", "<VARIABLE name=\"k=5\"/>"));
    ASSERT_EQ(Window_GetParent(Find("K", Find("box"))), Find("box"));
    ExpectAsWholeRecompile("inner K pasted");
    ASSERT_EQ(Editor_Undo(&Editor_Document), 1);
    ExpectAsWholeRecompile("inner K gone");
}

// A property edit of one object reports that object's records, not every
// record of the project.
TEST_F(EditRefreshTest, APropertyEditReportsOnlyTheEditedObject)
{
    std::string many;
    for (int i = 0; i < 50; i++) many += Fader("f" + std::to_string(i), "<VARIABLE name=\"v=x*2\"/>");
    Paste(many);
    ASSERT_EQ(LastAlert(), "");
    OBJECT* f7 = Object_Cast(Find("f7"));
    ASSERT_NE(f7, nullptr);
    u32 own = 0;
    for (VARIABLE* v = f7->variables.first; v; v = v->next) own++;
    dstring redo(512), undo(512);
    redo.Assign("<WINDOW class=\"VONDINTERFACE\" text=\"Default\">\n<WINDOW class=\"Fader\" text=\"f7\" x=\"90\"/>\n"
                "</WINDOW>\n");
    undo.Assign("<WINDOW class=\"VONDINTERFACE\" text=\"Default\">\n<WINDOW class=\"Fader\" text=\"f7\" x=\"0\"/>\n"
                "</WINDOW>\n");
    Reported = 0;
    Editor_CommitAction(&Editor_Document, "Edit Property", &redo, &undo);
    EXPECT_EQ(f7->rect.x, 90);
    EXPECT_GT(Reported, 0u);
    EXPECT_LE(Reported, 2 * own) << "records of other objects were reported";
    Reported = 0;
    ASSERT_EQ(Editor_Undo(&Editor_Document), 1);
    EXPECT_LE(Reported, 2 * own);
    ExpectAsWholeRecompile("after the property edit");
}

// The shape shown while a plug-in hears of the edit.
class ShapeProbe : public EditorPlugin {
public:
    std::vector<int> shapes;
    u32 OnAction(const char*) override
    {
        shapes.push_back(Mac_Headless.cursorShape);
        return 1;
    }
};

// A large edit shows the busy cursor while it is applied, and the pointer's
// own shape after; a small one leaves the pointer alone.
TEST_F(EditRefreshTest, ALargeEditShowsTheBusyCursorWhileItIsApplied)
{
    Paste(Fader("f"));
    ASSERT_NE(Find("f"), nullptr);
    ShapeProbe probe;
    EditorPlugin_LinkTail(&Editor_Document.plugins, &probe);
    Mac_SetCursorShape(1);
    const std::string move = "<WINDOW class=\"VONDINTERFACE\" text=\"Default\">\n<WINDOW class=\"Fader\" text=\"f\" "
                             "x=\"%X\"/>\n</WINDOW>\n";
    auto moves = [&](int count, int x) {
        std::string text;
        for (int i = 0; i < count; i++) {
            std::string one = move;
            one.replace(one.find("%X"), 2, std::to_string(x));
            text += one;
        }
        return text;
    };
    for (int count : {1, 2000}) {
        SCOPED_TRACE(count);
        dstring redo(1 << 16), undo(256);
        redo.Assign(moves(count, 77).c_str());
        undo.Assign(moves(1, 0).c_str());
        probe.shapes.clear();
        Editor_CommitAction(&Editor_Document, "Move", &redo, &undo);
        ASSERT_EQ(probe.shapes.size(), 1u);
        EXPECT_EQ(probe.shapes[0], count > 1 ? int(CURSOR_SHAPE_BUSY) : 1);
        EXPECT_EQ(Find("f")->rect.x, 77);
        // Undo and redo replay the same texts.
        probe.shapes.clear();
        ASSERT_EQ(Editor_Undo(&Editor_Document), 1);
        ASSERT_EQ(Editor_Redo(&Editor_Document), 1);
        ASSERT_EQ(probe.shapes.size(), 2u);
        EXPECT_EQ(probe.shapes[1], count > 1 ? int(CURSOR_SHAPE_BUSY) : 1);
        EXPECT_NE(Mac_Headless.cursorShape, int(CURSOR_SHAPE_BUSY)) << "the busy cursor stays";
    }
    EditorPlugin_Unlink(&probe);
}

} // namespace
