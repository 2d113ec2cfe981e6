// The product plug-in's commands on the headless host: the name dialogs run
// modally and are answered by scripted steps, the file panel by queued
// answers; each creation's label and redo bytes, the tab commands and their
// undo, the dialogs' Enter rules, an "Add Tab" holder that dies under the
// dialog, and resource import (skipped files, names with quotes).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "controls/text_field.h"
#include "controls/tree.h"
#include "editor/edit_commit.h"
#include "editor/editor_document.h"
#include "editor/mapping/mapping.h"
#include "editor/tavik/commands.h"
#include "editor/tavik/items.h"
#include "editor/tavik/kinds.h"
#include "editor/tavik/plugin.h"
#include "foundation/start.h"
#include "host/panels.h"
#include "render/resources/resource_manager.h"
#include "runtime/custom_midi.h"
#include "runtime/device_link.h"
#include "runtime/project_resource.h"
#include "runtime/script.h"
#include "tests/editor/editor_fixture.h"
#include "foundation/socket.h"
#include "tests/support/control_skins.h"
#include "tests/support/fake_device.h"
#include "tests/support/netns.h"
#include "tests/support/test_font_source.h"
#include "windows/modal.h"

namespace {

// A 2 x 3 RGBA PNG.
const std::string TinyPng(
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x02\x00\x00\x00\x03\x08\x06\x00\x00"
    "\x00\xb9\xea\xde\x81\x00\x00\x00\x14\x49\x44\x41\x54\x78\x9c\x63\xf8\xcf\xc0\xf0\x1f\x84\x41\x08\x02\xa1\x02\xff"
    "\x01\x9b\x7f\x0b\xf5\x55\x94\x2c\x21\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
    77);

// Steps run one per modal-loop turn with the modal window.
std::vector<std::function<void(WINDOW*)>> g_steps;
// Index of the next step in g_steps; Run resets it and then compares it with the list's size to
// see that every step ran.
size_t g_step = 0;
// Idle hook set in SetUp: the modal loop calls it once per turn with the modal window, so each
// step sees the dialog after the previous step's messages were handled.
void RunStep(WINDOW* modal, void*)
{
    // Turns with no modal window open consume no step.
    if (!modal) return;
    // The upload dialog of a text sent to the device runs on its own.
    if (std::string(modal->text.text) == "Upload") return;
    // Steps run in order, one per turn; a script of three steps needs three turns before g_step
    // reaches 3.
    if (g_step < g_steps.size()) {
        g_steps[g_step++](modal);
        return;
    }
    // A dialog still open after its last step would keep the loop turning, so the test fails and
    // the modal is ended with 0 to let the command return.
    ADD_FAILURE() << "the modal window is still open after its script: " << modal->text.text;
    Window_EndModal(modal, 0);
}

// SetUp swaps the host layers for do-nothing versions and installs RunStep, Run hands a script to
// it, and TearDown puts everything back so later tests see the original layers.
class CommandsTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        TestControls_Register();
        Resource_AddSource(&Resource_Manager, &fonts);
        // The layers are copied whole before any hook is replaced, so TearDown restores every
        // field with one assignment.
        saved = *Sys_GetLayers();
        // Returning 1 keeps the modal loop turning without real input; with empty render and
        // file-system hooks each turn only runs the idle hook.
        Sys_GetLayers()->pumpEvents = [] { return 1; };
        Sys_GetLayers()->renderFrame = [](int) {};
        Sys_GetLayers()->fileSystemPoll = [] {};
        // Clearing the script stops steps left by an earlier test from answering this test's
        // dialogs.
        g_steps.clear();
        g_step = 0;
        Window_SetIdleHook(RunStep, nullptr);
        // mkdtemp fills in the X's in place, so the pattern must be a writable array; folder is
        // where WriteFile writes and what TearDown deletes.
        char pattern[] = "/tmp/tavik-commands-XXXXXX";
        folder = mkdtemp(pattern);
    }

    void TearDown() override
    {
        // The hook goes first so nothing torn down below can reach RunStep.
        Window_SetIdleHook(nullptr, nullptr);
        // Creating an expression selects a variable in the mapping panels; dropping it keeps no
        // pointer into objects the base TearDown destroys.
        Mapping_SelectVariable(nullptr);
        HostPanels_ClearAnswers();
        // A default font loaded during the test is released and the global cleared so the next
        // test cannot reuse it.
        if (Window_Globals.defaultFont) Resource_Release(&Resource_Manager, Window_Globals.defaultFont);
        Window_Globals.defaultFont = nullptr;
        // The first resource is fetched again after each deletion, so the loop never walks a list
        // it is changing.
        for (ProjectResource* r; (r = ProjectResource_First(&engine->resourceSource));)
            ProjectResource_Delete(&engine->resourceSource, r);
        EditorTest::TearDown();
        *Sys_GetLayers() = saved;
        Resource_RemoveSource(&Resource_Manager, &fonts);
        // Removes the folder with every file WriteFile put there, including the sparse one.
        std::system(("rm -rf '" + folder + "'").c_str());
    }

    // The name dialogs keep their text field under id 10; the helpers below reach it through this
    // lookup.
    static WINDOW* Field(WINDOW* dialog) { return Window_FindById(dialog, 10); }
    // Setting the text sends no notification, so MSG_TEXT_CHANGED is sent by hand with the new
    // text; that is what makes the dialog recheck the name and recolour the field Marked reads.
    static void Type(WINDOW* dialog, const char* text)
    {
        TextField_SetText(Field(dialog), text);
        Window_SendMessage(dialog, MSG_TEXT_CHANGED, 10, long(TextField_GetText(Field(dialog))), 0);
    }
    // In these scripts id 1 answers OK and id 2 Cancel.
    static void Push(WINDOW* dialog, long id) { Window_SendMessage(dialog, MSG_BUTTON_PUSHED, id, 0, 0); }
    // The field's text colour is 0x800000 (kept as its renderer rounds it) for a refused name, else 0.
    static bool Marked(WINDOW* dialog) { return (Window_GetStyle(Field(dialog)) & 0xFFFFFF) >= 0x7F0000; }

    // Runs the command with its dialog scripted: each step is one loop turn.
    void Run(u32 id, std::vector<std::function<void(WINDOW*)>> steps = {})
    {
        // The script must be in place before the command runs, since its dialog's modal loop
        // starts taking steps inside ButtonPushed.
        g_steps = std::move(steps);
        g_step = 0;
        // ButtonPushed returns 1 for any of the plug-in's command ids, even when the command then
        // refuses or is cancelled; an unknown id gives 0.
        EXPECT_EQ(TavikPlugin_ButtonPushed(&Tavik_Plugin, id), 1u);
        // Fewer steps run than given means the dialog closed early, for instance on a name it
        // should have refused.
        EXPECT_EQ(g_step, g_steps.size()) << "steps left unrun";
    }
    // The dialog answered with a name and OK.
    void RunNamed(u32 id, const char* name)
    {
        // Typing and OK happen in one turn, so a dialog that refuses the name stays open and
        // RunStep reports it as a failure.
        Run(id, {[=](WINDOW* d) {
                Type(d, name);
                Push(d, 1);
            }});
    }

    // An empty history gives "", so a test with a cleared history can check that a command made no
    // edit.
    std::string TopLabel()
    {
        UNDO_ENTRY* e = Undo_TopUndo(&Editor_Document.history);
        return e ? e->label.text : "";
    }
    // The redo text is the serialized edit the entry replays; the creation test compares it byte
    // for byte.
    std::string TopRedo()
    {
        UNDO_ENTRY* e = Undo_TopUndo(&Editor_Document.history);
        return e ? e->redo.text : "";
    }
    // Serializing with WINDOW_XML_ALL includes all attributes and children, so two equal strings
    // show that undo rebuilt the tree exactly.
    std::string WriteXml(WINDOW* w)
    {
        dstring out(4096);
        Window_WriteXml(w, &out, WINDOW_XML_ALL, 0, 0);
        return Str(&out);
    }
    // On an open failure the path is still returned, after the EXPECT has failed the test.
    std::string WriteFile(const std::string& name, const std::string& bytes)
    {
        std::string path = folder + "/" + name;
        FILE* f = std::fopen(path.c_str(), "wb");
        EXPECT_NE(f, nullptr);
        if (!f) return path;
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        return path;
    }

    TestFontSource fonts;
    SYS_LAYERS saved{};
    std::string folder;
};

