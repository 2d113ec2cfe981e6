// The Range: end and drag touches, grid, springs and drawing.
#include "objects/range.h"

#include <cmath>

#include "foundation/math_tables.h"
#include "foundation/numeric.h"
#include "objects/object_class.h"
#include "objects/object_helpers.h"
#include "objects/physics.h"
#include "render/gfx.h"
#include "runtime/attribute.h"
#include "windows/input.h"
#include "windows/window.h"

// The class-wide prototype: Range_Register builds its attribute list from pointers into its fields
// and registers it as the window class.
RANGE Range_Prototype;

namespace {
// Skin indices: SKIN_TOP is the bar bitmap of a horizontal track and SKIN_LEFT that of a vertical
// one, acquired in this order from the first two multi-slider images.
enum { SKIN_TOP, SKIN_LEFT, SKIN_COUNT };
OBJECT_SKIN Skins[SKIN_COUNT];
// One label text buffer shared by every Range, filled and handed on within a single Range_Redraw
// call.
cstring<256> TextBuffer;
// Holds the property name "color" once Range_Register has run; each new Range files the address of
// its color field under it.
cstring<16> ColorProperty;

// The track is the window less a 12-pixel margin at each end along the axis and 4 pixels on each
// side across it. For a horizontal 120 x 20 window: width 96, height 12, length 96.
struct RANGE_TRACK {
    i32 width, height; // the track area w', h'
    i32 length;        // Lt
};

RANGE_TRACK Range_Track(RANGE* self)
{
    i32 W = self->rect.width, H = self->rect.height;
    RANGE_TRACK t;
    t.width = self->horizontal ? W - 24 : W - 8;
    t.height = self->horizontal ? H - 8 : H - 24;
    t.length = self->horizontal ? t.width : t.height;
    return t;
}

// The touch's track value 0..1 (the top of a vertical track is 1).
float Range_TrackValue(RANGE* self, const RANGE_TRACK& track, CURSOR* t)
{
    // The touch is measured from the track's start, 12 pixels inside the window, and clamped to
    // 0..length. Horizontal example: length 96, touch 60 pixels right of the window's left edge
    // gives p = 48 and 0.5. Vertically q is counted from the top, so d = length - q turns it
    // upward.
    float r = Object_Recip(track.length);
    if (self->horizontal) {
        i32 p = Cursor_GetX(t) - Window_GetScreenX(self) - 12;
        p = p < 0 ? 0 : p > track.length ? track.length : p;
        return float(p) * r;
    }
    i32 q = Cursor_GetY(t) - Window_GetScreenY(self) - 12;
    i32 d = track.length - q;
    d = d < 0 ? 0 : d > track.length ? track.length : d;
    return float(d) * r;
}

// Snaps v to the nearest of g evenly spaced marks 0, 1/(g-1), ..., 1; with g = 5, v = 0.3 gives
// round(1.2) = 1 and 0.25. g must be at least 2, which both callers check.
float Range_GridRound(float v, i32 g) { return Math_Round(v * float(g - 1)) / float(g - 1); }
} // namespace

// Names the class and fills the function table the window system calls for each Range.
RANGE::RANGE()
{
    text.Assign("Range");
    New = Range_New;
    Delete = Range_Delete;
    Message = Range_Message;
    Redraw = Range_Redraw;
    tickProc = Range_Tick;
}

WINDOW* Range_New() { return new RANGE(); }

void Range_Delete(WINDOW* window)
{
    if (window) delete window;
}

// Minimum size of 120 along the axis and 20 across it, so the track is at least 96 long and 12
// wide and its length never reaches 0.
static void Range_Layout(RANGE* self, WINDOWRECT* rect)
{
    i32 minW = self->horizontal ? 120 : 20, minH = self->horizontal ? 20 : 120;
    if (rect->width < minW) rect->width = minW;
    if (rect->height < minH) rect->height = minH;
}

