// Container and Tab: layout, meta mode, the tab bar, tab names and selection.
#include "objects/container.h"

#include "foundation/error.h"
#include "foundation/text.h"
#include "foundation/xml.h"
#include "objects/object_class.h"
#include "render/gfx.h"
#include "runtime/attribute.h"
#include "runtime/engine.h"
#include "runtime/object_xml.h"
#include "windows/input.h"
#include "windows/window.h"
#include "windows/window_xml.h"

// These are the class prototypes: their constructors install the handlers, and the register
// functions add them to the class list.
CONTAINER Container_Prototype;
TAB Tab_Prototype;

namespace {
// The enumerators index Images, the skin pieces of the background and the tab bar, and IMAGE_COUNT
// sizes that array.
enum {
    CORNER,
    TABS_CORNEROFF,
    TABS_CORNERON,
    TABS_CORNEROFF_FLIP,
    TABS_CORNERON_FLIP,
    TABS_MIDDLECORNEROFF,
    TABS_MIDDLECORNERON,
    TABS_MIDDLECORNEROFF_FLIP,
    TABS_MIDDLECORNERON_FLIP,
    TABS_MIDDLEOFF_MIDDLEOFF,
    TABS_MIDDLEOFF_MIDDLEON,
    TABS_MIDDLEON_MIDDLEOFF,
    TABS_CORNEROFF_CORNEROFF,
    TABS_CORNEROFF_CORNERON,
    TABS_CORNERON_CORNEROFF,
    IMAGE_COUNT
};
OBJECT_SKIN Images[IMAGE_COUNT];
// These widths are taken from the skin in Container_Register and zeroed in Container_Unregister;
// Container_Redraw uses them to size the first and last tab segments.
i32 CornerWidth = 0;
i32 SeparatorWidth = 0;

// These attribute names are filled in by Container_Register and are used when reading XML and when
// exposing the color property on creation.
cstring<8> MetaName;
cstring<8> ColorName;

BITMAP* Image(int i) { return ObjectSkin_Bitmap(&Images[i]); }

// Tabs are told apart by class pointer, and null gives false.
bool Tab_IsTab(WINDOW* w) { return w && w->klass == &Tab_Prototype; }

// Event 0 follows a settled name and event 1 a destroyed tab; nothing is sent for a tab without an
// engine or an engine without the callback.
void Tab_Notify(TAB* tab, long event)
{
    ENGINE* engine = tab->engine;
    if (engine && engine->onTabNameChanged) engine->onTabNameChanged(tab, engine->context, event, engine);
}

// What the reader keeps of a tab's name (Tab_CleanName): 63 characters
// without leading separators.
const OBJECT_NAME_RULES TabNameRules = {63, true, false};

// Advances the name until no sibling tab carries it; 0 after 1001 clashes.
int Tab_MakeUnique(TAB* tab)
{
    // Only sibling tabs other than this one count as clashes, so a child of another class may
    // share the name. On success listeners get event 0; on failure the tab keeps the last name
    // tried, and its callers restore or drop it.
    WINDOW* parent = tab->owner;
    for (int round = 0; round < 1001; round++) {
        bool clash = false;
        for (WINDOW* w = parent ? parent->first : nullptr; w && !clash; w = w->next)
            if (w != tab && Tab_IsTab(w) && w->text.Compare(tab->text.text ? tab->text.text : "") == 0) clash = true;
        if (!clash) {
            Tab_Notify(tab, 0);
            return 1;
        }
        Object_NextFreeName(&tab->text, &TabNameRules);
    }
    Sys_SetLastError("Name already exist");
    return 0;
}

// The creation or rename text without leading separators and trailing blanks.
void Tab_CleanName(const char* text, cstring<64>* out)
{
    out->Assign(Str_SkipSeparators(text ? text : ""));
    out->TrimRight();
}

long Tab_Create(TAB* tab, const char* text)
{
    // The engine comes from the owner chain; without an engine, or without a meta ancestor,
    // creation fails with 0.
    ENGINE* engine = Object_FindEngine(tab->owner);
    if (!engine) return 0;
    WINDOW* meta = tab->owner;
    while (meta && !Object_IsMetaObject(meta)) meta = meta->owner;
    if (!meta) return 0;
    // The tab is moved up to the nearest meta ancestor, so a tab created inside a plain child ends
    // up on the meta object.
    Window_SetParent(tab, meta);
    cstring<64> name;
    Tab_CleanName(text, &name);
    // A file may keep a tab without a name, but a pasted one gets a name:
    // without it no edit could name the tab or anything on it.
    if (!name.length && Window_XmlCreatingPasted()) Object_NextFreeName(&name, &TabNameRules);
    tab->text.AssignString(&name);
    // The engine is set before the uniqueness check, which notifies through it, and cleared on
    // failure, so a failed tab refuses renames and skips destroy handling.
    tab->engine = engine;
    if (!Tab_MakeUnique(tab)) {
        tab->engine = nullptr;
        return 0;
    }
    // previousName is the rollback point for Tab_Rename and MSG_SETTEXT.
    tab->previousName.AssignString(&tab->text);
    Window_SetLayout(tab, 0, 0, 0, 0, 0x33);
    Window_SetAutoId(tab, 1);
    Tab_Notify(tab, 0);
    return 1;
}

// Keeps naturally ordered tabs in order after a rename.
void Tab_Replace(TAB* tab)
{
    WINDOW* parent = tab->owner;
    if (!parent) return;
    // The tab is unlinked first so it never compares with itself, then inserted before the first
    // sibling whose name sorts strictly after its own, or appended. With Tab1, Tab3 and Tab10, a
    // rename to Tab2 lands before Tab3, and an equal name goes after its twin.
    List_UnlinkNode<WINDOW, WINDOW>(tab);
    const char* name = tab->text.text ? tab->text.text : "";
    for (WINDOW* w = parent->first; w; w = w->next)
        if (Str_CompareNatural(w->text.text ? w->text.text : "", name) > 0) {
            List_InsertBefore<WINDOW, WINDOW>(parent, w, tab);
            return;
        }
    List_Append<WINDOW, WINDOW>(parent, tab);
}

// Only a page can be selected: a script may name any child (result -1 then).
long Container_Select(CONTAINER* self, WINDOW* tab)
{
    if (!tab || tab->owner != self || !Tab_IsTab(tab)) return -1;
    // A repeat selection returns 1 without showing, hiding or redrawing anything.
    if (tab == self->selectedTab) return 1;
    // Every child is shown or hidden, non-tab children included, so only the chosen page stays
    // visible.
    for (WINDOW* w = self->first; w; w = w->next) Window_Show(w, w == tab, 0);
    self->selectedTab = static_cast<TAB*>(tab);
    Object_Invalidate(self);
    return 1;
}

long Container_Press(CONTAINER* self, CURSOR* t, i32 x, i32 y)
{
    // Only cursors tagged for objects or untagged, and with the left button, are taken; any other
    // gets 0.
    if (!t || (t->ownerTag != OBJECT_TOUCH_TAG && t->ownerTag != 0) || !(t->flags & CURSOR_LEFT)) return 0;
    u32 count = self->count;
    // A press below the tab bar, or on a container with no children or no width, returns 1 without
    // selecting.
    if (y > CONTAINER_TABBAR || count == 0 || self->rect.width <= 0) return 1;
    // The bar is split into equal slots over all children: width 300 with 3 children puts x 150 at
    // 1.5, slot 1, the second child. The slot is then clamped to the valid range.
    i32 index = i32(float(x * i32(count)) * (1.0f / float(self->rect.width)));
    if (index > i32(count) - 1) index = i32(count) - 1;
    if (index < 0) index = 0;
    WINDOW* w = self->first;
    for (i32 i = 0; i < index && w; i++) w = w->next;
    // Selection goes through MSG_ITEM_SELECTED, so Container_Select does the checks and refuses a
    // non-tab child.
    if (w) Window_SendMessage(self, MSG_ITEM_SELECTED, long(w), 0, 0);
    return 1;
}

long Container_ChangeEnd(CONTAINER* self)
{
    self->activeColor = COLOR(self->color);
    i32 h = self->rect.height;
    // The height follows the tab bar. A hidden bar returns the window to bodyHeight; a shown bar
    // on a meta container whose height still equals bodyHeight grows it by CONTAINER_TABBAR.
    bool bar = self->tabbar && !Window_IsTransparent(self);
    if (!bar && h != self->bodyHeight)
        Window_SetSize(self, self->rect.width, self->bodyHeight, 0);
    else if (bar && Window_IsMeta(self) && h == self->bodyHeight)
        Window_SetSize(self, self->rect.width, h + CONTAINER_TABBAR, 0);
    Container_Layout(self);
    return 1;
}

long Container_ReadXml(CONTAINER* self, long a, long b, long c)
{
    XML_TAG* tag = reinterpret_cast<XML_TAG*>(a);
    if (!Object_ReadCommonXml(self, tag, 1)) return 0;
    int was = Window_IsMeta(self) ? 1 : 0;
    i32 meta = was;
    // meta starts from the current state before the attribute is taken from the tag.
    if (tag) Xml_TakeAttrInts(&tag->attributes, &MetaName, &meta, 0, 1, was, 1);
    // Turning meta on keeps the current height as the body and adds the tab bar below the top when
    // one is shown; turning it off drops back to the body height.
    if (meta && !was) {
        Window_SetMeta(self, 1);
        self->bodyHeight = self->rect.height;
        bool bar = self->tabbar && !Window_IsTransparent(self);
        Window_SetSize(self, self->rect.width, self->bodyHeight + (bar ? CONTAINER_TABBAR : 0), 0);
    } else if (!meta && was) {
        Window_SetMeta(self, 0);
        Window_SetSize(self, self->rect.width, self->bodyHeight, 0);
    }
    Window_SendMessage(self, MSG_CHANGE_END, 0, 0, 0);
    // If the window is no longer valid after MSG_CHANGE_END, 0 is returned and the base handler is
    // not called.
    if (!Window_IsWindow(self)) return 0;
    return Object_Message(self, MSG_XML_READ, a, b, c);
}
} // namespace

