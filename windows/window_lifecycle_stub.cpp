// Placeholder creation and destruction, enough for the layers below them; the
// creation module replaces this file.
#include <strings.h>

#include "foundation/sys.h"
#include "host/oswindow.h"
#include "render/resource.h"
#include "windows/window.h"

// Null text becomes empty. The text goes into a 256-character cstring before delegating.
WINDOW* Window_Create(const char* className, const char* text, WINDOW* parent, int id, const WINDOW_INIT& init,
                      WINDOWLAYOUT layout)
{
    cstring<256> t;
    t.Assign(text ? text : "");
    return Window_CreateFromString(className, &t, parent, id, init, layout);
}

WINDOW* Window_CreateFromString(const char* className, const string* text, WINDOW* parent, int id,
                                const WINDOW_INIT& init, WINDOWLAYOUT layout)
{
    cstring<16> name;
    name.Assign(className);
    if (parent && !Window_IsWindow(parent)) {
        Sys_SetLastError("Invalid Arguments");
        return nullptr;
    }
    // The name is matched case-insensitively against each registered prototype's text. The first
    // match wins, which is the most recently registered because Window_RegisterClass prepends.
    WINDOW* klass = nullptr;
    for (WINDOW* p = Window_ClassList.first; p; p = p->next)
        if (p->text.text && strcasecmp(p->text.text, name.text) == 0) {
            klass = p;
            break;
        }
    WINDOW* w = nullptr;
    if (klass) {
        // A class without New, or whose New returns null, fails without setting an error.
        if (!klass->New || !(w = klass->New())) return nullptr;
        w->klass = klass;
    } else {
        Sys_SetLastError("Unknown Window Type");
        // An unknown class name fails with "Invalid Arguments". Only a null className yields a
        // plain window.
        if (className) {
            Sys_SetLastError("Invalid Arguments");
            return nullptr;
        }
        if (!(w = Window_NewPlain())) return nullptr;
    }
    // A null parent means the root. A child of the root also gets an OS window, and if that fails
    // the new window is destroyed.
    if (!parent) parent = Window_Globals.root;
    if (parent) Window_LinkChild(parent, w);
    // Each window holds its own reference to the default font, which Window_Destroy releases.
    w->font = Window_Globals.defaultFont;
    if (w->font) Resource_AddRef(&Resource_Manager, w->font);
    w->flags = WINDOW_VISIBLE;
    w->text.AssignString(text);
    w->layout = layout;
    WINDOW* p = w->owner;
    // Laid out against the parent's client size, or 0x0 without a parent. The client area starts
    // as the whole window, with a stretching client layout.
    w->rect = Window_ComputeLayout(&layout, p ? p->clientRect.width : 0, p ? p->clientRect.height : 0);
    Window_UpdateScreenTransform(w);
    w->clientRect = {0, 0, w->rect.width, w->rect.height};
    w->clientLayout.x = w->clientLayout.y = w->clientLayout.width = w->clientLayout.height = 0;
    w->clientLayout.flags = LAYOUT_STRETCH;
    if (p && p == Window_Globals.root) {
        w->osWindow = Mac_CreateOSWindow(&Gfx_Driver, w->text.text, w->rect.x, w->rect.y, w->rect.width,
                                         w->rect.height, w);
        if (!w->osWindow) {
            Window_Destroy(w);
            return nullptr;
        }
    }
    w->id = u32(id);
    // Only class windows get MSG_CREATE, with the text pointer. A reply of 0 or less destroys the
    // window and returns null.
    if (klass && Window_SendMessage(w, MSG_CREATE, long(text), 0, 0) <= 0) {
        Window_Destroy(w);
        return nullptr;
    }
    if (!Window_IsWindow(w)) return nullptr;
    // The created size is clamped to the layout bounds. Window_SetRect then sends MSG_SIZE and
    // lays out children only if the size changed.
    int width = w->rect.width, height = w->rect.height;
    if (width < layout.minWidth) width = layout.minWidth;
    else if (width > layout.maxWidth) width = layout.maxWidth;
    if (height < layout.minHeight) height = layout.minHeight;
    else if (height > layout.maxHeight) height = layout.maxHeight;
    if (Window_SetRect(w, w->rect.x, w->rect.y, width, height) < 0) return nullptr;
    Window_UpdateScreenTransform(w);
    // A window whose handler started its destruction is not returned.
    if (!Window_IsWindow(w) || (w->flags & WINDOW_DESTROYING)) return nullptr;
    if (w->osWindow) Mac_RestoreOSWindow(&Gfx_Driver, w->osWindow, w->flags & WINDOW_VISIBLE);
    // The init callback runs after the OS window is restored. A window it destroys yields null.
    if (init) {
        init(w);
        if (!Window_IsWindow(w)) return nullptr;
    }
    Window_MarkDirty(w, 1);
    if (Window_IsWindow(w)) Window_MarkDirty(w->owner, 1);
    return w;
}

