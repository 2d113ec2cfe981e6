// Layout requests, rectangles and sizing, and the notifications they send.
#include <algorithm>
#include <vector>

#include "host/oswindow.h"
#include "windows/window.h"

// 32-bit products wrap as the layout arithmetic expects, without overflow traps.
static i32 Mul32(i32 a, i32 b) { return i32(u32(a) * u32(b)); }

// Same wrapping arithmetic as Mul32, for differences and sums.
static i32 Sub32(i32 a, i32 b) { return i32(u32(a) - u32(b)); }

static i32 Add32(i32 a, i32 b) { return i32(u32(a) + u32(b)); }

// Everything unset is zero: no margins, offsets or minimum size. The maxima are INT_MAX, so Bound
// never lowers a size.
WINDOWLAYOUT Window_MakeLayout(int x, int y, int width, int height, u32 flags)
{
    WINDOWLAYOUT l = {};
    l.x = x;
    l.y = y;
    l.width = width;
    l.height = height;
    l.maxWidth = l.maxHeight = INT_MAX;
    l.flags = flags;
    return l;
}

// Positions are kept within plus or minus WINDOW_COORD_LIMIT. Window_ClampSize also floors at 0.
i32 Window_ClampPosition(i64 v)
{
    return i32(v < -WINDOW_COORD_LIMIT ? -WINDOW_COORD_LIMIT : v > WINDOW_COORD_LIMIT ? WINDOW_COORD_LIMIT : v);
}

i32 Window_ClampSize(i64 v) { return i32(v < 0 ? 0 : v > WINDOW_COORD_LIMIT ? WINDOW_COORD_LIMIT : v); }

// The low two bits of mode relate pos and size to the parent extent. With 0, pos is kept. With 1,
// pos is the gap from the far edge: parent 200, pos 10, size 50 gives pos 140. With 2 the window
// is centred: (200-50)>>1 = 75. With 3, size is the far gap: pos 10, size 20 gives width 170.
static void Align(u32 mode, i32 parent, i32* pos, i32* size)
{
    switch (mode & 3) {
    case 1: *pos = Sub32(parent, Add32(*pos, *size)); break;
    case 2: *pos = Sub32(parent, *size) >> 1; break;
    case 3: *size = Sub32(parent, Add32(*size, *pos)); break;
    default: break;
    }
}

// lo is tested first, so a minimum above the maximum wins.
static i32 Bound(i32 v, i32 lo, i32 hi)
{
    if (v < lo) return lo;
    if (v > hi) return hi;
    return v;
}

// Percentages of the parent size are applied first, then alignment. X uses flag bits 0-1 and y
// uses bits 4-5. Margins then shrink the size, floored at 0. Margin plus offset shift the
// position, and the size is finally bounded by the minimum and maximum. Example: parent width 300,
// x 10 and width 50 as percentages, margins 2 and 2 give x 30 and width 150, then width 146 and
// r.x 32. A null layout gives an empty rect at the origin.
WINDOWRECT Window_ComputeLayout(const WINDOWLAYOUT* layout, int parentWidth, int parentHeight)
{
    WINDOWRECT r = {};
    if (!layout) return r;
    const WINDOWLAYOUT& L = *layout;
    i32 x = L.x, y = L.y, w = L.width, h = L.height;
    if (L.flags & LAYOUT_XPERCENT) x = Mul32(x, parentWidth) / 100;
    if (L.flags & LAYOUT_YPERCENT) y = Mul32(y, parentHeight) / 100;
    if (L.flags & LAYOUT_WPERCENT) w = Mul32(w, parentWidth) / 100;
    if (L.flags & LAYOUT_HPERCENT) h = Mul32(h, parentHeight) / 100;
    Align(L.flags, parentWidth, &x, &w);
    Align(L.flags >> 4, parentHeight, &y, &h);
    w = Sub32(w, Add32(L.marginLeft, L.marginRight));
    h = Sub32(h, Add32(L.marginTop, L.marginBottom));
    // Floored before Bound, so minWidth and minHeight can still raise the result.
    if (w < 0) w = 0;
    if (h < 0) h = 0;
    r.x = Add32(x, Add32(L.marginLeft, L.offsetX));
    r.y = Add32(y, Add32(L.marginTop, L.offsetY));
    r.width = Bound(w, L.minWidth, L.maxWidth);
    r.height = Bound(h, L.minHeight, L.maxHeight);
    return r;
}

