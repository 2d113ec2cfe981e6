// The SCRIPT dock end to end: a script typed with a syntax error and fixed,
// its colours read back from the frame, the commit on leaving and its undo;
// each trigger kind's settings page; and the inspector pages of every kind.
#include "tests/apps/editor_x.h"

#include <algorithm>
#include <chrono>
#include "windows/modal.h"

#include "controls/checkbox.h"
#include "controls/combo.h"
#include "controls/text_field.h"
#include "editor/edit_builders.h"
#include "editor/inspector/inspector.h"
#include "editor/module_clipboard.h"
#include "editor/tavik/kinds.h"

TEST_F(EditorX, TheScriptPanel)
{
    EDITOR_DOCUMENT* d = &Editor_Document;
    MultilineScriptInspectorWindow* panel = nullptr;
    SCRIPT* script = nullptr;
    const std::string original = "decl a;\na = 1;";
    u32 base = 0; // the actions before the edit
    auto editorRect = [&] { return ScreenRect(panel->codeEditor); };
    // The frame after the last change: asked for, then waited on.
    auto frameAgain = [&] {
        g_frame.clear();
        Window_Invalidate(d->mainWindow);
    };
    FreshFrame freshFrame; // true once a frame drawn after asking for it is there
    int result = Run({
        Maximise(),
        NewProject(),
        {"a selected script in the panel",
         [&] {
             // A script of the project's root object, stored as a project would hold it.
             ENGINE* engine = Object_FindEngine(d->rootDesign);
             OBJECT* owner = engine ? engine->rootObject : nullptr;
             script = owner ? Object_AddScript(owner, "go()") : nullptr;
             EXPECT_NE(script, nullptr);
             if (!script) return true;
             script->source.Assign(original.c_str());
             base = Undos();
             // The SCRIPT dock's panel, or one of our own where the dock is not there.
             panel = ScriptPanel_Get();
             if (!panel) {
                 WINDOW* frame =
                     Window_Create("FRAME", "SCRIPT", d->mainWindow, 0, {}, Window_MakeLayout(300, 430, 760, 300, 0));
                 panel = MultilineScriptInspectorWindow::create("", frame, 0, {},
                                                                Window_MakeLayout(0, 0, 0, 0, LAYOUT_STRETCH));
             }
             EXPECT_NE(panel, nullptr);
             if (!panel) return true;
             Mapping_Selection = MAPPING_SELECTION{};
             Mapping_Selection.script = script;
             Mapping_Selection.owner = owner;
             ScriptPanel_Refresh();
             return true;
         }},
        {"the code editor laid out and drawn",
         [&] {
             if (!panel || !script) return true;
             // The shown editor is laid out with the next frame: its rect before then is not where it is drawn.
             if (editorRect().height < 60 || !freshFrame()) return false;
             WINDOWRECT r = editorRect();
             // Below the text: the caret goes to its end.
             Xdo("mousemove --sync " + At(r.x + r.width / 2, r.y + r.height - 20) +
                 " click 1 sleep 0.3 key Return type --delay 60 'if (a >'");
             return true;
         }},
        {"a syntax error turns the text red",
         [&] {
             if (!panel || !script) return true;
             if (std::string(CodeEditor_GetText(panel->codeEditor)) != original + "\nif (a >") return false;
             if (!freshFrame()) return false;
             EXPECT_GT(CountColour(editorRect(), 0x7F2C2C), 20);
             EXPECT_EQ(CountColour(editorRect(), 0x7F5027), 0);
             Shot("script_panel_syntax_error.png");
             Xdo("type --delay 60 ' 1) { a = 2; }'");
             return true;
         }},
        {"fixed, the keyword takes its colour",
         [&] {
             if (!panel || !script) return true;
             if (std::string(CodeEditor_GetText(panel->codeEditor)) != original + "\nif (a > 1) { a = 2; }")
                 return false;
             if (!freshFrame()) return false;
             EXPECT_GT(CountColour(editorRect(), 0x7F5027), 20);
             EXPECT_EQ(CountColour(editorRect(), 0x7F2C2C), 0);
             Shot("script_panel_fixed.png");
             EXPECT_EQ(Undos(), base) << "nothing is written while typing";
             WINDOWRECT canvas = ScreenRect(d->rootDesign);
             Xdo("mousemove --sync " + At(canvas.x + canvas.width - 40, canvas.y + 30) + " click 1");
             return true;
         }},
        {"clicking outside writes one Edit Script",
         [&] {
             if (!panel || !script) return true;
             if (Undos() != base + 1) return false;
             EXPECT_EQ(std::string(Undo_TopUndo(&d->history)->label.text), "Edit Script");
             EXPECT_EQ(std::string(script->source.text), original + "\nif (a > 1) { a = 2; }");
             Xdo("key ctrl+z");
             return true;
         }},
        {"Ctrl+Z brings the old text back",
         [&] {
             if (!panel || !script) return true;
             if (Undos() != base) return false;
             EXPECT_EQ(Redos(), 1u);
             EXPECT_EQ(std::string(script->source.text), original);
             EXPECT_EQ(std::string(CodeEditor_GetText(panel->codeEditor)), original);
             frameAgain();
             return true;
         }},
        {"the picture",
         [&] {
             if (g_frame.empty()) return false;
             Shot("script_panel_undone.png");
             Mapping_Selection = MAPPING_SELECTION{};
             Xdo("mousemove --sync 640 400 key ctrl+q");
             return true;
         }},
    });
    EXPECT_EQ(result, 0);
}

