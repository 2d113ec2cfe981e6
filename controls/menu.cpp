// MENU: opening, hit testing, keys, choosing and painting.
#include "controls/menu.h"

#include <climits>
#include <cstring>

#include "render/bridge/font_metrics.h"
#include "render/resources/resource_manager.h"
#include "windows/input.h"
#include "windows/popup_place.h"

// The class record that Menu_Register fills. Menu_Popup casts its new window against it and stops
// if the cast fails.
MENU Menu_Prototype;

namespace {

// The height of a "-" entry. HitTest, Menu_Redraw and Menu_Popup all step by it, so clicks land on
// the rows that are painted.
constexpr int SEPARATOR_HEIGHT = 7;

bool IsSeparator(const MENUENTRY& e) { return e.text && strcmp(e.text, "-") == 0; }

i32 FontSize(RESOURCE_ENTRY* font) { return font ? font->request.size : 0; }

// The font's line height plus 7, the same sum Menu_Popup uses per row, so the window height
// matches the painted rows.
i32 RowHeight(WINDOW* window)
{
    return zvOskelBridge::FontMetrics(u32(FontSize(Window_GetFont(window)))).lineMetrics() + 7;
}

// Climbs parents until the next one is the root or none, giving the window just below the root. A
// window already below the root is returned as is.
WINDOW* TopLevel(WINDOW* window)
{
    WINDOW* root = Window_Globals.root;
    while (window && Window_GetParent(window) && Window_GetParent(window) != root) window = Window_GetParent(window);
    return window;
}

// y counts from the menu's top. With rowHeight 20 and entries A, "-", B: y 0..19 is A, 20..26 is
// the separator (null), 27..46 is B, and anything beyond is null. Nothing is hit while the cursor
// is outside.
const MENUENTRY* HitTest(MENU* menu, CURSOR* cursor, long y)
{
    if (y < 0 || !(Cursor_GetFlags(cursor) & CURSOR_INSIDE) || menu->count == 0) return nullptr;
    long top = 0;
    for (i32 i = 0; i < menu->count; i++) {
        const MENUENTRY& e = menu->entries[i];
        if (IsSeparator(e)) {
            if (y < top + SEPARATOR_HEIGHT) return nullptr;
            top += SEPARATOR_HEIGHT;
        } else {
            if (y < top + menu->rowHeight) return &e;
            top += menu->rowHeight;
        }
    }
    return nullptr;
}

void SetHovered(MENU* menu, const MENUENTRY* entry)
{
    // Repaints only on a real change, so moves within one row do not invalidate.
    if (menu->hovered == entry) return;
    menu->hovered = entry;
    Window_Invalidate(menu);
}

// The menu is gone when this returns; the command goes to a living owner.
void Choose(MENU* menu, const MENUENTRY* entry)
{
    // Owner and command are copied first because the menu and its fields are gone after
    // Window_Destroy.
    WINDOW* owner = menu->owner;
    u32 command = entry->command;
    Window_Destroy(menu);
    if (!Window_IsWindow(owner)) return;
    Window_SetFocus(owner, 1);
    // The owner is checked again after focus moves, so the command reaches only a window that
    // still exists.
    if (Window_IsWindow(owner)) Window_SendMessage(owner, MSG_COMMAND, long(command), 0, 0);
}

// Returns 1 for keys it handles and 0 otherwise. Up and down step by pointer through entries,
// separators included, and stop at the ends. 262 jumps to the last entry, or to the first when
// none is hovered. 263 jumps to the first. 13 chooses the hovered entry, or closes the menu when
// none is hovered.
long OnKey(MENU* menu, long key)
{
    const MENUENTRY* first = menu->count > 0 ? menu->entries : nullptr;
    const MENUENTRY* last = menu->count > 0 ? menu->entries + menu->count - 1 : nullptr;
    const MENUENTRY* h = menu->hovered;
    switch (key) {
    case 259: Window_Destroy(menu); return 1;
    case 264:
    case 265: SetHovered(menu, !h ? first : h == first ? h : h - 1); return 1;
    case 266:
    case 267: SetHovered(menu, !h ? first : h == last ? h : h + 1); return 1;
    case 262:
        if (menu->count) SetHovered(menu, !h ? first : last);
        return 1;
    case 263:
        if (menu->count) SetHovered(menu, first);
        return 1;
    case 13:
        if (h)
            Choose(menu, h);
        else
            Window_Destroy(menu);
        return 1;
    default: return 0;
    }
}

} // namespace