// Returns 0 when the window is stale or the rect is unchanged. Returns 1 after a change, and -1
// when a handler destroyed the window along the way. A move alone sends only MSG_MOVE. A size
// change recomputes the client rect, sends MSG_SIZE, lays out the children and applies the scroll
// bar rule.
int Window_SetRect(WINDOW* window, int x, int y, int width, int height)
{
    if (!Window_IsWindow(window)) return 0;
    WINDOWRECT& r = window->rect;
    if (r.x == x && r.y == y && r.width == width && r.height == height) return 0;
    bool moveOnly = r.width == width && r.height == height;
    r = {x, y, width, height};
    Window_MarkDirty(window, 1);
    if (moveOnly) {
        Window_SendMessage(window, MSG_MOVE, long(&window->rect), 0, 0);
        return Window_IsWindow(window) ? 1 : -1;
    }
    // Stored before MSG_SIZE so the handler sees the new client area. It is computed again
    // afterwards, as the existing note says.
    window->clientRect = Window_ComputeLayout(&window->clientLayout, width, height);
    Window_SendMessage(window, MSG_SIZE, long(&window->rect), 0, 0);
    if (!Window_IsWindow(window)) return -1;
    // The handler may have changed the client layout.
    WINDOWRECT client = Window_ComputeLayout(&window->clientLayout, window->rect.width, window->rect.height);
    if (Window_LayoutChildren(window, client) < 0 || !Window_IsWindow(window)) return -1;
    Window_ApplyScrollBarRule(window);
    return 1;
}

// Children are copied first, because each Window_SetRect sends messages whose handlers may
// destroy, add or move children. Each child is skipped unless it is still a live window owned by
// this one. Returns -1 as soon as this window itself is gone.
int Window_LayoutChildren(WINDOW* window, WINDOWRECT client)
{
    if (!Window_IsWindow(window)) return -1;
    window->clientRect = client;
    std::vector<WINDOW*> children;
    for (WINDOW* c = window->first; c; c = c->next) children.push_back(c);
    for (WINDOW* c : children) {
        if (!Window_IsWindow(c) || c->owner != window) continue;
        WINDOWRECT r = Window_ComputeLayout(&c->layout, client.width, client.height);
        Window_SetRect(c, r.x, r.y, r.width, r.height);
        if (!Window_IsWindow(window)) return -1;
    }
    return 1;
}

// The open hint follows its target when the target moves or resizes.
static void ReplaceHint(WINDOW* window)
{
    WINDOWGLOBALS& g = Window_Globals;
    if (g.hintTarget != window || !Window_IsWindow(g.hintWindow)) return;
    cstring<4096> text;
    Window_GetText(g.hintWindow, &text);
    Window_ShowHint(window, &text);
}

void Window_SetSize(WINDOW* window, int width, int height, int noNotify)
{
    if (!Window_IsWindow(window)) return;
    WINDOWLAYOUT& L = window->layout;
    // An absolute layout (no flags) takes the new size, so a later relayout by the parent keeps
    // it. Flagged layouts keep their own values.
    width = Bound(width, L.minWidth, L.maxWidth);
    height = Bound(height, L.minHeight, L.maxHeight);
    if (L.flags == 0) {
        L.x = window->rect.x;
        L.y = window->rect.y;
        L.width = width;
        L.height = height;
    }
    // Stops both when nothing changed (0) and when the window was destroyed (-1).
    if (Window_SetRect(window, window->rect.x, window->rect.y, width, height) < 1) return;
    Window_UpdateScreenTransform(window);
    ReplaceHint(window);
    // Checked again because ReplaceHint destroys and recreates the hint window, which runs
    // handlers.
    if (!Window_IsWindow(window)) return;
    WINDOW* parent = window->owner;
    if (!parent) return;
    Window_MarkSiblingsDirty(window);
    Window_MarkDirty(window, 1);
    if (parent == Window_Globals.root && window->osWindow) {
        Mac_ResizeOSWindow(&Gfx_Driver, window->osWindow, width, height);
        if (!Window_IsWindow(window) || !window->owner) return;
    }
    // The parent is told with the child's id unless noNotify is set.
    if (!noNotify) Window_SendMessage(window->owner, MSG_CONTENT_MOVED, long(window->id), 0, 0);
}

