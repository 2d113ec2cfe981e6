// The MultiSlider: direct setting along a sweep, the elastic string, grid,
// per-slider colours and light, and drawing.
#include "objects/multislider.h"

#include <cmath>

#include "foundation/math_tables.h"
#include "foundation/numeric.h"
#include "objects/object_class.h"
#include "objects/object_helpers.h"
#include "objects/physics.h"
#include "render/gfx.h"
#include "runtime/attribute.h"
#include "script/value.h"
#include "windows/input.h"
#include "windows/window.h"

// Runs a bank of up to MULTISLIDER_MAX sliders. The slider values live in the per-element variable
// x, and z marks which sliders a touch is on. Touch messages only register or release cursors.
// Each tick polls those cursors and either draws a line across the sliders from a cursor's
// previous position to its current one, with optional grid snapping, or, when physic is set and
// grid is not, springs the values toward a string that is pinned at both ends and bent by the
// touches. The tick then caches pixel positions and light levels and invalidates only when the
// cache changes, and Redraw paints from that cache. Register loads the skins and fills the shared
// prototype's attribute list, and Unregister releases both.
MULTISLIDER MultiSlider_Prototype;

namespace {
// TOP is the skin bitmap for horizontal bars and LEFT the one for vertical bars; the static_assert
// keeps this enum and the image table the same length.
enum { TOP, LEFT, SKIN_COUNT };
static_assert(sizeof(Skin_MultiSliderImages) / sizeof(Skin_MultiSliderImages[0]) == SKIN_COUNT);

OBJECT_SKIN Skins[SKIN_COUNT];
// Holds the property name "color", assigned in Register; each instance binds it to the address of
// its own color field at creation.
cstring<16> ColorProperty;

BITMAP* Skin(int i) { return ObjectSkin_Bitmap(&Skins[i]); }

// The slider area: its size W x H.
struct AREA {
    i32 w, h;
};
// Horizontal banks keep 12-pixel margins at the left and right ends and 4 at the top and bottom;
// vertical banks swap them, so a 100x200 vertical bank has a 92x176 area.
AREA Area(MULTISLIDER* self)
{
    if (self->horizontal) return {self->rect.width - 24, self->rect.height - 8};
    return {self->rect.width - 8, self->rect.height - 24};
}

i32 ClampI(i32 v, i32 lo, i32 hi) { return v < lo ? lo : (v > hi ? hi : v); }

// A touch position along the bank (p, the pixel across the sliders) and along
// a slider (q, the value in pixels) for the given local point.
void Place(MULTISLIDER* self, AREA a, i32 tx, i32 ty, i32* p, i32* q)
{
    // Along a vertical slider q is measured upward from the bottom margin, so with a.h = 176 a
    // touch at ty = 12 gives q = 176 (full) and one at ty = 188 gives 0.
    if (self->horizontal) {
        *p = ClampI(ty - 4, 0, a.h - 1);
        *q = ClampI(tx - 12, 0, a.w);
    } else {
        *p = ClampI(tx - 4, 0, a.w - 1);
        *q = ClampI(12 + a.h - ty, 0, a.h);
    }
}
} // namespace

// Sets the class name and the handler table that the window system calls for this type.
MULTISLIDER::MULTISLIDER()
{
    text.Assign("MultiSlider");
    New = MultiSlider_New;
    Delete = MultiSlider_Delete;
    Message = MultiSlider_Message;
    Redraw = MultiSlider_Redraw;
    tickProc = MultiSlider_Tick;
}

// Frees the per-slider colour block that MSG_CHANGE_END sized.
MULTISLIDER::~MULTISLIDER() { ElementColors_Free(&colors); }

WINDOW* MultiSlider_New() { return new MULTISLIDER(); }

void MultiSlider_Delete(WINDOW* window)
{
    if (window) delete window;
}

// Enforces a minimum size of 8 pixels per slider (at least 20) across the bank and 120 along it;
// with nbr = 5 the cross size must be at least 40.
void MultiSlider_Layout(MULTISLIDER* self, WINDOWRECT* rect)
{
    i32 across = 8 * self->nbr > 20 ? 8 * self->nbr : 20;
    if (self->horizontal) {
        if (rect->height < across) rect->height = across;
        if (rect->width < 120) rect->width = 120;
    } else {
        if (rect->width < across) rect->width = across;
        if (rect->height < 120) rect->height = 120;
    }
}

