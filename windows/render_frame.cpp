// The frame: the tick, then every top-level window repainted and presented.
#include "host/oswindow.h"
#include "windows/hint.h"
#include "windows/render_geometry.h"
#include "windows/timer.h"
#include "windows/winsys.h"

using namespace render_detail;

void Window_Tick()
{
    Window_FireTimers();
    Window_BlinkCaret();
    Window_TickHint();
}

static RENDERTARGET TopLevelTarget(const WINDOW* top)
{
    return {float(top->screenX), float(top->screenY), 1.0f, nullptr};
}

static GFXRECT Desktop(const WINDOW* root)
{
    return {root->rect.x - root->screenX, root->rect.y - root->screenY, root->rect.width, root->rect.height};
}

// The bounds of the dirty windows of a subtree in its top-level window's
// coordinates (empty when none is dirty); a dirty window covers its children.
static GFXRECT DirtyBounds(WINDOW* w, const RENDERTARGET& t)
{
    if (!(w->flags & WINDOW_VISIBLE)) return {};
    if (w->flags & WINDOW_DIRTY) return WindowTargetRect(w, t);
    GFXRECT bounds = {};
    for (WINDOW* c = w->first; c; c = c->next) bounds = Union(bounds, DirtyBounds(c, t));
    return bounds;
}

// What a partial frame repaints: the pending rectangle, or, when something
// was marked without one, the bounds of the dirty windows. False when nothing
// in the window needs painting.
static bool PartialClip(WINDOW* top, GFXRECT desktop, GFXRECT* clip)
{
    GFXRECT r = top->dirtyValid ? top->dirtyRect : DirtyBounds(top, TopLevelTarget(top));
    *clip = Intersect(r, desktop);
    return !IsEmpty(*clip);
}

// Paints the top-level window's subtree. In partial mode everything that lies
// in the clip is painted again, bottom up, not only the dirty windows: a
// window may paint translucently (object skins, selection marks over them),
// and alone it would blend with its own last picture instead of a fresh
// picture of what lies below it. The result then equals a full redraw.
static int PaintTop(WINDOW* top, GFXRECT* region, GFXRECT clip, int force)
{
    int paintAll = force || Window_Globals.invalidateMode == 1;
    // The host's buffer still holds the last frame: cleared first, a window
    // that paints translucently (the frame's rounded title bar) gives the
    // same pixels every time. With full redraws a dirty top-level window is
    // painted whole, so it is cleared whole as well.
    if ((paintAll || (top->flags & WINDOW_DIRTY)) && Gfx_Driver.ClearRect) {
        Gfx_SetViewTransform(&Gfx_Driver, 1.0f, 0.0f, 0.0f);
        Gfx_SetOrigin(&Gfx_Driver, 0, 0);
        Gfx_Driver.ClearRect(clip.x, clip.y, clip.width, clip.height, 0);
    }
    top->dirtyValid = 0;
    Window_Globals.paintStamp++;
    return Window_RenderTree(top, region, 1, REGION_CAPACITY, clip, paintAll, TopLevelTarget(top));
}

// Renders one top-level window; returns whether it was rendered.
static bool RenderTop(WINDOW* top, GFXRECT desktop, GFXRECT* region, int* count, int force)
{
    OSWindow* os = top->osWindow;
    if (!Mac_IsOSWindowVisible(&Gfx_Driver, os) || !(top->flags & WINDOW_VISIBLE)) return false;
    if (!Mac_OSWindowMayRender(&Gfx_Driver, os)) return false;
    if (Window_NeedsLayerUpdate(top, force) && Mac_MakeOSWindowCurrent(&Gfx_Driver, os)) {
        Window_UpdateLayers(top, force);
        if (!Window_IsWindow(top)) return false;
    }
    GFXRECT clip = desktop;
    if (Window_Globals.invalidateMode == 1 && !force && !PartialClip(top, desktop, &clip)) return false;
    if (!Mac_BeginOSWindowRender(&Gfx_Driver, os)) return false;
    *count = PaintTop(top, region, clip, force);
    Mac_EndOSWindowRender(&Gfx_Driver);
    return true;
}

void Window_RenderFrame(int force)
{
    WINDOWGLOBALS& g = Window_Globals;
    if (g.root) Window_UpdateRootFromScreen();
    Window_Tick();
    if (!force && !g.repaint) return;
    g.repaint = 0;
    g.paintStamp++;
    WINDOW* root = g.root;
    if (!Window_IsWindow(root) || !root->first) return;
    GFXRECT desktop = Desktop(root);
    for (WINDOW* top = root->first; top;) {
        WINDOW* next = top->next;
        if (force) top->flags |= WINDOW_DIRTY;
        GFXRECT region[REGION_CAPACITY];
        region[0] = {0, 0, top->rect.width, top->rect.height};
        int count = 1;
        bool rendered = RenderTop(top, desktop, region, &count, force);
        if (Window_IsWindow(top) && top->owner == root) {
            if (rendered && Window_GetFrameStats()) {
                Window_DrawFrameStats();
                count = Region_Subtract(region, count, REGION_CAPACITY, {400, 0, 95, 460});
            }
            if (rendered) Mac_PresentOSWindow(&Gfx_Driver, top->osWindow, region, count);
            next = top->next;
        } else if (next && !StillChild(next, root)) {
            break;
        }
        top = next;
    }
}

void Window_RenderOSWindow(WINDOW* top)
{
    WINDOW* root = Window_Globals.root;
    if (!root || !Window_IsWindow(top) || !top->osWindow) return;
    OSWindow* os = top->osWindow;
    if (!Mac_IsOSWindowVisible(&Gfx_Driver, os) || !(top->flags & WINDOW_VISIBLE)) return;
    if (Window_NeedsLayerUpdate(top, 0) && Mac_MakeOSWindowCurrent(&Gfx_Driver, os)) {
        Window_UpdateLayers(top, 0);
        if (!Window_IsWindow(top)) return;
    }
    GFXRECT region[REGION_CAPACITY];
    region[0] = {0, 0, top->rect.width, top->rect.height};
    int count = 1;
    GFXRECT clip = Desktop(root);
    // In partial mode a window with nothing to paint is only presented again.
    bool paint = Window_Globals.invalidateMode != 1 || PartialClip(top, clip, &clip);
    if (paint && Mac_BeginOSWindowRender(&Gfx_Driver, os)) {
        count = PaintTop(top, region, clip, 0);
        Mac_EndOSWindowRender(&Gfx_Driver);
        if (!Window_IsWindow(top)) return;
    }
    Mac_PresentOSWindow(&Gfx_Driver, top->osWindow, region, count);
}
