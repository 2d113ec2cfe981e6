// The Breakpoint: grabbing, editing (add and remove), panning, the motion
// models, grid and holds, and drawing.
#include "objects/breakpoint.h"

#include <cmath>

#include "foundation/math_tables.h"
#include "foundation/numeric.h"
#include "objects/object_class.h"
#include "objects/object_helpers.h"
#include "objects/physics.h"
#include "render/bridge/font_metrics.h"
#include "render/gfx.h"
#include "runtime/attribute.h"
#include "script/symbol.h"
#include "windows/input.h"
#include "windows/window.h"

// The prototype that registration fills in: Breakpoint_Register passes the addresses of its fields
// to the attribute adders and registers it with the window class.
BREAKPOINT Breakpoint_Prototype;

namespace {
// CORNER and POINT index Skins and SKIN_COUNT sizes it. The assertion ties that count to the
// length of Skin_BreakpointImages.
enum { CORNER, POINT, SKIN_COUNT };
static_assert(sizeof(Skin_BreakpointImages) / sizeof(Skin_BreakpointImages[0]) == SKIN_COUNT);

// Filled by ObjectSkin_Acquire in Breakpoint_Register and released in Breakpoint_Unregister.
OBJECT_SKIN Skins[SKIN_COUNT];
// Holds the key "color" once Breakpoint_Register has run; MSG_CREATE stores the color array's
// address under it.
cstring<16> ColorProperty;

BITMAP* Skin(int i) { return ObjectSkin_Bitmap(&Skins[i]); }
// The point bitmap's size sets every offset below. Bitmaps are drawn from their top-left corner,
// so half of it centres a point.
i32 Bw() { return Skins[POINT].width; }
i32 Bh() { return Skins[POINT].height; }
// Drawable span: the window less one point bitmap and a 5-pixel margin on each side. For example,
// width 128 with a 16-pixel point gives 102.
i32 AreaW(BREAKPOINT* self) { return self->rect.width - Bw() - 10; }
i32 AreaH(BREAKPOINT* self) { return self->rect.height - Bh() - 10; }

// Value of a per-point parameter for point i, read through Object_ElementParam with the variable's
// element count.
float Param(VARIABLE* v, i32 i) { return Object_ElementParam(Variable_Floats(v), v->symbol.count, u32(i)); }

// Maps a view-space x onto 5..5+AreaW, rounding by adding 0.5 and truncating. With view 0..1, W =
// 102 and vx = 0.5: trunc(51.5) + 5 = 56.
i32 PixelX(BREAKPOINT* self, float vx, const float* view)
{
    return Mac_TruncToI32((vx - view[0]) * (1.0f / (view[2] - view[0])) * float(AreaW(self)) + 0.5f) + 5;
}
// Y grows downward on screen, so the value is flipped. With H = 102 and view 0..1, vy = 0 gives
// 107 and vy = 1 gives 5.
i32 PixelY(BREAKPOINT* self, float vy, const float* view)
{
    i32 H = AreaH(self);
    return H + 5 - Mac_TruncToI32((vy - view[1]) * (1.0f / (view[3] - view[1])) * float(H) + 0.5f);
}

// Number of usable points: the shorter of x and y, capped at BREAKPOINT_MAX. The z count does not
// take part.
i32 Count(BREAKPOINT* self)
{
    u32 n = self->x.symbol.count < self->y.symbol.count ? self->x.symbol.count : self->y.symbol.count;
    return n > u32(BREAKPOINT_MAX) ? BREAKPOINT_MAX : i32(n);
}

// Keeps the window at least 128 by 128 pixels; used on creation, on resize and after attribute
// changes.
void Layout(WINDOWRECT* rect)
{
    if (rect->width < 128) rect->width = 128;
    if (rect->height < 128) rect->height = 128;
}

// Keeps x, y, z and the nbr attribute at one length.
void SetCounts(BREAKPOINT* self, i32 n)
{
    Variable_SetCount(&self->x, n);
    Variable_SetCount(&self->y, n);
    Variable_SetCount(&self->z, n);
    self->nbr = n;
}

// The point nearest a touch among all (any) or the free ones; its squared distance.
i32 Nearest(BREAKPOINT* self, i32 tx, i32 ty, bool freeOnly, i64* distance)
{
    // Returns -1 with a distance of 0 when no point qualifies. The strict comparison keeps the
    // lower index on ties, and squares are taken in i64 so large offsets cannot overflow.
    i32 best = -1;
    i64 bestD = 0;
    i32 n = Count(self);
    for (i32 i = 0; i < n; i++) {
        if (freeOnly && self->pointTouches[i]) continue;
        i64 dx = self->pixels[i][0] - tx, dy = self->pixels[i][1] - ty;
        i64 d = dx * dx + dy * dy;
        if (best < 0 || d < bestD) best = i, bestD = d;
    }
    *distance = bestD;
    return best;
}

// Removes the point nearest the touch when it lies within a squared distance of 500 pixels (about
// 22) and more than one point exists. Otherwise it inserts a point at (vx, vy) while there is
// room. When the list is full, nothing changes.
void Breakpoint_Edit(BREAKPOINT* self, CURSOR* t, float vx, float vy, i32 tx, i32 ty)
{
    float* x = Variable_Floats(&self->x);
    float* y = Variable_Floats(&self->y);
    // Bounded the same way as Count, so k below indexes only valid points.
    i32 n = i32(self->x.symbol.count);
    if (n > BREAKPOINT_MAX) n = BREAKPOINT_MAX;
    if (n > i32(self->y.symbol.count)) n = i32(self->y.symbol.count);
    i64 d = 0;
    i32 k = n > 0 ? Nearest(self, tx, ty, false, &d) : -1;
    if (n > 1 && k >= 0 && d < 500) {
        // Every per-point array is shifted down together from k, so index i keeps naming one point
        // in all of them.
        for (i32 i = k; i < n - 1; i++) {
            x[i] = x[i + 1], y[i] = y[i + 1];
            self->targets[i][0] = self->targets[i + 1][0], self->targets[i][1] = self->targets[i + 1][1];
            self->velocities[i][0] = self->velocities[i + 1][0], self->velocities[i][1] = self->velocities[i + 1][1];
            self->pointTouches[i] = self->pointTouches[i + 1];
            self->pixels[i][0] = self->pixels[i + 1][0], self->pixels[i][1] = self->pixels[i + 1][1];
            self->grabOffsets[i][0] = self->grabOffsets[i + 1][0],
            self->grabOffsets[i][1] = self->grabOffsets[i + 1][1];
        }
        self->pointTouches[n - 1] = nullptr;
        SetCounts(self, n - 1);
        // Keeps touch ownership in step with the shift. With k = 1 of 4 points, a touch on 1
        // becomes BREAKPOINT_NO_POINT, a touch on 3 becomes 2, and a touch on 0 stays.
        for (CURSOR* c = ObjectTouch_Next(self, nullptr); c; c = ObjectTouch_Next(self, c)) {
            u32 owner = Cursor_GetOwnerData(c);
            if (owner >= BREAKPOINT_NO_POINT) continue;
            if (owner == u32(k))
                Cursor_SetOwnerData(c, BREAKPOINT_NO_POINT);
            else if (owner > u32(k))
                Cursor_SetOwnerData(c, owner - 1);
        }
    } else if (n < BREAKPOINT_MAX) {
        // Picks the insertion index p. Without free, points stay sorted by x, so p is the first
        // point right of vx. With x = {0, 0.5, 1} and vx = 0.7, p = 2.
        i32 p;
        if (!self->free) {
            p = n;
            for (i32 i = 0; i < n; i++)
                if (x[i] > vx) {
                    p = i;
                    break;
                }
        } else if (n == 0) {
            p = 0;
        } else if (n == 1) {
            p = vx < x[0] ? 1 : 0;
        } else {
            // In free mode with two or more points, k is the nearest point. dot projects the
            // touch's offset from k onto the step toward a neighbour; a positive result means the
            // touch lies on that neighbour's side.
            auto dot = [&](i32 other) {
                return i64(tx - self->pixels[k][0]) * (self->pixels[other][0] - self->pixels[k][0]) +
                       i64(ty - self->pixels[k][1]) * (self->pixels[other][1] - self->pixels[k][1]);
            };
            // At the last point, a touch not toward the previous point appends after it; otherwise
            // the new point goes before k. Elsewhere, a touch toward the next point goes after k.
            // For example, k at (10,10), next at (50,10) and a touch at (20,12) give 400 > 0, so p
            // = k+1.
            if (k == n - 1)
                p = dot(k - 1) <= 0 ? n : k;
            else
                p = dot(k + 1) > 0 ? k + 1 : k;
        }
        // Shifts from the end down to p, opening slot p. The n < BREAKPOINT_MAX test keeps index n
        // within the cap.
        for (i32 i = n; i > p; i--) {
            x[i] = x[i - 1], y[i] = y[i - 1];
            self->targets[i][0] = self->targets[i - 1][0], self->targets[i][1] = self->targets[i - 1][1];
            self->velocities[i][0] = self->velocities[i - 1][0], self->velocities[i][1] = self->velocities[i - 1][1];
            self->pointTouches[i] = self->pointTouches[i - 1];
            self->pixels[i][0] = self->pixels[i - 1][0], self->pixels[i][1] = self->pixels[i - 1][1];
            self->grabOffsets[i][0] = self->grabOffsets[i - 1][0],
            self->grabOffsets[i][1] = self->grabOffsets[i - 1][1];
        }
        x[p] = vx, y[p] = vy;
        // The pixel positions move with the points, so that a touch that has
        // no point is not handed a removed or shifted point's neighbour
        // before the next tick recomputes them.
        self->pixels[p][0] = PixelX(self, vx, self->view);
        self->pixels[p][1] = PixelY(self, vy, self->view);
        SetCounts(self, n + 1);
        self->targets[p][0] = vx, self->targets[p][1] = vy;
        self->velocities[p][0] = self->velocities[p][1] = 0.0f;
        // Touches on points at or after p move up one. The editing touch t is skipped because it
        // is given p below; after an insert at p = 1, a touch on 1 becomes 2.
        for (CURSOR* c = ObjectTouch_Next(self, nullptr); c; c = ObjectTouch_Next(self, c)) {
            u32 owner = Cursor_GetOwnerData(c);
            if (c != t && owner < BREAKPOINT_NO_POINT && owner >= u32(p)) Cursor_SetOwnerData(c, owner + 1);
        }
        // The editing touch grabs the new point with no offset, so the same press can drag it
        // straight away.
        Cursor_SetOwnerData(t, u32(p));
        self->pointTouches[p] = t;
        self->grabOffsets[p][0] = self->grabOffsets[p][1] = 0;
    } else {
        // A full list with no point close enough leaves the variables unmarked and the window is
        // not redrawn.
        return;
    }
    // Both after a removal and after an insertion, x and y are marked through Variable_SetHeld and
    // the object is redrawn.
    Variable_SetHeld(&self->x, 1, 0);
    Variable_SetHeld(&self->y, 1, 0);
    Object_Invalidate(self);
}
} // namespace

