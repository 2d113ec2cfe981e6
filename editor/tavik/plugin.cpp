// The product plug-in's start-up, idle hook and shutdown.
#include "editor/tavik/plugin.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "controls/button.h"
#include "controls/code_editor.h"
#include "controls/combo.h"
#include "controls/controls.h"
#include "controls/dock.h"
#include "controls/dock_layout.h"
#include "controls/edit_undo.h"
#include "controls/frame.h"
#include "controls/keyrec.h"
#include "controls/scrollbar.h"
#include "editor/creation_palette.h"
#include "editor/editor_document.h"
#include "editor/inspector/inspector.h"
#include "editor/mapping/mapping.h"
#include "editor/tavik/commands.h"
#include "editor/tavik/kinds.h"
#include "editor/script_panel/script_panel.h"
#include "editor/tavik/errors_panel.h"
#include "editor/tavik/link_thread.h"
#include "editor/tavik/project_browser.h"
#include "editor/tavik/resolutions.h"
#include "foundation/error.h"
#include "foundation/log.h"
#include "foundation/socket.h"
#include "foundation/str.h"
#include "foundation/thread.h"
#include "host/bundle_fonts.h"
#include "host/net.h"
#include "host/prefs.h"
#include "link/daemon_gui.h"
#include "link/hub.h"
#include "objects/canvas/canvas_object.h"
#include "render/resources/resource_manager.h"
#include "render/resources/skins.h"
#include "runtime/device_link.h"
#include "runtime/engine.h"
#include "windows/modal.h"

TavikPlugin Tavik_Plugin;

// The field edit history store is made with the plug-in's globals, before
// the runtime, so that it outlives the objects the runtime removes at exit.
static EditUndo* const Plugin_FieldHistories = EditUndo_Shared();

ENGINE* TavikPlugin_Engine() { return Engine_Global(); }

// The script panel's code editor, while both exist (the panel may go with
// its window before the exit).
static WINDOW* Plugin_CodeEditor(TavikPlugin* plugin)
{
    MultilineScriptInspectorWindow* panel = ScriptPanel_Get();
    if (!panel || static_cast<WINDOW*>(panel) != plugin->scriptPanel) return nullptr;
    return Window_IsWindow(panel->codeEditor) ? panel->codeEditor : nullptr;
}

// ---- Stored values ---------------------------------------------------------------------

namespace {

constexpr i32 DEFAULT_WIDTH = 667, DEFAULT_HEIGHT = 331;
constexpr u32 PREF_VERSION = 5800;

// What a failed start or the exit reads and writes besides the runtime's
// own fields.
struct STORED {
    i32 width = DEFAULT_WIDTH, height = DEFAULT_HEIGHT;
    i32 codeFontSize = 0;
    u8 antiAliasing = 1;
    u32 version = PREF_VERSION;
};
STORED s_stored;

// Where a data value lives while the program runs (null: not stored).
typedef void* (*PREF_FIELD)(TavikPlugin* plugin, ENGINE* engine);
// 1 when a value read from the file may be used.
typedef int (*PREF_CHECK)(const void* value);

struct PREF_SLOT {
    PREF_FIELD field;
    PREF_CHECK check;
};

int AnyValue(const void*) { return 1; }
int SizeValue(const void* v) { return TavikPlugin_SizeIsValid(*static_cast<const i32*>(v)); }
int PortValue(const void* v) { return *static_cast<const u32*>(v) <= 65535; }
int ZoomValue(const void* v) { return Zoom_IsTableValue(*static_cast<const i32*>(v)); }
int FontSizeValue(const void* v) { return *static_cast<const i32*>(v) >= 9 && *static_cast<const i32*>(v) <= 21; }
int AutomapValue(const void* v) { return TavikPlugin_AutomapIsValid(static_cast<const u32*>(v)); }

} // namespace

