// SurfaceLCD: the engine's display state of one port as text, drawn.
#include "objects/surface_lcd.h"

#include <cstring>

#include "objects/object_class.h"
#include "render/bridge/font_description.h"
#include "render/bridge/font_metrics.h"
#include "render/gfx.h"
#include "render/resources/resource_manager.h"
#include "runtime/attribute.h"
#include "runtime/engine.h"
#include "windows/window.h"

// The single prototype; registration hangs the attribute list on it.
MACKIEDISPLAY MackieDisplay_Prototype;

namespace {
// Scratch text rebuilt on each tick; it is compared with shownText before it is adopted.
cstring<256> Buffer;

// Placeholder shown in editor mode: two lines of 56 characters, 112 in total, the same bound the
// tick applies to a port's text.
const char EditorLcd[] = "Track1 Track2 Track3 Track4 Track5 Track6 Track7 Track8 "
                         "0      0      0      0      0      0      0      0      ";

// Keeps at least 50 × 28. This is applied at create, on resize and after attribute changes.
void MackieDisplay_Minimum(MACKIEDISPLAY* self)
{
    if (self->rect.height < 28) self->rect.height = 28;
    if (self->rect.width < 50) self->rect.width = 50;
}
} // namespace

// Only the low 7 bits are used. Codes from 0x41 append a character plus a dot: 0x45 appends "E.",
// and codes from 0x60 drop 0x40 first. Codes below 0x20 are raised by 0x40, so 0x01 appends "A".
// Any other code appends itself.
void MackieDisplay_AppendCode(string* out, u8 code)
{
    code &= 0x7F;
    char text[3] = {0, 0, 0};
    if (code >= 0x41) {
        text[0] = char(code < 0x60 ? code : code - 0x40);
        text[1] = '.';
    } else if (code < 0x20)
        text[0] = char(code + 0x40);
    else
        text[0] = char(code);
    out->Append(text);
}

MACKIEDISPLAY::MACKIEDISPLAY()
{
    text.Assign("SurfaceLCD");
    New = MackieDisplay_New;
    Delete = MackieDisplay_Delete;
    Message = MackieDisplay_Message;
    Redraw = MackieDisplay_Redraw;
    tickProc = MackieDisplay_Tick;
}

WINDOW* MackieDisplay_New() { return new MACKIEDISPLAY(); }

void MackieDisplay_Delete(WINDOW* window)
{
    if (window) delete window;
}

long MackieDisplay_Message(WINDOW* window, int message, long a, long b, long c)
{
    MACKIEDISPLAY* self = static_cast<MACKIEDISPLAY*>(window);
    switch (message) {
    case MSG_CREATE: {
        if (!Object_AttachToParent(self, reinterpret_cast<const string*>(a))) return 0;
        self->color[0] = 0x0D343F;
        self->color[1] = 0x185A6D;
        self->activeColor[0] = COLOR(self->color[0]);
        self->activeColor[1] = COLOR(self->color[1]);
        self->target = self->display = 0;
        Window_SetTextAlign(self, 0x50);
        RESOURCE_ENTRY* font = Resource_GetFont(&Resource_Manager, nullptr, 17, 0);
        Window_SetFont(self, font);
        Resource_Release(&Resource_Manager, font);
        MackieDisplay_Minimum(self);
        return Object_NotifyChanged(self, message, a, b, c);
    }
    case MSG_SIZE: MackieDisplay_Minimum(self); return 1;
    case MSG_XML_READ: return ObjectClass_ReadXml(self, a, b, c);
    case MSG_XML_WRITE: return ObjectClass_WriteXml(self, a);
    case MSG_MOUSE_HIT: return -1;
    case MSG_CHANGE_END:
        self->activeColor[0] = COLOR(self->color[0]);
        self->activeColor[1] = COLOR(self->color[1]);
        MackieDisplay_Minimum(self);
        return 1;
    default: break;
    }
    return Object_Message(window, message, a, b, c);
}

