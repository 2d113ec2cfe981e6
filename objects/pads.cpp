// Pads: the grid, its envelopes, touches, per-pad colours and texts, drawing.
#include "objects/pads.h"

#include "foundation/clock.h"
#include "objects/grid_images.h"
#include "objects/object_class.h"
#include "objects/object_helpers.h"
#include "render/bridge/font_metrics.h"
#include "render/gfx.h"
#include "render/resources/resource_manager.h"
#include "runtime/attribute.h"
#include "runtime/engine.h"
#include "runtime/script.h"
#include "windows/input.h"
#include "windows/window.h"

// The class prototype: Pads_Register gives it its attributes and registers it, and Pads_New makes
// the instances.
PADS Pads_Prototype;

namespace {
// The one skin image shared by all pads. Style 0 draws each cell by tiling it.
OBJECT_SKIN Corner;

// Hooks keep pointers to their names: these live as long as the program.
cstring<16> PressedName;
cstring<32> PressedLabel;
cstring<16> ReleasedName;
cstring<32> ReleasedLabel;
// Both hooks share this argument name.
cstring<16> HookArguments;

// The painter's class-wide table of cell records.
struct PADS_CELL {
    i32 x, y, width, height;
    COLOR color;
    BITMAP* image;
};
// Pads_Redraw fills this table from index 0 and draws its first entries within the same call, so
// one table serves every instance.
PADS_CELL Cells[PADS_MAX];

// row and column are registered in 1..16, so a grid holds up to 256 pads.
i32 Pads_Count(const PADS* self) { return self->row * self->column; }

// Pad i is bit (i mod 32) of word i/32. For example, pad 37 is bit 5 of word 1.
bool Pads_IsPressed(const u32* mask, i32 i) { return (mask[i >> 5] >> (i & 31)) & 1u; }

long Pads_ChangeEnd(PADS* self)
{
    i32 n = Pads_Count(self);
    // The drawn colours are rebuilt from the integer colour attributes at each change.
    self->drawnColor[0] = COLOR(self->color[0]);
    self->drawnColor[1] = COLOR(self->color[1]);
    VARIABLE* all[] = {&self->x,       &self->attack, &self->decay, &self->sustain,
                       &self->release, &self->hold,   &self->light};
    // Every per-pad variable gets one row with one value per pad.
    for (VARIABLE* v : all) Variable_SetSize(v, n, 1);
    // A refused array leaves the option without colours or texts.
    if (self->multicolor) {
        // When the option is off, the arrays are freed, so the colour and label accessors find
        // nothing.
        if (!ElementColors_Resize(&self->colors, self->engine, u32(n))) ElementColors_Free(&self->colors);
    } else
        ElementColors_Free(&self->colors);
    if (self->multilabel) {
        if (!ElementLabels_Resize(&self->texts, self->engine, u32(n))) ElementLabels_Free(&self->texts);
    } else
        ElementLabels_Free(&self->texts);
    // The images are reloaded from the style and the two bitmap names before transparency is
    // chosen from the style.
    GridImages_Update(&self->images, self->style, &self->bitmap_off, &self->bitmap_on);
    Window_SetTransparent(self, self->style != 0);
    self->capacity = n;
    // Re-applied here because row, column and label change the minimum size.
    Pads_Layout(self);
    return 1;
}

long Pads_Create(PADS* self, long a, int message, long b, long c)
{
    if (!Object_AttachToParent(self, reinterpret_cast<const string*>(a))) return 0;
    self->color[0] = 0x0D343F;
    self->color[1] = 0x185A6D;
    self->drawnColor[0] = COLOR(self->color[0]);
    self->drawnColor[1] = COLOR(self->color[1]);
    self->label = 0;
    // A new object starts as a single pad with capture on and no options.
    self->row = self->column = 1;
    self->capture = 1;
    self->touchCount = 0;
    self->style = 0;
    self->multicolor = self->multilabel = 0;
    struct DEF {
        VARIABLE* v;
        const char* name;
        u32 flags;
        const char* expression;
    };
    const DEF defs[] = {{&self->x, "x", VARIABLE_BUILTIN, nullptr},
                        {&self->attack, "attack", 0, "0"},
                        {&self->decay, "decay", 0, "0"},
                        {&self->sustain, "sustain", 0, "1"},
                        {&self->release, "release", 0, "0"},
                        {&self->hold, "hold", 0, "0"},
                        {&self->light, "light", 0, "0"}};
    // All variables are defined before any expression is set. A single refused definition makes
    // the create fail.
    for (const DEF& d : defs)
        if (!Object_DefineVariable(self, d.v, d.name, 1, d.flags, 0)) return 0;
    // x has no expression. The others start as constants, sustain at 1 and the rest at 0.
    for (const DEF& d : defs)
        if (d.expression) Variable_SetExpression(d.v, d.expression);
    Pads_Layout(self);
    // The hooks are made from the static names that Pads_Register filled.
    self->pressedHook = Object_AddScriptHook(&self->hooks, &PressedName, &PressedLabel, &HookArguments);
    self->releasedHook = Object_AddScriptHook(&self->hooks, &ReleasedName, &ReleasedLabel, &HookArguments);
    return Object_NotifyChanged(self, message, a, b, c);
}

long Pads_Press(PADS* self, CURSOR* t, int message)
{
    // A refused or handled answer is returned as it is.
    if (int r = ObjectTouch_Begin(self, t, message, self->capture); r != OBJECT_TOUCH_GO) return r;
    ObjectTouch_Take(self, t, &self->touchCount);
    // PADS_NO_PAD marks a touch that has not landed on a pad yet. Pads_Tick does not clamp such a
    // touch.
    t->ownerData = PADS_NO_PAD;
    return 1;
}

long Pads_Let(PADS* self, CURSOR* t, int message)
{
    if (int r = ObjectTouch_End(t, message, self->capture); r != OBJECT_TOUCH_GO) return r;
    // Only a touch that ObjectTouch_End accepts is uncounted and untagged.
    ObjectTouch_Let(self, t, &self->touchCount);
    return 1;
}
} // namespace

