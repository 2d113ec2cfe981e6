// Switches: flips, radio, paint drags, per-switch colours and texts, drawing.
#include "objects/switches.h"

#include <cstring>

#include "objects/object_class.h"
#include "objects/object_helpers.h"
#include "render/gfx.h"
#include "render/resources/resource_manager.h"
#include "runtime/attribute.h"
#include "windows/input.h"
#include "windows/window.h"

// The prototype that Switches_Register fills with attributes and registers as the class; each new
// object comes from Switches_New.
SWITCHES Switches_Prototype;

namespace {
// Upper left, left, lower left for odd and for even cell heights.
OBJECT_SKIN Frame[4];
// Thickness of the frame's upper and lower strips, taken from the first skin image's width at
// registration, and 0 while no skin is loaded.
i32 FrameSize = 0;

// One cell as Redraw queues it: its bounds, its tint and, for styles 1 and 2, its image; style 0
// leaves the image null and draws the frame skin instead.
struct SWITCH_CELL {
    i32 x, y, width, height;
    COLOR color;
    BITMAP* image;
};
// Scratch list shared by every Switches object: Redraw refills it from index 0 on each call, and
// it never needs more than SWITCHES_MAX cells because rows and columns are capped at 16.
SWITCH_CELL Cells[SWITCHES_MAX];

// Any value except 0.0 counts as on; -0.0 compares equal to 0.0, so it is off.
bool Switch_IsOn(float v) { return !(v == 0.0f); }

// Bit i of a packed mask with 32 switches per word: switch 37 is bit 5 of word 1.
bool Switches_Bit(const u32* mask, i32 i) { return (mask[i >> 5] >> (i & 31)) & 1u; }

// Runs when an attribute change ends: x and light are resized to rows x columns, and the
// per-switch colour and label arrays are kept only while their options are on. They are freed when
// the budget refuses to grow them, so the accessors then report nothing. capacity records n even
// when a resize was refused; Switches_Count checks x's own capacity instead.
long Switches_ChangeEnd(SWITCHES* self)
{
    i32 n = self->row * self->column;
    self->activeColor[0] = COLOR(self->color[0]);
    self->activeColor[1] = COLOR(self->color[1]);
    Variable_SetSize(&self->x, n, 1);
    Variable_SetSize(&self->light, n, 1);
    if (self->multicolor) {
        if (!ElementColors_Resize(&self->colors, self->engine, u32(n))) ElementColors_Free(&self->colors);
    } else
        ElementColors_Free(&self->colors);
    if (self->multilabel) {
        if (!ElementLabels_Resize(&self->texts, self->engine, u32(n))) ElementLabels_Free(&self->texts);
    } else
        ElementLabels_Free(&self->texts);
    GridImages_Update(&self->images, self->style, &self->bitmap_off, &self->bitmap_on);
    // Image styles draw only inside their fitted images, so the window is marked transparent for
    // every style but 0.
    Window_SetTransparent(self, self->style != 0);
    self->capacity = n;
    Switches_Layout(self);
    return 1;
}

// Sets the defaults a new object starts from and defines the x and light variables. It returns 0
// when attaching to the parent or defining either variable fails.
long Switches_Create(SWITCHES* self, int message, long a, long b, long c)
{
    if (!Object_AttachToParent(self, reinterpret_cast<const string*>(a))) return 0;
    self->paint = 0;
    self->label = 0;
    self->row = self->column = 1;
    self->radio = 0;
    self->capture = 1;
    self->color[0] = 0x0D343F;
    self->color[1] = 0x185A6D;
    self->activeColor[0] = COLOR(self->color[0]);
    self->activeColor[1] = COLOR(self->color[1]);
    self->style = 0;
    self->multicolor = self->multilabel = 0;
    if (!Object_DefineVariable(self, &self->x, "x", 1, VARIABLE_BUILTIN, 0) ||
        !Object_DefineVariable(self, &self->light, "light", 1, 0, 0))
        return 0;
    Variable_SetExpression(&self->light, "0");
    // The minimum size is enforced before the change is announced.
    Switches_Layout(self);
    return Object_NotifyChanged(self, message, a, b, c);
}

long Switches_Press(SWITCHES* self, CURSOR* t)
{
    if (!ObjectTouch_CanTake(t)) return 0;
    if (self->capture) Cursor_Capture(t, self);
    // The owner tag marks the touch as pressed here; MSG_MOUSEMOVE checks it before painting.
    t->ownerTag = OBJECT_TOUCH_TAG;
    // Hit runs before ObjectTouch_Take, so it sees the touch count from before this press. With
    // paint on, a press while no touch is held flips the switch and stores the new state as the
    // paint value. A press during another touch paints that stored value instead.
    Switches_Hit(self, Cursor_GetX(t) - Window_GetScreenX(self), Cursor_GetY(t) - Window_GetScreenY(self), 1);
    ObjectTouch_Take(self, t, &self->touchCount);
    return 1;
}

long Switches_Let(SWITCHES* self, CURSOR* t, int message)
{
    // Any result of ObjectTouch_End other than OBJECT_TOUCH_GO is returned unchanged, and the
    // touch count is left as it is.
    if (int r = ObjectTouch_End(t, message, self->capture); r != OBJECT_TOUCH_GO) return r;
    ObjectTouch_Let(self, t, &self->touchCount);
    return 1;
}
} // namespace

