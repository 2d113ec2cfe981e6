// Stand-in CHECKBOX: a plain window until the full control lands under the same
// name.
#include "controls/checkbox.h"

#include "controls/registration.h"

namespace {

WINDOW Checkbox_Prototype;

} // namespace

void Checkbox_Register() { Control_RegisterStandIn(&Checkbox_Prototype, "CHECKBOX", FOURCC("_CHK")); }
