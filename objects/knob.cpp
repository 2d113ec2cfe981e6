// The Knob: rotary and linear touches, endless turning, masks and drawing.
#include "objects/knob.h"

#include <cmath>

#include "foundation/math_tables.h"
#include "foundation/numeric.h"
#include "host/fill_polygon.h"
#include "objects/knob_images.h"
#include "objects/object_class.h"
#include "objects/physics.h"
#include "render/gfx.h"
#include "render/resources/resource_manager.h"
#include "runtime/attribute.h"
#include "runtime/object_xml.h"
#include "windows/input.h"
#include "windows/window.h"

KNOB Knob_Prototype;
// Start values of the angle constants. Knob_ComputeConstants sets them again on every MSG_CREATE.
float Knob_GapAngle = 0.4636476f, Knob_K1 = 0.18671033f, Knob_KE = 0.15915494f, Knob_K2 = 1.1731356f;

namespace {
RESOURCE_ENTRY* StyleFile = nullptr;
cstring<64> NameText, ValueText;
// The colour every mask shape is filled with.
constexpr COLOR MASK_SHAPE = 0x3F7F7F7F;

// GapAngle is atan(0.5) ≈ 0.4636. K1 maps the swept range 2pi − 2·gap ≈ 5.356 rad onto 0..1, so K1
// ≈ 0.1867. KE maps one full turn onto 1 for endless knobs. K2 = 2pi·K1 ≈ 1.173 is one full turn
// in value units.
void Knob_ComputeConstants()
{
    const float pi = MAC_PI;
    Knob_GapAngle = std::atan(0.5f);
    Knob_K1 = 1.0f / (2.0f * pi - 2.0f * Knob_GapAngle);
    Knob_KE = 1.0f / (2.0f * pi);
    Knob_K2 = 2.0f * pi / (2.0f * pi - 2.0f * Knob_GapAngle);
}

// An angle difference wrapped into -pi..pi.
float Knob_Wrap(float d)
{
    // Applies a single correction. This is enough here because both angles lie in 0..2pi, so their
    // difference lies strictly between −2pi and 2pi.
    if (d > MAC_PI) return d - 2.0f * MAC_PI;
    if (d < -MAC_PI) return d + 2.0f * MAC_PI;
    return d;
}

// Copies up to four points, moving each down by dy (the text height above the knob area), then
// fills them with the mask colour.
void Knob_FillPoints(const float* points, u32 count, i32 dy)
{
    if (count == 0) return;
    float moved[8];
    for (u32 i = 0; i < count && i < 4; i++) {
        moved[2 * i] = points[2 * i];
        moved[2 * i + 1] = points[2 * i + 1] + float(dy);
    }
    Mac_FillPolygon(&Gfx_Driver, int(count), moved, MASK_SHAPE);
}
} // namespace

void MaskPolygon_Clear(MASK_POLYGON* mask)
{
    mask->count = 0;
    mask->visible = 0;
}

void MaskPolygon_Add(MASK_POLYGON* mask, float x, float y)
{
    // A mask holds at most four points, and further adds are ignored. Each point goes into both
    // arrays, so a mask never rotated fills as it was added.
    if (mask->count >= 4) return;
    mask->points[2 * mask->count] = mask->rotated[2 * mask->count] = x;
    mask->points[2 * mask->count + 1] = mask->rotated[2 * mask->count + 1] = y;
    mask->count++;
}

void MaskPolygon_Rotate(MASK_POLYGON* mask, float angle, float cx, float cy)
{
    // A zero or non-finite angle copies the points unrotated, so a bad value never leaves NaN
    // coordinates.
    if (angle == 0.0f || !std::isfinite(angle)) {
        for (u32 i = 0; i < 2 * mask->count; i++) mask->rotated[i] = mask->points[i];
        return;
    }
    // Rotates each point about (cx, cy) by the standard 2D rotation.
    float c = std::cos(angle), s = std::sin(angle);
    for (u32 i = 0; i < mask->count; i++) {
        float px = mask->points[2 * i] - cx, py = mask->points[2 * i + 1] - cy;
        mask->rotated[2 * i] = cx + px * c - py * s;
        mask->rotated[2 * i + 1] = cy + px * s + py * c;
    }
}

