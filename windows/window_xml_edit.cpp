// Applying one WINDOW element: matching it to an existing child and updating
// that window, or creating a window; re-numbering, renaming, group remapping
// and the undo texts these edits leave.
#include <climits>
#include <cstring>
#include <strings.h>

#include "foundation/error.h"
#include "foundation/text.h"
#include "render/resources/resource_manager.h"
#include "windows/window_xml.h"
#include "windows/window_xml_local.h"

namespace {
// What a WINDOW element asks for, its standard attributes taken from the tag.
struct ELEMENT {
    const string* className; // left in the tag
    const string* text;      // left in the tag (never null)
    i32 x, y, z, width, height;
    bool hasX, hasY, hasZ, hasWidth, hasHeight;
    u32 id;
    i32 state; // -1: no change
    i32 group; // -1: no change
};

const char* Chars(const string* s) { return s && s->text ? s->text : ""; }

bool IsEmpty(const string* s) { return !s || !s->text || !s->length; }

bool TakeInt(XML_TAG* tag, const string* name, i32* out, i32 def)
{
    return Xml_TakeAttrInts(&tag->attributes, name, out, INT_MIN, INT_MAX, def, 1);
}

void TakeElement(XML_TAG* tag, ELEMENT* e)
{
    static cstring<4> empty;
    const WINDOW_XML_NAMES& n = WindowXml_Names();
    e->className = Xml_TakeAttrString(&tag->attributes, &n.cls, nullptr);
    e->text = Xml_TakeAttrString(&tag->attributes, &n.text, nullptr);
    if (!e->text) e->text = &empty;
    // Positions and sizes within the window system's limits.
    const i32 L = WINDOW_COORD_LIMIT;
    e->hasX = Xml_TakeAttrInts(&tag->attributes, &n.x, &e->x, -L, L, 0, 1);
    e->hasY = Xml_TakeAttrInts(&tag->attributes, &n.y, &e->y, -L, L, 0, 1);
    e->hasZ = TakeInt(tag, &n.z, &e->z, 0);
    e->hasWidth = Xml_TakeAttrInts(&tag->attributes, &n.width, &e->width, 0, L, 0, 1);
    e->hasHeight = Xml_TakeAttrInts(&tag->attributes, &n.height, &e->height, 0, L, 0, 1);
    Xml_TakeAttrUInts(&tag->attributes, &n.id, &e->id, 0, UINT_MAX, 0, 1);
    TakeInt(tag, &n.state, &e->state, -1);
    TakeInt(tag, &n.group, &e->group, -1);
    if (e->state >= 0) e->state &= 0xFF;
}

// A position shifted by a paste's offset, kept within the limits.
i32 Add(i32 a, i32 b) { return Window_ClampPosition(i64(a) + b); }

bool ShiftedOpen(WINDOW_XML_READER* r) { return r->shifted && Window_IsWindow(r->shifted); }

// Applies the state bits; every flag that changes marks the window dirty.
// False when the window vanished.
bool ApplyState(WINDOW* w, i32 state)
{
    if (state < 0) return true;
    Window_Enable(w, !(state & WINDOW_DISABLED));
    Window_Show(w, state & WINDOW_VISIBLE, 0);
    if (!Window_IsWindow(w)) return false;
    Window_SetTransparent(w, state & WINDOW_TRANSPARENT);
    Window_SetTextAlign(w, u32(state));
    return Window_IsWindow(w);
}

// Moves w so that n siblings precede it (n <= 0: first; too few: last).
void MoveInZOrder(WINDOW* w, i32 n)
{
    WINDOW* parent = w->owner;
    if (!parent) return;
    if (n <= 0) {
        if (parent->first != w) Window_InsertBefore(w, parent->first);
        return;
    }
    WINDOW* after = nullptr;
    i32 seen = 0;
    for (WINDOW* s = parent->first; s; s = s->next) {
        if (s == w) continue;
        after = s;
        if (++seen == n) break;
    }
    if (after && w->prev != after) Window_InsertAfter(w, after);
}

bool SiblingHasId(WINDOW* parent, u32 id)
{
    for (WINDOW* c = parent->first; c; c = c->next)
        if (c->id == id) return true;
    return false;
}

bool WritePath(WINDOW_XML_READER* r, WINDOW* window, dstring* path, int* depth)
{
    *depth = WindowXml_WriteUndoPath(r, window, path);
    return *depth >= 0;
}

// Undo texts name a window by its own class: the name as read may be any
// text an unknown class matched plain windows with, and class names are
// written unescaped.

// Re-numbers w inside a SETID. False when the read stopped.
bool ApplySetId(WINDOW_XML_READER* r, WINDOW* w, const ELEMENT* e)
{
    if (w->id == r->setId) return true;
    WINDOW* parent = w->owner;
    u32 id = r->setId;
    // Id 0 means "no id": any number of siblings may lack one, so taking an id
    // away is never raised (it would make the undo of giving one impossible).
    if (parent && id) {
        while (SiblingHasId(parent, id)) {
            if (id == UINT_MAX) {
                WindowXml_Fail(r, "Window id overflow");
                return false;
            }
            id++;
        }
    }
    if (r->undo) {
        dstring undo(256);
        int depth;
        if (!WritePath(r, parent, &undo, &depth)) return false;
        cstring<256> scratch;
        const string* text = Window_GetText(w, &scratch);
        if (!text || !Window_IsWindow(w)) return false;
        // The undo names the window by its new id: that must find this window.
        u32 old = w->id;
        w->id = id;
        bool named = Window_FindChildByClass(parent, WindowXml_ClassName(w), text, id) == w;
        if (!Window_IsWindow(w)) return false;
        w->id = old;
        if (!named) {
            WindowXml_Fail(r, WINDOW_XML_UNNAMEABLE);
            return false;
        }
        undo.AppendFormat("<SETID id=\"%u\">\n", w->id);
        Window_XmlWriteIdentity(&undo, WindowXml_ClassName(w), text, id);
        undo.Append("</SETID>\n");
        Window_XmlWriteCloseTags(&undo, depth);
        WindowXml_AddUndo(r, &undo);
    }
    w->id = id;
    WindowXml_DropIndex(r, parent);
    return true;
}

// Renames w inside a RENAME. False when the read stopped or w vanished.
bool ApplyRename(WINDOW_XML_READER* r, WINDOW* w, const ELEMENT* e)
{
    dstring undo(256);
    dstring oldText(64);
    int depth = 0;
    const char* className = WindowXml_ClassName(w);
    if (r->undo) {
        // The undo names the window by its new text: refused before anything
        // changes when that would find another window or none.
        if (!WindowXml_NamesWindow(w, className, &r->renameText, w->id)) {
            WindowXml_Fail(r, WINDOW_XML_UNNAMEABLE);
            return false;
        }
        if (!WritePath(r, w->owner, &undo, &depth)) return false;
        cstring<256> old;
        const string* text = Window_GetText(w, &old);
        if (!text || !Window_IsWindow(w)) return false;
        oldText.AssignString(text);
        undo.Append("<RENAME text=\"");
        // Escaped like every text value, so that the old name comes back as it was.
        undo.AppendEscapedString(text, WINDOW_XML_ESCAPES);
        undo.Append("\">\n");
    }
    WindowXml_DropIndex(r, w->owner);
    Window_SetTextString(w, &r->renameText);
    if (!Window_IsWindow(w)) return false;
    if (r->undo) {
        // Named by the text the window now answers with (the stored text may be
        // cut), so that the undo finds it.
        cstring<256> scratch;
        const string* text = Window_GetText(w, &scratch);
        if (!text || !Window_IsWindow(w)) return false;
        if (Window_FindChildByClass(w->owner, className, text, w->id) != w) {
            // The class answers with a text that does not tell it apart: the
            // rename is taken back.
            if (!Window_IsWindow(w)) return false;
            Window_SetTextString(w, &oldText);
            WindowXml_Fail(r, WINDOW_XML_UNNAMEABLE);
            return false;
        }
        Window_XmlWriteIdentity(&undo, WindowXml_ClassName(w), text, w->id);
        undo.Append("</RENAME>\n");
        Window_XmlWriteCloseTags(&undo, depth);
        WindowXml_AddUndo(r, &undo);
    }
    return true;
}

WINDOW* Update(WINDOW_XML_READER* r, WINDOW* w, XML_TAG* tag, const ELEMENT* e)
{
    if (e->hasX || e->hasY) {
        bool shift = !ShiftedOpen(r);
        i32 x = w->rect.x, y = w->rect.y;
        if (e->hasX) x = shift ? Add(e->x, r->deltaX) : e->x;
        if (e->hasY) y = shift ? Add(e->y, r->deltaY) : e->y;
        Window_Move(w, x, y, 0);
        if (!Window_IsWindow(w)) return nullptr;
        if (shift) r->shifted = w;
    }
    if (e->hasZ && w->owner) {
        WindowXml_DropIndex(r, w->owner);
        MoveInZOrder(w, e->z);
    }
    if (!ApplyState(w, e->state)) return nullptr;
    if (tag->attributes.count) {
        Window_SendMessage(w, MSG_XML_READ, long(tag), 0, 0);
        if (!Window_IsWindow(w)) return nullptr;
    }
    if (e->hasWidth || e->hasHeight) {
        Window_SetSize(w, e->hasWidth ? e->width : w->rect.width, e->hasHeight ? e->height : w->rect.height, 0);
        if (!Window_IsWindow(w)) return nullptr;
    }
    if (r->setIdDepth > 0 && !ApplySetId(r, w, e)) return nullptr;
    if (r->renameDepth > 0 && !ApplyRename(r, w, e)) return nullptr;
    if (e->group >= 0) w->group = u32(e->group);
    return w;
}

// Set while Create makes a window for a paste.
bool WindowXml_CreatingPasted = false;

// The id a pasted window gets among the children of an auto-id parent: above
// every child id that is not below it. False on overflow.
bool RaiseId(WINDOW* parent, u32* id)
{
    for (WINDOW* c = parent->first; c; c = c->next) {
        if (c->id < *id) continue;
        if (c->id == UINT_MAX) return false;
        *id = c->id + 1;
    }
    return true;
}

WINDOW* Create(WINDOW_XML_READER* r, XML_TAG* tag, const ELEMENT* e, bool pasting)
{
    i32 x = e->hasX ? e->x : 0, y = e->hasY ? e->y : 0;
    i32 width = e->hasWidth ? e->width : 0, height = e->hasHeight ? e->height : 0;
    bool shift = (e->hasX || e->hasY) && !ShiftedOpen(r);
    if (shift) {
        if (e->hasX) x = Add(x, r->deltaX);
        if (e->hasY) y = Add(y, r->deltaY);
    }
    WINDOW* root = Window_Globals.root;
    WINDOW* parent = r->current;
    u32 id = e->id;
    if (pasting) {
        parent = nullptr;
        for (WINDOW* w = r->current; w && w != root; w = w->owner)
            if (w->flags & WINDOW_AUTOID) {
                parent = w;
                break;
            }
        if (parent && !RaiseId(parent, &id)) {
            WindowXml_Fail(r, "Window id overflow");
            return nullptr;
        }
        if (!parent) parent = root;
    }
    // A pasted window goes when the pasted window it lies in goes; one that is
    // top-level in the paste, or that landed outside the window of its
    // enclosing element, is undone by a DELETE of its own. The undo text must be able to name
    // the new window's parent: a paste it cannot undo is not applied.
    const WINDOW_XML_LEVEL* level = r->depth ? &r->levels[r->depth - 1] : nullptr;
    bool insidePasted = level && level->window == r->current && level->pasted && parent == r->current;
    bool undoPaste = r->undo && r->copyDepth > 0 && !insidePasted;
    dstring path(256);
    int depth = 0;
    if (undoPaste && !WritePath(r, parent, &path, &depth)) return nullptr;

    const char* className = IsEmpty(e->className) ? nullptr : e->className->text;
    bool wasPasting = WindowXml_CreatingPasted;
    WindowXml_CreatingPasted = pasting;
    WINDOW* w = Window_CreateFromString(className, e->text, parent, i32(id), WINDOW_INIT(),
                                        Window_MakeLayout(x, y, width, height, 0));
    WindowXml_CreatingPasted = wasPasting;
    if (!w) return nullptr;
    if (shift) r->shifted = w;
    if (!ApplyState(w, e->state)) return nullptr;
    if (tag->attributes.count) {
        Window_SendMessage(w, MSG_XML_READ, long(tag), 0, 0);
        if (!Window_IsWindow(w)) return nullptr;
    }
    // The stored size wins over what the class chose.
    Window_SetSize(w, width, height, 0);
    if (!Window_IsWindow(w)) return nullptr;
    if (undoPaste) {
        cstring<256> scratch;
        const string* text = Window_GetText(w, &scratch);
        if (!text || !Window_IsWindow(w)) return nullptr;
        if (WindowXml_FindChild(r, parent, WindowXml_ClassName(w), text, w->id) != w) {
            // Its DELETE would take another window, or none: the paste is not applied.
            if (Window_IsWindow(w)) Window_Destroy(w);
            WindowXml_Fail(r, WINDOW_XML_UNNAMEABLE);
            return nullptr;
        }
        path.Append("<DELETE>\n");
        Window_XmlWriteIdentity(&path, WindowXml_ClassName(w), text, w->id);
        path.Append("</DELETE>\n");
        Window_XmlWriteCloseTags(&path, depth);
        WindowXml_AddUndo(r, &path);
    }
    if (pasting && e->group >= 1 && e->group <= 255) {
        u32& mapped = r->groups[e->group];
        if (!mapped) mapped = u32(Window_FindFreeGroup(w));
        w->group = mapped;
    } else if (e->group >= 0) {
        w->group = u32(e->group);
    }
    return w;
}

// "family,size,style": the family is passed over (every window font is of
// one family); size and style pick the font.
void ApplyFont(WINDOW* w, XML_TAG* tag)
{
    const string* value = Xml_TakeAttrString(&tag->attributes, &WindowXml_Names().font, nullptr);
    if (!value) return;
    static const char delimiters[] = " \t,;\n'\"<>=";
    char family[256];
    const char* p = Str_ReadToken(Chars(value), family, sizeof family, delimiters);
    u32 numbers[2] = {0, 0};
    for (u32& n : numbers) {
        while (p && *p && std::strchr(delimiters, *p)) p++;
        p = Str_ParseUInt(p, &n, 0, UINT_MAX, 0);
    }
    RESOURCE_ENTRY* font = Resource_GetFont(&Resource_Manager, "tahoma", int(numbers[0]), int(numbers[1]));
    // A font that cannot be had leaves the window's font as it was.
    if (font->data) Window_SetFont(w, font);
    Resource_Release(&Resource_Manager, font);
}
} // namespace

