// Stand-ins for functions that other parts of the editor provide and that
// have not landed yet, one per function and named after it. Each does what
// its owner's version will do, no more; remove it when the real one lands.
#include "windows/modal.h"
#include "windows/window.h"

// Stand-in for the device connection's dialog procedure: a pushed button
// ends the dialog with its id.
long Connect_Message(WINDOW* window, int message, long a, long b, long c)
{
    if (message == MSG_BUTTON_PUSHED) {
        Window_EndModal(window, int(a));
        return 1;
    }
    return Window_CallClassMessage(window, message, a, b, c);
}
