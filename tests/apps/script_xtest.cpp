// The SCRIPT dock end to end: a script typed with a syntax error and fixed,
// its colours read back from the frame, the commit on leaving and its undo.
#include "tests/apps/editor_x.h"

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
    bool asked = false;
    // True once a frame drawn after the call that asked for it is there.
    auto freshFrame = [&] {
        if (!asked) {
            asked = true;
            frameAgain();
            return false;
        }
        if (g_frame.empty()) return false;
        asked = false;
        return true;
    };
    int result = Run({
        Maximise(),
        {"a new project",
         [&] {
             if (Window_GetWidth(d->mainWindow) != 1280) return false;
             MeasureOffset();
             Xdo("mousemove --sync 640 400 key ctrl+n");
             return true;
         }},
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
// moved with the arrow keys) shows that kind's settings page.
TEST_F(EditorX, ChoosingATriggerKindShowsItsPage)
{
    EDITOR_DOCUMENT* d = &Editor_Document;
    MultilineScriptInspectorWindow* panel = nullptr;
    SCRIPT* script = nullptr;
    // From "Manual", the last of the seven: the keys to each kind, the kind and
    // the picture taken of its page.
    struct CHOICE {
        const char* keys;
        u32 kind;
        const char* shot;
    };
    const CHOICE choices[] = {
        {"Up Up", TRIGGER_MIDI, "script_page_midi.png"},
        {"Up", TRIGGER_OSC, "script_page_osc.png"},
        {"Up", TRIGGER_CLOCK, "script_page_clock.png"},
        {"Up Up", TRIGGER_EXPRESSION, "script_page_expression.png"},
        {"Down Down Down Down Down", TRIGGER_LOAD, nullptr},
    };
    size_t next = 0;
    bool asked = false;
    auto freshFrame = [&] {
        if (!asked) {
            asked = true;
            g_frame.clear();
            Window_Invalidate(d->mainWindow);
            return false;
        }
        if (g_frame.empty()) return false;
        asked = false;
        return true;
    };
    auto choose = [&](const char* keys) {
        WINDOWRECT r = ScreenRect(panel->executionMode->combo);
        Xdo("mousemove --sync " + At(r.x + r.width / 2, r.y + r.height / 2) + " click 1 sleep 1 key " + keys +
            " sleep 0.2 key Return");
    };
    std::vector<STEP> steps = {
        Maximise(),
        {"a new project",
         [&] {
             if (Window_GetWidth(d->mainWindow) != 1280) return false;
             MeasureOffset();
             Xdo("mousemove --sync 640 400 key ctrl+n");
             return true;
         }},
        {"a selected script",
         [&] {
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
             choose(choices[0].keys);
             return true;
         }},
    };
    for (size_t i = 0; i < std::size(choices); i++)
        steps.push_back({std::string("chosen: kind ") + std::to_string(choices[i].kind), [&, i] {
                             if (!panel || !script) return true;
                             const CHOICE& c = choices[i];
                             if (script->triggerType != c.kind) return false;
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
                             if (next < std::size(choices))
                                 choose(choices[next].keys);
                             else
                                 Xdo("mousemove --sync 640 400 key ctrl+q");
                             return true;
                         }});
    int result = Run(steps);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(next, std::size(choices));
    Mapping_Selection = MAPPING_SELECTION{};
}
