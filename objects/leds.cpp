// Leds: levels from value or a bar graph, brightness from light, drawing.
#include "objects/leds.h"

#include "objects/object_class.h"
#include "objects/object_helpers.h"
#include "render/gfx.h"
#include "render/resources/resource_manager.h"
#include "runtime/attribute.h"
#include "windows/window.h"

LEDS Leds_Prototype;

namespace {
// This is the lamp image that every Leds draws when its style is 0. It is acquired in
// Leds_Register and released in Leds_Unregister.
OBJECT_SKIN Lamp;

long Leds_ChangeEnd(LEDS* self)
{
    // The COLOR forms used for mixing are recomputed whenever the attributes change.
    self->drawColor[0] = COLOR(self->color[0]);
    self->drawColor[1] = COLOR(self->color[1]);
    i32 n = self->row * self->column;
    // Both variables get one element per lamp. Row and column attributes are limited to 1..16, so
    // n stays within LEDS_MAX.
    Variable_SetSize(&self->value, n, 1);
    Variable_SetSize(&self->light, n, 1);
    // If growing the colour array fails, it is freed instead. The perColor test in Leds_Redraw
    // then finds no colours and falls back to mixing color[0] and color[1].
    if (self->multicolor) {
        if (!ElementColors_Resize(&self->colors, self->engine, u32(n))) ElementColors_Free(&self->colors);
        self->appliedCount = n;
    } else {
        ElementColors_Free(&self->colors);
        self->appliedCount = 0;
    }
    GridImages_Update(&self->images, self->style, &self->bitmap_off, &self->bitmap_on);
    // Styles 1 and 2 draw images fitted into cells rather than filling the background.
    if (self->style != 0) Window_SetTransparent(self, 1);
    Leds_Layout(self);
    return 1;
}

long Leds_Create(LEDS* self, int message, long a, long b, long c)
{
    if (!Object_AttachToParent(self, reinterpret_cast<const string*>(a))) return 0;
    self->label = 0;
    self->bargraph = 0;
    self->row = self->column = 1;
    // The two colours are the ends of the mix: level 0 draws color[0] and level 255 draws
    // color[1].
    self->color[0] = 0x0D343F;
    self->color[1] = 0x185A6D;
    self->drawColor[0] = COLOR(self->color[0]);
    self->drawColor[1] = COLOR(self->color[1]);
    self->style = 0;
    self->multicolor = 0;
    // Creation fails if either variable cannot be defined.
    if (!Object_DefineVariable(self, &self->value, "value", 1, 0, 0) ||
        !Object_DefineVariable(self, &self->light, "light", 1, 0, 0))
        return 0;
    // Both expressions start at "0", so every lamp starts unlit with no brightness offset.
    Variable_SetExpression(&self->value, "0");
    Variable_SetExpression(&self->light, "0");
    Leds_Layout(self);
    return Object_NotifyChanged(self, message, a, b, c);
}
} // namespace

// The constructor sets the class name and the hooks the window system calls for every Leds window.
LEDS::LEDS()
{
    text.Assign("Leds");
    New = Leds_New;
    Delete = Leds_Delete;
    Message = Leds_Message;
    Redraw = Leds_Redraw;
    tickProc = Leds_Tick;
}

// The colour array goes back to the budget with the object, whatever its options.
LEDS::~LEDS()
{
    ElementColors_Free(&colors);
    GridImages_Release(&images);
}

WINDOW* Leds_New() { return new LEDS(); }

void Leds_Delete(WINDOW* window)
{
    // Deleting through a WINDOW pointer runs the overriding ~LEDS, which returns the colour array
    // and the images.
    if (window) delete window;
}

i32 Leds_Count(const LEDS* self)
{
    i32 n = self->row * self->column;
    // The cap matches the size of the level and brightness arrays.
    return n > LEDS_MAX ? LEDS_MAX : n;
}

