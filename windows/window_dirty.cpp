// Dirty marking and the background fill. Changes never paint: they grow the
// pending rectangle of the top-level window, mark zoom layers stale and set
// dirty flags, and the frame repaints once.
#include <algorithm>

#include "windows/render_pass.h"
#include "windows/window.h"

void Window_SetInvalidateMode(u32 mode) { Window_Globals.invalidateMode = mode; }

static void GrowPendingRect(WINDOW* window)
{
    WINDOW* root = Window_Globals.root;
    if (window == root) return;
    WINDOW* top = window;
    while (top->owner && top->owner != root) top = top->owner;
    WINDOWRECT r;
    Window_GetScreenRect(window, &r);
    r.x = Window_SaturateCoord(i64(r.x) - top->screenX);
    r.y = Window_SaturateCoord(i64(r.y) - top->screenY);
    if (!top->dirtyValid) {
        top->dirtyRect = r;
    } else {
        WINDOWRECT& d = top->dirtyRect;
        i64 left = std::min<i64>(d.x, r.x), topY = std::min<i64>(d.y, r.y);
        i64 right = std::max<i64>(i64(d.x) + d.width, i64(r.x) + r.width);
        i64 bottom = std::max<i64>(i64(d.y) + d.height, i64(r.y) + r.height);
        d = {i32(left), i32(topY), Window_SaturateCoord(right - left), Window_SaturateCoord(bottom - topY)};
    }
    top->dirtyValid = 1;
}

void Window_MarkDirty(WINDOW* window, int markLayers)
{
    // A stale pointer is refused like everywhere else; marking never reads freed memory.
    if (!Window_IsWindow(window)) return;
    if (window->flags & WINDOW_VISIBLE) GrowPendingRect(window);
    for (WINDOW* w = markLayers ? window : window->owner; w; w = w->owner)
        if (w->layerOn) w->layerStale = 1;
    for (WINDOW* w = window; w && (w->flags & WINDOW_VISIBLE); w = w->owner) {
        Window_Globals.repaint = 1;
        if (w->flags & WINDOW_DIRTY) break;
        w->flags |= WINDOW_DIRTY;
        if (Window_Globals.invalidateMode == 1 && !(w->flags & WINDOW_TRANSPARENT)) break;
    }
}

void Window_MarkSiblingsDirty(WINDOW* window)
{
    if (!Window_IsWindow(window) || !window->owner) return;
    WINDOW* parent = window->owner;
    Window_MarkDirty(parent, 1);
    if (parent == Window_Globals.root) {
        // Top-level windows keep pending rectangles of their own.
        for (WINDOW* c = parent->first; c; c = c->next)
            if (c != window) Window_MarkDirty(c, 1);
        return;
    }
    // The parent's pending rectangle covers its children (they are cut to
    // it), and the parent's layers are marked: each sibling needs only its
    // flag and its own layer. A drag moves a window over thousands. Once
    // every child is marked, marking them again changes nothing until a frame
    // clears a mark (the moved window was marked by Window_SetRect).
    if (parent->childrenMarked == Window_Globals.paintStamp) return;
    parent->childrenMarked = Window_Globals.paintStamp;
    for (WINDOW* c = parent->first; c; c = c->next) {
        if (c == window) continue;
        if (c->layerOn) c->layerStale = 1;
        if (c->flags & WINDOW_VISIBLE) {
            c->flags |= WINDOW_DIRTY;
            Window_Globals.repaint = 1;
        }
    }
}

void Window_Invalidate(WINDOW* window)
{
    if (Window_IsWindow(window)) Window_MarkDirty(window, 1);
}

void Window_InvalidateUnchecked(WINDOW* window) { Window_MarkDirty(window, 1); }

void Window_FillRect(WINDOW* window, int x, int y, int width, int height, COLOR color)
{
    if (!Window_IsWindow(window)) return;
    WINDOWRECT region[REGION_CAPACITY];
    int count = Window_VisibleRegion(window, {x, y, width, height}, region, REGION_CAPACITY);
    if (!Gfx_Driver.FillRect) return;
    for (int i = 0; i < count; i++)
        Gfx_Driver.FillRect(region[i].x, region[i].y, region[i].width, region[i].height, color);
}