// Sets the class's function table: creation, deletion, message handling, drawing and the per-tick
// update.
BREAKPOINT::BREAKPOINT()
{
    text.Assign("Breakpoint");
    New = Breakpoint_New;
    Delete = Breakpoint_Delete;
    Message = Breakpoint_Message;
    Redraw = Breakpoint_Redraw;
    tickProc = Breakpoint_Tick;
}

WINDOW* Breakpoint_New() { return new BREAKPOINT(); }

void Breakpoint_Delete(WINDOW* window)
{
    if (window) delete window;
}

// tx and ty are the touch relative to the drawable area, less half a point; they are not clamped.
// vx and vy are clamped into the view. With view 0..1, W = H = 100, tx = 25 and ty = 25, the
// result is vx = 0.25 and vy = 0.75.
void Breakpoint_TouchToValue(BREAKPOINT* self, CURSOR* t, float* vx, float* vy, i32* tx, i32* ty)
{
    i32 W = AreaW(self), H = AreaH(self);
    *tx = Cursor_GetX(t) - Window_GetScreenX(self) - Bw() / 2 - 5;
    *ty = Cursor_GetY(t) - Window_GetScreenY(self) - Bh() / 2 - 5;
    const float* v = self->view;
    *vx = v[0] + Mac_ClampF(float(*tx) * Object_Recip(W), 0.0f, 1.0f) * (v[2] - v[0]);
    *vy = v[1] + Mac_ClampF(float(H - *ty) * Object_Recip(H), 0.0f, 1.0f) * (v[3] - v[1]);
}

