// The main window's procedure: building the toolbar and docks, then the
// commands, shortcuts, documents and the close request.
#include "editor/main_window.h"

#include "controls/button.h"
#include "controls/dock.h"
#include "controls/frame.h"
#include "editor/canvas.h"
#include "editor/creation_palette.h"
#include "editor/edit_builders.h"
#include "editor/edit_commit.h"
#include "editor/editor_document.h"
#include "editor/editor_path.h"
#include "editor/module_clipboard.h"
#include "editor/project_file.h"
#include "editor/properties_panel.h"
#include "editor/settings.h"
#include "foundation/error.h"
#include "foundation/keys.h"
#include "foundation/text.h"
#include "host/keys.h"
#include "host/pump.h"
#include "render/resources/resource_manager.h"
#include "windows/hint.h"
#include "windows/modal.h"
#include "windows/window.h"

RESOURCE_ENTRY* Editor_Bitmaps[EDITOR_BITMAP_COUNT];

const EDITOR_TOOL Editor_Tools[EDITOR_TOOL_COUNT] = {
    {FOURCC("new "), "editor/new_off", "editor/new_on", 0},
    {FOURCC("open"), "editor/open_off", "editor/open_on", 4},
    {FOURCC("save"), "editor/save_off", "editor/save_on", 4},
    {FOURCC("impo"), "editor/import_off", "editor/import_on", 20},
    {FOURCC("expo"), "editor/export_off", "editor/export_on", 4},
    {FOURCC("copy"), "editor/copy_off", "editor/copy_on", 20},
    {FOURCC("cut "), "editor/cut_off", "editor/cut_on", 4},
    {FOURCC("past"), "editor/paste_off", "editor/paste_on", 4},
    {FOURCC("undo"), "editor/undo_off", "editor/undo_on", 20},
    {FOURCC("redo"), "editor/redo_off", "editor/redo_on", 4},
    {FOURCC("seti"), "editor/settings_off", "editor/settings_on", 0},
};

// Looks the name up in Editor_BitmapNames, which runs parallel to Editor_Bitmaps, by exact
// Str_Compare match. A name that is not there gives null, and BuildToolbar then falls back to a
// 28-pixel button without images.
RESOURCE_ENTRY* Editor_Bitmap(const char* name)
{
    for (int i = 0; i < EDITOR_BITMAP_COUNT; i++)
        if (Str_Compare(Editor_BitmapNames[i], name) == 0) return Editor_Bitmaps[i];
    return nullptr;
}

// Clears out before formatting, so ids without a case (undo, redo and any other) leave an empty
// hint. The key names come from Mac_GetKeyName with codes 2, 1 and 4, the same codes Shortcut
// tests through Held as command, shift and alt, so each hint names the chord Shortcut answers;
// Settings uses code 4 with S, matching Shortcut's alt+S case.
void Editor_ToolHint(u32 id, string* out)
{
    const char* command = Mac_GetKeyName(2);
    out->Clear();
    switch (id) {
    case FOURCC("new "): out->Format("New Project\n(%s+N)", command); break;
    case FOURCC("open"): out->Format("Open Project\n(%s+O)", command); break;
    case FOURCC("save"):
        out->Format("Save Project\n(%s+S)\n\nSave As :\n(%s+%s+S)", command, command, Mac_GetKeyName(1));
        break;
    case FOURCC("impo"): out->Format("Import Module\n(%s+I)", command); break;
    case FOURCC("expo"): out->Format("Export Selection\n(%s+E)", command); break;
    case FOURCC("copy"): out->Format("Copy\n(%s+C)", command); break;
    case FOURCC("cut "): out->Format("Cut\n(%s+X)", command); break;
    case FOURCC("past"): out->Format("Paste\n(%s+V)", command); break;
    case FOURCC("seti"): out->Format("Settings\n(%s+S)", Mac_GetKeyName(4)); break;
    default: break;
    }
}

