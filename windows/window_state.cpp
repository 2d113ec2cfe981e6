// Window state: properties, user data, text, font, style and flags.
#include <cstring>
#include <vector>

#include "host/oswindow.h"
#include "render/resources/resource_manager.h"
#include "windows/input.h"
#include "windows/window.h"

int PropertyList_Set(WINDOW* window, const string* name, u64 value)
{
    if (!window || !name) return 0;
    // The lookup key is cut to 15 characters like the stored names, so a
    // long name finds the property it created.
    if (PROPERTY* p = BsTree_FindName<PROPERTYLIST, PROPERTY>(&window->properties, name->text)) {
        p->value = value;
        return 1;
    }
    // operator new is noexcept and returns null when allocation fails.
    PROPERTY* p = new PROPERTY();
    if (!p) return 0;
    p->AssignString(name);
    if (!BsTree_Insert<PROPERTYLIST, PROPERTY>(&window->properties, p, false)) {
        delete p;
        return 0;
    }
    // The value is set only after the insert succeeds; a failed insert frees the node and returns
    // 0.
    p->value = value;
    return 1;
}

u64 PropertyList_Get(WINDOW* window, const string* name)
{
    if (!window || !name) return 0;
    PROPERTY* p = BsTree_FindName<PROPERTYLIST, PROPERTY>(&window->properties, name->text);
    // A missing property reads 0, the same as a stored 0.
    return p ? p->value : 0;
}

int Window_SetProperty(WINDOW* window, const string* name, u64 value)
{
    return Window_IsWindow(window) ? PropertyList_Set(window, name, value) : 0;
}

u64 Window_GetProperty(WINDOW* window, const string* name)
{
    return Window_IsWindow(window) ? PropertyList_Get(window, name) : 0;
}

void Window_SetUserData(WINDOW* window, u32 index, u64 value)
{
    // There are four slots; an index of 4 or more is ignored on write and reads 0.
    if (Window_IsWindow(window) && index < 4) window->userData[index] = value;
}

u64 Window_GetUserData(WINDOW* window, u32 index)
{
    return Window_IsWindow(window) && index < 4 ? window->userData[index] : 0;
}

static bool RangeOk(WINDOW* window, int first, int count)
{
    // count <= 4 - first cannot overflow the way first + count can.
    return Window_IsWindow(window) && count >= 1 && first >= 0 && count <= 4 - first;
}

void Window_SetUserDataRange(WINDOW* window, int first, const u64* values, int count)
{
    // The whole range is copied or nothing is: first 3 with count 2 touches no slot.
    if (!values || !RangeOk(window, first, count)) return;
    for (int i = 0; i < count; i++) window->userData[first + i] = values[i];
}

void Window_GetUserDataRange(WINDOW* window, int first, u64* out, int count)
{
    if (!out || !RangeOk(window, first, count)) return;
    for (int i = 0; i < count; i++) out[i] = window->userData[first + i];
}

void Window_SetText(WINDOW* window, const char* text)
{
    if (!Window_IsWindow(window)) return;
    // A null text is stored as empty.
    window->text.Assign(text ? text : "");
    // The window keeps a 256-byte copy; a longer text reaches the class whole.
    dstring whole;
    string* given = &window->text;
    if (text && strlen(text) > window->text.length) {
        whole.Assign(text);
        given = &whole;
    }
    Window_SendMessage(window, MSG_SETTEXT, long(given), 0, 0);
    Window_Invalidate(window);
}

void Window_SetTextString(WINDOW* window, const string* text)
{
    if (!Window_IsWindow(window)) return;
    window->text.AssignString(text);
    // The caller's string is passed, not the stored copy, so the class sees it even when it is
    // longer than the copy.
    Window_SendMessage(window, MSG_SETTEXT, long(text), 0, 0);
    Window_Invalidate(window);
}