// Starts a touch. With drag on, only the first touch becomes the drag touch; later touches are
// still counted but move nothing. With drag off, the touch takes the nearer end that is free, and
// is refused when both ends are held.
static long Range_TouchDown(RANGE* self, CURSOR* t, int message)
{
    if (int r = ObjectTouch_Begin(self, t, message, self->capture); r != OBJECT_TOUCH_GO) return r;
    float* drag = Variable_Floats(&self->drag);
    float* x = Variable_Floats(&self->x);
    if (!drag || !x) return 0;
    // A touch that already drives an end or the drag is not taken a second time.
    if (t == self->lowTouch || t == self->highTouch || t == self->dragTouch) return 1;
    RANGE_TRACK track = Range_Track(self);
    float v = Range_TrackValue(self, track, t);
    if (drag[0] != 0.0f) {
        if (!self->dragTouch) {
            self->dragTouch = t;
            self->dragLast = v;
            // The interval at the drag's start; the tick keeps its width while sliding.
            self->dragStartLow = x[0];
            self->dragStartHigh = x[1];
            self->dragOffset = 0.0f;
        }
    } else {
        if (self->lowTouch && self->highTouch) return 0;
        // The touch's position along the axis in the ends' drawn coordinates.
        i32 pos, lowPos, highPos;
        if (self->horizontal) {
            i32 p = Cursor_GetX(t) - Window_GetScreenX(self) - 12;
            pos = p < 0 ? 0 : p > track.length ? track.length : p;
            lowPos = self->lowX;
            highPos = self->highX;
        } else {
            i32 q = Cursor_GetY(t) - Window_GetScreenY(self) - 12;
            pos = q < 0 ? 0 : q > track.length - 1 ? track.length - 1 : q;
            lowPos = self->lowY;
            highPos = self->highY;
        }
        bool low;
        if (lowPos != highPos) {
            // Squared pixel distances in 64 bits; ties go to the low end. Example: lowX 24, highX
            // 72, touch at 30 gives 36 against 1764, so the low end.
            i64 dl = i64(pos - lowPos) * (pos - lowPos), dh = i64(pos - highPos) * (pos - highPos);
            low = dl <= dh;
        } else {
            // Both ends drawn at one place: the one the touch moves toward is
            // settled by the tick, which swaps crossed ends; take the low end.
            low = true;
        }
        // When the nearer end is already held, the touch takes the other one.
        if (low && self->lowTouch) low = false;
        if (!low && self->highTouch) low = true;
        if (low)
            self->lowTouch = t;
        else
            self->highTouch = t;
    }
    ObjectTouch_Take(self, t, &self->touchCount);
    return 1;
}

// Ends a touch. Only cursors tagged as object touches are handled, and with capture on, leaving
// the window keeps the touch.
static long Range_TouchUp(RANGE* self, CURSOR* t, int message)
{
    if (!t || Cursor_GetOwnerTag(t) != OBJECT_TOUCH_TAG) return 0;
    if (message == MSG_MOUSELEAVE && self->capture) return 1;
    if (t == self->lowTouch) {
        self->lowTouch = nullptr;
        // A released end starts its spring from rest.
        self->lowVelocity[0] = self->lowVelocity[1] = 0.0f;
    } else if (t == self->highTouch) {
        self->highTouch = nullptr;
        self->highVelocity[0] = self->highVelocity[1] = 0.0f;
    } else if (t == self->dragTouch) {
        self->dragTouch = nullptr;
    }
    // Runs also for a touch that drove nothing, so touchCount stays matched with Range_TouchDown.
    ObjectTouch_Let(self, t, &self->touchCount);
    return 1;
}