// One row per key, in the order the exit writes them; the layouts and the
// texts are handled by the start and the exit themselves.
const TAVIK_PREF TavikPlugin_Prefs[] = {
    {"UserResolutions", TAVIK_PREF_TEXT, 0},
    {"TavikWidth", TAVIK_PREF_DATA, 4},
    {"TavikHeight", TAVIK_PREF_DATA, 4},
    {"CanvasZoomSelection", TAVIK_PREF_DATA, 4},
    {"CodeEditorFontSize", TAVIK_PREF_DATA, 4},
    {"ForceProjectSkin", TAVIK_PREF_DATA, 1},
    {"ClientIp", TAVIK_PREF_DATA, 4},
    {"ClientPort", TAVIK_PREF_DATA, 4},
    {"Automap", TAVIK_PREF_DATA, 12},
    {"ImportAsRetina", TAVIK_PREF_DATA, 1},
    {"CanvasAntiAliasing", TAVIK_PREF_DATA, 1},
    {"PreferredSkin", TAVIK_PREF_TEXT, 0},
    {"Version", TAVIK_PREF_DATA, 4},
    {"DockLayoutV2", TAVIK_PREF_TEXT, 0},
    {"MappingLayout", TAVIK_PREF_TEXT, 0},
    {"CreationLayout", TAVIK_PREF_TEXT, 0},
    {"ObjectLayout", TAVIK_PREF_TEXT, 0},
};
const int TavikPlugin_PrefCount = int(sizeof(TavikPlugin_Prefs) / sizeof(TavikPlugin_Prefs[0]));

namespace {

// The data rows' fields and checks, by key.
PREF_SLOT Pref_Slot(const char* key)
{
    auto is = [key](const char* k) { return strcmp(key, k) == 0; };
    if (is("TavikWidth")) return {[](TavikPlugin*, ENGINE*) -> void* { return &s_stored.width; }, SizeValue};
    if (is("TavikHeight")) return {[](TavikPlugin*, ENGINE*) -> void* { return &s_stored.height; }, SizeValue};
    if (is("CanvasZoomSelection"))
        return {[](TavikPlugin* p, ENGINE*) -> void* { return &p->zoom.selection; }, ZoomValue};
    if (is("CodeEditorFontSize"))
        return {[](TavikPlugin*, ENGINE*) -> void* { return &s_stored.codeFontSize; }, FontSizeValue};
    if (is("ForceProjectSkin"))
        return {[](TavikPlugin*, ENGINE* e) -> void* { return &e->applyProjectSkin; }, AnyValue};
    if (is("ClientIp")) return {[](TavikPlugin*, ENGINE* e) -> void* { return &e->deviceIp; }, AnyValue};
    if (is("ClientPort")) return {[](TavikPlugin*, ENGINE* e) -> void* { return &e->devicePort; }, PortValue};
    if (is("Automap")) return {[](TavikPlugin*, ENGINE* e) -> void* { return e->automap; }, AutomapValue};
    if (is("ImportAsRetina")) return {[](TavikPlugin* p, ENGINE*) -> void* { return &p->importAsRetina; }, AnyValue};
    if (is("CanvasAntiAliasing"))
        return {[](TavikPlugin*, ENGINE*) -> void* { return &s_stored.antiAliasing; }, AnyValue};
    if (is("Version")) return {[](TavikPlugin*, ENGINE*) -> void* { return &s_stored.version; }, nullptr};
    return {nullptr, nullptr};
}

} // namespace

int TavikPlugin_SizeIsValid(i32 size) { return size >= 32 && size <= 16384; }

int TavikPlugin_AutomapIsValid(const u32 automap[3])
{
    i32 target = i32(automap[1]);
    u32 status = automap[2];
    return target >= -3 && target <= 7 && status <= 0xFF && ((status & 0xF0) == 0x90 || (status & 0xF0) == 0xB0);
}

void TavikPlugin_ReadPrefs(TavikPlugin* plugin, ENGINE* engine)
{
    s_stored = STORED{};
    for (const TAVIK_PREF& p : TavikPlugin_Prefs) {
        if (p.kind != TAVIK_PREF_DATA) continue;
        PREF_SLOT slot = Pref_Slot(p.key);
        if (!slot.field || !slot.check) continue;
        u8 value[16];
        if (!Mac_ReadPrefData(p.key, value, p.size)) continue;
        if (slot.check(value))
            memcpy(slot.field(plugin, engine), value, p.size);
        else if (strcmp(p.key, "Automap") == 0) {
            // A record that cannot be used maps nothing.
            const u32 off[3] = {0, 0, 176};
            memcpy(engine->automap, off, sizeof off);
        }
    }
}