// Releases the font, layer and OS window, then sets WINDOW_DESTROYING so nested calls on this
// window return 0. Children go next, then MSG_DESTROY, whose reply is returned. After that the
// cursors move to the parent, global references are cleared and the delete procedure runs.
long Window_Destroy(WINDOW* window)
{
    if (!Window_IsWindow(window) || (window->flags & WINDOW_DESTROYING)) return 0;
    WINDOWGLOBALS& g = Window_Globals;
    if (window->font) Resource_Release(&Resource_Manager, window->font);
    window->font = nullptr;
    if (window->layer) Window_FreeLayer(window, 0, 0, 0);
    if (window->osWindow) Mac_DestroyOSWindow(&Gfx_Driver, window->osWindow);
    window->osWindow = nullptr;
    window->flags |= WINDOW_DESTROYING;
    while (WINDOW* c = window->first) {
        // A child that returns 0 and still heads the list is unlinked, so the loop always
        // advances.
        if (!Window_Destroy(c) && c == window->first) Window_Unlink(c);
    }
    long result = Window_SendMessage(window, MSG_DESTROY, 0, 0, 0);
    WINDOW* parent = window->owner;
    // Each cursor loses its capture and moves to the front of the parent's list, or the windowless
    // list when there is no parent. Its position is recomputed for the new window and its
    // ownerData and shape are reset.
    while (CURSOR* c = window->cursors.first) {
        Cursor_ReleaseCapture(c);
        List_UnlinkNode<CURSORLIST, CURSOR>(c);
        List_Prepend<CURSORLIST, CURSOR>(parent ? &parent->cursors : &g.windowless, c);
        c->window = parent;
        Cursor_UpdateLocalPosition(c);
        c->ownerData = 0;
        c->shape = 0;
    }
    if (g.hover == window) g.hover = nullptr;
    if (g.prevFocus == window) g.prevFocus = nullptr;
    if (g.focus == window) g.focus = nullptr;
    if (g.marked == window) g.marked = nullptr;
    if (g.hintWindow == window) g.hintWindow = nullptr;
    // When the hint's target goes, the open hint is destroyed too.
    if (g.hintTarget == window) {
        g.hintTarget = nullptr;
        if (WINDOW* hint = g.hintWindow) {
            g.hintWindow = nullptr;
            Window_Destroy(hint);
        }
    }
    if (window->klass && window->klass->Delete) {
        window->klass->Delete(window);
    } else {
        Window_Unlink(window);
        if (window->Delete) window->Delete(window);
    }
    // When the parent is the root, the first top-level window is repainted instead.
    if (parent == g.root && g.root && g.root->first) Window_MarkDirty(g.root->first, 1);
    else Window_MarkDirty(parent, 1);
    return result;
}

int Window_DestroyChildren(WINDOW* window)
{
    if (!window) return 0;
    while (Window_IsWindow(window) && window->first) {
        WINDOW* c = window->first;
        // Same progress rule as in Window_Destroy: a refused child still at the head is unlinked.
        if (!Window_Destroy(c) && c == window->first) Window_Unlink(c);
    }
    return 1;
}