namespace {

// The script's settings page as the execution-mode row shows it, or null.
MultilineScriptInspectorWindow::ExecutionModeSettingsWindow* Page(MultilineScriptInspectorWindow* panel)
{
    return panel && panel->executionMode ? panel->executionMode->page() : nullptr;
}

} // namespace

// Choosing a trigger kind in the execution-mode combo (opened with a click,
// moved with the arrow keys) shows that kind's settings page. Each move waits
// on the editor's state, not on time: the drop-down open before the keys, the
// kind written before the next choice.
TEST_F(EditorX, ChoosingATriggerKindShowsItsPage)
{
    EDITOR_DOCUMENT* d = &Editor_Document;
    MultilineScriptInspectorWindow* panel = nullptr;
    SCRIPT* script = nullptr;
    // Each kind chosen in turn and the picture taken of its page.
    struct CHOICE {
        u32 kind;
        const char* shot;
    };
    const CHOICE choices[] = {
        {TRIGGER_MIDI, "script_page_midi.png"},
        {TRIGGER_OSC, "script_page_osc.png"},
        {TRIGGER_CLOCK, "script_page_clock.png"},
        {TRIGGER_EXPRESSION, "script_page_expression.png"},
        {TRIGGER_LOAD, nullptr},
    };
    // The combo's items in order, by kind.
    const u32 order[] = {TRIGGER_EXPRESSION, TRIGGER_FRAME, TRIGGER_CLOCK, TRIGGER_OSC,
                         TRIGGER_MIDI,       TRIGGER_LOAD,  TRIGGER_MANUAL};
    auto indexOf = [&](u32 kind) { return int(std::find(std::begin(order), std::end(order), kind) - order); };
    size_t next = 0;
    FreshFrame freshFrame;
    // One choice, step by step: 0 press on the combo, held; 1 the drop-down
    // open, the pointer on the kind's row; 2 released there (more than 200 ms
    // after the opening, so the release chooses); 3 closed, the kind written.
    // A click's own release would close the drop-down without a choice when
    // it comes more than half a second after the opening.
    int phase = 0;
    std::chrono::steady_clock::time_point onRow;
    auto choose = [&](u32 kind) {
        switch (phase) {
        case 0: {
            WINDOWRECT r = ScreenRect(panel->executionMode->combo);
            // Away first: "mousemove --sync" to where the pointer already is
            // (the last choice's release) waits until xdotool's own timeout.
            Xdo("mousemove 1 1 mousemove --sync " + At(r.x + r.width / 2, r.y + r.height / 2) + " mousedown 1");
            phase = 1;
            return false;
        }
        case 1: {
            COMBOWINDOW* combo = Combo_Cast(panel->executionMode->combo);
            WINDOW* drop = combo ? combo->dropDown : nullptr;
            if (!drop || !Window_GetModal()) return false;
            WINDOWRECT r = ScreenRect(drop);
            int row = combo->rowHeight;
            Xdo("mousemove --sync " + At(r.x + r.width / 3, r.y + indexOf(kind) * row + row / 2 - drop->scrollY));
            onRow = std::chrono::steady_clock::now();
            phase = 2;
            return false;
        }
        case 2:
            if (std::chrono::steady_clock::now() - onRow < std::chrono::milliseconds(300)) return false;
            Xdo("mouseup 1");
            phase = 3;
            return false;
        default:
            if (Window_GetModal()) return false;
            EXPECT_EQ(script->triggerType, kind);
            phase = 0;
            return true;
        }
    };
    std::vector<STEP> steps = {
        Maximise(),
        NewProject(),
        {"a selected script",
         [&] {
             if (d->projectPath.length) return false;
             ENGINE* engine = Object_FindEngine(d->rootDesign);
             OBJECT* owner = engine ? engine->rootObject : nullptr;
             script = owner ? Object_AddScript(owner, "go()") : nullptr;
             panel = ScriptPanel_Get();
             EXPECT_NE(script, nullptr);
             EXPECT_NE(panel, nullptr);
             if (!script || !panel) return true;
             Mapping_Selection = MAPPING_SELECTION{};
             Mapping_Selection.script = script;
             Mapping_Selection.owner = owner;
             ScriptPanel_Refresh();
             return true;
         }},
        {"the row laid out",
         [&] {
             if (!panel || !script) return true;
             if (ScreenRect(panel->executionMode->combo).height < 10 || !freshFrame()) return false;
             EXPECT_EQ(Page(panel), nullptr) << "Manual has no page";
             return true;
         }},
    };
    for (size_t i = 0; i < std::size(choices); i++) {
        steps.push_back({std::string("choose kind ") + std::to_string(choices[i].kind),
                         [&, i] { return !panel || !script || choose(choices[i].kind); }});
        steps.push_back({std::string("the page of kind ") + std::to_string(choices[i].kind), [&, i] {
                             if (!panel || !script) return true;
                             const CHOICE& c = choices[i];
                             EXPECT_EQ(script->triggerType, c.kind);
                             auto* page = Page(panel);
                             if (c.shot) {
                                 if (!page || !freshFrame()) return false;
                                 EXPECT_EQ(u32(page->id), c.kind);
                                 EXPECT_TRUE(page->flags & WINDOW_VISIBLE);
                                 EXPECT_GT(ScreenRect(page).width, 100);
                                 Shot(c.shot);
                             } else {
                                 EXPECT_EQ(page, nullptr) << "On Load has no page";
                             }
                             next = i + 1;
                             return true;
                         }});
    }
    steps.push_back({"quit", [] {
                         Xdo("mousemove --sync 640 400 key ctrl+q");
                         return true;
                     }});
    int result = Run(steps);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(next, std::size(choices));
    Mapping_Selection = MAPPING_SELECTION{};
}