void TavikPlugin_WritePrefs(TavikPlugin* plugin, ENGINE* engine)
{
    s_stored.width = i32(engine->width);
    s_stored.height = i32(engine->height);
    s_stored.antiAliasing = u8(Canvas_AntiAliasing() ? 1 : 0);
    s_stored.version = PREF_VERSION;
    WINDOW* code = Plugin_CodeEditor(plugin);
    if (code) s_stored.codeFontSize = CodeEditor_GetFontSize(code);
    for (const TAVIK_PREF& p : TavikPlugin_Prefs) {
        if (p.kind != TAVIK_PREF_DATA) continue;
        if (!code && strcmp(p.key, "CodeEditorFontSize") == 0) continue;
        PREF_SLOT slot = Pref_Slot(p.key);
        if (slot.field) Mac_WritePrefData(p.key, slot.field(plugin, engine), p.size);
    }
}

// ---- Dock layouts ----------------------------------------------------------------------

int TavikPlugin_LayoutIsComplete(const char* text)
{
    if (!text || !*text) return 0;
    std::string s(text);
    auto has = [&s](const std::string& attribute) { return s.find(attribute) != std::string::npos; };
    for (const char* name : {"TAVIK", "PROJECT", "SCRIPT"})
        if (!has(std::string("text=\"") + name + "\"")) return 0;
    for (u32 id : {FOURCC("d_cr"), FOURCC("d_ob"), FOURCC("d_ma")})
        if (!has("id=\"" + std::to_string(id) + "\"")) return 0;
    return 1;
}

// The docks whose layouts are kept beside the main dock's.
static const struct {
    const char* key;
    u32 id;
} Plugin_Docks[] = {
    {"MappingLayout", FOURCC("d_ma")}, {"CreationLayout", FOURCC("d_cr")}, {"ObjectLayout", FOURCC("d_ob")}};

// Reads the four layouts; 1 when "DockLayoutV2" was missing or unusable and
// the default took its place.
static int Plugin_LoadLayouts()
{
    EDITOR_DOCUMENT* d = &Editor_Document;
    dstring text(1024);
    int fresh = !Mac_ReadPrefString("DockLayoutV2", &text) || !TavikPlugin_LayoutIsComplete(text.text);
    Dock_LoadLayout(d->mainDock, fresh ? TavikPlugin_DefaultLayout : text.text);
    if (Window_IsWindow(d->rootDesign)) Dock_ActivateWindow(d->rootDesign);
    for (const auto& k : Plugin_Docks) {
        dstring layout(256);
        if (!Mac_ReadPrefString(k.key, &layout)) layout.Clear();
        if (WINDOW* dock = Window_FindById(d->mainDock, int(k.id)))
            Dock_LoadLayout(dock, layout.text ? layout.text : "");
    }
    if (d->panelCount && Window_IsWindow(d->panels[0])) Dock_ActivateWindow(d->panels[0]);
    return fresh;
}

static void Plugin_SaveLayouts()
{
    EDITOR_DOCUMENT* d = &Editor_Document;
    dstring text(1024);
    Dock_SaveLayout(d->mainDock, &text);
    Mac_WritePrefString("DockLayoutV2", &text);
    for (const auto& k : Plugin_Docks) {
        text.Clear();
        if (WINDOW* dock = Window_FindById(d->mainDock, int(k.id))) Dock_SaveLayout(dock, &text);
        Mac_WritePrefString(k.key, &text);
    }
}

// ---- Panels ----------------------------------------------------------------------------

static long BehaviorPanel_Message(WINDOW* panel, int message, long a, long b, long c)
{
    if (long r = ScrollBar_HandleMessage(panel, message, a, b, c)) return r;
    if (message == MSG_INIT) {
        panel->flags |= WINDOW_VSCROLL_ALWAYS;
        Window_SetClientLayout(panel, 0, 0, Window_GetScrollBarSize(panel), 0, LAYOUT_STRETCH);
        Window_SetScrollSize(panel, 0, 0);
    }
    return Window_CallClassMessage(panel, message, a, b, c);
}

static int BehaviorPanel_Redraw(WINDOW* panel, int width, int height)
{
    if (int r = Frame_Redraw(panel, width, height)) return r;
    return ScrollBar_Redraw(panel, width, height);
}

static WINDOW* Plugin_Frame(const char* text, WINDOW* parent, u32 id, const WINDOW_INIT& init)
{
    return Window_Create("FRAME", text, parent, int(id), init, Window_MakeLayout(0, 0, 0, 0, 0));
}

