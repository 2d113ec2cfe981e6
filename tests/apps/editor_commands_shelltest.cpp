// The main window's commands and shortcuts, and the "Properties" panel, on
// the running editor: keys go through the window system's key delivery as
// the platform's would.
#include <cstdio>
#include <filesystem>
#include <functional>

#include "editor/edit_builders.h"
#include "editor/project_file.h"
#include "editor/main_window.h"
#include "editor/properties_panel.h"
#include "host/panels.h"
#include "host/pump.h"
#include "tests/apps/shell_fixture.h"
#include "windows/window.h"
#include "windows/winsys.h"

namespace {

constexpr long CTRL = 2, SHIFT = 1, ALT = 4;

// Returns the label of the newest undo entry, or an empty string when the history has none, so
// checks also work on a fresh document.
std::string UndoLabel()
{
    UNDO_ENTRY* e = Undo_TopUndo(&Editor_Document.history);
    return e ? e->label.text : "";
}

} // namespace

TEST_F(ShellTest, UndoRedoAndDeleteShortcuts)
{
    // Each row is one key chord with the undo count it should leave and whether the plug-ins'
    // recorder should log a "Key <code>" call for it.
    struct CASE {
        std::initializer_list<long> modifiers;
        long key;
        u32 undoneAfter; // undo entries left after the key
        bool reachesPlugins;
    };
    // Two pastes, so undo can run twice.
    const CASE cases[] = {
        {{CTRL}, 'Z', 1, true},      {{CTRL, SHIFT}, 'Z', 2, false}, {{CTRL}, 'Z', 1, true}, {{CTRL}, 'Y', 2, false},
        {{CTRL, ALT}, 'Z', 2, true}, {{CTRL}, 257, 2, true},         {{CTRL}, 269, 2, true}, {{}, 269, 3, false},
    };
    // Run takes a list of steps to run inside the live editor.
    Run({[&] {
        PasteFader("A", 10, 10);
        PasteFader("B", 100, 10);
        // Any alert raised by the two pastes fails the test, because later rows assume both Faders
        // exist.
        for (auto& a : alerts) ADD_FAILURE() << a.title << ": " << a.message;
        ASSERT_EQ(UndoCount(), 2u);
        EXPECT_EQ(UndoLabel(), "Paste");
        // The toolbar's Undo hint names the top entry's label and its shortcut.
        EXPECT_STREQ(Window_FindById(Editor_Document.mainWindow, FOURCC("undo"))->hint.text, "Undo Paste\n(Ctrl+Z)");
        for (const CASE& c : cases) {
            // The rows have no names, so the trace labels each one by key code and modifier count.
            SCOPED_TRACE(std::to_string(c.key) + " with " + std::to_string(c.modifiers.size()) + " modifiers");
            // Clearing the recorder means only this row's key is checked against reachesPlugins.
            recorder.calls.clear();
            // Undo and redo rebuild the selection; the deleting rows need one.
            if (WINDOW* b = FindText("B", Editor_Document.rootDesign)) Editor_Select(b, 1);
            // The rows go from 2 entries to 1 (Ctrl+Z), then 2 (Ctrl+Shift+Z), 1 (Ctrl+Z) and 2
            // (Ctrl+Y). Ctrl+Alt+Z, Ctrl+257 and Ctrl+269 leave 2. A bare 269 adds a third entry.
            Chord(c.modifiers, c.key);
            EXPECT_EQ(UndoCount(), c.undoneAfter);
            bool reached = false;
            // The row counts as reached if any recorded call equals the key's text; for example,
            // 'Z' gives "Key 90".
            for (const std::string& s : recorder.calls) reached |= s == "Key " + std::to_string(c.key);
            EXPECT_EQ(reached, c.reachesPlugins);
        }
        // The last row deleted the selected Fader.
        EXPECT_EQ(UndoLabel(), "Delete");
        // Fader B is gone from the design, not only deselected.
        EXPECT_EQ(FindText("B", Editor_Document.rootDesign), nullptr);
    }});
}