// Sets the default text and the class handlers on each new instance, the global prototype
// included.
CONTAINER::CONTAINER()
{
    text.Assign("Container");
    New = Container_New;
    Delete = Container_Delete;
    Message = Container_Message;
    Redraw = Container_Redraw;
    tickProc = Container_Tick;
}

TAB::TAB()
{
    text.Assign("Tab");
    New = Tab_New;
    Delete = Tab_Delete;
    Message = Tab_Message;
    Redraw = Tab_Redraw;
}

WINDOW* Container_New() { return new CONTAINER(); }

void Container_Delete(WINDOW* window)
{
    if (window) delete window;
}

void Container_Tick(OBJECT*) {}

int Container_ShowsTabBar(CONTAINER* self)
{
    return Window_IsMeta(self) && self->tabbar && !Window_IsTransparent(self) ? 1 : 0;
}

void Container_Layout(CONTAINER* self)
{
    // A 32 by 32 minimum is enforced by writing rect directly, before the client rect is derived
    // from it.
    if (self->rect.height < 32) self->rect.height = 32;
    if (self->rect.width < 32) self->rect.width = 32;
    i32 w = self->rect.width, h = self->rect.height;
    // With the tab bar, the client area starts below it, is inset 8 at the sides and is h - 48
    // high, and bodyHeight excludes the bar. Without the bar the inset is 8 all round: 200 by 150
    // gives 8, 8, 184, 134 with bodyHeight 150.
    if (Container_ShowsTabBar(self)) {
        Window_SetClientRect(self, 8, CONTAINER_TABBAR, w - 16, h - 48);
        self->bodyHeight = h - CONTAINER_TABBAR;
    } else {
        Window_SetClientRect(self, 8, 8, w - 16, h - 16);
        self->bodyHeight = h;
    }
}