void Leds_Layout(LEDS* self)
{
    // Example: 4 columns and 2 rows need at least 48 x 32, plus one text line when label is on.
    i32 minW = self->column * 8 + 16, minH = self->row * 8 + 16;
    if (self->label) minH += ObjectClass_LineHeight(ObjectClass_FontSize(self));
    self->layout.minWidth = minW;
    self->layout.minHeight = minH;
    i32 w = self->rect.width, h = self->rect.height;
    // Only a dimension below its minimum grows; the other keeps its size.
    if (w < minW || h < minH) Window_SetSize(self, w > minW ? w : minW, h > minH ? h : minH, 0);
}

long Leds_Message(WINDOW* window, int message, long a, long b, long c)
{
    LEDS* self = static_cast<LEDS*>(window);
    switch (message) {
    case MSG_CREATE: return Leds_Create(self, message, a, b, c);
    // Grid images are let go when the window is destroyed, before the object itself is deleted.
    case MSG_DESTROY: GridImages_Release(&self->images); break;
    case MSG_SIZE: Leds_Layout(self); break;
    case MSG_MOUSE_HIT: return -1;
    case MSG_XML_READ: return ObjectClass_ReadXml(self, a, b, c);
    case MSG_XML_WRITE: return ObjectClass_WriteXml(self, a);
    case MSG_CHANGE_END: return Leds_ChangeEnd(self);
    default: break;
    }
    return Object_Message(window, message, a, b, c);
}

int Leds_ColorsAccessor(OBJECT* object, SCRIPT_VALUE* values, i32* count, int get)
{
    LEDS* self = static_cast<LEDS*>(object);
    // Without multicolor, "colors" gives 0 on both get and set. A successful set redraws at once
    // instead of waiting for a tick.
    if (!self->multicolor) return 0;
    int result = ElementColors_Access(&self->colors, values, count, get);
    if (result && !get) Window_Invalidate(self);
    return result;
}

void Leds_Tick(OBJECT* object)
{
    LEDS* self = static_cast<LEDS*>(object);
    float* value = Variable_Floats(&self->value);
    float* light = Variable_Floats(&self->light);
    if (!value || !light) return;
    i32 n = Leds_Count(self);
    u32 valueCount = self->value.symbol.count, lightCount = self->light.symbol.count;
    i32 lit = 0;
    if (self->bargraph) {
        // The first value is clamped to 0..1, with NaN taken as 0. lit is (n + 1) * v truncated
        // and capped to n. Example: n 8 and v 0.5 give 4 lit; v 1 gives 9, capped to 8.
        float v = value[0];
        v = !(v > 0.0f) ? 0.0f : v > 1.0f ? 1.0f : v;
        lit = i32(float(n + 1) * v);
        if (lit > n) lit = n;
    }
    bool changed = false;
    for (i32 i = 0; i < n; i++) {
        u8 level;
        if (self->bargraph)
            level = i < lit ? 255 : 0;
        else {
            // The level is the lamp's value scaled to 0..255 and clamped; for example 0.4 gives
            // 102.
            float v = Object_ElementParam(value, valueCount, u32(i)) * 255.0f;
            level = !(v > 0.0f) ? 0 : v >= 255.0f ? 255 : u8(v);
        }
        // Each lamp's light element becomes a signed brightness shift, which Leds_Redraw doubles
        // as a colour offset.
        i8 shift = i8(Object_LightLevel(Object_ElementParam(light, lightCount, u32(i))));
        // A redraw is requested only when some lamp's level or shift differs from the last tick.
        if (level != self->level[i] || shift != self->brightness[i]) changed = true;
        self->level[i] = level;
        self->brightness[i] = shift;
    }
    if (changed) Object_Invalidate(self);
}

