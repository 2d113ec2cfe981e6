// Stand-in BUTTON: paints nothing and reports a push to its parent.
#include "controls/button.h"

#include "controls/registration.h"

namespace {

WINDOW Button_Prototype;

long Button_Message(WINDOW* window, int message, long a, long b, long c)
{
    switch (message) {
    case MSG_CREATE: return 1;
    case MSG_LBUTTONDOWN: return 1;
    case MSG_LBUTTONUP: {
        // b and c are the pointer's position in the button.
        if (b < 0 || c < 0 || b >= Window_GetWidth(window) || c >= Window_GetHeight(window)) return 1;
        WINDOW* parent = Window_GetParent(window);
        if (parent) Window_SendMessage(parent, MSG_BUTTON_PUSHED, long(Window_GetId(window)), 0, 0);
        return 1;
    }
    default: return 0;
    }
}

} // namespace

void Button_Register() { Control_RegisterStandIn(&Button_Prototype, "BUTTON", FOURCC("_BTN"), Button_Message); }
