/*
 * Registers every control class and holds the helpers the controls share. Skin bitmaps are taken
 * from the resource manager into caller-owned slots, and each slot is remembered in one list whose
 * references are given back at process exit. Other helpers check a window's class against a
 * prototype, send notices to a control's parent with the control's id, write and read the "style"
 * attribute, copy text within a buffer's capacity without splitting UTF-8, and set up and draw
 * captions. Controls_RegisterClasses drops the skin images first, then calls each register
 * function in turn.
 */
#include "controls/registration.h"

#include "controls/button.h"
#include "controls/checkbox.h"
#include "controls/code_editor.h"
#include "controls/combo.h"
#include "controls/dock.h"
#include "controls/edit.h"
#include "controls/frame.h"
#include "controls/list.h"
#include "controls/menu.h"
#include "controls/progress.h"
#include "controls/rgb_color.h"
#include "controls/scrollbar.h"
#include "controls/skin_images.h"
#include "controls/static.h"
#include "controls/table_view.h"
#include "controls/text_area.h"
#include "controls/text_field.h"
#include "controls/tree.h"
#include "foundation/xml.h"
#include "render/gfx.h"
#include "render/text/string_decoder.h"
#include "render/resources/resource_manager.h"
#include "windows/stack.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Every slot a register function filled, so that the references go back at
// exit (and before a second registration).
std::vector<RESOURCE_ENTRY**>& SkinSlots()
{
    // A function-local static, so the list is built on first use, before any slot is recorded.
    static std::vector<RESOURCE_ENTRY**> slots;
    return slots;
}

// Gives back the reference if one is held; an empty slot is only cleared.
void ReleaseSlot(RESOURCE_ENTRY** slot)
{
    if (*slot) Resource_Release(&Resource_Manager, *slot);
    *slot = nullptr;
}

void ReleaseAllSkins()
{
    for (RESOURCE_ENTRY** slot : SkinSlots()) ReleaseSlot(slot);
}

} // namespace

namespace {

// Puts the named bitmap in the slot; false (the slot empty) when it is
// missing or has no pixels.
bool AcquireOne(RESOURCE_ENTRY** slot, const char* name)
{
    // The list exists before the exit handler is installed, so it is still
    // there when the handler runs.
    std::vector<RESOURCE_ENTRY**>& known = SkinSlots();
    static bool releasedAtExit = (std::atexit(ReleaseAllSkins), true);
    (void)releasedAtExit;
    RESOURCE_ENTRY* entry = Resource_GetBitmap(&Resource_Manager, name);
    if (!entry) return false;
    BITMAP* bitmap = static_cast<BITMAP*>(entry->data);
    // A bitmap with zero width or height is given back at once, so the slot stays empty and the
    // call reports a miss.
    if (!bitmap || !bitmap->width || !bitmap->height) {
        Resource_Release(&Resource_Manager, entry);
        return false;
    }
    *slot = entry;
    // A slot that is acquired again is recorded only once, so the exit handler releases it once.
    bool seen = false;
    for (RESOURCE_ENTRY** s : known) seen = seen || s == slot;
    if (!seen) known.push_back(slot);
    return true;
}

} // namespace

bool ControlSkin_Acquire(RESOURCE_ENTRY** slots, const char* const* names, int count)
{
    // Every slot is emptied first. On a miss the loop stops, so slots before the failing name stay
    // held and those after it stay empty.
    for (int i = 0; i < count; i++) ReleaseSlot(&slots[i]);
    for (int i = 0; i < count; i++)
        if (!AcquireOne(&slots[i], names[i])) return false;
    return true;
}

// Keeps going past misses and returns how many slots now hold a bitmap, e.g. 2 when one of three
// names is missing.
int ControlSkin_AcquireEach(RESOURCE_ENTRY** slots, const char* const* names, int count)
{
    for (int i = 0; i < count; i++) ReleaseSlot(&slots[i]);
    int held = 0;
    for (int i = 0; i < count; i++) held += AcquireOne(&slots[i], names[i]) ? 1 : 0;
    return held;
}

BITMAP* ControlSkin_Bitmap(const RESOURCE_ENTRY* skin) { return skin ? static_cast<BITMAP*>(skin->data) : nullptr; }

int ControlSkin_Width(const RESOURCE_ENTRY* skin)
{
    BITMAP* b = ControlSkin_Bitmap(skin);
    // Gives the size in logical units, the pixel size shifted right by scaleShift: width 64 with
    // shift 1 gives 32.
    return b ? b->width >> b->scaleShift : 0;
}

int ControlSkin_Height(const RESOURCE_ENTRY* skin)
{
    BITMAP* b = ControlSkin_Bitmap(skin);
    return b ? b->height >> b->scaleShift : 0;
}

// Matches only the exact class. A null prototype or a pointer that is not a live window gives
// null.
WINDOW* Control_Cast(WINDOW* window, const WINDOW* prototype)
{
    if (!prototype || !Window_IsWindow(window)) return nullptr;
    return window->klass == prototype ? window : nullptr;
}