MENU::~MENU() { Menu_FreeLabels(&labels); }

void Menu_FreeLabels(LABELLIST* labels)
{
    if (!labels) return;
    while (!labels->empty()) labels->pop_back();
    // Swapping with an empty list frees the storage as well as the elements.
    LABELLIST().swap(*labels);
}

// Appends n default labels; Menu_Redraw uses it to grow the list to the entry count.
void Menu_ResizeLabels(LABELLIST* labels, u64 n)
{
    if (!labels) return;
    for (u64 i = 0; i < n; i++) labels->emplace_back();
}

WINDOW* Menu_New()
{
    MENU* menu = new MENU();
    if (!menu) return nullptr;
    menu->Delete = Menu_Delete;
    menu->Message = Menu_Message;
    menu->Redraw = Menu_Redraw;
    return menu;
}

void Menu_Delete(WINDOW* window)
{
    if (window) delete window;
}

// For mouse messages a carries the cursor and c is passed to HitTest as y. For MSG_KEYDOWN, a is
// the key.
long Menu_Message(WINDOW* window, int message, long a, long b, long c)
{
    MENU* self = static_cast<MENU*>(window);
    CURSOR* cursor = reinterpret_cast<CURSOR*>(a);
    switch (message) {
    // Starts with no entries; Menu_Popup sets entries, count and owner after the window is
    // created.
    case MSG_CREATE:
        self->entries = nullptr;
        self->count = 0;
        self->hovered = nullptr;
        self->owner = nullptr;
        self->rowHeight = RowHeight(self);
        return 1;
    case MSG_SETFONT: self->rowHeight = RowHeight(self); return 0;
    case MSG_MOUSEMOVE: SetHovered(self, HitTest(self, cursor, c)); return 1;
    case MSG_LBUTTONDOWN:
    case MSG_RBUTTONDOWN:
        // A press inside keeps the menu open. A press outside closes it and returns -1.
        if (Cursor_GetFlags(cursor) & CURSOR_INSIDE) return 1;
        Window_Destroy(self);
        return -1;
    case MSG_LBUTTONUP:
    case MSG_RBUTTONUP: {
        // Ends the capture Menu_Popup took. A release over an entry chooses it; a release over a
        // separator or outside closes the menu with -1.
        Cursor_ReleaseCapture(cursor);
        const MENUENTRY* entry = HitTest(self, cursor, c);
        if (!entry) {
            Window_Destroy(self);
            return -1;
        }
        Choose(self, entry);
        return 1;
    }
    case MSG_KEYDOWN: return OnKey(self, a);
    default: return 0;
    }
}

