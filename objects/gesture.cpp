// The Gesture object: the tracker's events as variables, and the pan's
// accelerated trackpad movement of x and y.
#include "objects/gesture.h"

#include <cfloat>
#include <cmath>

#include "foundation/clock.h"
#include "foundation/numeric.h"
#include "objects/object_class.h"
#include "render/gfx.h"
#include "runtime/attribute.h"
#include "windows/window.h"

GESTURE Gesture_Prototype;

namespace {
// One corner image, taken in Gesture_Register and given back in Gesture_Unregister; Gesture_Redraw
// tiles it over the whole panel.
OBJECT_SKIN Corner[1];
// Holds the name "color", set in Gesture_Register; at create it lists the address of the color
// field under that name.
cstring<16> ColorProperty;

void SetHeld(VARIABLE* v) { Variable_SetHeld(v, 1, 0); }

// Marks a variable to be sent in this frame even when its value repeats.
void ForceOutput(VARIABLE* v) { v->symbol.flags |= SYMBOL_HELD; }

// The step along one axis for a movement of d pixels over range R.
float Step(GESTURE* self, i32 d, double R)
{
    // In double and capped: boundaries of +-FLT_MAX give an infinite float range.
    if (R > double(FLT_MAX)) R = double(FLT_MAX);
    // a = min(R/500, 1) is the base step and b = R/3000 the gain on movement beyond 3 pixels. With
    // the default range R = 1, acceleration 0.5 and d = 13: over = 10, s = 10^1.5 · (1/3000) +
    // 0.002 ≈ 0.0125. Any |d| of 3 or less gives just a.
    double a = R / 500.0 < 1.0 ? R / 500.0 : 1.0, b = R / 3000.0;
    double over = std::fabs(double(d)) - 3.0;
    if (over < 0.0) over = 0.0;
    double s = std::pow(over, double(self->acceleration) + 1.0) * b + a;
    return float(s > double(FLT_MAX) ? double(FLT_MAX) : s);
}

// When constrained, moves by s and clamps to the boundaries, which may be given in either order.
// Otherwise, moves by s times Object_Recip(size) and has no limit. Either way the result is
// saturated to ±FLT_MAX before the cast to float.
float MoveAxis(GESTURE* self, float value, float s, int up, float lo, float hi, i32 size)
{
    double next;
    if (self->constrained) {
        next = double(value) + (up ? double(s) : -double(s));
        double mn = lo < hi ? lo : hi, mx = lo < hi ? hi : lo;
        next = next < mn ? mn : (next > mx ? mx : next);
    } else {
        next = double(value) + (up ? 1.0 : -1.0) * double(s) * double(Object_Recip(size));
    }
    if (next > double(FLT_MAX)) next = double(FLT_MAX);
    if (next < -double(FLT_MAX)) next = -double(FLT_MAX);
    return float(next);
}
} // namespace

// Only sets the class name, the callbacks and an empty tracker. The tracker gets its window in
// MSG_CREATE.
GESTURE::GESTURE()
{
    text.Assign("Gesture");
    New = Gesture_New;
    Delete = Gesture_Delete;
    Message = Gesture_Message;
    Redraw = Gesture_Redraw;
    tickProc = Gesture_Tick;
    GestureTracker_Init(&tracker);
}

// Deletes any touch nodes the tracker still holds.
GESTURE::~GESTURE() { GestureTracker_Free(&tracker); }

WINDOW* Gesture_New() { return new GESTURE(); }

void Gesture_Delete(WINDOW* window)
{
    if (window) delete window;
}

// Needs both variables defined. With axis 0, both axes use the larger of the two ranges, so equal
// movements give equal steps. x rises for positive dx and y rises for negative dy. A variable is
// written and marked only when its value actually changes.
void Gesture_PanStep(GESTURE* self, i32 dx, i32 dy)
{
    float* x = Variable_Floats(&self->x);
    float* y = Variable_Floats(&self->y);
    if (!x || !y) return;
    const float* bnd = self->boundaries;
    // The subtraction is done in double because boundaries of -FLT_MAX and FLT_MAX would overflow
    // a float difference.
    double rx = std::fabs(double(bnd[1]) - double(bnd[0])), ry = std::fabs(double(bnd[3]) - double(bnd[2]));
    if (!self->axis) rx = ry = rx > ry ? rx : ry;
    if (dx != 0) {
        float nx = MoveAxis(self, x[0], Step(self, dx, rx), dx > 0, bnd[0], bnd[1], self->rect.width);
        if (nx != x[0]) x[0] = nx, SetHeld(&self->x);
    }
    if (dy != 0) {
        float ny = MoveAxis(self, y[0], Step(self, dy, ry), dy < 0, bnd[2], bnd[3], self->rect.height);
        if (ny != y[0]) y[0] = ny, SetHeld(&self->y);
    }
}

