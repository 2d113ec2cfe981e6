// Aliases: windows that draw another object and pass touches on to it.
#include "runtime/alias.h"

#include <new>

#include "foundation/error.h"
#include "foundation/mem.h"
#include "render/gfx.h"
#include "runtime/budget.h"
#include "runtime/engine.h"
#include "runtime/object_xml.h"
#include "windows/input.h"

// A global instance built by the same constructor, so it carries the alias handlers and the
// "ALIAS" text.
OBJECTALIAS Alias_Prototype;

// Every alias, the prototype included, gets the four class handlers and a link whose alias field
// points back at the alias itself.
OBJECTALIAS::OBJECTALIAS()
{
    New = Alias_New;
    Delete = Alias_Delete;
    Message = Alias_Message;
    Redraw = Alias_Redraw;
    text.Assign("ALIAS");
    link.alias = this;
}

// Each node is unlinked first. Its cursor is detached and freed only if it is still a cursor, and
// the node's memory is then freed in every case.
static void Alias_DropProxies(OBJECTALIAS* alias)
{
    while (ALIAS_PROXY* node = alias->proxies.first) {
        List_UnlinkNode<ALIAS_PROXY_LIST, ALIAS_PROXY>(node);
        if (Cursor_IsCursor(node->proxy)) {
            Cursor_Detach(node->proxy);
            Cursor_Free(node->proxy);
        }
        Mem_Free(node, 0);
    }
}

// Proxies are dropped before the link leaves the target's alias list.
OBJECTALIAS::~OBJECTALIAS()
{
    Alias_DropProxies(this);
    List_UnlinkNode<ALIAS_LINK_LIST, ALIAS_LINK>(&link);
}

// Alias memory comes from the window budget. Because this new is noexcept, a null result makes the
// new expression yield null without running the constructor.
void* OBJECTALIAS::operator new(size_t size) noexcept { return Budget_AllocWindow(size); }
void OBJECTALIAS::operator delete(void* p) { Budget_FreeWindow(p); }

void Alias_StaticInit() {}

WINDOW* Alias_New() { return new OBJECTALIAS(); }

void Alias_Delete(WINDOW* window)
{
    // A null window is ignored.
    if (window) delete window;
}

// Null for a null alias or an unlinked one; otherwise the object that owns the list the link node
// sits in.
OBJECT* Alias_GetTarget(OBJECTALIAS* alias) { return alias && alias->link.owner ? alias->link.owner->object : nullptr; }

// Built once into static storage as a 16 by 16 checkerboard of 8 by 8 squares. For example, pixel
// (3,3) has both coordinates below 8 and is grey 162, while pixel (12,3) has only one and is 255.
BITMAP* Alias_Placeholder()
{
    static struct {
        BITMAP header;
        u32 pixels[16 * 16];
    } placeholder;
    static bool made = false;
    if (!made) {
        made = true;
        placeholder.header.format = 0x8888;
        placeholder.header.width = 16;
        placeholder.header.height = 16;
        placeholder.header.pixels = placeholder.pixels;
        for (int y = 0; y < 16; y++)
            for (int x = 0; x < 16; x++) {
                bool grey = (x < 8) == (y < 8);
                u32 c = grey ? 162u : 255u;
                // The top byte is 0xFF and the three lower bytes all equal c.
                placeholder.pixels[y * 16 + x] = 0xFF000000u | c << 16 | c << 8 | c;
            }
    }
    return &placeholder.header;
}

int Alias_Redraw(WINDOW* window, int width, int height)
{
    OBJECTALIAS* alias = static_cast<OBJECTALIAS*>(window);
    // A linked alias returns whatever the target's class redraw returns at the alias's size. An
    // unlinked alias draws the placeholder when the driver has that entry, and returns 1.
    if (OBJECT* target = Alias_GetTarget(alias)) return Window_CallClassRedraw(target, width, height);
    if (Gfx_Driver.DrawBitmapRegion) Gfx_Driver.DrawBitmapRegion(0, 0, Alias_Placeholder(), width, height, 128, 0);
    return 1;
}

void Alias_Unlink(OBJECTALIAS* alias)
{
    if (!alias) return;
    // Proxies go first, then the link leaves the target's list, then the alias is invalidated so
    // it is drawn again.
    Alias_DropProxies(alias);
    List_UnlinkNode<ALIAS_LINK_LIST, ALIAS_LINK>(&alias->link);
    Window_Invalidate(alias);
}

