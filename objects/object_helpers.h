// Small rules that several object classes share: reading a per-element
// parameter, the brightness level of an element, and fitting an image into
// a cell. Values that scripts feed in may be anything, NaN included; these
// helpers always answer a defined number.
#pragma once

#include "foundation/base.h"
#include "foundation/geometry.h"

// Element i of a parameter variable applied to many elements: element
// (i mod count) of its values; 0 when the variable holds no values.
float Object_ElementParam(const float* values, u32 count, u32 i);

// The brightness level of an element: trunc(clamp(light * 64, -128, 127));
// NaN gives 0. Drawn as an offset of 2 * level with Gfx_OffsetColor.
i32 Object_LightLevel(float light);

// Fits an image of logical size iw x ih into the cell (x, y, cw, ch) keeping
// its proportions: when (ih * cw) / (iw * ch) >= 1 (integer division) the
// image takes the cell height and is centred horizontally, else the cell
// width, centred vertically. Answers 0 and leaves out alone when the image,
// the cell or the fitted image has no area (nothing is to be drawn).
int Object_FitImage(i32 iw, i32 ih, i32 x, i32 y, i32 cw, i32 ch, GFXRECT* out);
