// Start and stop of the editor: the first start, the preferences it reads and
// writes, the launch document and the starts that fail.
#include <cstdio>
#include <filesystem>

#include "controls/rgb_color.h"
#include "editor/edit_commit.h"
#include "editor/editor_run.h"
#include "editor/main_window.h"
#include "editor/project_file.h"
#include "editor/tavik/plugin.h"
#include "foundation/error.h"
#include "host/panels.h"
#include "host/prefs.h"
#include "runtime/engine.h"
#include "tests/apps/shell_fixture.h"
#include "windows/hint.h"
#include "windows/window.h"
#include "windows/winsys.h"

namespace {

std::vector<COLOR> Colors()
{
    COLOR c[32];
    i32 n = RGBColor_GetCustomColors(c, 32);
    return std::vector<COLOR>(c, c + n);
}

} // namespace

TEST_F(ShellTest, TheFirstStartShowsTheWindowAndTheExitWritesThePreferences)
{
    EDITOR_DOCUMENT* d = &Editor_Document;
    int result = Run({[&] {
        WINDOW* main = d->mainWindow;
        ASSERT_TRUE(Window_IsWindow(main));
        EXPECT_STREQ(main->text.text, "Tavik Editor");
        EXPECT_EQ(Window_GetMainWindow(), main);
        // The eleven buttons in order, left to right, 'seti' at the right edge.
        int right = 0;
        for (const EDITOR_TOOL& t : Editor_Tools) {
            WINDOW* b = Window_FindById(main, t.id);
            ASSERT_NE(b, nullptr) << t.off;
            EXPECT_EQ(Window_GetParent(b), main);
            EXPECT_EQ(b->rect.y, 3);
            EXPECT_EQ(b->rect.height, 28);
            if (t.id == FOURCC("seti")) {
                EXPECT_EQ(b->rect.x + b->rect.width, Window_GetClientWidth(main) - 10);
                continue;
            }
            EXPECT_EQ(b->rect.x, right + (right ? int(t.gapBefore) : 6)) << t.off;
            right = b->rect.x + b->rect.width;
        }
        EXPECT_STREQ(Window_FindById(main, FOURCC("save"))->hint.text,
                     "Save Project\n(Ctrl+S)\n\nSave As :\n(Ctrl+Shift+S)");
        EXPECT_STREQ(Window_FindById(main, FOURCC("seti"))->hint.text, "Settings\n(Alt+S)");
        EXPECT_FALSE(Window_IsEnabled(Window_FindById(main, FOURCC("undo"))));
        // The panels.
        for (const char* text : {"TAVIK", "OBJECT", "Properties", "PROJECT", "CREATION", "Palette"})
            EXPECT_NE(FindText(text), nullptr) << text;
        EXPECT_EQ(FindText("TAVIK"), d->rootDesign);
        EXPECT_EQ(d->panels[0], FindText("Properties"));
        EXPECT_EQ(Window_GetId(d->panels[0]), 30);
        EXPECT_NE(Editor_GetHandle(d->rootDesign), nullptr);
        // Defaults: four custom colours, hints on, the runtime at 667 x 331 on the canvas.
        EXPECT_EQ(Colors(), (std::vector<COLOR>{0x800000, 0x5000, 0x80, 0x808000}));
        EXPECT_TRUE(Window_GetHintsEnabled());
        ENGINE* engine = TavikPlugin_Engine();
        EXPECT_EQ(engine->hostWindow, d->rootDesign);
        EXPECT_EQ(engine->width, 667u);
        EXPECT_EQ(engine->height, 331u);
        EXPECT_EQ(Tavik_Plugin.zoom.selection, 100);
        EXPECT_EQ(recorder.calls, (std::vector<std::string>{"Init"}));
        RGBColor_SetCustomColors(std::vector<COLOR>{1, 2, 3}.data(), 3);
    }});
    EXPECT_EQ(result, 0);
    EXPECT_EQ(recorder.calls.back(), "Exit");
    u32 flags = 0;
    EXPECT_TRUE(Pref("EditorFlags", &flags, 4));
    EXPECT_EQ(flags, 1u);
    i32 count = 0;
    COLOR colors[3] = {};
    EXPECT_TRUE(Pref("numColors", &count, 4));
    EXPECT_EQ(count, 3);
    EXPECT_TRUE(Pref("colors", colors, 12));
    EXPECT_EQ(colors[2], 3u);
    i32 width = 0, zoom = 0;
    EXPECT_TRUE(Pref("TavikWidth", &width, 4));
    EXPECT_EQ(width, 667);
    EXPECT_TRUE(Pref("CanvasZoomSelection", &zoom, 4));
    EXPECT_EQ(zoom, 100);
    // Every image taken at start-up was given back, the windows are gone.
    for (RESOURCE_ENTRY* e : Editor_Bitmaps) EXPECT_EQ(e, nullptr);
    EXPECT_EQ(Editor_Document.mainWindow, nullptr);
    EXPECT_EQ(Editor_Document.rootDesign, nullptr);
}

