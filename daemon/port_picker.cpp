// The port picker: a tree of the local ports under "Daemon MIDI In",
// "Daemon MIDI Out" and "Daemon KbMouse Out"; opening one opens the connect
// dialog for it, and the picker closes when that returns.
#include "controls/frame.h"
#include "controls/tree.h"
#include "daemon/daemon_hub.h"
#include "daemon/daemon_windows.h"
#include "windows/builder.h"
#include "windows/modal.h"
#include "windows/timer.h"
#include "windows/window.h"
#include "windows/window_msg.h"

namespace {

void BuildPicker(WINDOW* window)
{
    Frame_SetStyle(window, 128);
    StackBuilder::vertical(window, 0, Window_MakeLayout(8, 8, 8, 8, 0x33))
        .staticText(0, "Select local port to connect")
        .fixed(25)
        .control("TREE", int(DAEMONWIN_TREE),
                 [](WINDOW* tree) {
                     TreeView_SetStyle(tree, 14);
                     DaemonApp_Hub()->AttachTree(tree);
                 })
        .flexible(1)
        .horizontalStack(0,
                         [](StackBuilder& row) {
                             row.button(int(DAEMONWIN_CANCEL), "Cancel").fixed(70);
                             row.custom(0).flexible(1);
                         })
        .fixed(25);
    Window_SetTimer(window, 1000, 1);
}

// The port an item stands for; false for a root (it carries no port).
bool ChoiceOfItem(TREEITEM* item, DAEMONCHOICE* choice)
{
    if (!item || !TreeItem_Check(item)) return false;
    return DaemonApp_ChoiceOf(reinterpret_cast<const void*>(uintptr_t(TreeView_GetItemData(item))), choice);
}

} // namespace

long AddPort_Message(WINDOW* window, int message, long a, long b, long c)
{
    if (long handled = Window_CallClassMessage(window, message, a, b, c)) return handled;
    switch (message) {
    case MSG_INIT: BuildPicker(window); return 1;
    case MSG_TIMER: DaemonApp_Hub()->ShowLocalPorts(); return 1;
    case MSG_ITEM_OPENED:
        if (u32(a) == DAEMONWIN_TREE && ChoiceOfItem(reinterpret_cast<TREEITEM*>(b), &DaemonApp_Choice())) {
            DaemonApp_RunDialog(window, PortConnect_Message);
            Window_SendMessage(window, MSG_BUTTON_PUSHED, DAEMONWIN_CANCEL, 0, 0);
        }
        return 1;
    case MSG_BUTTON_PUSHED:
        if (u32(a) == DAEMONWIN_CANCEL) {
            DaemonApp_Hub()->DetachTree();
            Window_EndModal(window, 0);
            return 1;
        }
        return 0;
    default: return 0;
    }
}
