// Text: the content, its light level and drawing.
#include "objects/text_object.h"

#include "objects/object_class.h"
#include "objects/object_helpers.h"
#include "render/gfx.h"
#include "render/resources/resource_manager.h"
#include "runtime/attribute.h"
#include "windows/window.h"

TEXT Text_Prototype;

namespace {
// Name of the colour property, set to "color" by Text_Register. MSG_CREATE passes it along with
// the address of the object's colour.
cstring<8> ColorName;

// Enforces a minimum of 50 x 20 by writing the rectangle directly, without a resize call.
void Text_SizeRule(TEXT* self)
{
    if (self->rect.height < 20) self->rect.height = 20;
    if (self->rect.width < 50) self->rect.width = 50;
}
} // namespace

TEXT::TEXT()
{
    text.Assign("Text");
    New = Text_New;
    Delete = Text_Delete;
    Message = Text_Message;
    Redraw = Text_Redraw;
    tickProc = Text_Tick;
}

WINDOW* Text_New() { return new TEXT(); }

void Text_Delete(WINDOW* window)
{
    if (window) delete window;
}

long Text_Message(WINDOW* window, int message, long a, long b, long c)
{
    TEXT* self = static_cast<TEXT*>(window);
    switch (message) {
    case MSG_CREATE: {
        if (!Object_AttachToParent(self, reinterpret_cast<const string*>(a))) return 0;
        // The edited and the drawn colour start equal. Later edits to color reach the screen only
        // at MSG_CHANGE_END, which copies it to drawnColor.
        self->color = self->drawnColor = 0x185A6D;
        Window_SetTextAlign(self, 0xF0);
        self->content.Assign("Text");
        RESOURCE_ENTRY* font = Resource_GetFont(&Resource_Manager, nullptr, 14, 0);
        Window_SetFont(self, font);
        Resource_Release(&Resource_Manager, font);
        Window_SetProperty(self, &ColorName, u64(reinterpret_cast<uintptr_t>(&self->color)));
        if (!Object_DefineVariable(self, &self->light, "light", 1, 0, 0)) return 0;
        Variable_SetExpression(&self->light, "0");
        Text_SizeRule(self);
        return Object_NotifyChanged(self, message, a, b, c);
    }
    // Every path that can change the size or the font copies content into shownText again, since
    // shownText is the string Redraw draws.
    case MSG_SIZE:
        Text_SizeRule(self);
        self->shownText.AssignString(&self->content);
        return 1;
    case MSG_SETFONT:
        self->shownText.AssignString(&self->content);
        Object_Invalidate(self);
        return 1;
    case MSG_XML_READ: return ObjectClass_ReadXml(self, a, b, c);
    case MSG_XML_WRITE: return ObjectClass_WriteXml(self, a);
    // Answers -1 to hit tests, so touches pass through.
    case MSG_MOUSE_HIT: return -1;
    case MSG_CHANGE_END:
        self->drawnColor = self->color;
        Text_SizeRule(self);
        self->shownText.AssignString(&self->content);
        return 1;
    default: break;
    }
    return Object_Message(window, message, a, b, c);
}

void Text_Tick(OBJECT* object)
{
    TEXT* self = static_cast<TEXT*>(object);
    float* light = Variable_Floats(&self->light);
    if (!light) return;
    // Repaints only when the integer light level changes, not on every tick.
    i8 level = i8(Object_LightLevel(light[0]));
    if (level != self->lightLevel) {
        self->lightLevel = level;
        Object_Invalidate(self);
    }
}

int Text_Redraw(WINDOW* window, int w, int h)
{
    TEXT* self = static_cast<TEXT*>(window);
    COLOR c = COLOR(self->drawnColor);
    // An opaque object fills its background with the colour multiplied by 0x101010; a transparent
    // one draws only the text.
    if (!Window_IsTransparent(self)) Gfx_Driver.FillRect(0, 0, w, h, Gfx_MultiplyColors(c, 0x101010));
    // Light level -128 hides the text and leaves only the background.
    if (self->lightLevel == -128) return 0;
    ObjectClass_SetLabelText(&self->labelView, self->shownText.text);
    // The text keeps the window's alignment bits and takes the colour shifted by twice the light
    // level.
    ObjectClass_DrawLabel(&self->labelView, 0, 0, w, h, ObjectClass_FontSize(self), self->flags & 0xF0, 4,
                          Gfx_OffsetColor(c, 2 * self->lightLevel));
    return 0;
}

void Text_Unregister() { ObjectClass_Unregister(&Text_Prototype); }

void Text_Register(ENGINE*)
{
    Text_Unregister();
    ColorName.Assign("color");
    TEXT* p = &Text_Prototype;
    Object_CreateAttributeList(p);
    Object_AddCommonAttributes(p, 1, 1, 1);
    Object_AddIntAttribute(p, "color", &p->color, INT32_MIN, INT32_MAX, 1, 0);
    Object_AddStringAttribute(p, "content", &p->content, 0);
    Window_RegisterClass(p, OBJECT_TAG);
}
