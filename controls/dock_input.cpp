// The dock's message procedure: creation, sizing, splitter and tab drags,
// collapsing, and moving and resizing a floating dock.
#include "controls/dock.h"
#include "controls/dock_area.h"
#include "render/resources/resource_manager.h"

long Dock_Message(WINDOW* window, int message, long a, long b, long c)
{
    DOCKWINDOW* dock = Dock_Cast(window);
    if (!dock) return 0;
    switch (message) {
    case MSG_CREATE: {
        dock->dragMode = -1;
        dock->dockStyle = 0;
        Window_SetTextAlign(dock, 0x50);
        if (!Window_GetParent(dock) || Window_GetParent(dock) == Window_Globals.root) {
            dock->floating = 1;
            WINDOWLAYOUT& L = dock->clientLayout;
            L.marginLeft = L.marginRight = L.marginBottom = 4;
            L.marginTop = Dock_GetTabBarHeight() + 4;
            Window_SetClientLayout(dock, 0, 0, 0, 0, LAYOUT_STRETCH);
        }
        return 1;
    }
    case MSG_SIZE: Dock_LayOutInClient(dock); return 1;
    default: return 0;
    }
}

int Dock_Redraw(WINDOW* window, int width, int height) { return 0; }