bool WindowXml_SameText(const string* a, const string* b)
{
    u32 la = a && a->text ? a->length : 0, lb = b && b->text ? b->length : 0;
    return la == lb && (la == 0 || std::memcmp(a->text, b->text, la) == 0);
}

WINDOW* WindowXml_FindClass(const char* name)
{
    cstring<16> cut;
    cut.Assign(name);
    for (WINDOW* p = Window_ClassList.first; p; p = p->next)
        if (p->text.text && strcasecmp(p->text.text, cut.text) == 0) return p;
    return nullptr;
}

bool WindowXml_NamesWindow(WINDOW* window, const char* className, const string* text, u32 id)
{
    WINDOW* parent = Window_IsWindow(window) ? window->owner : nullptr;
    if (!Window_IsWindow(parent)) return false;
    // Neither text nor id: the element would create a window.
    bool byId = IsEmpty(text);
    if (byId && !id) return false;
    bool anyClass = !className || !*className;
    WINDOW* klass = anyClass ? nullptr : WindowXml_FindClass(className);
    if (!anyClass && window->klass != klass) return false;
    // The window is taken to answer with text and id; only the siblings
    // before it could be found first.
    for (WINDOW* c = parent->first; c; c = c->next) {
        if (c == window) return true;
        if (!anyClass && c->klass != klass) continue;
        if (byId) {
            if (c->id == id) return false;
            continue;
        }
        if (id && c->id != id) continue;
        WINDOW* next = c->next;
        const string* t = Window_GetText(c, nullptr);
        // Asking for the text runs class code, which may change the tree.
        if (!Window_IsWindow(window) || !Window_IsWindow(c) || window->owner != parent || c->owner != parent ||
            c->next != next)
            return false;
        if (WindowXml_SameText(t, text)) return false;
    }
    return false;
}