static void Plugin_BuildPanels(TavikPlugin* plugin)
{
    EDITOR_DOCUMENT* d = &Editor_Document;
    WINDOW* properties = d->panelCount ? d->panels[0] : nullptr;
    WINDOW* objectDock = Window_IsWindow(properties) ? Window_GetParent(properties) : nullptr;
    WINDOW* design = d->rootDesign;
    // 19. The behaviour page beside "Properties".
    if (objectDock) {
        plugin->behaviorPanel = Plugin_Frame("Behavior", objectDock, 0, [properties](WINDOW* w) {
            Frame_SetStyle(w, 0x200);
            Dock_DockWindowBeside(properties, w, 2, -1, 0);
        });
        if (WINDOW* b = plugin->behaviorPanel) {
            Window_SetProcs(b, BehaviorPanel_Message, BehaviorPanel_Redraw, 1);
            if (d->panelCount < d->panelCapacity) d->panels[d->panelCount++] = b;
        }
        // 20. The script panel below the design window.
        plugin->scriptFrame = Plugin_Frame("SCRIPT", objectDock, 0, [design](WINDOW* w) {
            Frame_SetStyle(w, 0x200);
            Dock_DockWindowBeside(design, w, 7, -1, 1);
            Dock_SetWindowGroup(w, int(FOURCC("expr")));
        });
        if (plugin->scriptFrame)
            plugin->scriptPanel = MultilineScriptInspectorWindow::create("", plugin->scriptFrame, 0, nullptr,
                                                                         Window_MakeLayout(0, 0, 0, 0, LAYOUT_STRETCH));
        i32 size = 0;
        WINDOW* code = Plugin_CodeEditor(plugin);
        if (code && Mac_ReadPrefData("CodeEditorFontSize", &size, 4)) CodeEditor_SetFontSize(code, size);
    }
    // 21. The mapping dock with the MIDI and OSC frames.
    if (Window_IsWindow(d->mainDock)) {
        plugin->mappingDock = Window_Create(
            "DOCK", "MAPPING", d->mainDock, int(FOURCC("d_ma")),
            [design](WINDOW* w) {
                Dock_DockWindowBeside(design, w, 4, 100, 1);
                Dock_SetStyle(w, 2);
            },
            Window_MakeLayout(0, 0, 0, 0, 0));
    }
    if (WINDOW* dock = plugin->mappingDock) {
        auto frame = [dock](const char* text, WINDOW_MESSAGEPROC proc) {
            WINDOW* w = Plugin_Frame(text, dock, 0, [dock](WINDOW* f) {
                Dock_DockWindowBeside(dock, f, 2, -1, 0);
                Dock_SetWindowGroup(f, int(FOURCC("expr")));
            });
            if (w) Window_SetMessageProc(w, proc, 1);
            return w;
        };
        plugin->midiPanel = frame("MIDI", MidiMapping_Message);
        plugin->oscPanel = frame("OSC", OscMapping_Message);
        if (plugin->midiPanel) Dock_ActivateWindow(plugin->midiPanel);
    }
}

// ---- Start ------------------------------------------------------------------------------

// Undoes what a start did up to a failure: the hub, the runtime and the
// design window's procedures, so that the editor can destroy its windows.
static void Plugin_UndoStart(TavikPlugin* plugin)
{
    ENGINE* engine = TavikPlugin_Engine();
    WINDOW* design = Editor_Document.rootDesign;
    if (plugin->linkThread) {
        TavikPlugin_LinkStop = 1;
        Thread_Join(plugin->linkThread);
        plugin->linkThread = 0;
    }
    if (plugin->hubOpen) Daemon_DisconnectAll(TavikPlugin_Hub());
    plugin->hubOpen = 0;
    Zoom_Uninstall(&plugin->zoom);
    TavikPlugin_RemoveHooks(engine);
    if (plugin->engineStarted) {
        Engine_ResetOscSocket(engine);
        Engine_RegisterBuiltins(engine);
        if (Window_IsWindow(design)) Window_SetLayer(design, 0, 0, 0);
        Engine_Stop(engine);
    }
    plugin->engineStarted = 0;
    if (Window_IsWindow(design) && plugin->designMessageBeforeEngine)
        Window_SetProcs(design, plugin->designMessageBeforeEngine, plugin->designRedrawBeforeEngine, 0);
    Window_SetIdleHook(nullptr, nullptr);
}

