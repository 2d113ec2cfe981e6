// What the user made is what a reopen gives, in the editor run headless: a
// name typed into the inspector with a leading blank or comma (a tab, which
// the field does not take, through the rename the field ends with), and the
// Monitors of an old project whose font is fitted to their height. Open,
// edit, save, reopen shows the same and saves the same bytes.
#include <string>

#include "controls/text_field.h"
#include "editor/edit_builders.h"
#include "editor/project_file.h"
#include "objects/object_class.h"
#include "runtime/engine.h"
#include "tests/apps/shell_fixture.h"
#include "windows/winsys.h"

namespace {

constexpr long CTRL = 2;
constexpr long RETURN = 13;

std::string ReadAll(const std::string& path)
{
    std::unique_ptr<dstring> text(Editor_ReadTextFile(path.c_str()));
    return text ? std::string(text->text, text->length) : std::string("(unreadable)");
}

bool IsClass(WINDOW* w, const char* klass) { return w && w->klass && std::string(w->klass->text.text) == klass; }

WINDOW* FindClass(const char* klass, WINDOW* under)
{
    for (WINDOW* c = under ? under->first : nullptr; c; c = c->next) {
        if (IsClass(c, klass)) return c;
        if (WINDOW* found = FindClass(klass, c)) return found;
    }
    return nullptr;
}

// The window a row renames: the interface itself or the first of its class.
WINDOW* Renamed(const char* klass)
{
    WINDOW* root = Editor_Document.rootDesign;
    return std::string(klass) == "VONDINTERFACE" ? (root ? root->first : nullptr) : FindClass(klass, root);
}

// The first line where two saved texts differ, or "" when they are the same.
std::string FirstDifference(const std::string& a, const std::string& b)
{
    size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at]) at++;
    if (at == a.size() && at == b.size()) return "";
    size_t line = a.rfind('\n', at);
    line = line == std::string::npos ? 0 : line + 1;
    return "\"" + a.substr(line, a.find('\n', at) - line) + "\" / \"" + b.substr(line, b.find('\n', at) - line) + "\"";
}

// Saves under path and returns the text.
std::string Save(const std::string& path)
{
    Editor_Document.projectPath.Assign(path.c_str());
    EXPECT_EQ(Editor_SaveProject(0), 1);
    return ReadAll(path);
}

const char* kNamedProject =
    "<VDML>\n<PROJECT version=\"5800\" width=\"667\" height=\"331\"/>\n"
    "<WINDOW class=\"VONDINTERFACE\" text=\"Main\" x=\"0\" y=\"0\" width=\"667\" height=\"331\">"
    "<WINDOW class=\"Fader\" text=\"F\" x=\"10\" y=\"10\" width=\"60\" height=\"200\" zoom=\"1\">"
    "</WINDOW><WINDOW class=\"Container\" text=\"C\" x=\"100\" y=\"10\" width=\"200\" "
    "height=\"200\"></WINDOW></WINDOW>\n</VDML>\n";

} // namespace

TEST_F(ShellTest, ARenameReopensAsItWasMade)
{
    struct ROW {
        const char* klass;
        std::string typed;
    };
    std::vector<ROW> rows;
    for (const char* klass : {"VONDINTERFACE", "Fader", "Container"})
        for (const char* typed : {" X", "\tX", ",X", " ,\t X"}) rows.push_back({klass, typed});
    // The selection's name as the user gives it: typed into the inspector's
    // Name field and Return; a name the field cannot take through its rename.
    auto rename = [](const std::string& name) {
        if (name.find('\t') != std::string::npos) {
            Editor_RenameSelection(name.c_str());
            return;
        }
        WINDOW* field = Window_FindById(Editor_Document.mainWindow, FOURCC("text"));
        ASSERT_TRUE(IsClass(field, "TEXTFIELD"));
        Window_SetFocus(field, 0);
        Chord({CTRL}, 'A');
        for (char c : name) Window_DispatchOSEvent(MSG_CHAR, long(u8(c)), 0);
        KeyDown(RETURN);
        KeyUp(RETURN);
    };
    std::string path = folder + "/named.vdml";
    Run({[&] {
        for (const ROW& row : rows) {
            SCOPED_TRACE(std::string(row.klass) + " renamed to \"" + row.typed + "\"");
            Shell_WriteFile(path, kNamedProject);
            ASSERT_EQ(Editor_OpenProject(path.c_str()), 1);
            WINDOW* w = Renamed(row.klass);
            ASSERT_NE(w, nullptr);
            Editor_ClearSelection();
            Editor_Select(w, 1);
            u32 before = UndoCount();
            rename(row.typed);
            ASSERT_EQ(UndoCount(), before + 1) << "the rename was not made";
            std::string made = w->text.text;
            std::string saved = Save(path);
            ASSERT_EQ(Editor_OpenProject(path.c_str()), 1);
            ASSERT_NE(Renamed(row.klass), nullptr);
            EXPECT_EQ(std::string(Renamed(row.klass)->text.text), made);
            EXPECT_EQ(FirstDifference(Save(path), saved), "");
        }
    }});
    for (auto& a : alerts) ADD_FAILURE() << a.title << ": " << a.message;
}

// A project older than the Monitor's own font size: its font is fitted to the
// height when it is read, and a size the font does not have would show, save
// and reopen as another.
TEST_F(ShellTest, AnOldMonitorReopensWithItsFontSize)
{
    std::string path = folder + "/monitors.vdml";
    Shell_WriteFile(path,
                    "<VDML>\n<PROJECT version=\"1500\" width=\"667\" height=\"331\"/>\n"
                    "<WINDOW class=\"VONDINTERFACE\" text=\"Main\" x=\"0\" y=\"0\" width=\"667\" height=\"331\">"
                    "<WINDOW class=\"Monitor\" text=\"m60\" x=\"0\" y=\"0\" width=\"160\" height=\"60\"></WINDOW>"
                    "<WINDOW class=\"Monitor\" text=\"m80\" x=\"0\" y=\"70\" width=\"160\" height=\"80\"></WINDOW>"
                    "<WINDOW class=\"Monitor\" text=\"m40\" x=\"0\" y=\"160\" width=\"160\" height=\"40\"></WINDOW>"
                    "</WINDOW>\n</VDML>\n");
    Run({[&] {
        ASSERT_EQ(Editor_OpenProject(path.c_str()), 1);
        auto sizes = [] {
            std::vector<int> out;
            for (WINDOW* w = Editor_Document.rootDesign->first->first; w; w = w->next)
                out.push_back(ObjectClass_FontSize(w));
            return out;
        };
        std::vector<int> opened = sizes();
        ASSERT_EQ(opened.size(), 3u);
        // Fitted: the taller, the larger.
        EXPECT_GT(opened[1], opened[0]);
        EXPECT_GT(opened[0], opened[2]);
        std::string saved = Save(path);
        ASSERT_EQ(Editor_OpenProject(path.c_str()), 1);
        EXPECT_EQ(sizes(), opened);
        EXPECT_EQ(FirstDifference(Save(path), saved), "");
    }});
    for (auto& a : alerts) ADD_FAILURE() << a.title << ": " << a.message;
}