long Range_Message(WINDOW* window, int message, long a, long b, long c)
{
    RANGE* self = static_cast<RANGE*>(window);
    switch (message) {
    case MSG_CREATE: {
        if (!Object_AttachToParent(self, reinterpret_cast<const string*>(a))) return 0;
        self->color = self->drawColor = 0x185A6D;
        self->capture = 1;
        self->physic = 0;
        self->horizontal = 0;
        self->grid = 0;
        self->grid_steps = 1;
        // Files the address of color under the name in ColorProperty.
        PropertyList_Set(self, &ColorProperty, u64(uintptr_t(&self->color)));
        // x and z hold the low end in element 0 and the high end in 1; tension and friction may
        // give each end its own value; the others are single values. Any failed definition fails
        // the creation.
        if (!Object_DefineVariable(self, &self->x, "x", 2, VARIABLE_BUILTIN, 0) ||
            !Object_DefineVariable(self, &self->z, "z", 2, VARIABLE_BUILTIN, 0) ||
            !Object_DefineVariable(self, &self->tension, "tension", 2, 0, 0) ||
            !Object_DefineVariable(self, &self->friction, "friction", 2, 0, 0) ||
            !Object_DefineVariable(self, &self->min_height, "min_height", 1, 0, 0) ||
            !Object_DefineVariable(self, &self->max_height, "max_height", 1, 0, 0) ||
            !Object_DefineVariable(self, &self->light, "light", 1, 0, 0) ||
            !Object_DefineVariable(self, &self->drag, "drag", 1, 0, 0))
            return 0;
        float* x = Variable_Floats(&self->x);
        x[0] = 0.25f;
        x[1] = 0.75f;
        Variable_SetExpression(&self->tension, "1");
        Variable_SetExpression(&self->friction, "0.9");
        Variable_SetExpression(&self->min_height, "0.25");
        Variable_SetExpression(&self->max_height, "0.75");
        Variable_SetExpression(&self->light, "0");
        Range_Layout(self, &self->rect);
        return Object_NotifyChanged(self, message, a, b, c);
    }
    // Drops the touch pointers so nothing reads a cursor after destruction, then falls through to
    // Object_Message.
    case MSG_DESTROY: self->lowTouch = self->highTouch = self->dragTouch = nullptr; break;
    case MSG_SIZE: Range_Layout(self, reinterpret_cast<WINDOWRECT*>(a)); return 1;
    case MSG_XML_READ: return ObjectClass_ReadXml(self, a, b, c);
    case MSG_XML_WRITE: return ObjectClass_WriteXml(self, a);
    case MSG_CHANGE_END:
        // A change to horizontal also changes which axis needs 120 pixels, so the layout is
        // applied again.
        self->drawColor = COLOR(self->color);
        Range_Layout(self, &self->rect);
        return 1;
    // Nothing to do: the tick reads each held touch's position every frame.
    case MSG_MOUSEMOVE: return 1;
    case MSG_LBUTTONDOWN:
    case MSG_LBUTTONDBLCLK:
    case MSG_MOUSEENTER: return Range_TouchDown(self, reinterpret_cast<CURSOR*>(a), message);
    case MSG_LBUTTONUP:
    case MSG_MOUSELEAVE: return Range_TouchUp(self, reinterpret_cast<CURSOR*>(a), message);
    default: break;
    }
    return Object_Message(window, message, a, b, c);
}

