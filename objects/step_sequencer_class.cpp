// Step sequencers: the three kinds' registration, attributes, messages, touch
// editing (toggling and painting cells, drawing levels) and drawing.
#include <cmath>

#include "foundation/math_tables.h"
#include "foundation/numeric.h"
#include "objects/object_class.h"
#include "objects/step_sequencer.h"
#include "render/gfx.h"
#include "runtime/attribute.h"
#include "runtime/engine.h"
#include "script/vm.h"
#include "windows/input.h"
#include "windows/window.h"

// One prototype per kind, indexed by kind. The constructor wires each one's class procedures, and
// registration hangs that kind's attribute list on it.
STEPSEQUENCER StepSequencer_Prototypes[3] = {STEPSEQUENCER(0), STEPSEQUENCER(1), STEPSEQUENCER(2)};

namespace {
// Indexed by kind. The constructor assigns the matching name as the window text.
const char* const ClassNames[3] = {"StepSwitch", "StepSlider", "StepNote"};
enum { SKIN_PADS, SKIN_TOP, SKIN_LEFT, SKIN_COUNT };
// Skin slots shared by every sequencer of every kind. Registration acquires the slots and drawing
// reads them.
OBJECT_SKIN Skins[SKIN_COUNT];
// Scratch text for labels, shared by every sequencer and refilled on each draw.
cstring<256> TextBuffer;

// Paint owner data kept on a cursor: the low 16 bits hold the last painted step, PAINT_STROKE
// marks a stroke in progress, and PAINT_ON holds the value being painted. Turning step 5 on gives
// 5 + 0x10000 + 0x20000 = 0x30005.
constexpr u32 PAINT_STROKE = 0x10000, PAINT_ON = 0x20000;

// Switch and note kinds draw cells in rows; the slider draws one bar per step.
bool HasGrid(const STEPSEQUENCER* self) { return self->kind != STEPSEQ_SLIDER; }

// Grid kinds fill rows of ceil(stepCount / rows) columns, so 16 steps in 3 rows gives 6 columns
// with the last row short. A rows value below 1 is treated as 1.
i32 Columns(const STEPSEQUENCER* self)
{
    if (!HasGrid(self)) return self->stepCount;
    i32 r = self->rows > 0 ? self->rows : 1;
    return (self->stepCount + r - 1) / r;
}

// The label strip's height (L + 4), 0 without a label.
i32 LabelStrip(STEPSEQUENCER* self)
{
    if (!self->label) return 0;
    return ObjectClass_LineHeight(ObjectClass_FontSize(self)) + 4;
}

// Grid kinds need at least 24 px per column and 24 px per row plus the label strip; the slider
// needs only 24 px of height. For example, 16 steps in 2 rows with no label needs at least 192 ×
// 48.
void SizeRule(STEPSEQUENCER* self, WINDOWRECT* rect)
{
    i32 minW = 24 * Columns(self);
    i32 minH = HasGrid(self) ? 24 * self->rows + LabelStrip(self) : 24;
    if (rect->width < minW) rect->width = minW;
    if (rect->height < minH) rect->height = minH;
}

// Resizes only when the size rule actually enlarges the current rect.
void ApplySize(STEPSEQUENCER* self)
{
    WINDOWRECT r;
    Window_GetRect(self, &r);
    WINDOWRECT want = r;
    SizeRule(self, &want);
    if (want.width != r.width || want.height != r.height) Window_SetSize(self, want.width, want.height, 0);
}

// Runs at MSG_CHANGE_END and copies the edited attribute values into the live state, doing work
// only where a value differs.
void ApplyAttributes(STEPSEQUENCER* self)
{
    self->drawColors[0] = COLOR(self->colors[0]);
    // The slider has one colour attribute, so both draw colours come from it.
    self->drawColors[1] = COLOR(self->kind == STEPSEQ_SLIDER ? self->colors[0] : self->colors[1]);
    if (self->stepsAttribute != self->stepCount) StepSequencer_SetSteps(self, self->stepsAttribute);
    if (self->divAttribute != self->div) {
        self->div = self->divAttribute;
        // Divisions divisible by 3, such as 12 or 24, are flagged as triplets.
        self->triplet = self->div % 3 == 0;
    }
    if (self->rowAttribute != self->rows) {
        // Rows are clamped to 1..stepCount, so asking for 8 rows with 4 steps gives 4.
        i32 r = self->rowAttribute >= 1 ? self->rowAttribute : 1;
        if (r > self->stepCount) r = self->stepCount > 0 ? self->stepCount : 1;
        if (r != self->rows) {
            self->rows = self->rowAttribute = r;
            Object_Invalidate(self);
        }
        // The clamped value is written back even when rows did not change, so an out-of-range
        // request reads back as the value in use.
        self->rowAttribute = r;
    }
    // The watcher follows the clock the ticks follow.
    StepSequencer_WatchClock(self, self->clock);
    // Sizing comes last because steps, rows and the label all feed the minimum size.
    ApplySize(self);
}

// Maps a window-local point to a step index, clamped to 0..stepCount-1, and returns 0 when the
// view has no area or there are no steps. For example, with w=160, 8 columns, 2 rows and a 48 px
// grid, the point (45, 30) falls in column 2, row 1, which is step 10.
i32 StepAt(STEPSEQUENCER* self, i32 x, i32 y)
{
    i32 strip = LabelStrip(self);
    i32 w = self->rect.width, G = self->rect.height - strip;
    i32 yy = y - strip, s;
    i32 C = Columns(self);
    if (w <= 0 || G <= 0 || self->stepCount <= 0) return 0;
    if (self->rows >= 2)
        s = (C * x) / w + ((self->rows * yy) / G) * C;
    else
        s = (self->stepCount * x) / w;
    // Points past the end of a short last row clamp to the last step.
    return s < 0 ? 0 : s >= self->stepCount ? self->stepCount - 1 : s;
}

// Returns null when x has no float storage or s is outside x's element count.
float* StepValue(STEPSEQUENCER* self, i32 s)
{
    float* xs = Variable_Floats(&self->x);
    return xs && s >= 0 && u32(s) < self->x.symbol.count ? &xs[s] : nullptr;
}

// Toggles step s; answers the owner value of a stroke painting its new value.
u32 Toggle(STEPSEQUENCER* self, i32 s)
{
    // With no storage for the step, 0 is returned. That value has no PAINT_STROKE bit, so the next
    // paint move toggles a cell to start a stroke.
    float* v = StepValue(self, s);
    if (!v) return 0;
    *v = *v > 0 ? 0.0f : 1.0f;
    // Every direct write to x's floats in this file is followed by this call.
    Variable_SetHeld(&self->x, 1, 0);
    return u32(s) + PAINT_STROKE + (*v > 0 ? PAINT_ON : 0);
}

i32 LocalX(STEPSEQUENCER* self, CURSOR* t) { return Cursor_GetX(t) - Window_GetScreenX(self); }
i32 LocalY(STEPSEQUENCER* self, CURSOR* t) { return Cursor_GetY(t) - Window_GetScreenY(self); }

// Claims a left-button cursor that is unowned or already owned by object touches. The slider only
// captures and tags here; its levels are set in ApplySliderTouches.
long TouchStart(STEPSEQUENCER* self, CURSOR* t, int message)
{
    u32 tag = Cursor_GetOwnerTag(t);
    if ((tag != 0 && tag != OBJECT_TOUCH_TAG) || !(Cursor_GetFlags(t) & CURSOR_LEFT)) return 0;
    bool entering = message == MSG_MOUSEENTER;
    if (!HasGrid(self)) {
        if (self->capture == 1) {
            // With capture on, a cursor entering the slider is acknowledged but is neither
            // captured nor tagged; only a press captures it.
            if (entering) return 1;
            Cursor_Capture(t, self);
        }
        Cursor_SetOwnerTag(t, OBJECT_TOUCH_TAG);
        return 1;
    }
    // With capture on, a cursor sliding into the grid is tagged without toggling a cell.
    if (entering && self->capture == 1) {
        Cursor_SetOwnerTag(t, OBJECT_TOUCH_TAG);
        return 1;
    }
    i32 x = LocalX(self, t), y = LocalY(self, t);
    // A press on the label strip toggles nothing. In paint mode it starts an empty stroke, so the
    // first move off the strip toggles a cell.
    if (self->label && y < LabelStrip(self)) {
        if (self->capture == 1) Cursor_Capture(t, self);
        if (self->paint == 1) Cursor_SetOwnerData(t, 0);
    } else {
        u32 owner = Toggle(self, StepAt(self, x, y));
        if (self->capture == 1) Cursor_Capture(t, self);
        if (self->paint == 1) Cursor_SetOwnerData(t, owner);
    }
    Window_Invalidate(self);
    Cursor_SetOwnerTag(t, OBJECT_TOUCH_TAG);
    return 1;
}

// In paint mode, extends a stroke from the last painted step to the cell under the cursor. With
// capture on, the cursor must still be captured.
void TouchMove(STEPSEQUENCER* self, CURSOR* t)
{
    if (!HasGrid(self)) return;
    if ((self->capture == 1 && !Cursor_IsCaptured(t)) || self->paint == 0) return;
    i32 x = LocalX(self, t), y = LocalY(self, t);
    // Without capture, moving over the label strip drops the stroke.
    if (self->label && y < LabelStrip(self) && self->capture == 0) {
        Cursor_SetOwnerData(t, 0);
        return;
    }
    i32 s = StepAt(self, x, y);
    u32 owner = Cursor_GetOwnerData(t);
    // If no stroke is running yet, the cell under the cursor is toggled and its new value starts
    // the stroke.
    if (!(owner & PAINT_STROKE)) {
        Cursor_SetOwnerData(t, Toggle(self, s));
        Window_Invalidate(self);
        return;
    }
    i32 p = i32(owner & 0xFFFF);
    float v = (owner & PAINT_ON) ? 1.0f : 0.0f;
    if (s == p) return;
    i32 C = Columns(self);
    i32 lo = s, hi = s;
    // Within one row, every step between the last painted step and this one is set, excluding the
    // last painted step. With 8 columns, going from step 2 to step 6 sets steps 3..6, and going
    // from 6 to 2 sets steps 2..5. Across rows, only the current cell is set.
    if (C > 0 && s / C == p / C) {
        lo = s > p ? p + 1 : s;
        hi = s > p ? s : p - 1;
    }
    bool changed = false;
    for (i32 k = lo; k <= hi; k++) {
        float* step = StepValue(self, k);
        if (step && *step != v) {
            *step = v;
            changed = true;
        }
    }
    if (changed) {
        Variable_SetHeld(&self->x, 1, 0);
        Window_Invalidate(self);
    }
    // Keeps the stroke and value bits and records s as the last painted step.
    Cursor_SetOwnerData(t, (owner & ~0xFFFFu) | u32(s));
}

long TouchEnd(STEPSEQUENCER* self, CURSOR* t, int message)
{
    // With capture on, a leave message or a cursor that is no longer captured ends nothing; the
    // message is still reported as handled.
    if (self->capture == 1 && (message == MSG_MOUSELEAVE || !Cursor_IsCaptured(t))) return 1;
    Cursor_ReleaseCapture(t);
    if (HasGrid(self)) Cursor_SetOwnerData(t, 0);
    // Clearing the tag lets other objects claim the cursor.
    Cursor_SetOwnerTag(t, 0);
    return 1;
}

// Read-only: setting is refused, and getting yields parameterPhase as a single integer.
int PhaseAccessor(OBJECT* object, SCRIPT_VALUE* values, i32* count, int get)
{
    if (!get) return 0;
    Parser_SetInt(&values[0], static_cast<STEPSEQUENCER*>(object)->parameterPhase);
    *count = 1;
    return 1;
}

// Attaches to the parent and defines the kind's variables, returning 0 on the first failure. Every
// kind gets x and step. Grid kinds add length, value or velocity, legato and swing. The slider
// adds ramp. The note kind adds pitch and channel, while the other two kinds get out.
long Create(STEPSEQUENCER* self, int message, long a, long b, long c)
{
    if (!Object_AttachToParent(self, reinterpret_cast<const string*>(a))) return 0;
    bool grid = HasGrid(self);
    if (!Object_DefineVariable(self, &self->x, "x", 1, VARIABLE_BUILTIN, 0) ||
        !Object_DefineVariable(self, &self->step, "step", 1, VARIABLE_BUILTIN, 0))
        return 0;
    if (grid) {
        const char* valueName = self->kind == STEPSEQ_NOTE ? "velocity" : "value";
        if (!Object_DefineVariable(self, &self->length, "length", 1, 0, 0)) return 0;
        Variable_SetExpression(&self->length, "0.5");
        if (!Object_DefineVariable(self, &self->value, valueName, 1, 0, 0)) return 0;
        Variable_SetExpression(&self->value, "1.0");
        if (!Object_DefineVariable(self, &self->legato, "legato", 1, 0, 0)) return 0;
        Variable_SetExpression(&self->legato, "0.0");
        if (!Object_DefineVariable(self, &self->swing, "swing", 1, 0, 0)) return 0;
        Variable_SetExpression(&self->swing, "0.0");
    } else {
        if (!Object_DefineVariable(self, &self->ramp, "ramp", 1, 0, 0)) return 0;
        Variable_SetExpression(&self->ramp, "0.0");
    }
    if (self->kind == STEPSEQ_NOTE) {
        if (!Object_DefineVariable(self, &self->pitch, "pitch", 1, 0, 0)) return 0;
        Variable_SetExpression(&self->pitch, "60");
        if (!Object_DefineVariable(self, &self->channel, "channel", 1, 0, 0)) return 0;
        Variable_SetExpression(&self->channel, "1");
    } else if (!Object_DefineVariable(self, &self->out, "out", 1, VARIABLE_BUILTIN, 0)) {
        return 0;
    }
    self->localPosition = 0;
    self->currentStep = 0;
    self->playing = 0;
    self->label = 0;
    self->capture = 1;
    self->clock = 0;
    StepSequencer_WatchClock(self, 0);
    // stepCount and div start at 0, below their attributes' 16, so the first ApplyAttributes runs
    // SetSteps and sets div.
    self->stepCount = 0;
    self->stepsAttribute = 16;
    self->div = 0;
    self->divAttribute = 16;
    self->rowAttribute = self->rows = 1;
    self->lastScheduleTime = INT64_MIN;
    self->colors[0] = self->kind == STEPSEQ_SLIDER ? 0x185A6D : 0x0D343F;
    self->colors[1] = 0x185A6D;
    self->drawColors[0] = COLOR(self->colors[0]);
    self->drawColors[1] = COLOR(self->colors[1]);
    self->grid = 0;
    self->gridSteps = 1;
    Window_SetTransparent(self, 1);
    return Object_NotifyChanged(self, message, a, b, c);
}
} // namespace

