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

struct CURSOR;
struct WINDOW;

enum : u32 {
    RGBCOLOR_STYLE_SWATCH = 0x1,
    RGBCOLOR_STYLE_PALETTE = 0x2,
};

enum : u32 {
    RGBCOLOR_MODE_RGB = 0,
    RGBCOLOR_MODE_HSV = 1,
    RGBCOLOR_MODE_HUE = 2,
    RGBCOLOR_MODE_GRAY = 3,
    RGBCOLOR_MODE_2D = 4,
};

constexpr u32 RGBCOLOR_TAG = FOURCC("_WRG");
constexpr i32 RGBCOLOR_PALETTE_SIZE = 16;

// The fields of an RGBCOLOR window.
struct RGBCOLORWINDOW;

void RGBColor_SetStyle(WINDOW* window, u32 style);
void RGBColor_SetValue(WINDOW* window, COLOR color);
COLOR RGBColor_GetValue(WINDOW* window);
// Modes 0-3; 4 and above are refused.
void RGBColor_SetMode(WINDOW* window, u32 mode);
// Palette colours lose bits 24-31; 0 becomes 0x010101.
void RGBColor_SetCustomColors(const COLOR* colors, i32 n);
i32 RGBColor_GetCustomColors(COLOR* out, i32 n);
// The mode new pickers start in (2D at program start).
u32 RGBColor_GetLastMode();