// Once per frame: moves each end from its touch, its spring or the drag, keeps x[0] <= x[1], sets
// z while touched, and works out the drawn pixel positions, repainting only when they or the light
// level changed.
void Range_Tick(OBJECT* object)
{
    RANGE* self = static_cast<RANGE*>(object);
    RANGE_TRACK track = Range_Track(self);
    float* x = Variable_Floats(&self->x);
    float* z = Variable_Floats(&self->z);
    float* drag = Variable_Floats(&self->drag);
    float* minH = Variable_Floats(&self->min_height);
    float* maxH = Variable_Floats(&self->max_height);
    float* tension = Variable_Floats(&self->tension);
    float* friction = Variable_Floats(&self->friction);
    float* light = Variable_Floats(&self->light);
    if (!x || !z || !drag || !minH || !maxH || !tension || !friction || !light) return;

    // Springs run only with physic on and grid off.
    bool physics = self->physic == 1 && self->grid == 0;
    // A value set from outside restarts both springs from rest.
    if (self->objectFlags & OBJECT_FROM_OUTSIDE) {
        self->lowVelocity[0] = self->lowVelocity[1] = 0.0f;
        self->highVelocity[0] = self->highVelocity[1] = 0.0f;
    }
    // g is 0 with the grid off; snapping needs g of at least 2.
    i32 g = self->grid ? self->grid_steps : 0;
    bool sameDrawn = self->horizontal ? self->lowX == self->highX : self->lowY == self->highY;
    bool xChanged = false, zChanged = false;

    if (drag[0] == 0.0f) {
        for (int i = 0; i < 2; i++) {
            CURSOR* t = i == 0 ? self->lowTouch : self->highTouch;
            float* velocity = i == 0 ? self->lowVelocity : self->highVelocity;
            float value = x[i];
            bool held = false;
            if (t && Cursor_GetOwnerTag(t) == OBJECT_TOUCH_TAG) {
                value = Range_TrackValue(self, track, t);
                if (g >= 2) {
                    float k = float(g - 1), u = value * k;
                    // Grid snap leans outward: the low end floors and the high end ceils, so the
                    // interval never shrinks under the finger. In the last cell (low) or first
                    // cell (high), or with both ends drawn at one place, it rounds instead, so the
                    // low end can reach 1 and the high end 0. Example g = 5, touch at 0.6: low
                    // 0.5, high 0.75.
                    if (i == 0)
                        value = (value > float(g - 2) / k || sameDrawn) ? Math_Round(u) / k : std::floor(u) / k;
                    else
                        value = (value < 1.0f / k || sameDrawn) ? Math_Round(u) / k : std::ceil(u) / k;
                }
                held = true;
            } else if (!t && physics) {
                // The low end rests at the smaller of min_height and max_height and the high end
                // at the larger, each clamped to 0..1.
                float lo = minH[0] < maxH[0] ? minH[0] : maxH[0];
                float hi = minH[0] < maxH[0] ? maxH[0] : minH[0];
                float rest = Mac_ClampF(i == 0 ? lo : hi, 0.0f, 1.0f);
                u32 countT = self->tension.symbol.count, countF = self->friction.symbol.count;
                // The high end uses element 1 only when the variable has more than one element;
                // otherwise both ends share element 0.
                float ten = tension[i == 1 && countT > 1 ? 1 : 0];
                float fri = friction[i == 1 && countF > 1 ? 1 : 0];
                float p[2] = {value, value};
                // Pulls toward rest, then moves one step of 5 with bounce at 0..1. Only p[0]
                // matters, since the acceleration on y is 0.
                Physics_Accelerate(velocity, rest - value, 0.0f, ten);
                Physics_MoveBounce(p, velocity, 1, nullptr, nullptr, fri, 5.0f);
                value = Mac_ClampF(p[0], 0.0f, 1.0f);
            }
            // Values and z are written only on change, so the variables are marked only then.
            if (value != x[i]) {
                x[i] = value;
                xChanged = true;
            }
            if ((z[i] > 0.0f) != held) {
                z[i] = held ? 1.0f : 0.0f;
                zChanged = true;
            }
        }
    } else {
        bool held = false;
        CURSOR* t = self->dragTouch;
        if (t && Cursor_GetOwnerTag(t) == OBJECT_TOUCH_TAG) {
            float v = Range_TrackValue(self, track, t);
            // dragOffset sums the touch's movement since the drag began.
            self->dragOffset += v - self->dragLast;
            float width = self->dragStartHigh - self->dragStartLow;
            float lo, hi;
            // The end moving toward an edge is clamped and the other follows at the start width,
            // so the interval stops at 0 or 1 without shrinking. Example: start 0.25..0.75, offset
            // +0.4 gives hi 1.0 and lo 0.5.
            if (self->dragOffset > 0.0f) {
                hi = Mac_ClampF(self->dragStartHigh + self->dragOffset, 0.0f, 1.0f);
                lo = hi - width;
            } else {
                lo = Mac_ClampF(self->dragStartLow + self->dragOffset, 0.0f, 1.0f);
                hi = lo + width;
            }
            if (g >= 2) {
                lo = Range_GridRound(lo, g);
                hi = Range_GridRound(hi, g);
            }
            if (lo != x[0] || hi != x[1]) {
                x[0] = lo;
                x[1] = hi;
                xChanged = true;
            }
            self->dragLast = v;
            held = true;
        }
        // In drag mode both z values go to 1 while the drag touch is held and back to 0 after.
        if ((z[0] > 0.0f && z[1] > 0.0f) != held) {
            z[0] = z[1] = held ? 1.0f : 0.0f;
            zChanged = true;
        }
    }

    // Crossed ends swap values and touches together, so each touch keeps driving the end it holds,
    // now under the other index; the velocities stay with their index.
    if (x[0] > x[1]) {
        float v = x[0];
        x[0] = x[1];
        x[1] = v;
        CURSOR* t = self->lowTouch;
        self->lowTouch = self->highTouch;
        self->highTouch = t;
        xChanged = true;
    }
    if (xChanged) Variable_SetHeld(&self->x, 1, 0);
    if (zChanged) Variable_SetHeld(&self->z, 1, 0);

    i8 level = i8(Object_LightLevel(light[0]));
    // Pixel positions of the ends, rounded. Vertical ones are counted from the top: height 96 and
    // x 0.25, 0.75 give lowY 72 and highY 24.
    i32 lowX = Mac_TruncToI32(x[0] * float(track.width) + 0.5f);
    i32 highX = Mac_TruncToI32(x[1] * float(track.width) + 0.5f);
    i32 lowY = track.height - Mac_TruncToI32(x[0] * float(track.height) + 0.5f);
    i32 highY = track.height - Mac_TruncToI32(x[1] * float(track.height) + 0.5f);
    // Only the axis in use decides whether the ends moved.
    bool moved =
        self->horizontal ? (lowX != self->lowX || highX != self->highX) : (lowY != self->lowY || highY != self->highY);
    bool changed = moved || level != self->lightLevel;
    self->lowX = lowX;
    self->highX = highX;
    self->lowY = lowY;
    self->highY = highY;
    self->lightLevel = level;
    if (changed) Object_Invalidate(self);
}