void Control_RegisterPrototype(WINDOW* prototype, const char* name, u32 tag, WINDOW_NEWPROC make,
                               WINDOW_DELETEPROC destroy, WINDOW_MESSAGEPROC message, WINDOW_REDRAWPROC redraw)
{
    prototype->text.Assign(name);
    prototype->New = make;
    prototype->Delete = destroy;
    prototype->Message = message;
    prototype->Redraw = redraw;
    Window_RegisterClass(prototype, tag);
}

WINDOW* Control_NewPlain()
{
    // Instances use their class's procedures.
    WINDOW* w = Window_NewPlain();
    if (w) {
        w->Message = nullptr;
        w->Redraw = nullptr;
    }
    return w;
}

void Control_DeletePlain(WINDOW* window)
{
    if (window) delete window;
}

// Takes the parent and id now, so a notice can still be sent after the control is gone; the id is
// 0 when there is no parent.
CONTROL_NOTICE Control_NoticeOf(WINDOW* control)
{
    WINDOW* parent = Window_IsWindow(control) ? Window_GetParent(control) : nullptr;
    return {parent, parent ? long(Window_GetId(control)) : 0};
}

long Control_Notify(const CONTROL_NOTICE& notice, int message, long b, long c)
{
    // The parent is checked again at send time, so a notice to a destroyed parent returns 0.
    if (!notice.parent || !Window_IsWindow(notice.parent)) return 0;
    return Window_SendMessage(notice.parent, message, notice.id, b, c);
}

// a carries the output string. Only the masked bits are written: state 0x1234 with mask 0xFF
// writes style="52".
long Control_WriteStyle(long a, u32 state, u32 mask)
{
    auto* out = reinterpret_cast<string*>(a);
    if (!out) return 0;
    out->AppendFormat(" style=\"%u\"", state & mask);
    return 1;
}

// style starts as the current masked bits. Afterwards the top byte of state is kept and the bits
// outside the mask and the top byte are cleared. With state 0xAB00FF12 and mask 0xFF, and style
// left unchanged, state becomes 0xAB000012.
long Control_ReadStyle(long a, u32* state, u32 mask)
{
    auto* tag = reinterpret_cast<XML_TAG*>(a);
    if (!tag) return 0;
    // The attribute name is assigned on the first call only.
    static cstring<8> name;
    if (!name.length) name.Assign("style");
    u32 style = *state & mask;
    Xml_TakeAttrUInts(&tag->attributes, &name, &style, 0, mask, *state & mask, 1);
    *state = (*state & 0xFF000000u) | (style & mask);
    return 1;
}

void Control_AssignText(string* out, const char* text)
{
    if (!out || !out->text) return;
    if (!text) text = "";
    size_t n = std::strlen(text);
    // One byte of the capacity is kept for the terminator.
    size_t room = out->capacity ? out->capacity - 1 : 0;
    if (n > room) {
        n = room;
        while (n > 0 && (u8(text[n]) & 0xC0) == 0x80) n--;
    }
    out->AssignN(text, i32(n));
}

void Control_SetUpCaption(WINDOW* window, zvOskelBridge::LabelView& label, const char* text, u32 alignment)
{
    RESOURCE_ENTRY* font = Window_GetFont(window);
    label.setEncoding(zv::TEXT_ENCODING_UTF8);
    label.setText(text ? text : "");
    label.setFontSize(font ? u32(font->request.size) : 0u);
    label.setAlignment(zvOskelBridge::Alignment::fromRaw(alignment & 0xF0));
    // The caption colour is the window's style value.
    label.setColor(COLOR(Window_GetStyle(window)));
}

void Control_DrawCaption(WINDOW* window, zvOskelBridge::LabelView& label, i32 x, i32 y)
{
    // A disabled caption is drawn twice: first a lighter pass offset by one pixel, then a darker
    // pass in place. The label's own colour is then restored.
    if (Window_IsEnabled(window)) {
        label.draw(x, y);
        return;
    }
    COLOR color = label.color();
    label.setColor(0x606060);
    label.draw(x + 1, y + 1);
    label.setColor(0x282828);
    label.draw(x, y);
    label.setColor(color);
}

int Controls_RegisterClasses()
{
    // A registration again takes the images of the folders known now.
    SkinImages_Release();
    ScrollBar_LoadSkins();
    Frame_Register();
    Static_Register();
    Edit_Register();
    Button_Register();
    Checkbox_Register();
    TreeView_Register();
    Progress_Register();
    Dock_Register();
    Combo_Register();
    Menu_Register();
    ListBox_Register();
    RGBColor_Register();
    TableView_Register();
    Stack_Register();
    CodeEditor_Register();
    TextField_Register();
    TextArea_Register();
    // Always reports success; the register functions return nothing to check.
    return 1;
}