// Whether the system mouse is held down and captured inside this window's subtree.
static bool MouseDragsWindow(WINDOW* window)
{
    CURSOR* m = Window_Globals.mouse;
    if (!Cursor_IsCursor(m)) return false;
    // Both the left-button bit and the capture bit must be set. The captured window must then be
    // this one or one of its descendants.
    if ((m->flags & (CURSOR_LEFT | CURSOR_CAPTURED)) != (CURSOR_LEFT | CURSOR_CAPTURED)) return false;
    for (WINDOW* w = m->window; w; w = w->owner)
        if (w == window) return true;
    return false;
}

// While a captured drag holds a top-level window with an OS window, the move is handed to the OS
// drag, and nothing changes here if that drag starts. Otherwise the layout becomes absolute with
// the new position and current size, so later parent relayouts keep the window where it was moved.
void Window_Move(WINDOW* window, int x, int y, int noNotify)
{
    if (!Window_IsWindow(window)) return;
    if (window->rect.x == x && window->rect.y == y) return;
    bool topLevel = window->owner && window->owner == Window_Globals.root;
    if (topLevel && window->osWindow && MouseDragsWindow(window) &&
        Mac_BeginOSWindowDrag(&Gfx_Driver, window->osWindow))
        return;
    WINDOWLAYOUT& L = window->layout;
    L.x = x;
    L.y = y;
    L.width = window->rect.width;
    L.height = window->rect.height;
    L.flags = 0;
    if (Window_SetRect(window, x, y, window->rect.width, window->rect.height) < 1) return;
    Window_UpdateScreenTransform(window);
    ReplaceHint(window);
    if (!Window_IsWindow(window)) return;
    WINDOW* parent = window->owner;
    if (!parent) return;
    // The window itself was already marked by Window_SetRect. Only the siblings still need
    // marking.
    Window_MarkSiblingsDirty(window);
    if (topLevel && window->osWindow) {
        Mac_MoveOSWindow(&Gfx_Driver, window->osWindow, x, y);
        if (!Window_IsWindow(window) || !window->owner) return;
    }
    if (!noNotify) Window_SendMessage(window->owner, MSG_CONTENT_MOVED, long(window->id), 0, 0);
}

void Window_CenterInParent(WINDOW* window)
{
    if (!Window_IsWindow(window) || !window->owner) return;
    WINDOW* p = window->owner;
    // Centres in the parent's client area, not its outer rect: client width 400 and width 100 give
    // x 150. The parent is notified.
    Window_Move(window, (p->clientRect.width - window->rect.width) / 2,
                (p->clientRect.height - window->rect.height) / 2, 0);
}

// Lays out against the parent's client size. The screen transform is updated only when
// Window_SetRect reports a change with the window still alive.
static void ApplyLayout(WINDOW* window)
{
    WINDOW* p = window->owner;
    if (!p) return;
    WINDOWRECT r = Window_ComputeLayout(&window->layout, p->clientRect.width, p->clientRect.height);
    if (Window_SetRect(window, r.x, r.y, r.width, r.height) == 1) Window_UpdateScreenTransform(window);
}

// Unlike Window_Move, this keeps the given flags and does not notify the parent.
void Window_SetLayout(WINDOW* window, int x, int y, int width, int height, u32 flags)
{
    if (!Window_IsWindow(window)) return;
    WINDOWLAYOUT& L = window->layout;
    L.x = x;
    L.y = y;
    L.width = width;
    L.height = height;
    L.flags = flags;
    ApplyLayout(window);
}

void Window_SetLayoutRecord(WINDOW* window, const WINDOWLAYOUT* layout)
{
    if (!Window_IsWindow(window) || !layout) return;
    window->layout = *layout;
    ApplyLayout(window);
}

