// The Canvas's pages: nothing of its own on the Properties page (its scripts
// draw it); capture, touch support and redraw mode on the Behavior page.
#include "editor/inspector/inspector.h"
#include "objects/canvas/canvas_object.h"

namespace {

// Builds a Canvas's two frames. The Properties function builds an empty vertical stack, only on
// create, so that page just gets a scroll size. The Behavior function builds its capture checkbox
// and two combos on create, binding each to a canvas field. On every call it then sets those
// controls from the canvas, so changes made elsewhere show on refill. Both functions use CanvasOf
// to skip handles that aren't a Canvas, and both always return 1.
CANVAS* CanvasOf(EditorWindowHandle* handle)
{
    return handle && Inspector_IsClass(handle->window, "Canvas") ? static_cast<CANVAS*>(handle->window) : nullptr;
}

} // namespace

int Canvas_UpdatePropertiesInspector(WINDOW* frame, EditorWindowHandle* handle, int create)
{
    // Refills and non-Canvas handles do nothing here.
    if (!CanvasOf(handle) || !create) return 1;
    StackBuilder b = StackBuilder::vertical(frame, 0, Inspector_StackLayout());
    // The scroll height is the stack's total size plus a 16-unit margin.
    Window_SetScrollSize(frame, 0, b.totalSize() + 16);
    return 1;
}

int Canvas_UpdateBehaviorInspector(WINDOW* frame, EditorWindowHandle* handle, int create)
{
    CANVAS* c = CanvasOf(handle);
    if (!c) return 1;
    EDITOR_DOCUMENT* d = &Editor_Document;
    if (create) {
        const char* texts[] = {"Capture XXX", "Touch", "Redraw"};
        INSPECTOR_METRICS m = Inspector_Metrics(texts, 3);
        StackBuilder b = StackBuilder::vertical(frame, 0, Inspector_StackLayout());
        Inspector_CheckboxRow(b, m, "jcap", "Capture", nullptr, [&](WINDOW* w) {
            // Only bit 1 of capture is bound.
            Inspector_BindFlag(d, w, "capture", reinterpret_cast<u32*>(&c->capture), 1, c);
        });
        Inspector_LabelRow(b, m, "Touch", [&](StackBuilder& r) {
            r.combo(i32(FOURCC("touc")), [&](WINDOW* w) {
                 const char* t[] = {"No touch", "Mono-touch", "Multi-touch"};
                 const i64 v[] = {0, 1, 2};
                 Inspector_AddComboItems(w, t, v, 3);
                 // The combo is bound to touchSupport over the range 0..2, matching its three item
                 // values.
                 Inspector_BindInt(d, w, "touchSupport", &c->touchSupport, 0, 2, c, 0, 1);
             }).flexible(1);
        });
        Inspector_LabelRow(b, m, "Redraw", [&](StackBuilder& r) {
            r.combo(i32(FOURCC("redr")), [&](WINDOW* w) {
                 const char* t[] = {"Always", "On demand"};
                 const i64 v[] = {0, 1};
                 Inspector_AddComboItems(w, t, v, 2);
                 Inspector_BindInt(d, w, "redrawMode", &c->redrawMode, 0, 1, c, 0, 1);
             }).flexible(1);
        });
        Window_SetScrollSize(frame, 0, b.totalSize() + 16);
    }
    // These setters run on every call, create or refill, so the controls follow the canvas fields.
    Inspector_CheckById(frame, FOURCC("jcap"), c->capture & 1);
    // Combos are selected by item data, not position; the values here match the position anyway.
    Inspector_SelectComboData(Window_FindById(frame, FOURCC("touc")), c->touchSupport);
    Inspector_SelectComboData(Window_FindById(frame, FOURCC("redr")), c->redrawMode);
    return 1;
}
