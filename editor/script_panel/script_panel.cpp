// The script panel of the SCRIPT dock: the selected script (its prototype,
// its execution-mode row and its text in a code editor coloured token by
// token) or the shown user expression (its name and a one-line field coloured
// by whether it compiles), else "No selection".
#include "editor/script_panel/script_panel.h"

#include <climits>
#include <cstring>

#include "controls/code_editor.h"
#include "controls/dock.h"
#include "controls/frame.h"
#include "controls/static.h"
#include "controls/text_field.h"
#include "editor/editor_document.h"
#include "editor/inspector/inspector.h"
#include "editor/mapping/edit_pairs.h"
#include "editor/mapping/mapping.h"
#include "editor/mapping/mapping_rows.h"
#include "render/bridge/font_metrics.h"
#include "runtime/engine.h"
#include "runtime/script.h"
#include "runtime/variable.h"
#include "script/compile.h"
#include "script/value.h"

namespace {

// Behind "No selection": the disabled caption's grey reaches 4.5:1 on it.
constexpr COLOR NO_SELECTION_GROUND = 0x646464;

MultilineScriptInspectorWindow* ScriptPanel_Live = nullptr;

ENGINE* EngineOf(OBJECT* object)
{
    if (!object) return nullptr;
    return object->engine ? object->engine : Object_FindEngine(object);
}

OBJECT* RootObject()
{
    ENGINE* engine = Object_FindEngine(Editor_Document.rootDesign);
    return engine ? engine->rootObject : nullptr;
}

struct SCRIPT_SEARCH {
    const SCRIPT* script;
    bool found;
};

void FindScript(OBJECT* object, void* argument)
{
    auto* search = static_cast<SCRIPT_SEARCH*>(argument);
    for (SCRIPT* s = object->scripts.first; s && !search->found; s = s->next)
        if (s == search->script) search->found = true;
}

// The shown expression while its owner still lists it and the user defined it.
VARIABLE* ShownExpression()
{
    VARIABLE* v = Mapping_Selection.variable;
    if (!v || !Mapping_IsLiveVariable(Mapping_Selection.owner, v)) return nullptr;
    return (v->flags & VARIABLE_RUNTIME) ? v : nullptr;
}

// One colouring pass: each token is coloured from its start up to the next
// token's start, once the next one is known, so the pass is linear in the text.
struct HIGHLIGHT_PASS {
    WINDOW* editor;
    i32 start = -1;
    u32 color = 0;
};

void Show(WINDOW* w, bool show) { Window_Show(w, show ? 1 : 0, 0); }

} // namespace

const u32 ScriptPanel_Colors[7] = {0x646464, 0x7F5027, 0x1D5064, 0x773A54, 0x646464, 0x3D4349, 0x7F2C2C};

u32 ScriptPanel_TokenColor(u32 kind)
{
    // Lexer kinds 1 comment, 2 keyword, 3 identifier, 4 float, 5 integer, 6 string.
    static const u8 index[7] = {0, 5, 1, 4, 2, 2, 3};
    return ScriptPanel_Colors[kind < 7 ? index[kind] : 0];
}

SCRIPT* ScriptPanel_SelectedScript()
{
    SCRIPT* s = Mapping_Selection.script;
    OBJECT* root = RootObject();
    if (!s || !root) return nullptr;
    // An undo may have deleted the script or its object: look for it before touching it.
    SCRIPT_SEARCH search{s, false};
    Object_ForEachInTree(root, FindScript, &search);
    return search.found ? s : nullptr;
}

MultilineScriptInspectorWindow* ScriptPanel_Get() { return ScriptPanel_Live; }

void ScriptPanel_Refresh()
{
    if (ScriptPanel_Live) ScriptPanel_Live->refresh();
}

bool ScriptPanel_FocusRecord(const void* record)
{
    MultilineScriptInspectorWindow* panel = ScriptPanel_Live;
    if (!panel || !record || !Window_GetParent(panel)) return false;
    panel->refresh();
    WINDOW* editor = nullptr;
    if (SCRIPT* script = ScriptPanel_SelectedScript(); script && script == record)
        editor = panel->codeEditor;
    else if (VARIABLE* expression = ShownExpression(); expression && expression == record)
        editor = panel->expressionField;
    if (!Window_IsVisible(editor)) return false;
    Dock_ActivateWindow(Window_GetParent(panel));
    Window_SetFocus(editor, 0);
    return true;
}