void MaskPolygon_Fill(const MASK_POLYGON* mask, i32 dy)
{
    // Hidden masks draw nothing.
    if (mask->visible) Knob_FillPoints(mask->rotated, mask->count, dy);
}

KNOB::KNOB()
{
    text.Assign("Knob");
    New = Knob_New;
    Delete = Knob_Delete;
    Message = Knob_Message;
    Redraw = Knob_Redraw;
    tickProc = Knob_Tick;
}

WINDOW* Knob_New() { return new KNOB(); }

void Knob_Delete(WINDOW* window)
{
    if (window) delete window;
}

i32 Knob_TextHeight(KNOB* self)
{
    // No text gives 0. The label takes a line plus 2 and the value another line, so with L = 12:
    // both give 26, and value only gives 14.
    if (!self->label && !self->value) return 0;
    i32 L = ObjectClass_LineHeight(ObjectClass_FontSize(self));
    return (self->label ? L + 2 : 2) + (self->value ? L : 0);
}

// Re-rotates the masks for the current x, treating a non-finite x as 0. Angles scale with span =
// pi − gap.
void Knob_UpdateMasks(KNOB* self, i32 T)
{
    float* x = Variable_Floats(&self->x);
    if (!x) return;
    float v = std::isfinite(x[0]) ? x[0] : 0.0f;
    i32 w = self->rect.width;
    float c = float(w / 2);
    float span = MAC_PI - Knob_GapAngle;
    switch (self->type) {
    case 0:
        // Type 0 fills from the start. Up to half, the left mask turns by 2·v·span; for example, v
        // = 0.25 turns it by 0.5·span ≈ 1.34 rad. Above half, the left mask rests and the right
        // mask turns back by 2·(1 − v)·span.
        if (v > 0.5f) {
            MaskPolygon_Rotate(&self->leftMask, 0.0f, c, c);
            MaskPolygon_Rotate(&self->rightMask, -2.0f * (1.0f - v) * span, c, c);
        } else {
            MaskPolygon_Rotate(&self->leftMask, 2.0f * v * span, c, c);
            MaskPolygon_Rotate(&self->rightMask, 0.0f, c, c);
        }
        break;
    // Type 1 is bipolar: only the mask on the side of v is rotated, and the other keeps its last
    // rotation. Knob_Redraw uses the left mask above 0.5 and the right one otherwise.
    case 1:
        if (v > 0.5f)
            MaskPolygon_Rotate(&self->leftMask, (2.0f * v - 1.0f) * span, c, c);
        else
            MaskPolygon_Rotate(&self->rightMask, -(1.0f - 2.0f * v) * span, c, c);
        break;
    // Endless knobs turn the bar a full turn per unit of x, about the centre of the knob area
    // below the text.
    default: MaskPolygon_Rotate(&self->endlessBar, 2.0f * MAC_PI * v, c, float((self->rect.height - T) / 2)); break;
    }
}

void Knob_Layout(KNOB* self, WINDOWRECT* rect)
{
    i32 T = Knob_TextHeight(self);
    // The knob area is square and at least 48 wide. The text strip is added to the height.
    if (rect->width < 48) rect->width = 48;
    rect->height = rect->width + T;
    i32 width = rect->width;
    // imageKey is the width whose images are held, with 0 meaning none. Images and mask shapes are
    // rebuilt only when the width changes.
    if (width != self->imageKey) {
        if (self->imageKey) KnobImages_Release(u32(self->imageKey));
        KnobImages_Acquire(&KnobImages_List, u32(width));
        float c = float(width / 2), w = float(width), h = float(rect->height - T);
        MaskPolygon_Clear(&self->leftMask);
        // The left and right masks are quadrilaterals meeting at the centre. They reach below the
        // knob area (c + w), so their rotated corners still cover the face.
        MaskPolygon_Add(&self->leftMask, c, c);
        MaskPolygon_Add(&self->leftMask, 0, c + w);
        MaskPolygon_Add(&self->leftMask, 0, 0);
        MaskPolygon_Add(&self->leftMask, c, 0);
        self->leftMask.visible = 1;
        MaskPolygon_Clear(&self->rightMask);
        MaskPolygon_Add(&self->rightMask, c, c);
        MaskPolygon_Add(&self->rightMask, c, 0);
        MaskPolygon_Add(&self->rightMask, w, 0);
        MaskPolygon_Add(&self->rightMask, w, c + w);
        self->rightMask.visible = 1;
        MaskPolygon_Clear(&self->endlessBar);
        // The endless bar is a strip 4 wide running from the middle of the knob area to its bottom
        // edge.
        MaskPolygon_Add(&self->endlessBar, c - 2, float(i32(h) / 2));
        MaskPolygon_Add(&self->endlessBar, c - 2, h);
        MaskPolygon_Add(&self->endlessBar, c + 2, h);
        MaskPolygon_Add(&self->endlessBar, c + 2, float(i32(h) / 2));
        self->endlessBar.visible = 1;
    }
    // Runs on every layout, because a change in text height moves the endless bar's centre.
    Knob_UpdateMasks(self, T);
    self->imageKey = width;
}