float MultiSlider_Snap(const MULTISLIDER* self, float v)
{
    if (!self->grid || self->grid_steps < 2) return v;
    float steps = float(self->grid_steps - 1);
    float g = 1.0f / steps;
    return v < g ? g * Math_Round(v * steps) : g * std::ceil(v * steps);
}

long MultiSlider_Message(WINDOW* window, int message, long a, long b, long c)
{
    MULTISLIDER* self = static_cast<MULTISLIDER*>(window);
    switch (message) {
    case MSG_CREATE: {
        // Creation fails, returning 0, if the object cannot attach to its parent or any of the six
        // variables cannot be defined.
        if (!Object_AttachToParent(self, reinterpret_cast<const string*>(a))) return 0;
        self->capture = 1;
        self->physic = 0;
        self->nbr = 1;
        self->color = self->drawColor = 0x185A6D;
        self->gradient = 1;
        self->horizontal = self->bipolar = self->grid = 0;
        self->grid_steps = 1;
        self->multicolor = 0;
        ElementColors_Free(&self->colors);
        PropertyList_Set(self, &ColorProperty, u64(uintptr_t(&self->color)));
        if (!Object_DefineVariable(self, &self->x, "x", 1, VARIABLE_BUILTIN, 0) ||
            !Object_DefineVariable(self, &self->z, "z", 1, VARIABLE_BUILTIN, 0) ||
            !Object_DefineVariable(self, &self->tension, "tension", 1, 0, 0) ||
            !Object_DefineVariable(self, &self->friction, "friction", 1, 0, 0) ||
            !Object_DefineVariable(self, &self->height, "height", 1, 0, 0) ||
            !Object_DefineVariable(self, &self->light, "light", 1, 0, 0))
            return 0;
        // Only the first slot of x is seeded; MSG_CHANGE_END later sizes every variable to nbr
        // elements.
        Variable_Floats(&self->x)[0] = 0.5f;
        Variable_SetExpression(&self->tension, "0.2");
        Variable_SetExpression(&self->friction, "0.9");
        Variable_SetExpression(&self->height, "0.5");
        Variable_SetExpression(&self->light, "0");
        MultiSlider_Layout(self, &self->rect);
        return Object_NotifyChanged(self, message, a, b, c);
    }
    // Zeroing nbr before the default handling keeps later ticks and redraws from reading any
    // sliders.
    case MSG_DESTROY: self->nbr = 0; break;
    // Adjusts the proposed rectangle in place before the base handler applies it.
    case MSG_SIZE: MultiSlider_Layout(self, reinterpret_cast<WINDOWRECT*>(a)); break;
    // Runs after attributes change. It resizes every per-slider variable to the new count and
    // refreshes the drawing colour. It returns without calling the base handler.
    case MSG_CHANGE_END: {
        self->drawColor = self->color;
        for (VARIABLE* v : {&self->x, &self->z, &self->tension, &self->friction, &self->height, &self->light})
            Variable_SetSize(v, self->nbr, 1);
        // The budget block is sized here and given back in the destructor as well.
        if (self->multicolor)
            ElementColors_Resize(&self->colors, self->engine, u32(self->nbr));
        else
            ElementColors_Free(&self->colors);
        MultiSlider_Layout(self, &self->rect);
        return 1;
    }
    case MSG_XML_READ: return ObjectClass_ReadXml(self, a, b, c);
    case MSG_XML_WRITE: return ObjectClass_WriteXml(self, a);
    // Moves need no handling here because the tick polls the current position of every registered
    // cursor.
    case MSG_MOUSEMOVE: return 1;
    case MSG_LBUTTONDOWN:
    case MSG_LBUTTONDBLCLK:
    case MSG_MOUSEENTER: {
        CURSOR* t = reinterpret_cast<CURSOR*>(a);
        if (int r = ObjectTouch_Begin(self, t, message, self->capture); r != OBJECT_TOUCH_GO) return r;
        if (Cursor_GetOwnerTag(t) == OBJECT_TOUCH_TAG) return 1; // already counted
        ObjectTouch_Take(self, t, &self->touchCount);
        return 1;
    }
    case MSG_LBUTTONUP:
    case MSG_MOUSELEAVE: {
        CURSOR* t = reinterpret_cast<CURSOR*>(a);
        // A release that ObjectTouch_End does not pass on leaves the touch count unchanged.
        if (int r = ObjectTouch_End(t, message, self->capture); r != OBJECT_TOUCH_GO) return r;
        ObjectTouch_Let(self, t, &self->touchCount);
        return 1;
    }
    default: break;
    }
    return Object_Message(window, message, a, b, c);
}

