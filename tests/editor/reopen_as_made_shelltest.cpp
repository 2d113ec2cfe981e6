// What the user made is what a reopen gives, in the editor run headless: a
// name typed into the inspector with a leading blank or comma (a tab, which
// the field does not take, through the rename the field ends with), names an
// object, tab, interface or resource was given to be free of another's, and
// the Monitors of an old project whose font is fitted to their height. Open,
// edit, save, reopen shows the same and saves the same bytes; and what was
// saved opens again (a text holding "<WINDOW", interfaces stacked), while a
// newer header is refused when it is opened.
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "controls/text_field.h"
#include "controls/tree.h"
#include "editor/edit_builders.h"
#include "editor/project_file.h"
#include "host/clipboard.h"
#include "objects/object_class.h"
#include "runtime/engine.h"
#include "runtime/object.h"
#include "runtime/project_resource.h"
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

// A project of one interface holding Faders of these names.
std::string FaderProject(std::initializer_list<const char*> names)
{
    std::string text = "<VDML>\n<PROJECT version=\"5800\" width=\"667\" height=\"331\"/>\n"
                       "<WINDOW class=\"VONDINTERFACE\" text=\"Main\" x=\"0\" y=\"0\" width=\"667\" "
                       "height=\"331\">\n";
    int x = 0;
    for (const char* name : names) {
        text += "<WINDOW class=\"Fader\" text=\"" + std::string(name) + "\" x=\"" + std::to_string(x) +
                "\" y=\"0\" width=\"60\" height=\"200\"/>\n";
        x += 70;
    }
    return text + "</WINDOW>\n</VDML>\n";
}

// The objects of the shown interface: each name and the OSC address of its
// first parameter, in order.
std::vector<std::string> ObjectNames()
{
    std::vector<std::string> out;
    WINDOW* main = Editor_Document.rootDesign ? Editor_Document.rootDesign->first : nullptr;
    for (WINDOW* w = main ? main->first : nullptr; w; w = w->next)
        if (OBJECT* o = Object_Cast(w)) {
            VARIABLE* first = o->variables.first;
            out.push_back(std::string(o->scope.text ? o->scope.text : "") + " " +
                          (first && first->oscAddress.text ? first->oscAddress.text : ""));
        }
    return out;
}

// Each tab of the project, depth first, with the names of the objects on it:
// "name: object ...".
void AddTabNames(WINDOW* under, std::vector<std::string>* out)
{
    for (WINDOW* c = under ? under->first : nullptr; c; c = c->next) {
        if (IsClass(c, "Tab")) {
            std::string line = std::string(c->text.text ? c->text.text : "") + ":";
            for (WINDOW* w = c->first; w; w = w->next)
                if (OBJECT* o = Object_Cast(w)) line += " " + std::string(o->scope.text ? o->scope.text : "");
            out->push_back(line);
        }
        AddTabNames(c, out);
    }
}

std::vector<std::string> TabNames()
{
    std::vector<std::string> out;
    AddTabNames(Editor_Document.rootDesign, &out);
    return out;
}

std::vector<std::string> InterfaceNames()
{
    std::vector<std::string> out;
    for (WINDOW* w = Editor_Document.rootDesign ? Editor_Document.rootDesign->first : nullptr; w; w = w->next)
        out.push_back(w->text.text ? w->text.text : "");
    return out;
}

std::vector<std::string> ResourceNames()
{
    std::vector<std::string> out;
    WINDOW* main = Editor_Document.rootDesign ? Editor_Document.rootDesign->first : nullptr;
    ENGINE* engine = main ? Object_FindEngine(main) : nullptr;
    for (ProjectResource* r = engine ? ProjectResource_First(&engine->resourceSource) : nullptr; r; r = r->next)
        out.push_back(r->name.text ? r->name.text : "");
    return out;
}

// The fixture's keys, for the helpers below.
struct KEYS : ShellTest {
    using ShellTest::Chord;
    using ShellTest::KeyDown;
    using ShellTest::KeyUp;
};

// The selection's name typed into the inspector's Name field, then Return.
void TypeIntoNameField(const std::string& name)
{
    WINDOW* field = Window_FindById(Editor_Document.mainWindow, FOURCC("text"));
    ASSERT_TRUE(IsClass(field, "TEXTFIELD"));
    Window_SetFocus(field, 0);
    KEYS::Chord({CTRL}, 'A');
    for (char c : name) Window_DispatchOSEvent(MSG_CHAR, long(u8(c)), 0);
    KEYS::KeyDown(RETURN);
    KEYS::KeyUp(RETURN);
}

