/*
 * Registers test window classes using the plain control constructor and destructor, substituting
 * default handlers when none are passed.
 */
#include "tests/support/control_stand_in.h"

#include "controls/registration.h"
#include "windows/window_msg.h"

namespace {

// Answers 1 only to MSG_CREATE, 0 to everything else.
long StandIn_Message(WINDOW* window, int message, long a, long b, long c) { return message == MSG_CREATE ? 1 : 0; }

// Paints nothing and returns 0.
int StandIn_Redraw(WINDOW* window, int width, int height) { return 0; }

} // namespace

void Control_RegisterStandIn(WINDOW* prototype, const char* name, u32 tag, WINDOW_MESSAGEPROC message,
                             WINDOW_REDRAWPROC redraw)
{
    Control_RegisterPrototype(prototype, name, tag, Control_NewPlain, Control_DeletePlain,
                              message ? message : StandIn_Message, redraw ? redraw : StandIn_Redraw);
}