// The runtime binds its OSC port with address reuse, so it also binds while
// another program (another editor) receives there, and then takes messages
// meant for that one. The binding stays as it is; the user is told once.
static void Plugin_NoteOscPortInUse(ENGINE* engine)
{
    u32 port = Engine_OscPort(engine);
    SOCKET* probe = Net_Create(Net_Context, SOCKET_UDP, 0, 0);
    if (!probe) return;
    // Without address reuse the bind fails while any other socket holds the port.
    bool taken = Net_SetOption(Net_Context, probe, NET_OPTION_REUSE_ADDRESS, 0) &&
                 !Net_Bind(Net_Context, probe, port) && errno == EADDRINUSE;
    Net_Close(Net_Context, probe);
    if (taken)
        Mac_Log("Tavik Editor: another program already receives on UDP port %u; OSC messages sent to that port may "
                "reach this editor instead\n",
                port);
}

static void UpdateLinkButtons(TavikPlugin* plugin, ENGINE* engine);

u32 TavikPlugin::OnInit()
{
    EDITOR_DOCUMENT* d = &Editor_Document;
    ENGINE* engine = TavikPlugin_Engine();
    WINDOW* design = d->rootDesign;
    // 1.
    KeyRec_Register();
    expressionErrorColor = 0x7F2C2C;
    // 2.
    std::string bundle = Mac_BundleResourcesPath();
    if (!bundle.empty()) Resource_AddSourcePath(&Resource_Manager, (bundle + "/Bitmaps").c_str());
    TavikPlugin_LoadIcons();
    // 3.
    Resolution_Load(&Tavik_Resolutions);
    // 4. The editor's runtime listens for OSC on 8003.
    engine->editorMode = 1;
    // 5, 14-16: the stored values, each checked.
    TavikPlugin_ReadPrefs(this, engine);
    designMessageBeforeEngine = Window_GetMessageProc(design);
    designRedrawBeforeEngine = Window_GetRedrawProc(design);
    Plugin_NoteOscPortInUse(engine);
    // 6, 7.
    if (!Engine_Start(engine, design, u32(s_stored.width), u32(s_stored.height), ENGINE_EDITOR_BUDGET)) return 0;
    engineStarted = 1;
    engine->dialogParent = d->mainWindow;
    // 8, 9.
    std::string before = Sys_GetLastError() ? Sys_GetLastError() : "";
    if (!Daemon_Open(TavikPlugin_Hub(), DAEMON_EDITOR_FLAGS)) {
        // The editor shows the reason: a socket that could not be made gives none.
        const char* why = Sys_GetLastError();
        if (!why || !*why || before == why) Sys_SetLastError("Couldn't open the device link.");
        // Nothing of the runtime may outlive the windows the editor now destroys.
        Plugin_UndoStart(this);
        return 0;
    }
    hubOpen = 1;
    TavikPlugin_LinkStop = 0;
    linkThread = Thread_Create(TavikPlugin_LinkThread, nullptr);
    // 10.
    engine->allowResize = 1;
    // 11. The zoom view goes in front of the runtime's procedures.
    Zoom_Install(&zoom, engine);
    // 12.
    NETSETTINGS net{};
    if (Mac_GetNetInterface(0, &net)) engine->ownAddress = net.address;
    // 13.
    TavikPlugin_InstallHooks(engine);
    // 16.
    Canvas_SetAntiAliasing(s_stored.antiAliasing);
    // 17.
    SKINMANAGER* skins = &engine->linkState.skins;
    if (!bundle.empty()) Skin_AddFolder(&skins->folders, (bundle + "/Skins").c_str());
    dstring skin(64);
    if (!Mac_ReadPrefString("PreferredSkin", &skin) || !skin.length || !Skin_Select(skins, skin.text))
        Skin_Select(skins, "Pixel");
    // 18. The interface kind comes with the project browser.
    TavikKinds_Register(nullptr);
    // 19-21.
    Plugin_BuildPanels(this);
    // 22. Icons were loaded in step 2; toolbar, roots, palette, idle hook.
    TavikPlugin_BuildToolbar(d->mainWindow, d->projectPanel);
    TavikPlugin_BuildProjectRoots(d->projectTree);
    Editor_BuildCreationTable(d->creationTable);
    seenConnected = seenSynchro = -1;
    // Unconnected from the first frame: the idle hook only follows changes.
    UpdateLinkButtons(this, engine);
    Window_SetIdleHook(TavikPlugin_Idle, nullptr);
    // 23.
    int fresh = Plugin_LoadLayouts();
    // 24.
    TavikPlugin_CreateErrorsPanel(d->mainDock, d->projectPanel);
    if (fresh) {
        dstring text(1024);
        Dock_SaveLayout(d->mainDock, &text);
        Mac_WritePrefString("DockLayoutV2", &text);
    }
    TavikPlugin_UpdateResolution(0);
    return 1;
}