// Returns quietly until MSG_INIT has stored the main window, and skips a button that BuildToolbar
// failed to create. The enabled state and hints are read from Editor_HistoryButtons, not computed
// here.
void Editor_UpdateHistoryButtons()
{
    WINDOW* main = Editor_Document.mainWindow;
    if (!Window_IsWindow(main)) return;
    const EDITOR_HISTORY_BUTTONS& h = Editor_HistoryButtons;
    if (WINDOW* undo = Window_FindById(main, FOURCC("undo"))) {
        Window_Enable(undo, h.undoEnabled);
        Window_SetHint(undo, h.undoHint.text);
    }
    if (WINDOW* redo = Window_FindById(main, FOURCC("redo"))) {
        Window_Enable(redo, h.redoEnabled);
        Window_SetHint(redo, h.redoHint.text);
    }
}

// Enabled exactly when selectionCount is above zero. It is called in MSG_INIT only after
// BuildToolbar, since before that Window_FindById has no buttons to find.
void Editor_UpdateSelectionButtons()
{
    WINDOW* main = Editor_Document.mainWindow;
    if (!Window_IsWindow(main)) return;
    for (u32 id : {FOURCC("expo"), FOURCC("copy"), FOURCC("cut ")})
        if (WINDOW* button = Window_FindById(main, id)) Window_Enable(button, Editor_Document.selectionCount > 0);
}

// Lays buttons out left to right: x starts at 6, each button adds its gapBefore, is placed at x,
// then advances x by its width. With 28-pixel pictures, New sits at 6 and Open at 6+28+4 = 38.
// Width is the picture width shifted down by scaleShift, e.g. 56 >> 1 = 28. The settings button is
// instead anchored 10 pixels from the right edge and does not advance x.
static void BuildToolbar(WINDOW* main)
{
    int x = 6;
    dstring hint(256);
    for (const EDITOR_TOOL& t : Editor_Tools) {
        RESOURCE_ENTRY* off = Editor_Bitmap(t.off);
        RESOURCE_ENTRY* on = Editor_Bitmap(t.on);
        const BITMAP* picture = off ? static_cast<const BITMAP*>(off->data) : nullptr;
        int width = picture ? picture->width >> picture->scaleShift : 28;
        bool right = t.id == FOURCC("seti");
        x += t.gapBefore;
        WINDOWLAYOUT layout = Window_MakeLayout(right ? 10 : x, 3, width, 28, right ? LAYOUT_RIGHT : LAYOUT_LEFT);
        WINDOW* button = Window_Create("BUTTON", "", main, int(t.id), nullptr, layout);
        // A button that could not be created is skipped without adding its width, so the following
        // buttons close the gap.
        if (!button) continue;
        Window_SetTransparent(button, 1);
        Button_SetStyle(button, BUTTON_STYLE_NO_FILL);
        if (off) Button_SetImages(button, off, on, on, nullptr);
        Editor_ToolHint(t.id, &hint);
        if (hint.length) Window_SetHint(button, hint.text);
        if (!right) x += width;
    }
}

// Creates with an all-zero layout; the init callback docks the window, which is what places it.
static WINDOW* Create(const char* className, const char* text, WINDOW* parent, u32 id, const WINDOW_INIT& init)
{
    return Window_Create(className, text, parent, int(id), init, Window_MakeLayout(0, 0, 0, 0, 0));
}