long Container_Message(WINDOW* window, int message, long a, long b, long c)
{
    CONTAINER* self = static_cast<CONTAINER*>(window);
    switch (message) {
    case MSG_CREATE:
        // Creation fails if the container cannot join its parent. Otherwise the defaults follow:
        // label and tab bar on, both colors 0x185A6D, no selection, and the color field exposed as
        // a property under ColorName.
        if (!Object_AttachToParent(self, reinterpret_cast<const string*>(a))) return 0;
        self->label = 1;
        self->color = 0x185A6D;
        self->activeColor = 0x185A6D;
        Window_SetAutoId(self, 1);
        self->selectedTab = nullptr;
        self->tabbar = 1;
        Window_SetProperty(self, &ColorName, u64(reinterpret_cast<uintptr_t>(&self->color)));
        return Object_NotifyChanged(self, message, a, b, c);
    case MSG_SIZE: Container_Layout(self); return 1;
    case MSG_XML_READ: return Container_ReadXml(self, a, b, c);
    case MSG_XML_WRITE: {
        string* out = reinterpret_cast<string*>(a);
        if (!Object_WriteCommonXml(self, out)) return 0;
        // meta is written after the common attributes, as 0 or 1, for Container_ReadXml to read
        // back.
        out->AppendFormat(" meta=\"%d\"", Window_IsMeta(self) ? 1 : 0);
        return 1;
    }
    case MSG_LBUTTONDOWN:
    case MSG_LBUTTONDBLCLK:
    case MSG_LBUTTONTRPLCLK:
        // Clicks are handled only on an opaque meta object with its tab bar enabled; any other
        // case returns 0.
        if (!Object_IsMetaObject(self) || Window_IsTransparent(self) || !self->tabbar) return 0;
        return Container_Press(self, reinterpret_cast<CURSOR*>(a), i32(b), i32(c));
    case MSG_MOUSE_HIT:
        if (Window_IsTransparent(self) && !Object_IsMetaObject(self)) return -1;
        break;
    case MSG_ITEM_SELECTED: return Container_Select(self, reinterpret_cast<WINDOW*>(a));
    case MSG_CHANGE_END: return Container_ChangeEnd(self);
    default: break;
    }
    return Object_Message(window, message, a, b, c);
}