namespace {

bool Shown(WINDOW* w)
{
    for (; w; w = Window_GetParent(w))
        if (!(w->flags & WINDOW_VISIBLE)) return false;
    return true;
}

// Shown once its page is in front: the pages behind the front one are hidden
// by their dock, not by the kind (the Canvas's rows are all on Behavior).
bool ShownInPage(WINDOW* w, WINDOW* page)
{
    for (; w && w != page; w = Window_GetParent(w))
        if (!(w->flags & WINDOW_VISIBLE)) return false;
    return w == page;
}

// The first enabled control of this class shown in its page.
WINDOW* FirstControl(WINDOW* page, const char* className, const std::function<bool(WINDOW*)>& suits,
                     WINDOW* under = nullptr)
{
    WINDOW* w = under ? under : page;
    for (WINDOW* c = w ? w->first : nullptr; c; c = c->next) {
        if (Inspector_IsClass(c, className) && ShownInPage(c, page) && Window_IsEnabled(c) && suits(c)) return c;
        if (WINDOW* found = FirstControl(page, className, suits, c)) return found;
    }
    return nullptr;
}

int Count(WINDOW* w)
{
    int n = 0;
    for (WINDOW* c = w ? w->first : nullptr; c; c = c->next) n += 1 + Count(c);
    return n;
}

// One edit through the object's inspector pages: a check box turned, else a
// whole-number field raised by one. The control edited, or null.
WINDOW* EditOneField(EditorWindowHandle* h)
{
    for (u32 p = 0; p < h->panelCount; p++)
        if (WINDOW* box = FirstControl(h->panels[p], "CHECKBOX", [](WINDOW*) { return true; })) {
            int on = Checkbox_GetCheck(box) ? 0 : 1;
            Checkbox_SetCheck(box, on);
            ObjectInspector_Message(Inspector_FrameOf(box), MSG_ITEM_CHECKED, long(box->id), 0, on);
            return box;
        }
    auto number = [](WINDOW* f) {
        std::string t = TextField_GetText(f);
        return !t.empty() && t.find_first_not_of("0123456789") == std::string::npos && t.size() < 6;
    };
    for (u32 p = 0; p < h->panelCount; p++)
        if (WINDOW* field = FirstControl(h->panels[p], "TEXTFIELD", number)) {
            std::string text = std::to_string(std::stoi(TextField_GetText(field)) + 1);
            TextField_SetText(field, text.c_str());
            ObjectInspector_Message(Inspector_FrameOf(field), MSG_CHANGE_END, long(field->id), long(text.c_str()), 0);
            return field;
        }
    auto choices = [](WINDOW* c) { return Combo_GetFirstItem(c) && ComboItem_GetNext(Combo_GetFirstItem(c)); };
    for (u32 p = 0; p < h->panelCount; p++)
        if (WINDOW* combo = FirstControl(h->panels[p], "COMBO", choices)) {
            COMBOITEM* item = Combo_GetFirstItem(combo);
            if (item == Combo_GetSelectedItem(combo)) item = ComboItem_GetNext(item);
            ComboItem_Select(item);
            ObjectInspector_Message(Inspector_FrameOf(combo), MSG_ITEM_SELECTED, long(combo->id), long(item),
                                    long(ComboItem_GetData(item)));
            return combo;
        }
    return nullptr;
}

} // namespace