// ---- Creations -------------------------------------------------------------------------------

TEST_F(CommandsTest, EachCreationCommitsItsLabelAndRedoText)
{
    // Cases that select this fader get their edit nested inside the interface and the fader in the
    // redo text; the others copy at top level.
    Paste(R"(<WINDOW class="Fader" text="f" x="10" y="10" width="80" height="200"/>)");
    WINDOW* fader = Find("f");
    ASSERT_NE(fader, nullptr);
    struct CASE {
        u32 id;
        const char* typed; // null: no dialog
        bool selectFader;
        const char* label;
        const char* redo;
    } cases[] = {
        {TAVIK_CMD_NEW_INT, "  Live  ", false, "Create Interface",
         "<COPY>\n<WINDOW class=\"VONDINTERFACE\" text=\"Live\"/>\n</COPY>\n"},
        {TAVIK_CMD_NEW_EXPR, "g(a, b)", true, "Create Expression",
         "<WINDOW class=\"VONDINTERFACE\" text=\"Default\">\n<WINDOW class=\"Fader\" text=\"f\">\n<COPY>\n"
         "<VARIABLE name=\"g(a, b)\"/>\n</COPY>\n</WINDOW>\n</WINDOW>\n"},
        {TAVIK_CMD_NEW_EXPR, "top", false, "Create Expression", "<COPY>\n<VARIABLE name=\"top\"/>\n</COPY>\n"},
        {TAVIK_CMD_NEW_MIDI, "m1", true, "Create Custom MIDI",
         "<WINDOW class=\"VONDINTERFACE\" text=\"Default\">\n<WINDOW class=\"Fader\" text=\"f\">\n<COPY>\n"
         "<MIDIOUT name=\"m1\"/>\n</COPY>\n</WINDOW>\n</WINDOW>\n"},
        {TAVIK_CMD_NEW_SCRIPT, "run", false, "Create Script", "<COPY>\n<SCRIPT name=\"run\"/>\n</COPY>\n"},
        {TAVIK_CMD_NEW_RESO, "pic", false, "Create resource", "<COPY><RESOURCE name=\"pic\"/></COPY>"},
        {TAVIK_CMD_ALIAS, nullptr, true, "Create Alias",
         "<WINDOW class=\"VONDINTERFACE\" text=\"Default\">\n<COPY>\n<WINDOW class=\"ALIAS\" text=\"f\" x=\"20\" "
         "y=\"20\" width=\"80\" height=\"200\" group=\"0\" path=\"f\"/>\n</COPY>\n</WINDOW>\n"},
    };
    // All cases share one document, so later ones see what earlier ones created; clearing the
    // selection leaves selectFader alone to choose the target.
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.label);
        Editor_ClearSelection();
        if (c.selectFader) Editor_Select(fader, 1);
        if (c.typed)
            RunNamed(c.id, c.typed);
        else
            Run(c.id);
        // Both are read from the newest entry, so each case checks only the edit it just made.
        EXPECT_EQ(TopLabel(), c.label);
        EXPECT_EQ(TopRedo(), c.redo);
        // Whichever target gets the expression, it becomes the variable the mapping panels show.
        if (c.id == TAVIK_CMD_NEW_EXPR) EXPECT_NE(Mapping_Selection.variable, nullptr) << "shown in the panels";
    }
    EXPECT_NE(Find("Live"), nullptr) << "the blanks around the name are gone";
    // The custom MIDI is attached to the selected fader, not to the interface.
    EXPECT_NE(Object_FindCustomMidi(static_cast<OBJECT*>(fader), "m1"), nullptr);
    cstring<16> pic;
    pic.Assign("pic");
    // Lookup takes a cstring, so the name is assigned into one first.
    EXPECT_NE(ProjectResource_Lookup(&engine->resourceSource, &pic), nullptr);
    EXPECT_TRUE(alerts.empty()) << LastAlert();
}

