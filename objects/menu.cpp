// TavikMenu: items from the content, opening, hovering, selecting, drawing.
#include "objects/menu.h"

#include "foundation/clock.h"
#include "foundation/xml.h"
#include "objects/object_class.h"
#include "render/gfx.h"
#include "render/resources/resource_manager.h"
#include "runtime/attribute.h"
#include "runtime/object_xml.h"
#include "windows/input.h"
#include "windows/window.h"

TAVIKMENU TavikMenu_Prototype;

namespace {
// Scratch is shared by TavikMenu_Split and Menu_ReadXml for tokens and attribute text.
cstring<1024> Scratch;
// ContentName and ColorName are filled in by TavikMenu_Register.
cstring<8> ContentName;
cstring<8> ColorName;

// A float index for display: anything outside an int (NaN included) is no item.
i32 Menu_Index(float v)
{
    // The bounds sit just inside the i32 range, and the negated test also sends NaN to -1. The
    // cast truncates toward zero, so -0.7 gives 0.
    if (!(v > -2147483520.0f && v < 2147483520.0f)) return -1;
    return i32(v);
}

void Menu_Open(TAVIKMENU* self, u32 time)
{
    self->open = 1;
    // The window grows to the box plus one row per item. Example: closed height 20 and 3 items
    // give 80.
    self->closedHeight = self->rect.height;
    Window_SetSize(self, self->rect.width, (self->itemCount + 1) * self->closedHeight, 0);
    // Menu_Release opens with time 0, which turns off the quick-tap hold for that opening.
    self->openTime = time;
}

void Menu_Close(TAVIKMENU* self)
{
    Window_SetSize(self, self->rect.width, self->closedHeight, 0);
    self->open = 0;
    self->hover = -1;
}

void Menu_AtLeastOne(TAVIKMENU* self)
{
    // Keeping at least 1 pixel of height keeps closedHeight non-zero, so an opened list has room
    // for rows.
    if (self->rect.width < 1 || self->rect.height < 1)
        Window_SetSize(self, self->rect.width < 1 ? 1 : self->rect.width, self->rect.height < 1 ? 1 : self->rect.height,
                       0);
}

long Menu_Press(TAVIKMENU* self, CURSOR* t, i32 y)
{
    if (!ObjectTouch_CanTake(t)) return 0;
    // A second touch while another owns the menu is swallowed without effect.
    if (self->touchOwner && self->touchOwner != t) return 1;
    self->touchOwner = t;
    Cursor_Capture(t, self);
    t->ownerTag = OBJECT_TOUCH_TAG;
    // On a closed menu a press opens it. On an open menu it marks the row under y and clears
    // openTime, so the release selects the row or closes the menu.
    if (!self->open)
        Menu_Open(self, Mac_GetMilliseconds());
    else {
        self->hover = TavikMenu_Row(self, y);
        self->openTime = 0;
    }
    Object_Invalidate(self);
    return 1;
}

long Menu_Release(TAVIKMENU* self, CURSOR* t, i32 y)
{
    if (!t || t->ownerTag != OBJECT_TOUCH_TAG) return 0;
    if (t != self->touchOwner) return 1;
    self->touchOwner = nullptr;
    if (self->open) {
        // r is y measured from the bottom of the box. A release below the window counts as the
        // last row, and r below 1 counts as the box.
        i32 h = self->rect.height, b = self->closedHeight;
        i32 r = y - b;
        if (y >= h) r = h - b - 1;
        i32 index = r >= 1 ? TavikMenu_Row(self, y) : -1;
        if (index >= 0) {
            float value = float(index);
            // With scale on, the index maps to 0..1. Example: index 2 of 5 items gives 0.5, and a
            // single item gives 1.
            if (self->scale) value = self->itemCount < 2 ? 1.0f : float(index) / float(self->itemCount - 1);
            float* s = Variable_Floats(&self->selection);
            // The selection is written only when it differs, so releasing on the current item
            // changes nothing.
            if (s && !(s[0] == value)) {
                s[0] = value;
                Variable_SetHeld(&self->selection, 1, 0);
            }
            Menu_Close(self);
        } else if (r < 1 && self->openTime && Mac_GetMilliseconds() - self->openTime < 1001) {
            // A quick tap on the box leaves the list open for a second press.
        } else
            Menu_Close(self);
    } else if (self->itemCount >= 2)
        Menu_Open(self, 0);
    // Every release that reaches this point drops the capture and clears the tag, whatever
    // happened to the list.
    Cursor_ReleaseCapture(t);
    t->ownerTag = 0;
    Object_Invalidate(self);
    return 1;
}

long Menu_ReadXml(TAVIKMENU* self, long a, long b, long c)
{
    XML_TAG* tag = reinterpret_cast<XML_TAG*>(a);
    if (!Object_ReadCommonXml(self, tag, 1)) return 0;
    // Content is replaced only when the attribute is present and differs. It is capped at 511
    // characters and then split into items again.
    if (tag && Xml_TakeAttrString(&tag->attributes, &ContentName, &Scratch) && self->content.CompareString(&Scratch)) {
        self->content.AssignStringN(&Scratch, 511);
        TavikMenu_Split(self);
        Object_Invalidate(self);
    }
    // MSG_CHANGE_END reapplies the colour and the scale flags. The window may be gone afterward,
    // so the check stops before it is used again.
    Window_SendMessage(self, MSG_CHANGE_END, 0, 0, 0);
    if (!Window_IsWindow(self)) return 0;
    return Object_Message(self, MSG_XML_READ, a, b, c);
}

void Menu_DrawLabel(TAVIKMENU* self, i32 slot, const char* text, i32 y, i32 w, i32 h, COLOR color)
{
    ObjectClass_SetLabelText(&self->labels[slot], text);
    // Slot 0 is the box label and slot i + 1 is item i, so each row keeps its own label view.
    ObjectClass_DrawLabel(&self->labels[slot], 0, y, w, h, ObjectClass_FontSize(self), self->flags & 0xF0, 4, color);
}
} // namespace