string* Window_GetText(WINDOW* window, string* out)
{
    // A null window gets this static empty string, while a pointer that is not a window gets null;
    // out is cleared in every case.
    static cstring<4> empty;
    if (out) out->Clear();
    if (!window) return &empty;
    if (!Window_IsWindow(window)) return nullptr;
    if (long r = Window_SendMessage(window, MSG_GETTEXT, long(out), 0, 0)) return reinterpret_cast<string*>(r);
    // The handler may have destroyed the window.
    if (!Window_IsWindow(window)) return nullptr;
    if (out) out->AssignString(&window->text);
    return &window->text;
}

void Window_SetDefaultFont(RESOURCE_ENTRY* font)
{
    // With no font given, the manager's size-11 font becomes the default. The new font is
    // referenced before the old one is released, so passing the current default again keeps it
    // alive.
    if (!font)
        font = Resource_GetFont(&Resource_Manager, nullptr, 11, 0);
    else
        Resource_AddRef(&Resource_Manager, font);
    RESOURCE_ENTRY* old = Window_Globals.defaultFont;
    Window_Globals.defaultFont = font;
    if (old) Resource_Release(&Resource_Manager, old);
}

RESOURCE_ENTRY* Window_GetDefaultFont() { return Window_Globals.defaultFont; }

void Window_SetFont(WINDOW* window, RESOURCE_ENTRY* font)
{
    if (!Window_IsWindow(window) || window->font == font) return;
    RESOURCE_ENTRY* old = window->font;
    window->font = font;
    // The reference is added before the release, matching Window_SetDefaultFont; the equality
    // check above already skips resetting the same font.
    if (font) Resource_AddRef(&Resource_Manager, font);
    if (old) Resource_Release(&Resource_Manager, old);
    Window_MarkDirty(window, 1);
    Window_SendMessage(window, MSG_SETFONT, long(font), 0, 0);
}

RESOURCE_ENTRY* Window_GetFont(WINDOW* window) { return Window_IsWindow(window) ? window->font : nullptr; }

void Window_SetStyle(WINDOW* window, u32 style)
{
    if (!Window_IsWindow(window) || window->style == style) return;
    window->style = style;
    Window_MarkDirty(window, 1);
}

u32 Window_GetStyle(WINDOW* window) { return Window_IsWindow(window) ? window->style : 0; }

void Window_SetTextAlign(WINDOW* window, u32 align)
{
    if (!Window_IsWindow(window)) return;
    // Only the WINDOW_TEXTALIGN bits change; other bits in align are ignored.
    u32 flags = (window->flags & ~WINDOW_TEXTALIGN) | (align & WINDOW_TEXTALIGN);
    if (flags == window->flags) return;
    window->flags = flags;
    Window_MarkDirty(window, 1);
}

static void HideSibling(WINDOW* s)
{
    // Only visible siblings are hidden. The owner is repainted because the sibling's area now
    // shows it, and the sibling's OS window gets 0.
    if (!Window_IsWindow(s) || !(s->flags & WINDOW_VISIBLE)) return;
    s->flags &= ~WINDOW_VISIBLE;
    Window_SendMessage(s, MSG_SHOW, 0, 0, 0);
    if (!Window_IsWindow(s)) return;
    Window_MarkDirty(s->owner, 1);
    if (s->osWindow) Mac_RestoreOSWindow(&Gfx_Driver, s->osWindow, 0);
}

void Window_Show(WINDOW* window, int show, int exclusive)
{
    if (!Window_IsWindow(window)) return;
    // Every other sibling under the same parent is hidden before this window is shown.
    if (exclusive && show) {
        // Earlier siblings from the nearest back, then later ones; handlers may
        // destroy windows, so the siblings are taken first and checked each time.
        std::vector<WINDOW*> others;
        for (WINDOW* s = window->prev; s; s = s->prev) others.push_back(s);
        for (WINDOW* s = window->next; s; s = s->next) others.push_back(s);
        WINDOW* parent = window->owner;
        for (WINDOW* s : others) {
            if (!Window_IsWindow(window)) return;
            // The owner test skips siblings that an earlier handler moved to another parent.
            if (Window_IsWindow(s) && s->owner == parent) HideSibling(s);
        }
        if (!Window_IsWindow(window)) return;
    }
    bool visible = (window->flags & WINDOW_VISIBLE) != 0;
    // No change means no message and no repaint.
    if (visible == (show != 0)) return;
    if (show)
        window->flags |= WINDOW_VISIBLE;
    else
        window->flags &= ~WINDOW_VISIBLE;
    Window_SendMessage(window, MSG_SHOW, show ? 1 : 0, 0, 0);
    if (!Window_IsWindow(window)) return;
    // Showing repaints the window; hiding repaints the owner, whose area the window uncovers.
    Window_MarkDirty(show ? window : window->owner, 1);
    if (window->osWindow) Mac_RestoreOSWindow(&Gfx_Driver, window->osWindow, show ? 1 : 0);
}

