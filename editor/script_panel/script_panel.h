// The SCRIPT dock: the script panel shows the mapping selection's script (its
// prototype, its execution-mode row and its text in a code editor with token
// colours and a text history per script) or the shown user expression (its
// name and a one-line field coloured by whether it compiles). The
// execution-mode row chooses when the script runs and shows the settings page
// of the chosen kind. Every committed change is one undoable action.
#pragma once

#include "foundation/base.h"
#include "foundation/str.h"
#include "windows/custom_window.h"

struct SCRIPT;
struct COMBOITEM;

// Control ids of the panel, the row and the pages.
enum : u32 {
    SCRIPT_PANEL_ID_NO_SELECTION = 0x3A2BA3A6,
    SCRIPT_PANEL_ID_PROTOTYPE = 0x9865B509,
    SCRIPT_PANEL_ID_EXPRESSION = 0xCF15AFEB,
    SCRIPT_PANEL_ID_EXECUTION_MODE = 0xEC6EE012,
    SCRIPT_PANEL_ID_CODE_EDITOR = 0xF9316CF4,
    SCRIPT_PANEL_ID_TRIGGER_COMBO = 0xEB706BC0,
    SCRIPT_PANEL_ID_OSC_ADDRESS = 0xF7C745AC,
    SCRIPT_PANEL_ID_OSC_CUSTOM = 0xFB1C0E2F,
    SCRIPT_PANEL_ID_MIDI_TYPE = 0xA381FFCC,
    SCRIPT_PANEL_ID_MIDI_TARGET = 0x32608848,
    SCRIPT_PANEL_ID_MIDI_MIN_VALUE = 0x2DF93E5E,
    SCRIPT_PANEL_ID_MIDI_MAX_VALUE = 0x3FE43FFC,
    SCRIPT_PANEL_ID_MIDI_MIN_CHANNEL = 0x3D4F746B,
    SCRIPT_PANEL_ID_MIDI_MAX_CHANNEL = 0x852F04C5,
    SCRIPT_PANEL_ID_TRIGGER_EXPRESSION = 0x855982A0,
    SCRIPT_PANEL_ID_TRIGGER_RULE = 0x01835D7B,
    SCRIPT_PANEL_ID_CLOCK = 0x15A40F5D,
    SCRIPT_PANEL_ID_CLOCK_DIVISION = 0x09BE5858,
};

// The longest script text the runtime stores, and the longest expression text.
constexpr i32 SCRIPT_PANEL_TEXT_LIMIT = 4095;
constexpr i32 SCRIPT_PANEL_EXPRESSION_LIMIT = 255;

// The note divisions the pages offer, in order; the list ends at an entry without a name.
struct TIME_DIVISION {
    const char* name;
    i32 value;
};
extern const TIME_DIVISION TimeDivision_Table[];

// The code-editor colour table: other tokens, keywords, numbers, strings,
// identifiers, comments, text that does not compile.
extern const u32 ScriptPanel_Colors[7];
// The colour of a script token kind (1 comment ... 6 string; others index 0).
u32 ScriptPanel_TokenColor(u32 kind);

class MultilineScriptInspectorWindow : public CUSTOMWINDOW {
public:
    class ExecutionModeInspectorWindow;
    class ExecutionModeSettingsWindow;
    class OnOSCSettingsWindow;
    class OnMIDISetingsWindow;
    class OnExpressionSettingsWindow;
    class OnClockSettingsWindow;

    WINDOW* noSelection = nullptr;
    WINDOW* prototype = nullptr;
    WINDOW* expressionField = nullptr;
    ExecutionModeInspectorWindow* executionMode = nullptr;
    WINDOW* separator = nullptr;
    WINDOW* codeEditor = nullptr;

    // The panel under parent with text, id and layout; the callback runs on
    // it once it is created. Null on failure.
    static MultilineScriptInspectorWindow* create(const char* text, WINDOW* parent, u32 id,
                                                  const CUSTOMWINDOW_INIT& onCreate, WINDOWLAYOUT layout);

