// The shadow pass around a fill or a stroke, and the blur it runs.
#include <cmath>

#include "objects/canvas/canvas_gl.h"
#include "objects/canvas/canvas_object.h"
#include "render/gfx.h"

constexpr float CANVAS_SQRT_2PI = 2.5066283f;

// The smallest power of two not below n, capped at 2^30; for example, 300 gives 512, and n of 1 or
// less gives 1.
static i32 PowerOfTwo(i32 n)
{
    i32 p = 1;
    while (p < n && p < (1 << 30)) p <<= 1;
    return p;
}

void CanvasBlur_Setup(CanvasBlurParams* p, float blur, i32 w, i32 h, float offsetX, float offsetY, bool vertical)
{
    p->w = w;
    p->h = h;
    // Texture sizes are powers of two; texture coordinates scale by w / W.
    p->W = PowerOfTwo(w);
    p->H = PowerOfTwo(h);
    // For example, blur 6 gives sigma 3, side 6, gaussianX about 0.133 and gaussianY = exp(-1/18),
    // about 0.946.
    p->sigma = blur * 0.5f;
    p->side = 0;
    p->gaussianX = 1;
    p->gaussianY = 0;
    if (p->sigma > 0) {
        float gx = 1 / (CANVAS_SQRT_2PI * p->sigma);
        // A sigma so small that the weight overflows blurs nothing either.
        if (std::isfinite(gx)) {
            float side = std::trunc(2 * p->sigma);
            // trunc of a positive value is its floor; the sample count is capped by
            // CANVAS_BLUR_MAX_SIDE.
            p->side = side < float(CANVAS_BLUR_MAX_SIDE) ? i32(side) : CANVAS_BLUR_MAX_SIDE;
            // The sum of the weights divides gaussianX out again: one that
            // would vanish (an enormous sigma) is taken as 1 instead of 0 / 0.
            p->gaussianX = gx >= 1e-30f ? gx : 1;
            p->gaussianY = std::exp(-0.5f / (p->sigma * p->sigma));
        }
    }
    // Offsets and steps are in texture units, so one step is one texel along x or, for the
    // vertical pass, along y.
    p->offset[0] = offsetX / float(p->W);
    p->offset[1] = offsetY / float(p->H);
    p->step[0] = vertical ? 0 : 1 / float(p->W);
    p->step[1] = vertical ? 1 / float(p->H) : 0;
}

bool Canvas_ShadowApplies(const CanvasState* s)
{
    // Written as a negated comparison so that a NaN alpha also disables the shadow.
    if (!(s->shadowColor.alpha > 0)) return false;
    if (!std::isfinite(s->shadowBlur) || !std::isfinite(s->shadowX) || !std::isfinite(s->shadowY)) return false;
    // With no blur and no offset, the shadow lies wholly under the shape, so it is skipped.
    return s->shadowBlur > 0 || s->shadowX != 0 || s->shadowY != 0;
}

static void ClearTarget(const BITMAP* target)
{
    // The size is in scaled pixels, the stored size shifted right by scaleShift.
    if (Gfx_Driver.ClearRect)
        Gfx_Driver.ClearRect(0, 0, target->width >> target->scaleShift, target->height >> target->scaleShift,
                             0x40000000);
}

bool Canvas_BeginShadow(CanvasDrawing* drawing, const CanvasState* state)
{
    CANVAS* canvas = static_cast<CANVAS*>(drawing->owner);
    // Returns false, changing nothing, when there is no blur program or no visible shadow.
    if (!canvas || !Canvas_Programs()->blur || !Canvas_ShadowApplies(state)) return false;
    if (!canvas->mainTarget || !canvas->shadowTarget || !canvas->blurA || !canvas->blurB) return false;
    // The main target is finished first: resolved when anti-aliased, else ended.
    if (canvas->antiAliasing && Gfx_Driver.ResolveRenderTarget)
        Gfx_Driver.ResolveRenderTarget(canvas->mainTarget, 0);
    else if (Gfx_Driver.EndRenderTarget)
        Gfx_Driver.EndRenderTarget(canvas->mainTarget);
    // On true, the shadow target has been entered and cleared; Canvas_CompositeShadow leaves it
    // again.
    Canvas_EnterTarget(canvas, canvas->shadowTarget, true);
    ClearTarget(canvas->shadowTarget);
    return true;
}