TEST_F(CommandsTest, TheDialogsFollowTheirEnterAndEmptyNameRules)
{
    // 'nmid': an empty name keeps the dialog, with OK or Enter; Cancel ends
    // it without an edit; Enter with a name creates, as OK does.
    Run(TAVIK_CMD_NEW_MIDI, {[](WINDOW* d) {
                                 Type(d, "");
                                 Push(d, 1);
                             },
                             [](WINDOW* d) { Window_SendMessage(d, MSG_CHANGE_CANCEL, 10, 0, TEXTFIELD_END_RETURN); },
                             [](WINDOW* d) { Push(d, 2); }});
    // Neither the refused empty name, the Enter on it nor the Cancel added an undo entry.
    EXPECT_EQ(UndoCount(), 0u);
    // Enter arrives as MSG_CHANGE_END with TEXTFIELD_END_RETURN and creates like OK.
    Run(TAVIK_CMD_NEW_MIDI, {[](WINDOW* d) {
            Type(d, "m1");
            Window_SendMessage(d, MSG_CHANGE_END, 10, 0, TEXTFIELD_END_RETURN);
        }});
    EXPECT_EQ(TopLabel(), "Create Custom MIDI");
    EXPECT_EQ(UndoCount(), 1u);
    // 'nint': an empty name keeps the dialog; Enter on the untouched field counts as OK.
    Run(TAVIK_CMD_NEW_INT, {[](WINDOW* d) {
                                // A name of blanks only is refused like an empty one.
                                Type(d, "   ");
                                Push(d, 1);
                            },
                            [](WINDOW* d) {
                                Type(d, "Interface");
                                // With a name present, a cancel message carrying
                                // TEXTFIELD_END_RETURN creates the interface; the MIDI dialog
                                // stayed open on the same message because its name was empty.
                                Window_SendMessage(d, MSG_CHANGE_CANCEL, 10, 0, TEXTFIELD_END_RETURN);
                            }});
    EXPECT_EQ(TopLabel(), "Create Interface");
    EXPECT_NE(Find("Interface"), nullptr);
    // 'nexp': Enter creates; the name colour marks bad and taken names.
    Paste(R"(<WINDOW class="Fader" text="f" x="10" y="10" width="40" height="200"/>)");
    // Selecting the fader gives the expression its owner, checked after the dialog.
    Editor_Select(Find("f"), 1);
    Run(TAVIK_CMD_NEW_EXPR, {[](WINDOW* d) {
            // All four names run inside one step; each Type makes the dialog recheck, so each name
            // is judged separately.
            for (const std::string& bad :
                 {std::string("1abc"), std::string("x"), std::string("f(a"), std::string(68, 'a')}) {
                Type(d, bad.c_str());
                EXPECT_TRUE(Marked(d)) << bad;
            }
            // 60 characters pass where 68 are refused.
            Type(d, std::string(60, 'a').c_str());
            EXPECT_FALSE(Marked(d));
            Type(d, "level");
            EXPECT_FALSE(Marked(d));
            Window_SendMessage(d, MSG_CHANGE_END, 10, 0, TEXTFIELD_END_RETURN);
        }});
    EXPECT_EQ(TopLabel(), "Create Expression");
    // The new expression is what the mapping panels show.
    ASSERT_NE(Mapping_Selection.variable, nullptr);
    EXPECT_STREQ(Mapping_Selection.variable->name.text, "level");
    EXPECT_EQ(Mapping_Selection.variable->owner, static_cast<OBJECT*>(Find("f")));
    // 'nscr': every unchanged end closes the dialog like Cancel.
    u32 before = UndoCount();
    // A change-cancel without the return flag ends the script dialog with no edit.
    Run(TAVIK_CMD_NEW_SCRIPT, {[](WINDOW* d) { Window_SendMessage(d, MSG_CHANGE_CANCEL, 10, 0, 0); }});
    EXPECT_EQ(UndoCount(), before);
}

