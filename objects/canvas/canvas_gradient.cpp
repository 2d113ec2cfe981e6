// Canvas colours, gradient records, their pool and the colour ramp.
#include <new>

#include "foundation/numeric.h"
#include "objects/canvas/canvas_gradient.h"

// Clamped to 0..1; NaN gives 0.
static float Unit(float v) { return v >= 0 ? (v <= 1 ? v : 1) : 0; }

COLOR CanvasColor_ToColor(const CanvasColor* c)
{
    // Alpha is scaled to 0..32 and each colour channel to 0..127 after clamping; for example alpha
    // 0.5 and red 1 give a = 16 and r = 127, placed at bits 24 and 16 above the blend flag.
    u32 a = u32(Mac_TruncToI32(32.0 * Unit(c->alpha)));
    u32 r = u32(Mac_TruncToI32(127.0 * Unit(c->red))) & 255;
    u32 g = u32(Mac_TruncToI32(127.0 * Unit(c->green))) & 255;
    u32 b = u32(Mac_TruncToI32(127.0 * Unit(c->blue))) & 255;
    return COLOR_BLEND_NORMAL | (a << 24) | (r << 16) | (g << 8) | b;
}

void CanvasColor_ToTexel(const CanvasColor* c, u8* texel)
{
    // Texels use the full byte range, so alpha 0.5 becomes trunc(127.5) = 127.
    texel[0] = u8(Mac_TruncToI32(255.0 * Unit(c->red)));
    texel[1] = u8(Mac_TruncToI32(255.0 * Unit(c->green)));
    texel[2] = u8(Mac_TruncToI32(255.0 * Unit(c->blue)));
    texel[3] = u8(Mac_TruncToI32(255.0 * Unit(c->alpha)));
}

namespace {
// Unreferenced gradients waiting for reuse; what is left is freed at exit.
struct GradientPool : RCObjectPool {
    // Each pass reads first again, so the loop ends once deleting has left the pool's list empty.
    ~GradientPool()
    {
        while (RCObject* g = first) delete g;
    }
};
GradientPool s_pool;
} // namespace

// The record is bound to s_pool, which is where an unreferenced gradient waits for reuse; the
// nothrow new yields null instead of throwing when memory runs out.
static CanvasGradient* NewGradient()
{
    auto* g = new (std::nothrow) CanvasGradient;
    RCObject_ConstructTyped(g, &s_pool);
    return g;
}

i32 CanvasGradient_FillPool(i32 n)
{
    i32 made = 0;
    // Stops at the first failed allocation, so the count returned can be below n; the gradients
    // already made stay in the pool.
    for (; made < n; made++) {
        CanvasGradient* g = NewGradient();
        if (!g) break;
        List_Append<RCObjectPool, RCObject>(&s_pool, g);
    }
    return made;
}

u32 CanvasGradient_PoolCount() { return s_pool.count; }

// Only stopCount needs resetting: both Create functions overwrite the kind, points and radii of
// the reused record.
static CanvasGradient* Take()
{
    if (RCObject* o = s_pool.first) {
        List_UnlinkNode<RCObjectPool, RCObject>(o);
        auto* g = static_cast<CanvasGradient*>(o);
        g->stopCount = 0;
        return g;
    }
    return NewGradient();
}

CanvasGradient* CanvasGradient_CreateLinear(float x1, float y1, float x2, float y2)
{
    CanvasGradient* g = Take();
    if (!g) return nullptr;
    g->kind = CANVAS_GRADIENT_LINEAR;
    g->x1 = x1, g->y1 = y1, g->x2 = x2, g->y2 = y2;
    // Radii are zeroed so that a reused radial record carries none into a linear one.
    g->r1 = 0, g->r2 = 0;
    return g;
}

CanvasGradient* CanvasGradient_CreateRadial(float x1, float y1, float r1, float x2, float y2, float r2)
{
    CanvasGradient* g = Take();
    if (!g) return nullptr;
    g->kind = CANVAS_GRADIENT_RADIAL;
    g->x1 = x1, g->y1 = y1, g->x2 = x2, g->y2 = y2;
    g->r1 = r1, g->r2 = r2;
    return g;
}