long Knob_TouchDown(KNOB* self, CURSOR* t, int message)
{
    // Refuses touches that ObjectTouch_CanTake rejects, and any touch while x has no values. A
    // MSG_MOUSEENTER is accepted without capture.
    if (!ObjectTouch_CanTake(t) || !self->x.values) return 0;
    if (message == MSG_MOUSEENTER) return 1;
    // Capture happens before the control checks, so every accepted press is captured, even one
    // that does not become the control.
    Cursor_Capture(t, self);
    if (t == self->control) return 1;
    // With cursor 2 the newest touch takes control. With cursor 0 the first touch keeps it, and
    // later touches return captured but neither taken nor counted. Other cursor values set no
    // control, and every touch is taken.
    switch (self->cursor) {
    case 2:
        // The touch that loses control is uncounted as well as untagged, so
        // that the touched flag clears when the touches are lifted.
        if (self->control) ObjectTouch_Drop(self, self->control, &self->touchCount);
        self->control = t;
        break;
    case 0:
        if (self->control) return 1;
        self->control = t;
        break;
    default: break;
    }
    ObjectTouch_Take(self, t, &self->touchCount);
    return 1;
}

long Knob_TouchUp(KNOB* self, CURSOR* t, int message)
{
    // Only touches carrying the object-touch tag are handled here.
    if (!t || Cursor_GetOwnerTag(t) != OBJECT_TOUCH_TAG) return 0;
    if (message == MSG_MOUSELEAVE) return 1;
    // When the last counted touch lifts, angle tracking restarts, so the next press maps from its
    // own position instead of continuing the old drag.
    if (self->touchCount <= 1) self->previousAngle = self->unwrapped = KNOB_NO_ANGLE;
    ObjectTouch_Let(self, t, &self->touchCount);
    // Control is cleared only if the lifted touch held it.
    if (self->control == t) self->control = nullptr;
    return 1;
}

