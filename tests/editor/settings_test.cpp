// The settings window run modally with its three pages: the page shown first
// next time, what applies at once and what at close, "Reset", the skin combo,
// and the OSC targets page (valid texts committed as one edit only when a
// target changed, invalid ones red and left alone, Undo).
#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include "controls/checkbox.h"
#include "controls/combo.h"
#include "controls/dock.h"
#include "editor/edit_commit.h"
#include "editor/editor_run.h"
#include "editor/settings.h"
#include "editor/tavik/settings_pages.h"
#include "foundation/start.h"
#include "render/resources/resource_manager.h"
#include "render/resources/sources.h"
#include "runtime/engine.h"
#include "tests/controls/skin_fixture.h"
#include "tests/editor/editor_fixture.h"
#include "tests/support/control_skins.h"
#include "tests/support/test_font_source.h"
#include "windows/hint.h"
#include "windows/modal.h"

namespace {

// The product plug-in's OnSetup.
class PagesPlugin : public EditorPlugin {
public:
    // Called with the settings dock; TavikPlugin_CreateSettingsPages adds the product's pages to
    // it.
    void OnSetup(WINDOW* dock) override { TavikPlugin_CreateSettingsPages(dock); }
};

// g_step holds at most one pending step, and RunStep runs it from the idle hook inside the modal
// loop.
std::function<void(WINDOW*)> g_step;
int g_steps = 0;
void RunStep(WINDOW* modal, void*)
{
    // Idle calls made without a modal window are ignored.
    if (!modal) return;
    g_steps++;
    if (g_step) {
        // The step is copied and cleared before it runs, so an idle call during the step cannot
        // run it again. Any idle call with no step pending records a failure and ends the modal,
        // so a step that leaves the settings open cannot hang the test.
        auto step = g_step;
        g_step = nullptr;
        step(modal);
        return;
    }
    ADD_FAILURE() << "the settings are still open";
    Window_EndModal(modal, 0);
}

class SettingsTest : public EditorTest {
protected:
    void SetUp() override
    {
        // Event pumping, rendering and file polling become no-ops after the system layers are
        // saved, so the modal loop runs without a display. Starting on the Editor page makes every
        // test open on the same first page.
        EditorTest::SetUp();
        AddSkinImages();
        TestControls_Register();
        Resource_AddSource(&Resource_Manager, &fonts);
        saved = *Sys_GetLayers();
        Sys_GetLayers()->pumpEvents = [] { return 1; };
        Sys_GetLayers()->renderFrame = [](int) {};
        Sys_GetLayers()->fileSystemPoll = [] {};
        Window_SetIdleHook(RunStep, nullptr);
        EditorPlugin_LinkTail(&Editor_Document.plugins, &pages);
        Editor_Document.mainWindow =
            Window_Create("FRAME", "main", nullptr, 0, {}, Window_MakeLayout(0, 0, 900, 700, 0));
        Settings_SetRememberedPage(SETTINGS_PAGE_EDITOR);
        savedFlags = Editor_Flags;
        // The three automap values are saved so that TearDown can restore whatever a test wrote.
        savedAutomap[0] = engine->automap[0], savedAutomap[1] = engine->automap[1],
        savedAutomap[2] = engine->automap[2];
    }

    void TearDown() override
    {
        // The idle hook goes first, so no message loop run during teardown reaches RunStep.
        Window_SetIdleHook(nullptr, nullptr);
        EditorPlugin_Unlink(&pages);
        if (Window_IsWindow(Editor_Document.mainWindow)) Window_Destroy(Editor_Document.mainWindow);
        Editor_Document.mainWindow = nullptr;
        // Connected may have set the link; clearing it leaves the engine unconnected for the next
        // test.
        engine->link = nullptr;
        Editor_Flags = savedFlags;
        Editor_ResetPreferencesAsked = 0;
        Window_EnableHints(0);
        for (int i = 0; i < 3; i++) engine->automap[i] = savedAutomap[i];
        if (Window_Globals.defaultFont) Resource_Release(&Resource_Manager, Window_Globals.defaultFont);
        Window_Globals.defaultFont = nullptr;
        EditorTest::TearDown();
        *Sys_GetLayers() = saved;
        Resource_RemoveSource(&Resource_Manager, &fonts);
    }

