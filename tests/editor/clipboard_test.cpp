// Copy, paste, duplicate, cut, import and export; foreign clipboard and
// module texts that must be refused without changing anything.
#include <unistd.h>

#include <fstream>

#include "editor/edit_builders.h"
#include "editor/edit_commit.h"
#include "editor/editor_filters.h"
#include "editor/module_clipboard.h"
#include "editor/project_file.h"
#include "host/clipboard.h"
#include "host/panels.h"
#include "runtime/object.h"
#include "tests/editor/editor_fixture.h"

namespace {

// Three Faders, with top-left corners at 40,10, 60,30 and 100,50, and an empty history.
class ClipboardTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        Paste(R"(<WINDOW class="Fader" text="f40" x="40" y="10" width="80" height="200" zoom="1"></WINDOW>
<WINDOW class="Fader" text="f60" x="60" y="30" width="80" height="200" zoom="1"></WINDOW>
<WINDOW class="Fader" text="f100" x="100" y="50" width="80" height="200" zoom="1"></WINDOW>
)");
        ASSERT_EQ(LastAlert(), "");
        Undo_Clear(&Editor_Document.history, 0);
    }
    std::string Clipboard()
    {
        // The buffer holds one byte more than the reported length for the terminator, and is then
        // cut back to the length.
        int n = Mac_GetClipboardTextLength();
        std::string s(size_t(n) + 1, '\0');
        Mac_GetClipboardText(s.data(), n + 1);
        s.resize(size_t(n));
        return s;
    }
};

TEST_F(ClipboardTest, CopyWritesPositionsRelativeToTheOriginAndPasteTargetsTheInterface)
{
    SelectOnly({Find("f40"), Find("f60"), Find("f100")});
    Editor_CopyCommand();
    std::string text = Clipboard();
    // The text must open with VDML and a MODULE record of version 5800, followed directly by the
    // first WINDOW.
    EXPECT_EQ(text.substr(0, 39), "<VDML>\n<MODULE version=\"5800\"/>\n<WINDOW");
    // Positions are written relative to the smallest x and y, which is 40,10. So f60 becomes
    // 60-40, 30-10 = 20,20 and f100 becomes 60,40.
    EXPECT_NE(text.find("text=\"f40\" x=\"0\" y=\"0\""), std::string::npos);
    EXPECT_NE(text.find("text=\"f60\" x=\"20\" y=\"20\""), std::string::npos);
    EXPECT_NE(text.find("text=\"f100\" x=\"60\" y=\"40\""), std::string::npos);
    // Into a container: the pasted windows land there and end selected.
    Paste(R"(<WINDOW class="Container" text="box" x="300" y="300" width="200" height="200"></WINDOW>)");
    WINDOW* box = Find("box");
    ASSERT_NE(box, nullptr);
    SelectOnly({box});
    std::string before = ProjectText();
    Editor_PasteCommand();
    EXPECT_EQ(LastAlert(), "");
    ASSERT_NE(box->first, nullptr);
    EXPECT_EQ(Editor_Document.selectionCount, 3u);
    // With the container itself selected, the three pasted windows go inside it and become the
    // selection.
    EXPECT_EQ(Window_GetParent(Editor_Document.selection[0]->window), box);
    // Paste with an object inside the container selected targets the container.
    SelectOnly({box->first});
    // With a child of the container selected, the paste still goes into the container and not into
    // the child.
    Editor_PasteCommand();
    EXPECT_EQ(Window_GetParent(Editor_Document.selection[0]->window), box);
    // Undo takes both pastes back.
    ASSERT_EQ(Editor_Undo(&Editor_Document), 1);
    // Two undos, one per paste, must restore the exact project text from before the first.
    ASSERT_EQ(Editor_Undo(&Editor_Document), 1);
    EXPECT_EQ(ProjectText(), before);
}

TEST_F(ClipboardTest, NothingSelectedPastesIntoTheShownInterface)
{
    Editor_ClearSelection();
    // Both calls set the same Knob text; the second gives its length explicitly.
    Mac_SetClipboardText("<WINDOW class=\"Knob\" text=\"k\" x=\"1\" y=\"2\" width=\"64\" height=\"64\"></WINDOW>", -1);
    std::string t = "<WINDOW class=\"Knob\" text=\"k\" x=\"1\" y=\"2\" width=\"64\" height=\"64\"></WINDOW>";
    Mac_SetClipboardText(t.c_str(), int(t.size()));
    Editor_PasteCommand();
    EXPECT_EQ(LastAlert(), "");
    WINDOW* k = Find("k");
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(Window_GetParent(k), iface);
    // A text without MODULE is pasted as version 0.
    EXPECT_NE(std::string(Undo_TopUndo(&Editor_Document.history)->redo.text).find("<MODULE version=\"0\"/>"),
              std::string::npos);
}

