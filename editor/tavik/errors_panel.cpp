// The ERRORS panel (early form: the surface only).
#include "editor/tavik/errors_panel.h"

#include "windows/window.h"

WINDOW* TavikPlugin_CreateErrorsPanel(WINDOW*, WINDOW*) { return nullptr; }
long ErrorsPanel_Message(WINDOW* frame, int message, long a, long b, long c)
{
    return Window_CallClassMessage(frame, message, a, b, c);
}
void ErrorsPanel_Update(const void*, int, const char*, const char*, EditorObject*) {}
int ErrorsPanel_Count() { return 0; }
TREEITEM* ErrorsPanel_Find(const void*) { return nullptr; }
WINDOW* ErrorsPanel_Frame() { return nullptr; }
WINDOW* ErrorsPanel_Tree() { return nullptr; }