void Window_SetClientLayout(WINDOW* window, int x, int y, int width, int height, u32 flags)
{
    if (!Window_IsWindow(window)) return;
    WINDOWLAYOUT& L = window->clientLayout;
    L.x = x;
    L.y = y;
    L.width = width;
    L.height = height;
    L.flags = flags;
    // The client layout is computed against the window's own rect. Children are then laid out in
    // the result.
    WINDOWRECT client = Window_ComputeLayout(&L, window->rect.width, window->rect.height);
    if (Window_LayoutChildren(window, client) >= 0 && Window_IsWindow(window)) Window_UpdateScreenTransform(window);
}

// Negative sizes become 0. The client layout turns absolute, so a later resize keeps exactly this
// rect instead of stretching. Children are not laid out again here.
void Window_SetClientRect(WINDOW* window, int x, int y, int width, int height)
{
    if (!Window_IsWindow(window)) return;
    if (width < 0) width = 0;
    if (height < 0) height = 0;
    window->clientRect = {x, y, width, height};
    WINDOWLAYOUT& L = window->clientLayout;
    L.x = x;
    L.y = y;
    L.width = width;
    L.height = height;
    L.flags = 0;
    // Nothing is added at the next resize either: a frame's border margins
    // would move the rect by a pixel and cut two off it.
    L.marginLeft = L.marginTop = L.marginRight = L.marginBottom = 0;
    L.offsetX = L.offsetY = 0;
    Window_UpdateScreenTransform(window);
    // markLayers 0 leaves this window's own layer as it is. Only its ancestors' layers are marked
    // stale.
    Window_MarkDirty(window, 0);
}

int Window_GetX(WINDOW* window) { return Window_IsWindow(window) ? window->rect.x : 0; }

int Window_GetY(WINDOW* window) { return Window_IsWindow(window) ? window->rect.y : 0; }

int Window_GetWidth(WINDOW* window) { return Window_IsWindow(window) ? window->rect.width : 0; }

int Window_GetHeight(WINDOW* window) { return Window_IsWindow(window) ? window->rect.height : 0; }

void Window_GetRect(WINDOW* window, WINDOWRECT* out)
{
    if (out && Window_IsWindow(window)) *out = window->rect;
}

int Window_GetClientWidth(WINDOW* window) { return Window_IsWindow(window) ? window->clientRect.width : 0; }

int Window_GetClientHeight(WINDOW* window) { return Window_IsWindow(window) ? window->clientRect.height : 0; }

void Window_GetClientRect(WINDOW* window, WINDOWRECT* out)
{
    if (out && Window_IsWindow(window)) *out = window->clientRect;
}

// Without children the result is {INT_MAX, INT_MAX, 0, 0}. Otherwise it is the bounding box of the
// child rects in this window's coordinates. For example, (10,5,20,20) and (40,0,10,10) give
// (10,0,40,25). The box is summed in 64 bits and narrowed on output.
void Window_GetChildrenExtent(WINDOW* window, WINDOWRECT* out)
{
    if (!out || !Window_IsWindow(window)) return;
    if (!window->first) {
        *out = {INT_MAX, INT_MAX, 0, 0};
        return;
    }
    i64 left = INT64_MAX, top = INT64_MAX, right = INT64_MIN, bottom = INT64_MIN;
    for (WINDOW* c = window->first; c; c = c->next) {
        const WINDOWRECT& r = c->rect;
        left = std::min<i64>(left, r.x);
        top = std::min<i64>(top, r.y);
        right = std::max<i64>(right, i64(r.x) + r.width);
        bottom = std::max<i64>(bottom, i64(r.y) + r.height);
    }
    *out = {i32(left), i32(top), i32(right - left), i32(bottom - top)};
}

void Window_MinimizeOSWindow(WINDOW* window)
{
    if (!Window_IsWindow(window) || !window->osWindow) return;
    // Only a window directly under the root is minimized.
    if (window->owner && window->owner == Window_Globals.root) Mac_MinimizeOSWindow(&Gfx_Driver, window->osWindow);
}
