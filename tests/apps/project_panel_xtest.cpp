// The project panel's creation buttons in the running editor: with an object
// selected and after a click on the interface's empty part deselected it,
// each is enabled and its picture shows dark on the button's light face; a
// click on "Create Expression" with the object selected opens that dialog.
#include "controls/text_field.h"
#include "editor/canvas.h"
#include "editor/tavik/plugin.h"
#include "editor/tavik/project_browser.h"
#include "runtime/custom_midi.h"
#include "tests/apps/editor_x.h"
#include "windows/modal.h"

namespace {

// One Fader, "Mine", at 100,100 in a 1000x800 interface, leaving the interface's top left corner
// empty.
const char* kProject = "<VDML>\n<PROJECT version=\"5800\" width=\"1000\" height=\"800\"/>\n"
                       "<WINDOW class=\"VONDINTERFACE\" text=\"Default\" x=\"0\" y=\"0\" width=\"1000\" height=\"800\">"
                       "<WINDOW class=\"Fader\" text=\"Mine\" x=\"100\" y=\"100\" width=\"100\" height=\"300\" "
                       "zoom=\"1\"></WINDOW></WINDOW>\n</VDML>\n";

// The pictures are drawn at grey 0.22 on the face: channels near 0x1C.
constexpr u32 kPicture = 0x1C1C1C;

// The six creation buttons, found by their ids in the project panel in a fixed order. A button not
// found becomes a null entry, which ExpectEnabledAndShown asserts on.
std::vector<WINDOW*> PanelButtons()
{
    std::vector<WINDOW*> buttons;
    for (u32 id : {FOURCC("nint"), FOURCC("nobj"), FOURCC("nexp"), FOURCC("nmid"), FOURCC("nres"), FOURCC("nscr")})
        buttons.push_back(Window_FindById(Editor_Document.projectPanel, int(id)));
    return buttons;
}

void ExpectEnabledAndShown(const char* when)
{
    // Each button must be enabled and show more than 20 pixels of the picture's colour within its
    // screen rect. A null button ends the helper through its ASSERT, so the buttons after it go
    // unchecked.
    for (WINDOW* b : PanelButtons()) {
        ASSERT_NE(b, nullptr) << when;
        EXPECT_TRUE(Window_IsEnabled(b)) << when << ": " << Window_GetId(b);
        EXPECT_GT(CountColour(ScreenRect(b), kPicture), 20) << when << ": " << Window_GetId(b);
    }
}

} // namespace

TEST_F(EditorX, ProjectPanelButtonsAreEnabledAndShowTheirPictures)
{
    EDITOR_DOCUMENT* d = &Editor_Document;
    std::string path = folder + "/stage.vdml";
    Shell_WriteFile(path, kProject);
    // Each frame check gates its own step, one for the selected state and one for the deselected
    // state.
    FreshFrame selectedFrame, deselectedFrame;
    auto mine = [&] { return Find("Mine", d->rootDesign); };

    int result = Run(
        {
            Maximise(),
            OpenThenClick("stage.vdml", mine),
            {"with the fader selected",
             [&] {
                 // The step returns false until the click has selected the fader, then until
                 // selectedFrame passes.
                 if (!Editor_GetHandle(mine())->selected) return false;
                 if (!selectedFrame()) return false;
                 ExpectEnabledAndShown("selected");
                 Shot("project-panel-buttons.png");
                 Xdo(ClickAt(Middle(Window_FindById(d->projectPanel, int(FOURCC("nexp"))))));
                 return true;
             }},
            {"the Create Expression dialog",
             [&] {
                 WINDOW* dialog = Window_GetModal();
                 if (!dialog) return false;
                 EXPECT_STREQ(dialog->text.text, "Create Expression");
                 // The dialog is closed from code, so that the test goes on with the object still
                 // selected.
                 Window_EndModal(dialog, 2);
                 return true;
             }},
            {"back, a click on the interface's empty part",
             [&] {
                 if (Window_GetModal()) return false;
                 WINDOWRECT ir = ScreenRect(Window_GetParent(mine()));
                 // 20 pixels in from the interface's corner lies outside the fader, which starts
                 // at 100,100, so this click hits only the interface and deselects.
                 Xdo("mousemove --sync " + At(ir.x + 20, ir.y + 20) + " click 1");
                 return true;
             }},
            {"with the fader deselected",
             [&] {
                 g_stepSaw = "selected: " + std::to_string(d->selectionCount);
                 // Waits until the fader is no longer selected; g_stepSaw keeps the selection
                 // count seen.
                 if (Editor_GetHandle(mine())->selected) return false;
                 if (!deselectedFrame()) return false;
                 ExpectEnabledAndShown("deselected");
                 return true;
             }},
        },
        {path});
    EXPECT_EQ(result, 0);
}

