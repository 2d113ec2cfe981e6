// Painting a window and its subtree in the painter's order.
#include <cmath>

#include "host/oswindow.h"
#include "render/resources/resource_manager.h"
#include "windows/render_geometry.h"

using namespace render_detail;

// The drawing state for painting w: its own coordinates drawn into the target.
static void UseWindowState(WINDOW* w, GFXRECT r, const RENDERTARGET& t)
{
    double ts = TargetScale(t);
    double vs = w->scale / ts;
    if (!(vs > 0)) vs = 1.0;
    double ox = (w->screenOffsetX - t.originX) / ts;
    double oy = (w->screenOffsetY - t.originY) / ts;
    Gfx_SetViewTransform(&Gfx_Driver, float(vs), float(ox), float(oy));
    Gfx_SetOrigin(&Gfx_Driver, w->screenX, w->screenY);
    Gfx_SetClipRect(&Gfx_Driver, FromTarget(r, vs, ox, oy));
}

// Later siblings that overlap a repainted area lie above it: they must be
// painted again on top, in order.
static void DirtyWindowsAbove(WINDOW* w, GFXRECT r, const RENDERTARGET& t)
{
    for (WINDOW* x = w; x && x != t.layerWindow; x = x->owner) {
        for (WINDOW* s = x->next; s; s = s->next) {
            if (!(s->flags & WINDOW_VISIBLE)) continue;
            if (!IsEmpty(Intersect(WindowTargetRect(s, t), r))) s->flags |= WINDOW_DIRTY;
        }
    }
}

// Shows a zoomed window's layer bitmap over its client area; false when the
// children must be painted directly instead.
static bool ShowLayer(WINDOW* w, bool dirty, GFXRECT c, GFXRECT* region, int* count, int capacity,
                      const RENDERTARGET& t)
{
    if (!ZoomedLayer(w) || w->layerStale) return false;
    if (w->layerScaleLevel != CurrentScaleLevel() || !w->layer) return false;
    if (!dirty) return true;
    double ts = TargetScale(t);
    double zoom = w->zoom > 0 ? w->zoom : 1.0;
    double vs = zoom * w->scale / ts;
    double ox = ((double(w->screenX) + w->clientRect.x - w->scrollX) * w->scale + w->screenOffsetX - t.originX) / ts;
    double oy = ((double(w->screenY) + w->clientRect.y - w->scrollY) * w->scale + w->screenOffsetY - t.originY) / ts;
    Gfx_SetViewTransform(&Gfx_Driver, float(vs), float(ox), float(oy));
    Gfx_SetOrigin(&Gfx_Driver, 0, 0);
    Gfx_SetClipRect(&Gfx_Driver, FromTarget(c, vs, ox, oy));
    BITMAP* bitmap = &w->layer->bitmap;
    if (Gfx_Driver.DrawBitmapScaled)
        Gfx_Driver.DrawBitmapScaled(0, 0, bitmap, w->layerWidth, w->layerHeight, 0,
                                    GFX_SMOOTH | GFX_NO_UPLOAD | GFX_CLAMP_X | GFX_CLAMP_Y);
    *count = Region_Subtract(region, *count, capacity, c);
    if (!bitmap->texture) {
        // The texture is gone: next frame paints the children directly and
        // the layer is rebuilt.
        w->layerStale = 1;
        w->flags |= WINDOW_DIRTY;
        Window_Globals.repaint = 1;
    }
    return true;
}

// A window with a layer shows its children over the layer's cleared ground
// when zoomed; painted directly (at 100 %, or while the layer cannot be had)
// they get the same ground. Children need not cover what they claim: an
// object's skin may be translucent or rounded, and without this the windows
// below the layered one (the main window's grey) showed through them.
static void ClearBehindChildren(WINDOW* w, GFXRECT r, const RENDERTARGET& t)
{
    if (!Gfx_Driver.FillRect) return;
    UseWindowState(w, r, t);
    Gfx_Driver.FillRect(w->clientRect.x, w->clientRect.y, w->clientRect.width, w->clientRect.height, 0);
}

int Window_RenderTree(WINDOW* w, GFXRECT* region, int count, int capacity, GFXRECT clip, int force, RENDERTARGET t)
{
    if (!Window_IsWindow(w) || !(w->flags & WINDOW_VISIBLE)) return count;
    GFXRECT r = Intersect(WindowTargetRect(w, t), clip);
    if (IsEmpty(r)) return count;
    bool dirty = (w->flags & WINDOW_DIRTY) || force;
    if (dirty) {
        w->flags &= ~WINDOW_DIRTY;
        Window_Globals.paintStamp++;
        UseWindowState(w, r, t);
        count = Region_Subtract(region, count, capacity, r);
        WINDOW_REDRAWPROC redraw = w->Redraw ? w->Redraw : (w->klass ? w->klass->Redraw : nullptr);
        if (redraw) redraw(w, w->rect.width, w->rect.height);
        if (!Window_IsWindow(w)) return count;
        if (w != t.layerWindow) DirtyWindowsAbove(w, r, t);
    }

    GFXRECT c = Intersect(ClientTargetRect(w, t), r);
    if (w->first && !IsEmpty(c) && !ShowLayer(w, dirty, c, region, &count, capacity, t)) {
        if (dirty && w->layerOn) ClearBehindChildren(w, r, t);
        WINDOW* child = w->first;
        while (child) {
            WINDOW* next = child->next;
            count = Window_RenderTree(child, region, count, capacity, c, dirty ? 1 : 0, t);
            // A paint procedure may destroy windows; that ends this branch.
            if (!Window_IsWindow(w)) return count;
            if (StillChild(child, w))
                next = child->next;
            else if (next && !StillChild(next, w))
                break;
            child = next;
        }
    }

    if (dirty && w->OverlayPainter) {
        UseWindowState(w, r, t);
        w->OverlayPainter(w, w->rect.width, w->rect.height);
    }
    return count;
}

int Window_RenderTreeAt(WINDOW* w, GFXRECT* region, int count, int capacity, GFXRECT clip, int force, int originX,
                        int originY)
{
    return Window_RenderTree(w, region, count, capacity, clip, force, {float(originX), float(originY), 1.0f, nullptr});
}

void Window_EnumVisibleRects(WINDOW* w, WINDOW_PAINTPROC paint)
{
    if (!Window_IsWindow(w) || !paint) return;
    GFXRECT region[REGION_CAPACITY];
    int count = Window_VisibleRegion(w, {0, 0, w->rect.width, w->rect.height}, region, REGION_CAPACITY);
    for (int i = 0; i < count; i++) {
        Mac_SetViewport(&Gfx_Driver, region[i]);
        paint(w, w->rect.width, w->rect.height);
        if (!Window_IsWindow(w)) return;
        Gfx_ApplyClipRect(&Gfx_Driver);
    }
}
