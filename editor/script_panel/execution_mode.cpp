// The execution-mode row of the script panel.
#include "editor/script_panel/script_panel.h"

using ExecutionModeRow = MultilineScriptInspectorWindow::ExecutionModeInspectorWindow;

void ExecutionModeRow::OnCreate() {}
long ExecutionModeRow::OnMessage(int message, long a, long b, long c)
{
    return CUSTOMWINDOW::OnMessage(message, a, b, c);
}
void ExecutionModeRow::setScript(SCRIPT*) {}
void ExecutionModeRow::showSettings(SCRIPT*) {}
int ExecutionModeRow::commitTrigger(SCRIPT*, COMBOITEM*) { return 1; }
MultilineScriptInspectorWindow::ExecutionModeSettingsWindow* ExecutionModeRow::page() const { return nullptr; }
