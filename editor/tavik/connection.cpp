// The connection dialog and the lookup of a listed device.
#include "editor/tavik/connection.h"

#include "windows/window.h"

long Connect_Message(WINDOW* window, int message, long a, long b, long c)
{
    return Window_CallClassMessage(window, message, a, b, c);
}

int Connect_RunDialog(WINDOW*) { return -1; }

int Editor_LookupDevice(TREEITEM*, u32*, u32*, u32*, string*) { return 0; }

int Connect_ParseAddress(const char*, u32*) { return 0; }