// Returns 0 when the touch cannot be taken or x, y or edit has no storage. MSG_MOUSEENTER is only
// accepted here.
long Breakpoint_TouchDown(BREAKPOINT* self, CURSOR* t, int message)
{
    if (!ObjectTouch_CanTake(t)) return 0;
    if (!Variable_Floats(&self->x) || !Variable_Floats(&self->y) || !Variable_Floats(&self->edit)) return 0;
    if (message == MSG_MOUSEENTER) return 1;
    // A touch already carrying the object touch tag is being pressed again.
    bool again = Cursor_GetOwnerTag(t) == OBJECT_TOUCH_TAG;
    // A touch that already holds a point keeps it (a double tap's second press
    // on the point it grabbed edits instead).
    u32 held = again ? Cursor_GetOwnerData(t) : BREAKPOINT_NO_POINT;
    // The point this touch held is freed first, so the search below may pick it again. The bounds
    // check comes before indexing.
    if (held < u32(BREAKPOINT_MAX) && self->pointTouches[held] == t) self->pointTouches[held] = nullptr;
    if (self->panTouch == t) self->panTouch = nullptr;
    Cursor_Capture(t, self);
    // The touch starts with no point; the branches below may give it one.
    Cursor_SetOwnerData(t, BREAKPOINT_NO_POINT);
    float vx, vy;
    i32 tx, ty;
    Breakpoint_TouchToValue(self, t, &vx, &vy, &tx, &ty);
    // Edit mode means a double click while editable, or a nonzero edit variable. It adds or
    // removes a point instead of grabbing one.
    if ((message == MSG_LBUTTONDBLCLK && self->editable) || Variable_Floats(&self->edit)[0] != 0.0f) {
        Breakpoint_Edit(self, t, vx, vy, tx, ty);
    } else {
        i64 d = 0;
        // Grabs the nearest free point within a squared distance of 1000 (about 31 pixels). When
        // zoomed and no point is close enough, the touch pans instead, with its position as the
        // anchor. Otherwise it holds nothing.
        i32 k = Nearest(self, tx, ty, true, &d);
        if (k >= 0 && d < 1000) {
            self->pointTouches[k] = t;
            self->grabOffsets[k][0] = self->grabOffsets[k][1] = 0;
            Cursor_SetOwnerData(t, u32(k));
        } else if (self->zoom > 1.0f) {
            self->panTouch = t;
            self->panAnchor[0] = Cursor_GetX(t);
            self->panAnchor[1] = Cursor_GetY(t);
        }
    }
    // The second press of a touch already counted is not counted again.
    if (again) return 1;
    // On the first touch, targets restart at the current values, so the motion models pull from
    // where the points are.
    if (self->touchCount == 0) {
        float* x = Variable_Floats(&self->x);
        float* y = Variable_Floats(&self->y);
        for (i32 i = 0; i < Count(self); i++) self->targets[i][0] = x[i], self->targets[i][1] = y[i];
    }
    // Counted in touchCount; ObjectTouch_Let in Breakpoint_TouchUp undoes this.
    ObjectTouch_Take(self, t, &self->touchCount);
    return 1;
}