// ---- Tabs ------------------------------------------------------------------------------------

TEST_F(CommandsTest, MakeTabbedThenUndoRestoresTheContainerByteForByte)
{
    Paste(R"(<WINDOW class="Container" text="box" x="300" y="100" width="200" height="200">)"
          R"(<WINDOW class="Knob" text="k" x="5" y="5" width="64" height="64" font="tahoma,10,0"/>)"
          R"(<WINDOW class="Fader" text="g" x="80" y="5" width="80" height="150" font="tahoma,10,0"/></WINDOW>)");
    WINDOW* box = Find("box");
    ASSERT_NE(box, nullptr);
    // Taken before the command so the undone container can be compared byte for byte.
    std::string before = WriteXml(box);
    Editor_Select(box, 1);
    Run(TAVIK_CMD_TABBED);
    EXPECT_EQ(TopLabel(), "Make tabbed");
    // Tabbing turns the container into a meta object whose children now sit in a tab named
    // "Default".
    ASSERT_TRUE(Object_IsMetaObject(box));
    WINDOW* tab = Find("Default", box);
    ASSERT_NE(tab, nullptr);
    EXPECT_NE(Find("k", tab), nullptr);
    EXPECT_NE(Find("g", tab), nullptr);
    // Undo and Redo return 1 when they applied an entry.
    EXPECT_EQ(Editor_Undo(&Editor_Document), 1);
    EXPECT_EQ(WriteXml(box), before);
    EXPECT_EQ(Editor_Redo(&Editor_Document), 1);
    EXPECT_TRUE(Object_IsMetaObject(box));
}