// Opens the project under path and makes the edit: the names are those
// expected, and so they are after a save and a reopen, which saves the same
// bytes again.
void ExpectReopensAsMade(const std::string& path, const std::string& project, const std::function<void()>& edit,
                         std::vector<std::string> (*names)(), const std::vector<std::string>& expected)
{
    Shell_WriteFile(path, project);
    ASSERT_EQ(Editor_OpenProject(path.c_str()), 1);
    edit();
    EXPECT_EQ(names(), expected);
    std::string saved = Save(path);
    ASSERT_EQ(Editor_OpenProject(path.c_str()), 1);
    EXPECT_EQ(names(), expected);
    EXPECT_EQ(Shell_FirstDifference(Save(path), saved), "");
}

} // namespace

// An object whose name keeps no letter or digit, or whose number suffix runs
// past 32 bits, is given a free name the project's reader keeps: the names,
// and with them the OSC addresses, are the same after save and reopen.
TEST_F(ShellTest, ANameMadeFreeReopensAsItWasMade)
{
    auto paste = [](const std::string& text) {
        Mac_SetClipboardText(text.c_str(), int(text.size()));
        Chord({CTRL}, 'V');
    };
    auto duplicate = [](const char* name) {
        WINDOW* w = FindText(name, Editor_Document.rootDesign);
        ASSERT_NE(w, nullptr) << name;
        Editor_Select(w, 1);
        Window_SendMessage(Editor_Document.mainWindow, MSG_COMMAND, long(FOURCC("dupl")), 0, 0);
    };
    const std::string eacute = "\xC3\xA9\xC3\xA8";
    const std::string fader = "<WINDOW class=\"Fader\" text=\"" + eacute + "\" width=\"60\" height=\"200\"/>";
    const std::string nines67 = "C" + std::string(66, '9'), next67 = "C1" + std::string(65, '0');
    struct ROW {
        const char* what;
        std::string project;
        std::function<void()> edit;
        std::vector<std::string> names; // name and first OSC address of each object
    };
    const ROW rows[] = {
        {"opened", FaderProject({"!", "?"}), [] {}, {" //x", "_2 /_2/x"}},
        {"a Text pasted twice beside _2",
         FaderProject({"_2"}),
         [&] {
             paste("<WINDOW class=\"Text\"/>");
             paste("<WINDOW class=\"Text\"/>");
         },
         {"_2 /_2/x", " //light", "_3 /_3/light"}},
        {"pasted twice",
         FaderProject({"F"}),
         [&] {
             paste(fader);
             paste(fader);
         },
         {"F /F/x", " //x", "_2 /_2/x"}},
        {"duplicated", FaderProject({"\xC3\xA9\xC3\xA8"}), [&] { duplicate(""); }, {" //x", "_2 /_2/x"}},
        {"past a signed 32-bit suffix",
         FaderProject({"A2147483647", "A2147483648"}),
         [&] { duplicate("A2147483647"); },
         {"A2147483647 /A2147483647/x", "A2147483648 /A2147483648/x", "A2147483649 /A2147483649/x"}},
        {"past an unsigned 32-bit suffix",
         FaderProject({"A4294967295"}),
         [&] { duplicate("A4294967295"); },
         {"A4294967295 /A4294967295/x", "A4294967296 /A4294967296/x"}},
        // The number outgrows the 67 characters a name keeps: the stem gives
        // way, not the letter.
        {"at the length a name keeps",
         FaderProject({nines67.c_str()}),
         [&] { duplicate(nines67.c_str()); },
         {nines67 + " /" + nines67 + "/x", next67 + " /" + next67 + "/x"}},
    };
    std::string path = folder + "/names.vdml";
    Run({[&] {
        for (const ROW& row : rows) {
            SCOPED_TRACE(row.what);
            ExpectReopensAsMade(path, row.project, row.edit, ObjectNames, row.names);
        }
    }});
    for (auto& a : alerts) ADD_FAILURE() << a.title << ": " << a.message;
}