// The creation dialogs from the keyboard: Return creates in "Create Custom
// MIDI" as in "Create Expression", and after each the focus is back where it
// was before the dialog, so the next keys typed do not rename the object.
TEST_F(EditorX, CreationDialogsTakeReturnAndGiveTheFocusBack)
{
    EDITOR_DOCUMENT* d = &Editor_Document;
    std::string path = folder + "/stage.vdml";
    Shell_WriteFile(path, kProject);
    // before holds the focus just before a dialog opens; base holds the undo count then. Each
    // creation must add exactly one action on top of base.
    WINDOW* before = nullptr;
    u32 base = 0;
    auto mine = [&] { return Find("Mine", d->rootDesign); };
    auto nameField = [&] { return Window_FindById(d->panels[0], FOURCC("text")); };
    auto button = [&](u32 id) { return Window_FindById(d->projectPanel, int(id)); };
    // Returns false until the modal window has the given title, then types the text slowly and
    // sends Return through a time-limited xdotool.
    auto typeInDialog = [](const char* title, const char* text) {
        WINDOW* dialog = Window_GetModal();
        if (!dialog || std::string(dialog->text.text) != title) return false;
        Xdo(std::string("type --delay 60 '") + text + "'; sleep 0.2; timeout 10 xdotool key Return");
        return true;
    };
    // The dialog closed with one action of this label, and the focus is back.
    auto created = [&](const char* label) {
        g_stepSaw = "modal " + std::string(Window_GetModal() ? Window_GetModal()->text.text : "none") + ", " +
                    std::to_string(Undos() - base) + " actions";
        // Waits until the dialog has closed and exactly one action has been added.
        if (Window_GetModal() || Undos() != base + 1) return false;
        EXPECT_EQ(std::string(Undo_TopUndo(&d->history)->label.text), label);
        EXPECT_EQ(Window_GetFocus(), before) << label;
        // The name field must not have the focus, else the typing after the dialog would rename
        // the fader.
        EXPECT_NE(Window_GetFocus(), nameField()) << label;
        return true;
    };

    int result = Run(
        {
            Maximise(),
            OpenThenClick("stage.vdml", mine),
            {"the fader selected, Create Custom MIDI",
             [&] {
                 if (!Editor_GetHandle(mine())->selected) return false;
                 before = Window_GetFocus();
                 // Taken before the click, so the action that the dialog adds is counted from
                 // here.
                 base = Undos();
                 Xdo(ClickAt(Middle(button(FOURCC("nmid")))));
                 return true;
             }},
            {"a name and Return", [&] { return typeInDialog("Create Custom MIDI", "m1"); }},
            {"the custom MIDI is made",
             [&] {
                 if (!created("Create Custom MIDI")) return false;
                 EXPECT_NE(Object_FindCustomMidi(Object_Cast(mine()), "m1"), nullptr);
                 // Reset for the Create Expression dialog, which must again add exactly one
                 // action.
                 base = Undos();
                 Xdo(ClickAt(Middle(button(FOURCC("nexp")))));
                 return true;
             }},
            {"an expression and Return", [&] { return typeInDialog("Create Expression", "e1"); }},
            {"the expression is made; more typing",
             [&] {
                 if (!created("Create Expression")) return false;
                 base = Undos();
                 // Typed with the focus wherever the dialog left it. The next step expects no
                 // rename and no new action.
                 Xdo("type --delay 60 'Knobby'; sleep 0.2; timeout 10 xdotool key Return");
                 return true;
             }},
            {"the typing renamed nothing",
             [&] {
                 EXPECT_STREQ(mine() ? mine()->text.text : "(renamed)", "Mine");
                 EXPECT_EQ(std::string(TextField_GetText(nameField())), "Mine");
                 // Equal to base: the typing and Return added no action.
                 EXPECT_EQ(Undos(), base);
                 Xdo("mousemove --sync 640 400 key ctrl+q");
                 return true;
             }},
        },
        {path});
    EXPECT_EQ(result, 0);
}