int Container_Redraw(WINDOW* window, int width, int height)
{
    CONTAINER* self = static_cast<CONTAINER*>(window);
    // A transparent container draws nothing and returns 1; the drawing paths return 0.
    if (Window_IsTransparent(self)) return 1;
    GFX_DRIVER* gfx = &Gfx_Driver;
    COLOR tint = self->activeColor;
    gfx->DrawBitmapTiled(0, 0, Image(CORNER), width, height, tint, 3);
    // The tab bar is drawn only for a meta container with tabbar set and at least one child, over
    // a strip cleared with color 0.
    if (!Window_IsMeta(self) || !self->tabbar || self->count == 0) return 0;
    i32 n = i32(self->count);
    // Slots are width / n, truncated. The first segment gives up half a separator width, and the
    // last runs to the right corner piece. Width 300, n 3 and SeparatorWidth 10 give 95, then 100
    // from x 95, then the rest from x 195 less CornerWidth.
    i32 tabWidth = i32(float(width) * (1.0f / float(n)));
    i32 firstWidth = tabWidth - (SeparatorWidth >> 1);
    gfx->FillRect(0, 0, width, CONTAINER_TABBAR, 0);
    BITMAP* separator = Image(TABS_MIDDLEOFF_MIDDLEOFF);
    i32 sh = Bitmap_LogicalHeight(separator);
    i32 x = 0;
    i32 labelX = 0;
    bool previousOff = true;
    i32 size = ObjectClass_FontSize(self);
    i32 index = 0;
    for (WINDOW* w = self->first; w; w = w->next, index++) {
        bool on = w == self->selectedTab;
        bool first = index == 0, last = index == n - 1;
        // A single child gets the corner image across the whole width.
        if (first && last) {
            gfx->DrawBitmapTiled(0, 0, Image(on ? TABS_CORNERON : TABS_CORNEROFF), width, CONTAINER_TABBAR, tint, 9);
            gfx->DrawBitmapTiled(0, CONTAINER_TABBAR - sh, Image(on ? TABS_MIDDLECORNERON : TABS_MIDDLECORNEROFF),
                                 width, sh, tint, 1);
        } else if (first) {
            gfx->DrawBitmapTiled(0, 0, Image(on ? TABS_CORNERON : TABS_CORNEROFF), firstWidth, CONTAINER_TABBAR, tint,
                                 8);
            gfx->DrawBitmapTiled(0, CONTAINER_TABBAR - sh, Image(on ? TABS_MIDDLECORNERON : TABS_MIDDLECORNEROFF),
                                 firstWidth, sh, tint, 0);
            x += firstWidth;
        } else {
            // Middle and last segments pick their images from whether this tab is selected and
            // whether the previous one was not.
            int upper = on ? TABS_CORNEROFF_CORNERON : previousOff ? TABS_CORNEROFF_CORNEROFF : TABS_CORNERON_CORNEROFF;
            int lower = on ? TABS_MIDDLEOFF_MIDDLEON : previousOff ? TABS_MIDDLEOFF_MIDDLEOFF : TABS_MIDDLEON_MIDDLEOFF;
            i32 span = last ? width - x - CornerWidth : tabWidth;
            gfx->DrawBitmapTiled(x, 0, Image(upper), span, CONTAINER_TABBAR, tint, 12);
            gfx->DrawBitmapTiled(x, CONTAINER_TABBAR - sh, Image(lower), span, sh, tint, 4);
            if (last) {
                gfx->DrawBitmapTiled(width - CornerWidth, 0, Image(on ? TABS_CORNERON_FLIP : TABS_CORNEROFF_FLIP),
                                     CornerWidth, CONTAINER_TABBAR, tint, 8);
                gfx->DrawBitmapTiled(width - CornerWidth, CONTAINER_TABBAR - sh,
                                     Image(on ? TABS_MIDDLECORNERON_FLIP : TABS_MIDDLECORNEROFF_FLIP), CornerWidth, sh,
                                     tint, 0);
            } else
                x += tabWidth;
        }
        if (Tab_IsTab(w)) {
            TAB* tab = static_cast<TAB*>(w);
            // The caption is refreshed from the child's text on every draw.
            ObjectClass_SetLabelText(&tab->caption, w->text.text);
            ObjectClass_DrawLabel(&tab->caption, labelX, 0, tabWidth, CONTAINER_TABBAR - (sh >> 1), size, 0xF0, 4,
                                  0x808080);
        }
        // Labels advance by whole slots, regardless of the shortened first segment; non-tab
        // children get a segment but no label.
        labelX += tabWidth;
        previousOff = !on;
    }
    return 0;
}

