// Start-up and shutdown of the editor.
#include "editor/editor_run.h"

#include <cstdio>
#include <string>

#include "controls/dock.h"
#include "controls/menu.h"
#include "controls/registration.h"
#include "controls/rgb_color.h"
#include "editor/canvas.h"
#include "editor/edit_commit.h"
#include "editor/editor_document.h"
#include "editor/main_window.h"
#include "editor/project_file.h"
#include "foundation/error.h"
#include "foundation/start.h"
#include "host/bundle_fonts.h"
#include "host/entry.h"
#include "host/oswindow.h"
#include "host/prefs.h"
#include "host/window_frame.h"
#include "objects/knob_images.h"
#include "objects/ring_images.h"
#include "render/resources/resource_manager.h"
#include "windows/hint.h"
#include "windows/modal.h"
#include "windows/window.h"

u8 Editor_ResetPreferencesAsked;
u32 Editor_Flags = 1;

static const COLOR DefaultColors[4] = {0x800000, 0x5000, 0x80, 0x808000};
constexpr i32 CUSTOM_COLOR_MAX = 16;

int Editor_LoadBitmaps()
{
    int loaded = 0;
    for (int i = 0; i < EDITOR_BITMAP_COUNT; i++) {
        RESOURCE_ENTRY* e = Editor_Bitmaps[i];
        if (!e) e = Editor_Bitmaps[i] = Resource_GetBitmap(&Resource_Manager, Editor_BitmapNames[i]);
        if (e && e->data && static_cast<const BITMAP*>(e->data)->width) {
            loaded++;
            continue;
        }
        fprintf(stderr, "Tavik Editor: the image \"%s\" is missing\n", Editor_BitmapNames[i]);
    }
    return loaded;
}

void Editor_ReleaseBitmaps()
{
    for (RESOURCE_ENTRY*& e : Editor_Bitmaps) {
        if (e) Resource_Release(&Resource_Manager, e);
        e = nullptr;
    }
}

void Editor_ReadCustomColors()
{
    i32 count = 0;
    COLOR colors[CUSTOM_COLOR_MAX];
    if (Mac_ReadPrefData("numColors", &count, 4) && count >= 1 && count <= CUSTOM_COLOR_MAX &&
        Mac_ReadPrefData("colors", colors, count * 4)) {
        RGBColor_SetCustomColors(colors, count);
        return;
    }
    RGBColor_SetCustomColors(DefaultColors, 4);
}

void Editor_WriteCustomColors()
{
    COLOR colors[CUSTOM_COLOR_MAX];
    i32 count = RGBColor_GetCustomColors(colors, CUSTOM_COLOR_MAX);
    if (count < 0) count = 0;
    if (count > CUSTOM_COLOR_MAX) count = CUSTOM_COLOR_MAX;
    Mac_WritePrefData("numColors", &count, 4);
    if (count) Mac_WritePrefData("colors", colors, count * 4);
}

WINDOW* Editor_CreateMainFrame()
{
    // The saved frame, else the display's work area less a small margin: the
    // page and the panels beside it need room. The minimum keeps the panels
    // usable when the user sizes the window down.
    WINDOWLAYOUT frame;
    if (!Mac_GetInitialWindowFrame(&frame, 0, 0, EDITOR_MIN_WIDTH, EDITOR_MIN_HEIGHT)) return nullptr;
    frame.maxWidth = frame.maxHeight = 2147483647;
    WINDOW* main = Window_Create("FRAME", "Tavik Editor", nullptr, 0, nullptr, frame);
    if (main) Editor_Document.mainWindow = main;
    return main;
}

void Editor_RunLoop(WINDOW* main)
{
    while (Sys_Pump()) Window_RunIdleHook(main);
}

// What the core asks of the shell: dock groups and context menus.
static void ShowDockGroup(u32 group) { Dock_ShowGroup(Editor_Document.mainDock, int(group)); }

static void ShowMenu(const EDITOR_MENU_ENTRY* entries, int count, CURSOR* cursor)
{
    static MENUENTRY menu[16];
    if (count > 16) count = 16;
    for (int i = 0; i < count; i++) menu[i] = {entries[i].text, nullptr, entries[i].command};
    Menu_Popup(Editor_Document.mainWindow, cursor, menu, count);
}

static const EDITOR_SHELL Shell = {ShowDockGroup, ShowMenu, nullptr};