// Builds in a fixed order because each init callback docks its window beside one created earlier:
// the root design frame into the main dock, the object dock beside the root, the properties frame
// into the object dock, the project frame beside the root, the creation dock beside the project
// frame, and the palette into the creation dock. A missing main dock ends the build; other
// failures leave null windows that later steps pass on.
static void BuildDocks(EDITOR_DOCUMENT* d, WINDOW* main)
{
    d->mainDock = Window_Create(
        "DOCK", "", main, 0,
        [](WINDOW* dock) {
            RESOURCE_ENTRY* font = Resource_GetFont(&Resource_Manager, nullptr, 10, 0);
            Window_SetFont(dock, font);
            if (font) Resource_Release(&Resource_Manager, font);
            Dock_SetStyle(dock, 3);
            Window_SetTransparent(dock, 1);
        },
        Window_MakeLayout(0, 33, 0, 16, LAYOUT_STRETCH));
    WINDOW* dock = d->mainDock;
    if (!dock) return;
    d->rootDesign = Window_Create(
        "FRAME", "TAVIK", dock, 0,
        [d, dock](WINDOW* root) {
            Frame_SetStyle(root, 514);
            EditorWindowHandle_New(d, root, nullptr, nullptr, 0);
            Dock_DockWindowBeside(dock, root, 2, -1, 0);
        },
        Window_MakeLayout(0, 0, 0, 0, LAYOUT_STRETCH));
    WINDOW* root = d->rootDesign;
    WINDOW* objectDock = Create("DOCK", "OBJECT", dock, FOURCC("d_ob"), [root](WINDOW* w) {
        Dock_DockWindowBeside(root, w, 4, 100, 0);
        Dock_SetStyle(w, 2);
    });
    WINDOW* properties = Create("FRAME", "Properties", objectDock, 30, [objectDock](WINDOW* w) {
        Frame_SetStyle(w, 512);
        w->layout.minWidth = 230;
        Dock_DockWindowBeside(objectDock, w, 4, 100, 0);
    });
    // The properties frame is stored in panels only while there is room; Shortcut sends the group
    // command to panels[0].
    if (properties) {
        Window_SetProcs(properties, PropertiesPanel_Message, PropertiesPanel_Redraw, 1);
        if (d->panelCount < d->panelCapacity) d->panels[d->panelCount++] = properties;
    }
    d->projectPanel = Create("FRAME", "PROJECT", dock, 0, [root](WINDOW* w) {
        Frame_SetStyle(w, 576);
        Dock_DockWindowBeside(root, w, 5, -1, 0);
    });
    if (d->projectPanel) Window_SetMessageProc(d->projectPanel, ProjectPanel_Message, 1);
    WINDOW* project = d->projectPanel;
    WINDOW* creationDock = Create("DOCK", "CREATION", dock, FOURCC("d_cr"), [project](WINDOW* w) {
        Dock_DockWindowBeside(project, w, 7, 100, 0);
        Dock_SetStyle(w, 2);
    });
    d->palettePanel = Create("FRAME", "Palette", creationDock, 0, [creationDock](WINDOW* w) {
        Frame_SetStyle(w, 576);
        Dock_DockWindowBeside(creationDock, w, 4, 100, 0);
    });
    if (d->palettePanel) Window_SetMessageProc(d->palettePanel, CreationPalette_Message, 1);
}

// Does nothing before BuildDocks has made the palette; otherwise activates the palette, then its
// parent dock.
static void ShowPalette()
{
    WINDOW* palette = Editor_Document.palettePanel;
    if (!Window_IsWindow(palette)) return;
    Dock_ActivateWindow(palette);
    Dock_ActivateWindow(Window_GetParent(palette));
}

// The extension is the text from the last dot that comes after the last '/': "a/p.VDML" opens as a
// project, while "a.b/p" has no extension and gives 0. A null path also gives 0.
int Editor_OpenDocument(const char* path)
{
    if (!path) return 0;
    const char* dot = nullptr;
    for (const char* p = path; *p; p++) {
        if (*p == '.') dot = p;
        if (*p == '/') dot = nullptr;
    }
    if (!dot) return 0;
    if (Str_CompareNoCase(dot, ".vdml") == 0 || Str_CompareNoCase(dot, ".xml") == 0) {
        Editor_OpenProject(path);
        return 1;
    }
    if (Str_CompareNoCase(dot, ".vdlib") == 0) {
        Editor_ImportModule(path);
        return 1;
    }
    return 0;
}

// Runs the settings frame modally, destroys it if it still exists after the modal loop, then gives
// focus to the design root. A failed creation reports the error and returns.
static void Settings(EDITOR_DOCUMENT* d)
{
    WINDOW* settings = Window_Create("FRAME", "Settings", d->mainWindow, 0, nullptr, Window_MakeLayout(0, 0, 0, 0, 0));
    if (!settings) {
        Editor_ShowError();
        return;
    }
    Window_SetMessageProc(settings, Setup_Message, 1);
    Window_DoModal(settings, nullptr, nullptr);
    if (Window_IsWindow(settings)) Window_Destroy(settings);
    Window_SetFocus(d->rootDesign, 0);
}

