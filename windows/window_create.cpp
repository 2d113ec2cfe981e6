// Window creation by class name.
#include "foundation/error.h"
#include "host/oswindow.h"
#include "render/resources/resource_manager.h"
#include "windows/window.h"
#include "windows/winsys.h"

// Walks the registered prototypes in list order, most recent first, so a later class with the same
// name hides an earlier one; names compare without case, and null means no class matched.
static WINDOW* FindClass(const char* name)
{
    for (WINDOW* prototype = Window_ClassList.first; prototype; prototype = prototype->next)
        if (prototype->text.CompareNoCase(name) == 0) return prototype;
    return nullptr;
}

// The window is linked into its parent first, then given its fields, an OS window if top-level,
// MSG_CREATE, its clamped size and the init callback; class code, SetRect and init may destroy it,
// so liveness is rechecked after each.
WINDOW* Window_CreateFromString(const char* className, const string* text, WINDOW* parent, int id,
                                const WINDOW_INIT& init, WINDOWLAYOUT layout)
{
    // Only the first 15 characters of a class name take part in the lookup.
    cstring<16> name;
    name.Assign(className);
    // A given parent that is not live fails before anything is allocated.
    if (parent && !Window_IsWindow(parent)) {
        Sys_SetLastError("Invalid Arguments");
        return nullptr;
    }
    WINDOW* window;
    WINDOW* prototype = FindClass(name.text);
    if (prototype) {
        window = prototype->New ? prototype->New() : nullptr;
        if (!window) return nullptr;
        window->klass = prototype;
    } else {
        // Only a null class name falls back to a plain window; a name that matches no class is an
        // error.
        if (className) {
            // The caller learns which name was wrong, not just that something was.
            Sys_SetLastError("Unknown Window Type");
            return nullptr;
        }
        window = Window_NewPlain();
        if (!window) return nullptr;
    }

    // A null parent means the root; if no root exists the window stays unlinked and is not
    // top-level.
    if (!parent) parent = Window_Globals.root;
    WINDOW* root = Window_Globals.root;
    if (parent) Window_LinkChild(parent, window);
    window->font = Window_Globals.defaultFont;
    if (window->font) Resource_AddRef(&Resource_Manager, window->font);
    window->flags = WINDOW_VISIBLE;
    window->text.AssignString(text);
    window->layout = layout;
    // The rect is resolved against the parent's client size, e.g. 400x300, or 0x0 without a
    // parent.
    window->rect =
        Window_ComputeLayout(&layout, parent ? parent->clientRect.width : 0, parent ? parent->clientRect.height : 0);
    Window_UpdateScreenTransform(window);
    // The client area starts as the whole window, kept stretched with zero margins.
    window->clientRect = {0, 0, window->rect.width, window->rect.height};
    window->clientLayout.x = window->clientLayout.y = 0;
    window->clientLayout.width = window->clientLayout.height = 0;
    window->clientLayout.flags = LAYOUT_STRETCH;

    bool topLevel = parent && parent == root;
    // The first top-level window is the main window from the moment it exists;
    // a failed creation drops the reference again when it destroys the window.
    if (topLevel && !Window_IsWindow(Window_GetMainWindow())) Window_SetMainWindow(window);
    if (topLevel) {
        const WINDOWRECT& r = window->rect;
        // The window is already linked, so a failed OS window must go through Window_Destroy.
        window->osWindow = Mac_CreateOSWindow(&Gfx_Driver, window->text.text, r.x, r.y, r.width, r.height, window);
        if (!window->osWindow) {
            Window_Destroy(window);
            return nullptr;
        }
    }
    window->id = u32(id);

    if (window->klass) {
        // The text pointer travels in a; a reply of zero or less refuses creation.
        long accepted = Window_SendMessage(window, MSG_CREATE, long(text), 0, 0);
        if (accepted <= 0) {
            Window_Destroy(window);
            return nullptr;
        }
        if (!Window_IsWindow(window)) return nullptr;
    }

    // Layout bounds clamp the size, e.g. width 50 with minWidth 80 becomes 80.
    int w = window->rect.width, h = window->rect.height;
    if (w < window->layout.minWidth)
        w = window->layout.minWidth;
    else if (w > window->layout.maxWidth)
        w = window->layout.maxWidth;
    if (h < window->layout.minHeight)
        h = window->layout.minHeight;
    else if (h > window->layout.maxHeight)
        h = window->layout.maxHeight;
    if (Window_SetRect(window, window->rect.x, window->rect.y, w, h) < 0) return nullptr;
    if (!Window_IsWindow(window)) return nullptr;
    Window_UpdateScreenTransform(window);
    if (!Window_IsWindow(window) || (window->flags & WINDOW_DESTROYING)) return nullptr;

    if (window->osWindow) Mac_RestoreOSWindow(&Gfx_Driver, window->osWindow, window->flags & WINDOW_VISIBLE);
    if (init) {
        init(window);
        if (!Window_IsWindow(window) || (window->flags & WINDOW_DESTROYING)) return nullptr;
    }
    // The owner is read before marking so the parent's covered area is repainted as well.
    WINDOW* owner = window->owner;
    Window_MarkDirty(window, 1);
    if (Window_IsWindow(owner)) Window_MarkDirty(owner, 1);
    return window;
}

WINDOW* Window_Create(const char* className, const char* text, WINDOW* parent, int id, const WINDOW_INIT& init,
                      WINDOWLAYOUT layout)
{
    // Copies the C string so both entry points share one path.
    cstring<256> copy;
    copy.Assign(text);
    return Window_CreateFromString(className, &copy, parent, id, init, layout);
}