static void AddBundleFolders()
{
    std::string bundle = Mac_BundleResourcesPath();
    if (bundle.empty()) return;
    Resource_AddSourcePath(&Resource_Manager, (bundle + "/Fonts").c_str());
    Resource_ReloadAll(&Resource_Manager);
    Resource_AddSourcePath(&Resource_Manager, (bundle + "/Editor").c_str());
    // The object skin the build draws ("object/...") lies in the bundle
    // itself; the runtime's classes need it when the plug-in starts it.
    Resource_AddSourcePath(&Resource_Manager, bundle.c_str());
}

// The document forgets the windows of a run that ends: a later run in the
// same process (the tests run many) must not reach them through its panels.
static void ForgetWindows(EDITOR_DOCUMENT* d)
{
    d->rootDesign = nullptr;
    d->mainWindow = d->mainDock = d->projectPanel = d->projectTree = d->palettePanel = d->creationTable = nullptr;
    d->panelCount = 0;
}

static int Failed(const char* what)
{
    const char* why = Sys_GetLastError();
    fprintf(stderr, "Tavik Editor: %s%s%s\n", what, why && *why ? ": " : "", why ? why : "");
    return 1;
}

int Editor_Run(int argc, char** argv)
{
    EDITOR_DOCUMENT* d = &Editor_Document;
    // 1.
    if (!Mac_CheckStart(nullptr, argc, argv, 0)) return Failed("the start check failed");
    // 2.
    u8 fullRedraw = 0;
    Mac_ReadPrefData("FullRedraw", &fullRedraw, 1);
    Window_SetInvalidateMode(fullRedraw ? 0 : 1);
    // 3-5.
    Resource_SetOption(&Resource_Manager, RESOURCE_OPTION_WATCH, 1);
    AddBundleFolders();
    Editor_LoadBitmaps();
    // 6.
    Controls_RegisterClasses();
    Editor_SetShell(&Shell);
    // 7.
    Editor_Flags = 1;
    d->canvasDrag = 0;
    d->loadMode = 0;
    d->anchor = 0;
    Mac_ReadPrefData("EditorFlags", &Editor_Flags, 4);
    Window_EnableHints(Editor_Flags & 1);
    // 8-10.
    WINDOW* main = Editor_CreateMainFrame();
    if (!main) {
        Editor_ReleaseBitmaps();
        return Failed("the main window could not be made");
    }
    d->projectOpen = 0;
    Window_SetMessageProc(main, CreateMainDock_NewImpl, 1);
    // 11-13.
    Undo_SetLimit(&d->history, 100);
    if (!Mac_ReadPrefString("lastFile", &d->lastPath)) d->lastPath.Clear();
    if (!Mac_ReadPrefString("lastLibrary", &Editor_LastLibrary)) Editor_LastLibrary.Clear();
    Editor_ReadCustomColors();
    // 14.
    if (!Plugins_Init(d)) {
        dstring why(256);
        why.Assign(Sys_GetLastError() ? Sys_GetLastError() : "");
        Editor_ShowError(why.text);
        Window_Destroy(main);
        ForgetWindows(d);
        Editor_ReleaseBitmaps();
        Sys_SetLastError("%s", why.text);
        return Failed("a plug-in did not start");
    }
    // 15. The launch document goes where a document opened later would.
    if (argc >= 2 && argv[1] && !Editor_OpenDocument(argv[1])) Editor_OpenProject(argv[1]);

    Editor_RunLoop(main);

    // Shutdown 1-4.
    Mac_WritePrefData("EditorFlags", &Editor_Flags, 4);
    Plugins_Exit(d);
    Mac_WritePrefString("lastLibrary", &Editor_LastLibrary);
    Mac_WritePrefString("lastFile", &d->lastPath);
    Editor_WriteCustomColors();
    // 5-8.
    Editor_ClearSelection();
    if (Window_IsWindow(d->rootDesign)) Window_Destroy(d->rootDesign);
    if (Window_IsWindow(main)) {
        if (main->osWindow) Mac_SaveWindowFrame(main->osWindow);
        Window_Destroy(main);
    }
    ForgetWindows(d);
    Undo_Clear(&d->history, 0);
    Editor_ReleaseBitmaps();
    // With every window gone, the images the painters and the knob and ring
    // classes keep for all their windows go too.
    Editor_ReleaseCanvasImages();
    KnobImages_Clear();
    RingImage_Clear();
    Editor_SetShell(nullptr);
    // 9.
    if (Editor_ResetPreferencesAsked) Sys_ResetPreferences();
    return 0;
}