// A touch that holds a point or pans keeps doing so and returns 0. A touch holding nothing picks
// up a free point it passes near.
long Breakpoint_TouchMove(BREAKPOINT* self, CURSOR* t)
{
    if (!t || Cursor_GetOwnerTag(t) != OBJECT_TOUCH_TAG) return 0;
    if (Cursor_GetOwnerData(t) < BREAKPOINT_NO_POINT || self->panTouch == t) return 0;
    float vx, vy;
    i32 tx, ty;
    Breakpoint_TouchToValue(self, t, &vx, &vy, &tx, &ty);
    i64 d = 0;
    i32 k = Nearest(self, tx, ty, true, &d);
    if (k >= 0 && d < 1000) {
        Cursor_SetOwnerData(t, u32(k));
        self->pointTouches[k] = t;
    }
    return 1;
}

// MSG_MOUSELEAVE is accepted without releasing anything; only the button-up lets the touch go.
long Breakpoint_TouchUp(BREAKPOINT* self, CURSOR* t, int message)
{
    if (!t || Cursor_GetOwnerTag(t) != OBJECT_TOUCH_TAG) return 0;
    if (message == MSG_MOUSELEAVE) return 1;
    u32 owner = Cursor_GetOwnerData(t);
    if (owner < u32(BREAKPOINT_MAX) && self->pointTouches[owner] == t) self->pointTouches[owner] = nullptr;
    // Also a slot the bookkeeping missed: no slot may keep a touch that is gone.
    for (auto& slot : self->pointTouches)
        if (slot == t) slot = nullptr;
    if (self->panTouch == t) self->panTouch = nullptr;
    ObjectTouch_Let(self, t, &self->touchCount);
    return 1;
}

// Cases that break, and unhandled messages, fall through to Object_Message.
long Breakpoint_Message(WINDOW* window, int message, long a, long b, long c)
{
    BREAKPOINT* self = static_cast<BREAKPOINT*>(window);
    switch (message) {
    // Here a is the parent's name. The handler returns 0 when attaching or defining any variable
    // fails.
    case MSG_CREATE: {
        if (!Object_AttachToParent(self, reinterpret_cast<const string*>(a))) return 0;
        // Two colors: entry 0 for the background, grid and lines, and entry 1 for the first point.
        // Redraw uses the drawColor copies, which MSG_CHANGE_END refreshes.
        self->color[0] = self->drawColor[0] = 0x0D343F;
        self->color[1] = self->drawColor[1] = 0x185A6D;
        self->grid = 0;
        self->grid_steps[0] = self->grid_steps[1] = 1;
        self->physic = 1;
        self->coordinates = self->free = self->editable = 0;
        // Matches the three default points set below.
        self->nbr = 3;
        self->holdRecord[0] = self->holdRecord[1] = 0;
        for (auto& o : self->grabOffsets) o[0] = o[1] = 0;
        self->view[0] = self->view[1] = 0.0f;
        self->view[2] = self->view[3] = 1.0f;
        // Within the attribute's range, so a new file re-saves byte for byte.
        self->zoom = 1.0f;
        self->zoomAnchor = -1;
        self->panTouch = nullptr;
        self->previousZoom = 0.0f;
        // The property keeps the color array's address as a number.
        PropertyList_Set(self, &ColorProperty, u64(uintptr_t(self->color)));
        struct {
            VARIABLE* v;
            const char* name;
            u32 capacity, flags;
            const char* expression;
        } vars[] = {{&self->x, "x", 64, VARIABLE_BUILTIN, nullptr},
                    {&self->y, "y", 64, VARIABLE_BUILTIN, nullptr},
                    {&self->z, "z", 64, VARIABLE_BUILTIN, nullptr},
                    {&self->edit, "edit", 1, 0, "0"},
                    {&self->attraction, "attraction", 64, 0, "1"},
                    {&self->friction, "friction", 64, 0, "1"},
                    {&self->speed, "speed", 64, 0, "1"},
                    {&self->rest, "rest", 63, 0, "0.1"},
                    {&self->light, "light", 64, 0, "0"},
                    {&self->holdX, "holdX", 64, 0, "0"},
                    {&self->holdY, "holdY", 64, 0, "0"}};
        // Every variable is defined before any expression is set. Only x and y lose SYMBOL_FIXED.
        for (auto& v : vars) {
            if (!Object_DefineVariable(self, v.v, v.name, v.capacity, v.flags, 0)) return 0;
            if (v.v == &self->x || v.v == &self->y) v.v->symbol.flags &= ~u32(SYMBOL_FIXED);
        }
        for (auto& v : vars)
            if (v.expression) Variable_SetExpression(v.v, v.expression);
        // Default curve: (0,0), (0.5,1) and (1,0).
        float* x = Variable_Floats(&self->x);
        float* y = Variable_Floats(&self->y);
        if (x && y) {
            x[0] = 0.0f, x[1] = 0.5f, x[2] = 1.0f;
            y[0] = 0.0f, y[1] = 1.0f, y[2] = 0.0f;
        }
        SetCounts(self, 3);
        // Tick reads OBJECT_FROM_OUTSIDE to make targets follow values set from outside.
        self->objectFlags = (self->objectFlags | OBJECT_FROM_OUTSIDE) & ~OBJECT_TOUCHED;
        Layout(&self->rect);
        return Object_NotifyChanged(self, message, a, b, c);
    }
    // Drops every cursor pointer, so no slot refers to a touch after destruction, then passes the
    // message on.
    case MSG_DESTROY:
        self->panTouch = nullptr;
        for (auto& slot : self->pointTouches) slot = nullptr;
        break;
    // Here a is the proposed rectangle, raised to the minimum size.
    case MSG_SIZE: Layout(reinterpret_cast<WINDOWRECT*>(a)); break;
    case MSG_XML_READ: return ObjectClass_ReadXml(self, a, b, c);
    case MSG_XML_WRITE: return ObjectClass_WriteXml(self, a);
    case MSG_MOUSEMOVE: return Breakpoint_TouchMove(self, reinterpret_cast<CURSOR*>(a));
    case MSG_LBUTTONDOWN:
    case MSG_LBUTTONDBLCLK:
    case MSG_LBUTTONTRPLCLK:
    case MSG_MOUSEENTER: return Breakpoint_TouchDown(self, reinterpret_cast<CURSOR*>(a), message);
    case MSG_LBUTTONUP:
    case MSG_MOUSELEAVE: return Breakpoint_TouchUp(self, reinterpret_cast<CURSOR*>(a), message);
    // After attribute changes: the drawing colors follow color, and x, y and z are resized to nbr.
    // Without free, x is raised to a running maximum starting at 0, so x = {0.2, 0.1, 0.6} becomes
    // {0.2, 0.2, 0.6}.
    case MSG_CHANGE_END: {
        self->drawColor[0] = self->color[0];
        self->drawColor[1] = self->color[1];
        for (VARIABLE* v : {&self->x, &self->y, &self->z})
            if (i32(v->symbol.count) != self->nbr) {
                Variable_SetCount(v, self->nbr);
                Variable_SetHeld(v, 1, 0);
            }
        Layout(&self->rect);
        float* x = Variable_Floats(&self->x);
        if (!self->free && self->nbr > 0 && x) {
            float m = 0.0f;
            bool changed = false;
            for (i32 i = 0; i < i32(self->x.symbol.count); i++) {
                if (x[i] < m)
                    x[i] = m, changed = true;
                else
                    m = x[i];
            }
            if (changed) {
                Variable_SetHeld(&self->x, 1, 0);
                Object_Invalidate(self);
            }
        }
        return 1;
    }
    default: break;
    }
    return Object_Message(window, message, a, b, c);
}