// Tabs, interfaces and resources given a free name keep it on reopen: within
// the length their reader keeps, with their first letter, and a pasted tab
// without a name is given one that an edit inside it can name.
TEST_F(ShellTest, ATabInterfaceOrResourceNameMadeFreeReopensAsItWasMade)
{
    auto paste = [](const std::string& text) {
        Mac_SetClipboardText(text.c_str(), int(text.size()));
        Chord({CTRL}, 'V');
    };
    auto container = [](const std::string& tab) {
        return "<WINDOW class=\"Container\" text=\"K\" x=\"0\" y=\"0\" width=\"200\" height=\"200\" meta=\"1\">"
               "<WINDOW class=\"Tab\" text=\"" +
               tab + "\"/><WINDOW class=\"Tab\" text=\"" + tab + "\"/></WINDOW>";
    };
    const std::string tab63 = "T " + std::string(61, '9'), tabNext = "T1" + std::string(61, '0');
    const std::string face255 = "I" + std::string(254, '9'), faceNext = "I1" + std::string(253, '0');
    const std::string res63 = "R" + std::string(62, '9'), resNext = "R1" + std::string(61, '0');
    const std::string faces = "<VDML>\n<PROJECT version=\"5800\" width=\"667\" height=\"331\"/>\n"
                              "<WINDOW class=\"VONDINTERFACE\" text=\"" +
                              face255 + "\" x=\"0\" y=\"0\" width=\"667\" height=\"331\"/>\n</VDML>\n";
    const std::string nameless = "<VDML>\n<PROJECT version=\"5800\" width=\"667\" height=\"331\"/>\n"
                                 "<WINDOW class=\"VONDINTERFACE\" text=\"Main\" x=\"0\" y=\"0\" width=\"667\" "
                                 "height=\"331\">\n" +
                                 container("") + "\n</WINDOW>\n</VDML>\n";
    struct ROW {
        const char* what;
        std::string project;
        std::function<void()> edit;
        std::vector<std::string> (*names)();
        std::vector<std::string> expected;
    };
    const ROW rows[] = {
        // A file may keep a tab without a name; the next one is "2", which
        // reads back as it is.
        {"opened with nameless tabs", nameless, [] {}, TabNames, {":", "2:"}},
        {"tabs at the length a tab name keeps",
         FaderProject({}),
         [&] { paste(container(tab63)); },
         TabNames,
         {tab63 + ":", tabNext + ":"}},
        {"nameless tabs, then a Fader pasted into the first and renamed",
         FaderProject({}),
         [&] {
             paste(container(""));
             WINDOW* tab = FindClass("Tab", Editor_Document.rootDesign);
             ASSERT_NE(tab, nullptr);
             Editor_ClearSelection();
             Editor_Select(tab, 1);
             paste("<WINDOW class=\"Fader\" text=\"G\" width=\"60\" height=\"100\"/>");
             WINDOW* fader = FindText("G", tab);
             ASSERT_NE(fader, nullptr) << "the paste into the tab was not made";
             Editor_ClearSelection();
             Editor_Select(fader, 1);
             Editor_RenameSelection("H");
         },
         TabNames,
         {"2: H", "3:"}},
        {"an interface duplicated at the length its name keeps",
         faces,
         [&] {
             WINDOW* face = FindText(face255.c_str(), Editor_Document.rootDesign);
             ASSERT_NE(face, nullptr);
             Editor_ClearSelection();
             Editor_Select(face, 1);
             Window_SendMessage(Editor_Document.mainWindow, MSG_COMMAND, long(FOURCC("dupl")), 0, 0);
         },
         InterfaceNames,
         {faceNext, face255}},
        {"a resource pasted twice at the length its name keeps",
         FaderProject({}),
         [&] {
             // Nothing selected: the project takes them.
             Editor_ClearSelection();
             paste("<RESOURCE name=\"" + res63 + "\"/>");
             paste("<RESOURCE name=\"" + res63 + "\"/>");
         },
         ResourceNames,
         {res63, resNext}},
    };
    std::string path = folder + "/names.vdml";
    Run({[&] {
        for (const ROW& row : rows) {
            SCOPED_TRACE(row.what);
            ExpectReopensAsMade(path, row.project, row.edit, row.names, row.expected);
        }
    }});
    for (auto& a : alerts) ADD_FAILURE() << a.title << ": " << a.message;
}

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
        TypeIntoNameField(name);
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
            EXPECT_EQ(Shell_FirstDifference(Save(path), saved), "");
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
        EXPECT_EQ(Shell_FirstDifference(Save(path), saved), "");
    }});
    for (auto& a : alerts) ADD_FAILURE() << a.title << ": " << a.message;
}