    // Opens the settings, runs the step inside, closes them by Escape unless
    // the step did; the frame stays for inspection until the next open.
    void Open(std::function<void(WINDOW*)> step, bool close = true)
    {
        if (Window_IsWindow(frame)) Window_Destroy(frame);
        frame = Window_Create("FRAME", "Settings", Editor_Document.mainWindow, 0, {}, Window_MakeLayout(0, 0, 0, 0, 0));
        ASSERT_NE(frame, nullptr);
        // Setup_Message, the code under test, becomes the frame's message procedure and handles
        // the settings window.
        Window_SetMessageProc(frame, Setup_Message, 1);
        g_steps = 0;
        g_step = [step, close](WINDOW* modal) {
            step(modal);
            // The close is sent only if the modal window is still alive, because a step may have
            // closed it itself.
            if (close && Window_IsWindow(modal)) Window_SendMessage(modal, MSG_KEYDOWN, 259, 0, 0);
        };
        Window_DoModal(frame, nullptr, nullptr);
        // Exactly one idle call happened: the step ran, and the close ended the loop before
        // another idle pass could report a failure.
        EXPECT_EQ(g_steps, 1);
    }

    WINDOW* Page(i32 id)
    {
        WINDOW* dock = Window_FindById(frame, FOURCC("dock"));
        // Pages are the dock's direct children, matched by id; the result is null if the dock or
        // the page is missing.
        for (WINDOW* c = dock ? dock->first : nullptr; c; c = c->next)
            if (Window_GetId(c) == id) return c;
        return nullptr;
    }
    static u32 Code(const char* id)
    {
        // Packs exactly four characters big-endian, so "auto" gives 0x6175746F; every control id
        // used here has four characters.
        return u32(u8(id[0])) << 24 | u32(u8(id[1])) << 16 | u32(u8(id[2])) << 8 | u8(id[3]);
    }
    WINDOW* Control(i32 page, const char* id) { return Window_FindById(Page(page), Code(id)); }
    // A click on a checkbox as the control reports it.
    void Toggle(i32 page, const char* id)
    {
        WINDOW* box = Control(page, id);
        ASSERT_NE(box, nullptr) << id;
        int on = !Checkbox_GetCheck(box);
        Checkbox_SetCheck(box, on);
        // Flips the box first, then sends MSG_ITEM_CHECKED with the control id and the new state
        // in the last argument.
        Window_SendMessage(Page(page), MSG_ITEM_CHECKED, long(Code(id)), 0, on);
    }
    // OSC fields have numeric ids: 100+i is the address and 200+i the port of target i.
    WINDOW* OscField(i32 id) { return Window_FindById(Page(SETTINGS_PAGE_OSC), u32(id)); }
    void Type(i32 id, const char* text)
    {
        WINDOW* field = OscField(id);
        ASSERT_NE(field, nullptr) << id;
        Window_SetText(field, text);
        // MSG_CHANGE_END is what makes the page read the text; setting it alone does nothing.
        Window_SendMessage(Page(SETTINGS_PAGE_OSC), MSG_CHANGE_END, id, 0, 0);
    }
    std::string TopUndo()
    {
        UNDO_ENTRY* e = Undo_TopUndo(&Editor_Document.history);
        // Returns the label of the newest undo entry, or "" when the history is empty.
        return e ? e->label.text : "";
    }
    void Connected(bool on) { engine->link = on ? reinterpret_cast<SOCKET*>(uintptr_t(16)) : nullptr; }