// A new project holds no interface: the pasted objects come inside a new
// interface "Default", and one undo takes both away. Left to the runtime to
// make that interface, the paste stopped in "Edit cannot be undone".
TEST_F(ClipboardTest, IntoANewProjectObjectsComeInsideANewInterfaceAndUndoWhole)
{
    WINDOW* root = Editor_Document.rootDesign;
    for (const char* kind : {"Fader", "Knob"}) {
        SCOPED_TRACE(kind);
        // Clearing the history first keeps Editor_NewProject from stopping to ask about saving.
        Undo_Clear(&Editor_Document.history, 0); // nothing to save first
        ASSERT_EQ(Editor_NewProject(), 1);
        ASSERT_EQ(root->first, nullptr);
        Editor_ClearSelection();
        Paste(std::string("<WINDOW class=\"") + kind +
              "\" text=\"o\" x=\"200\" y=\"150\" width=\"200\" height=\"200\"/>");
        EXPECT_EQ(LastAlert(), "");
        WINDOW* o = Find("o");
        ASSERT_NE(o, nullptr);
        WINDOW* holder = Window_GetParent(o);
        EXPECT_EQ(Window_GetParent(holder), root);
        EXPECT_STREQ(holder->text.text, "Default");
        // The paste must make exactly one interface, and one undo removes both it and the object.
        EXPECT_EQ(root->first, root->last) << "one interface";
        ASSERT_EQ(Editor_Undo(&Editor_Document), 1);
        EXPECT_EQ(root->first, nullptr);
        ASSERT_EQ(Editor_Redo(&Editor_Document), 1);
        ASSERT_NE(Find("o"), nullptr);
        // Redo must bring the "Default" interface back along with the object.
        EXPECT_STREQ(Window_GetParent(Find("o"))->text.text, "Default");
    }
}

TEST_F(ClipboardTest, RedoingAPasteGivesItsWindowsTheSameIds)
{
    // Pasted windows are numbered above their new siblings; undoing a delete
    // in between brings a sibling back with its own id, not a new one.
    Editor_ClearSelection();
    Paste(R"(<WINDOW class="Knob" text="k" x="1" y="2" width="64" height="64"></WINDOW>)");
    ASSERT_NE(Find("k"), nullptr);
    // The pasted Knob takes the next id after the highest sibling, f100.
    EXPECT_EQ(Find("k")->id, Find("f100")->id + 1);
    std::string pasted = ProjectText();
    SelectOnly({Find("f60")});
    Editor_DeleteSelection();
    ASSERT_EQ(Find("f60"), nullptr);
    // The undo and redo sequence must leave the project text equal to the state right after the
    // paste each time. That text includes ids, so it fails if the restored f60 or the redone Knob
    // is renumbered.
    ASSERT_EQ(Editor_Undo(&Editor_Document), 1);
    EXPECT_EQ(ProjectText(), pasted);
    ASSERT_EQ(Editor_Undo(&Editor_Document), 1);
    ASSERT_EQ(Find("k"), nullptr);
    ASSERT_EQ(Editor_Redo(&Editor_Document), 1);
    EXPECT_EQ(ProjectText(), pasted);
    ASSERT_EQ(Editor_Redo(&Editor_Document), 1);
    ASSERT_EQ(Editor_Undo(&Editor_Document), 1);
    EXPECT_EQ(ProjectText(), pasted);
}

TEST_F(ClipboardTest, DuplicateAndCut)
{
    SelectOnly({Find("f60")});
    std::string before = ProjectText();
    Editor_DuplicateCommand();
    EXPECT_EQ(Undo_TopUndo(&Editor_Document.history)->label.text, std::string("Duplicate"));
    EXPECT_EQ(Editor_Document.selectionCount, 1u);
    EXPECT_EQ(Window_GetParent(Editor_Document.selection[0]->window), iface);
    ASSERT_EQ(Editor_Undo(&Editor_Document), 1);
    EXPECT_EQ(ProjectText(), before);
    SelectOnly({Find("f60")});
    Editor_CutCommand();
    EXPECT_EQ(Find("f60"), nullptr);
    EXPECT_NE(Clipboard().find("f60"), std::string::npos);
    ASSERT_EQ(Editor_Undo(&Editor_Document), 1);
    EXPECT_EQ(ProjectText(), before);
}