WINDOW* Window_FindChildByClass(WINDOW* parent, const char* className, const string* text, u32 id)
{
    if (!parent) parent = Window_Globals.root;
    if (!Window_IsWindow(parent)) return nullptr;
    bool anyClass = !className || !*className;
    WINDOW* klass = nullptr;
    if (!anyClass) {
        klass = WindowXml_FindClass(className);
        if (!klass) Sys_SetLastError("Unknown Window Type");
    }
    bool byId = IsEmpty(text);
    if (byId && !id) return nullptr;
    for (WINDOW* c = parent->first; c;) {
        WINDOW* next = c->next;
        if (anyClass || c->klass == klass) {
            if (byId) {
                if (c->id == id) return c;
            } else if (!id || c->id == id) {
                // No copy: only compared.
                const string* t = Window_GetText(c, nullptr);
                // Asking for the text runs class code, which may change the tree.
                if (!Window_IsWindow(parent) || !Window_IsWindow(c) || c->owner != parent) return nullptr;
                if (WindowXml_SameText(t, text)) return c;
                if (next && (!Window_IsWindow(next) || next->owner != parent)) return nullptr;
            }
        }
        c = next;
    }
    return nullptr;
}

bool Window_XmlCreatingPasted() { return WindowXml_CreatingPasted; }

WINDOW* Window_XmlReadWindowTag(WINDOW_XML_READER* r, XML_TAG* tag)
{
    if (!r || !tag || r->failure || !Window_IsWindow(r->current)) return nullptr;
    ELEMENT e;
    TakeElement(tag, &e);
    bool pasting = r->copyDepth > 0 || (r->flags & WINDOW_XML_READ_PASTE);
    bool named = !IsEmpty(e.text) || e.id;
    if (r->deleteDepth > 0) {
        // Inside a DELETE an element only names a window: nothing is created
        // for a name that matches nothing, and the window is not updated.
        if (pasting || !named) return nullptr;
        return WindowXml_FindChild(r, r->current, Chars(e.className), e.text, e.id);
    }
    WINDOW* w = nullptr;
    if (!pasting && named) {
        WINDOW* found = WindowXml_FindChild(r, r->current, Chars(e.className), e.text, e.id);
        if (found)
            w = Update(r, found, tag, &e);
        else
            w = Create(r, tag, &e, false);
    } else {
        w = Create(r, tag, &e, pasting);
    }
    if (w) ApplyFont(w, tag);
    return Window_IsWindow(w) ? w : nullptr;
}
