// Monitor: the name and value text, built each tick, drawn centred.
#include "objects/monitor.h"

#include "objects/object_class.h"
#include "render/bridge/font_metrics.h"
#include "render/gfx.h"
#include "render/resources/resource_manager.h"
#include "runtime/attribute.h"
#include "runtime/engine.h"
#include "windows/window.h"

// Prototype shared by every Monitor: Monitor_Register fills its attribute list and registers it as
// the class, and the constructor wires the handlers that each instance inherits.
MONITOR Monitor_Prototype;

namespace {
// One buffer serves every Monitor: each tick rebuilds it, then copies it into the object's own
// shownText only when the text differs.
cstring<256> Buffer;
// Assigned "color" in Monitor_Register; MSG_CREATE uses it as the property key that points at the
// object's color field.
cstring<8> ColorName;

// Gets the default font at the size, sets it on the window and releases the reference the lookup
// took, the same get and release pairing Monitor_FontHasSize uses.
void Monitor_SetFont(MONITOR* self, i32 size)
{
    RESOURCE_ENTRY* font = Resource_GetFont(&Resource_Manager, nullptr, size, 0);
    Window_SetFont(self, font);
    Resource_Release(&Resource_Manager, font);
}
} // namespace

MONITOR::MONITOR()
{
    text.Assign("Monitor");
    New = Monitor_New;
    Delete = Monitor_Delete;
    Message = Monitor_Message;
    Redraw = Monitor_Redraw;
    tickProc = Monitor_Tick;
}

WINDOW* Monitor_New() { return new MONITOR(); }

void Monitor_Delete(WINDOW* window)
{
    if (window) delete window;
}

// Walks sizes 8 to 23 and stops at the first whose line height times `lines` plus a 12 pixel
// margin reaches the height, then returns one more. If 14 is the first such size, 15 is returned;
// if none reaches it, the loop ends at 24 and 25 is returned. A height of zero or less gives 8.
i32 Monitor_FitFontSize(i32 lines, i32 height)
{
    if (height <= 0) return 8;
    i32 s = 8;
    for (; s < 24; s++) {
        zvOskelBridge::FontMetrics metrics{u32(s)};
        if (metrics.lineMetrics() * lines + 12 >= height) break;
    }
    return s + 1;
}

// Whether the default font has the size: the reader of a project takes only
// those, so a size it lacks would show here and reopen as another.
static bool Monitor_FontHasSize(i32 size)
{
    RESOURCE_ENTRY* font = Resource_GetFont(&Resource_Manager, nullptr, size, 0);
    bool has = font && font->data;
    Resource_Release(&Resource_Manager, font);
    return has;
}

// Search order: the size itself, then downward to 1, then upward to MONITOR_FONT_SIZE_MAX. A
// fitted 15 the font lacks becomes 14 when 14 exists.
i32 Monitor_HeldFontSize(i32 size)
{
    if (Monitor_FontHasSize(size)) return size;
    for (i32 s = size - 1; s >= 1; s--)
        if (Monitor_FontHasSize(s)) return s;
    for (i32 s = size + 1; s <= MONITOR_FONT_SIZE_MAX; s++)
        if (Monitor_FontHasSize(s)) return s;
    return size;
}

