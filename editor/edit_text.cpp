/*
 * Writes one window as an element of an edit text: the open tags for its parent's path below the
 * root design window, the window's own self-closing tag with the attribute set asked for, then the
 * matching closing tags. Each element is built in a local buffer and appended to the output only
 * when it is complete, so a failed element leaves the output as it was.
 */
#include "editor/edit_text.h"

#include "editor/editor_document.h"
#include "foundation/error.h"
#include "windows/window_xml.h"

static const char* EditText_ClassName(WINDOW* w) { return w->klass && w->klass->text.text ? w->klass->text.text : ""; }

// Returns -1 when the window is not a window or has no parent, 0 for a direct child of the root
// design window (nothing written), and otherwise the depth Window_XmlWritePath reports for the
// parent's path.
int EditText_ParentPath(string* out, WINDOW* window)
{
    WINDOW* root = Editor_Document.rootDesign;
    WINDOW* parent = Window_GetParent(window);
    if (!Window_IsWindow(window) || !parent) {
        Sys_SetLastError("The window cannot be named in an edit");
        return -1;
    }
    if (parent == root) return 0;
    return Window_XmlWritePath(parent, out, root);
}

int EditText_Element(string* out, WINDOW* w, EDIT_ELEMENT_SET set, const WINDOWRECT* rect, u32 group, const char* attrs)
{
    dstring piece(1024);
    // The depth is also the number of closing tags written after the element, so the tags in the
    // text stay balanced.
    int depth = EditText_ParentPath(&piece, w);
    if (depth < 0) return 0;
    // The element must name the window: a nameless one without id would name another.
    if (!w->text.length && !w->id) {
        Sys_SetLastError("The window '%s' has neither name nor id", EditText_ClassName(w));
        return 0;
    }
    // Every set writes text and id and self-closes; the switch only adds to this mask.
    u32 mask = WINDOW_XML_TEXT | WINDOW_XML_ID | WINDOW_XML_SELF_CLOSE;
    WINDOWRECT r = rect ? *rect : w->rect;
    switch (set) {
    case EDIT_IDENTITY: break;
    case EDIT_IDENTITY_ATTRS: mask |= WINDOW_XML_CLASS_HOOKS; break;
    case EDIT_IDENTITY_SIZE_ATTRS: mask |= WINDOW_XML_WIDTH | WINDOW_XML_HEIGHT | WINDOW_XML_CLASS_HOOKS; break;
    case EDIT_GEOMETRY: mask |= WINDOW_XML_X | WINDOW_XML_Y | WINDOW_XML_WIDTH | WINDOW_XML_HEIGHT; break;
    case EDIT_GROUP: mask |= WINDOW_XML_GROUP; break;
    }
    dstring* extra = nullptr;
    dstring extraText(1024);
    // The extra attributes go out only with the two sets that carry class hooks; for the others
    // attrs is ignored.
    if (mask & WINDOW_XML_CLASS_HOOKS) {
        extraText.Assign(attrs ? attrs : "");
        extra = &extraText;
    }
    Window_XmlWriteTag(&piece, EditText_ClassName(w), &w->text, &r, w->id, w->flags, group, extra, nullptr, mask);
    Window_XmlWriteCloseTags(&piece, depth);
    if (!EditText_Complete(&piece)) {
        Sys_SetLastError("Not enough memory for the edit");
        return 0;
    }
    out->AppendString(&piece);
    return 1;
}

bool EditText_Complete(const string* text)
{
    if (!text || !text->text) return false;
    // A text that cannot grow always counts as complete. A growable one counts as incomplete once
    // it has filled its capacity, which is where a failed growth leaves it: with capacity 1024,
    // length 1022 passes and length 1023 fails.
    return !text->CanGrow() || text->length + 1 < text->capacity;
}

void EditText_AppendQuoted(string* out, const char* text) { out->AppendEscaped(text ? text : "", "\"\\"); }
