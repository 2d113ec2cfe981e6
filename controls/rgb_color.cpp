// Stand-in RGBCOLOR: a plain window until the full control lands under the same
// name.
#include "controls/rgb_color.h"

#include "controls/registration.h"

namespace {

WINDOW RGBColor_Prototype;

} // namespace

void RGBColor_Register() { Control_RegisterStandIn(&RGBColor_Prototype, "RGBCOLOR", FOURCC("_RGB")); }