    TestFontSource fonts;
    SYS_LAYERS saved;
    PagesPlugin pages;
    WINDOW* frame = nullptr;
    u32 savedFlags = 0;
    u32 savedAutomap[3] = {};
};

TEST_F(SettingsTest, PagesInOrderAndTheLastShownComesFirst)
{
    // On the first open the dock holds the Editor, Tavik and OSC pages in that order, with Editor
    // shown. Activating OSC is remembered, so the second open starts on OSC.
    Open([&](WINDOW*) {
        WINDOW* dock = Window_FindById(frame, FOURCC("dock"));
        ASSERT_NE(dock, nullptr);
        std::vector<i32> ids;
        for (WINDOW* c = dock->first; c; c = c->next) ids.push_back(Window_GetId(c));
        EXPECT_EQ(ids, (std::vector<i32>{SETTINGS_PAGE_EDITOR, SETTINGS_PAGE_TAVIK, SETTINGS_PAGE_OSC}));
        EXPECT_TRUE(Window_IsVisible(Page(SETTINGS_PAGE_EDITOR)));
        EXPECT_FALSE(Window_IsVisible(Page(SETTINGS_PAGE_OSC)));
        Dock_ActivateWindow(Page(SETTINGS_PAGE_OSC));
    });
    EXPECT_EQ(Settings_RememberedPage(), SETTINGS_PAGE_OSC);
    Open([&](WINDOW*) {
        EXPECT_TRUE(Window_IsVisible(Page(SETTINGS_PAGE_OSC)));
        EXPECT_FALSE(Window_IsVisible(Page(SETTINGS_PAGE_EDITOR)));
        // Not connected: the page says so and nothing is committed.
        EXPECT_EQ(OscField(100), nullptr);
    });
    // Neither open made an undo entry.
    EXPECT_EQ(UndoCount(), 0u);
}

TEST_F(SettingsTest, AutomapCombosGreyAtOnceEngineValuesAtClose)
{
    // The seeded values are automap[0] 1, target 3 and message 0x90, and the combos must show them
    // on open.
    engine->automap[0] = 1;
    engine->automap[1] = 3;
    engine->automap[2] = 0x90;
    Open([&](WINDOW*) {
        WINDOW* target = Control(SETTINGS_PAGE_TAVIK, "targ");
        WINDOW* message = Control(SETTINGS_PAGE_TAVIK, "mess");
        ASSERT_TRUE(target && message);
        EXPECT_EQ(ComboItem_GetData(Combo_GetSelectedItem(target)), 3u);
        EXPECT_EQ(std::string(Combo_GetSelectedItem(message)->text.text).substr(0, 5), "90 - ");
        EXPECT_TRUE(Window_IsEnabled(target));
        // Toggling "auto" greys both combos at once, but automap[0] keeps 1 until the window
        // closes.
        Toggle(SETTINGS_PAGE_TAVIK, "auto");
        EXPECT_FALSE(Window_IsEnabled(target));
        EXPECT_FALSE(Window_IsEnabled(message));
        EXPECT_EQ(engine->automap[0], 1u); // not yet
        ComboItem_Select(Combo_FindItemByData(target, u64(i64(-3))));
        ComboItem_Select(Combo_FindItemByData(message, 0xB0));
    });
    // At close the toggle and both combo selections are written: automap[0] becomes 0, target -3
    // (read back as i32) and message 0xB0.
    EXPECT_EQ(engine->automap[0], 0u);
    EXPECT_EQ(i32(engine->automap[1]), -3);
    EXPECT_EQ(engine->automap[2], 0xB0u);
}

TEST_F(SettingsTest, HintsAtCloseResetThenCancelChangesNothing)
{
    Editor_Flags = 0;
    Window_EnableHints(0);
    // Alert answers are used in order, so the first Reset is cancelled and the second confirmed.
    alertAnswers = {ALERT_CANCEL, ALERT_OK};
    Open([&](WINDOW*) {
        Toggle(SETTINGS_PAGE_EDITOR, "hint");
        // The hint toggle has no effect until close; afterwards hints are on and bit 0 of
        // Editor_Flags is set.
        EXPECT_EQ(Window_GetHintsEnabled(), 0);
        Window_SendMessage(Page(SETTINGS_PAGE_EDITOR), MSG_BUTTON_PUSHED, FOURCC("rset"), 0, 0);
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].title, "Reset Preferences");
        EXPECT_EQ(Editor_ResetPreferencesAsked, 0);
        Window_SendMessage(Page(SETTINGS_PAGE_EDITOR), MSG_BUTTON_PUSHED, FOURCC("rset"), 0, 0);
        EXPECT_EQ(Editor_ResetPreferencesAsked, 1);
    });
    EXPECT_EQ(Window_GetHintsEnabled(), 1);
    EXPECT_EQ(Editor_Flags & 1, 1u);
}

