// Handle zones, snapping to the parent's and the siblings' edges, and the
// coordinate helpers of the canvas.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "editor/canvas_local.h"
#include "runtime/object.h"
#include "runtime/schema.h"

CANVAS_STATE Canvas_State;
void (*Editor_GeometryFieldsHook)() = nullptr;

// Returns the window's screen scale, or 1 when that scale is zero or negative, so callers that
// divide by it never divide by zero or get a negative size.
float Canvas_Scale(WINDOW* window)
{
    float s = Window_GetScreenScale(window);
    return s > 0.0f ? s : 1.0f;
}

// Inverts device = ox + scale * (x + bx - rx): ox and oy are where a child at (0, 0) lands, and
// the scroll is divided by the zoom and rounded. Example: scale 1, zoom 1, no offset or scroll,
// clientRect.x 5, screenX 10 gives bx 15 and ox 0, so device x 20 maps to child x 5.
void Canvas_DeviceToChildren(WINDOW* p, int deviceX, int deviceY, int* x, int* y)
{
    // The transform a child at (0, 0) would get (see the window system's screen transform).
    float z = p->zoom > 0 ? p->zoom : 1.0f;
    float scale = p->scale * z;
    i32 rx = i32(std::lround(p->scrollX / z)), ry = i32(std::lround(p->scrollY / z));
    // Summed in 64 bits so a large screen origin plus the client offset cannot overflow before the
    // float conversion.
    i64 bx = i64(p->clientRect.x) + p->screenX, by = i64(p->clientRect.y) + p->screenY;
    float ox = float(bx) * p->scale + p->screenOffsetX - p->scale * float(p->scrollX) - scale * float(bx - rx);
    float oy = float(by) * p->scale + p->screenOffsetY - p->scale * float(p->scrollY) - scale * float(by - ry);
    *x = i32(std::lround((float(deviceX) - ox) / scale - float(bx - rx)));
    *y = i32(std::lround((float(deviceY) - oy) / scale - float(by - ry)));
}

// Same mapping, applied to the cursor's screen position.
void Canvas_PointerInChildren(WINDOW* container, CURSOR* cursor, int* x, int* y)
{
    Canvas_DeviceToChildren(container, Cursor_GetScreenX(cursor), Cursor_GetScreenY(cursor), x, y);
}

// Only object windows can be locked; a window of any other class counts as unlocked.
static bool Canvas_IsLockedObject(WINDOW* window)
{
    return Window_IsClass(window, OBJECT_TAG) && (static_cast<OBJECT*>(window)->objectFlags & OBJECT_LOCKED) != 0;
}

// Starts the search at the parent, so a marked window that is the object itself does not count.
bool Canvas_InLockedContainer(WINDOW* window) { return Object_FindTopmostMarked(Window_GetParent(window)) != nullptr; }

// Handle side in window units: 8 device pixels divided by the scale and rounded up, capped at half
// the smaller side and never below 1. At scale 2 this gives 4. A 6 by 40 window at scale 1 gets
// min(3, 8) = 3.
int Editor_HandleSize(WINDOW* window)
{
    i32 w = Window_GetWidth(window), h = Window_GetHeight(window);
    i32 byScale = i32(8.0f / Canvas_Scale(window) + 0.999f);
    return std::max(1, std::min(std::min(w, h) / 2, byScale));
}

// Sets *shape to the cursor shape for (x, y) in the window's own coordinates and returns the
// handle code. The first entry that hits wins, so edge midpoints beat corners where they overlap.
// Example, 100 by 100 with s = 8: (3, 50) lies in 46..53 on y, so it is HANDLE_LEFT with shape 2,
// while (3, 3) is the top-left corner with shape 5.
static int Canvas_Zone(WINDOW* window, int x, int y, u32* shape)
{
    i32 w = Window_GetWidth(window), h = Window_GetHeight(window);
    *shape = 0;
    // Outside the window the result is 0 with shape 0.
    if (x < 0 || y < 0 || x >= w || y >= h) return 0;
    i32 s = Editor_HandleSize(window);
    bool inMx = x >= (w - s) / 2 && x < (w + s) / 2;
    bool inMy = y >= (h - s) / 2 && y < (h + s) / 2;
    bool left = x < s, right = x >= w - s, top = y < s, bottom = y >= h - s;
    struct ZONE {
        bool hit;
        int code;
        u32 shape;
    };
    const ZONE zones[] = {
        {inMy && left, HANDLE_LEFT, 2},
        {inMy && right, HANDLE_RIGHT, 2},
        {inMx && top, HANDLE_TOP, 3},
        {inMx && bottom, HANDLE_BOTTOM, 3},
        {left && top, HANDLE_TOP | HANDLE_LEFT, 5},
        {left && bottom, HANDLE_BOTTOM | HANDLE_LEFT, 6},
        {right && top, HANDLE_TOP | HANDLE_RIGHT, 6},
        {right && bottom, HANDLE_BOTTOM | HANDLE_RIGHT, 5},
    };
    for (const ZONE& z : zones)
        if (z.hit) {
            *shape = z.shape;
            return z.code;
        }
    WINDOWRECT c = window->clientRect;
    bool inClient = x >= c.x && y >= c.y && x < c.x + c.width && y < c.y + c.height;
    // The band covers the inside of the handle ring and the client area, and only for an auto-id
    // window that is not locked. Its shape stays 0, while any other point in the window gets 0
    // with shape 4.
    if (x >= s && y >= s && x < w - s && y < h - s && inClient && Window_HasAutoId(window) &&
        !Canvas_IsLockedObject(window))
        return CANVAS_BAND;
    *shape = 4;
    return 0;
}