PADS::PADS()
{
    text.Assign("Pads");
    New = Pads_New;
    Delete = Pads_Delete;
    Message = Pads_Message;
    Redraw = Pads_Redraw;
    tickProc = Pads_Tick;
}

// The per-pad arrays go back to the budget with the object, whatever its options.
PADS::~PADS()
{
    ElementColors_Free(&colors);
    ElementLabels_Free(&texts);
    GridImages_Release(&images);
}

WINDOW* Pads_New() { return new PADS(); }

void Pads_Delete(WINDOW* window)
{
    // Pads_New made the window with new, so it is deleted through the window pointer.
    if (window) delete window;
}

i32 Pads_HeaderHeight(const PADS* self) { return Grid_HeaderHeight(self->engine, self->label); }

GFXRECT Pads_CellRect(const PADS* self, i32 i, i32 w, i32 h)
{
    // t is the header height and g the height left for the grid.
    i32 t = Pads_HeaderHeight(self);
    i32 g = h - t;
    i32 r = i / self->column, c = i % self->column;
    // Edges come from integer division, so cells tile without gaps. For example, w 100 and 3
    // columns give left edges 0, 33, 66 and widths 33, 33, 34.
    i32 left = c * w / self->column, right = (c + 1) * w / self->column;
    // Row 0 starts right under the header. The other rows split g the same way the columns split
    // w.
    i32 top = r == 0 ? t : r * g / self->row + t;
    i32 bottom = (r + 1) * g / self->row + t;
    return {left, top, right - left, bottom - top};
}

void Pads_Layout(PADS* self)
{
    // Each cell needs at least 24 by 24, plus the header. For example, 4 columns and 2 rows with
    // no header need 96 by 48.
    i32 minW = self->column * 24, minH = self->row * 24 + Pads_HeaderHeight(self);
    self->layout.minWidth = minW;
    self->layout.minHeight = minH;
    i32 w = self->rect.width, h = self->rect.height;
    // The size only grows: a side already larger than its minimum is kept.
    if (w < minW || h < minH) Window_SetSize(self, w > minW ? w : minW, h > minH ? h : minH, 0);
}

long Pads_Message(WINDOW* window, int message, long a, long b, long c)
{
    PADS* self = static_cast<PADS*>(window);
    switch (message) {
    case MSG_CREATE: return Pads_Create(self, a, message, b, c);
    case MSG_DESTROY:
        // The touch count starts over, and the images go back before the base class handles the
        // destroy.
        self->touchCount = 0;
        GridImages_Release(&self->images);
        break;
    case MSG_SIZE: Pads_Layout(self); return 1;
    case MSG_SETFONT:
        // Only the per-pad texts are redrawn for a new font.
        if (self->multilabel) Object_Invalidate(self);
        return 1;
    case MSG_XML_READ: return ObjectClass_ReadXml(self, a, b, c);
    case MSG_XML_WRITE: return ObjectClass_WriteXml(self, a);
    // Moves are answered here. Pads_Tick reads touch positions straight from the cursors.
    case MSG_MOUSEMOVE: return 1;
    case MSG_LBUTTONDOWN:
    case MSG_LBUTTONDBLCLK:
    case MSG_LBUTTONTRPLCLK:
    case MSG_MOUSEENTER: return Pads_Press(self, reinterpret_cast<CURSOR*>(a), message);
    case MSG_LBUTTONUP:
    case MSG_MOUSELEAVE: return Pads_Let(self, reinterpret_cast<CURSOR*>(a), message);
    case MSG_CHANGE_END: return Pads_ChangeEnd(self);
    default: break;
    }
    return Object_Message(window, message, a, b, c);
}