TEST_F(CommandsTest, UntabAsksOnlyWhenTheFirstTabHoldsObjects)
{
    // Each case gives the tab markup, the alert answers in order, the number of alerts expected
    // and whether the container ends untabbed.
    struct CASE {
        const char* tabs;
        std::deque<int> answers;
        size_t alertsShown;
        bool untabbed;
    } cases[] = {
        {R"(<WINDOW class="Tab" text="t1"/><WINDOW class="Tab" text="t2"/>)", {}, 0, true},
        {R"(<WINDOW class="Tab" text="t1"><WINDOW class="Knob" text="k" x="5" y="5" width="64" height="64"/>)"
         R"(</WINDOW>)",
         {ALERT_CANCEL},
         1,
         false},
        {R"(<WINDOW class="Tab" text="t1"><WINDOW class="Knob" text="k" x="5" y="5" width="64" height="64" font="tahoma,10,0"/>)"
         R"(</WINDOW><WINDOW class="Tab" text="t2"><WINDOW class="Knob" text="j" x="9" y="9" width="64" )"
         R"(height="64" font="tahoma,10,0"/></WINDOW>)",
         {ALERT_OK},
         1,
         true},
    };
    // The interface is emptied each turn so Find cannot return the previous case's box.
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.tabs);
        Window_DestroyChildren(iface);
        alerts.clear();
        // Answers are used in order; the first case queues none because no question should be
        // asked.
        alertAnswers = c.answers;
        Paste(std::string(R"(<WINDOW class="Container" text="box" x="300" y="100" width="200" height="200" )"
                          R"(meta="1">)") +
              c.tabs + "</WINDOW>");
        WINDOW* box = Find("box");
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(Object_IsMetaObject(box));
        Editor_ClearSelection();
        Editor_Select(box, 1);
        // With the history cleared, TopLabel shows only this command's edit, and "" for the
        // cancelled case.
        Undo_Clear(&Editor_Document.history, 0);
        std::string before = WriteXml(box);
        Run(TAVIK_CMD_UNTAB);
        EXPECT_EQ(alerts.size(), c.alertsShown) << LastAlert();
        EXPECT_EQ(!Object_IsMetaObject(box), c.untabbed);
        EXPECT_EQ(TopLabel(), c.untabbed ? "Untab" : "");
        // The cancelled case stops here with its tabs kept.
        if (!c.untabbed) continue;
        EXPECT_EQ(Find("t1", box), nullptr);
        for (WINDOW* w = box->first; w; w = w->next) EXPECT_FALSE(Window_IsClass(w, TAB_TAG));
        // The edit carries its own inverse: Undo gives the tabs back.
        EXPECT_EQ(Editor_Undo(&Editor_Document), 1);
        EXPECT_EQ(WriteXml(box), before);
        EXPECT_EQ(Editor_Redo(&Editor_Document), 1);
    }
    // "j" lived only in the third case's second tab, so finding it shows objects of tabs after the
    // first are kept too.
    EXPECT_NE(Find("j"), nullptr) << "the objects of every tab moved up";
}

// A right click inside a tabbed container selects the tab shown there; its
// menu's "Untab" acts on the container, as its "Add tab" does.
TEST_F(CommandsTest, UntabFromATabsMenuUntabsItsContainer)
{
    // Only the first tab holds an object, so untabbing asks once.
    Paste(R"(<WINDOW class="Container" text="box" x="300" y="100" width="200" height="200" meta="1">)"
          R"(<WINDOW class="Tab" text="Default"><WINDOW class="Text" text="words" x="5" y="5" width="80" )"
          R"(height="20" font="tahoma,10,0"/></WINDOW><WINDOW class="Tab" text="t2"/><WINDOW class="Tab" )"
          R"(text="t3"/></WINDOW>)");
    WINDOW* box = Find("box");
    ASSERT_NE(box, nullptr);
    WINDOW* tab = Find("Default", box);
    ASSERT_NE(tab, nullptr);
    ASSERT_TRUE(Window_IsClass(tab, TAB_TAG));
    // The project browser gives tabs their handle; this fixture runs without it.
    if (!Editor_GetHandle(tab))
        ASSERT_NE(EditorWindowHandle_New(&Editor_Document, tab, &Tavik_TabKind, nullptr, 0), nullptr);
    // Only the tab is selected, so the command must reach the container through it.
    Editor_ClearSelection();
    Editor_Select(tab, 1);
    Undo_Clear(&Editor_Document.history, 0);
    std::string before = WriteXml(box);
    ASSERT_EQ(Editor_Document.selectionCount, 1u);
    ASSERT_EQ(Editor_Document.selection[0]->window, tab);
    // TabMenu fills the array and returns how many entries it wrote; the Untab command id is found
    // by its text.
    EDITOR_MENU_ENTRY entries[24];
    int n = TavikKinds_TabMenu(entries);
    u32 untab = 0;
    for (int i = 0; i < n; i++)
        if (std::string(entries[i].text) == "Untab") untab = entries[i].command;
    ASSERT_NE(untab, 0u);
    alerts.clear();
    // The single question is answered OK so the untab goes ahead.
    alertAnswers = {ALERT_OK};
    Run(untab);
    EXPECT_EQ(alerts.size(), 1u) << "the first tab holds an object";
    EXPECT_EQ(TopLabel(), "Untab");
    EXPECT_FALSE(Object_IsMetaObject(box));
    for (WINDOW* w = box->first; w; w = w->next) EXPECT_FALSE(Window_IsClass(w, TAB_TAG));
    WINDOW* words = Find("words", box);
    ASSERT_NE(words, nullptr);
    // The text moves out of the removed tab straight into the container.
    EXPECT_EQ(Window_GetParent(words), box);
    EXPECT_EQ(Editor_Undo(&Editor_Document), 1);
    EXPECT_EQ(WriteXml(box), before);
}