TAVIKMENU::TAVIKMENU()
{
    text.Assign("TavikMenu");
    New = TavikMenu_New;
    Delete = TavikMenu_Delete;
    Message = TavikMenu_Message;
    Redraw = TavikMenu_Redraw;
    tickProc = TavikMenu_Tick;
}

WINDOW* TavikMenu_New() { return new TAVIKMENU(); }

void TavikMenu_Delete(WINDOW* window)
{
    if (window) delete window;
}

void TavikMenu_Split(TAVIKMENU* self)
{
    i32 n = 0;
    const char* p = self->content.text ? self->content.text : "";
    // Items are comma-separated text, at most MENU_ITEMS, each cut to 31 characters, with spaces
    // after a comma skipped. An empty token ends the list, as does a read that does not advance.
    while (*p && n < MENU_ITEMS) {
        Scratch.Assign("");
        const char* next = Scratch.ReadToken(p, ",", true);
        if (Scratch.length == 0) break;
        self->items[n++].AssignStringN(&Scratch, 31);
        if (!next || next == p) break;
        p = next;
        if (*p == ',') p++;
        while (*p == ' ') p++;
    }
    self->itemCount = n;
}

i32 TavikMenu_Row(TAVIKMENU* self, i32 y)
{
    i32 h = self->rect.height, b = self->closedHeight;
    // Rows divide the area below the box evenly. Example: h 80, b 20, 3 items and y 50 give r 30,
    // so 30 * 3 / 60 = 1.5 and row 1.
    i32 r = y - b;
    // No items, or a list that could not grow: nothing to divide by.
    if (r < 0 || self->itemCount <= 0 || h <= b) return -1;
    if (y >= h) r = h - b - 1;
    i32 row = i32(float(r) * float(self->itemCount) * (1.0f / float(h - b)));
    return row < self->itemCount ? row : self->itemCount - 1;
}