// Per-tick update: view zoom and pan, the motion models, grid snapping, holds, and the pixel cache
// that Redraw and Nearest read. It returns early while any parameter lacks storage.
void Breakpoint_Tick(OBJECT* object)
{
    BREAKPOINT* self = static_cast<BREAKPOINT*>(object);
    float* x = Variable_Floats(&self->x);
    float* y = Variable_Floats(&self->y);
    float* z = Variable_Floats(&self->z);
    for (VARIABLE* v : {&self->attraction, &self->friction, &self->speed, &self->rest, &self->holdX, &self->holdY})
        if (!Variable_Floats(v)) return;
    if (!x || !y || !z) return;
    i32 n = Count(self);
    // z is written per point, so n is also limited by z's capacity.
    if (n > i32(self->z.symbol.capacity)) n = i32(self->z.symbol.capacity);
    bool changed = false;
    i32 W = AreaW(self), H = AreaH(self);

    // The zoom anchor falls back to the first held point, else point 0, else -1 when there are no
    // points.
    i32 focus = n > 0 ? 0 : -1;
    for (i32 i = 0; i < n; i++)
        if (self->pointTouches[i]) {
            focus = i;
            break;
        }
    float old[4] = {self->view[0], self->view[1], self->view[2], self->view[3]};
    float* v = self->view;
    // When zoom changes, the view is rescaled around the anchor, keeping the anchor's relative
    // place in it. With view 0..1, anchor x = 0.5 and zoom 2: s = 0.5, r = 0.5, so v[0] = 0.25 and
    // v[2] = 0.75.
    if (self->zoom > 1.0f && (self->zoomAnchor >= 0 || focus >= 0)) {
        if (self->zoom != self->previousZoom) {
            if (self->zoomAnchor < 0 || self->zoomAnchor >= n) self->zoomAnchor = focus;
            i32 a = self->zoomAnchor;
            float s = 1.0f / self->zoom;
            float r = (x[a] - v[0]) / (v[2] - v[0]);
            v[0] = Mac_ClampF(x[a] - r * s, 0.0f, x[a]);
            v[2] = Mac_ClampF(v[0] + s, x[a], 1.0f);
            r = (y[a] - v[1]) / (v[3] - v[1]);
            v[1] = Mac_ClampF(y[a] - r * s, 0.0f, y[a]);
            v[3] = Mac_ClampF(v[1] + s, y[a], 1.0f);
            self->previousZoom = self->zoom;
            changed = true;
        }
        // Panning moves the view by the drag's share of the area. Dragging right moves it toward
        // lower x, and dragging down toward higher y. The clamp keeps the span inside 0..1, and
        // the anchor is reset so each tick applies only new motion.
        if (CURSOR* t = self->panTouch) {
            i32 dx = self->panAnchor[0] - Cursor_GetX(t), dy = Cursor_GetY(t) - self->panAnchor[1];
            float sx = v[2] - v[0];
            v[2] = Mac_ClampF(v[2] + float(dx) * Object_Recip(W) * sx, sx, 1.0f);
            v[0] = v[2] - sx;
            float sy = v[3] - v[1];
            v[3] = Mac_ClampF(v[3] + float(dy) * Object_Recip(H) * sy, sy, 1.0f);
            v[1] = v[3] - sy;
            self->panAnchor[0] = Cursor_GetX(t);
            self->panAnchor[1] = Cursor_GetY(t);
        }
    } else if (v[0] != 0.0f || v[1] != 0.0f || v[2] != 1.0f || v[3] != 1.0f) {
        v[0] = v[1] = 0.0f;
        v[2] = v[3] = 1.0f;
        self->zoomAnchor = -1;
        self->previousZoom = 0.0f;
        changed = true;
    }
    bool viewChanged = old[0] != v[0] || old[1] != v[1] || old[2] != v[2] || old[3] != v[3];

    // Values set from outside become the targets with zero velocity, so no model pulls them back.
    if ((self->objectFlags & OBJECT_FROM_OUTSIDE) && n > 0)
        for (i32 i = 0; i < n; i++) {
            self->targets[i][0] = x[i], self->targets[i][1] = y[i];
            self->velocities[i][0] = self->velocities[i][1] = 0.0f;
        }

    // A grid forces model 0, which copies targets directly.
    i32 model = self->grid ? 0 : self->physic;
    bool xChanged = false, yChanged = false, zChanged = false;
    i32 sx = Window_GetScreenX(self), sy = Window_GetScreenY(self);
    for (i32 i = 0; i < n; i++) {
        float* target = self->targets[i];
        float* velocity = self->velocities[i];
        i32* offset = self->grabOffsets[i];
        // The grab offset takes up the pixel shift of the target between the old and new view, so
        // a held point does not jump under the finger while zooming or panning.
        if (viewChanged) {
            auto pix = [](float t, float lo, float hi, i32 size) {
                return Mac_TruncToI32((t - lo) / (hi - lo) * float(size) + 0.5f);
            };
            offset[0] += pix(target[0], v[0], v[2], W) - pix(target[0], old[0], old[2], W);
            offset[1] += pix(target[1], v[1], v[3], H) - pix(target[1], old[1], old[3], H);
        }
        CURSOR* t = self->pointTouches[i];
        // A held point's target follows the touch, clamped to the area plus its grab offset. z is
        // 1 while held and 0 otherwise.
        if (t) {
            i32 tx = Cursor_GetX(t) - sx - Bw() / 2 - 5, ty = Cursor_GetY(t) - sy - Bh() / 2 - 5;
            float cx = float(tx < 0 ? 0 : tx > W ? W : tx), cy = float(H - ty < 0 ? 0 : H - ty > H ? H : H - ty);
            target[0] = v[0] + Mac_ClampF((cx + float(offset[0])) * Object_Recip(W), 0.0f, 1.0f) * (v[2] - v[0]);
            target[1] = v[1] + Mac_ClampF((cy + float(offset[1])) * Object_Recip(H), 0.0f, 1.0f) * (v[3] - v[1]);
            if (z[i] <= 0.0f) z[i] = 1.0f, zChanged = true;
        } else if (z[i] > 0.0f) {
            z[i] = 0.0f, zChanged = true;
        }
        float value[2] = {x[i], y[i]};
        float attraction = Param(&self->attraction, i), friction = Param(&self->friction, i),
              speed = Param(&self->speed, i);
        // Model 0 copies the target. Model 1 interpolates toward it. Model 2 accelerates only
        // while held and bounces between the neighbours' x. Any other model adds springs to the
        // neighbours when the point is not held.
        switch (model) {
        case 0: value[0] = target[0], value[1] = target[1]; break;
        case 1: Physics_Interpolate(value, target[0], target[1], 1.0f, 1.0f, attraction); break;
        case 2: {
            if (t) Physics_Accelerate(velocity, target[0] - value[0], target[1] - value[1], attraction);
            // With free on the neighbours may lie either way round; the
            // reflection keeps them as given.
            float limits[2] = {i > 0 ? x[i - 1] : 0.0f, i < n - 1 ? x[i + 1] : 1.0f};
            Physics_MoveBounce(value, velocity, 1, limits, nullptr, friction, speed);
            break;
        }
        default: {
            if (t) {
                Physics_Accelerate(velocity, target[0] - value[0], target[1] - value[1], attraction);
            } else {
                float f[2] = {0.0f, 0.0f};
                // Spring force toward point j, zero at rest length r: d - r·d/L. A neighbour 0.3
                // away with r = 0.1 pulls with two-thirds of d. Coincident points push by r toward
                // lower x.
                auto pull = [&](i32 j, float r) {
                    float d[2] = {x[j] - value[0], y[j] - value[1]};
                    float L = std::sqrt(d[0] * d[0] + d[1] * d[1]);
                    if (L == 0.0f) {
                        f[0] -= r;
                    } else {
                        f[0] += d[0] - r * d[0] / L;
                        f[1] += d[1] - r * d[1] / L;
                    }
                };
                if (i < n - 1) pull(i + 1, Mac_ClampF(Param(&self->rest, i), 0.0f, 1.0f));
                if (i > 0) pull(i - 1, Mac_ClampF(Param(&self->rest, i - 1), 0.0f, 1.0f));
                target[0] = value[0] + 0.5f * f[0];
                target[1] = value[1] + 0.5f * f[1];
                Physics_Accelerate(velocity, f[0], f[1], attraction);
            }
            Physics_MoveBounce(value, velocity, 1, nullptr, nullptr, friction, speed);
            break;
        }
        }
        // Values stay in the unit square whatever the model produced.
        float vx = Mac_ClampF(value[0], 0.0f, 1.0f), vy = Mac_ClampF(value[1], 0.0f, 1.0f);
        bool hx = Param(&self->holdX, i) != 0.0f, hy = Param(&self->holdY, i) != 0.0f;
        // A held axis drops its velocity and pins the target to the current value, so no motion
        // builds up while it is held.
        if (hx) {
            velocity[0] = 0.0f;
            target[0] = x[i];
        } else {
            // With s steps the axis has s-1 intervals. With 5 steps, vx = 0.3 gives round(1.2) =
            // 1, which is 0.25; the target snaps too.
            if (self->grid && self->grid_steps[0] >= 2) {
                float k = float(self->grid_steps[0] - 1);
                vx = Math_Round(vx * k) * Object_Recip(self->grid_steps[0] - 1);
                target[0] = vx;
            }
            if (vx != x[i]) {
                // Without free, x is clamped between its neighbours: the next one's value from
                // before this pass, and the previous one's already updated.
                if (!self->free) {
                    if (i < n - 1 && vx > x[i + 1]) vx = x[i + 1];
                    if (i > 0 && vx < x[i - 1]) vx = x[i - 1];
                }
                if (vx != x[i]) x[i] = vx, xChanged = true;
            }
        }
        if (hy) {
            velocity[1] = 0.0f;
            target[1] = y[i];
        } else {
            if (self->grid && self->grid_steps[1] >= 2) {
                float k = float(self->grid_steps[1] - 1);
                vy = Math_Round(vy * k) * Object_Recip(self->grid_steps[1] - 1);
                target[1] = vy;
            }
            if (vy != y[i]) y[i] = vy, yChanged = true;
        }
        // One record bit per hold element, with the index wrapped by the element count and by 32.
        // A flip marks the view changed, so hold lines are redrawn; with one holdX element, every
        // point shares bit 0.
        u32 bx = 1u << (u32(i) % self->holdX.symbol.count % 32), by = 1u << (u32(i) % self->holdY.symbol.count % 32);
        if (((self->holdRecord[0] & bx) != 0) != hx) self->holdRecord[0] ^= bx, changed = true;
        if (((self->holdRecord[1] & by) != 0) != hy) self->holdRecord[1] ^= by, changed = true;
    }
    if (xChanged) Variable_SetHeld(&self->x, 1, 0);
    if (yChanged) Variable_SetHeld(&self->y, 1, 0);
    if (zChanged) Variable_SetHeld(&self->z, 1, 0);

    // Caches pixel positions and light levels; a difference from the cache asks for a redraw. nbr
    // follows n.
    const float* light = Variable_Floats(&self->light);
    for (i32 i = 0; i < n; i++) {
        i32 px = PixelX(self, x[i], v), py = PixelY(self, y[i], v);
        i8 level = i8(Object_LightLevel(Object_ElementParam(light, self->light.symbol.count, u32(i))));
        if (px != self->pixels[i][0] || py != self->pixels[i][1] || level != self->lightLevels[i]) changed = true;
        self->pixels[i][0] = px, self->pixels[i][1] = py, self->lightLevels[i] = level;
    }
    if (changed || viewChanged || self->nbr != n) {
        Object_Invalidate(self);
        self->nbr = n;
    }
}