TEST_F(ShellTest, EHeldIsLiveModeAndItsRepeatsChangeNothing)
{
    Run({[&] {
        EDITOR_DOCUMENT* d = &Editor_Document;
        // The first press of E switches live mode on.
        KeyDown('E');
        EXPECT_EQ(d->liveMode, 1u);
        recorder.calls.clear();
        KeyDown('E');
        KeyDown('E');
        EXPECT_EQ(d->liveMode, 1u);
        // Held-key repeats reach the plug-ins marked "repeat" (69 is 'E'), and live mode stays at
        // 1 instead of toggling.
        EXPECT_EQ(recorder.calls, (std::vector<std::string>{"Key 69 repeat", "Key 69 repeat"}));
        KeyUp('E');
        // Releasing E leaves live mode.
        EXPECT_EQ(d->liveMode, 0u);
        // Ctrl+E exports instead (nothing selected: no panel).
        Chord({CTRL}, 'E');
        EXPECT_EQ(d->liveMode, 0u);
    }});
}

TEST_F(ShellTest, DocumentsOpenOrImportByTheirExtension)
{
    std::string saved = folder + "/saved.vdml";
    std::string project = folder + "/upper.XML";
    std::string module = folder + "/parts.VDLib";
    std::string other = folder + "/notes.txt";
    Shell_WriteFile(module,
                    "<VDML>\n<MODULE version=\"5800\"/>\n<WINDOW class=\"Fader\" text=\"Imported\" x=\"5\" y=\"6\" "
                    "width=\"60\" height=\"120\" zoom=\"1\"></WINDOW>\n</VDML>\n");
    Shell_WriteFile(other, "<VDML/>");
    Run({[&] {
        PasteFader("Saved", 7, 8);
        // The answer is queued before the button is pushed, so the file panel the save opens
        // returns this path at once.
        HostPanels_QueueAnswer({saved});
        // The 'save' button of an untitled project asks for a path.
        Window_SendMessage(Editor_Document.mainWindow, MSG_BUTTON_PUSHED, long(FOURCC("save")), 0, 0);
        // The panel asked for files matching a pattern that names the vdml extension.
        EXPECT_NE(HostPanels_LastRequest().pattern.find("vdml"), std::string::npos);
        // The saved project is copied under an upper-case .XML name, so opening it should bring
        // back the "Saved" Fader.
        std::filesystem::copy_file(saved, project);
        // A new project clears the design; the check below proves the later open really reloads
        // the Fader.
        Editor_NewProject();
        EXPECT_EQ(FindText("Saved", Editor_Document.rootDesign), nullptr);
        struct CASE {
            std::string path;
            long result;
            const char* appears;
        };
        // The .XML project opens and the .VDLib module imports, each returning 1. The .txt file is
        // refused with 0 even though it holds VDML.
        for (const CASE& c : {CASE{project, 1, "Saved"}, CASE{module, 1, "Imported"}, CASE{other, 0, nullptr}}) {
            SCOPED_TRACE(c.path);
            // The dropped path's pointer travels in the message's long parameter.
            long r = Window_SendMessage(Editor_Document.mainWindow, MSG_DOCUMENT_DROP, long(c.path.c_str()), 0, 0);
            EXPECT_EQ(r, c.result);
            if (c.appears) EXPECT_NE(FindText(c.appears, Editor_Document.rootDesign), nullptr);
        }
        // The title still names upper.XML after the module's import, so the import joined the open
        // project rather than replacing it.
        EXPECT_STREQ(Editor_Document.mainWindow->text.text, "Tavik Editor [upper.XML *]");
    }});
}

TEST_F(ShellTest, UnknownCommandsGoToThePluginsAndTheSettingsCloseOnEscape)
{
    Run({[&] {
             recorder.calls.clear();
             // "zzzz" is a command the main window doesn't handle.
             Window_SendMessage(Editor_Document.mainWindow, MSG_COMMAND, long(FOURCC("zzzz")), 0, 0);
             // The plug-ins receive it as a button push carrying the same code.
             EXPECT_EQ(recorder.calls, (std::vector<std::string>{"Button " + std::to_string(FOURCC("zzzz"))}));
         },
         [&] {
             // The settings frame is modal; Escape (posted for the modal loop) closes it.
             HostPump_Post(MSG_KEYDOWN, 259, 0);
             // The Escape is queued before this chord, so the modal loop the chord opens finds it
             // waiting.
             Chord({ALT}, 'S');
             EXPECT_EQ(FindText("Settings"), nullptr);
             // Focus returns to the design canvas once the frame closes.
             EXPECT_EQ(Window_GetFocus(), Editor_Document.rootDesign);
         }});
}