int Range_Redraw(WINDOW* window, int W, int H)
{
    RANGE* self = static_cast<RANGE*>(window);
    GFX_DRIVER* gfx = &Gfx_Driver;
    bool horizontal = self->horizontal;
    // a is the margin at the track's two ends and b the one beside it, painted with colour 0
    // around the bar.
    i32 a = horizontal ? 4 : 12, b = horizontal ? 12 : 4;
    gfx->FillRect(0, 0, W, a, 0);
    gfx->FillRect(0, a, b, H - 2 * a, 0);
    gfx->FillRect(W - b, a, b, H - 2 * a, 0);
    gfx->FillRect(0, H - a, W, a, 0);
    COLOR base = self->drawColor & 0xFFFFFF;
    // dark is the base colour at a quarter in each channel; lit is brightened by twice the light
    // level.
    COLOR dark = (base >> 2) & 0x3F3F3F;
    COLOR lit = Gfx_OffsetColor(base, 2 * self->lightLevel);
    if (!horizontal) {
        BITMAP* bar = ObjectSkin_Bitmap(&Skins[SKIN_LEFT]);
        i32 yl = self->lowY, yh = self->highY;
        // Three bar pieces, from the top: dark above the high end, lit between the ends, dark
        // below the low end. With the numbers above that is 24, 48 and 24 pixels.
        gfx->DrawBitmapRegion(4, 12, bar, W - 8, yh, dark, 4);
        gfx->DrawBitmapRegion(4, 12 + yh, bar, W - 8, yl - yh, lit, 4);
        gfx->DrawBitmapRegion(4, 12 + yl, bar, W - 8, (H - 24) - yl, dark, 4);
    } else {
        BITMAP* bar = ObjectSkin_Bitmap(&Skins[SKIN_TOP]);
        i32 xl = self->lowX, xh = self->highX;
        gfx->DrawBitmapRegion(12, 4, bar, xl, H - 8, dark, 8);
        gfx->DrawBitmapRegion(12 + xl, 4, bar, xh - xl, H - 8, lit, 8);
        gfx->DrawBitmapRegion(12 + xh, 4, bar, (W - 24) - xh, H - 8, dark, 8);
    }
    i32 g = self->grid_steps;
    // Only the g - 2 inner marks are drawn, so g = 2 draws none. They use the same pixel rounding
    // as the ends, and vertical marks count from the bottom.
    if (self->grid && g >= 3) {
        COLOR line = Gfx_OffsetColor(lit, -60);
        float step = 1.0f / float(g - 1), s = 0.0f;
        for (i32 k = 1; k <= g - 2; k++) {
            s += step;
            if (!horizontal) {
                i32 y = (H - 24) - Mac_TruncToI32(s * float(H - 24) + 0.5f) + 12;
                gfx->DrawLineAlt(6, y, W - 4, y, line);
            } else {
                i32 xg = Mac_TruncToI32(s * float(W - 24) + 0.5f) + 12;
                gfx->DrawLineAlt(xg, 6, xg, H - 4, line);
            }
        }
    }
    if (self->label) {
        i32 size = ObjectClass_FontSize(self);
        i32 L = ObjectClass_LineHeight(size);
        TextBuffer.Assign(Object_NameText(self));
        ObjectClass_SetLabelText(&self->labelView, TextBuffer.text);
        // The label sits near the bottom of the track.
        ObjectClass_DrawLabel(&self->labelView, 8, (H - 2 * a) - L + 8, W - 8, L, size, 0x50, 4, 0x808080);
    }
    return 0;
}