namespace {

// xmllint's verdict on a saved file: "" when it is well-formed.
std::string XmllintErrors(const std::string& path)
{
    std::string command = "xmllint --noout '" + path + "' 2>&1";
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[512];
        while (fgets(buffer, sizeof buffer, p)) out += buffer;
        if (pclose(p) != 0 && out.empty()) out = "xmllint failed";
    } else {
        out = "xmllint did not run";
    }
    return out;
}

// Interfaces in the order the project holds them.
std::string InterfaceOrder()
{
    std::string out;
    for (WINDOW* w = Editor_Document.rootDesign ? Editor_Document.rootDesign->first : nullptr; w; w = w->next)
        out += std::string(out.empty() ? "" : ",") + w->text.text;
    return out;
}

// The objects of an interface in their stacking order.
std::string ObjectOrder(WINDOW* page)
{
    std::string out;
    for (WINDOW* w = page ? page->first : nullptr; w; w = w->next)
        out += std::string(out.empty() ? "" : ",") + w->text.text;
    return out;
}

// A click on the window's item in the project panel.
void ClickInProjectPanel(WINDOW* w)
{
    EditorWindowHandle* h = w ? Editor_GetHandle(w) : nullptr;
    ASSERT_TRUE(h && h->treeItem) << "no item in the project panel";
    TreeView_Select(TreeView_Cast(Editor_Document.projectTree), static_cast<TREEITEM*>(h->treeItem), true, true);
}

const char* kTwoInterfaces =
    "<VDML>\n<PROJECT version=\"5800\" width=\"667\" height=\"331\"/>\n"
    "<WINDOW class=\"VONDINTERFACE\" text=\"Main\" x=\"0\" y=\"0\" width=\"667\" height=\"331\">"
    "<WINDOW class=\"Fader\" text=\"F\" x=\"10\" y=\"10\" width=\"60\" height=\"200\"></WINDOW>"
    "<WINDOW class=\"Fader\" text=\"G\" x=\"100\" y=\"10\" width=\"60\" height=\"200\"></WINDOW></WINDOW>\n"
    "<WINDOW class=\"VONDINTERFACE\" text=\"Second\" x=\"0\" y=\"0\" width=\"667\" height=\"331\"></WINDOW>\n"
    "</VDML>\n";

} // namespace