TEST_F(SettingsTest, AnEmptyCurrentSkinSelectsPixel)
{
    // A directory source handler is added only when none is registered, so the Dark and Pixel
    // folders can be read.
    if (!Resource_Manager.handlers.first) Resource_AddSourceHandler(&Resource_Manager, new SourceHandlerDir);
    std::string folder = testing::TempDir() + "/settings_skins";
    mkdir(folder.c_str(), 0700);
    for (const char* name : {"Dark", "Pixel"}) mkdir((folder + "/" + name).c_str(), 0700);
    SKINMANAGER* skins = &engine->linkState.skins;
    Skin_AddFolder(&skins->folders, folder.c_str());
    // With the current skin name empty, the combo must select Pixel rather than the first folder.
    skins->currentName.Clear();
    Open([&](WINDOW*) {
        COMBOITEM* item = Combo_GetSelectedItem(Control(SETTINGS_PAGE_TAVIK, "skin"));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(std::string(item->text.text), "Pixel");
    });
    // The folder list is cleared before the directories are removed.
    Skin_ClearPathList(&skins->folders);
    for (const char* name : {"Dark", "Pixel"}) rmdir((folder + "/" + name).c_str());
    rmdir(folder.c_str());
}

TEST_F(SettingsTest, OscTargetsCommittedWhenChangedRedWhenInvalid)
{
    // Every target starts with ip 0x0A000001, port 8000 and no host name, so a refused case shows
    // up as unchanged values.
    for (int i = 0; i < 8; i++) {
        OscTarget_SetHostName(&engine->oscTargets[i], nullptr);
        engine->oscTargets[i].ip = 0x0A000001;
        engine->oscTargets[i].port = 8000;
    }
    std::string longName(40, 'h');
    OscTarget_SetHostName(&engine->oscTargets[7], longName.c_str());
    Connected(true);
    // Untouched: nothing committed, the long name kept whole.
    Open([&](WINDOW*) {
        ASSERT_NE(OscField(107), nullptr);
        cstring<128> text;
        Window_GetText(OscField(107), &text);
        EXPECT_EQ(std::string(text.text), longName);
    });
    EXPECT_EQ(UndoCount(), 0u);
    EXPECT_EQ(std::string(engine->oscTargets[7].hostName.text), longName);
    struct {
        const char* address;
        const char* port;
        std::string element; // empty: refused, red
    } cases[] = {
        {"10.0.0.5", "9000", R"(<OSC target="0" ip="10.0.0.5" port="9000"/>)"},
        {"studio-pc.local", "57120", R"(<OSC target="1" hostname="studio-pc.local" port="57120"/>)"},
        {"", "0", R"(<OSC target="2" ip="0.0.0.0" port="0"/>)"},
        {"300.1.1.1", "8000", ""},
        {"10.0.0", "8000", ""},
        {"bad host\"", "8000", ""},
        {"10.0.0.9", "65536", ""},
    };
    // Seven cases are typed into targets 0..6, and target 7 is left alone. Cases 3..6 are refused:
    // the octet 300 is over 255, "10.0.0" has three parts, a quote appears in a host name, and the
    // port 65536 is over 65535.
    Open([&](WINDOW*) {
        for (int i = 0; i < 7; i++) {
            Type(100 + i, cases[i].address);
            Type(200 + i, cases[i].port);
        }
        // Refused fields take the style 0x800000; accepted ones do not.
        EXPECT_EQ(Window_GetStyle(OscField(103)), 0x800000u);
        EXPECT_NE(Window_GetStyle(OscField(100)), 0x800000u);
    });
    Connected(false);
    // All accepted targets go into one "Change Settings" entry whose redo text holds one OSC
    // element per changed target.
    EXPECT_EQ(TopUndo(), "Change Settings");
    UNDO_ENTRY* entry = Undo_TopUndo(&Editor_Document.history);
    ASSERT_NE(entry, nullptr);
    std::string redo = entry->redo.text ? entry->redo.text : "";
    for (int i = 0; i < 7; i++) {
        bool refused = cases[i].element.empty();
        // A case counts as refused exactly when its address or its port field carries the refused
        // style.
        EXPECT_EQ(Window_GetStyle(OscField(100 + i)) == 0x800000u || Window_GetStyle(OscField(200 + i)) == 0x800000u,
                  refused)
            << cases[i].address;
        if (!refused) {
            EXPECT_NE(redo.find(cases[i].element), std::string::npos) << cases[i].element;
        } else {
            // The target keeps its values.
            EXPECT_EQ(engine->oscTargets[i].ip, 0x0A000001u) << cases[i].address;
            EXPECT_EQ(engine->oscTargets[i].port, 8000u) << cases[i].address;
        }
    }
    EXPECT_EQ(engine->oscTargets[0].ip, 0x0A000005u);
    EXPECT_EQ(engine->oscTargets[0].port, 9000u);
    EXPECT_EQ(std::string(engine->oscTargets[1].hostName.text), "studio-pc.local");
    EXPECT_EQ(engine->oscTargets[2].ip, 0u);
    // Undo restores every target, the host name gone from target 1.
    Editor_Undo(&Editor_Document);
    EXPECT_EQ(engine->oscTargets[0].ip, 0x0A000001u);
    EXPECT_EQ(engine->oscTargets[0].port, 8000u);
    EXPECT_EQ(engine->oscTargets[1].hostName.length, 0u);
    EXPECT_EQ(engine->oscTargets[1].ip, 0x0A000001u);
    EXPECT_EQ(std::string(engine->oscTargets[7].hostName.text), longName);
    // Host names are cleared at the end, as at the start.
    for (int i = 0; i < 8; i++) OscTarget_SetHostName(&engine->oscTargets[i], nullptr);
}