MultilineScriptInspectorWindow* MultilineScriptInspectorWindow::create(const char* text, WINDOW* parent, u32 id,
                                                                       const CUSTOMWINDOW_INIT& onCreate,
                                                                       WINDOWLAYOUT layout)
{
    auto* panel = new MultilineScriptInspectorWindow;
    if (!panel) return nullptr;
    if (!CustomWindow_Create(panel, text, parent, i32(id), {}, layout)) {
        delete panel;
        return nullptr;
    }
    ScriptPanel_Live = panel;
    if (onCreate) onCreate(panel);
    return Window_IsWindow(panel) ? panel : nullptr;
}

MultilineScriptInspectorWindow::~MultilineScriptInspectorWindow()
{
    if (ScriptPanel_Live == this) ScriptPanel_Live = nullptr;
}

void MultilineScriptInspectorWindow::OnCreate()
{
    zvOskelBridge::FontMetrics metrics(12u);
    i32 row = metrics.lineMetrics() + 8;
    {
        StackBuilder b = StackBuilder::vertical(this, 0, Window_MakeLayout(8, 8, 8, 8, LAYOUT_STRETCH));
        b.staticText(i32(SCRIPT_PANEL_ID_NO_SELECTION), "No selection",
                     [](WINDOW* w) {
                         Window_Enable(w, 0);
                         Window_SetTextAlign(w, 0xF0);
                         // Greyed text needs a lighter ground than the panel's to be read.
                         Static_SetColors(w, NO_SELECTION_GROUND, 0x242C2C);
                     })
            .flexible(1)
            .hidden(true)
            .capture(&noSelection);
        b.staticText(i32(SCRIPT_PANEL_ID_PROTOTYPE), "thisIsALongFunctionName(arg0, arg1, arg2, arg3)")
            .fixed(row)
            .capture(&prototype);
        b.textField(i32(SCRIPT_PANEL_ID_EXPRESSION), [](WINDOW*) {}).fixed(row).capture(&expressionField);
        WINDOW* modeRow = nullptr;
        b.addCustom(new ExecutionModeInspectorWindow, i32(SCRIPT_PANEL_ID_EXECUTION_MODE)).fixed(row).capture(&modeRow);
        executionMode = Window_IsWindow(modeRow) ? static_cast<ExecutionModeInspectorWindow*>(modeRow) : nullptr;
        b.separator(0, COLOR(0x282828));
        separator = b.window();
        b.control("CODEEDITOR", i32(SCRIPT_PANEL_ID_CODE_EDITOR)).flexible(1).capture(&codeEditor);
    }
    // An expression text holds at most 255 characters.
    TextField_SetMaxLength(expressionField, SCRIPT_PANEL_EXPRESSION_LIMIT);
    if (WINDOW* dock = Window_GetParent(this)) dock->layout.minHeight = 2 * row + Frame_GetTitleBarHeight(dock) + 16;
    refresh();
}

void MultilineScriptInspectorWindow::refresh()
{
    if (!Window_GetParent(this)) return;
    SCRIPT* script = ScriptPanel_SelectedScript();
    VARIABLE* expression = script ? nullptr : ShownExpression();
    Inspector_ClearRefusals();
    if (script) {
        Show(noSelection, false);
        Show(expressionField, false);
        Show(prototype, true);
        Show(executionMode, true);
        Show(separator, true);
        Show(codeEditor, true);
        Window_SetText(prototype, Script_Header(script));
        if (executionMode) {
            executionMode->setScript(script);
            executionMode->showSettings(script);
        }
        Window_Enable(codeEditor, 1);
        CodeEditor_AttachUndoManager(codeEditor, i32(script->serial));
        CodeEditor_SetText(codeEditor, script->source.text);
        CodeEditor_AttachUndoManager(codeEditor, i32(script->serial));
        // Setting the text sends no change: colour the loaded script, once and
        // only it (colouring before would compile the text being replaced).
        highlightScript(script, codeEditor);
    } else {
        if (executionMode) {
            executionMode->setScript(nullptr);
            executionMode->showSettings(nullptr);
        }
        Show(executionMode, false);
        Show(separator, false);
        Show(codeEditor, false);
        Show(noSelection, expression == nullptr);
        Show(prototype, expression != nullptr);
        Show(expressionField, expression != nullptr);
        if (expression) {
            dstring label;
            label.Assign(expression->name.text);
            label.Append("=");
            Window_SetText(prototype, label.text);
            Window_Enable(expressionField, 1);
            TextField_SetText(expressionField, expression->expression.text);
            TextField_SetTextColor(expressionField, Inspector_ExpressionColor(&expression->symbol.code));
        }
    }
    Window_Invalidate(this);
}