long Gesture_Message(WINDOW* window, int message, long a, long b, long c)
{
    GESTURE* self = static_cast<GESTURE*>(window);
    // Touch, timer and mouse-move messages that the tracker handles stop here. They never reach
    // the switch or Object_Message.
    if (GestureTracker_Message(&self->tracker, message, a)) return 1;
    // Reciprocal sizes turn screen positions into fractions of the panel, for pan and angle.
    float rw = Object_Recip(self->rect.width), rh = Object_Recip(self->rect.height);
    switch (message) {
    case MSG_CREATE: {
        // Creation fails if the object cannot join its parent. The tracker is attached with zero
        // ranges, so its scale keeps the tracker's defaults.
        if (!Object_AttachToParent(self, reinterpret_cast<const string*>(a))) return 0;
        GestureTracker_Attach(&self->tracker, self, 0.0f, 0.0f);
        self->gestureState = 0;
        self->eventTime = 0;
        self->color = self->activeColor = 0x185A6D;
        self->eventFlag = 0;
        PropertyList_Set(self, &ColorProperty, u64(uintptr_t(&self->color)));
        // Sizes: pan holds dx, dy and the relative x, y; angle holds delta and the relative x, y.
        // Only x and y are unlimited.
        if (!Object_DefineVariable(self, &self->pan, "pan", 4, VARIABLE_BUILTIN, 0) ||
            !Object_DefineVariable(self, &self->pinch, "pinch", 1, VARIABLE_BUILTIN, 0) ||
            !Object_DefineVariable(self, &self->angle, "angle", 3, VARIABLE_BUILTIN, 0) ||
            !Object_DefineVariable(self, &self->x, "x", 1, VARIABLE_BUILTIN | VARIABLE_UNLIMITED, 0) ||
            !Object_DefineVariable(self, &self->y, "y", 1, VARIABLE_BUILTIN | VARIABLE_UNLIMITED, 0))
            return 0;
        Variable_Floats(&self->x)[0] = 0.0f;
        Variable_Floats(&self->y)[0] = 0.0f;
        // "1.0 when no pinch is reported", from the start.
        Variable_Floats(&self->pinch)[0] = 1.0f;
        // Attribute defaults: free movement, acceleration 0.5, both axes bounded 0..1, and one
        // shared range.
        self->constrained = 0;
        self->acceleration = 0.5f;
        self->boundaries[0] = 0.0f, self->boundaries[1] = 1.0f, self->boundaries[2] = 0.0f, self->boundaries[3] = 1.0f;
        self->axis = 0;
        return Object_NotifyChanged(self, message, a, b, c);
    }
    case MSG_DESTROY: GestureTracker_Detach(&self->tracker); break;
    // The 32-pixel minimum is applied to the proposed rectangle here. MSG_CHANGE_END applies it to
    // the actual one.
    case MSG_SIZE: {
        WINDOWRECT* r = reinterpret_cast<WINDOWRECT*>(a);
        if (r->width < 32) r->width = 32;
        if (r->height < 32) r->height = 32;
        return 1;
    }
    case MSG_XML_READ: return ObjectClass_ReadXml(self, a, b, c);
    case MSG_XML_WRITE: return ObjectClass_WriteXml(self, a);
    case MSG_CHANGE_END:
        self->activeColor = self->color;
        if (self->rect.width < 32) self->rect.width = 32;
        if (self->rect.height < 32) self->rect.height = 32;
        return 1;
    case MSG_GESTURE_PAN: {
        const GESTURE_PAN* p = reinterpret_cast<const GESTURE_PAN*>(a);
        if (!p) return 1;
        // eventTime 0 means "no event pending", so a clock reading of exactly 0 is stored as 1.
        self->gestureState = 1;
        self->eventTime = Mac_GetMilliseconds();
        if (self->eventTime == 0) self->eventTime = 1;
        // Tells the next Gesture_Tick that an event arrived since the last tick, so the values are
        // not reset to rest.
        self->eventFlag = 1;
        if (float* v = Variable_Floats(&self->pan)) {
            v[0] = float(p->dx), v[1] = float(p->dy);
            v[2] = float(p->x - Window_GetScreenX(self)) * rw;
            v[3] = float(p->y - Window_GetScreenY(self)) * rh;
            SetHeld(&self->pan);
            // Forced output, so a repeated identical step is still sent.
            ForceOutput(&self->pan);
        }
        Gesture_PanStep(self, p->dx, p->dy);
        return 1;
    }
    case MSG_GESTURE_PINCH_BEGIN:
    case MSG_GESTURE_PINCH:
        self->gestureState = 2;
        self->eventFlag = 1;
        // pinchFactor is the distance ratio computed by the tracker's last step.
        if (float* v = Variable_Floats(&self->pinch)) {
            v[0] = self->tracker.pinchFactor;
            SetHeld(&self->pinch);
            ForceOutput(&self->pinch);
        }
        return 1;
    // The pinch end puts the factor back to its resting 1.0 without forcing output.
    case MSG_GESTURE_PINCH_END:
        self->gestureState = 0;
        if (float* v = Variable_Floats(&self->pinch)) v[0] = 1.0f, SetHeld(&self->pinch);
        return 1;
    case MSG_GESTURE_ROTATE_BEGIN:
    case MSG_GESTURE_ROTATE: {
        const GESTURE_ROTATE* r = reinterpret_cast<const GESTURE_ROTATE*>(a);
        self->gestureState = 3;
        self->eventFlag = 1;
        float* v = Variable_Floats(&self->angle);
        if (r && v) {
            v[0] = r->delta;
            v[1] = float(r->x - Window_GetScreenX(self)) * rw;
            v[2] = float(r->y - Window_GetScreenY(self)) * rh;
            SetHeld(&self->angle);
            ForceOutput(&self->angle);
        }
        return 1;
    }
    case MSG_GESTURE_ROTATE_END:
        self->gestureState = 0;
        if (float* v = Variable_Floats(&self->angle)) v[0] = v[1] = v[2] = 0.0f, SetHeld(&self->angle);
        return 1;
    default: break;
    }
    // Unhandled messages, including MSG_DESTROY after detaching, go to the generic object handler.
    return Object_Message(window, message, a, b, c);
}

