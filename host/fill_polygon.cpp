// Polygon filling goes straight to the GL driver's polygon functions.
#include "host/fill_polygon.h"

#include "render/gl/gles.h"

void Mac_FillPolygon(GFX_DRIVER* gfx, int count, const float* points, COLOR color)
{
    Gles_FillPolygon(count, points, color);
}

void Mac_FillTexturedPolygon(GFX_DRIVER* gfx, int count, const float* points, BITMAP* bitmap,
                             const float* texturePoints, COLOR color)
{
    Gles_DrawTexturedQuad(count, points, bitmap, texturePoints, color);
}