// Draws the background in color 0, then grid lines, zoom ticks, hold lines, points, coordinate
// labels, connecting lines and the name. It returns 0 early when x or y has no storage.
int Breakpoint_Redraw(WINDOW* window, int w, int h)
{
    BREAKPOINT* self = static_cast<BREAKPOINT*>(window);
    GFX_DRIVER* gfx = &Gfx_Driver;
    gfx->DrawBitmapTiled(0, 0, Skin(CORNER), w, h, COLOR(self->drawColor[0]), 3);
    float* x = Variable_Floats(&self->x);
    float* y = Variable_Floats(&self->y);
    if (!x || !y) return 0;
    i32 n = Count(self);
    i32 W = AreaW(self), H = AreaH(self), bw = Bw(), bh = Bh();
    const float* v = self->view;
    // Grid lines sit at k/(steps-1) inside the view, offset by half a point so they pass through
    // point centres.
    if (self->grid && (self->grid_steps[0] >= 2 || self->grid_steps[1] >= 2)) {
        COLOR G = Gfx_OffsetColor(COLOR(self->drawColor[0]), -60);
        if (self->grid_steps[0] >= 2)
            for (i32 k = 0; k < self->grid_steps[0]; k++) {
                float f = float(k) * Object_Recip(self->grid_steps[0] - 1);
                if (f > v[2]) break;
                if (f < v[0]) continue;
                i32 X = Mac_TruncToI32((f - v[0]) * (1.0f / (v[2] - v[0])) * float(W) + 0.5f) + bw / 2 + 5;
                gfx->DrawLine(X, 5, X, h - 5, G);
            }
        if (self->grid_steps[1] >= 2)
            for (i32 k = 0; k < self->grid_steps[1]; k++) {
                float f = float(k) * Object_Recip(self->grid_steps[1] - 1);
                if (f > v[3]) break;
                if (f < v[1]) continue;
                i32 Y = Mac_TruncToI32((1.0f - (f - v[1]) * (1.0f / (v[3] - v[1]))) * float(H) + 0.5f) + bh / 2 + 5;
                gfx->DrawLine(5, Y, w - 5, Y, G);
            }
    }
    // While zoomed, ticks every 0.1 along the top and left edges show where the view lies.
    if (self->zoom > 1.0f) {
        for (i32 k = 0; k <= 10; k++) {
            float f = float(k) * 0.1f;
            if (f > v[2]) break;
            if (f < v[0]) continue;
            gfx->FillRect(Mac_TruncToI32((f - v[0]) * (1.0f / (v[2] - v[0])) * float(W) + float(bw / 2 + 5) + 0.5f), 5,
                          1, 15, 0x808080);
        }
        for (i32 k = 0; k <= 10; k++) {
            float f = float(k) * 0.1f;
            if (f > v[3]) break;
            if (f < v[1]) continue;
            gfx->FillRect(
                5, Mac_TruncToI32((1.0f - (f - v[1]) * (1.0f / (v[3] - v[1]))) * float(H) + float(bh / 2 + 5) + 0.5f),
                15, 1, 0x808080);
        }
    }
    i32 size = ObjectClass_FontSize(self);
    for (i32 i = 0; i < n; i++) {
        i32 px = self->pixels[i][0], py = self->pixels[i][1];
        // The first point uses color 1 and the others color 0, both at alpha 0x3F. The light level
        // offsets the brightness.
        COLOR B = (COLOR(self->drawColor[i == 0 ? 1 : 0]) & 0xFFFFFF) | 0x3F000000;
        if (Param(&self->holdX, i) != 0.0f) gfx->DrawLine(px + bw / 2, 5, px + bw / 2, h - 5, Gfx_OffsetColor(B, -60));
        if (Param(&self->holdY, i) != 0.0f) gfx->DrawLine(5, py + bh / 2, w - 5, py + bh / 2, Gfx_OffsetColor(B, -60));
        gfx->DrawBitmap(px, py, Skin(POINT), Gfx_OffsetColor(B, 2 * self->lightLevels[i]) | 0x80000000, 0);
        // Coordinates appear only for a held point. They are drawn left of it when it lies within
        // 80 pixels of the right edge.
        if (self->coordinates && self->pointTouches[i]) {
            cstring<64> text;
            text.Format("point %d\nx = %.2f\ny = %.2f", int(i), double(x[i]), double(y[i]));
            ObjectClass_SetLabelText(&self->pointViews[i], text.text);
            if (w - px < 80) {
                ObjectClass_DrawLabel(&self->pointViews[i], px - bw / 2 - 200, py, 200, h - py, size, 96, 4, 0x808080);
            } else {
                ObjectClass_DrawLabel(&self->pointViews[i], px + 3 * (bw / 2), py, w, h - py, size, 64, 4, 0x808080);
            }
        }
        // Each point after the first is joined to the one before it, centre to centre.
        if (i >= 1)
            gfx->DrawLine(self->pixels[i - 1][0] + bw / 2, self->pixels[i - 1][1] + bh / 2, px + bw / 2, py + bh / 2,
                          COLOR(self->drawColor[0]));
    }
    if (self->label) {
        i32 L = ObjectClass_LineHeight(size);
        ObjectClass_SetLabelText(&self->nameView, Object_NameText(self));
        ObjectClass_DrawLabel(&self->nameView, 10, 10, w - 10, L, size, 80, 4, 0x808080);
    }
    return 0;
}