    ~MultilineScriptInspectorWindow() override;
    void OnCreate() override;
    long OnMessage(int message, long a, long b, long c) override;

    // Shows the mapping selection; nothing while the panel has no parent.
    void refresh();
    // Colours the editor's text by compiling it as the script (nothing without one).
    void highlightScript(SCRIPT* script, WINDOW* editor);
    // The compile callback of highlightScript: argument is the colouring pass.
    static void highlightToken(u32 position, u32 kind, void* argument);
    // A typed (commit 0) or committed (commit 1) expression text; 0 without a shown expression.
    int expressionEdited(WINDOW* field, int commit);
};

class MultilineScriptInspectorWindow::ExecutionModeInspectorWindow : public CUSTOMWINDOW {
public:
    WINDOW* combo = nullptr;
    WINDOW* holder = nullptr;

    void OnCreate() override;
    long OnMessage(int message, long a, long b, long c) override;
    void setScript(SCRIPT* script);
    void showSettings(SCRIPT* script);
    int commitTrigger(SCRIPT* script, COMBOITEM* item);
    // The page the holder shows, or null.
    ExecutionModeSettingsWindow* page() const;
};

class MultilineScriptInspectorWindow::ExecutionModeSettingsWindow : public CUSTOMWINDOW {
public:
    virtual void update(SCRIPT* script) = 0;
};

class MultilineScriptInspectorWindow::OnOSCSettingsWindow : public ExecutionModeSettingsWindow {
public:
    WINDOW* address = nullptr;
    WINDOW* custom = nullptr;

    void OnCreate() override;
    long OnMessage(int message, long a, long b, long c) override;
    void update(SCRIPT* script) override;
    int commitAddress(SCRIPT* script, const char* text);
};

class MultilineScriptInspectorWindow::OnMIDISetingsWindow : public ExecutionModeSettingsWindow {
public:
    WINDOW* type = nullptr;
    WINDOW* target = nullptr;
    WINDOW* minValue = nullptr;
    WINDOW* maxValue = nullptr;
    WINDOW* minChannel = nullptr;
    WINDOW* maxChannel = nullptr;

    void OnCreate() override;
    long OnMessage(int message, long a, long b, long c) override;
    void update(SCRIPT* script) override;
    int commitMessageType(SCRIPT* script, u32 type);
    int commitRanges(SCRIPT* script, u32 changed);
    void fillTargetCombo(SCRIPT* script);
};

class MultilineScriptInspectorWindow::OnExpressionSettingsWindow : public ExecutionModeSettingsWindow {
public:
    WINDOW* expression = nullptr;
    WINDOW* rule = nullptr;

    void OnCreate() override;
    long OnMessage(int message, long a, long b, long c) override;
    void update(SCRIPT* script) override;
    u32 expressionColor(SCRIPT* script, const char* text);
    int commitTriggerScript(SCRIPT* script, const char* text);
};

class MultilineScriptInspectorWindow::OnClockSettingsWindow : public ExecutionModeSettingsWindow {
public:
    WINDOW* clock = nullptr;
    WINDOW* division = nullptr;

    void OnCreate() override;
    long OnMessage(int message, long a, long b, long c) override;
    void update(SCRIPT* script) override;
    int commitClock(SCRIPT* script, i32 clock);
};

// The live panel (the last one created), or null.
MultilineScriptInspectorWindow* ScriptPanel_Get();
// Refreshes the live panel, if any.
void ScriptPanel_Refresh();
// Gives the keyboard to the live panel's editor of this record (the code
// editor of a script, the field of an expression), bringing the panel's dock
// forward; false, the focus untouched, while the panel does not show it.
bool ScriptPanel_FocusRecord(const void* record);
// The selected script while it is still listed by its owner, else null.
SCRIPT* ScriptPanel_SelectedScript();
