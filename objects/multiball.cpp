// The Multiball: ball choice for new touches, per-ball physics and envelopes,
// zoomed window, grid and drawing.
#include "objects/multiball.h"

#include <cstring>

#include "foundation/clock.h"
#include "foundation/math_tables.h"
#include "foundation/numeric.h"
#include "objects/object_class.h"
#include "objects/object_helpers.h"
#include "render/gfx.h"
#include "render/resources/resource_manager.h"
#include "runtime/attribute.h"
#include "script/value.h"
#include "windows/input.h"
#include "windows/window.h"

// Prototype for all Multiballs: Multiball_Register builds its attributes and registers it, and the
// constructor wires the handlers.
MULTIBALL Multiball_Prototype;

namespace {
// Skin indices. The static_assert ties their count to Skin_MultiballImages, so a mismatch fails to
// compile.
enum {
    BUTTON,
    CORNER,
    ARROW_UPLEFT,
    ARROW_UP,
    ARROW_UPRIGHT,
    ARROW_LEFT,
    ARROW_RIGHT,
    ARROW_DOWNLEFT,
    ARROW_DOWN,
    ARROW_DOWNRIGHT,
    SKIN_COUNT
};
static_assert(sizeof(Skin_MultiballImages) / sizeof(Skin_MultiballImages[0]) == SKIN_COUNT);

// Acquired in Multiball_Register and released in Multiball_Unregister, shared by every instance.
// The BUTTON skin's size sets the ball size and the inner area's margins.
OBJECT_SKIN Skins[SKIN_COUNT];
cstring<16> ColorProperty;

// Per-index ball colours, used when multicolor is off and as the fallback passed to
// ElementColors_Get.
const COLOR DefaultColors[MULTIBALL_MAX] = {0x7F7F7F, 0x39657F, 0x167F7F, 0x007011, 0x717F28,
                                            0x7F2203, 0x7F0016, 0x790061, 0x7F4755, 0x3A3B3B};

BITMAP* Skin(int i) { return ObjectSkin_Bitmap(&Skins[i]); }
i32 BtnW() { return Skins[BUTTON].width; }
i32 BtnH() { return Skins[BUTTON].height; }

// The inner area the balls move in.
struct AREA {
    i32 w, h;
};
// The rect minus one button size and a 2 pixel border on each side. A 200 by 150 object with a 20
// by 20 button gives 176 by 126.
AREA Multiball_Area(MULTIBALL* self) { return {self->rect.width - BtnW() - 4, self->rect.height - BtnH() - 4}; }

// A touch's position in the inner area, in pixels with y upward.
void Multiball_AreaPos(MULTIBALL* self, CURSOR* t, float* p)
{
    AREA a = Multiball_Area(self);
    i32 tx = Cursor_GetX(t) - Window_GetScreenX(self), ty = Cursor_GetY(t) - Window_GetScreenY(self);
    // x is offset by half a button plus the border, so a ball centre maps to area x 0. y is
    // flipped: with a 20 pixel button and area height 126, window y 12 gives 126 and window y 138
    // gives 0.
    p[0] = float(tx - BtnW() / 2 - 2);
    p[1] = float(BtnH() / 2 + 2 + a.h - ty);
}

// A touch's position in the unit square, through the zoomed window.
void Multiball_UnitPos(MULTIBALL* self, CURSOR* t, float* u)
{
    AREA a = Multiball_Area(self);
    float p[2];
    Multiball_AreaPos(self, t, p);
    // The area fraction is clamped to 0..1 and then mapped into the view window. With view
    // 0.25..0.75, fraction 0.5 gives 0.5 and fraction 0.2 gives 0.35.
    u[0] = self->viewLo[0] + (self->viewHi[0] - self->viewLo[0]) * Mac_ClampF(p[0] * Object_Recip(a.w), 0.0f, 1.0f);
    u[1] = self->viewLo[1] + (self->viewHi[1] - self->viewLo[1]) * Mac_ClampF(p[1] * Object_Recip(a.h), 0.0f, 1.0f);
}

// Per-ball value of a parameter variable, read through Object_ElementParam with the variable's
// value count.
float Param(VARIABLE* v, i32 i) { return Object_ElementParam(Variable_Floats(v), v->symbol.count, u32(i)); }

// Bundles the time, the ball's attack, decay, sustain, release and hold, and a level, in the field
// order of ENVELOPE_PARAMS.
ENVELOPE_PARAMS Multiball_EnvParams(MULTIBALL* self, i32 i, float now, float level)
{
    return {now,
            Param(&self->attack, i),
            Param(&self->decay, i),
            Param(&self->sustain, i),
            Param(&self->release, i),
            Param(&self->hold, i),
            level};
}

// The balls that exist: nbr, never past the value slots of x, y and z.
i32 Multiball_Balls(MULTIBALL* self)
{
    // The smallest of nbr, MULTIBALL_MAX and the capacities of x, y and z. nbr 5 with an x
    // capacity of 3 gives 3.
    i32 n = self->nbr < MULTIBALL_MAX ? self->nbr : MULTIBALL_MAX;
    for (VARIABLE* v : {&self->x, &self->y, &self->z})
        if (n > i32(v->symbol.capacity)) n = i32(v->symbol.capacity);
    return n;
}

// Bit i of ballEnable. MSG_CREATE sets every bit; ball_enable writes them.
bool Enabled(MULTIBALL* self, i32 i) { return (self->ballEnable >> i) & 1; }

// The ball a tagged touch holds, or -1 when its owner value names no ball.
i32 Multiball_BallOf(MULTIBALL* self, CURSOR* t)
{
    // Owner data must lie below both nbr and MULTIBALL_MAX. After nbr shrinks from 4 to 2, a touch
    // still on ball 3 reads -1.
    u32 b = Cursor_GetOwnerData(t);
    return b < u32(self->nbr) && b < u32(MULTIBALL_MAX) ? i32(b) : -1;
}

// A touch that loses its ball to another one: untagged and uncounted, both
// on the object and on its ball, so that the touched flag clears once the
// remaining touches lift.
void Multiball_DropTouch(MULTIBALL* self, CURSOR* t)
{
    // Acts only on tagged touches. The per-ball count never goes below 0, and control is cleared
    // only if this touch held it.
    if (!t || Cursor_GetOwnerTag(t) != OBJECT_TOUCH_TAG) return;
    u32 b = Cursor_GetOwnerData(t);
    if (b < u32(MULTIBALL_MAX)) {
        if (self->ballTouches[b] > 0) self->ballTouches[b]--;
        if (self->control[b] == t) self->control[b] = nullptr;
    }
    ObjectTouch_Drop(self, t, &self->touchCount);
    Cursor_SetOwnerData(t, 0);
}

// Gives the ball to t, taking it from the touch that held it.
void Multiball_TakeOver(MULTIBALL* self, i32 b, CURSOR* t)
{
    CURSOR* holder = self->control[b];
    // The previous holder is dropped only when it is another touch, so taking over a ball t
    // already holds changes nothing.
    if (holder && holder != t) Multiball_DropTouch(self, holder);
    self->control[b] = t;
}

void Multiball_Trigger(MULTIBALL* self, i32 b, float* z)
{
    // The parameters capture z before the nudge below. The nudge lifts an exact 0 so that the
    // ephemere snap test and the drawn size both treat the ball as sounding from now on.
    ENVELOPE_PARAMS p = Multiball_EnvParams(self, b, Mac_GetSeconds(), z[b]);
    if (z[b] == 0.0f) z[b] = 0.00001f;
    Envelope_Trigger(&self->envelope[b], &p);
}

void Multiball_Release(MULTIBALL* self, i32 b, const float* z)
{
    // A null z releases with level 0.
    ENVELOPE_PARAMS p = Multiball_EnvParams(self, b, Mac_GetSeconds(), z ? z[b] : 0.0f);
    Envelope_Release(&self->envelope[b], &p);
}

// Drops every touch and control of balls at nbr or beyond (after nbr shrank).
void Multiball_DropRemoved(MULTIBALL* self)
{
    // The next touch is fetched before t is let go, so the walk never steps from a touch that has
    // left the list. Only touches whose owner data is at or past nbr are let go.
    CURSOR* t = ObjectTouch_Next(self, nullptr);
    while (t) {
        CURSOR* next = ObjectTouch_Next(self, t);
        if (Cursor_GetOwnerData(t) >= u32(self->nbr)) {
            ObjectTouch_Let(self, t, &self->touchCount);
            Cursor_SetOwnerData(t, 0);
        }
        t = next;
    }
    // Slots past nbr are reset so that a later growth of nbr starts those balls idle. A zoom on a
    // removed ball is dropped.
    for (i32 i = self->nbr; i < MULTIBALL_MAX; i++) {
        self->control[i] = nullptr;
        self->ballTouches[i] = 0;
        self->envelope[i] = {};
        self->velocity[i][0] = self->velocity[i][1] = 0.0f;
    }
    if (self->zoomBall >= self->nbr) self->zoomBall = -1;
}

void Multiball_SizeVariables(MULTIBALL* self)
{
    VARIABLE* vars[] = {&self->x,     &self->y,      &self->z,     &self->attraction, &self->friction,
                        &self->speed, &self->attack, &self->decay, &self->sustain,    &self->release,
                        &self->hold,  &self->holdX,  &self->holdY};
    // Every per-ball variable follows nbr, so that Param and the x, y and z arrays have one value
    // per ball.
    for (VARIABLE* v : vars) Variable_SetSize(v, self->nbr, 1);
}

void Multiball_SetBitmap(MULTIBALL* self)
{
    // Null texts count as empty names.
    const char* want = self->bitmap.text ? self->bitmap.text : "";
    const char* held = self->loadedBitmap.text ? self->loadedBitmap.text : "";
    if (self->style > 0) {
        // Skips the reload when the name is unchanged and either a handle is held or the name is
        // empty. A name whose earlier load gave no handle is looked up again on each change.
        if (std::strcmp(want, held) == 0 && (self->bitmapHandle || !*want)) return;
        self->loadedBitmap.Assign(want);
        if (self->bitmapHandle) Resource_Release(&Resource_Manager, self->bitmapHandle);
        // The old handle is released before the new lookup; an empty name leaves no bitmap.
        self->bitmapHandle = *want ? Resource_GetBitmap(&Resource_Manager, want) : nullptr;
    } else {
        self->loadedBitmap.Clear();
        if (self->bitmapHandle) Resource_Release(&Resource_Manager, self->bitmapHandle);
        self->bitmapHandle = nullptr;
    }
}

i32 ClampI(i32 v, i32 lo, i32 hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Maps v from lo..hi onto `travel` pixels, rounding with +0.5. v 0.6 in 0.25..0.75 over 200 gives
// 140.
i32 Pixel(float v, float lo, float hi, i32 travel)
{
    return Mac_TruncToI32((v - lo) / (hi - lo) * float(travel) + 0.5f);
}
} // namespace

MULTIBALL::MULTIBALL()
{
    text.Assign("Multiball");
    New = Multiball_New;
    Delete = Multiball_Delete;
    Message = Multiball_Message;
    Redraw = Multiball_Redraw;
    tickProc = Multiball_Tick;
}

// Frees the per-ball colours and labels and any bitmap still held when the object is destroyed.
MULTIBALL::~MULTIBALL()
{
    ElementColors_Free(&colors);
    ElementLabels_Free(&labels);
    if (bitmapHandle) Resource_Release(&Resource_Manager, bitmapHandle);
    bitmapHandle = nullptr;
}

WINDOW* Multiball_New() { return new MULTIBALL(); }

void Multiball_Delete(WINDOW* window)
{
    if (window) delete window;
}

long Multiball_TouchDown(MULTIBALL* self, CURSOR* t, int message)
{
    if (!ObjectTouch_CanTake(t)) return 0;
    float* x = Variable_Floats(&self->x);
    float* y = Variable_Floats(&self->y);
    float* z = Variable_Floats(&self->z);
    // Without values for x, y, z and attack the press is refused with 0.
    if (!x || !y || !z || !Variable_Floats(&self->attack)) return 0;
    // While capturing, entering does not take a ball, and a press captures the cursor before the
    // choice below.
    if (self->capture) {
        if (message == MSG_MOUSEENTER) return 1;
        Cursor_Capture(t, self);
    }
    // A second press message of a touch that already holds a ball.
    if (Cursor_GetOwnerTag(t) == OBJECT_TOUCH_TAG) return 1;

    AREA area = Multiball_Area(self);
    float u[2];
    Multiball_UnitPos(self, t, u);
    // Scales y distances by height over width. In a 200 by 100 object a y gap counts half,
    // matching its on-screen length.
    float aspect = float(self->rect.height) * Object_Recip(self->rect.width);
    i32 n = Multiball_Balls(self);

    // Step 1: the candidates.
    i32 firstFree = -1, closestFree = -1, closestOther = -1, lowestZ = -1;
    float dFree = 0, dOther = 0;
    // A candidate is enabled and, in ephemere mode, idle at envelope stage 0, or otherwise held by
    // no touch. Everything else, disabled balls included, competes as closestOther. lowestZ is the
    // quietest of those that have no controller.
    for (i32 i = 0; i < n; i++) {
        float dx = x[i] - u[0], dy = (y[i] - u[1]) * aspect;
        float d = dx * dx + dy * dy;
        bool candidate = self->ephemere ? (self->envelope[i].stage == 0 && Enabled(self, i))
                                        : (!self->control[i] && Enabled(self, i));
        if (candidate) {
            if (firstFree < 0) firstFree = i;
            if (closestFree < 0 || d < dFree) closestFree = i, dFree = d;
        } else {
            if (closestOther < 0 || d < dOther) closestOther = i, dOther = d;
            if (!self->control[i] && (lowestZ < 0 || z[i] < z[lowestZ])) lowestZ = i;
        }
    }
    // Ends as the ball of the last other touch the walk meets, or -1 when there is none.
    i32 oldest = -1;
    for (CURSOR* c = ObjectTouch_Next(self, nullptr); c; c = ObjectTouch_Next(self, c))
        if (c != t) oldest = Multiball_BallOf(self, c);

    i32 b = -1;
    if (!self->ephemere) {
        // Cursor mode 0 takes only a free ball. Mode 1 takes the nearer of the closest free and
        // closest other ball without claiming control, so touches share it. Mode 2 steals the last
        // touch's ball when none is free. Mode 3 takes over the closest other ball.
        switch (self->cursor) {
        case 0:
            b = closestFree;
            if (b >= 0) self->control[b] = t;
            break;
        case 1:
            b = closestFree;
            if (closestOther >= 0 && (b < 0 || dOther < dFree)) b = closestOther;
            break;
        case 2:
            b = closestFree >= 0 ? closestFree : oldest;
            if (b >= 0) Multiball_TakeOver(self, b, t);
            break;
        default:
            b = closestFree >= 0 ? closestFree : closestOther;
            if (b >= 0) Multiball_TakeOver(self, b, t);
            break;
        }
    } else {
        // Ephemere: the lowest-index free ball is taken. A silent one (z exactly 0) jumps under
        // the touch with zero velocity, and its drawn position is set at once, y flipped back to
        // window order.
        if (firstFree >= 0) {
            i32 f = firstFree;
            Multiball_TakeOver(self, f, t);
            if (z[f] == 0.0f) {
                if (x[f] != u[0]) Variable_SetHeld(&self->x, 1, 0);
                if (y[f] != u[1]) Variable_SetHeld(&self->y, 1, 0);
                x[f] = u[0];
                y[f] = u[1];
                self->velocity[f][0] = self->velocity[f][1] = 0.0f;
                float p[2];
                Multiball_AreaPos(self, t, p);
                self->drawn[f][0] = Mac_TruncToI32(p[0]);
                self->drawn[f][1] = area.h - Mac_TruncToI32(p[1]);
            }
            b = f;
        } else if (self->polyphony == 1) {
            b = lowestZ >= 0 ? lowestZ : oldest;
        } else if (self->polyphony == 2) {
            b = closestOther;
        }
        if (b >= 0 && self->polyphony > 0) Multiball_TakeOver(self, b, t);
    }
    // No ball for the touch: it is ignored, as cursor mode 0 and polyphony 0 do.
    if (b < 0) return 1;

    // The envelope restarts, the ball counts one more touch and the touch records the ball index
    // as its owner data.
    Multiball_Trigger(self, b, z);
    self->ballTouches[b] += 1;
    Cursor_SetOwnerData(t, u32(b));
    // For the object's first touch, every target is reset to the ball's current position, so balls
    // still moving toward an old target stop there.
    if (self->touchCount == 0) {
        for (i32 i = 0; i < n; i++) self->target[i][0] = x[i], self->target[i][1] = y[i];
    }
    // Clears the pixel offset the zoom logic accumulates for the ball's controller.
    self->pixelOffset[b][0] = self->pixelOffset[b][1] = 0;
    ObjectTouch_Take(self, t, &self->touchCount);
    return 1;
}

long Multiball_TouchMove(MULTIBALL* self, CURSOR* t)
{
    // Untagged touches are ignored. Any tagged move redraws, because Redraw draws a line from each
    // touch to its ball.
    if (!t || Cursor_GetOwnerTag(t) != OBJECT_TOUCH_TAG) return 0;
    Object_Invalidate(self);
    // Only cursor mode 1 outside ephemere mode moves a touch between balls: it goes to the nearest
    // enabled ball. The starting bestD lies far above any squared distance inside the unit square.
    if (self->cursor != 1 || self->ephemere) return 0;
    float* x = Variable_Floats(&self->x);
    float* y = Variable_Floats(&self->y);
    float* z = Variable_Floats(&self->z);
    if (!x || !y || !z) return 0;
    float u[2];
    Multiball_UnitPos(self, t, u);
    float aspect = float(self->rect.height) * Object_Recip(self->rect.width);
    i32 n = Multiball_Balls(self);
    i32 best = -1;
    float bestD = 100000.0f;
    for (i32 i = 0; i < n; i++) {
        if (!Enabled(self, i)) continue;
        float dx = x[i] - u[0], dy = (y[i] - u[1]) * aspect;
        float d = dx * dx + dy * dy;
        if (d < bestD) best = i, bestD = d;
    }
    i32 old = Multiball_BallOf(self, t);
    if (best < 0 || best == old) return 1;
    self->ballTouches[best] += 1;
    // The old ball loses the touch and is released once its count reaches 0. The new ball is
    // triggered on every switch, and control is left untouched.
    if (old >= 0) {
        self->ballTouches[old] -= 1;
        if (self->ballTouches[old] <= 0) {
            self->ballTouches[old] = 0;
            Multiball_Release(self, old, z);
        }
    }
    Cursor_SetOwnerData(t, u32(best));
    Multiball_Trigger(self, best, z);
    return 1;
}

long Multiball_TouchUp(MULTIBALL* self, CURSOR* t, int message)
{
    // ObjectTouch_End decides whether this message ends the touch; any other answer is returned
    // unchanged.
    if (int r = ObjectTouch_End(t, message, self->capture); r != OBJECT_TOUCH_GO) return r;
    i32 b = Multiball_BallOf(self, t);
    if (b >= 0) {
        // Only the last touch on a ball releases its envelope; other touches just lower the count.
        if (self->ballTouches[b] <= 1) {
            self->ballTouches[b] = 0;
            Multiball_Release(self, b, Variable_Floats(&self->z));
        } else {
            self->ballTouches[b] -= 1;
        }
        if (self->control[b] == t) self->control[b] = nullptr;
        self->pixelOffset[b][0] = self->pixelOffset[b][1] = 0;
    }
    ObjectTouch_Let(self, t, &self->touchCount);
    Cursor_SetOwnerData(t, 0);
    return 1;
}

long Multiball_Message(WINDOW* window, int message, long a, long b, long c)
{
    MULTIBALL* self = static_cast<MULTIBALL*>(window);
    switch (message) {
    case MSG_CREATE: {
        if (!Object_AttachToParent(self, reinterpret_cast<const string*>(a))) return 0;
        // Defaults: one ball, capture on, cursor mode 1, springy physics (physic 1), no zoom, grid
        // off and every ball enabled.
        self->grid = 0;
        self->grid_steps[0] = self->grid_steps[1] = 1;
        self->label = 0;
        self->nbr = 1;
        self->color = self->drawColor = 0x185A6D;
        self->capture = 1;
        self->ephemere = 0;
        self->cursor = 1;
        self->polyphony = 0;
        self->physic = 1;
        self->zoom = 1.0f;
        self->multicolor = self->multilabel = 0;
        self->style = 0;
        self->bitmap.Clear();
        self->touchCount = 0;
        self->holdXMask = self->holdYMask = 0;
        for (i32 i = 0; i < MULTIBALL_MAX; i++) {
            self->control[i] = nullptr;
            self->ballTouches[i] = 0;
            self->target[i][0] = self->target[i][1] = 0.0f;
            self->velocity[i][0] = self->velocity[i][1] = 0.0f;
            self->envelope[i] = {};
            self->drawn[i][0] = self->drawn[i][1] = self->drawn[i][2] = 0;
            self->pixelOffset[i][0] = self->pixelOffset[i][1] = 0;
        }
        self->zoomBall = -1;
        self->viewLo[0] = self->viewLo[1] = 0.0f;
        self->viewHi[0] = self->viewHi[1] = 1.0f;
        self->ballEnable = 0xFFFFFFFFu;
        PropertyList_Set(self, &ColorProperty, u64(uintptr_t(&self->color)));
        // x, y and z are builtin with no expression; the rest get default expressions. All
        // variables are defined first, so a failed definition returns 0 before any expression is
        // set.
        struct {
            VARIABLE* v;
            const char* name;
            u32 flags;
            const char* expression;
        } vars[] = {{&self->x, "x", VARIABLE_BUILTIN, nullptr},
                    {&self->y, "y", VARIABLE_BUILTIN, nullptr},
                    {&self->z, "z", VARIABLE_BUILTIN, nullptr},
                    {&self->attraction, "attraction", 0, "1"},
                    {&self->friction, "friction", 0, "0.6"},
                    {&self->speed, "speed", 0, "1"},
                    {&self->attack, "attack", 0, "0"},
                    {&self->decay, "decay", 0, "0"},
                    {&self->sustain, "sustain", 0, "1"},
                    {&self->release, "release", 0, "0"},
                    {&self->hold, "hold", 0, "0"},
                    {&self->holdX, "holdX", 0, "0"},
                    {&self->holdY, "holdY", 0, "0"}};
        for (auto& v : vars)
            if (!Object_DefineVariable(self, v.v, v.name, 1, v.flags, 0)) return 0;
        for (auto& v : vars)
            if (v.expression) Variable_SetExpression(v.v, v.expression);
        self->layout.minWidth = 128;
        self->layout.minHeight = 128;
        return Object_NotifyChanged(self, message, a, b, c);
    }
    case MSG_DESTROY:
        // Touches, controls and the bitmap are cleared, then the message still goes on to
        // Object_Message.
        self->touchCount = 0;
        for (auto& ctl : self->control) ctl = nullptr;
        self->loadedBitmap.Clear();
        if (self->bitmapHandle) Resource_Release(&Resource_Manager, self->bitmapHandle);
        self->bitmapHandle = nullptr;
        break;
    case MSG_SETFONT:
        // Only the per-ball labels depend on the font.
        if (self->multilabel) Object_Invalidate(self);
        return 1;
    case MSG_CHANGE_END:
        self->drawColor = COLOR(self->color);
        // Variables are resized to nbr before touches on removed balls are dropped, and the colour
        // and label tables follow nbr or are freed when their flag is off. appliedNbr records the
        // nbr just applied.
        Multiball_SizeVariables(self);
        Multiball_DropRemoved(self);
        if (self->multicolor)
            ElementColors_Resize(&self->colors, self->engine, u32(self->nbr));
        else
            ElementColors_Free(&self->colors);
        if (self->multilabel)
            ElementLabels_Resize(&self->labels, self->engine, u32(self->nbr));
        else
            ElementLabels_Free(&self->labels);
        Multiball_SetBitmap(self);
        self->appliedNbr = self->nbr;
        return 1;
    case MSG_XML_READ: return ObjectClass_ReadXml(self, a, b, c);
    case MSG_XML_WRITE: return ObjectClass_WriteXml(self, a);
    case MSG_MOUSEMOVE: return Multiball_TouchMove(self, reinterpret_cast<CURSOR*>(a));
    case MSG_LBUTTONDOWN:
    case MSG_LBUTTONDBLCLK:
    case MSG_LBUTTONTRPLCLK:
    // Entering counts as a press and leaving as a release, so a touch sliding in takes a ball
    // unless capture is on.
    case MSG_MOUSEENTER: return Multiball_TouchDown(self, reinterpret_cast<CURSOR*>(a), message);
    case MSG_LBUTTONUP:
    case MSG_MOUSELEAVE: return Multiball_TouchUp(self, reinterpret_cast<CURSOR*>(a), message);
    default: break;
    }
    return Object_Message(window, message, a, b, c);
}

void Multiball_Tick(OBJECT* object)
{
    MULTIBALL* self = static_cast<MULTIBALL*>(object);
    VARIABLE* all[] = {&self->x,     &self->y,      &self->z,     &self->attraction, &self->friction,
                       &self->speed, &self->attack, &self->decay, &self->sustain,    &self->release,
                       &self->hold,  &self->holdX,  &self->holdY};
    // A tick does nothing until all thirteen variables hold values.
    for (VARIABLE* v : all)
        if (!Variable_Floats(v)) return;
    // The counts follow nbr, then n drops to whatever values x, y and z actually hold.
    i32 n = self->nbr < MULTIBALL_MAX ? self->nbr : MULTIBALL_MAX;
    Variable_SetCount(&self->x, n);
    Variable_SetCount(&self->y, n);
    Variable_SetCount(&self->z, n);
    // Never past the values the variables hold.
    for (VARIABLE* v : {&self->x, &self->y, &self->z})
        if (i32(v->symbol.count) < n) n = i32(v->symbol.count);
    float* x = Variable_Floats(&self->x);
    float* y = Variable_Floats(&self->y);
    float* z = Variable_Floats(&self->z);
    AREA area = Multiball_Area(self);
    i32 areaSize[2] = {area.w, area.h};

    // The zoomed window.
    float oldLo[2] = {self->viewLo[0], self->viewLo[1]}, oldHi[2] = {self->viewHi[0], self->viewHi[1]};
    bool viewChanged = false;
    // The lowest-index ball that has a controller, or 0 when none has.
    i32 followed = 0;
    for (i32 i = 0; i < n; i++)
        if (self->control[i]) {
            followed = i;
            break;
        }
    // Without zoom, or with no balls, the view returns to the full square. viewChanged is set only
    // when it actually moved.
    if (self->zoom <= 1.0f || n == 0) {
        if (self->viewLo[0] != 0.0f || self->viewLo[1] != 0.0f || self->viewHi[0] != 1.0f || self->viewHi[1] != 1.0f) {
            self->viewLo[0] = self->viewLo[1] = 0.0f;
            self->viewHi[0] = self->viewHi[1] = 1.0f;
            self->zoomBall = -1;
            viewChanged = true;
        }
    } else {
        // A missing or out-of-range zoom ball is replaced by the followed one.
        if (self->zoomBall < 0 || self->zoomBall >= n) self->zoomBall = followed;
        for (i32 k = 0; k < 2; k++) {
            float X = k ? y[self->zoomBall] : x[self->zoomBall];
            // Keeps the ball at the same relative place in a window 1/zoom wide. With X 0.5, old
            // view 0..1 and zoom 2, lo is 0.25 and hi 0.75. A degenerate or NaN result falls back
            // to the full square.
            float lo =
                Mac_ClampF(X - ((X - self->viewLo[k]) / (self->viewHi[k] - self->viewLo[k])) / self->zoom, 0.0f, X);
            float hi = Mac_ClampF(lo + 1.0f / self->zoom, X, 1.0f);
            if (!(lo >= 0.0f && lo < hi && hi <= 1.0f)) lo = 0.0f, hi = 1.0f;
            self->viewLo[k] = lo;
            self->viewHi[k] = hi;
        }
        // While zoomed, the view counts as changed on every tick.
        viewChanged = true;
    }

    // When values come from outside, every ball no touch holds is stopped and silenced, and its
    // target set to where it now is. In cursor mode 1 held means a touch owns the ball; otherwise
    // it means the ball has a controller.
    if (self->objectFlags & OBJECT_FROM_OUTSIDE) {
        for (i32 i = 0; i < n; i++) {
            bool held = false;
            if (self->cursor == 1) {
                for (CURSOR* t = ObjectTouch_Next(self, nullptr); t && !held; t = ObjectTouch_Next(self, t))
                    held = Multiball_BallOf(self, t) == i;
            } else {
                held = self->control[i] != nullptr;
            }
            if (held) continue;
            self->velocity[i][0] = self->velocity[i][1] = 0.0f;
            self->envelope[i] = {};
            z[i] = 0.0f;
            self->target[i][0] = x[i];
            self->target[i][1] = y[i];
        }
    }

    // The grid forces mode 0, direct placement on the target; otherwise physic picks mode 0, 1
    // (interpolate) or 2 (velocity with bounce).
    i32 mode = self->grid ? 0 : self->physic;
    float now = Mac_GetSeconds();
    bool xChanged = false, yChanged = false, zChanged = false, holdFlipped = false;
    for (i32 i = 0; i < n; i++) {
        float attraction = Param(&self->attraction, i);
        bool touched = false;
        // The target is the mean of the clamped area positions of the ball's touches, as a
        // fraction of the area and not through the view. Touches at x 40 and 80 in a 200 wide area
        // give 0.3. It is updated only in mode 0 or with nonzero attraction.
        if (self->cursor == 1) {
            float sum[2] = {0, 0};
            i32 count = 0;
            for (CURSOR* t = ObjectTouch_Next(self, nullptr); t; t = ObjectTouch_Next(self, t)) {
                if (Multiball_BallOf(self, t) != i) continue;
                float p[2];
                Multiball_AreaPos(self, t, p);
                sum[0] += Mac_ClampF(p[0], 0.0f, float(area.w));
                sum[1] += Mac_ClampF(p[1], 0.0f, float(area.h));
                count++;
            }
            touched = count > 0;
            if (touched && (mode == 0 || attraction != 0.0f)) {
                self->target[i][0] = sum[0] * Object_Recip(count) * Object_Recip(area.w);
                self->target[i][1] = sum[1] * Object_Recip(count) * Object_Recip(area.h);
            }
        } else {
            CURSOR* t = self->control[i];
            touched = t != nullptr;
            float p[2] = {0, 0};
            bool follow = touched && (mode == 0 || attraction != 0.0f);
            if (follow) Multiball_AreaPos(self, t, p);
            // A touch past the area edge scrolls the view by 5% of the overflow, scaled to view
            // units, keeping its span. Range 0.5, area 200 and overflow 20 move it 0.0025 per
            // tick.
            for (i32 k = 0; k < 2; k++) {
                float range = self->viewHi[k] - self->viewLo[k];
                float overflow = 0.0f;
                if (follow) {
                    if (p[k] < 0.0f)
                        overflow = p[k];
                    else if (p[k] > float(areaSize[k]))
                        overflow = p[k] - float(areaSize[k]);
                }
                if (overflow != 0.0f && areaSize[k] > 0) {
                    self->viewLo[k] =
                        Mac_ClampF(self->viewLo[k] + overflow * 0.05f * range / float(areaSize[k]), 0.0f, 1.0f - range);
                    self->viewHi[k] = self->viewLo[k] + range;
                    viewChanged = true;
                } else if (viewChanged) {
                    self->pixelOffset[i][k] +=
                        Pixel(self->target[i][k], self->viewLo[k], self->viewHi[k], areaSize[k]) -
                        Pixel(self->target[i][k], oldLo[k], oldHi[k], areaSize[k]);
                }
                if (follow) {
                    // The target is the offset touch position, clamped to 0..1 across the area and
                    // mapped into the view window.
                    float f = (float(self->pixelOffset[i][k]) + Mac_ClampF(p[k], 0.0f, float(areaSize[k]))) *
                              Object_Recip(areaSize[k]);
                    self->target[i][k] =
                        self->viewLo[k] + (self->viewHi[k] - self->viewLo[k]) * Mac_ClampF(f, 0.0f, 1.0f);
                }
            }
        }

        float pos[2] = {x[i], y[i]};
        if (mode == 0) {
            pos[0] = self->target[i][0];
            pos[1] = self->target[i][1];
        } else if (mode == 1) {
            Physics_Interpolate(pos, self->target[i][0], self->target[i][1], 1.0f, 1.0f, attraction);
        } else {
            // In mode 2 only a touched ball is pulled toward its target; every ball then moves
            // with its own friction and speed.
            if (touched)
                Physics_Accelerate(self->velocity[i], self->target[i][0] - pos[0], self->target[i][1] - pos[1],
                                   attraction);
            Physics_MoveBounce(pos, self->velocity[i], 1, nullptr, nullptr, Param(&self->friction, i),
                               Param(&self->speed, i));
        }

        // The envelope is evaluated at the same time for every ball, with the current z as its
        // level.
        ENVELOPE_PARAMS env = Multiball_EnvParams(self, i, now, z[i]);
        float level = Envelope_Value(&self->envelope[i], &env);

        VARIABLE* holds[2] = {&self->holdX, &self->holdY};
        u32* masks[2] = {&self->holdXMask, &self->holdYMask};
        float* values[2] = {x, y};
        bool* changed[2] = {&xChanged, &yChanged};
        for (i32 k = 0; k < 2; k++) {
            // A nonzero holdX or holdY freezes that axis: velocity is zeroed and the target pinned
            // to the stored value, which is not rewritten.
            bool held = Param(holds[k], i) != 0.0f;
            if (held) {
                self->velocity[i][k] = 0.0f;
                self->target[i][k] = values[k][i];
            } else {
                float v = Mac_ClampF(pos[k], 0.0f, 1.0f);
                // The grid snaps to grid_steps points, including both ends. With 5 steps, 0.4
                // becomes round(1.6)/4, which is 0.5, and the target snaps as well.
                if (self->grid && self->grid_steps[k] >= 2) {
                    float steps = float(self->grid_steps[k] - 1);
                    v = Math_Round(v * steps) / steps;
                    self->target[i][k] = v;
                }
                if (v != values[k][i]) {
                    values[k][i] = v;
                    *changed[k] = true;
                }
            }
            // The masks record the hold state drawn last. A flip forces a redraw so that the hold
            // lines appear or vanish.
            u32 bit = 1u << i;
            if (((*masks[k] & bit) != 0) != held) {
                *masks[k] ^= bit;
                holdFlipped = true;
            }
        }
        if (z[i] != level) {
            z[i] = level;
            zChanged = true;
        }
    }
    // Each variable is marked once per tick, only when one of its values changed.
    if (xChanged) Variable_SetHeld(&self->x, 1, 0);
    if (yChanged) Variable_SetHeld(&self->y, 1, 0);
    if (zChanged) Variable_SetHeld(&self->z, 1, 0);

    bool drawnChanged = false;
    for (i32 i = 0; i < n; i++) {
        i32 d[3];
        // Screen position in the current view, with y flipped. The third slot is 0 when silent,
        // else z times 55 rounded plus 8: z 1 gives 63, the top of the mask Redraw applies, and z
        // 0.5 gives 36.
        d[0] = Mac_TruncToI32((x[i] - self->viewLo[0]) / (self->viewHi[0] - self->viewLo[0]) * float(area.w) + 0.5f);
        d[1] = area.h -
               Mac_TruncToI32((y[i] - self->viewLo[1]) / (self->viewHi[1] - self->viewLo[1]) * float(area.h) + 0.5f);
        d[2] = z[i] != 0.0f ? Mac_TruncToI32(z[i] * 55.0f + 0.5f) + 8 : 0;
        if (d[0] != self->drawn[i][0] || d[1] != self->drawn[i][1] || d[2] != self->drawn[i][2]) {
            self->drawn[i][0] = d[0], self->drawn[i][1] = d[1], self->drawn[i][2] = d[2];
            drawnChanged = true;
        }
    }
    // Redraws only when a drawn position, the view or a hold state changed.
    if (drawnChanged || viewChanged || holdFlipped) Object_Invalidate(self);
}

int Multiball_Redraw(WINDOW* window, int W, int H)
{
    MULTIBALL* self = static_cast<MULTIBALL*>(window);
    GFX_DRIVER* gfx = &Gfx_Driver;
    AREA area = Multiball_Area(self);
    i32 btnW = BtnW(), btnH = BtnH(), arrowS = Skins[ARROW_DOWN].height;
    float* holdX = Variable_Floats(&self->holdX);
    float* holdY = Variable_Floats(&self->holdY);

    gfx->DrawBitmapTiled(0, 0, Skin(CORNER), W, H, self->drawColor, 3);
    // Drawing is kept inside the 2 pixel border until the viewport is restored at the end.
    GFXRECT outer = Gfx_NarrowViewport(gfx, {2, 2, W - 4, H - 4});
    // The high bits combined into every ball and text colour differ between ephemere and normal
    // mode.
    u32 flags = self->ephemere ? 0x80000000u : 0xBF000000u;
    float spanX = self->viewHi[0] - self->viewLo[0], spanY = self->viewHi[1] - self->viewLo[1];

    // Only grid lines inside the view are drawn, offset by half a button plus the border so they
    // pass through ball centres. Three steps give lines at 0, 0.5 and 1; break works because the
    // fractions only increase.
    if (self->grid && (self->grid_steps[0] > 1 || self->grid_steps[1] > 1)) {
        COLOR gridColor = Gfx_OffsetColor(self->drawColor, -60);
        if (self->grid_steps[0] > 1)
            for (i32 i = 0; i < self->grid_steps[0]; i++) {
                float f = float(i) / float(self->grid_steps[0] - 1);
                if (f > self->viewHi[0]) break;
                if (f < self->viewLo[0]) continue;
                i32 gx = Mac_TruncToI32((f - self->viewLo[0]) / spanX * float(area.w) + 0.5f) + btnW / 2 + 2;
                gfx->DrawLine(gx, 2, gx, H - 2, gridColor);
            }
        if (self->grid_steps[1] > 1)
            for (i32 i = 0; i < self->grid_steps[1]; i++) {
                float f = float(i) / float(self->grid_steps[1] - 1);
                if (f > self->viewHi[1]) break;
                if (f < self->viewLo[1]) continue;
                i32 gy = Mac_TruncToI32((1.0f - (f - self->viewLo[1]) / spanY) * float(area.h) + 0.5f) + btnH / 2 + 2;
                gfx->DrawLine(2, gy, W - 2, gy, gridColor);
            }
    }

    // While zoomed, short marks at every tenth inside the view show where the window sits in the
    // unit square.
    if (self->zoom > 1.0f) {
        for (i32 k = 0; k <= 10; k++) {
            float v = float(k) * 0.1f;
            if (v >= self->viewLo[0] && v <= self->viewHi[0]) {
                i32 tx = Mac_TruncToI32((v - self->viewLo[0]) / spanX * float(area.w) + float(btnW / 2 + 2) + 0.5f);
                gfx->FillRect(tx, 2, 1, 15, 0x808080);
            }
            if (v >= self->viewLo[1] && v <= self->viewHi[1]) {
                i32 ty =
                    Mac_TruncToI32((1.0f - (v - self->viewLo[1]) / spanY) * float(area.h) + float(btnH / 2 + 2) + 0.5f);
                gfx->FillRect(2, ty, 15, 1, 0x808080);
            }
        }
    }

    i32 size = ObjectClass_FontSize(self);
    i32 n = self->nbr < MULTIBALL_MAX ? self->nbr : MULTIBALL_MAX;
    BITMAP* ballBitmap = self->bitmapHandle ? static_cast<BITMAP*>(self->bitmapHandle->data) : nullptr;
    for (i32 i = 0; i < n; i++) {
        if (!Enabled(self, i)) continue;
        i32 bx = self->drawn[i][0], by = self->drawn[i][1];
        // The size slot, masked to 6 bits, becomes the colour's top byte, so a silent ball (0) and
        // a loud one differ.
        u32 a = u32(self->drawn[i][2]) & 63;
        COLOR rgb = self->multicolor ? ElementColors_Get(&self->colors, u32(i), DefaultColors[i]) : DefaultColors[i];
        rgb &= 0xFFFFFF;
        COLOR ballColor = (a << 24) | flags | rgb;
        // A held axis draws a line in the ball colour through its centre.
        if (Object_ElementParam(holdX, self->holdX.symbol.count, u32(i)) != 0.0f)
            gfx->DrawLine(bx + btnW / 2 + 2, 2, bx + btnW / 2 + 2, H - 2, rgb);
        if (Object_ElementParam(holdY, self->holdY.symbol.count, u32(i)) != 0.0f)
            gfx->DrawLine(2, by + btnH / 2 + 2, W - 2, by + btnH / 2 + 2, rgb);
        // Style 0 tints the button skin. Style 1 draws the bitmap with a fixed grey tint and style
        // 2 with the ball colour; without a loaded bitmap those styles draw no ball.
        if (self->style == 0) {
            gfx->DrawBitmap(bx + 2, by + 2, Skin(BUTTON), ballColor, 0);
        } else if (ballBitmap) {
            GFXRECT fit;
            // A bitmap without logical area draws nothing (the fit answers 0).
            if (Object_FitImage(Bitmap_LogicalWidth(ballBitmap), Bitmap_LogicalHeight(ballBitmap), bx + 2, by + 2, btnW,
                                btnH, &fit))
                gfx->DrawBitmapScaled(fit.x, fit.y, ballBitmap, fit.width, fit.height,
                                      (a << 24) | flags | (self->style == 1 ? 0x808080u : rgb), 0x10);
        }
        COLOR textColor = (a << 24) | 0x808080 | flags;
        // label is a bit set: 2 numbers each ball, 1 draws the object's name at the top.
        if (self->label & 2) {
            cstring<16> number;
            number.Format("%d", i);
            ObjectClass_SetLabelText(&self->numberViews[i], number.text);
            ObjectClass_DrawLabel(&self->numberViews[i], bx + 2, by + 2, btnW, btnH, size, 240, 4, textColor);
        }
        const char* text = self->multilabel ? ElementLabels_Get(&self->labels, u32(i)) : nullptr;
        if (text) {
            ObjectClass_SetLabelText(&self->labelViews[i], text);
            // A per-ball label is centred in a box twice the button size around the ball.
            ObjectClass_DrawLabel(&self->labelViews[i], bx - btnW / 2 + 2, by - btnH / 2 + 2, 2 * btnW, 2 * btnH, size,
                                  240, 10, textColor);
        }
        // While zoomed, a ball outside the border gets the arrow for its off-screen row and
        // column, clamped inside the edge. A ball inside maps to the centre cell, -1, and gets
        // none.
        if (self->zoom > 1.0f && arrowS > 0) {
            i32 ax = bx + btnW / 2 - arrowS / 2 + 2, ay = by + btnH / 2 - arrowS / 2 + 2;
            i32 col = ax < 2 ? 0 : (ax > W - 2 - arrowS ? 2 : 1);
            i32 row = ay < 2 ? 0 : (ay > H - 2 - arrowS ? 2 : 1);
            static const int arrows[3][3] = {{ARROW_UPLEFT, ARROW_UP, ARROW_UPRIGHT},
                                             {ARROW_LEFT, -1, ARROW_RIGHT},
                                             {ARROW_DOWNLEFT, ARROW_DOWN, ARROW_DOWNRIGHT}};
            int which = arrows[row][col];
            if (which >= 0)
                gfx->DrawBitmap(ClampI(ax, 2, W - 2 - arrowS), ClampI(ay, 2, H - 2 - arrowS), Skin(which), ballColor,
                                0);
        }
    }

    // Each touch holding a ball is joined to that ball's centre by a grey line.
    for (CURSOR* t = ObjectTouch_Next(self, nullptr); t; t = ObjectTouch_Next(self, t)) {
        i32 b = Multiball_BallOf(self, t);
        if (b < 0) continue;
        i32 tx = Cursor_GetX(t) - Window_GetScreenX(self), ty = Cursor_GetY(t) - Window_GetScreenY(self);
        gfx->DrawLine(tx, ty, self->drawn[b][0] + btnW / 2 + 2, self->drawn[b][1] + btnH / 2 + 2, 0x808080);
    }

    if (self->label & 1) {
        ObjectClass_SetLabelText(&self->nameView, Object_NameText(self));
        ObjectClass_DrawLabel(&self->nameView, 10, 10, W - 10, ObjectClass_LineHeight(10), 10, 80, 4, 0x808080);
    }
    Gfx_RestoreViewport(gfx, outer);
    return 0;
}

int Multiball_ColorsAccessor(OBJECT* object, SCRIPT_VALUE* values, i32* count, int get)
{
    MULTIBALL* self = static_cast<MULTIBALL*>(object);
    // Only available with multicolor on; a successful write redraws.
    if (!self->multicolor) return 0;
    int ok = ElementColors_Access(&self->colors, values, count, get);
    if (ok && !get) Object_Invalidate(self);
    return ok;
}

int Multiball_LabelsAccessor(OBJECT* object, SCRIPT_VALUE* values, i32* count, int get)
{
    MULTIBALL* self = static_cast<MULTIBALL*>(object);
    // Only available with multilabel on; a successful write redraws.
    if (!self->multilabel) return 0;
    int ok = ElementLabels_Access(&self->labels, values, count, get);
    if (ok && !get) Object_Invalidate(self);
    return ok;
}

int Multiball_BallEnableAccessor(OBJECT* object, SCRIPT_VALUE* values, i32* count, int get)
{
    MULTIBALL* self = static_cast<MULTIBALL*>(object);
    if (!count) return 0;
    i32 n = self->nbr < MULTIBALL_MAX ? self->nbr : MULTIBALL_MAX;
    if (get) {
        // At most min(count, balls) entries are used, and a negative count uses none. A read
        // reports how many it wrote; a write leaves the count as given and sets a bit for every
        // nonzero value.
        if (*count < n) n = *count < 0 ? 0 : *count;
        for (i32 i = 0; i < n; i++) Parser_SetInt(&values[i], i32((self->ballEnable >> i) & 1));
        *count = n;
        return 1;
    }
    if (*count < n) n = *count < 0 ? 0 : *count;
    for (i32 i = 0; i < n; i++) {
        if (Parser_ToFloat(&values[i]) != 0.0f)
            self->ballEnable |= 1u << i;
        else
            self->ballEnable &= ~(1u << i);
    }
    Object_Invalidate(self);
    return 1;
}

int Multiball_PressureAccessor(OBJECT* object, SCRIPT_VALUE* values, i32* count, int get)
{
    MULTIBALL* self = static_cast<MULTIBALL*>(object);
    // Read-only: writes are refused with 0.
    if (!get || !count) return 0;
    i32 n = self->nbr < MULTIBALL_MAX ? self->nbr : MULTIBALL_MAX;
    if (*count < n) n = *count < 0 ? 0 : *count;
    // The touch records carry no pressure: a held ball reads as a full press.
    for (i32 i = 0; i < n; i++) {
        float pressure = 0.0f;
        for (CURSOR* t = ObjectTouch_Next(self, nullptr); t; t = ObjectTouch_Next(self, t))
            if (Multiball_BallOf(self, t) == i) pressure = 1.0f;
        Parser_SetFloat(&values[i], pressure);
    }
    *count = n;
    return 1;
}

void Multiball_Unregister()
{
    // Skins are released before the class.
    ObjectSkin_Release(Skins, SKIN_COUNT);
    ObjectClass_Unregister(&Multiball_Prototype);
}

void Multiball_Register(ENGINE*)
{
    Multiball_Unregister();
    // When the skins cannot be acquired, the class is not registered at all.
    if (!ObjectSkin_Acquire(Skin_MultiballImages, SKIN_COUNT, Skins)) return;
    ColorProperty.Assign("color");
    MULTIBALL* p = &Multiball_Prototype;
    Object_CreateAttributeList(p);
    Object_AddCommonAttributes(p, 1, 1, 0);
    Object_AddIntAttribute(p, "grid", &p->grid, 0, 1, 1, 0);
    // Each of the two per-axis step counts may be 0 to 33.
    Object_AddIntAttribute(p, "grid_steps", p->grid_steps, 0, 33, 2, 0);
    Object_AddIntAttribute(p, "label", &p->label, 0, 3, 1, 0);
    Object_AddIntAttribute(p, "nbr", &p->nbr, 1, MULTIBALL_MAX, 1, 0);
    Object_AddIntAttribute(p, "color", &p->color, INT32_MIN, INT32_MAX, 1, 0);
    Object_AddIntAttribute(p, "capture", &p->capture, 0, 1, 1, 0);
    Object_AddIntAttribute(p, "ephemere", &p->ephemere, 0, 1, 1, 0);
    Object_AddIntAttribute(p, "cursor", &p->cursor, 0, 3, 1, 0);
    Object_AddIntAttribute(p, "polyphony", &p->polyphony, 0, 2, 1, 0);
    Object_AddIntAttribute(p, "physic", &p->physic, 0, 2, 1, 0);
    // zoom is a float attribute, given 1.0 and 50.0 as bounds.
    Object_AddFloatAttribute(p, "zoom", &p->zoom, 1, 0, 1.0f, 50.0f);
    Object_AddIntAttribute(p, "multicolor", &p->multicolor, 0, 1, 1, 0);
    Object_AddAccessorAttribute(p, "colors", Multiball_ColorsAccessor, 1);
    Object_AddIntAttribute(p, "multilabel", &p->multilabel, 0, 1, 1, 0);
    Object_AddAccessorAttribute(p, "labels", Multiball_LabelsAccessor, 1);
    Object_AddAccessorAttribute(p, "ball_enable", Multiball_BallEnableAccessor, 1);
    Object_AddAccessorAttribute(p, "pressure", Multiball_PressureAccessor, 1);
    Object_AddIntAttribute(p, "style", &p->style, 0, 2, 1, 0);
    Object_AddStringAttribute(p, "bitmap", &p->bitmap, 0);
    Window_RegisterClass(p, OBJECT_TAG);
}