SWITCHES::SWITCHES()
{
    text.Assign("Switches");
    New = Switches_New;
    Delete = Switches_Delete;
    Message = Switches_Message;
    Redraw = Switches_Redraw;
    tickProc = Switches_Tick;
}

// The per-switch arrays go back to the budget with the object, whatever its options.
SWITCHES::~SWITCHES()
{
    ElementColors_Free(&colors);
    ElementLabels_Free(&texts);
    GridImages_Release(&images);
}

WINDOW* Switches_New() { return new SWITCHES(); }

void Switches_Delete(WINDOW* window)
{
    if (window) delete window;
}

// Example: a 4 x 4 grid whose x could only grow to 10 values counts 10 switches; with no value
// storage it counts 0.
i32 Switches_Count(const SWITCHES* self)
{
    i32 n = self->row * self->column;
    i32 have = self->x.values ? i32(self->x.symbol.capacity) : 0;
    return n < have ? n : have;
}

// Example: 3 columns, 2 rows and a 16-pixel header need 72 x 64, so a 100 x 50 window is resized
// to 100 x 64; only the side that is too short grows.
void Switches_Layout(SWITCHES* self)
{
    i32 minW = self->column * 24, minH = self->row * 24 + Grid_HeaderHeight(self->engine, self->label);
    self->layout.minWidth = minW;
    self->layout.minHeight = minH;
    i32 w = self->rect.width, h = self->rect.height;
    if (w < minW || h < minH) Window_SetSize(self, w > minW ? w : minW, h > minH ? h : minH, 0);
}

// Columns split the full width and rows split the height below the header, each edge rounded down,
// so leftover pixels go to later cells. Width 100 over 3 columns gives lefts 0, 33 and 66 and
// widths 33, 33 and 34.
GFXRECT Switches_CellRect(const SWITCHES* self, i32 i, i32 w, i32 h)
{
    i32 t = Grid_HeaderHeight(self->engine, self->label);
    i32 g = h - t;
    i32 r = i / self->column, c = i % self->column;
    i32 left = c * w / self->column, right = (c + 1) * w / self->column;
    i32 top = r == 0 ? t : r * g / self->row + t;
    i32 bottom = (r + 1) * g / self->row + t;
    return {left, top, right - left, bottom - top};
}

void Switches_Hit(SWITCHES* self, i32 x, i32 y, int fresh)
{
    float* values = Variable_Floats(&self->x);
    if (!values) return;
    i32 t = Grid_HeaderHeight(self->engine, self->label);
    i32 w = self->rect.width, g = self->rect.height - t;
    y -= t;
    if (x < 0 || x >= w || y < 0 || y >= g) return;
    // Uses the same integer grid as CellRect: with width 100, grid height 84, 2 rows and 3
    // columns, (50, 60) lands in row 60*2/84 = 1, column 50*3/100 = 1, which is switch 4.
    i32 i = (y * self->row / g) * self->column + x * self->column / w;
    // Only switches that have values are touched (the budget may have refused some).
    i32 n = Switches_Count(self);
    if (i >= n) return;
    // n is at most 256 because row and column are capped at 16, so the copy fits. It lets x be
    // marked held only when a value really changed.
    float before[SWITCHES_MAX];
    std::memcpy(before, values, size_t(n) * sizeof(float));
    // Radio clears every counted switch and turns the hit one on, even if it was on already.
    // Otherwise, with paint on, a move or a press during another touch writes the stored paint
    // value.
    if (self->radio) {
        for (i32 k = 0; k < n; k++) values[k] = 0.0f;
        values[i] = 1.0f;
    } else if (self->paint && (!fresh || self->touchCount != 0))
        values[i] = self->paintValue;
    else
        // Flipped by the drawn state: anything but 0.0 (NaN and negatives too) is on.
        values[i] = self->paintValue = Switch_IsOn(values[i]) ? 0.0f : 1.0f;
    // Variable_SetHeld is called only on a real change, so dragging over switches that already
    // hold the paint value sends nothing.
    if (std::memcmp(before, values, size_t(n) * sizeof(float)) != 0) Variable_SetHeld(&self->x, 1, 0);
}