void CanvasGradient_AddColorStop(CanvasGradient* g, const CanvasColor* color, float offset)
{
    // The offset is clamped before the capacity check, and a full gradient drops the stop without
    // any sign.
    offset = Unit(offset);
    if (g->stopCount >= CANVAS_GRADIENT_MAX_STOPS) return;
    i32 at = 0;
    while (at < g->stopCount && !(g->stops[at].offset > offset)) at++;
    // Moves the tail up by one from the end; stopCount below 16 guarantees that slot stopCount
    // exists.
    for (i32 i = g->stopCount; i > at; i--) g->stops[i] = g->stops[i - 1];
    g->stops[at] = {offset, *color};
    g->stopCount++;
}

void CanvasGradient_Assign(CanvasGradient* dst, const CanvasGradient* src)
{
    if (dst == src) return;
    dst->kind = src->kind;
    dst->x1 = src->x1, dst->y1 = src->y1, dst->x2 = src->x2, dst->y2 = src->y2;
    dst->r1 = src->r1, dst->r2 = src->r2;
    dst->stopCount = src->stopCount;
    for (i32 i = 0; i < src->stopCount; i++) dst->stops[i] = src->stops[i];
}

static bool SameColor(const CanvasColor& a, const CanvasColor& b)
{
    return a.alpha == b.alpha && a.red == b.red && a.green == b.green && a.blue == b.blue;
}

bool CanvasGradient_Equals(const CanvasGradient* a, const CanvasGradient* b)
{
    // Writing the tests as !(a == b) makes any NaN coordinate unequal; radii count only for radial
    // gradients.
    if (a->kind != b->kind || !(a->x1 == b->x1) || !(a->y1 == b->y1) || !(a->x2 == b->x2) || !(a->y2 == b->y2))
        return false;
    if (a->kind == CANVAS_GRADIENT_RADIAL && (!(a->r1 == b->r1) || !(a->r2 == b->r2))) return false;
    if (a->stopCount != b->stopCount) return false;
    for (i32 i = 0; i < a->stopCount; i++)
        if (!(a->stops[i].offset == b->stops[i].offset) || !SameColor(a->stops[i].color, b->stops[i].color))
            return false;
    return true;
}

CanvasColor CanvasGradient_ColorAt(const CanvasGradient* g, float t)
{
    if (g->stopCount <= 0) return {0, 0, 0, 0};
    t = Unit(t);
    i32 i = 0;
    while (i < g->stopCount && !(g->stops[i].offset > t)) i++;
    if (i == 0) return g->stops[0].color;
    if (i == g->stopCount) return g->stops[i - 1].color;
    const CanvasGradientStop& lo = g->stops[i - 1];
    const CanvasGradientStop& hi = g->stops[i];
    // lo.offset <= t < hi.offset keeps the divisor positive; with stops 0.2 and 0.6 and t = 0.3, u
    // = 0.25, so the result is three parts lo to one part hi.
    float u = (t - lo.offset) / (hi.offset - lo.offset);
    float v = 1 - u;
    return {hi.color.alpha * u + lo.color.alpha * v, hi.color.red * u + lo.color.red * v,
            hi.color.green * u + lo.color.green * v, hi.color.blue * u + lo.color.blue * v};
}

void CanvasGradient_BuildRamp(const CanvasGradient* g, u8* texels)
{
    for (i32 i = 0; i < CANVAS_RAMP_TEXELS; i++) {
        // Texel 0 samples t = 0 and texel 1023 samples t = 1.
        float t = float(i) / float(CANVAS_RAMP_TEXELS - 1);
        CanvasColor c = CanvasGradient_ColorAt(g, t < 1 ? t : 1);
        CanvasColor_ToTexel(&c, texels + 4 * i);
    }
}