long Knob_Message(WINDOW* window, int message, long a, long b, long c)
{
    KNOB* self = static_cast<KNOB*>(window);
    switch (message) {
    case MSG_CREATE: {
        if (!Object_AttachToParent(self, reinterpret_cast<const string*>(a))) return 0;
        self->physic = 1;
        self->type = 0;
        self->mode = 1;
        self->label = self->value = 0;
        self->precision = 3;
        self->color[0] = self->drawnColor[0] = 0x0D343F;
        self->color[1] = self->drawnColor[1] = 0x185A6D;
        self->cursor = 0;
        self->grid = 0;
        self->grid_steps = 1;
        self->touchCount = 0;
        self->control = nullptr;
        self->target[0] = self->target[1] = 0.0f;
        self->previousAngle = KNOB_NO_ANGLE;
        self->velocity[0] = self->velocity[1] = 0.0f;
        self->lastDrawnX = 0.0f;
        self->unwrapped = KNOB_NO_ANGLE;
        self->imageKey = 0;
        // Creation fails if any variable cannot be defined.
        if (!Object_DefineVariable(self, &self->x, "x", 1, VARIABLE_BUILTIN, 0) ||
            !Object_DefineVariable(self, &self->z, "z", 1, VARIABLE_BUILTIN, 0) ||
            !Object_DefineVariable(self, &self->valueVar, "value", 1, 0, 1) ||
            !Object_DefineVariable(self, &self->attraction, "attraction", 1, 0, 0) ||
            !Object_DefineVariable(self, &self->friction, "friction", 1, 0, 0) ||
            !Object_DefineVariable(self, &self->speed, "speed", 1, 0, 0))
            return 0;
        // x starts at 0.7 with the targets equal to it, so the physics does not pull it anywhere
        // on the first tick.
        Variable_Floats(&self->x)[0] = 0.7f;
        self->target[0] = self->target[1] = 0.7f;
        // By default value follows x. Attraction 1, friction 0.9 and speed 1 feed the physics in
        // Knob_Tick.
        Variable_SetExpression(&self->valueVar, "x");
        Variable_SetExpression(&self->attraction, "1");
        Variable_SetExpression(&self->friction, "0.9");
        Variable_SetExpression(&self->speed, "1");
        Knob_ComputeConstants();
        Knob_Layout(self, &self->rect);
        Window_SetTransparent(self, 1);
        return Object_NotifyChanged(self, message, a, b, c);
    }
    case MSG_DESTROY:
        self->control = nullptr;
        if (self->imageKey) KnobImages_Release(u32(self->imageKey));
        self->imageKey = 0;
        break;
    case MSG_SIZE: Knob_Layout(self, reinterpret_cast<WINDOWRECT*>(a)); break;
    case MSG_XML_READ:
        if (!Object_ReadCommonXml(self, reinterpret_cast<XML_TAG*>(a), 1)) return 0;
        // A mode read with bit 1 set becomes type 2 (endless), and the bit is removed so that mode
        // keeps only bit 0.
        if (self->mode & 2) {
            self->type = 2;
            self->mode &= ~2;
        }
        Window_SetTransparent(self, 1);
        // Applies colours, the unlimited flag and layout from the values just read.
        Window_SendMessage(self, MSG_CHANGE_END, 0, 0, 0);
        return Object_Message(window, message, a, b, c);
    case MSG_XML_WRITE: return ObjectClass_WriteXml(self, a);
    // Moves are consumed; touch positions are read each tick instead.
    case MSG_MOUSEMOVE: return 1;
    case MSG_LBUTTONDOWN:
    case MSG_LBUTTONDBLCLK:
    case MSG_MOUSEENTER: return Knob_TouchDown(self, reinterpret_cast<CURSOR*>(a), message);
    case MSG_LBUTTONUP:
    case MSG_MOUSELEAVE: return Knob_TouchUp(self, reinterpret_cast<CURSOR*>(a), message);
    case MSG_CHANGE_END:
        self->drawnColor[0] = COLOR(self->color[0]);
        self->drawnColor[1] = COLOR(self->color[1]);
        // Only endless knobs leave x unbounded. The other types are also clamped to 0..1 in
        // Knob_Tick.
        if (self->type == 2)
            self->x.flags |= VARIABLE_UNLIMITED;
        else
            self->x.flags &= ~VARIABLE_UNLIMITED;
        Knob_Layout(self, &self->rect);
        return 1;
    default: break;
    }
    return Object_Message(window, message, a, b, c);
}

