// The Fader: touches, physics, zoomed window, grid and drawing.
#include "objects/fader.h"

#include "foundation/math_tables.h"
#include "foundation/numeric.h"
#include "objects/object_class.h"
#include "objects/physics.h"
#include "render/gfx.h"
#include "runtime/attribute.h"
#include "windows/input.h"
#include "windows/window.h"

// The prototype instance that registration fills with attributes and registers. The constructor
// gives it the class procedures.
FADER Fader_Prototype;

namespace {
// Indices into Skins in the order of Skin_FaderImages; the assertion checks only that the counts
// agree. The BAR_ images draw the vertical fader, the H_ images the horizontal one, and
// BUTTON_CORNER the cap of both.
enum {
    BAR_BOTTOM,
    BAR_LOWER,
    BAR_LOWER_FLAT,
    BAR_TOP,
    BAR_UPPER,
    BUTTON_CORNER,
    BUTTON_LEFT,
    H_LEFT,
    H_LEFT_FULL,
    H_RIGHT,
    H_RIGHT_FULL,
    H_UPPER,
    H_UPPER_FLAT,
    H_UPPER_FULL,
    H_UPPER_LEFT,
    H_UPPER_RIGHT,
    SKIN_COUNT
};
static_assert(sizeof(Skin_FaderImages) / sizeof(Skin_FaderImages[0]) == SKIN_COUNT);

OBJECT_SKIN Skins[SKIN_COUNT];
// Scratch texts shared by all faders. The tick formats into them and copies the result into the
// fader's own label views right away.
cstring<64> NameText, ValueText;
// Holds "color" from registration on. Each new fader stores the address of its color field under
// that property name.
cstring<16> ColorProperty;

BITMAP* Skin(int i) { return ObjectSkin_Bitmap(&Skins[i]); }

// The geometry of one frame.
struct FADER_GEOMETRY {
    i32 width, height, lineH, textH, vTravel, hTravel, travel;
    bool horizontal;
};

FADER_GEOMETRY Fader_Geometry(FADER* self)
{
    FADER_GEOMETRY g;
    g.width = self->rect.width;
    g.height = self->rect.height;
    g.lineH = (self->label || self->value) ? ObjectClass_LineHeight(ObjectClass_FontSize(self)) : 0;
    g.textH = (self->label || self->value) ? (self->label ? g.lineH : 0) + (self->value ? g.lineH : 0) + 2 : 0;
    g.vTravel = g.height - (Skins[BAR_BOTTOM].height + Skins[BAR_TOP].height + g.textH);
    g.hTravel = g.width - (Skins[H_LEFT].width + Skins[H_RIGHT].width);
    g.horizontal = g.width > g.height;
    g.travel = g.horizontal ? g.hTravel : g.vTravel;
    return g;
}

// A position in 0..1 as whole pixels along the travel of the window lo..hi.
i32 Fader_Pixel(float v, float lo, float hi, i32 travel)
{
    // Rounds by adding 0.5 before truncating: v = 0.5 over 0..1 with a travel of 150 gives 75.5,
    // so 75.
    return Mac_TruncToI32((v - lo) / (hi - lo) * float(travel) + 0.5f);
}
} // namespace

FADER::FADER()
{
    text.Assign("Fader");
    New = Fader_New;
    Delete = Fader_Delete;
    Message = Fader_Message;
    Redraw = Fader_Redraw;
    tickProc = Fader_Tick;
}

WINDOW* Fader_New() { return new FADER(); }

void Fader_Delete(WINDOW* window)
{
    if (window) delete window;
}

// Clamps the rect in place. A vertical fader is at least twice the top bar's width and 200 high. A
// horizontal one is at least 200 wide and tall enough for the text plus the upper edge image
// twice.
void Fader_Layout(FADER* self, WINDOWRECT* rect)
{
    if (rect->width <= rect->height) {
        i32 minW = 2 * Skins[BAR_TOP].width;
        if (rect->width < minW) rect->width = minW;
        if (rect->height < 200) rect->height = 200;
    } else {
        FADER_GEOMETRY g = Fader_Geometry(self);
        if (rect->width < 200) rect->width = 200;
        i32 minH = g.textH + 2 * Skins[H_UPPER].height;
        if (rect->height < minH) rect->height = minH;
    }
}