int TavikMenu_ItemsAccessor(OBJECT* object, SCRIPT_VALUE* values, i32* count, int get)
{
    TAVIKMENU* self = static_cast<TAVIKMENU*>(object);
    // Get copies at most itemCount items. Set replaces the first n items, turning non-text values
    // into empty items, and only those n are counted afterward.
    if (!count || *count <= 0) return 0;
    if (get) {
        if (self->itemCount == 0) return 0;
        i32 n = *count < self->itemCount ? *count : self->itemCount;
        for (i32 i = 0; i < n; i++) Parser_SetString(&values[i], &self->items[i]);
        *count = n;
        return 1;
    }
    i32 n = *count < MENU_ITEMS ? *count : MENU_ITEMS;
    for (i32 i = 0; i < n; i++) {
        self->items[i].Assign("");
        if (values[i].type == VALUE_TEXT) self->items[i].Assign(Parser_ValueText(&values[i]));
    }
    self->itemCount = n;
    Window_Invalidate(self);
    return 1;
}

long TavikMenu_Message(WINDOW* window, int message, long a, long b, long c)
{
    TAVIKMENU* self = static_cast<TAVIKMENU*>(window);
    switch (message) {
    case MSG_CREATE: {
        if (!Object_AttachToParent(self, reinterpret_cast<const string*>(a))) return 0;
        // color is the attribute and activeColor is what is drawn; MSG_CHANGE_END copies one to
        // the other.
        self->color = self->activeColor = 0x185A6D;
        self->open = 0;
        self->openTime = 0;
        Window_SetTextAlign(self, 0xF0);
        RESOURCE_ENTRY* font = Resource_GetFont(&Resource_Manager, nullptr, 14, 0);
        Window_SetFont(self, font);
        Resource_Release(&Resource_Manager, font);
        // The color property points at the color field itself.
        Window_SetProperty(self, &ColorName, u64(reinterpret_cast<uintptr_t>(&self->color)));
        // The selection starts unlimited, which matches scale off.
        if (!Object_DefineVariable(self, &self->selection, "selection", 1, VARIABLE_UNLIMITED | VARIABLE_BUILTIN, 0))
            return 0;
        if (float* s = Variable_Floats(&self->selection)) s[0] = 0.0f;
        self->hover = -1;
        self->shown = 0;
        self->scale = 0;
        self->touchOwner = nullptr;
        self->content.Assign("Option 1");
        TavikMenu_Split(self);
        Menu_AtLeastOne(self);
        Object_NotifyChanged(self, message, a, b, c);
        return 1;
    }
    case MSG_DESTROY: self->touchOwner = nullptr; break;
    case MSG_SIZE: {
        WINDOWRECT* r = reinterpret_cast<WINDOWRECT*>(a);
        if (r && r->width < 1) r->width = 1;
        if (r && r->height < 1) r->height = 1;
        break;
    }
    case MSG_SETFONT: return 1;
    case MSG_XML_READ: return Menu_ReadXml(self, a, b, c);
    case MSG_XML_WRITE: {
        string* out = reinterpret_cast<string*>(a);
        if (!Object_WriteCommonXml(self, out)) return 0;
        // Appended piecewise: 511 quotes escape to 1022 characters, more
        // than one formatted append may hold with its quotes.
        out->Append(" content=\"");
        ObjectXml_AppendEscaped(out, self->content.text);
        out->Append("\"");
        return 1;
    }
    case MSG_LBUTTONDOWN:
    case MSG_LBUTTONDBLCLK: return Menu_Press(self, reinterpret_cast<CURSOR*>(a), i32(c));
    case MSG_MOUSEMOVE: {
        CURSOR* t = reinterpret_cast<CURSOR*>(a);
        if (!t || t->ownerTag != OBJECT_TOUCH_TAG) return 0;
        if (t != self->touchOwner || !self->open) return 1;
        self->hover = TavikMenu_Row(self, i32(c));
        // Moving past the box clears openTime, so a release back on the box closes the menu
        // instead of holding it open.
        if (i32(c) >= self->closedHeight) self->openTime = 0;
        Object_Invalidate(self);
        return 1;
    }
    case MSG_LBUTTONUP: return Menu_Release(self, reinterpret_cast<CURSOR*>(a), i32(c));
    case MSG_CHANGE_END:
        self->activeColor = self->color;
        Menu_AtLeastOne(self);
        // Scale on: a 0..1 value (flag 0x10, also the variable's MIDI scaling); off: an unclamped index.
        if (self->scale)
            self->selection.flags = (self->selection.flags | VARIABLE_MIDI_SCALE) & ~u32(VARIABLE_UNLIMITED);
        else
            self->selection.flags = (self->selection.flags | VARIABLE_UNLIMITED) & ~u32(VARIABLE_MIDI_SCALE);
        return 1;
    default: break;
    }
    return Object_Message(window, message, a, b, c);
}