void Container_Unregister()
{
    ObjectSkin_Release(Images, IMAGE_COUNT);
    CornerWidth = SeparatorWidth = 0;
    ObjectClass_Unregister(&Container_Prototype);
}

void Container_Register(ENGINE*)
{
    // Unregistering first releases any earlier skin and class registration; if the skin cannot be
    // acquired, nothing is registered and the attribute names stay unset.
    Container_Unregister();
    if (!ObjectSkin_Acquire(Skin_ContainerImages, IMAGE_COUNT, Images)) return;
    CornerWidth = Images[TABS_CORNEROFF].width;
    SeparatorWidth = Images[TABS_MIDDLEOFF_MIDDLEOFF].width;
    MetaName.Assign("meta");
    ColorName.Assign("color");
    CONTAINER* p = &Container_Prototype;
    Object_CreateAttributeList(p);
    Object_AddCommonAttributes(p, 1, 1, 1);
    // label and tabbar take 0..1, while color takes the full i32 range.
    Object_AddIntAttribute(p, "label", &p->label, 0, 1, 1, 0);
    Object_AddIntAttribute(p, "color", &p->color, INT32_MIN, INT32_MAX, 1, 0);
    Object_AddIntAttribute(p, "tabbar", &p->tabbar, 0, 1, 1, 0);
    Window_RegisterClass(p, OBJECT_TAG);
}

WINDOW* Tab_New() { return new TAB(); }

void Tab_Delete(WINDOW* window)
{
    if (window) delete window;
}