int Pads_ColorsAccessor(OBJECT* object, SCRIPT_VALUE* values, i32* count, int get)
{
    PADS* self = static_cast<PADS*>(object);
    // Refused when nothing is asked for or the option is off. A get is also refused while the
    // array is empty.
    if (!count || *count <= 0 || !self->multicolor) return 0;
    if (get && self->colors.count == 0) return 0;
    int result = ElementColors_Access(&self->colors, values, count, get);
    // A set that succeeds redraws the pads.
    if (result && !get) Window_Invalidate(self);
    return result;
}

int Pads_LabelsAccessor(OBJECT* object, SCRIPT_VALUE* values, i32* count, int get)
{
    PADS* self = static_cast<PADS*>(object);
    if (!count || *count <= 0 || !self->multilabel) return 0;
    if (get && self->texts.count == 0) return 0;
    int result = ElementLabels_Access(&self->texts, values, count, get);
    if (result && !get) Window_Invalidate(self);
    return result;
}

void Pads_Tick(OBJECT* object)
{
    PADS* self = static_cast<PADS*>(object);
    float* x = Variable_Floats(&self->x);
    float* attack = Variable_Floats(&self->attack);
    float* decay = Variable_Floats(&self->decay);
    float* sustain = Variable_Floats(&self->sustain);
    float* release = Variable_Floats(&self->release);
    float* hold = Variable_Floats(&self->hold);
    float* light = Variable_Floats(&self->light);
    // Nothing is done for a tick until all seven variables hold float arrays.
    if (!x || !attack || !decay || !sustain || !release || !hold || !light) return;
    // The hooks are reset before any of this tick's fires.
    Object_ResetScriptHooks(&self->hooks);
    i32 n = Pads_Count(self);
    Variable_SetCount(&self->x, n);
    // Writes stay within what the variable holds, should a resize have been refused.
    if (self->x.symbol.count < u32(n)) n = i32(self->x.symbol.count);
    u32 mask[PADS_MAX / 32] = {};
    // While values come from outside, no touch is read and the envelopes are not run. The mask
    // stays empty, so the stored pressed bits are cleared below.
    if (!(self->objectFlags & OBJECT_FROM_OUTSIDE)) {
        i32 w = self->rect.width, t = Pads_HeaderHeight(self), g = self->rect.height - t;
        // sx and sy are the screen position of the grid's top left corner, below the header.
        i32 sx = Window_GetScreenX(self), sy = Window_GetScreenY(self) + t;
        for (CURSOR* c = ObjectTouch_Next(self, nullptr); c; c = ObjectTouch_Next(self, c)) {
            i32 px = Cursor_GetX(c) - sx, py = Cursor_GetY(c) - sy;
            // Once a touch has landed on a pad and capture is on, it is clamped into the grid and
            // stays on an edge pad. For example, with w 100, px 130 becomes 99.
            if (c->ownerData != PADS_NO_PAD && self->capture) {
                px = px < 0 ? 0 : px > w - 1 ? w - 1 : px;
                py = py < 0 ? 0 : py > g - 1 ? g - 1 : py;
            }
            // Other touches outside the grid press nothing.
            if (px < 0 || px >= w || py < 0 || py >= g) continue;
            // For example, with 4 columns, 2 rows, w 100 and g 50, px 60 and py 30 give 60*4/100 =
            // 2 plus (30*2/50)*4 = 4, so pad 6.
            i32 i = px * self->column / w + (py * self->row / g) * self->column;
            if (i >= n) continue;
            mask[i >> 5] |= 1u << (i & 31);
            // The pad index is kept in the touch, which turns on clamping from the next tick.
            c->ownerData = u32(i);
        }
        ENVELOPE_PARAMS params = {};
        params.now = Mac_GetSeconds();
        bool changed = false;
        for (i32 i = 0; i < n; i++) {
            // Each pad reads its parameter at (i mod count), so a one-value variable applies to
            // every pad.
            params.attack = Object_ElementParam(attack, self->attack.symbol.count, u32(i));
            params.decay = Object_ElementParam(decay, self->decay.symbol.count, u32(i));
            params.sustain = Object_ElementParam(sustain, self->sustain.symbol.count, u32(i));
            params.release = Object_ElementParam(release, self->release.symbol.count, u32(i));
            params.hold = Object_ElementParam(hold, self->hold.symbol.count, u32(i));
            // The envelope gets the pad's current x as its level.
            params.level = x[i];
            bool now = Pads_IsPressed(mask, i), before = Pads_IsPressed(self->pressed, i);
            // A rising bit triggers the envelope and the pressed hook, and a falling bit releases
            // both. A held or idle pad only reads its value.
            if (now && !before) {
                Envelope_Trigger(&self->envelopes[i], &params);
                ScriptHook_Fire(self->pressedHook, i, 0, 0);
            } else if (!now && before) {
                Envelope_Release(&self->envelopes[i], &params);
                ScriptHook_Fire(self->releasedHook, i, 0, 0);
            }
            float level = Envelope_Value(&self->envelopes[i], &params);
            // The negated equality also counts a NaN on either side as a change.
            if (!(level == x[i])) {
                x[i] = level;
                changed = true;
            }
        }
        // x is marked once for the tick, not once per pad.
        if (changed) Variable_SetHeld(&self->x, 1, 0);
    }
    // This tick's mask becomes the state that the next tick compares against.
    for (i32 k = 0; k < PADS_MAX / 32; k++) self->pressed[k] = mask[k];
    bool dirty = false;
    for (i32 i = 0; i < n; i++) {
        float v = x[i] * 255.0f;
        // Brightness is x scaled to 0..255. For example, 0.5 gives 127. NaN and values of 0 or
        // below give 0, and values of 1 or more give 255.
        u8 b = !(v > 0.0f) ? 0 : v >= 255.0f ? 255 : u8(v);
        i8 l = i8(Object_LightLevel(Object_ElementParam(light, self->light.symbol.count, u32(i))));
        // Pads are redrawn only when a brightness or light level changed.
        if (b != self->brightness[i] || l != self->lightLevel[i]) dirty = true;
        self->brightness[i] = b;
        self->lightLevel[i] = l;
    }
    if (dirty) Object_Invalidate(self);
}

