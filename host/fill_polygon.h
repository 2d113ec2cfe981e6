// Polygon filling for the host's callers: triangle fans from the first point
// (at most 2048 points), drawn by the GL driver.
#pragma once

#include "foundation/base.h"
#include "render/gfx.h"

void Mac_FillPolygon(GFX_DRIVER* gfx, int count, const float* points, COLOR color);
// The same fan textured with a bitmap; texture points are in the bitmap's
// logical units, and the colour word tints it (0: no tint).
void Mac_FillTexturedPolygon(GFX_DRIVER* gfx, int count, const float* points, BITMAP* bitmap,
                             const float* texturePoints, COLOR color);
