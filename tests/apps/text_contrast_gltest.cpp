// Every text the running editor draws is readable: its windows are drawn on
// Mesa through EGL and each text, read against what was drawn behind it,
// must reach 4.5:1 (tests/support/text_contrast_probe.h). The pictures of
// enabled controls (buttons, checkboxes, combo arrows, the pictures of combos
// and of their drop-down lists) must stand out of their face at 3:1, while a
// disabled control's picture must still show but stay below that. The
// layout's own objects on the design canvas are left out: the user chose
// their colours.
#include <algorithm>
#include <string>

#include "controls/button.h"
#include "controls/combo.h"
#include "controls/dock.h"
#include "controls/text_field.h"
#include "editor/inspector/inspector.h"
#include "editor/module_clipboard.h"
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
constexpr double PICTURE_MINIMUM = 3.0;
// A disabled picture still shows: the distribute buttons once drew nothing.
constexpr double DISABLED_SHOWS = 1.25;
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
        PictureProbe_Seen().clear();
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
    static void Look(WINDOW* scope, const std::string& where, std::vector<WINDOW*> status = {})
    {
        Use();
        TextProbe_Look(scope, where, SURFACE_WIDTH, SURFACE_HEIGHT, Editor_Document.rootDesign, status);
    }
    // Looks at a page from its top to its end, a view at a time, as the
    // user scrolls it.
    static void LookThrough(WINDOW* page, const std::string& where)
    {
        WINDOW* frame = Scrolled(page);
        if (!frame) return Look(page, where);
        const int view = Window_GetViewHeight(frame), step = std::max(20, view - 20);
        for (int y = 0;; y += step) {
            Window_SetScrollPos(frame, 0, y);
            Pump(2);
            Look(page, where);
            if (y + view >= frame->contentHeight) break;
        }
        Window_SetScrollPos(frame, 0, 0);
    }
    static WINDOW* Scrolled(WINDOW* w)
    {
        if (Window_IsVisible(w) && w->contentHeight > Window_GetViewHeight(w)) return w;
        for (WINDOW* c = w->first; c; c = c->next)
            if (WINDOW* found = Scrolled(c)) return found;
        return nullptr;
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

namespace {

// The disabled pictures that show nothing or look enabled, one per line.
std::string DisabledLooks()
{
    std::string out;
    for (const PICTURE_SEEN& p : PictureProbe_Seen()) {
        if (p.enabled || (p.ratio >= DISABLED_SHOWS && p.ratio < PICTURE_MINIMUM)) continue;
        char ratio[32];
        std::snprintf(ratio, sizeof ratio, "%.2f:1", p.ratio);
        out += "  " + p.where + ": " + ratio + "\n";
    }
    return out;
}

// Every picture of an enabled control stands out; every disabled one shows, dimmed.
void ExpectPicturesShow()
{
    std::string faint = PictureProbe_Faint(PICTURE_MINIMUM);
    EXPECT_EQ(faint, "") << "pictures of enabled controls below " << PICTURE_MINIMUM << ":1 of "
                         << PictureProbe_Seen().size() << ":\n"
                         << faint;
    std::string disabled = DisabledLooks();
    EXPECT_EQ(disabled, "") << "disabled pictures that show nothing or look enabled:\n" << disabled;
}

int Seen(const std::string& part, bool enabled)
{
    int n = 0;
    for (const PICTURE_SEEN& p : PictureProbe_Seen())
        n += p.enabled == enabled && p.where.find(part) != std::string::npos;
    return n;
}

// "Not Connected" sits in a disabled field, but it is the only status the
// Tavik page shows: it is read as a message is.
WINDOW* StatusField(WINDOW* w)
{
    if (Window_IsClass(w, TEXTFIELD_TAG) && std::string(TextField_GetPlaceholder(w)) == "Not Connected") return w;
    for (WINDOW* c = w->first; c; c = c->next)
        if (WINDOW* found = StatusField(c)) return found;
    return nullptr;
}

std::string Paste(const char* className, const char* name, int x, int y, int w, int h)
{
    return "<WINDOW class=\"" + std::string(className) + "\" text=\"" + name + "\" x=\"" + std::to_string(x) +
           "\" y=\"" + std::to_string(y) + "\" width=\"" + std::to_string(w) + "\" height=\"" + std::to_string(h) +
           "\" zoom=\"1\"></WINDOW>";
}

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
    // The toolbar's buttons and combos, the MAPPING pages' combos on their
    // dark ground, the script panel's.
    EXPECT_GE(Seen("MAPPING, MIDI / combo", true), 2);
    ExpectPicturesShow();
}

TEST_F(TextContrastTest, EveryTextOfTheSettingsIsReadableAndEveryPictureShows)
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
                    std::vector<WINDOW*> status;
                    if (WINDOW* field = StatusField(page)) status.push_back(field);
                    Look(modal, std::string("Settings, ") + page->text.text, status);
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
    bool status = false;
    for (const TEXT_SEEN& t : TextProbe_Seen()) status |= t.text == "Not Connected";
    EXPECT_TRUE(status) << "\"Not Connected\" is not read";
    std::string unreadable = TextProbe_Unreadable(TEXT_MINIMUM);
    EXPECT_EQ(unreadable, "") << "texts below " << TEXT_MINIMUM << ":1 of " << TextProbe_Seen().size() << ":\n"
                              << unreadable;
    // The checkboxes and the combos "Local IP" and "Skin"; the Automap
    // combos are disabled while Automap is off.
    EXPECT_GE(Seen("Settings, Tavik / checkbox", true), 4);
    EXPECT_GE(Seen("Settings, Tavik / combo", true), 2);
    EXPECT_GE(Seen("Settings, Tavik / combo", false), 2);
    ExpectPicturesShow();
}