long Monitor_Message(WINDOW* window, int message, long a, long b, long c)
{
    MONITOR* self = static_cast<MONITOR*>(window);
    switch (message) {
    case MSG_CREATE:
        // Any failed setup step returns 0 from creation; otherwise both lines are on, with three
        // decimals.
        if (!Object_AttachToParent(self, reinterpret_cast<const string*>(a))) return 0;
        self->label = 1;
        self->value = 1;
        self->precision = 3;
        self->color = 0x185A6D;
        self->drawColor = 0x185A6D;
        Window_SetTextAlign(self, 0xF0);
        Monitor_SetFont(self, 20);
        Window_SetProperty(self, &ColorName, u64(reinterpret_cast<uintptr_t>(&self->color)));
        if (!Object_DefineVariable(self, &self->valueVariable, "value", 256, 0, 1)) return 0;
        // Default expression, so a new monitor shows a number before anything drives it.
        Variable_SetExpression(&self->valueVariable, "120.35");
        self->layout.minWidth = 20;
        self->layout.minHeight = 20;
        return Object_NotifyChanged(self, message, a, b, c);
    case MSG_SIZE: return 1;
    case MSG_SETFONT: Object_Invalidate(self); return 1;
    // Hit tests answer -1 instead of 1, so touches are not taken here.
    case MSG_MOUSE_HIT: return -1;
    case MSG_XML_READ: return ObjectClass_ReadXml(self, a, b, c);
    case MSG_XML_WRITE: return ObjectClass_WriteXml(self, a);
    case MSG_CHANGE_END:
        // Only projects with an older schema refit the font. The line count is label plus value, 0
        // to 2, and the fitted size is then snapped to one the font holds, so a save and reopen
        // keep the same size.
        if (self->engine && self->engine->schemaVersion < MONITOR_FIT_SCHEMA) {
            i32 fitted = Monitor_FitFontSize(self->label + self->value, self->rect.height);
            Monitor_SetFont(self, Monitor_HeldFontSize(fitted));
            Window_SetTextAlign(self, 0xF0);
        }
        // Runs after every change, so an edited color attribute reaches the draw colour.
        self->drawColor = COLOR(self->color);
        return 1;
    default: break;
    }
    return Object_Message(window, message, a, b, c);
}

// Text is the name, a newline only when both parts show, then the formatted value with precision
// and unit. Invalidation happens only on a real change, so an unchanged value costs no redraw.
void Monitor_Tick(OBJECT* object)
{
    MONITOR* self = static_cast<MONITOR*>(object);
    Buffer.Assign("");
    if (self->label) Buffer.Append(Object_NameText(self));
    if (self->value) {
        if (self->label) Buffer.Append("\n");
        cstring<256> value;
        ObjectClass_FormatValue(&self->valueVariable, self->precision, self->unit.text, &value);
        Buffer.AppendString(&value);
    }
    if (self->shownText.CompareString(&Buffer) != 0) {
        self->shownText.AssignString(&Buffer);
        Object_Invalidate(self);
    }
}

int Monitor_Redraw(WINDOW* window, int w, int h)
{
    MONITOR* self = static_cast<MONITOR*>(window);
    COLOR c = self->drawColor;
    // Background skipped for transparent windows; otherwise filled with the draw colour passed
    // through Gfx_MultiplyColors.
    if (!Window_IsTransparent(self)) Gfx_Driver.FillRect(0, 0, w, h, Gfx_MultiplyColors(c, 0x101010));
    ObjectClass_SetLabelText(&self->textView, self->shownText.text);
    ObjectClass_DrawLabel(&self->textView, 0, 0, w, h, ObjectClass_FontSize(self), self->flags & 0xF0, 10, c);
    return 0;
}

void Monitor_Unregister() { ObjectClass_Unregister(&Monitor_Prototype); }

void Monitor_Register(ENGINE*)
{
    // Unregistering first lets repeated registration rebuild the attribute list from scratch.
    Monitor_Unregister();
    ColorName.Assign("color");
    MONITOR* p = &Monitor_Prototype;
    Object_CreateAttributeList(p);
    Object_AddCommonAttributes(p, 1, 1, 1);
    Object_AddIntAttribute(p, "label", &p->label, 0, 1, 1, 0);
    Object_AddIntAttribute(p, "value", &p->value, 0, 1, 1, 0);
    Object_AddStringAttribute(p, "unit", &p->unit, 0);
    Object_AddIntAttribute(p, "precision", &p->precision, 0, 9, 1, 0);
    Object_AddIntAttribute(p, "color", &p->color, INT32_MIN, INT32_MAX, 1, 0);
    Window_RegisterClass(p, OBJECT_TAG);
}