int Pads_Redraw(WINDOW* window, int w, int h)
{
    PADS* self = static_cast<PADS*>(window);
    GFX_DRIVER* gfx = &Gfx_Driver;
    i32 n = Pads_Count(self);
    i32 t = Pads_HeaderHeight(self);
    // Label bit 1 draws the object's name in the header. Bit 2 numbers the cells further down.
    if (self->label & 1) {
        gfx->FillRect(0, 0, w, t, 0);
        ObjectClass_SetLabelText(&self->headerLabel, Object_NameText(self));
        ObjectClass_DrawLabel(&self->headerLabel, 3, 0, w - 6, t - 4, Grid_SmallFontSize(self->engine), 0x50, 4,
                              0x808080);
    }
    // Off pads are drawn darker than the first colour and on pads lighter than the second.
    COLOR offShade = Gfx_OffsetColor(self->drawnColor[0], -10);
    COLOR onShade = Gfx_OffsetColor(self->drawnColor[1], 32);
    BITMAP* off = self->style ? GridImages_Bitmap(self->images.off) : nullptr;
    BITMAP* on = self->style ? GridImages_Bitmap(self->images.on) : nullptr;
    i32 cells = 0;
    for (i32 i = 0; i < n; i++) {
        GFXRECT r = Pads_CellRect(self, i, w, h);
        COLOR base = self->multicolor ? ElementColors_Get(&self->colors, u32(i), offShade) : offShade;
        // The base colour is mixed toward the on shade by brightness, then offset by twice the
        // light level. For example, light 1 gives level 64 and an offset of 128.
        COLOR color = Gfx_OffsetColor(Grid_Mix(base, onShade, self->brightness[i]), 2 * self->lightLevel[i]);
        if (self->style == 0) {
            Cells[cells++] = {r.x, r.y, r.width, r.height, color, nullptr};
            continue;
        }
        // Any nonzero brightness shows the on image.
        BITMAP* image = self->brightness[i] ? on : off;
        GFXRECT fit;
        // A cell without an image, or one the image cannot fit, is skipped.
        if (!image || !Object_FitImage(Bitmap_LogicalWidth(image), Bitmap_LogicalHeight(image), r.x, r.y, r.width,
                                       r.height, &fit))
            continue;
        // Style 2 tints the image with the pad's colour. Style 1 passes colour 0.
        Cells[cells++] = {fit.x, fit.y, fit.width, fit.height, self->style == 2 ? color : 0, image};
    }
    // The corner is read from its skin at each redraw.
    BITMAP* corner = ObjectSkin_Bitmap(&Corner);
    for (i32 k = 0; k < cells; k++) {
        const PADS_CELL& cell = Cells[k];
        if (self->style == 0)
            gfx->DrawBitmapTiled(cell.x, cell.y, corner, cell.width, cell.height, cell.color, 3);
        else
            gfx->DrawBitmapScaled(cell.x, cell.y, cell.image, cell.width, cell.height, cell.color, GFX_SMOOTH);
    }
    i32 size = ObjectClass_FontSize(self);
    if (self->label & 2) {
        // Index labels are made as the count grows and are never removed. Each gets its own index
        // as its text once.
        while (i32(self->indexLabels.size()) < n) {
            cstring<64> number;
            number.Format("%d", i32(self->indexLabels.size()));
            self->indexLabels.emplace_back();
            self->indexLabels.back().setText(number.text);
        }
        for (i32 i = 0; i < n; i++) {
            GFXRECT r = Pads_CellRect(self, i, w, h);
            ObjectClass_DrawLabel(&self->indexLabels[size_t(i)], r.x, r.y, r.width, r.height, size, 0xF0, 4, 0x808080);
        }
    }
    i32 labels = i32(self->texts.count);
    if (self->multilabel && labels > 0) {
        while (i32(self->textLabels.size()) < labels) self->textLabels.emplace_back();
        // Texts are drawn only for pads that have both a cell and a label.
        for (i32 i = 0; i < n && i < labels; i++) {
            GFXRECT r = Pads_CellRect(self, i, w, h);
            ObjectClass_SetLabelText(&self->textLabels[size_t(i)], ElementLabels_Get(&self->texts, u32(i)));
            ObjectClass_DrawLabel(&self->textLabels[size_t(i)], r.x, r.y, r.width, r.height, size, 0xF0, 10, 0x808080);
        }
    }
    return 0;
}