// Returns 0 for a dead window. The zone is returned whether or not the cursor is active; only the
// shape change needs an active cursor.
int Editor_HitTestObject(WINDOW* window, CURSOR* cursor, int x, int y)
{
    if (!Window_IsWindow(window)) return 0;
    u32 shape;
    int zone = Canvas_Zone(window, x, y, &shape);
    if (Cursor_IsActive(cursor)) Cursor_SetShape(cursor, shape);
    return zone;
}

// ---- Snapping ------------------------------------------------------------------------------

static void Snap_Offer(i32 candidate, i32* best)
{
    // Replaces *best only when the candidate is strictly nearer zero, so on a tie the earlier
    // offer stays: parent edges beat siblings, and siblings beat the fit edges. The 64-bit llabs
    // keeps INT_MIN from overflowing. *best must already hold the distance to beat.
    if (std::llabs(i64(candidate)) < std::llabs(i64(*best))) *best = candidate;
}

// The far edges that make the window fit its children and margins.
static bool Snap_FitEdges(WINDOW* window, i32* right, i32* bottom)
{
    // A meta window fits only its first visible child. Any other window fits the bounds of all its
    // children.
    if (!Window_HasAutoId(window) || !window->first) return false;
    WINDOWRECT bounds = {};
    if (Window_IsMeta(window)) {
        WINDOW* c = window->first;
        while (c && !Window_IsVisible(c)) c = c->next;
        if (!c) return false;
        bounds = c->rect;
    } else {
        Window_GetChildrenBounds(window, &bounds);
    }
    // Outer edges in the parent's space are the window origin plus the client inset, plus the
    // children's far edge, plus the non-client margin on the far side. Example: r.x 10, width 100,
    // client.x 2, client.width 96, children ending at 50 gives 10 + 2 + 50 + 2 = 64.
    WINDOWRECT r = window->rect, client = window->clientRect;
    *right = r.x + client.x + bounds.x + bounds.width + (r.width - client.x - client.width);
    *bottom = r.y + client.y + bounds.y + bounds.height + (r.height - client.y - client.height);
    return true;
}

// Offers the delta that would move (x, y) onto the parent's client edges, onto each sibling's near
// and far edges, and optionally onto the fit edges. *bestDx and *bestDy keep the smallest.
// Siblings without a handle are skipped, and selected siblings are skipped unless includeSelected
// is set. Nothing is done without a parent.
void Editor_FindSnap(WINDOW* window, i32 x, i32 y, i32* bestDx, i32* bestDy, int includeSelected, int fitChildren)
{
    WINDOW* parent = Window_GetParent(window);
    if (!parent || !bestDx || !bestDy) return;
    Snap_Offer(-x, bestDx);
    Snap_Offer(Window_GetClientWidth(parent) - x, bestDx);
    Snap_Offer(-y, bestDy);
    Snap_Offer(Window_GetClientHeight(parent) - y, bestDy);
    for (WINDOW* s = parent->first; s; s = s->next) {
        if (s == window) continue;
        EditorWindowHandle* h = Editor_GetHandle(s);
        if (!h || (h->selected && !includeSelected)) continue;
        Snap_Offer(s->rect.x - x, bestDx);
        Snap_Offer(s->rect.x + s->rect.width - x, bestDx);
        Snap_Offer(s->rect.y - y, bestDy);
        Snap_Offer(s->rect.y + s->rect.height - y, bestDy);
    }
    i32 right, bottom;
    if (fitChildren && Snap_FitEdges(window, &right, &bottom)) {
        Snap_Offer(right - x, bestDx);
        Snap_Offer(bottom - y, bestDy);
    }
}