// The watcher points back at this sequencer so clock resets reach it.
STEPSEQUENCER::STEPSEQUENCER(i32 k) : kind(k)
{
    text.Assign(ClassNames[k]);
    New = k == 0 ? StepSequencer_NewSwitch : k == 1 ? StepSequencer_NewSlider : StepSequencer_NewNote;
    Delete = StepSequencer_Delete;
    Message = StepSequencer_Message;
    Redraw = StepSequencer_Redraw;
    tickProc = StepSequencer_Tick;
    watcher.sequencer = this;
}

STEPSEQUENCER::~STEPSEQUENCER()
{
    // The note ends were sent at MSG_DESTROY (the engine may be gone now);
    // here only the events go back.
    noteTarget = -1;
    StepSequencer_EndNotes(this);
}

WINDOW* StepSequencer_NewSwitch() { return new STEPSEQUENCER(STEPSEQ_SWITCH); }
WINDOW* StepSequencer_NewSlider() { return new STEPSEQUENCER(STEPSEQ_SLIDER); }
WINDOW* StepSequencer_NewNote() { return new STEPSEQUENCER(STEPSEQ_NOTE); }

void StepSequencer_Delete(WINDOW* window)
{
    if (window) delete window;
}

// Each touch sets the levels along the line from its previous position to its current one, clamped
// to the window, so a fast drag fills every bar it skipped. Bar k spans x from w·k/n.
void StepSequencer_ApplySliderTouches(STEPSEQUENCER* self)
{
    i32 w = self->rect.width, h = self->rect.height, n = self->stepCount;
    if (w <= 0 || h <= 1 || n <= 0) return;
    float* xs = Variable_Floats(&self->x);
    if (!xs) return;
    auto limit = [](i32 v, i32 hi) { return v < 0 ? 0 : v > hi ? hi : v; };
    bool changed = false;
    i32 sx = Window_GetScreenX(self), sy = Window_GetScreenY(self);
    for (CURSOR* t = ObjectTouch_Next(self, nullptr); t; t = ObjectTouch_Next(self, t)) {
        i32 x0 = limit(Cursor_GetX(t) - sx, w - 1), y0 = limit(Cursor_GetY(t) - sy, h - 1);
        i32 x1 = limit(Cursor_GetPrevX(t) - sx, w - 1), y1 = limit(Cursor_GetPrevY(t) - sy, h - 1);
        i32 s0 = n * x0 / w, s1 = n * x1 / w;
        i32 xa = x0, ya = y0, xb = x1, yb = y1;
        // The line is ordered left to right; if both ends are in the same bar, only the current
        // point counts.
        if (s1 < s0) {
            xa = x1, ya = y1, xb = x0, yb = y0;
        } else if (s0 == s1) {
            xb = x0, yb = y0;
        }
        // At least 1, which avoids division by zero and treats spans under 2 px as 1.
        i32 dx = xb - xa < 2 ? 1 : xb - xa;
        i32 lo = s0 < s1 ? s0 : s1, hi = s0 < s1 ? s1 : s0;
        for (i32 k = lo; k <= hi && u32(k) < self->x.symbol.count; k++) {
            // The first bar takes the left end's y; later bars interpolate y at their left edge.
            i32 y = k == lo ? ya : ya + ((w * k / n - xa) * (yb - ya)) / dx;
            y = limit(y, h - 1);
            // The top pixel row gives 1.0 and the bottom row gives 0; with h=101, y=25 gives 0.75.
            float level = float(h - 1 - y) / float(h - 1);
            i32 g = self->gridSteps;
            if (self->grid == 1 && g >= 2) {
                float q = level * float(g - 1);
                // Values below the first grid step round, and values above it round up. With g=5,
                // level 0.6 gives q=2.4, which becomes 3 and then 0.75, while level 0.1 gives
                // q=0.4, which rounds to 0.
                q = q < 1.0f ? Math_Round(q) : std::ceil(q);
                level = q / float(g - 1);
            }
            if (xs[k] != level) {
                xs[k] = level;
                changed = true;
            }
        }
    }
    if (changed) Variable_SetHeld(&self->x, 1, 0);
}