// Before the first frame the toolbar already shows what its buttons can do:
// with nothing selected, nothing done and no device, Export, Copy, Cut, Undo,
// Redo and Synchro are greyed and the rest are live.
TEST_F(ShellTest, TheToolbarShowsItsStateBeforeTheFirstFrame)
{
    Run({[&] {
        // The first step runs before the first frame is drawn and before the first idle step.
        for (const SHELL_TOOL& c : Shell_ToolsAtStart) {
            WINDOW* button = Window_FindById(Editor_Document.mainWindow, FOURCC(c.id));
            ASSERT_NE(button, nullptr) << c.id;
            EXPECT_EQ(Window_IsEnabled(button) != 0, c.enabled) << c.id;
        }
    }});
}

TEST_F(ShellTest, StoredPreferencesAreTakenOnlyWhenTheyAreSound)
{
    struct CASE {
        i32 numColors;
        int stored; // colours actually stored
        bool custom;
        i32 zoom;
        i32 zoomSeen;
    };
    const CASE cases[] = {
        {2, 2, true, -1, -1},           {16, 16, true, 200, 200}, {17, 17, false, 60, 100},
        {0x7FFFFFFF, 4, false, 0, 100}, {-3, 4, false, 25, 25},   {3, 2, false, 75, 75},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.numColors);
        Mac_ClearPreferences();
        std::vector<COLOR> stored;
        for (int i = 0; i < c.stored; i++) stored.push_back(COLOR(0x10 + i));
        Mac_WritePrefData("numColors", &c.numColors, 4);
        Mac_WritePrefData("colors", stored.data(), int(stored.size() * 4));
        Mac_WritePrefData("CanvasZoomSelection", &c.zoom, 4);
        u32 noHints = 0;
        Mac_WritePrefData("EditorFlags", &noHints, 4);
        Run({[&] {
            std::vector<COLOR> seen = Colors();
            if (c.custom)
                EXPECT_EQ(seen, std::vector<COLOR>(stored.begin(), stored.begin() + c.numColors));
            else
                EXPECT_EQ(seen, (std::vector<COLOR>{0x800000, 0x5000, 0x80, 0x808000}));
            EXPECT_EQ(Tavik_Plugin.zoom.selection, c.zoomSeen);
            EXPECT_FALSE(Window_GetHintsEnabled());
        }});
        Tavik_Plugin.zoom.selection = 100;
    }
}

TEST_F(ShellTest, ALaunchDocumentOpensAfterThePluginsStarted)
{
    std::string project = folder + "/launch.vdml";
    std::string module = folder + "/parts.vdlib";
    // A project written by the editor itself.
    Run({[&] {
        PasteFader("Launched", 30, 40);
        HostPanels_QueueAnswer({project});
        ASSERT_EQ(Editor_SaveProject(0), 1) << (alerts.empty() ? "" : alerts.back().message);
    }});
    recorder.calls.clear();
    Run({[&] {
            EXPECT_EQ(recorder.calls, (std::vector<std::string>{"Init"}));
            WINDOW* fader = FindText("Launched", Editor_Document.rootDesign);
            ASSERT_NE(fader, nullptr);
            EXPECT_EQ(fader->rect.x, 30);
            EXPECT_STREQ(Editor_Document.mainWindow->text.text, "Tavik Editor [launch.vdml]");
            EXPECT_EQ(UndoCount(), 0u);
        }},
        {project});
    // A module given at launch is imported, not opened as a project.
    Shell_WriteFile(module, "<VDML>\n<MODULE version=\"5800\"/>\n"
                            "<WINDOW class=\"VONDINTERFACE\" text=\"Imported\" x=\"0\" y=\"0\" width=\"667\" "
                            "height=\"331\"></WINDOW>\n</VDML>\n");
    Run({[&] {
            for (auto& a : alerts) ADD_FAILURE() << a.title << ": " << a.message;
            EXPECT_NE(FindText("Imported", Editor_Document.rootDesign), nullptr);
            EXPECT_EQ(Editor_Document.projectPath.length, 0u);
            EXPECT_EQ(UndoCount(), 1u);
        }},
        {module});
}