// A snapshot of the children, so handlers that relink or destroy children cannot break the walk;
// the callees check liveness.
static std::vector<WINDOW*> Children(WINDOW* window)
{
    std::vector<WINDOW*> v;
    for (WINDOW* c = window->first; c; c = c->next) v.push_back(c);
    return v;
}

void Window_ShowChildren(WINDOW* window, int show)
{
    if (!Window_IsWindow(window)) return;
    for (WINDOW* c : Children(window)) Window_Show(c, show, 0);
}

// Tests only the window's own flag, not its ancestors'.
int Window_IsVisible(WINDOW* window) { return Window_IsWindow(window) && (window->flags & WINDOW_VISIBLE) ? 1 : 0; }

void Window_Enable(WINDOW* window, int enable)
{
    if (!Window_IsWindow(window)) return;
    u32 flags = enable ? window->flags & ~WINDOW_DISABLED : window->flags | WINDOW_DISABLED;
    if (flags == window->flags) return;
    window->flags = flags;
    // A disabled window takes no pointer message, its button's release
    // included: kept, the pointer would stay with it and its next press go
    // there, wherever it is made.
    if (!enable) Window_ReleaseCapture(window);
    Window_MarkDirty(window, 1);
}

void Window_EnableChildren(WINDOW* window, int enable)
{
    if (!Window_IsWindow(window)) return;
    for (WINDOW* c : Children(window)) Window_Enable(c, enable);
}

int Window_IsEnabled(WINDOW* window) { return Window_IsWindow(window) && !(window->flags & WINDOW_DISABLED) ? 1 : 0; }

void Window_SetTransparent(WINDOW* window, int on)
{
    if (!Window_IsWindow(window)) return;
    if (((window->flags & WINDOW_TRANSPARENT) != 0) == (on != 0)) return;
    window->flags ^= WINDOW_TRANSPARENT;
    window->flags &= ~WINDOW_DIRTY;
    // Window_VisibleRegion's covering test reads the transparent flag, so the paint stamp is
    // bumped.
    Window_Globals.paintStamp++;
    Window_MarkDirty(window, 1);
}

int Window_IsTransparent(WINDOW* window)
{
    return Window_IsWindow(window) && (window->flags & WINDOW_TRANSPARENT) ? 1 : 0;
}

void Window_SetNoFocus(WINDOW* window)
{
    if (Window_IsWindow(window)) window->flags |= WINDOW_NOFOCUS;
}

void Window_SetAutoId(WINDOW* window, int on)
{
    if (!Window_IsWindow(window)) return;
    if (on)
        window->flags |= WINDOW_AUTOID;
    else
        window->flags &= ~WINDOW_AUTOID;
}

int Window_HasAutoId(WINDOW* window) { return Window_IsWindow(window) && (window->flags & WINDOW_AUTOID) ? 1 : 0; }

void Window_SetMeta(WINDOW* window, int on)
{
    if (!Window_IsWindow(window)) return;
    if (on)
        window->flags |= WINDOW_META;
    else
        window->flags &= ~WINDOW_META;
}

int Window_IsMeta(WINDOW* window) { return Window_IsWindow(window) && (window->flags & WINDOW_META) ? 1 : 0; }

u32 Window_GetFlags(WINDOW* window) { return Window_IsWindow(window) ? window->flags : 0; }
