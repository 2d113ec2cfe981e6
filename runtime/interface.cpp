// Interfaces: the pages of a project under the engine's host window.
#include "runtime/interface.h"

#include <climits>
#include <new>

#include "foundation/error.h"
#include "foundation/text.h"
#include "runtime/budget.h"
#include "runtime/engine.h"

// Interface_Is recognises interface windows by comparing their klass with this object's address.
INTERFACE Interface_Prototype;

INTERFACE::INTERFACE()
{
    New = Interface_New;
    Delete = Interface_Delete;
    Message = Interface_Message;
    Redraw = Interface_Redraw;
    text.Assign("VONDINTERFACE");
}

// Because this operator is noexcept, a failed budget allocation makes `new INTERFACE()` in
// Interface_New yield null without running the constructor.
void* INTERFACE::operator new(size_t size) noexcept { return Budget_AllocWindow(size); }
void INTERFACE::operator delete(void* p) { Budget_FreeWindow(p); }

void Interface_StaticInit() {}

WINDOW* Interface_New() { return new INTERFACE(); }

void Interface_Delete(WINDOW* window)
{
    if (window) delete window;
}

int Interface_Redraw(WINDOW* window, int width, int height)
{
    Window_FillRect(window, 0, 0, width, height, 0);
    return 1;
}

static bool Interface_Is(WINDOW* window) { return Window_IsWindow(window) && window->klass == &Interface_Prototype; }

// Only the host's direct children are searched. A null name matches an interface whose text is
// empty, and skip lets a rename ignore the window being renamed.
WINDOW* Engine_FindInterface(ENGINE* engine, WINDOW* host, const char* name, WINDOW* skip)
{
    if (!Window_IsWindow(host)) return nullptr;
    for (WINDOW* c = host->first; c; c = c->next)
        if (c != skip && Interface_Is(c) && c->text.Compare(name ? name : "") == 0) return c;
    return nullptr;
}

// n counts interfaces only, and other children are passed over. For example, with children
// [button, A, B], n = 1 gives B. A negative n is treated as 0, and a number past the end gives
// null.
WINDOW* Engine_GetInterfaceAt(ENGINE* engine, WINDOW* host, i32 n)
{
    if (!Window_IsWindow(host)) return nullptr;
    if (n < 0) n = 0;
    for (WINDOW* c = host->first; c; c = c->next)
        if (Interface_Is(c) && n-- == 0) return c;
    return nullptr;
}

int Engine_IsHostWindow(ENGINE* engine, WINDOW* window) { return engine && window && engine->hostWindow == window; }

// The script-visible value gets Window_GetIndex of the interface. The selection callback runs only
// in editor mode.
void Engine_ShowInterface(ENGINE* engine, WINDOW* interface)
{
    if (!engine || !Window_IsWindow(interface)) return;
    engine->currentInterface = interface;
    Window_Show(interface, 1, 1);
    Parser_SetInt(&engine->currentInterfaceValue, Window_GetIndex(interface));
    if (engine->editorMode && engine->onInterfaceSelected) engine->onInterfaceSelected(interface);
}

// The window is unlinked first so it is not compared with itself. The comparison runs against
// every sibling, not only interfaces, and a window greater than all of them goes last.
void Interface_Reorder(WINDOW* window)
{
    WINDOW* parent = window->owner;
    if (!parent) return;
    Window_Unlink(window);
    WINDOW* before = nullptr;
    for (WINDOW* c = parent->first; c; c = c->next)
        if (Str_CompareNatural(c->text.text, window->text.text) > 0) {
            before = c;
            break;
        }
    if (before)
        List_InsertBefore<WINDOW, WINDOW>(parent, before, window);
    else
        List_Append<WINDOW, WINDOW>(parent, window);
    Window_Invalidate(parent);
}

// Makes name unique among the interfaces under host other than window.
static int Interface_MakeUnique(WINDOW* host, WINDOW* window, string* name)
{
    // The reader keeps 255 characters (the window text) without leading blanks.
    static const OBJECT_NAME_RULES rules = {255, true, false};
    // At most OBJECT_NAME_TRIES + 1 candidates are checked. Each taken name is replaced in place
    // by Object_NextFreeName's next candidate.
    for (i32 i = 0; i <= OBJECT_NAME_TRIES; i++) {
        if (!Engine_FindInterface(nullptr, host, name->text, window)) return 1;
        Object_NextFreeName(name, &rules);
    }
    Sys_SetLastError("Name already exist");
    return 0;
}

int Interface_Rename(WINDOW* window, const char* text)
{
    INTERFACE* self = static_cast<INTERFACE*>(window);
    ENGINE* engine = self->engine;
    // Before MSG_CREATE has set the engine, the rename reports success but leaves the text as it
    // is.
    if (!engine) return 1;
    // Trimmed as a project's reader trims it (Interface_OnCreate): a name kept
    // with leading separators would reopen as another.
    cstring<256> name;
    name.Assign(Str_SkipSeparators(text ? text : ""));
    name.TrimRight();
    // An empty or unplaceable name returns 0 and puts the window text back to the last accepted
    // name.
    if (!name.length || !Interface_MakeUnique(window->owner, window, &name)) {
        window->text.AssignString(&self->name);
        return 0;
    }
    window->text.AssignString(&name);
    self->name.AssignString(&name);
    Window_Invalidate(window);
    // The callback's third argument is 0 here and on create; Interface_OnDestroy passes 1.
    if (engine->onInterfaceNameChanged) engine->onInterfaceNameChanged(window, engine->context, 0, engine);
    return 1;
}

