// Stand-ins for the parts of the editor the product plug-in calls that have
// not landed yet; see stand_ins.h.
#include "editor/tavik/stand_ins.h"

#include "controls/code_editor.h"
#include "controls/controls.h"
#include "editor/editor_document.h"
#include "editor/tavik/plugin.h"
#include "foundation/thread.h"
#include "windows/window.h"

// These do nothing when called.
void TavikPlugin_LoadIcons() {}
void TavikPlugin_CreateErrorsPanel() {}

// The two toolbar buttons the idle hook keeps current.
void TavikPlugin_BuildToolbar()
{
    // Does nothing without a live main window.
    WINDOW* main = Editor_Document.mainWindow;
    if (!Window_IsWindow(main)) return;
    int x = 400;
    // Creates the "conn" and "sync" buttons, 28 pixels square, at x 400 and 430. An id already
    // present is skipped, but x still advances, so repeated calls add no duplicates and keep the
    // positions.
    for (u32 id : {FOURCC("conn"), FOURCC("sync")}) {
        if (!Window_FindById(main, int(id)))
            Window_Create("BUTTON", "", main, int(id), nullptr, Window_MakeLayout(x, 3, 28, 28, LAYOUT_LEFT));
        x += 30;
    }
}

// These hooks ignore their arguments and do nothing.
void TavikPlugin_BuildProjectRoots() {}
void TavikPlugin_ObjectHook(OBJECT*, void*, long, long, long) {}
void TavikPlugin_InterfaceHook(WINDOW*, void*, long, ENGINE*) {}
void TavikPlugin_CurrentInterfaceHook(WINDOW*) {}
void TavikPlugin_VariableHook(VARIABLE*, void*, long) {}
void TavikPlugin_MidiHook(CUSTOMMIDI*, void*, long) {}
void TavikPlugin_ScriptHook(SCRIPT*, void*, long) {}
void TavikPlugin_ResourceHook(ProjectResource*, void*, long) {}
void TavikPlugin_TabHook(WINDOW*, void*, long, ENGINE*) {}
void TavikPlugin_AliasHook(WINDOW*, void*, long, ENGINE*) {}

// Both page procedures hand every message to the class procedure, so the pages build no controls.
long TavikSetup_Message(WINDOW* window, int message, long a, long b, long c)
{
    return Window_CallClassMessage(window, message, a, b, c);
}
long OscSetup_Message(WINDOW* window, int message, long a, long b, long c)
{
    return Window_CallClassMessage(window, message, a, b, c);
}

// Sleeps in 10 ms steps until linkStop is set, then returns null.
void* TavikPlugin_LinkThread(void*)
{
    while (!Tavik_Plugin.linkStop.load()) Thread_Sleep(10);
    return nullptr;
}

WINDOW* ScriptPanel_Create(WINDOW* frame)
{
    // The panel is the code editor itself, so ScriptPanel_CodeEditor returns its argument.
    return Window_Create("CODEEDITOR", "", frame, 0, nullptr, Window_MakeLayout(0, 0, 0, 0, LAYOUT_STRETCH));
}
WINDOW* ScriptPanel_CodeEditor(WINDOW* panel) { return panel; }
