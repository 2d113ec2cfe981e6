// Stand-in COMBO: a plain window until the full control lands under the same
// name.
#include "controls/combo.h"

#include "controls/registration.h"

namespace {

WINDOW Combo_Prototype;

} // namespace

void Combo_Register() { Control_RegisterStandIn(&Combo_Prototype, "COMBO", FOURCC("_CMB")); }