TEST_F(ShellTest, PropertiesFieldsAlignTheSelectionOrShowTheAnchor)
{
    Run({[&] {
        EDITOR_DOCUMENT* d = &Editor_Document;
        // The first panel serves as the properties panel that the fields are added to.
        WINDOW* panel = d->panels[0];
        ASSERT_NE(panel, nullptr);
        // The fields the inspector will make.
        for (u32 id : {FOURCC("x   "), FOURCC("y   "), FOURCC("widt"), FOURCC("heig"), FOURCC("text")})
            ASSERT_NE(Window_Create("EDIT", "", panel, int(id), nullptr, Window_MakeLayout(0, 0, 60, 20, 0)), nullptr);
        // The three Faders have widths 40, 50 and 70, so aligning them to 120 changes every one.
        WINDOW* a = PasteFader("A", 10, 10, 40, 100);
        WINDOW* b = PasteFader("B", 100, 10, 50, 100);
        WINDOW* c = PasteFader("C", 200, 10, 70, 100);
        ASSERT_TRUE(a && b && c);
        Editor_ClearSelection();
        for (WINDOW* w : {a, b, c}) Editor_SetSelected(w, 1);
        Editor_UpdateGeometryFields();
        // Whichever entry Editor_AnchorEntry reports is the reference the fields show and the
        // empty rows restore.
        WINDOW* anchor = Editor_AnchorEntry()->window;
        WINDOW* width = Window_FindById(panel, FOURCC("widt"));
        dstring text(64);
        // Reads a field's current text into the shared 64-character buffer.
        auto shown = [&](u32 id) { return std::string(Window_GetText(Window_FindById(panel, id), &text)->text); };
        EXPECT_EQ(shown(FOURCC("widt")), std::to_string(anchor->rect.width));
        EXPECT_EQ(shown(FOURCC("x   ")), std::to_string(anchor->rect.x));

        struct CASE {
            u32 id;
            const char* typed;
            u32 entries; // new undo entries
            std::function<std::string()> expected;
            std::string label;
        };
        auto number = [](i32 v) { return std::to_string(v); };
        // Typing 120 into the width field resizes all three Faders under one "Align Width" entry.
        // Committing an empty field adds no entry and puts the anchor's value back.
        const CASE cases[] = {
            {FOURCC("widt"), "120", 1, [&] { return std::string("120"); }, "Align Width"},
            {FOURCC("widt"), "", 0, [&] { return number(anchor->rect.width); }, ""},
            {FOURCC("x   "), "", 0, [&] { return number(anchor->rect.x); }, ""},
            {FOURCC("y   "), "", 0, [&] { return number(anchor->rect.y); }, ""},
            {FOURCC("text"), "", 0, [&] { return std::string(anchor->text.text); }, ""},
        };
        for (const CASE& k : cases) {
            SCOPED_TRACE(std::string(k.typed) + " into " + std::to_string(k.id));
            WINDOW* field = Window_FindById(panel, k.id);
            Window_SetText(field, k.typed);
            u32 before = UndoCount();
            // MSG_CHANGE_END, carrying the field's id, is what commits the typed text.
            Window_SendMessage(panel, MSG_CHANGE_END, long(k.id), 0, 0);
            EXPECT_EQ(UndoCount(), before + k.entries);
            if (k.entries) EXPECT_EQ(UndoLabel(), k.label);
            // The expected value is computed only after the commit, so it reads the anchor's rect
            // as it is now.
            EXPECT_EQ(shown(k.id), k.expected());
        }
        for (WINDOW* w : {a, b, c}) EXPECT_EQ(w->rect.width, 120);
        // The alignment buttons use the reference's own value.
        Window_SendMessage(panel, MSG_BUTTON_PUSHED, long(FOURCC("alit")), 0, 0);
        EXPECT_EQ(UndoLabel(), "Align Top");
        for (WINDOW* w : {a, b, c}) EXPECT_EQ(w->rect.y, anchor->rect.y);
        Editor_ClearSelection();
        Editor_UpdateGeometryFields();
        // The object inspector empties its pages when nothing is selected.
        if (Window_IsWindow(width)) EXPECT_STREQ(Window_GetText(width, &text)->text, "0");
    }});
}