// Every control kind made in a new project, selected alone: its inspector
// pages show, and one edit through them is one undoable action.
TEST_F(EditorX, EveryKindShowsAndEditsItsPages)
{
    EDITOR_DOCUMENT* d = &Editor_Document;
    const std::vector<std::string> shots = {"Pads", "Multiball", "Leds", "StepNote", "Canvas"};
    int checked = 0;
    WINDOW* object = nullptr;
    FreshFrame freshFrame;
    std::vector<STEP> steps = {
        Maximise(), NewProject(), {"the new project drawn", [&] { return !d->projectPath.length && freshFrame(); }}};
    for (const TAVIK_KIND_ENTRY& e : TavikKinds_Table) {
        std::string kind = e.className, name = "o" + kind;
        steps.push_back({kind + " made and selected", [&, kind, name] {
                             Editor_ClearSelection();
                             std::string xml = "<WINDOW class=\"" + kind + "\" text=\"" + name +
                                               "\" x=\"200\" y=\"150\" width=\"200\" height=\"200\"/>";
                             Editor_PasteText("Paste", xml.c_str());
                             object = Find(name.c_str(), d->rootDesign);
                             EXPECT_NE(object, nullptr) << kind;
                             if (!object) return true;
                             Editor_ClearSelection();
                             Editor_SetSelected(object, 1);
                             d->anchor = 0;
                             Editor_RebuildInspector();
                             return true;
                         }});
        steps.push_back({kind + " pages shown and edited", [&, kind] {
                             if (!object) return true;
                             bool shot = std::find(shots.begin(), shots.end(), kind) != shots.end();
                             if (shot && !freshFrame()) return false;
                             EditorWindowHandle* h = Editor_GetHandle(object);
                             EXPECT_TRUE(h && h->panelCount > 0) << kind;
                             if (!h || !h->panelCount) return true;
                             int controls = 0;
                             for (u32 p = 0; p < h->panelCount; p++) controls += Count(h->panels[p]);
                             EXPECT_GT(controls, 3) << kind;
                             EXPECT_TRUE(Shown(h->panels[0])) << kind << ": the first page shows";
                             if (shot) Shot(("inspector_" + kind + ".png").c_str());
                             u32 undos = Undos();
                             WINDOW* edited = EditOneField(h);
                             EXPECT_NE(edited, nullptr) << kind << ": no field to edit";
                             if (edited) EXPECT_EQ(Undos(), undos + 1) << kind << ": the edit made no action";
                             checked++;
                             object = nullptr;
                             return true;
                         }});
    }
    steps.push_back({"quit", [] {
                         Xdo("mousemove --sync 640 400 key ctrl+q");
                         return true;
                     }});
    int result = Run(steps);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(checked, TAVIK_CONTROL_KINDS);
}
