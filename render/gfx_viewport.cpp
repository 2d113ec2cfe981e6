// The viewport of the drawing context: the rectangle that drawing is cut to,
// kept in device coordinates of the surface being painted.
#include <algorithm>

#include "render/gfx.h"

// One hook for the whole process. It is only called when the global driver's viewport changes.
static void (*viewportHook)(GFXRECT scissor) = nullptr;

void Gfx_SetViewportHook(void (*hook)(GFXRECT scissor)) { viewportHook = hook; }

void Mac_SetViewport(GFX_DRIVER* gfx, GFXRECT rect)
{
    GFXCONTEXT& c = gfx->context;
    // The sums are done in 64 bits, so origin plus position plus size cannot overflow. For
    // example, rect {10, 10, 50, 50} with origin {100, 0} and clip {0, 0, 140, 200} gives left 110
    // and right min(160, 140), so the width is 30.
    i64 left = std::max<i64>(i64(rect.x) + c.originX, c.clip.x);
    i64 top = std::max<i64>(i64(rect.y) + c.originY, c.clip.y);
    i64 right = std::min<i64>(i64(rect.x) + c.originX + rect.width, i64(c.clip.x) + c.clip.width);
    i64 bottom = std::min<i64>(i64(rect.y) + c.originY + rect.height, i64(c.clip.y) + c.clip.height);
    // An empty intersection keeps left and top and gets a width or height of 0.
    c.scissor = {i32(left), i32(top), i32(std::max<i64>(right - left, 0)), i32(std::max<i64>(bottom - top, 0))};
    // Any other GFX_DRIVER only updates its own scissor.
    if (viewportHook && gfx == &Gfx_Driver) viewportHook(c.scissor);
}

GFXRECT Gfx_NarrowViewport(GFX_DRIVER* gfx, GFXRECT rect)
{
    GFXCONTEXT& c = gfx->context;
    GFXRECT saved = c.scissor;
    // The rectangle is intersected with the current scissor rather than the clip. The result is
    // made relative to the origin again, because Mac_SetViewport adds the origin back.
    i64 left = std::max<i64>(i64(rect.x) + c.originX, saved.x);
    i64 top = std::max<i64>(i64(rect.y) + c.originY, saved.y);
    i64 right = std::min<i64>(i64(rect.x) + c.originX + rect.width, i64(saved.x) + saved.width);
    i64 bottom = std::min<i64>(i64(rect.y) + c.originY + rect.height, i64(saved.y) + saved.height);
    Mac_SetViewport(gfx, {i32(left - c.originX), i32(top - c.originY), i32(std::max<i64>(right - left, 0)),
                          i32(std::max<i64>(bottom - top, 0))});
    return saved;
}

void Gfx_RestoreViewport(GFX_DRIVER* gfx, GFXRECT scissor)
{
    // The saved scissor is written back as it is, with no new intersection.
    gfx->context.scissor = scissor;
    if (viewportHook && gfx == &Gfx_Driver) viewportHook(scissor);
}
