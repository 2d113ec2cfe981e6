// Stand-in TEXTFIELD: a plain window until the full control lands under the same
// name.
#include "controls/text_field.h"

#include "controls/registration.h"

namespace {

WINDOW TextField_Prototype;

} // namespace

void TextField_Register() { Control_RegisterStandIn(&TextField_Prototype, "TEXTFIELD", FOURCC("_TXF")); }