int Leds_Redraw(WINDOW* window, int w, int h)
{
    LEDS* self = static_cast<LEDS*>(window);
    GFX_DRIVER* gfx = &Gfx_Driver;
    if (!Window_IsTransparent(self)) gfx->FillRect(0, 0, w, h, 0);
    // The grid is inset 8 pixels on each side. A label line, when shown, moves the top down and
    // shortens the grid by its height.
    i32 top = 8, gridHeight = h - 16;
    if (self->label) {
        i32 size = ObjectClass_FontSize(self);
        i32 lineH = ObjectClass_LineHeight(size);
        ObjectClass_SetLabelText(&self->nameView, Object_NameText(self));
        ObjectClass_DrawLabel(&self->nameView, 3, 0, w - 6, lineH, size, 0x50, 4, 0x808080);
        top = lineH + 8;
        gridHeight -= lineH;
    }
    BITMAP* lamp = ObjectSkin_Bitmap(&Lamp);
    BITMAP* off = self->style ? GridImages_Bitmap(self->images.off) : nullptr;
    BITMAP* on = self->style ? GridImages_Bitmap(self->images.on) : nullptr;
    // Per-lamp colours are used only when multicolor is on and the array exists and is not empty.
    bool perColor = self->multicolor && self->colors.colors && self->colors.count > 0;
    i32 n = Leds_Count(self);
    i32 cellTop = top;
    for (i32 r = 1; r <= self->row; r++) {
        // Cell edges are derived from the row index rather than summed, so rounding never
        // accumulates. Example: gridHeight 30 with 4 rows puts the bottoms at 7, 15, 22 and 30
        // below top.
        i32 cellBottom = r * gridHeight / self->row + top;
        i32 cellLeft = 8;
        for (i32 c = 1; c <= self->column; c++) {
            i32 cellRight = c * (w - 16) / self->column + 8;
            i32 i = (r - 1) * self->column + (c - 1);
            if (i < n) {
                COLOR color = perColor ? ElementColors_Get(&self->colors, u32(i), 0)
                                       : Grid_Mix(self->drawColor[0], self->drawColor[1], self->level[i]);
                color = Gfx_OffsetColor(color, 2 * self->brightness[i]);
                // Style 0 centres the 8 x 8 lamp in its cell, tinted. Other styles fit the on or
                // off image to the cell and tint it only in style 2.
                if (self->style == 0)
                    gfx->DrawBitmap((cellLeft + cellRight - 8) / 2, (cellTop + cellBottom - 8) / 2, lamp, color, 0);
                else {
                    // Any non-zero level selects the on image.
                    BITMAP* image = self->level[i] ? on : off;
                    GFXRECT fit;
                    if (image && Object_FitImage(Bitmap_LogicalWidth(image), Bitmap_LogicalHeight(image), cellLeft,
                                                 cellTop, cellRight - cellLeft, cellBottom - cellTop, &fit))
                        gfx->DrawBitmapScaled(fit.x, fit.y, image, fit.width, fit.height, self->style == 2 ? color : 0,
                                              GFX_SMOOTH);
                }
            }
            cellLeft = cellRight;
        }
        cellTop = cellBottom;
    }
    return 0;
}

void Leds_Unregister()
{
    ObjectSkin_Release(&Lamp, 1);
    ObjectClass_Unregister(&Leds_Prototype);
}

void Leds_Register(ENGINE*)
{
    // Unregistering first lets Register run again without holding the lamp twice. If the lamp
    // cannot be acquired, the class stays unregistered.
    Leds_Unregister();
    if (!ObjectSkin_Acquire(Skin_LedsImages, 1, &Lamp)) return;
    LEDS* p = &Leds_Prototype;
    Object_CreateAttributeList(p);
    Object_AddCommonAttributes(p, 1, 1, 1);
    Object_AddIntAttribute(p, "label", &p->label, 0, 1, 1, 0);
    Object_AddIntAttribute(p, "bargraph", &p->bargraph, 0, 1, 1, 0);
    Object_AddIntAttribute(p, "column", &p->column, 1, 16, 1, 0);
    Object_AddIntAttribute(p, "row", &p->row, 1, 16, 1, 0);
    // The color attribute has two elements: the off colour and the on colour.
    Object_AddIntAttribute(p, "color", p->color, INT32_MIN, INT32_MAX, 2, 0);
    Object_AddIntAttribute(p, "multicolor", &p->multicolor, 0, 1, 1, 0);
    Object_AddAccessorAttribute(p, "colors", Leds_ColorsAccessor, 1);
    Object_AddIntAttribute(p, "style", &p->style, 0, 2, 1, 0);
    Object_AddStringAttribute(p, "bitmap_off", &p->bitmap_off, 0);
    Object_AddStringAttribute(p, "bitmap_on", &p->bitmap_on, 0);
    Window_RegisterClass(p, OBJECT_TAG);
}
