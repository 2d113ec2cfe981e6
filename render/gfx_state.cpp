// The drawing state kept beside the driver's slots, and the glyph-run hook.
#include <cmath>

#include "render/gfx.h"

// Zeroes every slot and the whole drawing state, so each slot stays null until the installer fills
// it. The view scale starts at 1, so the view transform is the identity until one is set.
static GFX_DRIVER MakeDriver()
{
    GFX_DRIVER d = {};
    d.context.viewScale = 1.0f;
    return d;
}

GFX_DRIVER Gfx_Driver = MakeDriver();

void Gfx_SetOrigin(GFX_DRIVER* gfx, i32 x, i32 y)
{
    gfx->context.originX = x;
    gfx->context.originY = y;
}

void Gfx_ResetViewTransform(GFX_DRIVER* gfx)
{
    gfx->context.viewScale = 1.0f;
    gfx->context.viewOffsetX = gfx->context.viewOffsetY = 0;
}

// The offsets are stored as given. A scale of 0 or below becomes 1, so ClipAxis never divides by
// zero or flips the axis; for example, a scale of -2 is stored as 1.
void Gfx_SetViewTransform(GFX_DRIVER* gfx, float scale, float offsetX, float offsetY)
{
    gfx->context.viewOffsetX = offsetX;
    gfx->context.viewOffsetY = offsetY;
    gfx->context.viewScale = scale > 0 ? scale : 1.0f; // NaN too
}

float Gfx_GetViewScale(GFX_DRIVER* gfx) { return gfx->context.viewScale; }

float Gfx_GetViewOffsetX(GFX_DRIVER* gfx) { return gfx->context.viewOffsetX; }

float Gfx_GetViewOffsetY(GFX_DRIVER* gfx) { return gfx->context.viewOffsetY; }

// Limits one axis of a rectangle to the logical range the view shows.
static void ClipAxis(i32 pos, i32 extent, float scale, float offset, i32 surface, i32* outPos, i32* outExtent)
{
    // The view maps a logical coordinate v to device v * scale + offset, so device 0 is logical
    // -offset / scale. For example, offset 20, scale 2 and surface 800 give lo = floor(-10) = -10
    // and hi = ceil(780 / 2) = 390.
    i64 lo = i64(std::floor(-offset / scale));
    i64 hi = i64(std::ceil((float(surface) - offset) / scale));
    i64 start = pos, ext = extent;
    // A rectangle starting left of lo loses the part before it. For example, pos -20 with extent
    // 100 becomes start -10 with extent 90.
    if (lo > pos) {
        start = lo;
        ext = i64(extent) - (lo - pos);
    }
    // An end past hi is cut back to it. A rectangle lying wholly outside the view comes out with a
    // negative extent, which becomes 0.
    if (start + ext > hi) ext = hi - start;
    if (ext < 0) ext = 0;
    *outPos = i32(start);
    *outExtent = i32(ext);
}

void Gfx_SetClipRect(GFX_DRIVER* gfx, GFXRECT rect)
{
    GFXCONTEXT& c = gfx->context;
    // A scale of 0 or below in the context counts as 1 here as well.
    float s = c.viewScale > 0 ? c.viewScale : 1.0f;
    ClipAxis(rect.x, rect.width, s, c.viewOffsetX, c.surfaceWidth, &c.clip.x, &c.clip.width);
    ClipAxis(rect.y, rect.height, s, c.viewOffsetY, c.surfaceHeight, &c.clip.y, &c.clip.height);
    Gfx_ApplyClipRect(gfx);
}

void Gfx_ApplyClipRect(GFX_DRIVER* gfx)
{
    GFXCONTEXT& c = gfx->context;
    // Mac_SetViewport adds the origin back and cuts to the clip, so the scissor ends up equal to
    // the clip just stored.
    Mac_SetViewport(gfx, {c.clip.x - c.originX, c.clip.y - c.originY, c.clip.width, c.clip.height});
}

long Gfx_CallDrawHook(GFX_DRIVER* gfx, const void* run, u64 position)
{
    // With no driver, or an empty slot 0, nothing is drawn and the call returns 0.
    if (!gfx || !gfx->DrawGlyphRun) return 0;
    // Going through u32 before i32 restores negative coordinates; for example, a low word of
    // 0xFFFFFFFF gives x = -1.
    return gfx->DrawGlyphRun(run, i32(u32(position)), i32(u32(position >> 32)));
}