// Runs each tick. An active gesture that had no event since the previous tick falls back to rest
// (angle step 0, pinch 1, pan dx and dy 0), so a paused hand reports no motion.
void Gesture_Tick(OBJECT* object)
{
    GESTURE* self = static_cast<GESTURE*>(object);
    // The unsigned subtraction stays correct across a clock wrap. After 1001 ms without events the
    // gesture state is dropped.
    if (self->eventTime && Mac_GetMilliseconds() - self->eventTime >= 1001) self->gestureState = 0, self->eventTime = 0;
    if (!self->eventFlag) {
        if (self->gestureState == 3) {
            float* v = Variable_Floats(&self->angle);
            if (v && v[0] != 0.0f) v[0] = 0.0f, SetHeld(&self->angle);
        } else if (self->gestureState == 2) {
            float* v = Variable_Floats(&self->pinch);
            if (v && v[0] != 1.0f) v[0] = 1.0f, SetHeld(&self->pinch);
        } else if (self->gestureState == 1) {
            float* v = Variable_Floats(&self->pan);
            if (v && (v[0] != 0.0f || v[1] != 0.0f)) v[0] = v[1] = 0.0f, SetHeld(&self->pan);
        }
    }
    // Cleared after the check, so each tick looks only at events since the previous one. The panel
    // is repainted on every tick.
    self->eventFlag = 0;
    Object_Invalidate(self);
}

int Gesture_Redraw(WINDOW* window, int w, int h)
{
    GESTURE* self = static_cast<GESTURE*>(window);
    if (Window_IsTransparent(self)) return 1;
    // Tints the tiled corner image with activeColor. That colour only follows color at
    // MSG_CHANGE_END.
    Gfx_Driver.DrawBitmapTiled(0, 0, ObjectSkin_Bitmap(&Corner[0]), w, h, COLOR(self->activeColor), 3);
    return 1;
}

void Gesture_Unregister()
{
    ObjectSkin_Release(Corner, 1);
    ObjectClass_Unregister(&Gesture_Prototype);
}

void Gesture_Register(ENGINE*)
{
    // Unregistering first makes a repeated registration start clean. If the skin cannot be taken,
    // the class stays unregistered.
    Gesture_Unregister();
    if (!ObjectSkin_Acquire(Skin_GestureImages, 1, Corner)) return;
    ColorProperty.Assign("color");
    GESTURE* p = &Gesture_Prototype;
    Object_CreateAttributeList(p);
    Object_AddCommonAttributes(p, 1, 1, 1);
    Object_AddIntAttribute(p, "color", &p->color, INT32_MIN, INT32_MAX, 1, 0);
    Object_AddIntAttribute(p, "constrained", &p->constrained, 0, 1, 1, 0);
    // The 0..1 limit keeps Step's exponent between 1 and 2.
    Object_AddFloatAttribute(p, "acceleration", &p->acceleration, 1, 0, 0.0f, 1.0f);
    // Boundaries may reach ±FLT_MAX, which is why Step and Gesture_PanStep work in double.
    Object_AddFloatAttribute(p, "boundaries", p->boundaries, 4, 0, -FLT_MAX, FLT_MAX);
    Object_AddIntAttribute(p, "axis", &p->axis, 0, 1, 1, 0);
    Window_RegisterClass(p, OBJECT_TAG);
}