int Alias_Link(OBJECTALIAS* alias)
{
    if (!alias) return 0;
    // Unlinking first means a relink to the same target never appends the link twice, and a failed
    // lookup leaves the alias unlinked.
    Alias_Unlink(alias);
    ENGINE* engine = alias->engine;
    OBJECT* root = engine ? engine->rootObject : nullptr;
    // The path is resolved from the root object's scope. An empty path, no engine or no root means
    // no target.
    SCOPE* scope = root && alias->path.length ? Scope_FindScopePath(&root->scope, alias->path.text) : nullptr;
    OBJECT* target = scope ? scope->object : nullptr;
    // An alias whose path resolves to itself is not linked; otherwise its redraw would call back
    // into itself.
    if (target && target != static_cast<WINDOW*>(alias)) {
        List_Append<ALIAS_LINK_LIST, ALIAS_LINK>(&target->aliases, &alias->link);
        Window_SetTransparent(alias, 1); // the target's drawing need not cover the alias
        // The alias takes the target's size at link time only.
        Window_SetSize(alias, target->rect.width, target->rect.height, 1);
    }
    // The linked callback fires whether or not a target was found; only the return value tells
    // which.
    if (engine && engine->onAliasLinked) engine->onAliasLinked(alias, engine->context, 0, engine);
    return target ? 1 : 0;
}

static ALIAS_PROXY* Alias_FindProxy(OBJECTALIAS* alias, CURSOR* touch)
{
    for (ALIAS_PROXY* p = alias->proxies.first; p; p = p->next)
        if (p->touch == touch) return p;
    return nullptr;
}

static void Alias_PlaceProxy(CURSOR* proxy, OBJECT* target, long x, long y)
{
    // Alias-local x,y are placed over the target's screen origin. For example, a target at screen
    // (100,50) with x 10 and y 5 puts the proxy at (110,55), and the old position moves into prev.
    int sx = Window_GetScreenX(target) + int(x), sy = Window_GetScreenY(target) + int(y);
    proxy->prevScreenX = proxy->screenX;
    proxy->prevScreenY = proxy->screenY;
    proxy->screenX = sx;
    proxy->screenY = sy;
    proxy->screenValid = 1;
    Cursor_SetLocalPosition(proxy, target, sx, sy, proxy->prevScreenX, proxy->prevScreenY);
}

static void Alias_FreeProxy(OBJECTALIAS* alias, ALIAS_PROXY* node)
{
    List_UnlinkNode<ALIAS_PROXY_LIST, ALIAS_PROXY>(node);
    if (Cursor_IsCursor(node->proxy)) {
        Cursor_Detach(node->proxy);
        Cursor_Free(node->proxy);
    }
    Mem_Free(node, 0);
}

static long Alias_Touch(OBJECTALIAS* alias, int message, CURSOR* touch, long x, long y)
{
    OBJECT* target = Alias_GetTarget(alias);
    // While the alias has no target, every touch message is answered with 0.
    if (!target) return 0;
    switch (message) {
    case MSG_MOUSE_HIT:
        // A hit test passes the original touch, with x,y shifted by the difference of the two
        // screen origins. For example, with the alias at screen x 200 and the target at 50, x 10
        // becomes -140.
        return Window_SendMessage(target, message, long(touch),
                                  x + Window_GetScreenX(target) - Window_GetScreenX(alias),
                                  y + Window_GetScreenY(target) - Window_GetScreenY(alias));
    case MSG_MOUSEENTER:
        // With capture on, an enter is answered with 1 and makes no proxy. Without capture, it
        // falls into the down case and makes one.
        if (alias->capture) return 1;
        [[fallthrough]];
    case MSG_LBUTTONDOWN:
    case MSG_LBUTTONDBLCLK: {
        // Only a button down or double-click captures the touch for the alias, and only when
        // capture is on.
        if (alias->capture && message != MSG_MOUSEENTER) Cursor_Capture(touch, alias);
        CURSOR* proxy = Cursor_Alloc();
        void* block = Mem_Alloc(sizeof(ALIAS_PROXY), 0);
        // Both allocations must succeed; whichever one did is given back and 0 is returned.
        if (!proxy || !block) {
            if (proxy) Cursor_Free(proxy);
            if (block) Mem_Free(block, 0);
            return 0;
        }
        Alias_PlaceProxy(proxy, target, x, y);
        // Prev is set equal to current, so the proxy's first event shows no movement.
        proxy->prevScreenX = proxy->screenX;
        proxy->prevScreenY = proxy->screenY;
        // Flags, owner and kind are copied from the touch only when the touch is a live cursor.
        if (Cursor_IsCursor(touch)) {
            proxy->flags = touch->flags;
            proxy->ownerTag = touch->ownerTag;
            proxy->ownerData = touch->ownerData;
            proxy->kind = touch->kind;
        }
        proxy->window = target;
        // The proxy sits in the target's cursor list and is paired with the touch in the alias's
        // list. That touch is the only key later lookups use.
        List_Append<CURSORLIST, CURSOR>(&target->cursors, proxy);
        // Placement new into the Mem_Alloc block. The node is later given back with Mem_Free, not
        // delete.
        ALIAS_PROXY* node = new (block) ALIAS_PROXY();
        node->touch = touch;
        node->proxy = proxy;
        List_Append<ALIAS_PROXY_LIST, ALIAS_PROXY>(&alias->proxies, node);
        // The target receives the proxy, not the touch, with x,y unchanged.
        return Window_SendMessage(target, message, long(proxy), x, y);
    }
    case MSG_MOUSEMOVE: {
        ALIAS_PROXY* node = Alias_FindProxy(alias, touch);
        // A move with no proxy for that touch is answered with 1 and not passed on.
        if (!node) return 1;
        Alias_PlaceProxy(node->proxy, target, x, y);
        return Window_SendMessage(target, message, long(node->proxy), x, y);
    }
    case MSG_MOUSELEAVE:
        // With capture on, a leave is ignored, so a captured touch keeps its proxy until the
        // button goes up.
        if (alias->capture) return 1;
        [[fallthrough]];
    case MSG_LBUTTONUP: {
        // Capture is released before the lookup, even when no proxy is found.
        if (Cursor_IsCursor(touch)) Cursor_ReleaseCapture(touch);
        ALIAS_PROXY* node = Alias_FindProxy(alias, touch);
        if (!node) return 1;
        Alias_PlaceProxy(node->proxy, target, x, y);
        long result = Window_SendMessage(target, message, long(node->proxy), x, y);
        // The target may have gone with its aliases' proxies while answering.
        if (Window_IsWindow(alias) && Alias_FindProxy(alias, touch) == node) Alias_FreeProxy(alias, node);
        return result;
    }
    default: return 0;
    }
}