TEST_F(CommandsTest, AddTabClosesWithoutAnEditWhenItsContainerDiesUnderTheDialog)
{
    Paste(R"(<WINDOW class="Container" text="box" x="300" y="100" width="200" height="200" meta="1">)"
          R"(<WINDOW class="Tab" text="Tab"/></WINDOW>)");
    WINDOW* box = Find("box");
    ASSERT_NE(box, nullptr);
    Editor_Select(box, 1);
    // A taken name is marked; a free one added as "Add Tab".
    Run(TAVIK_CMD_ADD_TAB, {[](WINDOW* d) {
            // The dialog proposes "Tab", which the container already uses, so typing it back is
            // marked as taken.
            EXPECT_STREQ(TextField_GetText(Field(d)), "Tab");
            Type(d, "Tab");
            EXPECT_TRUE(Marked(d));
            // " Two " is trimmed to the free name "Two".
            Type(d, " Two ");
            EXPECT_FALSE(Marked(d));
            Push(d, 1);
        }});
    EXPECT_EQ(TopLabel(), "Add Tab");
    EXPECT_NE(Find("Two", box), nullptr);
    // The runtime reads a device's text in the modal loop and the container goes.
    u32 entries = UndoCount();
    Editor_Select(box, 1);
    Run(TAVIK_CMD_ADD_TAB, {[this](WINDOW* d) {
            // Engine_ReadText applies the text as a device's and returns 1; here it deletes the
            // box while the dialog is still open.
            ASSERT_EQ(Engine_ReadText(engine, "<WINDOW class=\"VONDINTERFACE\" text=\"Default\">\n<DELETE>\n"
                                              "<WINDOW class=\"Container\" text=\"box\"/>\n</DELETE>\n</WINDOW>\n"),
                      1);
            ASSERT_EQ(Find("box"), nullptr);
            Type(d, "Three");
            // OK is pushed after the container is gone; the command must close without an edit and
            // without an alert.
            Push(d, 1);
        }});
    EXPECT_EQ(UndoCount(), entries);
    EXPECT_TRUE(alerts.empty()) << LastAlert();
}

TEST_F(CommandsTest, LockedContainersRefuseTabChanges)
{
    Paste(R"(<WINDOW class="Container" text="box" x="300" y="100" width="200" height="200"/>)");
    WINDOW* box = Find("box");
    ASSERT_NE(box, nullptr);
    // The lock is set on the object directly, without an edit, so the undo count is unchanged by
    // it.
    static_cast<OBJECT*>(box)->objectFlags |= OBJECT_LOCKED;
    Editor_Select(box, 1);
    u32 entries = UndoCount();
    // Both still return 1 from ButtonPushed; the refusal shows as an alert.
    Run(TAVIK_CMD_TABBED);
    Run(TAVIK_CMD_ADD_TAB);
    // One alert per command, in call order: tabbing speaks of modifying contents, adding a tab of
    // adding objects.
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_EQ(alerts[0].title, "Locked Container");
    EXPECT_EQ(alerts[0].message, "Unlock the container before modifying its contents.");
    EXPECT_EQ(alerts[1].message, "Unlock the container before adding objects.");
    EXPECT_EQ(UndoCount(), entries);
}

// ---- Resources -------------------------------------------------------------------------------

TEST_F(CommandsTest, ImportTakesPngsAndNamesWhatItSkipped)
{
    // Two real PNGs, a .png holding plain text and a huge file, listed mixed so the skipped ones
    // sit between imported ones.
    std::string a = WriteFile("one.png", TinyPng), b = WriteFile("two.png", TinyPng);
    std::string text = WriteFile("notes.png", "just some words");
    std::string huge = folder + "/huge.png";
    int fd = open(huge.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    // ftruncate extends the file to 3 << 30 bytes without writing data, so it reports that size
    // while taking almost no disk.
    ASSERT_EQ(ftruncate(fd, off_t(3) << 30), 0) << "a 3 GiB sparse file";
    close(fd);
    // The queued list answers the next file panel as if those four files were picked.
    HostPanels_QueueAnswer({a, huge, text, b});
    Run(TAVIK_CMD_IMPORT);
    EXPECT_EQ(HostPanels_LastRequest().title, "Select PNG");
    EXPECT_EQ(TopLabel(), "Import resources");
    // Only the two real PNGs become resources.
    EXPECT_EQ(engine->resourceSource.resources.count, 2);
    for (const char* name : {"one", "two"}) {
        cstring<64> n;
        n.Assign(name);
        ProjectResource* r = ProjectResource_Lookup(&engine->resourceSource, &n);
        ASSERT_NE(r, nullptr) << name;
        // Each keeps the file's 77 bytes and the 2 x 3 size read from the picture.
        EXPECT_EQ(r->size, i32(TinyPng.size()));
        EXPECT_EQ(r->width, 2);
        EXPECT_EQ(r->height, 3);
    }
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, "Error");
    // The skipped files are named together in the order they were chosen, huge before notes.
    EXPECT_NE(alerts[0].message.find("huge.png, notes.png"), std::string::npos) << alerts[0].message;
    // Nothing importable: no edit; one file: the singular label.
    HostPanels_QueueAnswer({text});
    Run(TAVIK_CMD_IMPORT);
    EXPECT_EQ(UndoCount(), 1u);
    HostPanels_QueueAnswer({WriteFile("three.png", TinyPng)});
    Run(TAVIK_CMD_IMPORT);
    EXPECT_EQ(TopLabel(), "Import resource");
    // Imported as Retina, the picture keeps half its pixel size in points.
    Tavik_Plugin.importAsRetina = 1;
    HostPanels_QueueAnswer({WriteFile("four.png", TinyPng)});
    Run(TAVIK_CMD_IMPORT);
    Tavik_Plugin.importAsRetina = 0;
    // The retina import is written with scale="1", the same value read back from the resource
    // below.
    EXPECT_NE(TopRedo().find("<RESOURCE name=\"four\" type=\"png\" scale=\"1\" data=\""), std::string::npos);
    cstring<16> four;
    four.Assign("four");
    ProjectResource* retina = ProjectResource_Lookup(&engine->resourceSource, &four);
    ASSERT_NE(retina, nullptr);
    EXPECT_EQ(retina->scale, 1u);
}

