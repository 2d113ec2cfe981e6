// The settings pages of the execution-mode row.
#include "editor/script_panel/script_panel.h"

using Panel = MultilineScriptInspectorWindow;

void Panel::OnOSCSettingsWindow::OnCreate() {}
long Panel::OnOSCSettingsWindow::OnMessage(int m, long a, long b, long c)
{
    return CUSTOMWINDOW::OnMessage(m, a, b, c);
}
void Panel::OnOSCSettingsWindow::update(SCRIPT*) {}
int Panel::OnOSCSettingsWindow::commitAddress(SCRIPT*, const char*) { return 1; }

void Panel::OnMIDISetingsWindow::OnCreate() {}
long Panel::OnMIDISetingsWindow::OnMessage(int m, long a, long b, long c)
{
    return CUSTOMWINDOW::OnMessage(m, a, b, c);
}
void Panel::OnMIDISetingsWindow::update(SCRIPT*) {}
int Panel::OnMIDISetingsWindow::commitMessageType(SCRIPT*, u32) { return 1; }
int Panel::OnMIDISetingsWindow::commitRanges(SCRIPT*, u32) { return 1; }
void Panel::OnMIDISetingsWindow::fillTargetCombo(SCRIPT*) {}

void Panel::OnExpressionSettingsWindow::OnCreate() {}
long Panel::OnExpressionSettingsWindow::OnMessage(int m, long a, long b, long c)
{
    return CUSTOMWINDOW::OnMessage(m, a, b, c);
}
void Panel::OnExpressionSettingsWindow::update(SCRIPT*) {}
u32 Panel::OnExpressionSettingsWindow::expressionColor(SCRIPT*, const char*) { return 0; }
int Panel::OnExpressionSettingsWindow::commitTriggerScript(SCRIPT*, const char*) { return 1; }

void Panel::OnClockSettingsWindow::OnCreate() {}
long Panel::OnClockSettingsWindow::OnMessage(int m, long a, long b, long c)
{
    return CUSTOMWINDOW::OnMessage(m, a, b, c);
}
void Panel::OnClockSettingsWindow::update(SCRIPT*) {}
int Panel::OnClockSettingsWindow::commitClock(SCRIPT*, i32) { return 1; }
