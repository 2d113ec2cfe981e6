// Every text the running editor draws is readable: its windows are drawn on
// Mesa through EGL and each text, read against what was drawn behind it,
// must reach 4.5:1 (tests/support/text_contrast_probe.h). The layout's own
// objects on the design canvas are left out: the user chose their colours.
#include <string>

#include "controls/combo.h"
#include "controls/dock.h"
#include "editor/script_panel/script_panel.h"
#include "editor/tavik/items.h"
#include "host/pump.h"
#include "runtime/object.h"
#include "runtime/script.h"
#include "tests/apps/gl_shell_fixture.h"
#include "tests/support/text_contrast_probe.h"
#include "windows/modal.h"
#include "windows/render_pass.h"
#include "windows/window.h"
#include "windows/winsys.h"

namespace {

constexpr double TEXT_MINIMUM = 4.5;
constexpr long ALT = 4;
constexpr int SURFACE_WIDTH = 1024, SURFACE_HEIGHT = 640;

class TextContrastTest : public GlShellTest {
protected:
    void SetUp() override
    {
        GlShellTest::SetUp();
        if (HasFatalFailure()) return;
        surface = GlContext_CreateSurface(SURFACE_WIDTH, SURFACE_HEIGHT);
        ASSERT_TRUE(surface && GlContext_MakeCurrent(surface));
        gles = Gles_CreateContext(kDesktop);
        ASSERT_NE(gles, nullptr);
        TextProbe_Seen().clear();
        Sys_GetLayers()->renderFrame = [](int force) {
            Use();
            Window_RenderFrame(force);
        };
    }
    void TearDown() override
    {
        if (gles) Gles_DestroyContext(gles);
        if (surface) GlContext_DestroySurface(surface);
        gles = nullptr;
        surface = nullptr;
        GlShellTest::TearDown();
    }
    static void Use()
    {
        GlContext_MakeCurrent(surface);
        Gles_SetCurrentContext(gles);
        Gles_BeginFrame(gles, SURFACE_WIDTH, SURFACE_HEIGHT);
    }
    static void Look(WINDOW* scope, const std::string& where)
    {
        Use();
        TextProbe_Look(scope, where, SURFACE_WIDTH, SURFACE_HEIGHT, Editor_Document.rootDesign);
    }
    static void Pump(int steps)
    {
        for (int i = 0; i < steps; i++) {
            Sys_Pump();
            Window_RunIdleHook(Editor_Document.mainWindow);
        }
    }
    static inline GLSURFACE* surface = nullptr;
    static inline GLES_CONTEXT* gles = nullptr;
};

} // namespace

TEST_F(TextContrastTest, EveryTextOfTheMainWindowIsReadable)
{
    EDITOR_DOCUMENT* d = &Editor_Document;
    Run({[&] {
        Window_Move(d->mainWindow, 0, 0, 1);
        Window_SetSize(d->mainWindow, SURFACE_WIDTH, SURFACE_HEIGHT, 0);
        Pump(5);
        Editor_ClearSelection();
        Pump(3);
        Look(d->mainWindow, "nothing selected");
        WINDOW* fader = PasteFader("Fader", 40, 40, 80, 200);
        ASSERT_NE(fader, nullptr);
        Editor_ClearSelection();
        Editor_Select(fader, 1);
        Pump(5);
        ASSERT_GE(d->panelCount, 2u);
        Dock_ActivateWindow(d->panels[0]);
        Pump(3);
        Look(d->mainWindow, "a Fader, Properties");
        Dock_ActivateWindow(d->panels[1]);
        Pump(3);
        Look(d->mainWindow, "a Fader, Behavior");
        WINDOW* mapping = FindText("MAPPING");
        ASSERT_NE(mapping, nullptr);
        Dock_ActivateWindow(mapping);
        Pump(3);
        Look(d->mainWindow, "a Fader, MAPPING, MIDI");
        WINDOW* osc = FindText("OSC", mapping);
        ASSERT_NE(osc, nullptr);
        Dock_ActivateWindow(osc);
        Pump(3);
        Look(d->mainWindow, "a Fader, MAPPING, OSC");
        // A script of the Fader's in the SCRIPT dock, each kind of token in its colour.
        OBJECT* owner = Object_Cast(fader);
        SCRIPT* script = owner ? Object_AddScript(owner, "go()") : nullptr;
        ASSERT_NE(script, nullptr);
        script->source.Assign("// the level\ndecl n;\nn = 12 + 0.5;\nif (n > 3) {\n  n = 'high';\n}\n");
        Mapping_Selection = MAPPING_SELECTION{};
        Mapping_Selection.script = script;
        Mapping_Selection.owner = owner;
        ScriptPanel_Refresh();
        Pump(3);
        Look(d->mainWindow, "a script");
        // Each way of running it shows its own settings beside the choice.
        WINDOW* mode = Window_FindById(ScriptPanel_Get(), SCRIPT_PANEL_ID_TRIGGER_COMBO);
        for (const char* kind : {"On Expression", "On MIDI", "On OSC", "On Clock"}) {
            COMBOITEM* item = Combo_FindItemByText(mode, kind);
            ASSERT_NE(item, nullptr) << kind;
            Combo_Choose(Combo_Cast(mode), item);
            Pump(3);
            Look(d->mainWindow, std::string("a script, ") + kind);
        }
        Mapping_Selection = MAPPING_SELECTION{};
    }});
    EXPECT_GE(TextProbe_Seen().size(), 40u);
    std::string unreadable = TextProbe_Unreadable(TEXT_MINIMUM);
    EXPECT_EQ(unreadable, "") << "texts below " << TEXT_MINIMUM << ":1 of " << TextProbe_Seen().size() << ":\n"
                              << unreadable;
}

TEST_F(TextContrastTest, EveryTextOfTheSettingsIsReadable)
{
    EDITOR_DOCUMENT* d = &Editor_Document;
    static int pagesSeen;
    pagesSeen = 0;
    Run({[&] {
        Window_Move(d->mainWindow, 0, 0, 1);
        Window_SetSize(d->mainWindow, SURFACE_WIDTH, SURFACE_HEIGHT, 0);
        Pump(5);
        // Inside the modal loop: each page shown and looked at, then closed.
        Window_SetIdleHook(
            [](WINDOW* modal, void*) {
                if (!modal || !Window_IsWindow(modal)) return;
                Window_SetIdleHook(nullptr, nullptr);
                WINDOW* dock = Window_FindById(modal, FOURCC("dock"));
                for (WINDOW* page = dock ? dock->first : nullptr; page; page = page->next) {
                    Dock_ActivateWindow(page);
                    Window_RenderFrame(1);
                    Look(modal, std::string("Settings, ") + page->text.text);
                    pagesSeen++;
                }
                HostPump_Post(MSG_KEYDOWN, 259, 0); // Escape
            },
            nullptr);
        Chord({ALT}, 'S');
        Window_SetIdleHook(nullptr, nullptr);
    }});
    EXPECT_GE(pagesSeen, 3);
    EXPECT_GE(TextProbe_Seen().size(), 10u);
    std::string unreadable = TextProbe_Unreadable(TEXT_MINIMUM);
    EXPECT_EQ(unreadable, "") << "texts below " << TEXT_MINIMUM << ":1 of " << TextProbe_Seen().size() << ":\n"
                              << unreadable;
}
