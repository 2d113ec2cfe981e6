// RGBCOLOR: the colour picker (a swatch, its popup picker, or an inline
// picker), and the HSV conversions of the system's colour words.
#pragma once

#include "foundation/base.h"
#include "foundation/geometry.h"

void RGBColor_Register();

// Hue in degrees, saturation and value 0..1.
struct HSVCOLOR {
    i32 hue;
    float saturation;
    float value;
};

// The colour of an HSV triple, channels 0..127. The hue is taken modulo 360
// (negative hues too); saturation and value are clamped to 0..1, NaN reading
// as 0.
COLOR Color_FromHSV(HSVCOLOR hsv);
// The HSV triple of a colour (bits 24-31 ignored); a grey has hue and
// saturation 0.
HSVCOLOR Color_ToHSV(COLOR color);