// A double click on an expression or a script in the project tree gives the
// keyboard to the script panel's editor of that record: what is typed next
// edits the record, never the object's name.
TEST_F(EditorX, OpeningARecordGivesTheKeysToItsEditor)
{
    EDITOR_DOCUMENT* d = &Editor_Document;
    std::string path = folder + "/stage.vdml";
    std::string project = kProject;
    // The first "</WINDOW></WINDOW>" is the fader's end followed by the interface's, so the
    // variable and the script go inside the fader.
    project.insert(project.find("</WINDOW></WINDOW>"), R"(<VARIABLE name="e1=x/2"/><SCRIPT name="s" script="x=1;"/>)");
    Shell_WriteFile(path, project);
    u32 base = 0;
    // Found by its name once: a rename must not lose it.
    WINDOW* fader = nullptr;
    // The pointer is returned only while it is still a live window; a rename leaves it unchanged.
    auto mine = [&] { return Window_IsWindow(fader) ? fader : nullptr; };
    auto expression = [&]() -> VARIABLE* {
        // Walks the fader's variables for one whose name is e1; null when the fader is gone or
        // there is no such variable.
        for (VARIABLE* v = mine() ? Object_Cast(mine())->variables.first : nullptr; v; v = v->next)
            if (std::string(v->name.text) == "e1") return v;
        return nullptr;
    };
    auto script = [&] { return mine() ? Object_Cast(mine())->scripts.first : nullptr; };
    auto openInTree = [&](void* record) {
        // The records' items are in their object's folded item: unfold the way to it.
        TREEITEM* item = record ? ProjectBrowser_ItemOf(record) : nullptr;
        // Each ancestor is expanded, up to the root, so that the item can be shown and given a
        // point.
        for (TREEITEM* p = item ? TreeView_GetParentItem(item) : nullptr; p; p = TreeView_GetParentItem(p))
            TreeView_SetItemExpanded(p, 1);
        TreeView_ShowItem(item);
        POINT at = {0, 0};
        g_stepSaw = "no point for the record's item";
        // Without an item or its point the step returns false and is tried again.
        if (!item || !TreeItemPoint(d->projectTree, item, &at)) return false;
        // Two clicks 10 ms apart on the item's point make the double click.
        Xdo("mousemove --sync " + At(at.x, at.y) + " click --repeat 2 --delay 10 1");
        return true;
    };
    auto nameKept = [&] {
        EXPECT_STREQ(mine() ? mine()->text.text : "(renamed)", "Mine");
        EXPECT_EQ(std::string(TextField_GetText(Window_FindById(d->panels[0], FOURCC("text")))), "Mine");
    };

    int result = Run(
        {
            Maximise(),
            {"the project is open, the expression double-clicked",
             [&] {
                 // Waits for the maximised width and for the title of the opened project.
                 if (Window_GetWidth(d->mainWindow) != 1280 || Title() != "Tavik Editor [stage.vdml]") return false;
                 MeasureOffset();
                 fader = Find("Mine", d->rootDesign);
                 base = Undos();
                 // The step passes only once the double click on the expression's item has been
                 // sent.
                 return openInTree(expression());
             }},
            {"the expression shown; typing",
             [&] {
                 // Waits until the expression is the shown record before typing.
                 if (Mapping_Selection.variable != expression()) return false;
                 Xdo("sleep 0.3 type --delay 60 'Knobby'; sleep 0.2; timeout 10 xdotool key Return");
                 return true;
             }},
            {"the expression took the keys",
             [&] {
                 g_stepSaw = std::to_string(Undos() - base) + " actions, expression " + expression()->expression.text;
                 // Waits for exactly one new action: the edit of the expression.
                 if (Undos() != base + 1) return false;
                 EXPECT_EQ(std::string(Undo_TopUndo(&d->history)->label.text), "Edit Expression");
                 EXPECT_NE(std::string(expression()->expression.text).find("Knobby"), std::string::npos);
                 nameKept();
                 // Passes only once the script's item has been double-clicked, just as for the
                 // expression.
                 return openInTree(script());
             }},
            {"the script shown; typing",
             [&] {
                 if (Mapping_Selection.script != script()) return false;
                 Xdo("sleep 0.3 type --delay 60 'Knobby'");
                 return true;
             }},
            {"the script's editor took the keys",
             [&] {
                 WINDOW* code = ScriptPanel_Get()->codeEditor;
                 g_stepSaw = std::string("code ") + CodeEditor_GetText(code);
                 // Returns false until the typed word shows in the script's code editor.
                 if (std::string(CodeEditor_GetText(code)).find("Knobby") == std::string::npos) return false;
                 EXPECT_EQ(Window_GetFocus(), code);
                 nameKept();
                 // The history counts as saved when Ctrl+Q is sent.
                 Undo_MarkSaved(&d->history);
                 Xdo("mousemove --sync 640 400 key ctrl+q");
                 return true;
             }},
        },
        {path});
    EXPECT_EQ(result, 0);
}