// What the editor saved opens again as it was saved: a text that holds
// "<WINDOW" does not look like a window that was not made, a newer header
// that the reader sees is refused when opened (not after a save), and the
// stacking commands leave the interfaces in the order the reader gives them.
// A file whose windows were not all made is still refused.
TEST_F(ShellTest, WhatWasSavedOpensAgain)
{
    const std::string path = folder + "/again.vdml";
    auto refusal = [&](const char* reason) { return "Unable to open file '" + path + "': " + reason; };
    const std::string newer = refusal("Project schema version 5801 is newer than supported version 5800");
    auto command = [](u32 id) { Window_SendMessage(Editor_Document.mainWindow, MSG_COMMAND, long(id), 0, 0); };
    // Stacks with the interface selected in the project panel, or with the
    // object named then selected on the canvas (shift-click).
    auto stack = [&](const char* interfaceName, const char* object, u32 id) {
        return [=] {
            ClickInProjectPanel(FindText(interfaceName, Editor_Document.rootDesign));
            if (object) Editor_Select(FindText(object, Editor_Document.rootDesign), 0);
            command(id);
        };
    };
    struct ROW {
        const char* what;
        std::string project;
        std::function<void()> edit;
        std::string refused; // the alert that refuses the file, or "" when it opens
        u32 undos;           // entries the edit made
        std::string shown;   // interfaces, then Main's objects, after the edit and after the reopen
        bool wellFormed;     // xmllint takes the saved file (the dialect keeps '<' in values as it is)
    };
    const ROW rows[] = {
        {"an interface named with <WINDOW", kNamedProject,
         [&] {
             Editor_Select(Editor_Document.rootDesign->first, 1);
             TypeIntoNameField("x<WINDOW y");
         },
         "", 1, "x<WINDOW y F,C", false},
        {"a Text whose content holds <WINDOW",
         "<VDML>\n<PROJECT version=\"5800\" width=\"667\" height=\"331\"/>\n"
         "<WINDOW class=\"VONDINTERFACE\" text=\"Main\" x=\"0\" y=\"0\" width=\"667\" height=\"331\">"
         "<WINDOW class=\"Text\" text=\"T\" x=\"10\" y=\"10\" width=\"100\" height=\"30\" content=\"see <WINDOW x\">"
         "</WINDOW></WINDOW>\n</VDML>\n",
         [] {}, "", 0, "Main T", false},
        {"an old project whose value ends in a backslash",
         "<VDML>\n<PROJECT version=\"5000\" width=\"667\" height=\"331\"/>\n"
         "<WINDOW class=\"VONDINTERFACE\" text=\"Main\" x=\"0\" y=\"0\" width=\"667\" height=\"331\">"
         "<WINDOW class=\"Text\" text=\"T\" x=\"10\" y=\"10\" width=\"100\" height=\"30\" content=\"C:\\\">"
         "</WINDOW></WINDOW>\n</VDML>\n",
         [] {}, "", 0, "Main T", true},
        {"a newer header behind an odd quote", "<VDML>\n<PROJECT version=\"5801\" a=\"x\"b\"/>\n</VDML>\n", [] {},
         newer, 0, "", false},
        {"a newer second header", "<VDML>\n<PROJECT version=\"5800\"/>\n<PROJECT version=\"5801\"/>\n</VDML>\n", [] {},
         newer, 0, "", false},
        {"a newer header with a quoted name", "<VDML>\n<\"PROJECT\" version=\"5801\"/>\n</VDML>\n", [] {}, newer, 0, "",
         false},
        {"Main brought to front", kTwoInterfaces, stack("Main", nullptr, FOURCC("fron")), "", 0, "Main,Second F,G",
         true},
        {"Main brought up", kTwoInterfaces, stack("Main", nullptr, FOURCC("up  ")), "", 0, "Main,Second F,G", true},
        {"Second sent to back", kTwoInterfaces, stack("Second", nullptr, FOURCC("back")), "", 0, "Main,Second F,G",
         true},
        {"Second brought down", kTwoInterfaces, stack("Second", nullptr, FOURCC("down")), "", 0, "Main,Second F,G",
         true},
        // Objects stack as before (a selection never mixes them with
        // interfaces: selecting a window of another parent replaces it).
        {"G sent to back", kTwoInterfaces, stack("Second", "G", FOURCC("back")), "", 1, "Main,Second G,F", true},
        {"a window of an unknown class",
         "<VDML>\n<PROJECT version=\"5800\"/>\n<WINDOW class=\"VONDINTERFACE\" text=\"Main\">"
         "<WINDOW class=\"NoSuchClass\" text=\"N\"/></WINDOW>\n</VDML>\n",
         [] {}, refusal("Not every window of the file could be made"), 0, "", false},
    };
    // The interfaces, then the objects of the one that holds any.
    auto shown = [] {
        WINDOW* page = Editor_Document.rootDesign->first;
        while (page && !page->first) page = page->next;
        return InterfaceOrder() + " " + ObjectOrder(page);
    };
    Run({[&] {
        for (const ROW& row : rows) {
            SCOPED_TRACE(row.what);
            alerts.clear();
            // Each row starts from a project of its own.
            Shell_WriteFile(path, kNamedProject);
            ASSERT_EQ(Editor_OpenProject(path.c_str()), 1);
            Shell_WriteFile(path, row.project);
            int opened = Editor_OpenProject(path.c_str());
            if (!row.refused.empty()) {
                EXPECT_EQ(opened, 0) << "opened";
                EXPECT_EQ(alerts.size(), 1u);
                EXPECT_EQ(alerts.empty() ? "" : alerts[0].message, row.refused);
                // The project that was open stays.
                if (!opened) EXPECT_EQ(shown(), "Main F,C");
                continue;
            }
            if (opened != 1) {
                ADD_FAILURE() << "the file does not open: " << (alerts.empty() ? "" : alerts.back().message);
                continue;
            }
            u32 before = UndoCount();
            row.edit();
            EXPECT_EQ(UndoCount(), before + row.undos);
            EXPECT_EQ(shown(), row.shown);
            std::string saved = Save(path);
            if (row.wellFormed) EXPECT_EQ(XmllintErrors(path), "");
            if (Editor_OpenProject(path.c_str()) != 1) {
                ADD_FAILURE() << "the saved file does not open: " << (alerts.empty() ? "" : alerts.back().message);
                continue;
            }
            EXPECT_EQ(shown(), row.shown);
            EXPECT_EQ(Shell_FirstDifference(Save(path), saved), "");
            for (auto& a : alerts) ADD_FAILURE() << a.title << ": " << a.message;
        }
    }});
}