long StepSequencer_Message(WINDOW* window, int message, long a, long b, long c)
{
    STEPSEQUENCER* self = static_cast<STEPSEQUENCER*>(window);
    switch (message) {
    case MSG_CREATE: return Create(self, message, a, b, c);
    case MSG_DESTROY:
        // No note is left sounding on the synthesizer.
        StepSequencer_EndNotes(self);
        List_Remove<ClockWatcherList, ClockWatcher>(&self->watcher);
        break;
    case MSG_SIZE: SizeRule(self, reinterpret_cast<WINDOWRECT*>(a)); break;
    case MSG_XML_READ: return ObjectClass_ReadXml(self, a, b, c);
    case MSG_XML_WRITE: return ObjectClass_WriteXml(self, a);
    case MSG_CHANGE_END: ApplyAttributes(self); return 1;
    case MSG_LBUTTONDOWN:
    case MSG_LBUTTONDBLCLK:
    case MSG_MOUSEENTER: {
        CURSOR* t = reinterpret_cast<CURSOR*>(a);
        return t ? TouchStart(self, t, message) : 0;
    }
    case MSG_MOUSEMOVE: {
        CURSOR* t = reinterpret_cast<CURSOR*>(a);
        // Moves and releases are handled only for cursors tagged by an object touch.
        if (!t || Cursor_GetOwnerTag(t) != OBJECT_TOUCH_TAG) return 0;
        TouchMove(self, t);
        return 1;
    }
    case MSG_LBUTTONUP:
    case MSG_MOUSELEAVE: {
        CURSOR* t = reinterpret_cast<CURSOR*>(a);
        if (!t || Cursor_GetOwnerTag(t) != OBJECT_TOUCH_TAG) return 0;
        return TouchEnd(self, t, message);
    }
    default: break;
    }
    return Object_Message(window, message, a, b, c);
}