// The alignment, same-size and distribution buttons beside X/Y/W/H, at rest
// and under the pointer with three objects selected, and disabled with one;
// the checkboxes and combos of the inspector's pages (a Knob's Type, a Text's
// Alignment, a CustomButton's decorations and Mode); the decoration list.
TEST_F(TextContrastTest, EveryPictureOfTheInspectorStandsOutWhileEnabled)
{
    EDITOR_DOCUMENT* d = &Editor_Document;
    static int listsSeen;
    listsSeen = 0;
    Run({[&] {
        Window_Move(d->mainWindow, 0, 0, 1);
        Window_SetSize(d->mainWindow, SURFACE_WIDTH, SURFACE_HEIGHT, 0);
        Pump(5);
        WINDOW* faders[3];
        for (int i = 0; i < 3; i++) {
            std::string name = "Fader" + std::to_string(i + 1);
            faders[i] = PasteFader(name.c_str(), 20 + 90 * i, 40 + 10 * i, 60, 160);
            ASSERT_NE(faders[i], nullptr);
        }
        Editor_ClearSelection();
        for (WINDOW* f : faders) Editor_Select(f, 0);
        Pump(5);
        ASSERT_GE(d->panelCount, 2u);
        Dock_ActivateWindow(d->panels[0]);
        Pump(3);
        Look(d->mainWindow, "three Faders");
        for (const char* id : {"alil", "alir", "aliw", "disx", "alit", "alib", "alih", "disy"}) {
            WINDOW* button = Window_FindById(d->panels[0], Inspector_Id(id));
            ASSERT_NE(button, nullptr) << id;
            WINDOWRECT r;
            Window_GetScreenRect(button, &r);
            HostPump_Post(MSG_MOUSEMOVE, r.x + r.width / 2, r.y + r.height / 2);
            Pump(3);
            EXPECT_TRUE(static_cast<BUTTON*>(button)->state & BUTTON_HIGHLIGHTED) << id;
            Look(button, std::string("three Faders, under the pointer"));
        }
        HostPump_Post(MSG_MOUSEMOVE, SURFACE_WIDTH / 2, 10);
        Editor_ClearSelection();
        Editor_Select(faders[0], 1);
        Pump(5);
        LookThrough(d->panels[0], "one Fader");
        // A Knob's Type, a Text's Alignment, a Menu's item buttons, a
        // Container's lock, a CustomButton's decorations, Alignment and Mode.
        Editor_PasteText("Paste", Paste("Knob", "Knob1", 340, 40, 64, 64).c_str());
        Editor_PasteText("Paste", Paste("Text", "Text1", 340, 120, 120, 30).c_str());
        Editor_PasteText("Paste", Paste("TavikMenu", "Menu1", 340, 160, 120, 30).c_str());
        Editor_PasteText("Paste", Paste("Container", "Box1", 340, 200, 120, 80).c_str());
        Editor_PasteText("Paste", Paste("CustomButton", "Button1", 480, 40, 80, 80).c_str());
        for (const char* name : {"Knob1", "Text1", "Menu1", "Box1", "Button1"}) {
            WINDOW* object = FindText(name, d->rootDesign);
            ASSERT_NE(object, nullptr) << name;
            Editor_Select(object, 1);
            Pump(5);
            for (u32 page = 0; page < 2; page++) {
                Dock_ActivateWindow(d->panels[page]);
                Pump(3);
                LookThrough(d->panels[page], std::string(name) + (page ? ", Behavior" : ", Properties"));
            }
        }
        // The decoration list, opened from its combo.
        Dock_ActivateWindow(d->panels[0]);
        Pump(3);
        WINDOW* style = Window_FindById(d->panels[0], Inspector_Id("stof"));
        ASSERT_NE(style, nullptr);
        Window_SetIdleHook(
            [](WINDOW* modal, void*) {
                if (!modal || !Window_IsWindow(modal) || !Combo_Cast(modal)) return;
                Window_SetIdleHook(nullptr, nullptr);
                Window_RenderFrame(1);
                Look(modal, "the decoration list");
                listsSeen++;
                HostPump_Post(MSG_KEYDOWN, 259, 0); // Escape
            },
            nullptr);
        Window_SendMessage(style, MSG_LBUTTONDOWN, 0, 0, 0);
        Window_SetIdleHook(nullptr, nullptr);
    }});
    EXPECT_EQ(listsSeen, 1);
    EXPECT_GE(Seen("three Faders / button", true), 8);
    EXPECT_GE(Seen("one Fader / button", false), 8);
    EXPECT_GE(Seen("/ checkbox", true), 2);
    EXPECT_GE(Seen("Knob1, Properties / combo", true), 1);
    EXPECT_GE(Seen("Menu1, Properties / button", true), 4);
    EXPECT_GE(Seen("Box1, Properties / checkbox", true), 1);
    EXPECT_GE(Seen("Button1, Properties / combo", true), 3);
    EXPECT_GE(Seen("the decoration list / drop-down list", true), 20);
    ExpectPicturesShow();
}