// Commands after which the keyboard focus goes back where it was.
static bool RestoresFocus(u32 id)
{
    switch (id) {
    case FOURCC("copy"):
    case FOURCC("cut "):
    case FOURCC("past"):
    case FOURCC("dupl"):
    case FOURCC("del "):
    case FOURCC("undo"):
    case FOURCC("redo"):
    case FOURCC("expo"):
    case FOURCC("mexp"):
    case FOURCC("grou"): return true;
    default: return false;
    }
}

// The previous focus is taken before the command runs, since a command such as Settings moves
// focus. It is restored afterwards only for RestoresFocus ids, or when a plug-in handling an
// unknown id returns nonzero. A pending move is committed before any command. The result is 1,
// except undo and redo, which return Editor_Undo's or Editor_Redo's result, and save with nonzero
// b, which returns whether saving succeeded.
static long Command(EDITOR_DOCUMENT* d, u32 id, long b)
{
    WINDOW* focus = Window_GetPrevFocus();
    if (!Window_IsWindow(focus)) focus = nullptr;
    long result = 1;
    bool restore = RestoresFocus(id);
    Editor_CommitPendingMove();
    switch (id) {
    case FOURCC("new "): Editor_NewProject(); break;
    case FOURCC("open"): Editor_OpenProject(nullptr); break;
    case FOURCC("save"): {
        int saved = Editor_SaveProject(0);
        if (b) result = saved;
        break;
    }
    case FOURCC("savs"): Editor_SaveProject(1); break;
    case FOURCC("impo"):
    case FOURCC("mimp"): Editor_ImportModule(nullptr); break;
    case FOURCC("expo"):
    case FOURCC("mexp"): Editor_ExportModule(); break;
    case FOURCC("copy"): Editor_CopyCommand(); break;
    case FOURCC("cut "): Editor_CutCommand(); break;
    case FOURCC("past"): Editor_PasteCommand(); break;
    case FOURCC("dupl"): Editor_DuplicateCommand(); break;
    case FOURCC("del "): Editor_DeleteSelection(); break;
    case FOURCC("undo"): result = Editor_Undo(d); break;
    case FOURCC("redo"): result = Editor_Redo(d); break;
    case FOURCC("fron"):
    case FOURCC("back"):
    case FOURCC("up  "):
    case FOURCC("down"): Editor_StackSelection(id); break;
    case FOURCC("grou"): Editor_GroupSelection(); break;
    case FOURCC("seti"): Settings(d); break;
    // Any other id goes to the plug-ins together with the child window found by that id.
    default: {
        WINDOW* control = Window_FindById(d->mainWindow, id);
        restore = Plugins_ButtonPushed(d, control, i64(id)) != 0;
        break;
    }
    }
    if (restore && focus) Window_SetFocus(focus, 0);
    return result;
}

static bool Held(u32 code) { return Sys_IsKeyDown(code); }