int StepSequencer_Redraw(WINDOW* window, int w, int h)
{
    STEPSEQUENCER* self = static_cast<STEPSEQUENCER*>(window);
    GFX_DRIVER* gfx = &Gfx_Driver;
    // Colours are used without their top byte.
    COLOR c0 = self->drawColors[0] & 0xFFFFFF, c1 = self->drawColors[1] & 0xFFFFFF;
    i32 cur = self->currentStep, n = self->stepCount;
    float* xs = Variable_Floats(&self->x);
    auto stepValue = [&](i32 i) { return xs && i >= 0 && u32(i) < self->x.symbol.count ? xs[i] : 0.0f; };
    i32 size = ObjectClass_FontSize(self), L = ObjectClass_LineHeight(size);
    // The slider draws up to 64 bars from barHeights, not from x, lighting the current step's bar.
    // Its label sits at the bottom.
    if (!HasGrid(self)) {
        COLOR bright = Gfx_OffsetColor(c0, 128);
        COLOR dark = (c0 >> 2) & 0x3F3F3F;
        COLOR darkCur = Gfx_OffsetColor(dark, 64);
        BITMAP* bar = ObjectSkin_Bitmap(&Skins[SKIN_LEFT]);
        i32 left = 0;
        for (i32 i = 0; i < n && i < 64; i++) {
            i32 right = w * (i + 1) / n, b = self->barHeights[i];
            gfx->DrawBitmapRegion(left, 0, bar, right - left, h - b, i == cur ? darkCur : dark, 4);
            gfx->DrawBitmapRegion(left, h - b, bar, right - left, b, i == cur ? bright : c0, 4);
            left = right;
        }
        i32 g = self->gridSteps;
        // Draws g−2 interior lines; with g=5, they fall at h−h/4, h−h/2 and h−3h/4.
        if (self->grid == 1 && g >= 3)
            for (i32 k = 1; k <= g - 2; k++) {
                i32 y = h - (k * h) / (g - 1);
                gfx->DrawLine(0, y, w, y, Gfx_OffsetColor(c0, -60));
            }
        if (self->label) {
            TextBuffer.Assign(Object_NameText(self));
            ObjectClass_SetLabelText(&self->labelView, TextBuffer.text);
            ObjectClass_DrawLabel(&self->labelView, 4, h - L - 4, w - 4, L, size, 0x50, 4, 0x808080);
        }
        return 1;
    }
    i32 top = 0;
    if (self->label) {
        TextBuffer.Assign(Object_NameText(self));
        ObjectClass_SetLabelText(&self->labelView, TextBuffer.text);
        ObjectClass_DrawLabel(&self->labelView, 3, 0, w - 3, L, size, 0x50, 4, 0x808080);
        // Matches LabelStrip, so StepAt and the drawing agree on where the cells start.
        top = L + 4;
    }
    i32 G = h - top, R = self->rows, C = Columns(self);
    if (R < 1 || C < 1) return 1;
    BITMAP* corner = ObjectSkin_Bitmap(&Skins[SKIN_PADS]);
    float* vs = Variable_Floats(&self->value);
    u32 vCount = self->value.symbol.count;
    for (i32 s = 0; s < n; s++) {
        i32 r = s / C, col = s % C;
        i32 y0 = top + (r * G) / R, y1 = top + ((r + 1) * G) / R;
        i32 x0 = (col * w) / C, x1 = ((col + 1) * w) / C;
        float v = stepValue(s);
        COLOR color;
        // The current step is brightened by 128 from its on or off colour. An on step is offset
        // from c1 by (v·scale−1)·64, where scale is its value entry taken modulo that variable's
        // count: scale 1 leaves c1 unchanged, 0.5 gives −32, and no value entries give −64.
        if (s == cur)
            color = Gfx_OffsetColor(v > 0 ? c1 : c0, 128);
        else if (v > 0) {
            float scale = vs && vCount ? vs[u32(s) % vCount] : 0.0f;
            color = Gfx_OffsetColor(c1, Mac_TruncToI32(double(v * scale - 1.0f) * 64.0));
        } else
            color = c0;
        gfx->DrawBitmapTiled(x0, y0, corner, x1 - x0, y1 - y0, color, 3);
    }
    return 1;
}