TEST_F(ClipboardTest, LockedContainersRefusePastes)
{
    Paste(R"(<WINDOW class="Container" text="box" x="300" y="300" width="200" height="200"></WINDOW>)");
    WINDOW* box = Find("box");
    ASSERT_NE(box, nullptr);
    // The lock flag sits on the OBJECT the window is, so the cast reaches it.
    static_cast<OBJECT*>(box)->objectFlags |= OBJECT_LOCKED;
    SelectOnly({box});
    std::string before = ProjectText();
    Paste(R"(<WINDOW class="Knob" text="k" x="1" y="2" width="64" height="64"></WINDOW>)");
    EXPECT_EQ(alerts.back().title, "Locked Container");
    EXPECT_EQ(LastAlert(), "Unlock the container before adding objects.");
    EXPECT_EQ(ProjectText(), before);
    // A locked container is no drop target, while a Fader's drop target is its parent interface.
    EXPECT_EQ(Editor_FindDropContainer(box), nullptr);
    EXPECT_EQ(Editor_FindDropContainer(Find("f40")), iface);
}

TEST_F(ClipboardTest, HostileTextsAreRefusedAndChangeNothing)
{
    SelectOnly({Find("f40")});
    std::string deep;
    // 300 nested containers, opened and then closed.
    for (int i = 0; i < 300; i++) deep += "<WINDOW class=\"Container\" text=\"c\">";
    for (int i = 0; i < 300; i++) deep += "</WINDOW>";
    const char* texts[] = {
        "</COPY><DELETE><WINDOW class=\"Fader\" text=\"f60\"/></DELETE><COPY>",
        "<RESET/>",
        "<DOWNLOAD/>",
        "<SYNCHRO mode=\"1\"/>",
        "<MODULE version=\"5801\"/>\n<WINDOW class=\"Knob\" text=\"k\"></WINDOW>",
        "<MODULE version=\"5800\"/><MODULE version=\"5800\"/>",
        "<WINDOW class=\"Knob\" text=\"k\">",
        "<WINDOW class=\"Knob\" text=\"k\" x=\"1\" x=\"2\"></WINDOW>",
        "<RENAME text=\"x\"><WINDOW class=\"Fader\" text=\"f60\"/></RENAME>",
        "<SETID id=\"9\"><WINDOW class=\"Fader\" text=\"f60\"/></SETID>",
        "<UNKNOWN/>",
        "<VARIABLE name=\"v\"><WINDOW class=\"Knob\" text=\"k\"></WINDOW></VARIABLE>",
    };
    std::string before = ProjectText();
    std::vector<std::string> all(std::begin(texts), std::end(texts));
    all.push_back(deep);
    // The folder name carries the process id, so parallel test runs do not share it.
    std::string folder = "/tmp/tavik_editor_module_" + std::to_string(getpid());
    ASSERT_EQ(std::system(("mkdir -p " + folder).c_str()), 0);
    // Each text is tried twice, once as clipboard text and once as a module file. Each try must
    // leave the project text and history unchanged and must show a new alert; a paste's alert is
    // titled "Error".
    for (const std::string& t : all) {
        SCOPED_TRACE(t.substr(0, 60));
        size_t shown = alerts.size();
        Mac_SetClipboardText(t.c_str(), int(t.size()));
        Editor_PasteCommand();
        EXPECT_EQ(ProjectText(), before);
        EXPECT_EQ(UndoCount(), 0u);
        ASSERT_GT(alerts.size(), shown);
        EXPECT_EQ(alerts.back().title, "Error");
        // The same as a module file.
        std::string path = folder + "/m.vdlib";
        std::ofstream(path) << t;
        shown = alerts.size();
        Editor_ImportModule(path.c_str());
        EXPECT_EQ(ProjectText(), before);
        EXPECT_GT(alerts.size(), shown);
    }
    EXPECT_EQ(std::system(("rm -rf " + folder).c_str()), 0);
    // Records without windows are taken, into the selected object.
    Paste("<VARIABLE name=\"extra=1\"/>");
    EXPECT_EQ(UndoCount(), 1u);
}

TEST_F(ClipboardTest, ExportThenImport)
{
    std::string folder = "/tmp/tavik_editor_export_" + std::to_string(getpid());
    ASSERT_EQ(std::system(("mkdir -p " + folder).c_str()), 0);
    Editor_ClearSelection();
    Editor_ExportModule(); // nothing selected: no panel
    SelectOnly({Find("f40"), Find("f60")});
    // The queued answer has no extension, and the file is found as lib.vdlib, so the export adds
    // it.
    HostPanels_QueueAnswer({folder + "/lib"});
    Editor_ExportModule();
    EXPECT_EQ(HostPanels_LastRequest().title, "Export Selection as Library");
    std::ifstream in(folder + "/lib.vdlib");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.substr(0, 7), "<VDML>\n");
    // Importing with the interface selected places the two exported Faders and selects them.
    SelectOnly({iface});
    Editor_ImportModule((folder + "/lib.vdlib").c_str());
    EXPECT_EQ(Undo_TopUndo(&Editor_Document.history)->label.text, std::string("Import"));
    EXPECT_EQ(Editor_Document.selectionCount, 2u);
    EXPECT_EQ(std::system(("rm -rf " + folder).c_str()), 0);
}