long Switches_Message(WINDOW* window, int message, long a, long b, long c)
{
    SWITCHES* self = static_cast<SWITCHES*>(window);
    switch (message) {
    case MSG_CREATE: return Switches_Create(self, message, a, b, c);
    // After the images are released, destruction continues in Object_Message, like every message
    // not handled here.
    case MSG_DESTROY: GridImages_Release(&self->images); break;
    case MSG_SIZE: Switches_Layout(self); return 1;
    case MSG_SETFONT:
        if (self->multilabel) Object_Invalidate(self);
        return 1;
    case MSG_XML_READ: return ObjectClass_ReadXml(self, a, b, c);
    case MSG_XML_WRITE: return ObjectClass_WriteXml(self, a);
    case MSG_MOUSEMOVE: {
        CURSOR* t = reinterpret_cast<CURSOR*>(a);
        // Only a cursor tagged by Switches_Press paints while moving, and only with paint on.
        // fresh is 0 here, so the stored paint value is applied.
        if (t && Cursor_GetOwnerTag(t) == OBJECT_TOUCH_TAG && self->paint)
            Switches_Hit(self, Cursor_GetX(t) - Window_GetScreenX(self), Cursor_GetY(t) - Window_GetScreenY(self), 0);
        return 1;
    }
    case MSG_LBUTTONDOWN:
    case MSG_LBUTTONDBLCLK:
    case MSG_LBUTTONTRPLCLK: return Switches_Press(self, reinterpret_cast<CURSOR*>(a));
    case MSG_LBUTTONUP:
    case MSG_MOUSELEAVE: return Switches_Let(self, reinterpret_cast<CURSOR*>(a), message);
    case MSG_CHANGE_END: return Switches_ChangeEnd(self);
    default: break;
    }
    return Object_Message(window, message, a, b, c);
}

int Switches_ColorsAccessor(OBJECT* object, SCRIPT_VALUE* values, i32* count, int get)
{
    SWITCHES* self = static_cast<SWITCHES*>(object);
    // Script access to the per-switch colours is refused when the count is missing or not
    // positive, or when multicolor is off. Reading an empty array fails, and a successful write
    // repaints.
    if (!count || *count <= 0 || !self->multicolor) return 0;
    if (get && self->colors.count == 0) return 0;
    int result = ElementColors_Access(&self->colors, values, count, get);
    if (result && !get) Window_Invalidate(self);
    return result;
}

int Switches_LabelsAccessor(OBJECT* object, SCRIPT_VALUE* values, i32* count, int get)
{
    SWITCHES* self = static_cast<SWITCHES*>(object);
    // Same rules as the colour accessor, applied to the per-switch texts and multilabel.
    if (!count || *count <= 0 || !self->multilabel) return 0;
    if (get && self->texts.count == 0) return 0;
    int result = ElementLabels_Access(&self->texts, values, count, get);
    if (result && !get) Window_Invalidate(self);
    return result;
}

