/*
 * Implements the helpers shared by several controls: notifying the parent, reading and writing the
 * style attribute, acquiring skin images, setting the default font and copying text cut on a
 * character boundary.
 */
#include "controls/control_support.h"

#include "foundation/xml.h"
#include "render/resources/resource_manager.h"
#include "windows/window.h"

void Control_Notify(WINDOW* control, int message, long b, long c)
{
    WINDOW* parent = Window_GetParent(control);
    if (!parent || parent == Window_Globals.root) return;
    Window_SendMessage(parent, message, long(Window_GetId(control)), b, c);
}

long Control_WriteStyle(string* out, u32 style)
{
    if (!out) return 0;
    out->AppendFormat(" style=\"%u\"", style);
    return 1;
}

long Control_ReadStyle(WINDOW* control, XML_TAG* tag, u32* state, u32 mask)
{
    if (!tag || !tag->attributes.first) return 0;
    cstring<8> name;
    name.Assign("style");
    u32 value = *state & mask;
    Xml_TakeAttrUInts(&tag->attributes, &name, &value, 0, mask, *state & mask, 1);
    *state = value | (*state & 0xFF000000);
    Window_Invalidate(control);
    return 1;
}

bool Control_AcquireSkin(const char* name, RESOURCE_ENTRY** slot)
{
    if (*slot) Resource_Release(&Resource_Manager, *slot);
    *slot = Resource_GetBitmap(&Resource_Manager, name);
    if (*slot && (*slot)->data) return true;
    if (*slot) Resource_Release(&Resource_Manager, *slot);
    *slot = nullptr;
    return false;
}

void Control_SetDefaultFont(WINDOW* control, int size)
{
    RESOURCE_ENTRY* font = Resource_GetFont(&Resource_Manager, nullptr, size, 0);
    Window_SetFont(control, font);
    if (font) Resource_Release(&Resource_Manager, font);
}

void Control_CopyText(string* out, const char* text)
{
    out->Assign(text ? text : "");
    // After Assign, length is the byte count kept; when the byte there is a UTF-8 continuation
    // byte, a character was split, so trailing continuation bytes are skipped and its lead byte
    // dropped. Example: keeping 2 bytes of "aé" leaves "a" plus lead 0xC3; text[2] continues it,
    // so the length becomes 1.
    i32 n = out->length;
    // Nothing was cut, or the cut falls between two characters.
    if (!text || text[n] == 0 || (u8(text[n]) & 0xC0) != 0x80) return;
    while (n > 0 && (u8(text[n - 1]) & 0xC0) == 0x80) n--;
    out->SetLength(n > 0 ? n - 1 : 0);
}
