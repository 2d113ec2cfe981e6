// The product plug-in's start and exit inside the whole editor, headless:
// the first start, the stored values it takes or refuses, the dock layouts,
// the connection buttons and a start whose hub cannot open.
#include <sys/socket.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "controls/button.h"
#include "controls/dock_layout.h"
#include "editor/editor_document.h"
#include "editor/script_panel/script_panel.h"
#include "editor/tavik/resolutions.h"
#include "editor/tavik/plugin.h"
#include "editor/tavik/project_browser.h"
#include "host/net.h"
#include "host/bundle_fonts.h"
#include "host/prefs.h"
#include "objects/canvas/canvas_object.h"
#include "render/resources/skins.h"
#include "runtime/device_link.h"
#include "runtime/engine.h"
#include "tests/apps/shell_fixture.h"
#include "tests/foundation/syscall_fault.h"
#include "tests/support/fake_clock.h"
#include "windows/modal.h"
#include "windows/window.h"

namespace {

std::string PrefText(const char* key)
{
    dstring text(256);
    return Mac_ReadPrefString(key, &text) ? std::string(text.text ? text.text : "") : std::string("<missing>");
}

std::string MainLayout()
{
    dstring text(1024);
    Dock_SaveLayout(Editor_Document.mainDock, &text);
    return text.text ? text.text : "";
}

const char* ImageName(WINDOW* button, int slot)
{
    BUTTON* b = static_cast<BUTTON*>(Window_CastClass(button, BUTTON_TAG));
    return b && b->images[slot] ? b->images[slot]->name.text : "";
}

} // namespace

class PluginLifeTest : public ShellTest {};

TEST_F(PluginLifeTest, TheFirstStartTakesTheDefaultsAndSavesTheDefaultLayoutAtOnce)
{
    EDITOR_DOCUMENT* d = &Editor_Document;
    TavikPlugin* p = &Tavik_Plugin;
    std::string saved;
    bool codeEditor = false;
    int result = Run({[&] {
        ENGINE* engine = TavikPlugin_Engine();
        EXPECT_EQ(engine->width, 667u);
        EXPECT_EQ(engine->height, 331u);
        EXPECT_EQ(p->zoom.selection, 100);
        EXPECT_EQ(Canvas_AntiAliasing(), 1);
        EXPECT_EQ(engine->editorMode, 1u);
        EXPECT_EQ(engine->allowResize, 1);
        // The runtime's own address: the host's first interface, or none.
        NETSETTINGS net{};
        EXPECT_EQ(engine->ownAddress, Mac_GetNetInterface(0, &net) ? net.address : 0u);
        EXPECT_EQ(p->expressionErrorColor, 0x7F2C2Cu);
        if (std::filesystem::exists(Mac_BundleResourcesPath() + "/Skins/Pixel")) {
            cstring<64> skin;
            Skin_GetCurrent(&engine->linkState.skins, &skin);
            EXPECT_STREQ(skin.text, "Pixel");
        }
        // The panels: the behaviour page second among the object panels, the
        // script panel, the mapping dock with its two frames.
        ASSERT_GE(d->panelCount, 2u);
        EXPECT_EQ(d->panels[1], p->behaviorPanel);
        EXPECT_STREQ(p->behaviorPanel->text.text, "Behavior");
        EXPECT_STREQ(p->scriptFrame->text.text, "SCRIPT");
        EXPECT_NE(p->scriptPanel, nullptr);
        auto* panel = static_cast<MultilineScriptInspectorWindow*>(p->scriptPanel);
        codeEditor = panel && Window_IsWindow(panel->codeEditor);
        EXPECT_EQ(Window_GetId(p->mappingDock), int(FOURCC("d_ma")));
        EXPECT_STREQ(p->midiPanel->text.text, "MIDI");
        EXPECT_STREQ(p->oscPanel->text.text, "OSC");
        EXPECT_EQ(Window_GetParent(p->midiPanel), p->mappingDock);
        // The product's toolbar controls stand right of the core's buttons,
        // none over another.
        WINDOW* redo = Window_FindById(d->mainWindow, int(FOURCC("redo")));
        ASSERT_NE(redo, nullptr);
        i32 x = redo->rect.x + redo->rect.width;
        for (u32 id : {FOURCC("conn"), FOURCC("sync"), FOURCC("mmap"), FOURCC("size"), FOURCC("zoom")}) {
            WINDOW* w = Window_FindById(d->mainWindow, int(id));
            ASSERT_NE(w, nullptr) << id;
            EXPECT_GE(w->rect.x, x) << id;
            x = w->rect.x + w->rect.width;
        }
        // The layout was saved before the user could change anything.
        saved = PrefText("DockLayoutV2");
        EXPECT_EQ(saved, MainLayout());
        EXPECT_EQ(TavikPlugin_LayoutIsComplete(saved.c_str()), 1) << saved;
    }});
    EXPECT_EQ(result, 0);
    // Every key the exit writes, at its size.
    for (int i = 0; i < TavikPlugin_PrefCount; i++) {
        const TAVIK_PREF& k = TavikPlugin_Prefs[i];
        if (k.kind == TAVIK_PREF_TEXT) {
            EXPECT_NE(PrefText(k.key), "<missing>") << k.key;
            continue;
        }
        // The font size only comes with the script panel's code editor.
        u8 value[16];
        if (codeEditor || strcmp(k.key, "CodeEditorFontSize") != 0) EXPECT_EQ(Pref(k.key, value, k.size), 1) << k.key;
    }
    i32 version = 0, width = 0;
    EXPECT_TRUE(Pref("Version", &version, 4));
    EXPECT_EQ(version, 5800);
    EXPECT_TRUE(Pref("TavikWidth", &width, 4));
    EXPECT_EQ(width, 667);
    EXPECT_EQ(Tavik_Plugin.behaviorPanel, nullptr);
    EXPECT_EQ(TavikPlugin_Engine()->rootObject, nullptr);
}