int Tab_Rename(TAB* tab, const char* text)
{
    // Before creation a tab has nowhere to check its name: refused, unchanged.
    if (!tab->engine) return 0;
    cstring<64> name;
    Tab_CleanName(text, &name);
    // An empty cleaned name is refused here; Tab_Message then puts previousName back.
    if (name.length == 0) return 0;
    // The window system has already written the new text in: the previous
    // name is kept by the caller's copy (Tab_Message).
    cstring<64> old;
    old.AssignString(&tab->previousName);
    tab->text.AssignString(&name);
    // On a clash the old name is restored, and previousName moves only on success.
    if (!Tab_MakeUnique(tab)) {
        tab->text.AssignString(&old);
        return 0;
    }
    tab->previousName.AssignString(&tab->text);
    return 1;
}

long Tab_Message(WINDOW* window, int message, long a, long b, long c)
{
    (void)b;
    (void)c;
    TAB* tab = static_cast<TAB*>(window);
    switch (message) {
    case MSG_CREATE:
        return Tab_Create(tab, reinterpret_cast<const string*>(a) ? reinterpret_cast<const string*>(a)->text : "");
    case MSG_DESTROY: {
        // A tab whose creation failed or never ran has no engine and is dropped without notifying.
        if (!tab->engine) return 1;
        WINDOW* parent = tab->owner;
        CONTAINER* container =
            parent && parent->klass == &Container_Prototype ? static_cast<CONTAINER*>(parent) : nullptr;
        // Only the shown page hands the selection on; deleting a hidden one keeps it.
        if (parent && (!container || container->selectedTab == tab)) {
            // The next sibling is preferred, else the previous one. The selection is cleared first
            // so it never points at the dying tab, and no new page is picked while the parent
            // itself is being destroyed.
            WINDOW* other = tab->next ? tab->next : tab->prev;
            if (container) container->selectedTab = nullptr;
            if (other && !(parent->flags & WINDOW_DESTROYING))
                Window_SendMessage(parent, MSG_ITEM_SELECTED, long(other), 0, 0);
        }
        Tab_Notify(tab, 1);
        return 1;
    }
    case MSG_MOVE:
    case MSG_SIZE: Window_SetLayout(tab, 0, 0, 0, 0, 0x33); return 1;
    case MSG_SETTEXT: {
        const string* text = reinterpret_cast<const string*>(a);
        cstring<64> wanted;
        wanted.Assign(text && text->text ? text->text : "");
        // On refusal the text goes back to previousName, undoing what the window system wrote, and
        // 0 is returned; on success the tab is moved into natural order.
        if (!Tab_Rename(tab, wanted.text)) {
            tab->text.AssignString(&tab->previousName);
            return 0;
        }
        Tab_Replace(tab);
        return 1;
    }
    case MSG_GETTEXT:
        if (a) reinterpret_cast<string*>(a)->AssignString(&tab->text);
        // Copies the text into the caller's string when one is given, and returns the tab's own
        // text as a long.
        return long(&tab->text);
    case MSG_XML_READ:
        // A tab read from XML with bit 0 of its flags set selects itself in its owner.
        if ((tab->flags & 1) && tab->owner) Window_SendMessage(tab->owner, MSG_ITEM_SELECTED, long(tab), 0, 0);
        return 1;
    // Presses on the page are consumed; any other message returns 0 without reaching
    // Object_Message.
    case MSG_LBUTTONDOWN: return 1;
    default: return 0;
    }
}

int Tab_Redraw(WINDOW* window, int width, int height)
{
    // A page paints its whole area with color 0.
    Window_FillRect(window, 0, 0, width, height, 0);
    return 1;
}

void Tab_Unregister()
{
    // The prototype is unlinked only while it sits in the class list, so a second call does
    // nothing.
    if (Tab_Prototype.owner == &Window_ClassList) Window_Unlink(&Tab_Prototype);
}

void Tab_Register(ENGINE*)
{
    // Unregistering first keeps a repeated registration from linking the prototype twice.
    Tab_Unregister();
    Window_RegisterClass(&Tab_Prototype, TAB_TAG);
}
