// RGBCOLOR: a colour picker.
#pragma once

void RGBColor_Register();