void TavikMenu_Tick(OBJECT* object)
{
    TAVIKMENU* self = static_cast<TAVIKMENU*>(object);
    float* s = Variable_Floats(&self->selection);
    if (!s) return;
    // With scale on, the 0..1 selection rounds to the nearest index; for example 4 items and 0.4
    // give 3 * 0.4 + 0.5 = 1.7, so 1. With scale off the index truncates.
    i32 shown = self->scale ? Menu_Index(float(self->itemCount - 1) * s[0] + 0.5f) : Menu_Index(s[0]);
    if (shown != self->shown) {
        self->shown = shown;
        Object_Invalidate(self);
    }
}

int TavikMenu_Redraw(WINDOW* window, int w, int h)
{
    TAVIKMENU* self = static_cast<TAVIKMENU*>(window);
    GFX_DRIVER* gfx = &Gfx_Driver;
    COLOR c = COLOR(self->activeColor);
    bool transparent = Window_IsTransparent(self);
    // shown may be -1 or past the items, and then the box stays empty.
    bool valid = self->shown >= 0 && self->shown < self->itemCount;
    if (!self->open) {
        if (!transparent) gfx->FillRect(0, 0, w, h, Gfx_MultiplyColors(c, 0x202020));
        if (valid) Menu_DrawLabel(self, 0, self->items[self->shown].text, 0, w, h, c);
        return 1;
    }
    i32 n = self->itemCount;
    if (n == 0) {
        if (!transparent) gfx->FillRect(0, 0, w, h, 0);
        return 1;
    }
    // Each of the n + 1 rows is h / (n + 1) high. Positions are rounded from a running sum, so no
    // row drifts more than half a pixel; for example h 80 and n 3 put the rows at 20, 40 and 60.
    float rh = float(h) * (1.0f / float(n + 1));
    i32 box = i32(rh + 0.5f);
    if (!transparent) gfx->FillRect(0, 0, w, box, Gfx_MultiplyColors(c, 0x202020));
    if (valid) Menu_DrawLabel(self, 0, self->items[self->shown].text, 0, w, box, c);
    float sum = rh;
    for (i32 i = 0; i < n; i++, sum += rh) {
        i32 y = i32(sum + 0.5f);
        bool hover = i == self->hover;
        if (!transparent) {
            // When opaque, the hovered row gets a lighter fill and the label keeps the base
            // colour. When transparent there is no fill, and hover shows as a brighter label.
            gfx->FillRect(0, y, w, box, Gfx_MultiplyColors(c, hover ? 0x1A1A1A : 0x101010));
            Menu_DrawLabel(self, i + 1, self->items[i].text, y, w, box, c);
        } else
            Menu_DrawLabel(self, i + 1, self->items[i].text, y, w, box,
                           Gfx_MultiplyColors(c, hover ? 0x646464 : 0x505050));
    }
    return 1;
}

void TavikMenu_Unregister() { ObjectClass_Unregister(&TavikMenu_Prototype); }

void TavikMenu_Register(ENGINE*)
{
    TavikMenu_Unregister();
    // These names are used in MSG_CREATE and Menu_ReadXml, so registration must come before any
    // menu is created or read.
    ContentName.Assign("content");
    ColorName.Assign("color");
    TAVIKMENU* p = &TavikMenu_Prototype;
    Object_CreateAttributeList(p);
    Object_AddCommonAttributes(p, 1, 1, 1);
    Object_AddIntAttribute(p, "color", &p->color, INT32_MIN, INT32_MAX, 1, 0);
    Object_AddAccessorAttribute(p, "items", TavikMenu_ItemsAccessor, 1);
    Object_AddIntAttribute(p, "scale", &p->scale, 0, 1, 1, 0);
    Window_RegisterClass(p, OBJECT_TAG);
}
