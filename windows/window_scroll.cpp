// Scroll state and the scroll-bar rule, zoom and the offscreen layer fields.
#include <algorithm>

#include "foundation/mem.h"
#include "windows/window.h"

// The scroll-bar rule with the content size used by the "needed" tests.
static void ScrollBarRule(WINDOW* w, i32 contentWidth, i32 contentHeight)
{
    // A bar's thickness is taken from the view only when the crossing bar is forced on; views
    // narrower than 2 count as 1. For example, width 100 without WINDOW_VSCROLL_ALWAYS and content
    // 150 gives vw 100, so the horizontal bar is needed.
    i32 thick = w->scrollBarSize;
    i32 vw = (w->flags & WINDOW_VSCROLL_ALWAYS) ? w->rect.width - thick : w->rect.width;
    i32 vh = (w->flags & WINDOW_HSCROLL_ALWAYS) ? w->rect.height - thick : w->rect.height;
    if (vw < 2) vw = 1;
    if (vh < 2) vh = 1;
    // A bar shows when it is forced on, when its axis is already scrolled, or when the content
    // exceeds the view. A position of 0 or less is reset to 0 only when the content also fits.
    bool h = (w->flags & WINDOW_HSCROLL_ALWAYS) || w->scrollX > 0 || contentWidth > vw;
    if (w->scrollX <= 0 && contentWidth <= vw) w->scrollX = 0;
    bool v = (w->flags & WINDOW_VSCROLL_ALWAYS) || w->scrollY > 0 || contentHeight > vh;
    if (w->scrollY <= 0 && contentHeight <= vh) w->scrollY = 0;
    // Only the two shown-bar bits change.
    w->flags = (w->flags & ~(WINDOW_HSCROLL | WINDOW_VSCROLL)) | (h ? u32(WINDOW_HSCROLL) : 0u) |
               (v ? u32(WINDOW_VSCROLL) : 0u);
}

void Window_ApplyScrollBarRule(WINDOW* window)
{
    if (Window_IsWindow(window)) ScrollBarRule(window, window->contentWidth, window->contentHeight);
}

int Window_GetViewWidth(WINDOW* window)
{
    if (!Window_IsWindow(window)) return 0;
    // The view width excludes the vertical bar when that bar is shown.
    return (window->flags & WINDOW_VSCROLL) ? window->rect.width - window->scrollBarSize : window->rect.width;
}

int Window_GetViewHeight(WINDOW* window)
{
    if (!Window_IsWindow(window)) return 0;
    return (window->flags & WINDOW_HSCROLL) ? window->rect.height - window->scrollBarSize : window->rect.height;
}

void Window_SetScrollPos(WINDOW* window, int x, int y)
{
    if (!Window_IsWindow(window)) return;
    // The position is clamped to the last content pixel, not to content minus view as
    // SetScrollAxis does. With content 500 and view 200, this allows 499 where Window_SetScrollX
    // stops at 300.
    x = std::max(std::min(x, window->contentWidth - 1), 0);
    y = std::max(std::min(y, window->contentHeight - 1), 0);
    if (x == window->scrollX && y == window->scrollY) return;
    window->scrollX = x;
    window->scrollY = y;
    // The transform is updated first, so handlers see children already moved.
    Window_UpdateScreenTransform(window);
    Window_SendMessage(window, MSG_HSCROLL_SET, x, 0, 0);
    // A handler may destroy the window, so each message is followed by a liveness check.
    if (!Window_IsWindow(window)) return;
    Window_SendMessage(window, MSG_VSCROLL_SET, y, 0, 0);
    if (!Window_IsWindow(window)) return;
    Window_ApplyScrollBarRule(window);
    Window_MarkDirty(window, 0);
}

static void SetScrollAxis(WINDOW* window, int value, bool horizontal)
{
    if (!Window_IsWindow(window)) return;
    // The limit is negative when the content is smaller than the view; the clamp below then yields
    // 0.
    int limit = horizontal ? window->contentWidth - Window_GetViewWidth(window)
                           : window->contentHeight - Window_GetViewHeight(window);
    value = std::max(std::min(value, limit), 0);
    // A reference to the chosen axis's stored position.
    i32& stored = horizontal ? window->scrollX : window->scrollY;
    if (value == stored) return;
    stored = value;
    Window_UpdateScreenTransform(window);
    Window_SendMessage(window, horizontal ? MSG_HSCROLL_SET : MSG_VSCROLL_SET, value, 0, 0);
    if (!Window_IsWindow(window)) return;
    Window_ApplyScrollBarRule(window);
    Window_MarkDirty(window, 0);
}

void Window_SetScrollX(WINDOW* window, int x) { SetScrollAxis(window, x, true); }

void Window_SetScrollY(WINDOW* window, int y) { SetScrollAxis(window, y, false); }

void Window_GetScrollPos(WINDOW* window, int* x, int* y)
{
    bool live = Window_IsWindow(window);
    if (x) *x = live ? window->scrollX : 0;
    if (y) *y = live ? window->scrollY : 0;
}