void Knob_Tick(OBJECT* object)
{
    KNOB* self = static_cast<KNOB*>(object);
    i32 w = self->rect.width, T = Knob_TextHeight(self);
    float* x = Variable_Floats(&self->x);
    float* z = Variable_Floats(&self->z);
    float* attraction = Variable_Floats(&self->attraction);
    float* friction = Variable_Floats(&self->friction);
    float* speed = Variable_Floats(&self->speed);
    if (!x || !z || !attraction || !friction || !speed) return;

    // A value written from outside becomes the new target, and the velocity is dropped so the
    // physics does not pull x back.
    if (self->objectFlags & OBJECT_FROM_OUTSIDE) {
        self->target[0] = self->target[1] = x[0];
        self->velocity[0] = self->velocity[1] = 0.0f;
    }
    // A grid forces direct placement (physic 0), so snapped values are not smoothed away.
    i32 p = self->grid ? 0 : self->physic;

    i32 n = 0;
    float sumX = 0.0f, sumY = 0.0f;
    i32 X = Window_GetScreenX(self), Y = Window_GetScreenY(self);
    for (CURSOR* t = ObjectTouch_Next(self, nullptr); t; t = ObjectTouch_Next(self, t)) {
        // Sums each touch's distance from the right edge and from the top of the knob area below
        // the text. Dividing by n gives their average.
        sumX += float(X + w - Cursor_GetX(t));
        sumY += float(Cursor_GetY(t) - (Y + T));
        n++;
    }
    if (n > 0) {
        float dx = sumX * Object_Recip(n), dy = sumY * Object_Recip(n);
        float rw = Object_Recip(w);
        float position = x[0];
        // With mode bit 0 clear the knob is linear: dragging up by the knob's width adds 0.33. For
        // example, with w = 100, a drag up of 30 px adds 0.099. Here previousAngle holds the start
        // position u, not an angle, and stays fixed during the drag.
        if (!(self->mode & 1)) {
            // Linear and endless dragging turn interpolation (physic 1) into direct placement.
            if (p == 1) p = 0;
            float u = -dy * rw;
            if (self->previousAngle == KNOB_NO_ANGLE) {
                self->previousAngle = u;
                self->startValue = x[0];
                self->turned = 0.0f;
            }
            position = self->startValue + 0.33f * (u - self->previousAngle);
            self->unwrapped = position;
        } else {
            // Centres the averaged point on the knob in width units and takes its angle, moved
            // into 0..2pi.
            float ny = dy * rw - 0.5f, nx = dx * rw - 0.5f;
            float theta = Mac_Atan2(ny, nx);
            if (theta < 0.0f) theta += 2.0f * MAC_PI;
            // A NaN angle keeps the current x as the target.
            if (std::isnan(theta)) {
                position = x[0];
            } else if (self->type == 2) {
                if (p == 1) p = 0;
                if (self->previousAngle == KNOB_NO_ANGLE) {
                    self->previousAngle = theta;
                    self->startValue = x[0];
                    self->turned = 0.0f;
                }
                // Endless knobs add each wrapped step to turned. For example, a quarter turn adds
                // pi/2 · KE = 0.25 to the start value.
                float d = Knob_Wrap(theta - self->previousAngle);
                self->previousAngle = theta;
                self->turned += d;
                position = self->startValue + self->turned * Knob_KE;
            } else {
                float u;
                // The first sample maps absolutely: theta = gap gives 0, and theta = 2pi − gap
                // gives (2pi − 2·gap)·K1 = 1.
                if (self->previousAngle == KNOB_NO_ANGLE || self->unwrapped == KNOB_NO_ANGLE) {
                    u = (theta - Knob_GapAngle) * Knob_K1;
                    self->unwrapped = u;
                } else {
                    // Later samples add wrapped steps, so passing the gap does not jump between 1
                    // and 0. u may pass 0..1 and is clamped below.
                    float d = Knob_Wrap(theta - self->previousAngle);
                    u = self->unwrapped + d * Knob_K1;
                    self->unwrapped = u;
                    // One whole turn of travel beyond either end is forgotten.
                    if (u >= Knob_K2 + 1.0f) self->unwrapped = u - Knob_K2;
                    if (self->unwrapped <= -Knob_K2) self->unwrapped += Knob_K2;
                }
                position = u;
                self->previousAngle = theta;
            }
        }
        self->target[0] = position;
        self->target[1] = 0.0f;
    }

    float pos[2] = {x[0], 0.0f};
    // physic 2 accelerates toward the target only while touched, then moves with friction and
    // speed; the bounce flag is set for every type but endless. physic 1 interpolates toward the
    // target, and 0 jumps to it.
    if (p == 2) {
        if (n > 0) Physics_Accelerate(self->velocity, self->target[0] - x[0], self->target[1], attraction[0]);
        Physics_MoveBounce(pos, self->velocity, self->type != 2, nullptr, nullptr, friction[0], speed[0]);
    } else if (p == 1) {
        Physics_Interpolate(pos, self->target[0], self->target[1], 1.0f, 1.0f, attraction[0]);
    } else {
        pos[0] = self->target[0];
    }
    float newX = pos[0];
    if (self->type != 2) newX = Mac_ClampF(newX, 0.0f, 1.0f);
    // Snaps to grid_steps evenly spaced values. For example, 5 steps give k = 4, and x = 0.3
    // becomes round(1.2)/4 = 0.25.
    if (self->grid && self->grid_steps >= 2) {
        float k = float(self->grid_steps - 1);
        newX = Math_Round(newX * k) / k;
    }
    // x is written only when it changes, and Variable_SetHeld is called first.
    if (newX != x[0]) {
        Variable_SetHeld(&self->x, 1, 0);
        x[0] = newX;
    }
    bool touched = n > 0;
    // z becomes 1 while any taken touch is present and 0 otherwise, updated only on change.
    if (touched != (z[0] > 0.0f)) {
        Variable_SetHeld(&self->z, 1, 0);
        z[0] = touched ? 1.0f : 0.0f;
    }

    // NameText and ValueText are shared scratch strings, rebuilt for each knob on each tick.
    NameText.Assign(self->label ? Object_NameText(self) : "");
    if (self->value)
        ObjectClass_FormatValue(&self->valueVar, self->precision, self->unit.text, &ValueText);
    else
        ValueText.Clear();
    bool textsDiffer = self->nameView.text() != (NameText.text ? NameText.text : "") ||
                       self->valueView.text() != (ValueText.text ? ValueText.text : "");
    // Nothing is invalidated unless x or a text differs from what was last drawn.
    if (x[0] == self->lastDrawnX && !textsDiffer) return;
    self->lastDrawnX = x[0];
    ObjectClass_SetLabelText(&self->nameView, NameText.text);
    ObjectClass_SetLabelText(&self->valueView, ValueText.text);
    Knob_UpdateMasks(self, T);
    Object_Invalidate(self);
}