void MultiSlider_Tick(OBJECT* object)
{
    MULTISLIDER* self = static_cast<MULTISLIDER*>(object);
    float* x = Variable_Floats(&self->x);
    float* z = Variable_Floats(&self->z);
    float* tension = Variable_Floats(&self->tension);
    float* friction = Variable_Floats(&self->friction);
    float* height = Variable_Floats(&self->height);
    // light is not needed for the value update, so it is fetched after the slider loops.
    if (!x || !z || !tension || !friction || !height) return;
    i32 n = self->nbr < MULTISLIDER_MAX ? self->nbr : MULTISLIDER_MAX;
    Variable_SetCount(&self->z, n);
    Variable_SetCount(&self->x, n);
    // Never past the value slots (a refused resize keeps the old ones).
    if (n > i32(self->x.symbol.count)) n = i32(self->x.symbol.count);
    if (n > i32(self->z.symbol.count)) n = i32(self->z.symbol.count);
    if (n <= 0) return;
    // A value set from outside zeroes the spring velocities, so leftover momentum does not carry
    // the slider away from that value.
    if (self->objectFlags & OBJECT_FROM_OUTSIDE)
        for (i32 k = 0; k < n; k++) self->velocities[k] = 0.0f;

    AREA a = Area(self);
    i32 across = self->horizontal ? a.h : a.w, along = self->horizontal ? a.w : a.h;
    float recipAlong = Object_Recip(along);
    float newZ[MULTISLIDER_MAX] = {};
    bool xChanged = false;
    i32 sx = Window_GetScreenX(self), sy = Window_GetScreenY(self);

    // Grid mode always takes the direct path, so snapped values are never moved by the spring.
    if (self->physic && !self->grid) {
        i32 counts[MULTISLIDER_MAX] = {};
        float sums[MULTISLIDER_MAX] = {};
        i32 touches = 0;
        for (CURSOR* t = ObjectTouch_Next(self, nullptr); t; t = ObjectTouch_Next(self, t)) {
            i32 p, q;
            Place(self, a, Cursor_GetX(t) - sx, Cursor_GetY(t) - sy, &p, &q);
            // The touched slider is p scaled to the slider count; with across = 80 and n = 5, p =
            // 37 gives 185 / 80 = slider 2.
            i32 k = across > 0 ? ClampI(i32(i64(p) * n / across), 0, n - 1) : 0;
            counts[k]++;
            sums[k] += float(q) * recipAlong;
            newZ[k] = 1.0f;
            touches++;
        }
        // Untouched end sliders are pinned to height[0], so both ends always have a target and
        // every slider between gets one by interpolation.
        if (!counts[0]) counts[0] = 1, sums[0] = height[0];
        if (!counts[n - 1]) counts[n - 1] = 1, sums[n - 1] = height[0];
        float targets[MULTISLIDER_MAX];
        // Fills gaps linearly between consecutive known targets. With n = 5, height 0.5 and a
        // touch at 1.0 on slider 2, the targets become 0.5, 0.75, 1.0, 0.75, 0.5.
        i32 prev = -1;
        for (i32 k = 0; k < n; k++) {
            if (!counts[k]) continue;
            float ak = sums[k] * Object_Recip(counts[k]);
            targets[k] = ak;
            if (prev >= 0) {
                float ap = targets[prev], step = (ak - ap) * Object_Recip(k - prev);
                for (i32 j = prev + 1; j < k; j++) targets[j] = targets[j - 1] + step;
            }
            prev = k;
        }
        // While any touch is down, fixed stiff constants replace the user's tension and friction.
        float attraction = touches ? 0.9f : tension[0];
        float fr = touches ? 0.98f : friction[0];
        for (i32 k = 0; k < n; k++) {
            float v = Physics_Spring(&self->velocities[k], targets[k], x[k], fr, attraction);
            if (v != x[k]) {
                x[k] = v;
                xChanged = true;
            }
        }
    } else {
        for (CURSOR* t = ObjectTouch_Next(self, nullptr); t; t = ObjectTouch_Next(self, t)) {
            if (across <= 0) break;
            i32 p, q, pp, qp;
            Place(self, a, Cursor_GetX(t) - sx, Cursor_GetY(t) - sy, &p, &q);
            Place(self, a, t->prevX - sx, t->prevY - sy, &pp, &qp);
            // kc is the slider under the current position and kp the slider under the previous
            // one, both found by the same scaling as in the physics path.
            i32 kc = ClampI(i32(i64(p) * n / across), 0, n - 1), kp = ClampI(i32(i64(pp) * n / across), 0, n - 1);
            newZ[kc] = 1.0f;
            // The current position starts the line when both lie on one slider,
            // so that a touch that stops there leaves its own value.
            bool currentFirst = kc <= kp;
            i32 k0 = currentFirst ? kc : kp, k1 = currentFirst ? kp : kc;
            i32 p0 = currentFirst ? p : pp, q0 = currentFirst ? q : qp;
            i32 p1 = currentFirst ? pp : p, q1 = currentFirst ? qp : q;
            // The line slope is kept in 16.16 fixed point, and dp is forced to be nonzero to avoid
            // dividing by zero.
            i64 dp = pp == p ? 1 : i64(p1 - p0);
            if (dp == 0) dp = 1;
            i64 slope = (i64(q1 - q0) * 65536) / dp;
            float v = MultiSlider_Snap(self, float(q0) * recipAlong);
            if (v != x[k0]) x[k0] = v, xChanged = true;
            // Each later slider takes the line's value at its leading edge, across * k / n. With
            // across = 80, n = 4 and a line from (10, 20) to (70, 80), sliders 1 to 3 get q = 30,
            // 50 and 70.
            for (i32 k = k0 + 1; k <= k1; k++) {
                i64 qk = q0 + (((i64(across) * k / n - p0) * slope) >> 16);
                v = MultiSlider_Snap(self, Mac_ClampF(float(qk) * recipAlong, 0.0f, 1.0f));
                if (v != x[k]) x[k] = v, xChanged = true;
            }
        }
    }

    // newZ is 1 only for sliders a cursor was found on in this tick, so z drops to 0 as soon as a
    // touch leaves.
    bool zChanged = false;
    for (i32 k = 0; k < n; k++)
        if (z[k] != newZ[k]) zChanged = true;
    if (zChanged) {
        Variable_SetHeld(&self->z, 1, 0);
        for (i32 k = 0; k < n; k++) z[k] = newZ[k];
    }
    if (xChanged) Variable_SetHeld(&self->x, 1, 0);

    const float* light = Variable_Floats(&self->light);
    bool changed = false;
    for (i32 k = 0; k < n; k++) {
        // The vertical pixel is counted from the top of the area, which is why it is a.h minus the
        // scaled value.
        i32 xp = Mac_TruncToI32(x[k] * float(a.w) + 0.5f);
        i32 yp = a.h - Mac_TruncToI32(x[k] * float(a.h) + 0.5f);
        i8 level = i8(Object_LightLevel(Object_ElementParam(light, self->light.symbol.count, u32(k))));
        if (xp != self->xPixels[k] || yp != self->yPixels[k] || level != self->lightLevels[k]) {
            self->xPixels[k] = xp, self->yPixels[k] = yp, self->lightLevels[k] = level;
            changed = true;
        }
    }
    // Invalidating only on a pixel or light change avoids a redraw on every tick while the sliders
    // are at rest.
    if (changed) Object_Invalidate(self);
}

