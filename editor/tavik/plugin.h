// The product plug-in: it turns the generic editor into the editor of Tavik
// projects. At start-up it starts the embedded runtime on the design canvas,
// opens the device-link hub with its worker thread, registers the object
// kinds, builds its docked panels and installs the idle hook that runs the
// runtime once per loop step; at shutdown it writes its preferences and stops
// the link and the runtime. Its project hooks keep the runtime and the
// connected device in step with the document.
#pragma once

#include "editor/editor_plugin.h"
#include "editor/tavik/default_layout.h"
#include "editor/tavik/zoom.h"
#include "foundation/geometry.h"
#include "windows/window.h"

struct ENGINE;
struct CODE_BLOCK;

// The tint of the 'conn' picture while connected and of the 'sync' one in
// synchro mode.
constexpr COLOR TAVIK_LIVE_TINT = 0x005000;

class TavikPlugin : public EditorPlugin {
public:
    // The scale flag of imported PNG resources ("ImportAsRetina").
    u8 importAsRetina = 0;
    // The colour of an expression text that does not compile.
    COLOR expressionErrorColor = 0;
    // The canvas zoom and its selection ("Fit" or a percentage).
    CANVAS_ZOOM zoom;
    // The link worker thread.
    u64 linkThread = 0;
    // The design window's procedures before the runtime started (the
    // container filter and painter); given back at exit or a failed start.
    WINDOW_MESSAGEPROC designMessageBeforeEngine = nullptr;
    WINDOW_REDRAWPROC designRedrawBeforeEngine = nullptr;
    // The panels OnInit builds: the behaviour page, the script frame and the
    // script panel inside it, the mapping dock with its MIDI and OSC frames.
    WINDOW* behaviorPanel = nullptr;
    WINDOW* scriptFrame = nullptr;
    WINDOW* scriptPanel = nullptr;
    WINDOW* mappingDock = nullptr;
    WINDOW* midiPanel = nullptr;
    WINDOW* oscPanel = nullptr;
    // What the idle hook saw at its previous call (-1: no call yet).
    i32 seenConnected = -1;
    i32 seenSynchro = -1;
    // How far OnInit came, so that a failed start undoes exactly that.
    u8 engineStarted = 0;
    u8 hubOpen = 0;

    u32 OnInit() override;
    void OnExit() override;
    void OnSetup(WINDOW* settings) override;
    void OnNewProject() override;
    void OnBeforeLoad() override;
    void OnAfterLoad() override;
    u32 OnAction(const char* text) override;
    void OnReserved() override;
    void OnSave() override;
    u32 OnButtonPushed(i64 id) override;
    u32 OnKeyDown(long key, long repeat) override;
    // The toolbar's combos: 'size' changes the project size or runs "Manage
    // Resolutions", 'zoom' zooms the view about its middle; other ids do
    // nothing. item is the chosen COMBOITEM.
    u32 OnItemSelected(long id, long item) override;
    i64 OnInspectorMessage(WINDOW* inspector, int message, long a, long b, long c) override;

    // The colour of an expression text: the error colour when the block did
    // not compile, 0x18187E when it holds instructions, else 0.
    static COLOR ExpressionTextColor(const TavikPlugin* plugin, const CODE_BLOCK* block);
};

extern TavikPlugin Tavik_Plugin;

// TavikPlugin::ExpressionTextColor of the one plug-in.
u32 TavikPlugin_ExpressionTextColor(const CODE_BLOCK* code);

// The idle hook: one runtime frame per loop step, the link's datagrams and
// the connection buttons.
void TavikPlugin_Idle(WINDOW* window, void* context);

// The runtime the plug-in drives (the program-wide engine).
ENGINE* TavikPlugin_Engine();

// 1 when the layout text places every window the editor cannot do without
// ("TAVIK", "PROJECT", "SCRIPT" and the docks 'd_cr', 'd_ob', 'd_ma').
int TavikPlugin_LayoutIsComplete(const char* text);

// The plug-in's stored values: every key OnInit reads and OnExit writes,
// with its size and the range a stored value must be in.
enum TAVIK_PREF_KIND : u8 { TAVIK_PREF_DATA, TAVIK_PREF_TEXT };
struct TAVIK_PREF {
    const char* key;
    TAVIK_PREF_KIND kind;
    u8 size; // data values: the exact size stored
};
extern const TAVIK_PREF TavikPlugin_Prefs[];
extern const int TavikPlugin_PrefCount;
// Reads the stored values into the runtime and the plug-in: a value of the
// wrong size or out of range leaves the default.
void TavikPlugin_ReadPrefs(TavikPlugin* plugin, ENGINE* engine);
void TavikPlugin_WritePrefs(TavikPlugin* plugin, ENGINE* engine);
// The range checks of the stored values.
int TavikPlugin_SizeIsValid(i32 size);
int TavikPlugin_AutomapIsValid(const u32 automap[3]);

// Common refresh steps of the project hooks.
// The runtime's title is the document's file name without folder and
// extension; its revision the history's position counter.
void TavikPlugin_UpdateTitle();
// The MIDI mapping panel's trigger-rule combo and hint follow the runtime.
void TavikPlugin_UpdateTriggerRule();
// The toolbar's resolution combo and the zoom follow the project size;
// edited: after an applied edit (the remembered resolution follows a size
// the edit changed, Resolution_FollowProjectSize).
void TavikPlugin_UpdateResolution(int edited);
// OnAction on a runtime: the text to the connected device (0 when that
// fails: the edit is refused), then the runtime refreshed from the layout.
u32 TavikPlugin_CommitToRuntime(ENGINE* engine, const char* text);
// The project as the device reads it: "<RESET/>" and the design window's
// whole body, into out.
void TavikPlugin_WriteProjectText(string* out);
// The project header sent on a save: title (or "Untitled"), schema, size,
// with '"' and '\' escaped.
void TavikPlugin_WriteProjectHeader(string* out);
