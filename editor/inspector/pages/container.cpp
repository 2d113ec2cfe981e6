// The Container's page: lock, tab bar (meta containers only), transparency
// and colour. The Container has no Behavior page.
#include "controls/checkbox.h"
#include "editor/inspector/inspector.h"
#include "objects/container.h"
#include "render/resources/resource_manager.h"

namespace {

// Builds a Container's Properties frame. On create it stacks four rows: lock, tab bar,
// transparency and colour. The lock checkbox gets image states from LockImages and is bound to the
// OBJECT_LOCKED bit. On every call the checkboxes and colour are then set from the container. The
// tab bar row is shown, and its check set, only for meta containers. A handle that isn't a
// Container leaves the frame untouched, and the function returns 1 in every case.
CONTAINER* ContainerOf(EditorWindowHandle* handle)
{
    return handle && Inspector_IsClass(handle->window, "Container") ? static_cast<CONTAINER*>(handle->window) : nullptr;
}

void LockImages(WINDOW* box)
{
    // A failed lookup gives null; null entries are passed to the checkbox as they are but are not
    // released.
    RESOURCE_ENTRY* locked = Resource_GetBitmap(&Resource_Manager, "tavikplugin/locked");
    RESOURCE_ENTRY* unlocked = Resource_GetBitmap(&Resource_Manager, "tavikplugin/unlock");
    Checkbox_SetStyle(box, 0);
    Checkbox_SetImages(box, locked, unlocked);
    // The references taken here are released after being handed to the checkbox.
    if (locked) Resource_Release(&Resource_Manager, locked);
    if (unlocked) Resource_Release(&Resource_Manager, unlocked);
}

} // namespace

int Container_UpdatePropertiesInspector(WINDOW* frame, EditorWindowHandle* handle, int create)
{
    CONTAINER* c = ContainerOf(handle);
    if (!c) return 1;
    EDITOR_DOCUMENT* d = &Editor_Document;
    if (create) {
        const char* texts[] = {"Lock XXX", "Show TabBar XXX", "Transparent XXX", "Color XX"};
        INSPECTOR_METRICS m = Inspector_Metrics(texts, 4);
        StackBuilder b = StackBuilder::vertical(frame, 0, Inspector_StackLayout());
        Inspector_CheckboxRow(b, m, "lock", "Lock", "Hide contained objects in Project Browser", [&](WINDOW* w) {
            LockImages(w);
            // Binds the OBJECT_LOCKED bit of objectFlags under the attribute name "send".
            Inspector_BindFlag(d, w, "send", &c->objectFlags, OBJECT_LOCKED, c);
        });
        Inspector_CheckboxRow(b, m, "tabb", "Show TabBar", nullptr, [&](WINDOW* w) {
            Inspector_BindFlag(d, w, "tabbar", reinterpret_cast<u32*>(&c->tabbar), 1, c);
        });
        Inspector_CheckboxRow(b, m, "jtra", "Transparent", "See-through object",
                              [&](WINDOW* w) { Inspector_BindTransparent(d, w, c); });
        Inspector_ColorRow(b, m, "Color", "rgb0", "Color of the object", &c->color,
                           reinterpret_cast<i32*>(&c->activeColor), 0, 1, c);
        Window_SetScrollSize(frame, 0, b.totalSize() + 16);
    }
    // Runs on every call, so a change made elsewhere shows on the next refill.
    Inspector_CheckById(frame, FOURCC("jtra"), Window_IsTransparent(c));
    Inspector_SetColorById(frame, FOURCC("rgb0"), c->color);
    WINDOW* tabs = Window_FindById(frame, FOURCC("tabb"));
    // For non-meta containers the tab bar row is hidden and its check is left unchanged.
    Window_Show(tabs, Window_IsMeta(c), 0);
    if (Window_IsMeta(c)) Inspector_CheckById(frame, FOURCC("tabb"), c->tabbar & 1);
    Inspector_CheckById(frame, FOURCC("lock"), (c->objectFlags & OBJECT_LOCKED) != 0);
    return 1;
}