static void StepSequencer_Unregister(i32 kind)
{
    STEPSEQUENCER* p = &StepSequencer_Prototypes[kind];
    ObjectClass_Unregister(p);
}

static void StepSequencer_Register(i32 kind)
{
    // Unregistering first makes registering again repeatable.
    StepSequencer_Unregister(kind);
    // The slider reacquires its two images. The switch kind always reacquires the pads, and the
    // note kind acquires them only if none are held. A failed acquire returns without registering
    // the class.
    if (kind == STEPSEQ_SLIDER) {
        ObjectSkin_Release(&Skins[SKIN_TOP], 2);
        const SKIN_IMAGE images[2] = {Skin_MultiSliderImages[0], Skin_MultiSliderImages[1]};
        if (!ObjectSkin_Acquire(images, 2, &Skins[SKIN_TOP])) return;
    } else if (kind == STEPSEQ_SWITCH || !Skins[SKIN_PADS].entry) {
        ObjectSkin_Release(&Skins[SKIN_PADS], 1);
        if (!ObjectSkin_Acquire(Skin_PadsImages, 1, &Skins[SKIN_PADS])) return;
    }
    STEPSEQUENCER* p = &StepSequencer_Prototypes[kind];
    bool grid = kind != STEPSEQ_SLIDER;
    Object_CreateAttributeList(p);
    Object_AddCommonAttributes(p, 1, 1, 0);
    Object_AddIntAttribute(p, "label", &p->label, 0, 1, 1, 0);
    Object_AddIntAttribute(p, "color", p->colors, INT32_MIN, INT32_MAX, grid ? 2 : 1, 0);
    Object_AddIntAttribute(p, "clock", &p->clock, 0, 7, 1, 0);
    Object_AddIntAttribute(p, "steps", &p->stepsAttribute, 1, 64, 1, 0);
    Object_AddIntAttribute(p, "div", &p->divAttribute, 1, 256, 1, 0);
    Object_AddIntAttribute(p, "capture", &p->capture, 0, 1, 1, 0);
    if (grid) {
        Object_AddIntAttribute(p, "paint", &p->paint, 0, 1, 1, 0);
        Object_AddIntAttribute(p, "row", &p->rowAttribute, 1, 32, 1, 0);
    }
    if (kind == STEPSEQ_NOTE) Object_AddIntAttribute(p, "target", &p->target, 0, 7, 1, 0);
    if (!grid) {
        Object_AddIntAttribute(p, "grid", &p->grid, 0, 1, 1, 0);
        Object_AddIntAttribute(p, "grid_steps", &p->gridSteps, 0, 33, 1, 0);
    }
    if (grid) {
        Object_AddIntAttribute(p, "free_run", &p->freeRun, 0, 1, 1, 0);
        Object_AddAccessorAttribute(p, "parameters_phase", PhaseAccessor, 1);
    }
    Window_RegisterClass(p, OBJECT_TAG);
}

void StepSequencer_RegisterKind0(ENGINE*) { StepSequencer_Register(STEPSEQ_SWITCH); }
void StepSequencer_RegisterKind1(ENGINE*) { StepSequencer_Register(STEPSEQ_SLIDER); }
void StepSequencer_RegisterKind2(ENGINE*)
{
    // The note kind grows the shared event pool by 128 on each registration.
    StepEvent_PoolGrow(128);
    StepSequencer_Register(STEPSEQ_NOTE);
}