int Knob_Redraw(WINDOW* window, int w, int H)
{
    KNOB* self = static_cast<KNOB*>(window);
    // Images are looked up by the drawn width. Without them nothing is drawn.
    KNOB_IMAGES* E = KnobImages_Find(u32(w));
    if (!E) return 0;
    GFX_DRIVER* gfx = &Gfx_Driver;
    i32 T = Knob_TextHeight(self), kh = H - T;
    COLOR C0 = self->drawnColor[0], C1 = self->drawnColor[1];
    // Draws the value last stored by Knob_Tick, so drawing matches the masks rotated there.
    float v = self->lastDrawnX;
    // Every layer is the face image tiled over the knob area in one colour. Masked layers begin a
    // mask, fill shapes, apply the mask, draw the face and disable the mask.
    auto face = [&](COLOR colour) { gfx->DrawBitmapTiled(0, T, E->face, w, kh, colour, 3); };
    auto maskOn = [&]() {
        gfx->BeginClipMask();
        gfx->SetClipMaskRef(1);
    };
    auto maskApply = [&]() {
        gfx->EndClipMask();
        gfx->ApplyClipMask();
    };

    // Body.
    if (E->innerRing) {
        // With an inner ring image, the body uses a fixed colour instead of a darkened C1.
        face(0x3F000000);
    } else if (self->type == 2) {
        face(Gfx_OffsetColor(C1, -80));
    } else {
        // Types 0 and 1 mask the body with the whole knob area, the gap triangle and, for type 1,
        // the needle before drawing the darkened face.
        maskOn();
        gfx->FillRect(0, T, w, kh, MASK_SHAPE);
        gfx->SetClipMaskRef(0);
        Knob_FillPoints(E->gapTriangle, E->gapTriangleCount, T);
        if (self->type == 1) Knob_FillPoints(E->needle, E->needleCount, T);
        maskApply();
        face(Gfx_OffsetColor(C1, -80));
        gfx->DisableClipMask();
    }

    // Arc.
    if (self->type == 0) {
        // At x = 0 type 0 draws no arc. Up to half, the left half rectangle and the gap triangle
        // are filled along with the two masks.
        if (v > 0.0f) {
            maskOn();
            if (v <= 0.5f) {
                gfx->FillRect(0, T, w / 2, kh, MASK_SHAPE);
                gfx->SetClipMaskRef(0);
                Knob_FillPoints(E->gapTriangle, E->gapTriangleCount, T);
            }
            MaskPolygon_Fill(&self->leftMask, T);
            MaskPolygon_Fill(&self->rightMask, T);
            maskApply();
            face(C1);
            gfx->DisableClipMask();
        }
    } else if (self->type == 1) {
        // Bipolar knobs fill only the mask on the side of the value, plus the opposite half
        // rectangle and the needle.
        maskOn();
        if (v > 0.5f) {
            MaskPolygon_Fill(&self->leftMask, T);
            gfx->SetClipMaskRef(0);
            gfx->FillRect(0, T, w / 2, kh, MASK_SHAPE);
        } else {
            MaskPolygon_Fill(&self->rightMask, T);
            gfx->SetClipMaskRef(0);
            gfx->FillRect(w / 2, T, w / 2, kh, MASK_SHAPE);
        }
        if (E->needleCount) {
            gfx->SetClipMaskRef(0);
            Knob_FillPoints(E->needle, E->needleCount, T);
        }
        maskApply();
        face(C1);
        gfx->DisableClipMask();
    } else {
        maskOn();
        MaskPolygon_Fill(&self->endlessBar, T);
        maskApply();
        face(C1);
        gfx->DisableClipMask();
    }

    // Overlay: the gap edges and the bipolar centre line, inside the face.
    if (self->type != 2 && (self->type == 1 || E->gapLine)) {
        maskOn();
        face(C0);
        maskApply();
        if (E->gapLine) {
            gfx->DrawBitmap(w / 2, T + kh / 2, E->gapLine, C0, 0);
            gfx->DrawBitmap(w / 4, T + kh / 2, E->gapLine, C0, 1);
        }
        if (self->type == 1 && E->centreLine) gfx->DrawBitmap(0, T, E->centreLine, C0, 0);
        gfx->DisableClipMask();
    }

    // Rings.
    if (E->outerRing) gfx->DrawBitmapTiled(0, T, E->outerRing, w, kh, C0, 3);
    if (E->innerRing) gfx->DrawBitmapTiled(0, T, E->innerRing, w, kh, C0, 3);

    // Texts.
    if (self->label || self->value) {
        i32 size = ObjectClass_FontSize(self), L = ObjectClass_LineHeight(size);
        // The label takes the top line. The value goes below it, or on the top line when there is
        // no label.
        if (self->label) ObjectClass_DrawLabel(&self->nameView, 3, 0, w - 3, L, size, 0x50, 4, 0x808080);
        if (self->value)
            ObjectClass_DrawLabel(&self->valueView, 3, self->label ? L : 0, w - 3, L, size, 0x50, 4, 0x808080);
    }
    return 0;
}

