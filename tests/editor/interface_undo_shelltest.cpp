// Undo and redo of an edit that adds or takes away an interface give back the
// interface that was shown, on screen and in the saved project: the project
// writes the same bytes as before the edit after Undo, and as after it after
// Redo.
#include <functional>
#include <string>
#include <vector>

#include "editor/edit_builders.h"
#include "editor/project_file.h"
#include "editor/tavik/plugin.h"
#include "host/clipboard.h"
#include "runtime/engine.h"
#include "tests/apps/shell_fixture.h"
#include "windows/winsys.h"

namespace {

constexpr long CTRL = 2;
constexpr long DELETE_KEY = 269;

const char* kTwoInterfaces =
    "<VDML>\n<PROJECT version=\"5800\" width=\"667\" height=\"331\"/>\n"
    "<WINDOW class=\"VONDINTERFACE\" text=\"Main\" x=\"0\" y=\"0\" width=\"667\" height=\"331\" state=\"1\">\n"
    "<WINDOW class=\"Fader\" text=\"F\" x=\"10\" y=\"10\" width=\"60\" height=\"200\"/>\n</WINDOW>\n"
    "<WINDOW class=\"VONDINTERFACE\" text=\"Second\" x=\"0\" y=\"0\" width=\"667\" height=\"331\" state=\"0\">\n"
    "<WINDOW class=\"Fader\" text=\"G\" x=\"10\" y=\"10\" width=\"60\" height=\"200\"/>\n</WINDOW>\n</VDML>\n";

// What the user sees and what a save writes.
struct STATE {
    std::string current;              // the runtime's current interface
    std::vector<std::string> visible; // the interfaces drawn
    std::string saved;
};

void ExpectState(const STATE& got, const STATE& wanted, const char* when)
{
    SCOPED_TRACE(when);
    EXPECT_EQ(got.current, wanted.current);
    EXPECT_EQ(got.visible, wanted.visible);
    EXPECT_EQ(Shell_FirstDifference(got.saved, wanted.saved), "");
}

STATE State()
{
    STATE s;
    WINDOW* current = TavikPlugin_Engine()->currentInterface;
    s.current = Window_IsWindow(current) ? current->text.text : "(none)";
    for (WINDOW* c = Editor_Document.rootDesign->first; c; c = c->next)
        if (Window_IsClass(c, INTERFACE_TAG) && Window_IsVisible(c)) s.visible.push_back(c->text.text);
    dstring text(1 << 16);
    EXPECT_EQ(Editor_WriteProjectText(&text), 1);
    s.saved.assign(text.text, text.length);
    return s;
}

WINDOW* Interface(const char* name)
{
    for (WINDOW* c = Editor_Document.rootDesign->first; c; c = c->next)
        if (Window_IsClass(c, INTERFACE_TAG) && std::string(c->text.text) == name) return c;
    ADD_FAILURE() << "no interface " << name;
    return nullptr;
}

// A click on the interface's row of the project tree: selected and shown.
void ClickRow(const char* name)
{
    WINDOW* w = Interface(name);
    EditorWindowHandle* h = w ? Editor_GetHandle(w) : nullptr;
    ASSERT_TRUE(h && h->kind);
    h->kind->OnSelect(h, 1);
}

// Selected through the editor's selection alone: the shown interface stays.
void Select(const char* name)
{
    if (WINDOW* w = Interface(name)) Editor_Select(w, 1);
}

} // namespace

TEST_F(ShellTest, UndoAndRedoOfAnInterfaceEditShowTheInterfaceShownBeforeAndAfter)
{
    auto command = [](u32 id) { Window_SendMessage(Editor_Document.mainWindow, MSG_COMMAND, long(id), 0, 0); };
    auto paste = [](const char* name) {
        std::string text = "<WINDOW class=\"VONDINTERFACE\" text=\"" + std::string(name) + "\"></WINDOW>";
        Mac_SetClipboardText(text.c_str(), int(text.size()));
        Chord({CTRL}, 'V');
    };
    struct ROW {
        const char* what;
        std::function<void()> setup; // before the edit measured
        std::function<void()> edit;
    };
    const ROW rows[] = {
        {"paste A, then paste Z", [&] { paste("A"); }, [&] { paste("Z"); }},
        {"paste P", [] {}, [&] { paste("P"); }},
        {"delete the hidden interface", [] { Select("Second"); }, [] { Chord({}, DELETE_KEY); }},
        {"delete the shown interface", [] { ClickRow("Second"); }, [] { Chord({}, DELETE_KEY); }},
        {"cut the hidden interface", [] { Select("Second"); }, [] { Chord({CTRL}, 'X'); }},
        {"cut the shown interface", [] { ClickRow("Main"); }, [] { Chord({CTRL}, 'X'); }},
        {"duplicate the shown interface", [] { ClickRow("Main"); }, [&] { command(FOURCC("dupl")); }},
        {"duplicate the hidden interface", [] { Select("Second"); }, [&] { command(FOURCC("dupl")); }},
    };
    std::string path = folder + "/two.vdml";
    Run({[&] {
        for (const ROW& row : rows) {
            SCOPED_TRACE(row.what);
            Shell_WriteFile(path, kTwoInterfaces);
            // The last row's edits are not to be saved.
            Undo_Clear(&Editor_Document.history, 0);
            ASSERT_EQ(Editor_OpenProject(path.c_str()), 1);
            row.setup();
            STATE before = State();
            u32 entries = UndoCount();
            row.edit();
            ASSERT_EQ(UndoCount(), entries + 1) << "the edit was not made";
            STATE after = State();
            ASSERT_NE(after.saved, before.saved);
            Chord({CTRL}, 'Z');
            ExpectState(State(), before, "after Undo");
            Chord({CTRL}, 'Y');
            ExpectState(State(), after, "after Redo");
            Chord({CTRL}, 'Z');
            ExpectState(State(), before, "after Undo again");
        }
        // An Undo that shows nothing else leaves the interface the user chose
        // after the edit.
        Undo_Clear(&Editor_Document.history, 0);
        ASSERT_EQ(Editor_OpenProject(path.c_str()), 1);
        ASSERT_NE(PasteFader("H", 100, 10), nullptr);
        ClickRow("Second");
        Chord({CTRL}, 'Z');
        EXPECT_EQ(FindText("H", Editor_Document.rootDesign), nullptr);
        EXPECT_EQ(State().current, "Second");
    }});
    for (auto& a : alerts) ADD_FAILURE() << a.title << ": " << a.message;
}