void Range_Unregister()
{
    ObjectSkin_Release(Skins, SKIN_COUNT);
    ObjectClass_Unregister(&Range_Prototype);
}

void Range_Register(ENGINE*)
{
    // Unregistering first lets this run again without holding the skins or the class twice.
    Range_Unregister();
    const SKIN_IMAGE images[SKIN_COUNT] = {Skin_MultiSliderImages[0], Skin_MultiSliderImages[1]};
    // Without its skins the class is not registered at all.
    if (!ObjectSkin_Acquire(images, SKIN_COUNT, Skins)) return;
    ColorProperty.Assign("color");
    RANGE* p = &Range_Prototype;
    Object_CreateAttributeList(p);
    Object_AddCommonAttributes(p, 1, 1, 0);
    Object_AddIntAttribute(p, "grid", &p->grid, 0, 1, 1, 0);
    Object_AddIntAttribute(p, "grid_steps", &p->grid_steps, 0, 33, 1, 0);
    Object_AddIntAttribute(p, "horizontal", &p->horizontal, 0, 1, 1, 0);
    Object_AddIntAttribute(p, "label", &p->label, 0, 1, 1, 0);
    Object_AddIntAttribute(p, "color", &p->color, INT32_MIN, INT32_MAX, 1, 0);
    Object_AddIntAttribute(p, "capture", &p->capture, 0, 1, 1, 0);
    Object_AddIntAttribute(p, "physic", &p->physic, 0, 1, 1, 0);
    Window_RegisterClass(p, OBJECT_TAG);
}