// Clamps to 0..1; NaN fails v >= 0 and gives 0.
static float Unit(float v) { return v >= 0 ? (v <= 1 ? v : 1) : 0; }

void Canvas_CompositeShadow(CANVAS* canvas, const CanvasState* state)
{
    Canvas_LeaveTarget(canvas, canvas->shadowTarget, true);
    CanvasMatrix identity;
    CanvasMatrix_Identity(&identity);
    if (Gfx_Driver.SetTransform) Gfx_Driver.SetTransform(identity.m);
    CanvasColor white = {1, 1, 1, 1};
    Canvas_EnterTarget(canvas, canvas->blurA, false);
    ClearTarget(canvas->blurA);
    // First pass: horizontal, in white and with no offset, into blurA.
    Canvas_BlurPass(state->shadowBlur, canvas->shadowTarget, 0, 0, &white, false);
    Canvas_LeaveTarget(canvas, canvas->blurA, false);
    // The colour as a colour word would take it: each component within 0..1.
    const CanvasColor& s = state->shadowColor;
    CanvasColor color = {Unit(s.alpha), Unit(s.red), Unit(s.green), Unit(s.blue)};
    Canvas_EnterTarget(canvas, canvas->blurB, false);
    ClearTarget(canvas->blurB);
    // Second pass: vertical, into blurB, applying the shadow's offset and colour once.
    Canvas_BlurPass(state->shadowBlur, canvas->blurA, state->shadowX, state->shadowY, &color, true);
    Canvas_LeaveTarget(canvas, canvas->blurB, false);
    Canvas_EnterTarget(canvas, canvas->mainTarget, true);
    if (Gfx_Driver.DrawBitmap) {
        // The blurred shadow goes down first, then the shape from the shadow target on top of it.
        Gfx_Driver.DrawBitmap(0, 0, canvas->blurB, 0, 0);
        Gfx_Driver.DrawBitmap(0, 0, canvas->shadowTarget, 0, 0);
    }
    if (Gfx_Driver.SetTransform) Gfx_Driver.SetTransform(state->transform.m);
}

void Canvas_BlurPass(float blur, BITMAP* source, float offsetX, float offsetY, const CanvasColor* color, bool vertical)
{
    void* program = Canvas_Programs()->blur;
    GFX_DRIVER& d = Gfx_Driver;
    // When any driver entry needed is missing, nothing is drawn.
    if (!program || !source || !d.UseProgram || !d.SetUniformFloat || !d.SetUniformInt || !d.SetUniformTexture ||
        !d.GetAttribLocation || !d.DrawVertexArrays)
        return;
    CanvasBlurParams p;
    CanvasBlur_Setup(&p, blur, source->width >> source->scaleShift, source->height >> source->scaleShift, offsetX,
                     offsetY, vertical);
    d.UseProgram(program);
    d.SetUniformInt(program, "side", &p.side, 1);
    d.SetUniformFloat(program, "sigma", &p.sigma, 1);
    d.SetUniformFloat(program, "gaussianX", &p.gaussianX, 1);
    d.SetUniformFloat(program, "gaussianY", &p.gaussianY, 1);
    d.SetUniformFloat(program, "offset", p.offset, 2);
    d.SetUniformFloat(program, "blur_step", p.step, 2);
    // The shader takes the colour as red, green, blue, alpha.
    float col[4] = {color->red, color->green, color->blue, color->alpha};
    d.SetUniformFloat(program, "col", col, 4);
    d.SetUniformTexture(program, "tex", 0, source);
    // u and v are the share of the power-of-two texture the image covers; for example, w 300 in W
    // 512 gives u of about 0.586.
    float w = float(p.w), h = float(p.h), u = w / float(p.W), v = h / float(p.H);
    // Four vertices of x, y, u, v, going round the quad's corners.
    const float quad[16] = {0, 0, 0, 0, w, 0, u, 0, w, h, u, v, 0, h, 0, v};
    int locations[2] = {d.GetAttribLocation(program, "position"), d.GetAttribLocation(program, "texCoord")};
    int components[2] = {2, 2};
    d.DrawVertexArrays(quad, locations, components, 2, 4);
    // Unbinds the program so that later draws are unaffected.
    d.UseProgram(nullptr);
}