TEST_F(ClipboardTest, RecordsGoWithTheirWindowsAlsoInLiveMode)
{
    WINDOW* f = Find("f40");
    SelectOnly({f});
    Editor_Document.lastObjectCreated = f;
    Editor_SetLiveMode(1);
    // Destroying the window in live mode must still drop it from the selection and clear the
    // last-created pointer.
    Window_Destroy(f); // as a peer's reset would
    Editor_SetLiveMode(0);
    EXPECT_EQ(Editor_Document.selectionCount, 0u);
    EXPECT_EQ(Editor_Document.lastObjectCreated, nullptr);
    // A DELETE of a selected window takes it out of the selection first.
    WINDOW* g = Find("f60");
    SelectOnly({g, Find("f100")});
    Editor_DeleteSelection();
    EXPECT_EQ(Editor_Document.selectionCount, 0u);
    // The deleted window's tree item must be gone as well.
    for (auto& [item, data] : treeItems) EXPECT_NE(data.text, "f60");
}

TEST_F(ClipboardTest, SelectionFollowsGroupsAndParents)
{
    WINDOW* a = Find("f40");
    WINDOW* b = Find("f60");
    WINDOW* c = Find("f100");
    SelectOnly({a, b});
    Editor_GroupSelection();
    Editor_Select(nullptr, 0);
    // Selecting B alone brings A, its group mate, along, while B stays the anchor.
    Editor_Select(b, 1);
    EXPECT_EQ(Editor_Document.selectionCount, 2u);
    EXPECT_EQ(Editor_AnchorEntry()->window, b);
    // Removing from the middle moves the last entry into the slot.
    SelectOnly({c});
    // Adding A also brings B through the group, giving the order C, A, B. Removing C from slot 0
    // moves the last entry, B, into that slot.
    Editor_SetSelected(a, 1);
    EXPECT_EQ(Editor_Document.selectionCount, 3u);
    Editor_SetSelected(c, 0);
    EXPECT_EQ(Editor_Document.selection[0]->window, b);
    // A window under another parent replaces the selection.
    Paste(R"(<WINDOW class="Container" text="box" x="300" y="300" width="200" height="200"></WINDOW>)");
    SelectOnly({Find("box")});
    Paste(R"(<WINDOW class="Knob" text="inner" x="1" y="2" width="64" height="64"></WINDOW>)");
    SelectOnly({a});
    // Inner lies inside box, under a different parent than A, so selecting it replaces the
    // selection instead of adding to it.
    Editor_SetSelected(Find("inner"), 1);
    EXPECT_EQ(Editor_Document.selectionCount, 1u);
    EXPECT_EQ(Editor_Document.selection[0]->window, Find("inner"));
}

} // namespace

// A paste selects each window it reads and its undo releases each again: the
// inspector builds a page per selected window, so a rebuild per window cost
// the square of the count (400 Faders took 20 s). It is rebuilt once the read
// is done, for the whole selection.
TEST_F(ClipboardTest, APasteAndItsUndoRebuildTheInspectorOnceForTheWholeSelection)
{
    // Static so the captureless lambda in the inspector table can reach it.
    static std::vector<u32> rebuilt; // the selection count at each rebuild
    rebuilt.clear();
    static const EDITOR_INSPECTORS counting = {[](EDITOR_DOCUMENT* d) { rebuilt.push_back(d->selectionCount); },
                                               nullptr};
    Editor_SetInspectors(&counting);
    std::string module;
    for (int i = 0; i < 50; i++)
        module += "<WINDOW class=\"Fader\" text=\"p" + std::to_string(i) + "\" x=\"" + std::to_string(i * 4) +
                  "\" y=\"0\" width=\"80\" height=\"200\" zoom=\"1\"></WINDOW>\n";
    Editor_ClearSelection();
    Paste(module);
    EXPECT_EQ(LastAlert(), "");
    EXPECT_EQ(Editor_Document.selectionCount, 50u);
    ASSERT_FALSE(rebuilt.empty());
    // A few rebuilds are allowed, but the last must see all 50 windows, not one rebuild per
    // window. After undo, the last rebuild must see an empty selection.
    EXPECT_LE(rebuilt.size(), 3u) << "rebuilt " << rebuilt.size() << " times";
    EXPECT_EQ(rebuilt.back(), 50u);
    rebuilt.clear();
    ASSERT_EQ(Editor_Undo(&Editor_Document), 1);
    EXPECT_EQ(Find("p0"), nullptr);
    ASSERT_FALSE(rebuilt.empty());
    EXPECT_LE(rebuilt.size(), 3u) << "rebuilt " << rebuilt.size() << " times";
    EXPECT_EQ(rebuilt.back(), 0u);
    // The fixture's inspectors are restored, so the counting table does not outlive this test.
    Editor_SetInspectors(nullptr);
}
