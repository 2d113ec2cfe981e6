// Gradient fills. With both gradient programs a 1024-texel colour ramp is
// built for the gradient and each fan is drawn with the linear or radial
// program, which evaluates the gradient per fragment in path coordinates.
// Without them the gradient is rendered on the processor into a
// canvas-sized bitmap, and each fan is drawn textured with it. Either is
// rebuilt only when the gradient or the transform changed.
#include "foundation/mem.h"
#include "host/fill_polygon.h"
#include "objects/canvas/canvas_gl.h"
#include "objects/canvas/canvas_gradient_cpu.h"
#include "objects/canvas/canvas_object.h"
#include "render/gfx.h"

// The ramp depends on the stops only.
static bool SameStops(const CanvasGradient* a, const CanvasGradient* b)
{
    if (a->stopCount != b->stopCount) return false;
    for (i32 i = 0; i < a->stopCount; i++) {
        const CanvasGradientStop &x = a->stops[i], &y = b->stops[i];
        if (!(x.offset == y.offset) || !(x.color.alpha == y.color.alpha) || !(x.color.red == y.color.red) ||
            !(x.color.green == y.color.green) || !(x.color.blue == y.color.blue))
            return false;
    }
    return true;
}

void Canvas_PrepareGradient(CanvasDrawing* drawing, const CanvasGradient* gradient, const CanvasMatrix* transform)
{
    CANVAS* canvas = static_cast<CANVAS*>(drawing->owner);
    BITMAP* ramp = Canvas_HasGradientPrograms() ? canvas->ramp : nullptr;
    BITMAP* b = ramp ? ramp : canvas->gradientBitmap;
    if (!b) return;
    if (CanvasGradient_Equals(gradient, &canvas->cachedGradient) &&
        CanvasMatrix_Equals(transform, &canvas->cachedTransform))
        return;
    if (ramp) {
        if (!SameStops(gradient, &canvas->cachedGradient)) {
            CanvasGradient_BuildRamp(gradient, static_cast<u8*>(ramp->pixels));
            if (Gfx_Driver.UpdateBitmap) Gfx_Driver.UpdateBitmap(ramp, ramp->pixels, CANVAS_RAMP_TEXELS, 1);
        }
    } else {
        CanvasGradient_RenderCpu(gradient, transform, b->scaleShift, b->width, b->height, static_cast<u8*>(b->pixels));
        if (Gfx_Driver.UpdateBitmap) Gfx_Driver.UpdateBitmap(b, b->pixels, b->width, b->height);
    }
    CanvasGradient_Assign(&canvas->cachedGradient, gradient);
    CanvasMatrix_Copy(&canvas->cachedTransform, transform);
}

// One fan with the gradient program of the cached gradient's kind.
static void FillWithProgram(CANVAS* canvas, const float* points, i32 count)
{
    const CANVAS_PROGRAMS* programs = Canvas_Programs();
    const CanvasGradient& g = canvas->cachedGradient;
    GFX_DRIVER& d = Gfx_Driver;
    if (!d.UseProgram || !d.SetUniformFloat || !d.SetUniformTexture || !d.GetAttribLocation || !d.DrawVertexArrays)
        return;
    void* program;
    if (g.kind == CANVAS_GRADIENT_RADIAL) {
        program = programs->radial;
        CanvasRadial r;
        CanvasRadial_Setup(&r, g.x1, g.y1, g.r1, g.x2, g.y2, g.r2);
        d.UseProgram(program);
        float p1[2] = {r.p1x, r.p1y}, p2[2] = {r.p2x, r.p2y};
        d.SetUniformFloat(program, "p1", p1, 2);
        d.SetUniformFloat(program, "p2", p2, 2);
        d.SetUniformFloat(program, "r1", &r.r1, 1);
        d.SetUniformFloat(program, "r2", &r.r2, 1);
        d.SetUniformFloat(program, "A", &r.a, 1);
    } else {
        program = programs->linear;
        d.UseProgram(program);
        float p1[2] = {g.x1, g.y1}, p2[2] = {g.x2, g.y2};
        d.SetUniformFloat(program, "p1", p1, 2);
        d.SetUniformFloat(program, "p2", p2, 2);
    }
    d.SetUniformTexture(program, "tex", 0, canvas->ramp);
    int location = d.GetAttribLocation(program, "position");
    int components = 2;
    d.DrawVertexArrays(points, &location, &components, 1, count);
    d.UseProgram(nullptr);
}

void Canvas_FillGradientFan(CanvasDrawing* drawing, const float* points, const float* texCoords, i32 count)
{
    CANVAS* canvas = static_cast<CANVAS*>(drawing->owner);
    if (Canvas_HasGradientPrograms() && canvas->ramp) {
        FillWithProgram(canvas, points, count);
        return;
    }
    if (!canvas->gradientBitmap || !texCoords || count > CANVAS_FAN_MAX_POINTS) return;
    // The bitmap holds the gradient in canvas pixels, where the transform
    // puts the points: the texture coordinates are the mapped points.
    static float mapped[2 * CANVAS_FAN_MAX_POINTS];
    for (i32 i = 0; i < count; i++)
        CanvasMatrix_Map(&canvas->cachedTransform, texCoords[2 * i], texCoords[2 * i + 1], &mapped[2 * i],
                         &mapped[2 * i + 1]);
    Mac_FillTexturedPolygon(drawing->painter.driver, count, points, canvas->gradientBitmap, mapped, 0);
}