void Knob_Unregister()
{
    // Removes the reload listener and releases the style file, so registering again does not add a
    // second listener or hold the file twice.
    if (StyleFile) {
        Resource_RemoveListener(StyleFile, KnobSkin_Reload, nullptr);
        Resource_Release(&Resource_Manager, StyleFile);
        StyleFile = nullptr;
    }
    ObjectClass_Unregister(&Knob_Prototype);
}

void Knob_Register(ENGINE*)
{
    Knob_Unregister();
    StyleFile = Resource_GetData(&Resource_Manager, Skin_KnobStyleFile);
    if (StyleFile) {
        Resource_AddListener(StyleFile, KnobSkin_Reload, nullptr);
        // When the style data is already present, the skin is loaded at once instead of waiting
        // for a resource event.
        if (StyleFile->data) KnobSkin_Reload(RESOURCE_EVENT_LOADED, StyleFile, nullptr);
    }
    KNOB* p = &Knob_Prototype;
    Object_CreateAttributeList(p);
    Object_AddCommonAttributes(p, 1, 1, 0);
    Object_AddIntAttribute(p, "grid", &p->grid, 0, 1, 1, 0);
    // grid_steps accepts 0 to 33. Snapping uses it only from 2 steps up.
    Object_AddIntAttribute(p, "grid_steps", &p->grid_steps, 0, 33, 1, 0);
    Object_AddIntAttribute(p, "label", &p->label, 0, 1, 1, 0);
    Object_AddIntAttribute(p, "value", &p->value, 0, 1, 1, 0);
    Object_AddStringAttribute(p, "unit", &p->unit, 0);
    Object_AddIntAttribute(p, "precision", &p->precision, 0, 9, 1, 0);
    Object_AddIntAttribute(p, "type", &p->type, 0, 2, 1, 0);
    Object_AddIntAttribute(p, "mode", &p->mode, 0, 3, 1, 0);
    // color takes two values over the full int range, colour 0 and colour 1.
    Object_AddIntAttribute(p, "color", p->color, INT32_MIN, INT32_MAX, 2, 0);
    Object_AddIntAttribute(p, "cursor", &p->cursor, 0, 3, 1, 0);
    Object_AddIntAttribute(p, "physic", &p->physic, 0, 2, 1, 0);
    Window_RegisterClass(p, OBJECT_TAG);
}
