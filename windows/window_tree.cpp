// The window tree: parents, siblings, z-order, ids and groups.
#include <vector>

#include "foundation/error.h"
#include "host/oswindow.h"
#include "windows/window.h"

// Views the window as its node in its parent's child list.
static element<WINDOW, WINDOW>* Links(WINDOW* w) { return static_cast<element<WINDOW, WINDOW>*>(w); }

void Window_LinkChild(WINDOW* parent, WINDOW* window) { List_Append<WINDOW, WINDOW>(parent, window); }

void Window_Unlink(WINDOW* window) { List_UnlinkNode<WINDOW, WINDOW>(Links(window)); }

// True when a is w or one of w's ancestors.
static bool IsSelfOrAncestor(WINDOW* a, WINDOW* w)
{
    for (; w; w = w->owner)
        if (w == a) return true;
    return false;
}

WINDOW* Window_GetParent(WINDOW* window)
{
    if (!Window_IsWindow(window)) return nullptr;
    WINDOW* p = window->owner;
    // Children of the root report no parent.
    return p == Window_Globals.root ? nullptr : p;
}

WINDOW* Window_GetNext(WINDOW* window) { return Window_IsWindow(window) ? window->next : nullptr; }

WINDOW* Window_GetPrev(WINDOW* window) { return Window_IsWindow(window) ? window->prev : nullptr; }

WINDOW* Window_GetFirstSibling(WINDOW* window)
{
    if (!Window_IsWindow(window)) return nullptr;
    if (window->owner) return window->owner->first;
    // A window without an owner is its own first and last sibling.
    return window;
}

WINDOW* Window_GetLastSibling(WINDOW* window)
{
    if (!Window_IsWindow(window)) return nullptr;
    if (window->owner) return window->owner->last;
    return window;
}

// The index counts earlier siblings: 0 for the first child and for a non-window.
int Window_GetIndex(WINDOW* window)
{
    if (!Window_IsWindow(window)) return 0;
    int n = 0;
    for (WINDOW* w = window->prev; w; w = w->prev) n++;
    return n;
}

void Window_SetId(WINDOW* window, u32 id)
{
    if (Window_IsWindow(window)) window->id = id;
}

// The id is cast to int, so ids above INT_MAX read as negative.
int Window_GetId(WINDOW* window) { return Window_IsWindow(window) ? int(window->id) : 0; }

WINDOW* Window_FindById(WINDOW* window, u32 id)
{
    if (!window) window = Window_Globals.root;
    if (!Window_IsWindow(window) || !window->first) return nullptr;
    // An id of 0 returns the first child without searching.
    if (id == 0) return window->first;
    // Breadth first: each level is compared as it is queued.
    std::vector<WINDOW*> queue;
    queue.reserve(32);
    for (WINDOW* c = window->first; c; c = c->next) {
        if (c->id == id) return c;
        queue.push_back(c);
    }
    for (size_t head = 0; head < queue.size(); head++) {
        for (WINDOW* c = queue[head]->first; c; c = c->next) {
            if (c->id == id) return c;
            queue.push_back(c);
        }
    }
    return nullptr;
}

void Window_BringToFront(WINDOW* window)
{
    if (!Window_IsWindow(window)) return;
    WINDOW* parent = window->owner;
    // A top-level OS window is shown on every call, even when it is already in front.
    if (parent && parent == Window_Globals.root && window->osWindow) Mac_ShowOSWindow(&Gfx_Driver, window->osWindow);
    // The last child is already frontmost; appending makes a window last, and later siblings are
    // drawn above earlier ones.
    if (!window->next || !parent) return;
    Window_Unlink(window);
    Window_LinkChild(parent, window);
    Window_MarkDirty(window, 1);
}

static void InsertBeside(WINDOW* window, WINDOW* sibling, bool after)
{
    if (!Window_IsWindow(window) || !Window_IsWindow(sibling)) return;
    // A window cannot go beside itself or below its own subtree.
    if (IsSelfOrAncestor(window, sibling)) return;
    // The old parent is repainted before the unlink. If sibling has no owner, window is left
    // unlinked.
    Window_MarkDirty(window->owner, 1);
    Window_Unlink(window);
    if (WINDOW* parent = sibling->owner) {
        if (after)
            List_InsertAfter<WINDOW, WINDOW>(parent, sibling, window);
        else
            List_InsertBefore<WINDOW, WINDOW>(parent, sibling, window);
    }
    Window_UpdateScreenTransform(window);
    Window_MarkDirty(window, 1);
}

void Window_InsertAfter(WINDOW* window, WINDOW* sibling) { InsertBeside(window, sibling, true); }

void Window_InsertBefore(WINDOW* window, WINDOW* sibling) { InsertBeside(window, sibling, false); }

void Window_SetParent(WINDOW* window, WINDOW* parent)
{
    if (!Window_IsWindow(window) || parent == window->owner) return;
    WINDOW* root = Window_Globals.root;
    // Refuses a null or non-window parent, moving a direct child of the root, and cycles.
    if (!parent || (root && window->owner == root) || !Window_IsWindow(parent) || IsSelfOrAncestor(window, parent)) {
        // The last test refuses cycles: the window itself or one of its descendants.
        Sys_SetLastError("Invalid Arguments");
        return;
    }
    Window_MarkDirty(window->owner, 1);
    Window_Unlink(window);
    // On an id clash the window takes the largest sibling id plus 1: siblings with ids 1, 3 and 7
    // turn an incoming 3 into 8.
    if (parent->first) {
        bool clash = false;
        u32 largest = 0;
        for (WINDOW* c = parent->first; c; c = c->next) {
            if (c->id == window->id) clash = true;
            if (c->id > largest) largest = c->id;
        }
        if (clash) window->id = largest + 1;
    }
    Window_LinkChild(parent, window);
    Window_UpdateScreenTransform(window);
    Window_MarkDirty(window, 1);
}

int Window_FindFreeGroup(WINDOW* window)
{
    if (!Window_IsWindow(window)) return 0;
    // Bitset of groups 1 to 255 used by siblings: group 33 sets bit 1 of used[1].
    u32 used[8] = {};
    for (WINDOW* w = Window_GetFirstSibling(window); w; w = w->next) {
        if (w->group >= 1 && w->group <= 255) used[w->group >> 5] |= 1u << (w->group & 31);
        // A window without an owner checks only its own group.
        if (!window->owner) break;
    }
    // Returns the lowest free group, or 0 when all 255 are used.
    for (u32 g = 1; g <= 255; g++)
        if (!(used[g >> 5] & (1u << (g & 31)))) return int(g);
    return 0;
}
