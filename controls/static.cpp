// Stand-in STATIC: a plain window until the full control lands under the same
// name.
#include "controls/static.h"

#include "controls/registration.h"

namespace {

WINDOW Static_Prototype;

} // namespace

void Static_Register() { Control_RegisterStandIn(&Static_Prototype, "STATIC", FOURCC("_STA")); }