TEST_F(CommandsTest, ResourceNamesWithQuotesAndBackslashesComeBackUnchanged)
{
    // The name holds a double quote and a backslash, which must survive the XML of the edits and
    // the lookup.
    const char* name = "a\"b\\c";
    // The resource is named after the file without ".png".
    HostPanels_QueueAnswer({WriteFile(std::string(name) + ".png", TinyPng)});
    Run(TAVIK_CMD_IMPORT);
    cstring<64> n;
    n.Assign(name);
    ProjectResource* imported = ProjectResource_Lookup(&engine->resourceSource, &n);
    ASSERT_NE(imported, nullptr);
    // Deleting the import frees the name for the creation dialog.
    ProjectResource_Delete(&engine->resourceSource, imported);
    RunNamed(TAVIK_CMD_NEW_RESO, name);
    EXPECT_EQ(TopLabel(), "Create resource");
    EXPECT_NE(ProjectResource_Lookup(&engine->resourceSource, &n), nullptr);
    // A taken name is marked while typing.
    Run(TAVIK_CMD_NEW_RESO, {[=](WINDOW* d) {
            Type(d, name);
            EXPECT_TRUE(Marked(d));
            Type(d, "other");
            EXPECT_FALSE(Marked(d));
            Push(d, 2);
        }});
}

// ---- Windows ---------------------------------------------------------------------------------

TEST_F(CommandsTest, HelpShowsTheSelectedEntrysTextAndTheMidiMapRunsModally)
{
    WINDOW* tree = Window_Create("TREE", "", nullptr, 0, WINDOW_INIT(), Window_MakeLayout(0, 0, 200, 300, 0));
    ASSERT_NE(tree, nullptr);
    // The help command reads the selected entry of the document's project tree.
    Editor_Document.projectTree = tree;
    static const char text[] = "sin(x): the sine of x";
    // The help kind's address goes into the entry's callback and the text's address into its data;
    // "x" gets neither.
    u64 helpKind = u64(uintptr_t(static_cast<EditorObject*>(&Tavik_ParserHelpKind)));
    TREEITEM* entry = TreeView_InsertItem(tree, "sin", nullptr, nullptr, nullptr, u64(uintptr_t(text)), 0, nullptr, 0);
    TREEITEM* other = TreeView_InsertItem(tree, "x", nullptr, nullptr, nullptr, 0, 0, nullptr, 0);
    TreeView_SetItemCallback(entry, helpKind);
    struct CASE {
        TREEITEM* selected;
        bool opens;
    } cases[] = {{other, false}, {entry, true}};
    // Selecting "x" opens nothing, so Run with no steps passes only if no modal comes up; the help
    // entry opens the dialog.
    for (const CASE& c : cases) {
        TreeView_SelectItem(c.selected, 1);
        if (!c.opens) {
            Run(TAVIK_CMD_HELP);
            continue;
        }
        // The dialog must be titled "Help", 320 wide, show the entry's text in its "help" child
        // and close with its "clos" button.
        Run(TAVIK_CMD_HELP, {[](WINDOW* d) {
                EXPECT_STREQ(d->text.text, "Help");
                EXPECT_EQ(d->rect.width, 320);
                cstring<256> shown;
                Window_GetText(Window_FindById(d, FOURCC("help")), &shown);
                EXPECT_STREQ(shown.text, text);
                Push(d, long(FOURCC("clos")));
            }});
    }
    // The MIDI map runs modally too; the step ends it with 0.
    Run(TAVIK_CMD_MIDI_MAP, {[](WINDOW* d) {
            EXPECT_STREQ(d->text.text, "Midi Mapping");
            Window_EndModal(d, 0);
        }});
    // An id that is no command does nothing.
    EXPECT_EQ(TavikPlugin_ButtonPushed(&Tavik_Plugin, FOURCC("xyzw")), 0u);
    // The pointer is cleared before the tree is destroyed so the document keeps no dead window.
    Editor_Document.projectTree = nullptr;
    Window_Destroy(tree);
}

