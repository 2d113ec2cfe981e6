// The Image's page: the project image it shows and how it may be resized.
// The Image has no Behavior page.
#include "editor/inspector/inspector.h"
#include "objects/image.h"

namespace {

IMAGE* ImageOf(EditorWindowHandle* handle)
{
    return handle && Inspector_IsClass(handle->window, "Image") ? static_cast<IMAGE*>(handle->window) : nullptr;
}

} // namespace

int Image_UpdatePropertiesInspector(WINDOW* frame, EditorWindowHandle* handle, int create)
{
    IMAGE* g = ImageOf(handle);
    if (!g) return 1;
    EDITOR_DOCUMENT* d = &Editor_Document;
    if (create) {
        const char* texts[] = {"Bitmap", "Resize"};
        INSPECTOR_METRICS m = Inspector_Metrics(texts, 2);
        StackBuilder b = StackBuilder::vertical(frame, 0, Inspector_StackLayout());
        Inspector_LabelRow(b, m, "Bitmap", [&](StackBuilder& r) {
            r.combo(i32(FOURCC("bitm")), [&](WINDOW* w) {
                 Inspector_BindResourceCombo(d, w, "bitmap", &g->bitmapName, g);
             }).flexible(1);
        });
        Inspector_LabelRow(b, m, "Resize", [&](StackBuilder& r) {
            r.combo(i32(FOURCC("resi")), [&](WINDOW* w) {
                 const char* t[] = {"No", "Lock Ratio", "Free"};
                 const i64 v[] = {0, 1, 2};
                 Inspector_AddComboItems(w, t, v, 3);
                 Inspector_BindInt(d, w, "resizeable", &g->resizeable, 0, 2, g, 0, 1);
             }).flexible(1);
        });
        Window_SetScrollSize(frame, 0, b.totalSize() + 16);
    }
    // The list follows the project's images; the selection follows the name.
    Inspector_ShowResourceCombo(Window_FindById(frame, FOURCC("bitm")), g, g->bitmapName.text);
    Inspector_SelectComboData(Window_FindById(frame, FOURCC("resi")), g->resizeable);
    return 1;
}
