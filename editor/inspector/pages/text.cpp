// The Text's page: content, font size, alignment, transparency, colour and
// brightness. The Text has no Behavior page.
#include "controls/text_area.h"
#include "controls/text_field.h"
#include "editor/inspector/inspector.h"
#include "objects/text_object.h"

namespace {

constexpr u32 LIGHT_BORDER = 0x808050;

TEXT* TextOf(EditorWindowHandle* handle)
{
    // Null for a missing handle or for any window whose class is not "Text", so the page does
    // nothing for other objects.
    return handle && Inspector_IsClass(handle->window, "Text") ? static_cast<TEXT*>(handle->window) : nullptr;
}

} // namespace

int Text_UpdatePropertiesInspector(WINDOW* frame, EditorWindowHandle* handle, int create)
{
    TEXT* t = TextOf(handle);
    if (!t) return 1;
    EDITOR_DOCUMENT* d = &Editor_Document;
    // The controls are built only on create. Every call, the first included, then falls through to
    // refresh them from the object.
    if (create) {
        // These strings are only measured by Inspector_Metrics to set the label column width.
        const char* texts[] = {"Transparent", "Text XXXX", "Font Size", "Color", "Light", "Alignment"};
        INSPECTOR_METRICS m = Inspector_Metrics(texts, 6);
        StackBuilder b = StackBuilder::vertical(frame, 0, Inspector_StackLayout());
        b.control("TEXTAREA", i32(FOURCC("cntt")), [&](WINDOW* w) {
             TextArea_SetFontSize(w, 11);
             // The limit is one below the content buffer's capacity, as with the other text fields
             // bound to fixed strings.
             TextArea_SetMaxLength(w, i32(t->content.capacity) - 1);
             Inspector_BindText(d, w, "content", &t->content, t);
         }).fixed(4 * m.rowHeight);
        Inspector_FontSizeRow(b, m, t);
        Inspector_AlignmentRow(b, m, t);
        Inspector_CheckboxRow(b, m, "jtra", "Transparent", "See-through object",
                              [&](WINDOW* w) { Inspector_BindTransparent(d, w, t); });
        // Binds element 0 of a one-element colour, with drawnColor as the live copy that
        // Inspector_BindIntPair gets next to the stored value.
        Inspector_ColorRow(b, m, "Color", "rgb0", "Color of the object", &t->color, &t->drawnColor, 0, 1, t);
        Inspector_ExpressionRow(b, m, "Light", "ligh", &t->light, "Brightness of the object \x06(-2..2)", LIGHT_BORDER);
        Window_SetScrollSize(frame, 0, b.totalSize() + 16);
    }
    // The refresh below runs on every call, so the controls follow changes to the object made
    // elsewhere (undo, other editors) and not only edits made through this page.
    Inspector_CheckById(frame, FOURCC("jtra"), Window_IsTransparent(t));
    if (WINDOW* area = Window_FindById(frame, FOURCC("cntt")); Inspector_IsClass(area, "TEXTAREA"))
        TextArea_SetText(area, t->content.text);
    Inspector_SetColorById(frame, FOURCC("rgb0"), t->color);
    Inspector_FillExpressionField(Window_FindById(frame, FOURCC("ligh")), &t->light);
    // The font size field and the alignment combo are found by the shared ids that
    // Inspector_FontSizeRow and Inspector_AlignmentRow assigned. SelectAlignment clears the
    // combo's selection when the flags match none of its items.
    Inspector_ShowFontSize(Window_FindById(frame, INSPECTOR_FONT_SIZE_ID), t);
    Inspector_SelectAlignment(Window_FindById(frame, INSPECTOR_ALIGNMENT_ID), t);
    return 1;
}