void MultilineScriptInspectorWindow::highlightToken(u32 position, u32 kind, void* argument)
{
    auto* pass = static_cast<HIGHLIGHT_PASS*>(argument);
    if (pass->start >= 0) CodeEditor_SetTextColorRange(pass->editor, pass->start, i32(position), pass->color);
    pass->start = i32(position);
    pass->color = ScriptPanel_TokenColor(kind);
}

void MultilineScriptInspectorWindow::highlightScript(SCRIPT* script, WINDOW* editor)
{
    if (!script) return;
    CodeEditor_BeginUpdate(editor);
    CodeEditor_ResetTextColors(editor);
    OBJECT* owner = script->owner;
    ENGINE* engine = EngineOf(owner);
    if (engine) {
        std::string text = CodeEditor_GetText(editor);
        // The prototype's argument names are the parameters of the compile that follows.
        Parser_ParsePrototype(&engine->vm, Script_Header(script), nullptr);
        CODE_BLOCK block;
        Parser_InitCode(&block);
        HIGHLIGHT_PASS pass{editor};
        Parser_CompileScript(&engine->vm, &owner->scope, &block, text.c_str(), nullptr, highlightToken, &pass);
        if (pass.start >= 0) CodeEditor_SetTextColorFrom(editor, pass.start, pass.color);
        u32 error = ScriptPanel_Colors[6];
        if (!Parser_CodeIsValid(&block) && error) {
            CodeEditor_ResetTextColors(editor);
            CodeEditor_SetTextColorFrom(editor, 0, error);
        }
        Parser_FreeCode(&block);
    }
    CodeEditor_EndUpdate(editor);
}

int MultilineScriptInspectorWindow::expressionEdited(WINDOW* field, int commit)
{
    VARIABLE* expression = ShownExpression();
    if (!expression) return 0;
    const char* typed = TextField_GetText(field);
    if (commit && std::strlen(typed) > size_t(SCRIPT_PANEL_EXPRESSION_LIMIT)) {
        Inspector_Refuse(field, "An expression holds at most 255 characters");
        return 1;
    }
    static cstring<256> scratch;
    Parser_StripTabs(&scratch, typed);
    if (commit && std::strcmp(scratch.text, expression->expression.text) != 0) {
        Mapping_BeginEdit();
        Undo_RecordVariableExpression(&EditRedoText, &EditUndoText, expression, &scratch);
        Mapping_Commit("Edit Expression");
        Window_SetFocus(Editor_Document.projectTree, 0);
        return 1;
    }
    // The name's argument names are known to the body, as the runtime compiles it.
    TextField_SetTextColor(field, Inspector_CompileColor(expression, scratch.text));
    return 1;
}

long MultilineScriptInspectorWindow::OnMessage(int message, long a, long b, long c)
{
    if (message != MSG_TEXT_CHANGED && message != MSG_CHANGE_END) return CUSTOMWINDOW::OnMessage(message, a, b, c);
    u32 id = u32(a);
    if (id == SCRIPT_PANEL_ID_EXPRESSION) return expressionEdited(expressionField, message == MSG_CHANGE_END);
    if (id != SCRIPT_PANEL_ID_CODE_EDITOR) return CUSTOMWINDOW::OnMessage(message, a, b, c);
    SCRIPT* script = ScriptPanel_SelectedScript();
    if (!script) {
        // The script went (an undo deleted it): show that, write nothing.
        if (Mapping_Selection.script) refresh();
        return 0;
    }
    if (message == MSG_TEXT_CHANGED) {
        highlightScript(script, codeEditor);
        return 1;
    }
    const char* text = CodeEditor_GetText(codeEditor);
    if (std::strcmp(text, script->source.text) == 0) return 1;
    if (std::strlen(text) > size_t(SCRIPT_PANEL_TEXT_LIMIT)) {
        // Refused before the commit, so the typed text stays in the editor.
        Inspector_Refuse(codeEditor, "A script holds at most 4095 characters");
        return 1;
    }
    Mapping_BeginEdit();
    Undo_RecordScriptText(&EditRedoText, &EditUndoText, script, text);
    Mapping_Commit("Edit Script");
    return 1;
}
