// The script panel of the SCRIPT dock.
#include "editor/script_panel/script_panel.h"

#include "windows/window.h"

namespace {
MultilineScriptInspectorWindow* ScriptPanel_Live = nullptr;
}

const u32 ScriptPanel_Colors[7] = {0x646464, 0x7F5027, 0x1D5064, 0x773A54, 0x646464, 0x3D4349, 0x7F2C2C};

u32 ScriptPanel_TokenColor(u32 kind)
{
    // Lexer kinds 1 comment, 2 keyword, 3 identifier, 4 float, 5 integer, 6 string.
    static const u8 index[7] = {0, 5, 1, 4, 2, 2, 3};
    return ScriptPanel_Colors[kind < 7 ? index[kind] : 0];
}

MultilineScriptInspectorWindow* MultilineScriptInspectorWindow::create(const char* text, WINDOW* parent, u32 id,
                                                                       const CUSTOMWINDOW_INIT& onCreate,
                                                                       WINDOWLAYOUT layout)
{
    auto* panel = new MultilineScriptInspectorWindow;
    if (!CustomWindow_Create(panel, text, parent, i32(id), onCreate, layout)) {
        delete panel;
        return nullptr;
    }
    ScriptPanel_Live = panel;
    return panel;
}

MultilineScriptInspectorWindow::~MultilineScriptInspectorWindow()
{
    if (ScriptPanel_Live == this) ScriptPanel_Live = nullptr;
}

void MultilineScriptInspectorWindow::OnCreate() {}
long MultilineScriptInspectorWindow::OnMessage(int message, long a, long b, long c)
{
    return CUSTOMWINDOW::OnMessage(message, a, b, c);
}
void MultilineScriptInspectorWindow::refresh() {}
void MultilineScriptInspectorWindow::highlightScript(SCRIPT*, WINDOW*) {}
void MultilineScriptInspectorWindow::highlightToken(u32, u32, void*) {}
int MultilineScriptInspectorWindow::expressionEdited(WINDOW*, int) { return 0; }

MultilineScriptInspectorWindow* ScriptPanel_Get() { return ScriptPanel_Live; }
void ScriptPanel_Refresh()
{
    if (ScriptPanel_Live) ScriptPanel_Live->refresh();
}
SCRIPT* ScriptPanel_SelectedScript() { return nullptr; }