// Stored values: those of the wrong size or out of range leave the default.
TEST_F(PluginLifeTest, StoredValuesAreTakenOnlyAtTheirSizeAndInRange)
{
    struct STORE {
        const char* key;
        std::vector<i32> words; // stored as 4-byte words
        int bytes = 0;          // else this many bytes of the first word
    };
    struct ROW {
        const char* what;
        std::vector<STORE> stores;
        u32 width, height;
        i32 zoom;
        u32 port;
        std::vector<u32> automap;
    };
    const std::vector<u32> off = {0, 0, 176};
    const std::vector<ROW> rows = {
        {"sizes at the limits", {{"TavikWidth", {32}}, {"TavikHeight", {16384}}}, 32, 16384, 100, 0, off},
        {"sizes out of range", {{"TavikWidth", {31}}, {"TavikHeight", {16385}}}, 667, 331, 100, 0, off},
        {"sizes of the wrong length", {{"TavikWidth", {800}, 2}, {"TavikHeight", {600, 0}}}, 667, 331, 100, 0, off},
        {"zoom 60, port 65536", {{"CanvasZoomSelection", {60}}, {"ClientPort", {65536}}}, 667, 331, 100, 0, off},
        {"zoom fit, port 65535", {{"CanvasZoomSelection", {-1}}, {"ClientPort", {65535}}}, 667, 331, -1, 65535, off},
        {"automap target -3, note-on", {{"Automap", {1, -3, 0x91}}}, 667, 331, 100, 0, {1, u32(-3), 0x91}},
        {"automap target 7, control", {{"Automap", {1, 7, 0xBF}}}, 667, 331, 100, 0, {1, 7, 0xBF}},
        {"automap target 8", {{"Automap", {1, 8, 0xB0}}}, 667, 331, 100, 0, off},
        {"automap program change", {{"Automap", {1, 0, 0xC0}}}, 667, 331, 100, 0, off},
        {"automap of 8 bytes", {{"Automap", {1, 0}}}, 667, 331, 100, 0, off},
    };
    for (const ROW& row : rows) {
        SCOPED_TRACE(row.what);
        Mac_ClearPreferences();
        TavikPlugin_Engine()->devicePort = 0;
        for (const STORE& s : row.stores)
            Mac_WritePrefData(s.key, s.words.data(), s.bytes ? s.bytes : int(4 * s.words.size()));
        int result = Run({[&] {
            ENGINE* e = TavikPlugin_Engine();
            EXPECT_EQ(e->width, row.width);
            EXPECT_EQ(e->height, row.height);
            EXPECT_EQ(Tavik_Plugin.zoom.selection, row.zoom);
            EXPECT_EQ(e->devicePort, row.port);
            EXPECT_EQ(std::vector<u32>(e->automap, e->automap + 3), row.automap);
        }});
        EXPECT_EQ(result, 0);
        // The next run starts from the runtime's initial values again.
        memcpy(TavikPlugin_Engine()->automap, off.data(), 12);
        TavikPlugin_Engine()->devicePort = 0;
        Tavik_Plugin.zoom.selection = 100;
    }
}

// A layout that would leave a panel unplaceable gives way to the default.
TEST_F(PluginLifeTest, ALayoutThatLosesAPanelLoadsTheDefault)
{
    std::string withoutTavik = TavikPlugin_DefaultLayout;
    size_t at = withoutTavik.find("text=\"TAVIK\"");
    ASSERT_NE(at, std::string::npos);
    withoutTavik.replace(at, 12, "text=\"OTHER\"");
    for (const std::string& stored : {std::string("garbage <<"), withoutTavik}) {
        Mac_ClearPreferences();
        dstring text(256);
        text.Assign(stored.c_str());
        Mac_WritePrefString("DockLayoutV2", &text);
        std::string saved;
        int result = Run({[&] {
            saved = PrefText("DockLayoutV2");
            EXPECT_EQ(saved, MainLayout());
            EXPECT_TRUE(Window_IsVisible(Editor_Document.rootDesign));
        }});
        EXPECT_EQ(result, 0);
        EXPECT_EQ(TavikPlugin_LayoutIsComplete(saved.c_str()), 1) << stored;
    }
}