int MultiSlider_Redraw(WINDOW* window, int w, int h)
{
    MULTISLIDER* self = static_cast<MULTISLIDER*>(window);
    GFX_DRIVER* gfx = &Gfx_Driver;
    AREA a = Area(self);
    i32 n = self->nbr < MULTISLIDER_MAX ? self->nbr : MULTISLIDER_MAX;
    // Redraw uses capacity rather than count, so it still paints whatever value slots exist.
    if (n > i32(self->x.symbol.capacity)) n = i32(self->x.symbol.capacity);
    if (!self->x.values || n <= 0) return 0;

    // Fills the margin strips around the slider area with colour 0.
    if (self->horizontal) {
        gfx->FillRect(0, 0, w, 4, 0);
        gfx->FillRect(0, 4, 12, h - 8, 0);
        gfx->FillRect(w - 12, 4, 12, h - 8, 0);
        gfx->FillRect(0, h - 4, w, 4, 0);
    } else {
        gfx->FillRect(0, 0, w, 12, 0);
        gfx->FillRect(0, 12, 4, h - 24, 0);
        gfx->FillRect(w - 4, 12, 4, h - 24, 0);
        gfx->FillRect(0, h - 12, w, 12, 0);
    }

    i32 R = (self->drawColor >> 16) & 0xFF, G = (self->drawColor >> 8) & 0xFF, B = self->drawColor & 0xFF;
    i32 step = 0;
    // The gradient starts the first slider darker by (n / 2) * (75 / n), floored at 0, and
    // brightens each later slider by 75 / n, capped at 255. For n = 4 the step is 18 and the first
    // slider starts 36 darker.
    if (self->gradient) {
        step = 75 / n;
        i32 down = (n / 2) * step;
        R = R > down ? R - down : 0;
        G = G > down ? G - down : 0;
        B = B > down ? B - down : 0;
    }
    for (i32 k = 0; k < n; k++) {
        i32 r = R, g = G, b = B;
        // A per-slider colour replaces the base colour, but the gradient still advances R, G and B
        // for the sliders after it.
        if (self->multicolor && self->colors.count > 0) {
            COLOR c = ElementColors_Get(&self->colors, u32(k), 0);
            r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
        }
        COLOR lit = Gfx_OffsetColor(COLOR((r << 16) | (g << 8) | b), 2 * self->lightLevels[k]);
        // The unfilled part of a slider uses a quarter of each channel.
        COLOR dim = COLOR(((r / 4) << 16) | ((g / 4) << 8) | (b / 4));
        // (offset, length, colour) parts along the slider.
        struct PART {
            i32 from, to;
            COLOR color;
        } parts[3];
        i32 count = 0;
        if (self->horizontal) {
            i32 X = self->xPixels[k], M = a.w / 2;
            // Unipolar bars are lit from zero up to the value; bipolar bars are lit only between
            // the midpoint and the value, on whichever side it lies.
            if (!self->bipolar) {
                parts[count++] = {0, X, lit};
                parts[count++] = {X, a.w, dim};
            } else if (X < M) {
                parts[count++] = {0, X, dim};
                parts[count++] = {X, M, lit};
                parts[count++] = {M, a.w, dim};
            } else {
                parts[count++] = {0, M, dim};
                parts[count++] = {M, X, lit};
                parts[count++] = {X, a.w, dim};
            }
            // Integer division shares out the remainder so the bands tile with no gaps; with a.h =
            // 30 and n = 4 the bands start at 4, 11, 19 and 26 and end at 34.
            i32 y0 = 4 + (a.h * k) / n, y1 = 4 + (a.h * (k + 1)) / n;
            for (i32 i = 0; i < count; i++)
                gfx->DrawBitmapRegion(12 + parts[i].from, y0, Skin(TOP), parts[i].to - parts[i].from, y1 - y0,
                                      parts[i].color, 8);
        } else {
            // Y is measured from the top, so the dim part sits above the value and the lit part
            // below it.
            i32 Y = self->yPixels[k], M = a.h / 2;
            if (!self->bipolar) {
                parts[count++] = {0, Y, dim};
                parts[count++] = {Y, a.h, lit};
            } else if (Y < M) {
                parts[count++] = {0, Y, dim};
                parts[count++] = {Y, M, lit};
                parts[count++] = {M, a.h, dim};
            } else {
                parts[count++] = {0, M, dim};
                parts[count++] = {M, Y, lit};
                parts[count++] = {Y, a.h, dim};
            }
            i32 x0 = 4 + (a.w * k) / n, x1 = 4 + (a.w * (k + 1)) / n;
            for (i32 i = 0; i < count; i++)
                gfx->DrawBitmapRegion(x0, 12 + parts[i].from, Skin(LEFT), x1 - x0, parts[i].to - parts[i].from,
                                      parts[i].color, 4);
        }
        if (self->gradient) {
            R = R + step < 255 ? R + step : 255;
            G = G + step < 255 ? G + step : 255;
            B = B + step < 255 ? B + step : 255;
        }
    }

    // Draws the grid_steps - 2 interior step lines, skipping both ends; with grid_steps = 5 they
    // fall at 0.25, 0.5 and 0.75.
    if (self->grid && self->grid_steps >= 3) {
        COLOR gridColor = Gfx_OffsetColor(COLOR(self->drawColor), -60);
        float recip = Object_Recip(self->grid_steps - 1), f = 0.0f;
        for (i32 j = 1; j <= self->grid_steps - 2; j++) {
            f += recip;
            if (self->horizontal) {
                i32 X = 12 + Mac_TruncToI32(f * float(a.w) + 0.5f);
                gfx->DrawLine(X, 6, X, h - 4, gridColor);
            } else {
                i32 Y = 12 + a.h - Mac_TruncToI32(f * float(a.h) + 0.5f);
                gfx->DrawLine(6, Y, w - 4, Y, gridColor);
            }
        }
    }

    // Draws the object's name in grey near the bottom of the area.
    if (self->label) {
        i32 size = ObjectClass_FontSize(self);
        i32 L = ObjectClass_LineHeight(size);
        ObjectClass_SetLabelText(&self->nameView, Object_NameText(self));
        ObjectClass_DrawLabel(&self->nameView, 8, a.h - L + 8, w - 8, L, size, 80, 4, 0x808080);
    }
    return 0;
}