// A direct child of the host is given the engine's size explicitly; an interface anywhere else is
// stretched. When the layout already matches, the function returns early, so a repeated move or
// size message does not set it again.
static void Interface_Cover(INTERFACE* self)
{
    ENGINE* engine = self->engine;
    if (!engine) return;
    i32 w = i32(engine->width), h = i32(engine->height);
    if (self->owner == engine->hostWindow) {
        const WINDOWLAYOUT& l = self->layout;
        if (l.x == 0 && l.y == 0 && l.width == w && l.height == h && l.flags == 0) return;
        Window_SetLayout(self, 0, 0, w, h, 0);
    } else {
        const WINDOWLAYOUT& l = self->layout;
        if (l.x == 0 && l.y == 0 && l.width == 0 && l.height == 0 && l.flags == LAYOUT_STRETCH) return;
        Window_SetLayout(self, 0, 0, 0, 0, LAYOUT_STRETCH);
    }
}

static long Interface_OnCreate(INTERFACE* self, const string* text)
{
    ENGINE* engine = Object_FindEngine(self->owner);
    if (!engine) return 0;
    WINDOW* host = engine->hostWindow;
    WINDOW* w = self->owner;
    while (Window_IsWindow(w) && w != host) w = w->owner;
    if (!host || w != host) return 0;
    if (self->owner != host) Window_SetParent(self, host);
    cstring<256> name;
    name.Assign(Str_SkipSeparators(text && text->text ? text->text : ""));
    name.TrimRight();
    if (!Interface_MakeUnique(host, self, &name)) return 0;
    self->text.AssignString(&name);
    self->name.AssignString(&name);
    self->engine = engine;
    Window_SetLayout(self, 0, 0, i32(engine->width), i32(engine->height), 0);
    // The first interface created becomes current and visible; every later one starts hidden.
    if (!engine->currentInterface) {
        engine->currentInterface = self;
        Window_Show(self, 1, 1);
    } else {
        Window_Show(self, 0, 0);
    }
    Interface_Reorder(self);
    Window_SetAutoId(self, 1);
    if (engine->onInterfaceNameChanged) engine->onInterfaceNameChanged(self, engine->context, 0, engine);
    return 1;
}

static long Interface_OnDestroy(INTERFACE* self)
{
    ENGINE* engine = self->engine;
    if (!engine) return 1;
    // When the current interface goes, the nearest following interface sibling takes over. If
    // there is none, the nearest preceding one does, and with neither the engine is left with no
    // current interface.
    if (engine->currentInterface == self) {
        WINDOW* next = nullptr;
        for (WINDOW* c = self->next; c && !next; c = c->next)
            if (Interface_Is(c)) next = c;
        for (WINDOW* c = self->prev; c && !next; c = c->prev)
            if (Interface_Is(c)) next = c;
        engine->currentInterface = next;
        if (next) Window_Show(next, 1, 1);
    }
    if (engine->onInterfaceNameChanged) engine->onInterfaceNameChanged(self, engine->context, 1, engine);
    return 1;
}

// A project records the interface it showed as the one visible interface; the
// first one read became current before the others were read, so one read as
// shown takes the role over while the current one was read as hidden.
static void Interface_OnXmlRead(INTERFACE* self)
{
    ENGINE* engine = self->engine;
    if (!engine || !(self->flags & WINDOW_VISIBLE)) return;
    WINDOW* current = engine->currentInterface;
    // A current interface that is itself visible keeps the role, so only the first visible
    // interface read replaces a hidden current one.
    if (current == self || (Window_IsWindow(current) && (current->flags & WINDOW_VISIBLE))) return;
    engine->currentInterface = self;
}

long Interface_Message(WINDOW* window, int message, long a, long b, long c)
{
    INTERFACE* self = static_cast<INTERFACE*>(window);
    switch (message) {
    // Left clicks on the page are consumed with 1.
    case MSG_LBUTTONDOWN: return 1;
    case MSG_CREATE: return Interface_OnCreate(self, reinterpret_cast<const string*>(a));
    case MSG_DESTROY: return Interface_OnDestroy(self);
    case MSG_XML_READ: Interface_OnXmlRead(self); return 0;
    case MSG_MOVE:
    case MSG_SIZE: Interface_Cover(self); return 1;
    case MSG_SETTEXT: {
        const string* text = reinterpret_cast<const string*>(a);
        cstring<256> copy;
        // The text is copied into a local buffer before Interface_Rename rewrites window->text and
        // self->name.
        copy.AssignString(text);
        int ok = Interface_Rename(window, copy.text);
        // Reordering happens only after an accepted rename, and only while the window still
        // exists.
        if (ok && Window_IsWindow(window)) Interface_Reorder(window);
        return ok;
    }
    case MSG_GETTEXT: {
        string* out = reinterpret_cast<string*>(a);
        if (out) out->AssignString(&window->text);
        // The window text's address is also returned as the result.
        return long(&window->text);
    }
    default: return 0;
    }
}