// ---- Idle hook ---------------------------------------------------------------------------

static void Idle_SetConnectButton(WINDOW* main, bool connected)
{
    WINDOW* button = main ? Window_FindById(main, int(FOURCC("conn"))) : nullptr;
    if (!button) return;
    RESOURCE_ENTRY* off =
        Resource_GetBitmap(&Resource_Manager, connected ? "tavikplugin/disconnect_off" : "tavikplugin/connect_off");
    RESOURCE_ENTRY* on =
        Resource_GetBitmap(&Resource_Manager, connected ? "tavikplugin/disconnect_on" : "tavikplugin/connect_on");
    Button_SetImages(button, off, on, on, nullptr);
    if (off) Resource_Release(&Resource_Manager, off);
    if (on) Resource_Release(&Resource_Manager, on);
    Button_SetTextColors(button, connected ? TAVIK_LIVE_TINT : 0, 0, 0, 0);
}

static void Idle_SetSyncButton(WINDOW* main, bool connected, bool synchro)
{
    WINDOW* button = main ? Window_FindById(main, int(FOURCC("sync"))) : nullptr;
    if (!button) return;
    Window_Enable(button, connected ? 1 : 0);
    COLOR color = synchro ? TAVIK_LIVE_TINT : 0;
    Button_SetTextColors(button, color, color, 0, 0);
}

// The connection and synchro buttons follow the link when it changed.
static void UpdateLinkButtons(TavikPlugin* plugin, ENGINE* engine)
{
    i32 connected = engine->link ? 1 : 0;
    i32 synchro = i32(engine->synchroTarget.mode);
    WINDOW* main = Editor_Document.mainWindow;
    if (connected != plugin->seenConnected) Idle_SetConnectButton(main, connected);
    if (connected != plugin->seenConnected || synchro != plugin->seenSynchro)
        Idle_SetSyncButton(main, connected, synchro != 0);
    plugin->seenConnected = connected;
    plugin->seenSynchro = synchro;
}

void TavikPlugin_Idle(WINDOW*, void*)
{
    TavikPlugin* plugin = &Tavik_Plugin;
    ENGINE* engine = TavikPlugin_Engine();
    // 1. The upload dialog's step of this loop step then only waits.
    Engine_Tick(engine);
    engine->linkState.tickedByIdle = 1;
    Inspector_CheckFrames();
    // 2.
    if (plugin->hubOpen) Daemon_Poll(TavikPlugin_Hub(), DAEMON_POLL_DATAGRAMS);
    // 3-5.
    UpdateLinkButtons(plugin, engine);
}

// ---- Exit --------------------------------------------------------------------------------

void TavikPlugin::OnExit()
{
    ENGINE* engine = TavikPlugin_Engine();
    EDITOR_DOCUMENT* d = &Editor_Document;
    // 1. The names are escaped by the writer.
    Resolution_Save(&Tavik_Resolutions);
    Resolution_FreeUser(&Tavik_Resolutions);
    // 2. The root object and the tree item go with the runtime and the tree.
    TavikPlugin_ClearProjectRecord();
    // 3.
    TavikPlugin_WritePrefs(this, engine);
    cstring<64> skin;
    Skin_GetCurrent(&engine->linkState.skins, &skin);
    Mac_WritePrefString("PreferredSkin", &skin);
    if (Window_IsWindow(d->mainDock)) Plugin_SaveLayouts();
    // 4-7.
    engine->linkState.tickedByIdle = 0;
    Plugin_UndoStart(this);
    TavikPlugin_ReleaseIcons();
    behaviorPanel = scriptFrame = scriptPanel = mappingDock = midiPanel = oscPanel = nullptr;
}

u32 TavikPlugin::OnButtonPushed(i64 id) { return TavikPlugin_ButtonPushed(this, id); }

u32 TavikPlugin::OnItemSelected(long id, long item)
{
    switch (u32(id)) {
    case RESOLUTION_COMBO_ID:
        return u32(Resolution_OnSizeSelected(&Tavik_Resolutions, reinterpret_cast<COMBOITEM*>(item)));
    case ZOOM_COMBO_ID: {
        COMBOITEM* chosen = ComboItem_Check(reinterpret_cast<void*>(item));
        if (!chosen) return 0;
        // The item's data is the table value ("Fit" is -1).
        Zoom_Set(&zoom, i32(i64(ComboItem_GetData(chosen))), -1, -1);
        return 1;
    }
    default: return 1;
    }
}