// ---- The device ------------------------------------------------------------------------------

class DeviceCommandsTest : public CommandsTest {
protected:
    void TearDown() override
    {
        // The link and OSC socket are closed before the base TearDown drops the engine's document.
        Engine_CloseLink(engine);
        if (engine->oscSocket) Net_Close(Net_Context, engine->oscSocket);
        engine->oscSocket = nullptr;
        CommandsTest::TearDown();
    }
    // The texts of the "/vdml" frames the device has received so far.
    static std::vector<std::string> Texts(LinkPeer* device)
    {
        // Frames longer than 16 bytes addressed "/vdml" carry their text from byte 16, its length
        // read by GetBE at offset 12; a length of 20 takes bytes 16 to 35.
        std::vector<std::string> texts;
        std::string payload;
        // Frames are drained in arrival order, so a later call sees only newer texts.
        while (device->NextFrame(&payload))
            if (payload.size() > 16 && payload.compare(0, 5, "/vdml") == 0)
                texts.push_back(payload.substr(16, GetBE(payload, 12)));
        return texts;
    }
};

TEST_F(DeviceCommandsTest, SynchroTogglesAndConnectWhileConnectedOnlyDisconnects)
{
    // The OSC socket the disconnection reopens binds a fixed port: in a namespace of its own.
    Namespace ns("cmds");
    // The namespace needs the ip tool, and lo must be up before anything connects inside it.
    ASSERT_TRUE(ns.made) << "ip netns";
    ASSERT_TRUE(ns.Do("link set lo up"));
    ASSERT_TRUE(ns.Inside([&] {
        LinkPeer device;
        // The device's side is accepted before any command runs, so the frames sent below reach
        // it.
        ASSERT_EQ(Engine_ConnectDevice(engine, 0x7F000001, device.port, SOCKET_TCP, nullptr), 1);
        device.Accept();
        // Mode 3 is "on, send everything once": the runtime's next frame keeps 2.
        Run(TAVIK_CMD_SYNC);
        EXPECT_NE(engine->synchroTarget.mode, 0u);
        Run(TAVIK_CMD_SYNC);
        EXPECT_EQ(engine->synchroTarget.mode, 0u);
        EXPECT_EQ(Texts(&device), (std::vector<std::string>{"<SYNCHRO mode=\"3\"/>", "<SYNCHRO mode=\"0\"/>"}));
        // Connected: no dialog, only the disconnection.
        Run(TAVIK_CMD_CONNECT);
        EXPECT_EQ(engine->link, nullptr);
        // The next one opens the dialog; connecting in it sends the reset, the
        // OSC request, the synchro mode and the project with its header.
        LinkPeer second;
        engine->title.Assign("a\"b\\c");
        Paste(R"(<WINDOW class="Fader" text="f" x="10" y="10" width="80" height="200"/>)");
        Run(TAVIK_CMD_CONNECT, {[&](WINDOW* d) {
                EXPECT_STREQ(d->text.text, "Connection");
                // Ending the modal with 1 leads to the upload checked below; 2 further down asks
                // for a download instead.
                ASSERT_EQ(Engine_ConnectDevice(engine, 0x7F000001, second.port, SOCKET_TCP, nullptr), 1);
                second.Accept();
                Window_EndModal(d, 1);
            }});
        std::vector<std::string> texts = Texts(&second);
        // Everything sent on connecting arrives as one text frame.
        ASSERT_EQ(texts.size(), 1u);
        const std::string start = "<RESET/><OSC request=\"1\"/><SYNCHRO mode=\"0\"/><PROJECT title=\"a\\\"b\\\\c\" "
                                  "version=\"5800\"";
        EXPECT_EQ(texts[0].compare(0, start.size(), start), 0) << texts[0].substr(0, 200);
        EXPECT_NE(texts[0].find("<WINDOW class=\"Fader\" text=\"f\""), std::string::npos);
        // Download: the device sends its project; the document counts as open.
        Engine_CloseLink(engine);
        LinkPeer third;
        // Zeroing projectOpen lets the check below show that the download set it.
        Editor_Document.projectOpen = 0;
        Run(TAVIK_CMD_CONNECT, {[&](WINDOW* d) {
                ASSERT_EQ(Engine_ConnectDevice(engine, 0x7F000001, third.port, SOCKET_TCP, nullptr), 1);
                third.Accept();
                Window_EndModal(d, 2);
            }});
        // Only the request goes out; the project itself is sent by the device.
        EXPECT_EQ(Texts(&third), std::vector<std::string>{"<DOWNLOAD/>"});
        EXPECT_EQ(Editor_Document.projectOpen, 1u);
        Engine_CloseLink(engine);
    }));
}

} // namespace