static long Alias_OnDestroy(OBJECTALIAS* alias)
{
    OBJECT* target = Alias_GetTarget(alias);
    // Each proxy first gets a button up from the target, then is freed. That message may destroy
    // the alias or free the node, so both are checked again before going on.
    while (ALIAS_PROXY* node = alias->proxies.first) {
        CURSOR* proxy = node->proxy;
        // The button up is sent only while the proxy still belongs to the current target.
        if (target && Cursor_IsCursor(proxy) && proxy->window == target)
            Window_SendMessage(target, MSG_LBUTTONUP, long(proxy), proxy->x, proxy->y);
        if (!Window_IsWindow(alias)) return 1;
        if (alias->proxies.first == node) Alias_FreeProxy(alias, node);
        // The target is read again, since handling the button up may have unlinked the alias.
        target = Alias_GetTarget(alias);
    }
    return 1;
}

long Alias_Message(WINDOW* window, int message, long a, long b, long c)
{
    OBJECTALIAS* alias = static_cast<OBJECTALIAS*>(window);
    switch (message) {
    case MSG_CREATE: {
        ENGINE* engine = Object_FindEngine(window->owner);
        // Creation fails with 0 when no engine is found from the owner.
        if (!engine) return 0;
        alias->engine = engine;
        alias->link.alias = alias;
        // Capture is on for every alias when it is created.
        alias->capture = 1;
        return 1;
    }
    case MSG_DESTROY: return Alias_OnDestroy(alias);
    case MSG_XML_READ: {
        XML_TAG* tag = reinterpret_cast<XML_TAG*>(a);
        if (!tag) return 1;
        // The attribute name is kept in a static buffer and filled on first use.
        static cstring<16> pathName;
        if (!pathName.length) pathName.Assign("path");
        cstring<512> path;
        // A missing or empty path keeps the old path without relinking; only the linked callback
        // is raised.
        if (Xml_TakeAttrString(&tag->attributes, &pathName, &path) && path.length) {
            // A path longer than the field would name another object once
            // cut: it is refused and the alias keeps its path.
            if (path.length >= alias->path.capacity) {
                Sys_SetLastError("Alias path too long (at most %u characters)", alias->path.capacity - 1);
                return 1;
            }
            alias->path.AssignString(&path);
            Alias_Link(alias);
        } else if (alias->engine && alias->engine->onAliasLinked) {
            alias->engine->onAliasLinked(alias, alias->engine->context, 0, alias->engine);
        }
        return 1;
    }
    case MSG_XML_WRITE: {
        string* out = reinterpret_cast<string*>(a);
        if (!out) return 1;
        // Writes the path as an escaped XML attribute, even when the path is empty.
        out->Append(" path=\"");
        ObjectXml_AppendEscaped(out, alias->path.text);
        out->AppendChar('"');
        return 1;
    }
    case MSG_MOUSE_HIT:
    case MSG_LBUTTONDOWN:
    case MSG_LBUTTONDBLCLK:
    case MSG_MOUSEENTER:
    case MSG_MOUSEMOVE:
    case MSG_LBUTTONUP:
    // Touch messages carry the cursor in a and the coordinates in b and c.
    case MSG_MOUSELEAVE: return Alias_Touch(alias, message, reinterpret_cast<CURSOR*>(a), b, c);
    default: return 0;
    }
}

// Called by a target that goes: its proxies are freed here, before the
// target's own cursor list is emptied, so no cursor is freed twice.
void Alias_ForgetTarget(WINDOW* window)
{
    OBJECTALIAS* alias = static_cast<OBJECTALIAS*>(window);
    if (!Window_IsWindow(window)) return;
    // Only the proxies are dropped; the link stays in place.
    Alias_DropProxies(alias);
}
