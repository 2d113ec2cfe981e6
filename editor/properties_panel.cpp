// The "Properties" panel's procedure and painter, and the geometry fields.
#include "editor/properties_panel.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "controls/scrollbar.h"
#include "editor/edit_builders.h"
#include "editor/editor_document.h"
#include "editor/inspector/inspector.h"
#include "foundation/text.h"
#include "windows/window.h"

namespace {

// The index 0..3 of an entry in Fields also selects x, y, width or height in AnchorValue.
struct GEOMETRY_FIELD {
    u32 id;
    u32 align; // the alignment command the field drives
};
const GEOMETRY_FIELD Fields[4] = {
    {FOURCC("x   "), FOURCC("alil")},
    {FOURCC("y   "), FOURCC("alit")},
    {FOURCC("widt"), FOURCC("aliw")},
    {FOURCC("heig"), FOURCC("alih")},
};

i32 AnchorValue(WINDOW* anchor, int field)
{
    switch (field) {
    case 0: return Window_GetX(anchor);
    case 1: return Window_GetY(anchor);
    case 2: return Window_GetWidth(anchor);
    default: return Window_GetHeight(anchor);
    }
}

WINDOW* Anchor()
{
    EditorWindowHandle* h = Editor_AnchorEntry();
    // Null when there is no anchor entry or its window no longer exists.
    return h && Window_IsWindow(h->window) ? h->window : nullptr;
}

void SetNumber(WINDOW* field, i32 value)
{
    cstring<32> text;
    text.Format("%d", value);
    Window_SetText(field, text.text);
}

// What a field's change end does: align (or rename) the selection, else put
// the anchor's value back.
void FieldChanged(WINDOW* panel, u32 id)
{
    WINDOW* field = Window_FindById(panel, id);
    if (!field) return;
    dstring text(256);
    Window_GetText(field, &text);
    WINDOW* anchor = Anchor();
    // An empty name is not applied. The field shows the anchor's text again when there is an
    // anchor.
    if (id == FOURCC("text")) {
        if (text.length)
            Editor_RenameSelection(text.text);
        else if (anchor)
            Window_SetText(field, anchor->text.text);
        return;
    }
    for (int i = 0; i < 4; i++) {
        if (Fields[i].id != id) continue;
        UNDO_HISTORY* history = &Editor_Document.history;
        // The history position before the alignment tells whether it recorded anything; an
        // unchanged position means nothing moved.
        u32 before = history->position;
        // Text that is not wholly a number ("12abc" would read as 12) moves nothing.
        double number = 0;
        bool valid = Inspector_ParseNumber(text.text, &number);
        // INT_MIN asks the alignment for the anchor's own value.
        if (valid)
            Editor_AlignSelection(Fields[i].align,
                                  i32(std::clamp(std::trunc(number), double(INT_MIN + 1), double(INT_MAX))));
        // After refused text or an alignment that changed nothing, the field shows the anchor's
        // value again.
        if ((!valid || history->position == before) && anchor) SetNumber(field, AnchorValue(anchor, i));
        if (!valid) Inspector_Refuse(field, "Not a number");
        return;
    }
}

} // namespace

void Editor_UpdateGeometryFields()
{
    WINDOW* panel = Editor_Document.panels[0];
    if (!Window_IsWindow(panel)) return;
    // With no selection, every field shows 0.
    WINDOW* anchor = Editor_Document.selectionCount ? Anchor() : nullptr;
    for (int i = 0; i < 4; i++) {
        WINDOW* field = Window_FindById(panel, Fields[i].id);
        if (!field) continue;
        SetNumber(field, anchor ? AnchorValue(anchor, i) : 0);
        // Only the width and height fields, indexes 2 and 3, are enabled here, and only when there
        // is an anchor.
        if (anchor && i >= 2) Window_Enable(field, 1);
    }
}

long PropertiesPanel_Message(WINDOW* panel, int message, long a, long b, long c)
{
    // The scroll bar sees every message first. A nonzero result ends handling.
    if (long r = ScrollBar_HandleMessage(panel, message, a, b, c)) return r;
    switch (message) {
    case MSG_CHANGE_END: FieldChanged(panel, u32(a)); return 0;
    case MSG_BUTTON_PUSHED:
        switch (u32(a)) {
        case FOURCC("alil"):
        case FOURCC("alir"):
        case FOURCC("alit"):
        case FOURCC("alib"):
        case FOURCC("aliw"):
        // The buttons pass ALIGN_OWN_VALUE, while FieldChanged passes the typed number.
        case FOURCC("alih"): Editor_AlignSelection(u32(a), ALIGN_OWN_VALUE); return 1;
        case FOURCC("disx"): Editor_DistributeSelection(0); return 1;
        case FOURCC("disy"): Editor_DistributeSelection(1); return 1;
        case FOURCC("grou"): Editor_GroupSelection(); return 1;
        default: break;
        }
        break;
    case MSG_INIT: {
        panel->flags |= WINDOW_VSCROLL_ALWAYS;
        int bar = Window_GetScrollBarSize(panel);
        // The client layout leaves room for the scroll bar, which is always shown.
        Window_SetClientLayout(panel, 0, 0, bar, 0, LAYOUT_STRETCH);
        Window_SetScrollSize(panel, 0, 0);
        break;
    }
    case MSG_LBUTTONDOWN:
    case MSG_LBUTTONDBLCLK: Window_SetFocus(panel, 0); return 1;
    default: break;
    }
    // Messages not returned above, MSG_INIT included once its setup is done, go on to the class
    // procedure.
    return Window_CallClassMessage(panel, message, a, b, c);
}

int PropertiesPanel_Redraw(WINDOW* panel, int width, int height)
{
    // A nonzero class redraw ends the paint before the scroll bar is drawn.
    if (int r = Window_CallClassRedraw(panel, width, height)) return r;
    return ScrollBar_Redraw(panel, width, height);
}