// Releases the skins and the prototype's class. Breakpoint_Register calls this first, so
// registering twice does not acquire twice.
void Breakpoint_Unregister()
{
    ObjectSkin_Release(Skins, SKIN_COUNT);
    ObjectClass_Unregister(&Breakpoint_Prototype);
}

void Breakpoint_Register(ENGINE*)
{
    Breakpoint_Unregister();
    // Without its skins the class stays unregistered.
    if (!ObjectSkin_Acquire(Skin_BreakpointImages, SKIN_COUNT, Skins)) return;
    ColorProperty.Assign("color");
    BREAKPOINT* p = &Breakpoint_Prototype;
    Object_CreateAttributeList(p);
    Object_AddCommonAttributes(p, 1, 1, 0);
    Object_AddIntAttribute(p, "label", &p->label, 0, 1, 1, 0);
    Object_AddIntAttribute(p, "coordinates", &p->coordinates, 0, 1, 1, 0);
    Object_AddIntAttribute(p, "free", &p->free, 0, 1, 1, 0);
    // color and grid_steps take two integers each; zoom ranges from 1 to 50 and nbr from 1 to
    // BREAKPOINT_MAX.
    Object_AddIntAttribute(p, "color", p->color, INT32_MIN, INT32_MAX, 2, 0);
    Object_AddIntAttribute(p, "physic", &p->physic, 0, 3, 1, 0);
    Object_AddIntAttribute(p, "grid", &p->grid, 0, 1, 1, 0);
    Object_AddIntAttribute(p, "grid_steps", p->grid_steps, 0, 33, 2, 0);
    Object_AddFloatAttribute(p, "zoom", &p->zoom, 1, 0, 1.0f, 50.0f);
    Object_AddIntAttribute(p, "editable", &p->editable, 0, 1, 1, 0);
    Object_AddIntAttribute(p, "nbr", &p->nbr, 1, BREAKPOINT_MAX, 1, 0);
    Window_RegisterClass(p, OBJECT_TAG);
}
