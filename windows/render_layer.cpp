// Offscreen layers of zoomed windows: their content is rendered into a bitmap
// once and shown scaled until something inside changes.
#include "foundation/mem.h"
#include "windows/render_geometry.h"

using namespace render_detail;

// A zoomed layer window wants rendering when forced, when marked stale, when it was drawn at
// another scale level, or when it has no layer yet.
static bool LayerWanted(const WINDOW* w, int force)
{
    return ZoomedLayer(w) && (force || w->layerStale || w->layerScaleLevel != CurrentScaleLevel() || !w->layer);
}

// True when the window or any visible window below it wants its layer rendered.
int Window_NeedsLayerUpdate(WINDOW* w, int force)
{
    if (!Window_IsWindow(w) || !(w->flags & WINDOW_VISIBLE)) return 0;
    if (LayerWanted(w, force)) return 1;
    for (WINDOW* c = w->first; c; c = c->next)
        if ((c->flags & WINDOW_VISIBLE) && Window_NeedsLayerUpdate(c, force)) return 1;
    return 0;
}

// Children come first, so a window's layer is drawn over children whose own layers are current. A
// child that left w during its update has its saved next used only if that next is still w's
// child.
void Window_UpdateLayers(WINDOW* w, int force)
{
    if (!Window_IsWindow(w) || !(w->flags & WINDOW_VISIBLE)) return;
    for (WINDOW* c = w->first; c;) {
        WINDOW* next = c->next;
        Window_UpdateLayers(c, force);
        if (!Window_IsWindow(w)) return;
        if (StillChild(c, w))
            next = c->next;
        else if (next && !StillChild(next, w))
            break;
        c = next;
    }
    if (LayerWanted(w, force)) Window_RenderLayer(w);
}

void Window_RenderLayer(WINDOW* w)
{
    if (!Window_IsWindow(w) || w->layerWidth < 1 || w->layerHeight < 1) return;
    int k = CurrentScaleLevel();
    // The bitmap is the layer size shifted left by the level: 100 x 50 at level 2 gives 400 x 200.
    // A level above 4, a side that would not fit in 16 bits, or a pixel count over the limit
    // leaves the layer as it was.
    if (k > 4) return;
    int lw = w->layerWidth, lh = w->layerHeight;
    if (lw > (65535 >> k) || lh > (65535 >> k)) return;
    i64 bw = i64(lw) << k, bh = i64(lh) << k;
    if (bw * bh > 0x2000000) return;

    if (w->layer) {
        const BITMAP& b = w->layer->bitmap;
        // A layer of another size or level is freed and made again.
        if (b.width != bw || b.height != bh || b.scaleShift != k) Window_FreeLayer(w, 0, 0, 0);
    }
    if (!w->layer) {
        WINDOWLAYER* layer = static_cast<WINDOWLAYER*>(Sys_Calloc(1, sizeof(WINDOWLAYER)));
        if (!layer) return;
        layer->bitmap.format = 0x8888;
        layer->bitmap.width = u16(bw);
        layer->bitmap.height = u16(bh);
        layer->bitmap.scaleShift = u16(k);
        layer->bitmap.flags = BITMAP_STENCIL | BITMAP_MIPMAP;
        w->layer = layer;
        w->layerScaleLevel = k;
    }
    BITMAP* bitmap = &w->layer->bitmap;
    if (!bitmap->texture && Gfx_Driver.CreateRenderTarget) Gfx_Driver.CreateRenderTarget(bitmap);
    if (!bitmap->texture) return;

    // The driver context is saved before the target switch and restored on every exit below.
    GFXCONTEXT saved = Gfx_Driver.context;
    if (Gfx_Driver.BeginRenderTarget) Gfx_Driver.BeginRenderTarget(bitmap);
    if (!bitmap->texture) {
        Gfx_Driver.context = saved;
        return;
    }
    Gfx_Driver.context.surfaceWidth = lw;
    Gfx_Driver.context.surfaceHeight = lh;
    Gfx_ResetViewTransform(&Gfx_Driver);
    Gfx_SetOrigin(&Gfx_Driver, 0, 0);
    GFXRECT whole = {0, 0, lw, lh};
    Gfx_SetClipRect(&Gfx_Driver, whole);
    if (Gfx_Driver.ClearRect) Gfx_Driver.ClearRect(0, 0, lw, lh, 0);

    float s = w->scale;
    float zoom = w->zoom > 0 ? w->zoom : 1.0f;
    RENDERTARGET t;
    // The origin is the client area's top left in device units, less the scrolled amount; the
    // scale combines the window's scale and its zoom.
    t.originX = float((double(w->screenX) + w->clientRect.x) * s + w->screenOffsetX - double(w->scrollX) * s);
    t.originY = float((double(w->screenY) + w->clientRect.y) * s + w->screenOffsetY - double(w->scrollY) * s);
    t.scale = s * zoom > 0 ? s * zoom : 1.0f;
    t.layerWindow = w;
    // The previous layer window is put back afterwards, so a layer rendered inside another keeps
    // the outer one's.
    WINDOW* previous = Window_Globals.layerWindow;
    Window_Globals.layerWindow = w;
    // Cleared before rendering, so a change made during the render marks it stale again.
    w->layerStale = 0;
    Window_Globals.paintStamp++;

    GFXRECT region[REGION_CAPACITY];
    region[0] = whole;
    int count = 1;
    for (WINDOW* c = w->first; c;) {
        WINDOW* next = c->next;
        count = Window_RenderTree(c, region, count, REGION_CAPACITY, whole, 1, t);
        if (!Window_IsWindow(w)) break;
        if (StillChild(c, w))
            next = c->next;
        else if (next && !StillChild(next, w))
            break;
        c = next;
    }

    Window_Globals.layerWindow = previous;
    if (!Window_IsWindow(w)) {
        Gfx_Driver.context = saved;
        return;
    }
    if (Gfx_Driver.EndRenderTarget) Gfx_Driver.EndRenderTarget(bitmap);
    Gfx_Driver.context = saved;
    w->flags |= WINDOW_DIRTY;
    if (bitmap->texture) {
        // Every owner with a layer is marked stale, since their pictures hold this one; without a
        // texture, this layer stays stale and is tried again.
        for (WINDOW* a = w->owner; a; a = a->owner)
            if (a->layerOn) a->layerStale = 1;
    } else {
        w->layerStale = 1;
    }
    // Makes the next Window_RenderFrame paint rather than return early.
    Window_Globals.repaint = 1;
}