void Window_SetScrollSize(WINDOW* window, int contentWidth, int contentHeight)
{
    if (!Window_IsWindow(window)) return;
    u32 before = window->flags;
    int sx = window->scrollX, sy = window->scrollY;
    // Stored sizes are at least 1, but the rule gets the raw values, so a size of 0 counts as
    // fitting.
    window->contentWidth = std::max(contentWidth, 1);
    window->contentHeight = std::max(contentHeight, 1);
    // The rule runs first so the view sizes match the new content. Positions are then pulled back
    // and the rule runs again, because a pulled-back position can drop a bar. For example, content
    // 300, view 200 and scrollX 250 becomes 100.
    ScrollBarRule(window, contentWidth, contentHeight);
    int vw = Window_GetViewWidth(window), vh = Window_GetViewHeight(window);
    if (window->scrollX + vw > window->contentWidth) window->scrollX = std::max(window->contentWidth - vw, 0);
    if (window->scrollY + vh > window->contentHeight) window->scrollY = std::max(window->contentHeight - vh, 0);
    Window_ApplyScrollBarRule(window);
    // Children follow a position that was pulled back into the content.
    if (window->scrollX != sx || window->scrollY != sy) Window_UpdateScreenTransform(window);
    // A repaint is requested only when a bar appeared or went.
    if (window->flags != before) Window_MarkDirty(window, 0);
}

void Window_GetScrollRect(WINDOW* window, WINDOWRECT* out)
{
    if (!out) return;
    if (!Window_IsWindow(window)) {
        *out = {};
        return;
    }
    *out = {window->scrollX, window->scrollY, window->contentWidth, window->contentHeight};
}

void Window_SetScrollBarSize(WINDOW* window, u8 size)
{
    if (Window_IsWindow(window)) window->scrollBarSize = size;
}

u8 Window_GetScrollBarSize(WINDOW* window) { return Window_IsWindow(window) ? window->scrollBarSize : 0; }

void Window_SetScrollBarPart(WINDOW* window, u8 part, int grab)
{
    if (!Window_IsWindow(window)) return;
    window->scrollBarPart = part;
    // A negative grab keeps the stored grab; values above 65535 are truncated by u16.
    if (grab >= 0) window->scrollBarGrab = u16(grab);
}

int Window_GetScrollBarPart(WINDOW* window) { return Window_IsWindow(window) ? window->scrollBarPart : 0; }

int Window_GetScrollBarGrab(WINDOW* window) { return Window_IsWindow(window) ? window->scrollBarGrab : 0; }

void Window_SetScale(WINDOW* window, float zoom)
{
    if (!Window_IsWindow(window)) return;
    // Zero, negative and NaN zoom all become 1, because NaN also fails zoom > 0.
    if (!(zoom > 0)) zoom = 1.0f;
    if (zoom == window->zoom) return;
    window->zoom = zoom;
    // Children's screen transforms depend on the zoom, so each child is recomputed.
    for (WINDOW* c = window->first; c; c = c->next) Window_UpdateScreenTransform(c);
    Window_MarkDirty(window, 1);
    CURSOR* mouse = Window_Globals.mouse;
    if (Cursor_IsCursor(mouse) && !(mouse->flags & CURSOR_NO_TRACKING)) Cursor_Refresh(mouse);
}

float Window_GetScale(WINDOW* window)
{
    // A stored zoom that is not positive reads as 1.
    if (!Window_IsWindow(window) || !(window->zoom > 0)) return 1.0f;
    return window->zoom;
}

// Requires window->layer to be non-null. The layer is detached before its release callback runs,
// so the callback sees a window without one; layerScaleLevel -1 marks no layer.
static void ReleaseLayer(WINDOW* window, long a, long b, long c)
{
    WINDOWLAYER* layer = window->layer;
    window->layer = nullptr;
    if (layer->release) layer->release(layer->context, a, b, c);
    // The texture, framebuffer and stencil the driver made for the layer.
    Bitmap_ReleaseTexture(&layer->bitmap);
    Sys_Free(layer);
    window->layerScaleLevel = -1;
}

void Window_SetLayer(WINDOW* window, int on, int width, int height)
{
    if (!Window_IsWindow(window)) return;
    if (on && width > 0 && height > 0) {
        // Same size is a no-op; a height change alone keeps layerOn, and any change marks the
        // layer stale and the window dirty.
        if (window->layerOn && window->layerWidth == width) {
            if (window->layerHeight == height) return;
            window->layerHeight = height;
        } else {
            window->layerOn = 1;
            window->layerWidth = width;
            window->layerHeight = height;
        }
        window->layerStale = 1;
        Window_MarkDirty(window, 0);
        return;
    }
    // Turning the layer off, or passing a size of 0, frees any layer and bumps paintStamp; a
    // repaint happens only if there was something to remove.
    bool hadLayer = window->layerOn || window->layer;
    if (window->layer) ReleaseLayer(window, 0, 0, 0);
    window->layerOn = window->layerStale = 0;
    Window_Globals.paintStamp++;
    window->layerWidth = window->layerHeight = 0;
    if (hadLayer) Window_MarkDirty(window, 0);
}

void Window_FreeLayer(WINDOW* window, long a, long b, long c)
{
    if (Window_IsWindow(window) && window->layer) ReleaseLayer(window, a, b, c);
}