// The shortcut table; 1 when the key ended in an action that consumes it.
static long Shortcut(EDITOR_DOCUMENT* d, WINDOW* main, long key, long repeat)
{
    // alone means command held with neither shift nor alt, e.g. command+C copies, but
    // command+shift+C falls through to the plug-ins.
    bool command = Held(2), shift = Held(1), alt = Held(4);
    bool alone = command && !shift && !alt;
    // Sends to the main window itself, so a shortcut runs through the same Command path as a
    // toolbar button, and yields 1 to consume the key.
    auto send = [main](int message, u32 id) { return Window_SendMessage(main, message, long(id), 0, 0), 1L; };
    switch (key) {
    case 'O':
        if (alone) return send(MSG_COMMAND, FOURCC("open"));
        if (command && shift && !alt) {
            if (Window_IsWindow(d->projectPanel))
                Window_SendMessage(d->projectPanel, MSG_COMMAND, long(FOURCC("nobj")), 0, 0);
            return 1;
        }
        break;
    case 'N':
        if (alone) return send(MSG_COMMAND, FOURCC("new "));
        break;
    case 'S':
        // Command+S saves and command+shift+S saves as; alt alone with S opens the settings.
        if (command && !alt) return send(MSG_COMMAND, shift ? FOURCC("savs") : FOURCC("save"));
        if (alt && !command && !shift) return send(MSG_COMMAND, FOURCC("seti"));
        break;
    case 'Z':
        if (command && !alt) {
            if (shift) return send(MSG_BUTTON_PUSHED, FOURCC("redo"));
            // Undo goes on to the plug-ins like every unconsumed key.
            send(MSG_BUTTON_PUSHED, FOURCC("undo"));
        }
        break;
    case 'Y':
        if (alone) return send(MSG_BUTTON_PUSHED, FOURCC("redo"));
        break;
    case 'I':
        if (alone) return send(MSG_COMMAND, FOURCC("impo"));
        break;
    case 'E':
        if (alone) return send(MSG_COMMAND, FOURCC("expo"));
        // E with neither command nor alt, on its first press only, turns live mode on; MSG_KEYUP
        // of E turns it off. Shift does not block it.
        if (!repeat && !command && !alt) Editor_SetLiveMode(1);
        break;
    case 'G':
        if (alone && Window_IsWindow(d->panels[0]))
            return Window_SendMessage(d->panels[0], MSG_BUTTON_PUSHED, long(FOURCC("grou")), 0, 0), 1;
        break;
    case 'C':
        if (alone) return send(MSG_COMMAND, FOURCC("copy"));
        break;
    case 'X':
        if (alone) return send(MSG_COMMAND, FOURCC("cut "));
        break;
    case 'V':
        if (alone) return send(MSG_COMMAND, FOURCC("past"));
        break;
    case 'P':
        if (!repeat && !command && !alt) ShowPalette();
        break;
    // Two key codes delete the selection, and only with no modifier held.
    case 257:
    case 269:
        if (!command && !shift && !alt) return send(MSG_COMMAND, FOURCC("del "));
        break;
    default: break;
    }
    // Every key not returned above reaches the plug-ins, and the key is reported as handled either
    // way.
    Plugins_KeyDown(d, key, repeat);
    return 1;
}

long CreateMainDock_NewImpl(WINDOW* window, int message, long a, long b, long c)
{
    // The window class handles the message first; a nonzero answer from it ends the handling here.
    long r = Window_CallClassMessage(window, message, a, b, c);
    if (r) return r;
    EDITOR_DOCUMENT* d = &Editor_Document;
    switch (message) {
    case MSG_INIT:
        // Stored first, because the button updates and the palette lookup all reach the window
        // through Editor_Document.mainWindow.
        d->mainWindow = window;
        // The toolbar's pictures are drawn for this dark ground.
        Frame_SetBackgroundColor(window, EDITOR_GROUND);
        BuildToolbar(window);
        // The buttons show the empty selection from the first frame, not only after one came and went.
        Editor_UpdateSelectionButtons();
        BuildDocks(d, window);
        // Must follow BuildDocks, which sets palettePanel.
        ShowPalette();
        Editor_UpdateTitle();
        Editor_RefreshInspector();
        return 0;
    case MSG_COMMAND:
    case MSG_BUTTON_PUSHED: return Command(d, u32(a), b);
    case MSG_ITEM_SELECTED: Plugins_ItemSelected(d, Window_FindById(window, u32(a)), a, b); return 0;
    // Size messages are consumed here without further work.
    case MSG_SIZE: return 1;
    case MSG_CLOSE:
        Editor_CommitPendingMove();
        // The user is asked only when the history is modified. Cancel or an answer of 0 keeps the
        // window; Yes saves and keeps the window if saving fails; No quits without saving.
        if (Undo_IsModified(&d->history)) {
            int answer = Editor_Alert("Tavik Editor", "Save modifications ?", ALERT_YES | ALERT_NO | ALERT_CANCEL);
            if (answer == ALERT_CANCEL || answer == 0) return 0;
            if (answer == ALERT_YES && !Editor_SaveProject(0)) return 0;
        }
        Mac_RequestQuit();
        return 0;
    case MSG_KEYDOWN: return Shortcut(d, window, a, b);
    case MSG_KEYUP:
        if (a == 'E') {
            Editor_SetLiveMode(0);
            return 1;
        }
        return 0;
    case MSG_DOCUMENT_OPEN:
    // a carries the path pointer; the result says whether its extension was recognised.
    case MSG_DOCUMENT_DROP: return Editor_OpenDocument(reinterpret_cast<const char*>(a));
    default: return 0;
    }
}
