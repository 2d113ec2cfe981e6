// Gradient fills painted from a gradient bitmap rendered on the processor:
// the bitmap covers the canvas and is rebuilt only when the gradient or the
// transform changed; each fan is drawn textured with it.
#include "foundation/mem.h"
#include "host/fill_polygon.h"
#include "objects/canvas/canvas_gradient_cpu.h"
#include "objects/canvas/canvas_object.h"
#include "render/gfx.h"

void Canvas_PrepareGradient(CanvasDrawing* drawing, const CanvasGradient* gradient, const CanvasMatrix* transform)
{
    CANVAS* canvas = static_cast<CANVAS*>(drawing->owner);
    BITMAP* b = canvas->gradientBitmap;
    if (!b) return;
    if (CanvasGradient_Equals(gradient, &canvas->cachedGradient) &&
        CanvasMatrix_Equals(transform, &canvas->cachedTransform))
        return;
    CanvasGradient_RenderCpu(gradient, transform, b->scaleShift, b->width, b->height, static_cast<u8*>(b->pixels));
    if (Gfx_Driver.UpdateBitmap) Gfx_Driver.UpdateBitmap(b, b->pixels, b->width, b->height);
    CanvasGradient_Assign(&canvas->cachedGradient, gradient);
    CanvasMatrix_Copy(&canvas->cachedTransform, transform);
}

void Canvas_FillGradientFan(CanvasDrawing* drawing, const float* points, const float* texCoords, i32 count)
{
    CANVAS* canvas = static_cast<CANVAS*>(drawing->owner);
    if (!canvas->gradientBitmap || !texCoords) return;
    Mac_FillTexturedPolygon(drawing->painter.driver, count, points, canvas->gradientBitmap, texCoords, 0);
}