void Pads_Unregister()
{
    // The skin is released before the class leaves the list.
    ObjectSkin_Release(&Corner, 1);
    ObjectClass_Unregister(&Pads_Prototype);
}

void Pads_Register(ENGINE*)
{
    // Unregistering first means that registering at every engine start holds one skin count and
    // one attribute list.
    Pads_Unregister();
    // When the corner image is missing, the class is not registered.
    if (!ObjectSkin_Acquire(Skin_PadsImages, 1, &Corner)) return;
    PressedName.Assign("onPressed");
    PressedLabel.Assign("On Pad pressed");
    ReleasedName.Assign("onReleased");
    ReleasedLabel.Assign("On Pad released");
    HookArguments.Assign("indices");
    PADS* p = &Pads_Prototype;
    Object_CreateAttributeList(p);
    Object_AddCommonAttributes(p, 1, 1, 0);
    Object_AddIntAttribute(p, "label", &p->label, 0, 3, 1, 0);
    Object_AddIntAttribute(p, "column", &p->column, 1, 16, 1, 0);
    Object_AddIntAttribute(p, "row", &p->row, 1, 16, 1, 0);
    // color covers both entries of the colour array: off and on.
    Object_AddIntAttribute(p, "color", p->color, INT32_MIN, INT32_MAX, 2, 0);
    Object_AddIntAttribute(p, "capture", &p->capture, 0, 1, 1, 0);
    Object_AddIntAttribute(p, "multicolor", &p->multicolor, 0, 1, 1, 0);
    Object_AddAccessorAttribute(p, "colors", Pads_ColorsAccessor, 1);
    Object_AddIntAttribute(p, "multilabel", &p->multilabel, 0, 1, 1, 0);
    Object_AddAccessorAttribute(p, "labels", Pads_LabelsAccessor, 1);
    Object_AddIntAttribute(p, "style", &p->style, 0, 2, 1, 0);
    Object_AddStringAttribute(p, "bitmap_off", &p->bitmap_off, 0);
    Object_AddStringAttribute(p, "bitmap_on", &p->bitmap_on, 0);
    // The class becomes available only after all its attributes exist.
    Window_RegisterClass(p, OBJECT_TAG);
}