// Syncs the drawn state with x and light once per tick. x's count is set to rows x columns, and
// each counted switch gets its light offset and its on bit. The object repaints only when the
// packed on mask or any offset changed.
void Switches_Tick(OBJECT* object)
{
    SWITCHES* self = static_cast<SWITCHES*>(object);
    float* x = Variable_Floats(&self->x);
    float* light = Variable_Floats(&self->light);
    if (!x || !light) return;
    Variable_SetCount(&self->x, self->row * self->column);
    i32 n = Switches_Count(self);
    u32 mask[SWITCHES_MAX / 32] = {};
    bool lightChanged = false;
    for (i32 i = 0; i < n; i++) {
        // The offset is stored as an i8; Redraw doubles it when it shifts the cell colour.
        i8 offset = i8(Object_LightLevel(Object_ElementParam(light, self->light.symbol.count, u32(i))));
        if (offset != self->lightOffset[i]) lightChanged = true;
        self->lightOffset[i] = offset;
        if (Switch_IsOn(x[i])) mask[i >> 5] |= 1u << (i & 31);
    }
    if (std::memcmp(mask, self->onMask, sizeof mask) != 0) {
        std::memcpy(self->onMask, mask, sizeof mask);
        Object_Invalidate(self);
    } else if (lightChanged)
        Object_Invalidate(self);
}

// Draws from the onMask and lightOffset that Tick stored, not from x directly, so a change to x
// shows after the next tick.
int Switches_Redraw(WINDOW* window, int w, int h)
{
    SWITCHES* self = static_cast<SWITCHES*>(window);
    GFX_DRIVER* gfx = &Gfx_Driver;
    i32 n = Switches_Count(self);
    i32 t = Grid_HeaderHeight(self->engine, self->label);
    // Label bit 1 draws the object's name in the header; bit 2 numbers the cells further down.
    if (self->label & 1) {
        gfx->FillRect(0, 0, w, t, 0);
        ObjectClass_SetLabelText(&self->headerLabel, Object_NameText(self));
        ObjectClass_DrawLabel(&self->headerLabel, 3, 0, w - 6, t - 4, Grid_SmallFontSize(self->engine), 0x50, 4,
                              0x808080);
    }
    // Off cells are a shade darker than the first colour and on cells brighter than the second. A
    // lit cell ignores its per-switch colour, and the doubled light offset shifts either one, so
    // an offset of 3 adds 6.
    COLOR offShade = Gfx_OffsetColor(self->activeColor[0], -10);
    COLOR onShade = Gfx_OffsetColor(self->activeColor[1], 32);
    BITMAP* off = self->style ? GridImages_Bitmap(self->images.off) : nullptr;
    BITMAP* on = self->style ? GridImages_Bitmap(self->images.on) : nullptr;
    i32 cells = 0;
    for (i32 i = 0; i < n; i++) {
        GFXRECT r = Switches_CellRect(self, i, w, h);
        bool lit = Switches_Bit(self->onMask, i);
        COLOR color = self->multicolor ? ElementColors_Get(&self->colors, u32(i), offShade) : offShade;
        if (lit) color = onShade;
        color = Gfx_OffsetColor(color, 2 * self->lightOffset[i]);
        // Style 0 only queues the cell here; its frame is drawn after the loop.
        if (self->style == 0) {
            Cells[cells++] = {r.x, r.y, r.width, r.height, color, nullptr};
            continue;
        }
        BITMAP* image = lit ? on : off;
        GFXRECT fit;
        // An image style skips the cell when the bitmap is missing or Object_FitImage finds no
        // fit. Style 2 tints the image with the cell colour, and style 1 passes 0.
        if (!image || !Object_FitImage(Bitmap_LogicalWidth(image), Bitmap_LogicalHeight(image), r.x, r.y, r.width,
                                       r.height, &fit))
            continue;
        Cells[cells++] = {fit.x, fit.y, fit.width, fit.height, self->style == 2 ? color : 0, image};
    }
    // The frame is drawn in three passes, each over all cells with one bitmap. First comes the
    // upper strip, FrameSize high, then the left strip filling the middle, then the lower strip,
    // whose image depends on whether the cell height is odd or even.
    if (self->style == 0) {
        i32 k = FrameSize;
        BITMAP* upper = ObjectSkin_Bitmap(&Frame[0]);
        BITMAP* left = ObjectSkin_Bitmap(&Frame[1]);
        for (i32 j = 0; j < cells; j++)
            gfx->DrawBitmapTiled(Cells[j].x, Cells[j].y, upper, Cells[j].width, k, Cells[j].color, 1);
        for (i32 j = 0; j < cells; j++)
            gfx->DrawBitmapTiled(Cells[j].x, Cells[j].y + k, left, Cells[j].width, Cells[j].height - 2 * k,
                                 Cells[j].color, 1);
        for (i32 j = 0; j < cells; j++) {
            BITMAP* lower = ObjectSkin_Bitmap(&Frame[(Cells[j].height & 1) ? 2 : 3]);
            gfx->DrawBitmapTiled(Cells[j].x, Cells[j].y + Cells[j].height - k, lower, Cells[j].width, k, Cells[j].color,
                                 1);
        }
    } else
        for (i32 j = 0; j < cells; j++)
            gfx->DrawBitmapScaled(Cells[j].x, Cells[j].y, Cells[j].image, Cells[j].width, Cells[j].height,
                                  Cells[j].color, GFX_SMOOTH);
    i32 size = ObjectClass_FontSize(self);
    if (self->label & 2) {
        // Index labels are created once, numbered from 0, and kept when the grid shrinks; only the
        // first n are drawn.
        while (i32(self->indexLabels.size()) < n) {
            cstring<64> number;
            number.Format("%d", i32(self->indexLabels.size()));
            self->indexLabels.emplace_back();
            self->indexLabels.back().setText(number.text);
        }
        for (i32 i = 0; i < n; i++) {
            GFXRECT r = Switches_CellRect(self, i, w, h);
            ObjectClass_DrawLabel(&self->indexLabels[size_t(i)], r.x, r.y, r.width, r.height, size, 0xF0, 4, 0);
        }
    }
    i32 labels = i32(self->texts.count);
    if (self->multilabel && labels > 0) {
        while (i32(self->textLabels.size()) < labels) self->textLabels.emplace_back();
        // Texts are drawn only for switches that have both a value and a label entry, the smaller
        // of n and labels.
        for (i32 i = 0; i < n && i < labels; i++) {
            GFXRECT r = Switches_CellRect(self, i, w, h);
            ObjectClass_SetLabelText(&self->textLabels[size_t(i)], ElementLabels_Get(&self->texts, u32(i)));
            ObjectClass_DrawLabel(&self->textLabels[size_t(i)], r.x, r.y, r.width, r.height, size, 0xF0, 10, 0x808080);
        }
    }
    return 0;
}