// The 'conn' and 'sync' buttons follow the link from the first idle step on.
TEST_F(PluginLifeTest, TheConnectionButtonsFollowTheLink)
{
    int result = Run({[&] {
        WINDOW* main = Editor_Document.mainWindow;
        for (u32 id : {FOURCC("conn"), FOURCC("sync")})
            if (!Window_FindById(main, int(id)))
                Window_Create("BUTTON", "", main, int(id), nullptr, Window_MakeLayout(0, 0, 28, 28, 0));
        WINDOW* conn = Window_FindById(main, int(FOURCC("conn")));
        WINDOW* sync = Window_FindById(main, int(FOURCC("sync")));
        Tavik_Plugin.seenConnected = Tavik_Plugin.seenSynchro = -1;
        TavikPlugin_Idle(nullptr, nullptr);
        EXPECT_STREQ(ImageName(conn, 0), "tavikplugin/connect_off");
        EXPECT_STREQ(ImageName(conn, 1), "tavikplugin/connect_on");
        EXPECT_FALSE(Window_IsEnabled(sync));
        // A link seen by the idle hook switches both.
        Tavik_Plugin.seenConnected = 1;
        Window_Enable(sync, 1);
        TavikPlugin_Idle(nullptr, nullptr);
        EXPECT_STREQ(ImageName(conn, 0), "tavikplugin/connect_off");
        EXPECT_FALSE(Window_IsEnabled(sync));
    }});
    EXPECT_EQ(result, 0);
}

// The hub cannot open after the runtime started: the start is undone, the
// error shown, and the run ends cleanly.
TEST_F(PluginLifeTest, AHubThatCannotOpenUndoesTheStart)
{
    ENGINE* engine = TavikPlugin_Engine();
    int result = -1;
    bool filtered = false;
    std::thread runner([&] {
        // The runtime's OSC socket is open before the start, so that only the
        // hub's datagram socket meets the failing call.
        engine->editorMode = 1;
        ASSERT_EQ(Engine_ResetOscSocket(engine), 1);
        filtered = Test_FailSyscallOnThisThread(SYS_socket, 1, 0xFF, SOCK_DGRAM, EACCES);
        if (!filtered) return;
        result = Run({});
    });
    runner.join();
    if (!filtered) GTEST_SKIP() << "no seccomp filters here";
    EXPECT_EQ(result, 1);
    ASSERT_FALSE(alerts.empty());
    EXPECT_EQ(alerts.back().title, "Error");
    EXPECT_EQ(engine->rootObject, nullptr);
    EXPECT_EQ(engine->oscSocket, nullptr);
    EXPECT_EQ(Tavik_Plugin.engineStarted, 0);
    EXPECT_EQ(Tavik_Plugin.linkThread, 0u);
}

// Under the upload dialog the idle hook and the dialog's step share one loop
// step: the runtime's frame runs once in it.
TEST_F(PluginLifeTest, OneRuntimeFramePerLoopStep)
{
    int result = Run({[&] {
        ENGINE* engine = TavikPlugin_Engine();
        auto frame = [engine] { return Parser_ToFloat(&engine->frameValue); };
        FakeClock_AdvanceMs(16);
        TavikPlugin_Idle(nullptr, nullptr);
        EXPECT_NEAR(frame(), 0.016, 0.002);
        Engine_FrameTimer(nullptr, engine); // the same step: no second frame
        EXPECT_NEAR(frame(), 0.016, 0.002);
        Engine_FrameTimer(nullptr, engine); // a step without the idle hook runs it
        EXPECT_NEAR(frame(), 0.0, 1e-6);
    }});
    EXPECT_EQ(result, 0);
}

// The user's resolutions: read at the start, written back at the exit one
// element per entry in order, names escaped, and the list left empty.
TEST_F(PluginLifeTest, UserResolutionsSurviveARunInOrderWithTheirNamesEscaped)
{
    const std::string stored = "<UserResolution name=\"a\\\"b\\\\c\" width=\"100\" height=\"200\"/>"
                               "<UserResolution name=\"Pad\" width=\"1024\" height=\"768\"/>";
    dstring text(256);
    text.Assign(stored.c_str());
    Mac_WritePrefString("UserResolutions", &text);
    std::vector<std::string> names;
    int result = Run({[&] {
        for (DeviceResolution* r = Tavik_Resolutions.user.first; r; r = r->next) names.push_back(r->name.text);
    }});
    EXPECT_EQ(result, 0);
    EXPECT_EQ(names, (std::vector<std::string>{"a\"b\\c", "Pad"}));
    EXPECT_EQ(Tavik_Resolutions.user.count, 0u);
    EXPECT_EQ(PrefText("UserResolutions"), stored);
}

TEST_F(PluginLifeTest, TheExitForgetsTheProjectRootsRecord)
{
    Run({[&] {
        EditorWindowHandle* record = TavikPlugin_ProjectRecord();
        EXPECT_EQ(record->window, TavikPlugin_Engine()->rootObject);
        EXPECT_NE(record->treeItem, nullptr);
    }});
    EditorWindowHandle* record = TavikPlugin_ProjectRecord();
    EXPECT_EQ(record->window, nullptr);
    EXPECT_EQ(record->treeItem, nullptr);
}