// The engine writes the display state while it drains MIDI input inside its
// frame, on this thread: the tick reads a settled state.
void MackieDisplay_Tick(OBJECT* object)
{
    MACKIEDISPLAY* self = static_cast<MACKIEDISPLAY*>(object);
    bool editor = Engine_IsEditorMode(self->engine);
    // Masking keeps the port index in 0..7.
    u32 port = u32(self->target) & 7;
    Buffer.Assign("");
    // Display 0 shows the port's text, up to 112 bytes; display 1 shows ten timecode codes;
    // display 2 shows two assignment codes. In editor mode each shows fixed placeholder text
    // instead.
    if (self->display == 0) {
        if (editor)
            Buffer.Assign(EditorLcd);
        else
            Buffer.AppendBytes(SurfaceLcdText[port], i32(strnlen(SurfaceLcdText[port], 112)));
    } else if (self->display == 1) {
        if (editor)
            Buffer.Assign("00.00.000.000");
        else
            for (u32 i = 0; i < 10; i++) MackieDisplay_AppendCode(&Buffer, u8(SurfaceTimecodeText[port][i]));
    } else {
        if (editor)
            Buffer.Assign("Tr.");
        else
            for (u32 i = 0; i < 2; i++) MackieDisplay_AppendCode(&Buffer, u8(SurfaceAssignmentText[port][i]));
    }
    // Redraws only when the text changed.
    if (self->shownText.CompareString(&Buffer) != 0) {
        self->shownText.AssignString(&Buffer);
        Object_Invalidate(self);
    }
}

int MackieDisplay_Redraw(WINDOW* window, int w, int h)
{
    MACKIEDISPLAY* self = static_cast<MACKIEDISPLAY*>(window);
    if (!Window_IsTransparent(self))
        Gfx_Driver.FillRect(0, 0, w, h, Gfx_MultiplyColors(self->activeColor[0], 0x101010));
    i32 size = ObjectClass_FontSize(self);
    // Displays 1 and 2 show a single label aligned by the window flags.
    if (self->display != 0) {
        ObjectClass_SetLabelText(&self->singleView, self->shownText.text);
        ObjectClass_DrawLabel(&self->singleView, 0, 0, w, h, size, self->flags & 0xF0, 4, self->activeColor[0]);
        return 0;
    }
    zvOskelBridge::FontDescription font = zvOskelBridge::makeRegularFont(u32(size > 0 ? size : 0));
    zvOskelBridge::FontMetrics metrics{font};
    i32 lineHeight = metrics.lineMetrics();
    char padded[2 * SURFACELCD_LINE + 1];
    // The text is padded with spaces to two full lines, so a short or empty state still fills both
    // lines.
    std::memset(padded, ' ', sizeof padded - 1);
    padded[2 * SURFACELCD_LINE] = 0;
    std::memcpy(padded, self->shownText.text, strnlen(self->shownText.text, 2 * SURFACELCD_LINE));
    for (int line = 0; line < 2; line++) {
        char text[SURFACELCD_LINE + 1];
        std::memcpy(text, padded + line * SURFACELCD_LINE, SURFACELCD_LINE);
        text[SURFACELCD_LINE] = 0;
        zvOskelBridge::LabelView* view = &self->lineViews[line];
        view->setFont(font);
        ObjectClass_SetLabelText(view, text);
        // Each line has its own view and its own colour.
        ObjectClass_DrawLabel(view, 0, line * lineHeight, w, lineHeight, size, 0x50, 4, self->activeColor[line]);
    }
    return 0;
}

void MackieDisplay_Unregister() { ObjectClass_Unregister(&MackieDisplay_Prototype); }

void MackieDisplay_Register(ENGINE*)
{
    MackieDisplay_Unregister();
    MACKIEDISPLAY* p = &MackieDisplay_Prototype;
    Object_CreateAttributeList(p);
    Object_AddCommonAttributes(p, 1, 1, 1);
    Object_AddIntAttribute(p, "color", p->color, INT32_MIN, INT32_MAX, 2, 0);
    Object_AddIntAttribute(p, "target", &p->target, 0, 7, 1, 0);
    // display chooses the text the tick builds: 0 = text, 1 = timecode, 2 = assignment.
    Object_AddIntAttribute(p, "display", &p->display, 0, 2, 1, 0);
    Window_RegisterClass(p, OBJECT_TAG);
}