// Releases the four skin images and the class registration. Register calls it first, so
// registering again starts from released skins.
void Switches_Unregister()
{
    ObjectSkin_Release(Frame, 4);
    FrameSize = 0;
    ObjectClass_Unregister(&Switches_Prototype);
}

void Switches_Register(ENGINE*)
{
    Switches_Unregister();
    // Without the skin the class is not registered at all.
    if (!ObjectSkin_Acquire(Skin_SwitchesImages, 4, Frame)) return;
    FrameSize = Frame[0].width;
    SWITCHES* p = &Switches_Prototype;
    Object_CreateAttributeList(p);
    Object_AddCommonAttributes(p, 1, 1, 0);
    Object_AddIntAttribute(p, "label", &p->label, 0, 3, 1, 0);
    // Rows and columns are capped at 16, which keeps rows x columns within SWITCHES_MAX for the
    // fixed-size arrays.
    Object_AddIntAttribute(p, "column", &p->column, 1, 16, 1, 0);
    Object_AddIntAttribute(p, "row", &p->row, 1, 16, 1, 0);
    // Two values: the off colour and the on colour.
    Object_AddIntAttribute(p, "color", p->color, INT32_MIN, INT32_MAX, 2, 0);
    Object_AddIntAttribute(p, "radio", &p->radio, 0, 1, 1, 0);
    Object_AddIntAttribute(p, "paint", &p->paint, 0, 1, 1, 0);
    Object_AddIntAttribute(p, "capture", &p->capture, 0, 1, 1, 0);
    Object_AddIntAttribute(p, "multicolor", &p->multicolor, 0, 1, 1, 0);
    Object_AddAccessorAttribute(p, "colors", Switches_ColorsAccessor, 1);
    Object_AddIntAttribute(p, "multilabel", &p->multilabel, 0, 1, 1, 0);
    Object_AddAccessorAttribute(p, "labels", Switches_LabelsAccessor, 1);
    Object_AddIntAttribute(p, "style", &p->style, 0, 2, 1, 0);
    Object_AddStringAttribute(p, "bitmap_off", &p->bitmap_off, 0);
    Object_AddStringAttribute(p, "bitmap_on", &p->bitmap_on, 0);
    Window_RegisterClass(p, OBJECT_TAG);
}