// Returns 0 when the touch cannot be taken or x has no storage. The cursor attribute picks who
// controls the fader. 0 keeps the first touch until it lifts, 1 takes every touch and the tick
// averages them, and 2 hands control to the newest touch. 3 and 4 grab the cap, 3 only when
// pressed near it.
long Fader_TouchDown(FADER* self, CURSOR* t, int message)
{
    if (!ObjectTouch_CanTake(t) || !self->x.values) return 0;
    if (self->capture) {
        if (message == MSG_MOUSEENTER) return 1;
        Cursor_Capture(t, self);
    }
    if (self->control == t) return 1; // a second press message of the touch in control
    FADER_GEOMETRY g = Fader_Geometry(self);
    switch (self->cursor) {
    case 3:
    case 4: {
        if (self->control) return 1;
        if (g.horizontal) {
            i32 p = Cursor_GetX(t) - Window_GetScreenX(self);
            i32 capStart = self->capPos + Skins[H_LEFT].width, capW = Skins[BUTTON_CORNER].width;
            // With cursor 3, a press farther than the cap width plus 10 pixels from the cap centre
            // is claimed but ignored. Example: centre 100 and cap width 20 accept 70..130.
            if (self->cursor == 3 && (p < capStart - capW - 10 || p > capStart + capW + 10)) return 1;
            self->control = t;
            // grab is the press's offset from the cap in fractions of the travel. The tick
            // subtracts it, so the cap does not jump to the finger.
            self->grab = float(p - capStart) * Object_Recip(g.hTravel);
        } else {
            i32 p = Cursor_GetY(t) - Window_GetScreenY(self);
            i32 capY = g.height - (self->capPos + Skins[BAR_BOTTOM].height), capH = Skins[BUTTON_CORNER].height;
            if (self->cursor == 3 && (p < capY - capH - 10 || p > capY + capH + 10)) return 1;
            self->control = t;
            // Vertical positions grow upward, so the offset is the cap's y minus the press's y.
            self->grab = float(capY - p) * Object_Recip(g.vTravel);
        }
        break;
    }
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
    // Each taken press resets the scroll offset and sets the target to the current value, so
    // taking control moves nothing by itself.
    self->pixelOffset = 0;
    float* x = Variable_Floats(&self->x);
    ObjectTouch_Take(self, t, &self->touchCount);
    self->target = x ? x[0] : 0.0f;
    return 1;
}

long Fader_TouchUp(FADER* self, CURSOR* t, int message)
{
    if (int r = ObjectTouch_End(t, message, self->capture); r != OBJECT_TOUCH_GO) return r;
    ObjectTouch_Let(self, t, &self->touchCount);
    // The touch in control lifting frees control for the next press.
    if (self->control == t) self->control = nullptr;
    return 1;
}

long Fader_Message(WINDOW* window, int message, long a, long b, long c)
{
    FADER* self = static_cast<FADER*>(window);
    switch (message) {
    case MSG_CREATE: {
        if (!Object_AttachToParent(self, reinterpret_cast<const string*>(a))) return 0;
        // Defaults: no grid, no texts, precision 3, capture on, first-touch control, physics mode
        // 1 and an unzoomed window of 0..1.
        self->grid = 0;
        self->grid_steps = 1;
        self->label = self->value = 0;
        self->unit.Clear();
        self->precision = 3;
        self->color = self->drawColor = 0x185A6D;
        self->capture = 1;
        self->cursor = 0;
        self->physic = 1;
        self->zoom = 1.0f;
        self->grab = self->target = 0.0f;
        self->velocity[0] = self->velocity[1] = 0.0f;
        self->touchCount = self->capPos = self->pixelOffset = 0;
        self->control = nullptr;
        self->viewLo = 0.0f;
        self->viewHi = 1.0f;
        // Any definition failing refuses the creation. x is the position and z whether the fader
        // is touched. value is what the value line shows, and the last three drive the physics.
        if (!Object_DefineVariable(self, &self->x, "x", 1, VARIABLE_BUILTIN, 0) ||
            !Object_DefineVariable(self, &self->z, "z", 1, VARIABLE_BUILTIN, 0) ||
            !Object_DefineVariable(self, &self->valueVar, "value", 1, 0, 1) ||
            !Object_DefineVariable(self, &self->attraction, "attraction", 1, 0, 0) ||
            !Object_DefineVariable(self, &self->friction, "friction", 1, 0, 0) ||
            !Object_DefineVariable(self, &self->speed, "speed", 1, 0, 0))
            return 0;
        Variable_Floats(&self->x)[0] = 0.0f;
        PropertyList_Set(self, &ColorProperty, u64(uintptr_t(&self->color)));
        // value shows x unless a script changes it. attraction 1, friction 0.9 and speed 1 are the
        // physics defaults.
        Variable_SetExpression(&self->valueVar, "x");
        Variable_SetExpression(&self->attraction, "1");
        Variable_SetExpression(&self->friction, "0.9");
        Variable_SetExpression(&self->speed, "1");
        // The initial rect is raised to the minimum before the change is announced.
        Fader_Layout(self, &self->rect);
        return Object_NotifyChanged(self, message, a, b, c);
    }
    case MSG_DESTROY: self->control = nullptr; break;
    // a is the proposed rect, clamped in place before the default handling sees it.
    case MSG_SIZE: Fader_Layout(self, reinterpret_cast<WINDOWRECT*>(a)); break;
    // The label and value switches change the text height and so the minimum size, which is why
    // the layout runs again here.
    case MSG_CHANGE_END:
        self->drawColor = COLOR(self->color);
        Fader_Layout(self, &self->rect);
        return 1;
    case MSG_XML_READ: return ObjectClass_ReadXml(self, a, b, c);
    case MSG_XML_WRITE: return ObjectClass_WriteXml(self, a);
    // Positions are read from the cursors in the tick.
    case MSG_MOUSEMOVE: return 1;
    case MSG_LBUTTONDOWN:
    case MSG_LBUTTONDBLCLK:
    case MSG_MOUSEENTER: return Fader_TouchDown(self, reinterpret_cast<CURSOR*>(a), message);
    case MSG_LBUTTONUP:
    case MSG_MOUSELEAVE: return Fader_TouchUp(self, reinterpret_cast<CURSOR*>(a), message);
    default: break;
    }
    return Object_Message(window, message, a, b, c);
}

// Each tick keeps the zoomed window around x and turns the touches into a target. It then moves x
// toward the target by the physics mode, snaps it to the grid, and repaints only when the cap
// pixel, the texts or the window change.
void Fader_Tick(OBJECT* object)
{
    FADER* self = static_cast<FADER*>(object);
    FADER_GEOMETRY g = Fader_Geometry(self);
    float* x = Variable_Floats(&self->x);
    float* z = Variable_Floats(&self->z);
    float* attraction = Variable_Floats(&self->attraction);
    float* friction = Variable_Floats(&self->friction);
    float* speed = Variable_Floats(&self->speed);
    if (!x || !z || !attraction || !friction || !speed) return;

    // The zoomed window around the value.
    float oldLo = self->viewLo, oldHi = self->viewHi;
    bool viewChanged = false;
    // The window is 1/zoom wide and keeps the value at the same relative place. Example: zoom 2,
    // window 0..1 and x = 0.6 give lo = 0.6 - 0.6 / 2 = 0.3 and hi = 0.8. It is recomputed, and
    // marked changed, on every zoomed tick.
    if (self->zoom > 1.0f) {
        float v = x[0];
        float lo = Mac_ClampF(v - ((v - self->viewLo) / (self->viewHi - self->viewLo)) / self->zoom, 0.0f, v);
        float hi = Mac_ClampF(lo + 1.0f / self->zoom, v, 1.0f);
        // A value from outside may be anything: the window stays a proper part of 0..1.
        if (!(lo >= 0.0f && lo < hi && hi <= 1.0f)) lo = 0.0f, hi = 1.0f;
        self->viewLo = lo;
        self->viewHi = hi;
        viewChanged = true;
    } else if (self->viewLo != 0.0f || self->viewHi != 1.0f) {
        self->viewLo = 0.0f;
        self->viewHi = 1.0f;
        viewChanged = true;
    }

    // A value set from outside becomes the target and stops all movement, so the physics does not
    // pull it back.
    if (self->objectFlags & OBJECT_FROM_OUTSIDE) {
        self->target = x[0];
        self->velocity[0] = self->velocity[1] = 0.0f;
    }
    float pos = x[0];
    // A grid forces direct movement. Otherwise physic chooses 0 direct, 1 interpolated or 2 with
    // velocity.
    i32 mode = self->grid ? 0 : self->physic;

    // The touches along the travel.
    i32 n = 0, overflow = 0;
    float sumAlong = 0.0f;
    float grabPixels = self->grab * float(g.travel);
    for (CURSOR* t = ObjectTouch_Next(self, nullptr); t; t = ObjectTouch_Next(self, t)) {
        float along;
        if (g.horizontal)
            along = float(Cursor_GetX(t) - (Window_GetScreenX(self) + Skins[H_LEFT].width));
        else
            along = float(Window_GetScreenY(self) + g.textH + Skins[BAR_TOP].height + g.vTravel - Cursor_GetY(t));
        // e is where the cap would sit for this touch. Beyond either end, the excess pixels become
        // the overflow, negative below and positive above; the last touch beyond an end decides
        // it.
        float e = along - grabPixels;
        if (e < 0.0f)
            overflow = Mac_TruncToI32(e);
        else if (e > float(g.travel))
            overflow = Mac_TruncToI32(e - float(g.travel));
        // Cursor modes 0 to 2 keep the touch on the travel; the grabbing modes do not.
        if (self->cursor <= 2) along = Mac_ClampF(along, 0.0f, float(g.travel + 1));
        sumAlong += along;
        n++;
    }

    // Each tick, overflow scrolls the window by 5 percent of its range per travel length of
    // overflow. Example: 20 pixels over, travel 200 and range 0.5 move it by 0.0025. At zoom 1 the
    // range is 1, and the clamp keeps the window at 0..1.
    if (overflow != 0 && g.travel > 0) {
        float range = self->viewHi - self->viewLo;
        self->viewLo = Mac_ClampF(self->viewLo + float(overflow) * 0.05f * range / float(g.travel), 0.0f, 1.0f - range);
        self->viewHi = self->viewLo + range;
        viewChanged = true;
    } else if (viewChanged) {
        // When the window moved for another reason, the target's pixel shift goes into the touch
        // sum. This way, touches that have not moved keep pointing near the same value.
        self->pixelOffset += Fader_Pixel(self->target, self->viewLo, self->viewHi, g.travel) -
                             Fader_Pixel(self->target, oldLo, oldHi, g.travel);
    }

    // The touches set the target only in direct mode or with nonzero attraction. Example: touches
    // at 50 and 150 pixels on a travel of 200 over the window 0..1 give 0.5.
    if (n > 0 && (mode == 0 || attraction[0] != 0.0f)) {
        float t = (sumAlong + float(self->pixelOffset)) * Object_Recip(n) * Object_Recip(g.travel);
        if (self->cursor >= 3) t -= self->grab;
        self->target = self->viewLo + (self->viewHi - self->viewLo) * Mac_ClampF(t, 0.0f, 1.0f);
    }

    // z reports 1 while any touch is taken and is written only on change.
    float touched = n > 0 ? 1.0f : 0.0f;
    if (z[0] != touched) {
        Variable_SetHeld(&self->z, 1, 0);
        z[0] = touched;
    }

    if (mode == 0) {
        pos = self->target;
    } else if (mode == 1) {
        float p[2] = {pos, 0.0f};
        Physics_Interpolate(p, self->target, 0.0f, 1.0f, 1.0f, attraction[0]);
        pos = p[0];
    } else {
        // Mode 2 accelerates only while touched. After release, x keeps moving by its velocity
        // under friction and speed.
        if (n > 0) Physics_Accelerate(self->velocity, self->target - pos, 0.0f, attraction[0]);
        float p[2] = {pos, pos};
        Physics_MoveBounce(p, self->velocity, 1, nullptr, nullptr, friction[0], speed[0]);
        pos = p[0];
    }

    float newX = Mac_ClampF(pos, 0.0f, 1.0f);
    // Snaps to grid_steps evenly spaced values: 5 steps and 0.6 give round(2.4) / 4 = 0.5. Fewer
    // than 2 steps do not snap.
    if (self->grid && self->grid_steps >= 2) {
        float k = float(self->grid_steps - 1);
        newX = Math_Round(newX * k) / k;
    }
    if (newX != x[0]) {
        Variable_SetHeld(&self->x, 1, 0);
        x[0] = newX;
    }

    // The name text appears only with label on and the value text only with value on; otherwise an
    // empty text clears the view.
    NameText.Assign(self->label ? Object_NameText(self) : "");
    if (self->value)
        ObjectClass_FormatValue(&self->valueVar, self->precision, self->unit.text, &ValueText);
    else
        ValueText.Clear();

    i32 capPos = Fader_Pixel(x[0], self->viewLo, self->viewHi, g.travel);
    int textsChanged = ObjectClass_SetLabelText(&self->labelView, NameText.text);
    textsChanged |= ObjectClass_SetLabelText(&self->valueView, ValueText.text);
    // Repaints only when something visible changed.
    if (capPos == self->capPos && !textsChanged && !viewChanged) return;
    self->capPos = capPos;
    Object_Invalidate(self);
}

// W <= H draws vertically, matching the geometry's rule for horizontal.
int Fader_Redraw(WINDOW* window, int W, int H)
{
    FADER* self = static_cast<FADER*>(window);
    FADER_GEOMETRY g = Fader_Geometry(self);
    GFX_DRIVER* gfx = &Gfx_Driver;
    COLOR color = self->drawColor;
    i32 capPos = self->capPos;
    float lo = self->viewLo, hi = self->viewHi, span = hi - lo;
    bool gridDrawn = self->grid && self->grid_steps >= 2;

    // Clears the text area at the top, then draws the label line and below it the value line,
    // which moves up when there is no label.
    if (g.textH) {
        gfx->FillRect(0, 0, W, g.textH, 0);
        i32 size = ObjectClass_FontSize(self);
        if (self->label) ObjectClass_DrawLabel(&self->labelView, 3, 0, W - 3, g.lineH, size, 80, 4, 0x808080);
        if (self->value)
            ObjectClass_DrawLabel(&self->valueView, 3, self->label ? g.lineH : 0, W - 3, g.lineH, size, 80, 4,
                                  0x808080);
    }

    if (W <= H) {
        i32 topH = Skins[BAR_TOP].height, bottomH = Skins[BAR_BOTTOM].height, capH = Skins[BUTTON_CORNER].height;
        // topY is the top of the travel, and the cap rises as capPos grows.
        i32 topY = g.textH + topH;
        i32 capY = topY + g.vTravel - capPos;
        if (!gridDrawn) {
            // The lower bar starts up to 8 pixels above the cap and ends exactly at the bottom of
            // the travel, with a height that is a multiple of 8. Example: capPos 21 starts 3
            // pixels above the cap and spans 24. The upper bar and top drawn next cover the
            // overlap.
            i32 rest = capPos % 8;
            gfx->DrawBitmapTiled(0, capY - (8 - rest), Skin(BAR_LOWER), W, capPos + 8 - rest, color, 1);
            gfx->DrawBitmapTiled(0, topY, Skin(BAR_UPPER), W, capY - topY, color, 1);
            gfx->DrawBitmapTiled(0, g.textH, Skin(BAR_TOP), W, topH, color, 1);
        } else {
            gfx->DrawBitmapTiled(0, g.textH, Skin(BAR_TOP), W, topH, color, 1);
            gfx->DrawBitmapTiled(0, capY, Skin(BAR_LOWER_FLAT), W, capPos, color, 1);
            gfx->DrawBitmapTiled(0, topY, Skin(BAR_UPPER), W, capY - topY, color, 1);
            // Only interior grid lines, at i / (steps - 1): 5 steps draw 0.25, 0.5 and 0.75, each
            // only when inside the window.
            for (i32 i = 1; i <= self->grid_steps - 2; i++) {
                float f = float(i) / float(self->grid_steps - 1);
                if (f > hi) break;
                if (f < lo) continue;
                i32 y = Mac_TruncToI32((1.0f - (f - lo) / span) * float(g.vTravel) + float(topY) + 0.5f);
                gfx->FillRect(21, y, W - 42, 1, color);
            }
        }
        gfx->DrawBitmapTiled(0, H - bottomH, Skin(BAR_BOTTOM), W, bottomH, color, 1);
        // The cap spans capH plus 10 pixels on each side of capY, the same zone that cursor mode 3
        // accepts.
        gfx->DrawBitmapTiled(0, capY - capH - 10, Skin(BUTTON_CORNER), W, 2 * capH + 20, 0xBF808080, 3);
        // When zoomed, a tick mark at every 0.1 that falls in the window shows where the window
        // lies within 0..1.
        if (self->zoom > 1.0f) {
            for (i32 k = 0; k <= 10; k++) {
                float v = float(k) * 0.1f;
                if (v > hi) break;
                if (v < lo) continue;
                i32 y = Mac_TruncToI32((1.0f - (v - lo) / span) * float(g.vTravel) + float(topY) + 0.5f);
                gfx->FillRect(6, y, 15, 1, 0x808080);
            }
        }
        return 0;
    }

    i32 leftW = Skins[H_LEFT].width, rightW = Skins[H_RIGHT].width, capW = Skins[BUTTON_CORNER].width;
    i32 barH = H - g.textH, uH = Skins[H_UPPER_LEFT].height;
    // capX is the cap centre in window pixels, the same position the press test uses.
    i32 capX = capPos + leftW;
    gfx->DrawBitmap(0, g.textH, Skin(H_UPPER_LEFT), color, 0);
    gfx->DrawBitmap(0, H - uH, Skin(H_UPPER_LEFT), color, 2);
    gfx->DrawBitmapRegion(0, g.textH + uH, Skin(H_LEFT), leftW, barH - 2 * uH, color, 0);
    gfx->DrawBitmap(W - rightW, g.textH, Skin(H_UPPER_RIGHT), color, 0);
    gfx->DrawBitmap(W - rightW, H - uH, Skin(H_UPPER_RIGHT), color, 2);
    gfx->DrawBitmapRegion(W - rightW, g.textH + uH, Skin(H_RIGHT), rightW, barH - 2 * uH, color, 0);
    // Left of the cap go the filled images, or one flat tiled fill when a grid shows; right of the
    // cap the empty images fill up to the right end.
    if (!gridDrawn) {
        gfx->DrawBitmapRegion(leftW, g.textH, Skin(H_UPPER_FULL), capX - leftW, uH, color, 0);
        gfx->DrawBitmapRegion(leftW, g.textH + uH, Skin(H_LEFT_FULL), capX - leftW, barH - 2 * uH, color, 0);
        gfx->DrawBitmapRegion(leftW, H - uH, Skin(H_UPPER_FULL), capX - leftW, uH, color, 2);
    } else {
        gfx->DrawBitmapTiled(leftW, g.textH, Skin(H_UPPER_FLAT), capX - leftW, barH, color, 2);
    }
    i32 emptyW = W - (rightW + capX);
    gfx->DrawBitmapRegion(capX, g.textH, Skin(H_UPPER), emptyW, uH, color, 0);
    gfx->DrawBitmapRegion(capX, g.textH + uH, Skin(H_RIGHT_FULL), emptyW, barH - 2 * uH, color, 0);
    gfx->DrawBitmapRegion(capX, H - uH, Skin(H_UPPER), emptyW, uH, color, 2);
    // Vertical grid lines with the same spacing as the vertical fader's.
    if (self->grid && self->grid_steps >= 3) {
        for (i32 i = 1; i <= self->grid_steps - 2; i++) {
            float f = float(i) / float(self->grid_steps - 1);
            if (f > hi) break;
            if (f < lo) continue;
            i32 xg = Mac_TruncToI32(float(leftW) + (f - lo) / span * float(g.hTravel) + 0.5f);
            gfx->FillRect(xg, g.textH + 21, 1, barH - 42, color);
        }
    }
    // Drawn after the bar and grid lines, so the cap covers them.
    gfx->DrawBitmapTiled(capX - capW - 10, g.textH, Skin(BUTTON_CORNER), 2 * capW + 20, barH, 0xBF808080, 3);
    if (self->zoom > 1.0f) {
        for (i32 k = 0; k <= 10; k++) {
            float v = float(k) * 0.1f;
            if (v > hi) break;
            if (v < lo) continue;
            i32 xt = Mac_TruncToI32((v - lo) / span * float(g.hTravel) + float(leftW) + 0.5f);
            gfx->FillRect(xt, 6, 1, 15, 0x808080);
        }
    }
    return 0;
}

// Register calls this first, so a second registration starts over.
void Fader_Unregister()
{
    ObjectSkin_Release(Skins, SKIN_COUNT);
    ObjectClass_Unregister(&Fader_Prototype);
}

// If any skin image is missing, the class stays unregistered. The ranges given here are grid_steps
// 0..33, cursor 0..4, physic 0..2 and zoom 1..50.
void Fader_Register(ENGINE*)
{
    Fader_Unregister();
    if (!ObjectSkin_Acquire(Skin_FaderImages, SKIN_COUNT, Skins)) return;
    ColorProperty.Assign("color");
    FADER* p = &Fader_Prototype;
    Object_CreateAttributeList(p);
    Object_AddCommonAttributes(p, 1, 1, 0);
    Object_AddIntAttribute(p, "grid", &p->grid, 0, 1, 1, 0);
    Object_AddIntAttribute(p, "grid_steps", &p->grid_steps, 0, 33, 1, 0);
    Object_AddIntAttribute(p, "label", &p->label, 0, 1, 1, 0);
    Object_AddIntAttribute(p, "value", &p->value, 0, 1, 1, 0);
    Object_AddStringAttribute(p, "unit", &p->unit, 0);
    Object_AddIntAttribute(p, "precision", &p->precision, 0, 9, 1, 0);
    Object_AddIntAttribute(p, "color", &p->color, INT32_MIN, INT32_MAX, 1, 0);
    Object_AddIntAttribute(p, "capture", &p->capture, 0, 1, 1, 0);
    Object_AddIntAttribute(p, "cursor", &p->cursor, 0, 4, 1, 0);
    Object_AddIntAttribute(p, "physic", &p->physic, 0, 2, 1, 0);
    Object_AddFloatAttribute(p, "zoom", &p->zoom, 1, 0, 1.0f, 50.0f);
    Window_RegisterClass(p, OBJECT_TAG);
}