int MultiSlider_ColorsAccessor(OBJECT* object, SCRIPT_VALUE* values, i32* count, int get)
{
    MULTISLIDER* self = static_cast<MULTISLIDER*>(object);
    // Both get and set fail, returning 0, unless multicolor is on and the colour block exists; a
    // get also fails while the block holds no colours.
    if (!count || *count <= 0 || !self->multicolor || !self->colors.colors) return 0;
    if (get && self->colors.count == 0) return 0;
    int ok = ElementColors_Access(&self->colors, values, count, get);
    // A successful set repaints, because Redraw reads the colours directly.
    if (ok && !get) Object_Invalidate(self);
    return ok;
}

void MultiSlider_Unregister()
{
    ObjectSkin_Release(Skins, SKIN_COUNT);
    ObjectClass_Unregister(&MultiSlider_Prototype);
}

void MultiSlider_Register(ENGINE*)
{
    // Unregistering first releases any skins and attributes from an earlier registration. If the
    // skins cannot be acquired, the class stays unregistered.
    MultiSlider_Unregister();
    if (!ObjectSkin_Acquire(Skin_MultiSliderImages, SKIN_COUNT, Skins)) return;
    ColorProperty.Assign("color");
    MULTISLIDER* p = &MultiSlider_Prototype;
    Object_CreateAttributeList(p);
    Object_AddCommonAttributes(p, 1, 1, 0);
    Object_AddIntAttribute(p, "grid", &p->grid, 0, 1, 1, 0);
    // grid_steps may reach 33, but snapping needs at least 2 and grid lines need at least 3.
    Object_AddIntAttribute(p, "grid_steps", &p->grid_steps, 0, 33, 1, 0);
    Object_AddIntAttribute(p, "horizontal", &p->horizontal, 0, 1, 1, 0);
    Object_AddIntAttribute(p, "label", &p->label, 0, 1, 1, 0);
    Object_AddIntAttribute(p, "nbr", &p->nbr, 1, MULTISLIDER_MAX, 1, 0);
    Object_AddIntAttribute(p, "color", &p->color, INT32_MIN, INT32_MAX, 1, 0);
    Object_AddIntAttribute(p, "capture", &p->capture, 0, 1, 1, 0);
    Object_AddIntAttribute(p, "physic", &p->physic, 0, 1, 1, 0);
    Object_AddIntAttribute(p, "bipolar", &p->bipolar, 0, 1, 1, 0);
    Object_AddIntAttribute(p, "gradient", &p->gradient, 0, 1, 1, 0);
    Object_AddIntAttribute(p, "multicolor", &p->multicolor, 0, 1, 1, 0);
    Object_AddAccessorAttribute(p, "colors", MultiSlider_ColorsAccessor, 1);
    Window_RegisterClass(p, OBJECT_TAG);
}