TEST_F(SettingsTest, OscFieldChecks)
{
    u32 ip = 0;
    struct {
        const char* text;
        int kind;
        u32 ip;
    } addresses[] = {
        {"1.2.3.4", OSC_FIELD_ADDRESS, 0x01020304},
        {"", OSC_FIELD_ADDRESS, 0},
        {"255.255.255.255", OSC_FIELD_ADDRESS, 0xFFFFFFFF},
        {"a-b.c", OSC_FIELD_HOST, 0},
        {"1.2.3.4x", OSC_FIELD_HOST, 0},
        {"1.2.3", 0, 0},
        {"1.2.3.4.5", 0, 0},
        {"1..2.3", 0, 0},
        {"256.1.1.1", 0, 0},
        {"0001.1.1.1", 0, 0},
        {"a b", 0, 0},
        {"a/b", 0, 0},
    };
    for (const auto& a : addresses) {
        EXPECT_EQ(OscSetup_ParseAddress(a.text, &ip), a.kind) << a.text;
        EXPECT_EQ(ip, a.ip) << a.text;
    }
    // A host name of 63 characters is accepted; 64 is refused.
    EXPECT_EQ(OscSetup_ParseAddress(std::string(63, 'x').c_str(), &ip), OSC_FIELD_HOST);
    EXPECT_EQ(OscSetup_ParseAddress(std::string(64, 'x').c_str(), &ip), 0);
    u32 port = 0;
    // Ports accept plain decimal digits up to 65535. Out-of-range values, a sign, trailing letters
    // and a leading space each return 0.
    EXPECT_EQ(OscSetup_ParsePort("65535", &port), 1);
    EXPECT_EQ(port, 65535u);
    for (const char* bad : {"65536", "12ab", "-1", "100000", " 1"}) EXPECT_EQ(OscSetup_ParsePort(bad, &port), 0) << bad;
}

} // namespace