int Menu_Redraw(WINDOW* window, int width, int height)
{
    MENU* menu = static_cast<MENU*>(window);
    GFX_DRIVER* gfx = &Gfx_Driver;
    gfx->FillRect(0, 0, width, height, 0x808080);
    u64 count = u64(menu->count > 0 ? menu->count : 0);
    // Labels are grown or cut to the entry count on each paint, so labels[i] always pairs with
    // entries[i].
    if (menu->labels.size() < count)
        Menu_ResizeLabels(&menu->labels, count - menu->labels.size());
    else
        menu->labels.resize(count);
    int row = menu->rowHeight, y = 0;
    for (u64 i = 0; i < count; i++) {
        const MENUENTRY& e = menu->entries[i];
        if (IsSeparator(e)) {
            gfx->FillRect(5, y + 3, width - 10, 1, 0x404040);
            y += SEPARATOR_HEIGHT;
            continue;
        }
        // The hovered row gets a fill and a one-pixel frame inside the row's height.
        if (&e == menu->hovered) {
            gfx->FillRect(1, y + 1, width - 2, row - 2, 0x606060);
            gfx->FillRect(0, y, width, 1, 0x404040);
            gfx->FillRect(0, y, 1, row, 0x404040);
            gfx->FillRect(width - 1, y, 1, row, 0x404040);
            gfx->FillRect(0, y + row - 1, width, 1, 0x404040);
        }
        int x = 5;
        // A marker bitmap moves the text from x 5 to x 21.
        if (e.marker) {
            gfx->DrawBitmap(3, y + 2, e.marker, 0, 0);
            x = 21;
        }
        zvOskelBridge::LabelView& label = menu->labels[i];
        Control_SetUpCaption(menu, label, e.text, 80);
        zvOskelBridge::Wrapping wrapping(0, 0);
        wrapping.set(4);
        label.setWrapping(wrapping);
        label.setMaxSize(0, 0, width - x, row - 2);
        label.draw(x, y + 2);
        y += row;
    }
    // The border is painted last, so it lies over the rows.
    gfx->FillRect(0, 0, width, 1, 0x242C2C);
    gfx->FillRect(0, 0, 1, height, 0x242C2C);
    gfx->FillRect(width - 1, 0, 1, height, 0x242C2C);
    gfx->FillRect(1, height - 1, width - 2, 1, 0x242C2C);
    return 0;
}

void Menu_Register()
{
    Control_RegisterPrototype(&Menu_Prototype, "MENU", MENU_TAG, Menu_New, Menu_Delete, Menu_Message, Menu_Redraw);
}

void Menu_Popup(WINDOW* owner, CURSOR* cursor, const MENUENTRY* entries, i32 count)
{
    if (!entries || count == 0) return;
    // A negative count means the array ends at the first entry with neither text nor marker.
    if (count < 0) {
        count = 0;
        while (entries[count].text || entries[count].marker) count++;
        if (count == 0) return;
    }
    RESOURCE_ENTRY* font = Window_GetDefaultFont();
    zvOskelBridge::FontMetrics metrics(u32(FontSize(font)));
    i32 line = metrics.lineMetrics();
    int width = 0, height = 0;
    for (i32 i = 0; i < count; i++) {
        const MENUENTRY& e = entries[i];
        if (IsSeparator(e)) {
            height += SEPARATOR_HEIGHT;
            continue;
        }
        // Widest text, plus 16 with a marker, plus 10. Texts 40 wide without a marker and 60 wide
        // with one give max(50, 86) = 86.
        int w = metrics.measure(e.text ? e.text : "").width + (e.marker ? 16 : 0) + 10;
        if (w > width) width = w;
        height += line + 7;
    }
    // A list of only separators opens nothing.
    if (width == 0) return;

    WINDOW* top = TopLevel(owner);
    if (!Window_IsWindow(top)) return;
    // At the pointer, moved in to lie on the window and the work area.
    WINDOWRECT at = {Cursor_GetScreenX(cursor), Cursor_GetScreenY(cursor), 0, 0};
    WINDOWRECT placed = Window_PlaceChildPopup(top, at, width, height, 0);
    int x = placed.x, y = placed.y;
    WINDOWLAYOUT layout = Window_MakeLayout(x, y, width, height, 0);
    // The limits are opened so the layout keeps the measured size.
    layout.minWidth = layout.minHeight = 0;
    layout.maxWidth = layout.maxHeight = INT_MAX;
    WINDOW* window = Window_Create("MENU", "", top, 0, {}, layout);
    MENU* menu = Control_CastAs<MENU>(window, &Menu_Prototype);
    if (!menu) return;
    Window_SetFocus(menu, 1);
    // Capture and setup go ahead only if the menu survived the focus change.
    if (!Window_IsWindow(menu)) return;
    Cursor_Capture(cursor, menu);
    // The array is kept by pointer, not copied, so the caller's entries must outlive the open
    // menu.
    menu->entries = entries;
    menu->count = count;
    menu->owner = owner;
}