TEST_F(ShellTest, APluginThatFailsToStartEndsTheRunWithAnErrorAndStatusOne)
{
    recorder.initResult = 0;
    Sys_SetLastError("no device link");
    testing::internal::CaptureStderr();
    int result = Run({});
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, 1);
    EXPECT_NE(err.find("Tavik Editor: a plug-in did not start"), std::string::npos) << err;
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, "Error");
    EXPECT_EQ(Editor_Document.mainWindow, nullptr);
    // Nothing of the run was written.
    u32 flags;
    EXPECT_FALSE(Pref("EditorFlags", &flags, 4));
    for (RESOURCE_ENTRY* e : Editor_Bitmaps) EXPECT_EQ(e, nullptr);
    // The runtime the product plug-in started stays up until the process ends.
    Engine_Stop(TavikPlugin_Engine());
}

// The tests run the editor many times in one process: a start that failed
// leaves the document naming none of its windows, and the next run works.
TEST_F(ShellTest, AFailedStartLeavesNoWindowBehindForTheNextRun)
{
    recorder.initResult = 0;
    testing::internal::CaptureStderr();
    EXPECT_EQ(Run({}), 1);
    testing::internal::GetCapturedStderr();
    // The product plug-in had started before the recorder refused; a real
    // program ends here, a second run needs its link thread and runtime gone.
    Tavik_Plugin.OnExit();
    EDITOR_DOCUMENT* d = &Editor_Document;
    EXPECT_EQ(d->panelCount, 0u);
    for (WINDOW* w : {d->mainWindow, d->mainDock, d->rootDesign, d->projectPanel, d->palettePanel})
        EXPECT_EQ(w, nullptr);

    recorder.initResult = 1;
    alerts.clear();
    EXPECT_EQ(Run({[] { ASSERT_NE(PasteFader("After", 10, 10), nullptr); },
                   [&] {
                       EXPECT_EQ(d->panels[0], FindText("Properties"));
                       EXPECT_TRUE(alerts.empty());
                   }}),
              0);
}

TEST_F(ShellTest, ResetPreferencesAskedRemovesEveryKeyAtExit)
{
    Run({[] { Editor_ResetPreferencesAsked = 1; }});
    Editor_ResetPreferencesAsked = 0;
    u32 flags;
    i32 width;
    EXPECT_FALSE(Pref("EditorFlags", &flags, 4));
    EXPECT_FALSE(Pref("TavikWidth", &width, 4));
}

TEST_F(ShellTest, CtrlQWithUnsavedWorkAsksAndCancelKeepsRunning)
{
    int result = Run({[] { PasteFader("Kept", 10, 10); },
                      [] {
                          alertAnswers = {ALERT_CANCEL};
                          Window_DispatchOSEvent(MSG_CLOSE, 0, 0);
                          ASSERT_EQ(alerts.size(), 1u);
                          EXPECT_EQ(alerts[0].title, "Tavik Editor");
                          EXPECT_EQ(alerts[0].message, "Save modifications ?");
                      },
                      [] {
                          // Still running: this step ran. No quits without asking.
                          alertAnswers = {ALERT_NO};
                          Window_DispatchOSEvent(MSG_CLOSE, 0, 0);
                          EXPECT_EQ(alerts.size(), 2u);
                      }});
    EXPECT_EQ(result, 0);
}

TEST_F(ShellTest, AMissingImageIsLoggedAndTheOthersStillLoad)
{
    // A bundle whose Editor folder lacks one image.
    std::string bundle = folder + "/bundle";
    std::filesystem::create_directories(bundle + "/Editor");
    std::filesystem::copy(std::string(TAVIK_BUILD_RESOURCES) + "/Editor/editor", bundle + "/Editor/editor");
    std::filesystem::remove(bundle + "/Editor/editor/new_on.png");
    std::filesystem::remove(bundle + "/Editor/editor/new_on@2x.png");
    Resource_AddSourcePath(&Resource_Manager, (bundle + "/Editor").c_str());
    Resource_RemoveSourceNamed(&Resource_Manager, TAVIK_BUILD_RESOURCES "/Editor");
    testing::internal::CaptureStderr();
    int loaded = Editor_LoadBitmaps();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(loaded, EDITOR_BITMAP_COUNT - 1);
    EXPECT_NE(err.find("\"editor/new_on\" is missing"), std::string::npos) << err;
    EXPECT_NE(Editor_Bitmap("editor/ungroup"), nullptr);
    Editor_ReleaseBitmaps();
    Resource_RemoveSourceNamed(&Resource_Manager, (bundle + "/Editor").c_str());
}
