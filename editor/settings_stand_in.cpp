// The stand-in settings frame.
#include "editor/settings_stand_in.h"

#include "controls/frame.h"
#include "windows/modal.h"
#include "windows/window.h"

// Lays out the frame on MSG_INIT and ends its modal loop with 0 on close or key 259. Other keys
// and messages, and MSG_INIT after the layout, go on to the frame class's procedure.
long SettingsStandIn_Message(WINDOW* frame, int message, long a, long b, long c)
{
    switch (message) {
    case MSG_INIT:
        // Title bar, dragging by it, close icon, border.
        Frame_SetStyle(frame, 0x1 | 0x4 | 0x20 | 0x80);
        Window_SetSize(frame, 480, 320, 0);
        Window_CenterInParent(frame);
        break;
    // Returns before the class procedure, so the class never sees the close.
    case MSG_CLOSE: Window_EndModal(frame, 0); return 1;
    case MSG_KEYDOWN:
        if (a == 259) {
            Window_EndModal(frame, 0);
            return 1;
        }
        break;
    default: break;
    }
    return Window_CallClassMessage(frame, message, a, b, c);
}
