// The rename pair of a project resource. Objects name their pictures in
// "bitmap" (Image, Multiball, RingArea) and "bitmap_on"/"bitmap_off" (Pads,
// Switches, Leds): the same edit points every one that named the old name at
// the new one, so that no picture goes missing. Scripts stay as they are.
#include "editor/edit_text.h"
#include "editor/tavik/resource_editor.h"
#include "runtime/attribute.h"
#include "runtime/engine.h"

namespace {

const char* const PICTURE_ATTRIBUTES[] = {"bitmap", "bitmap_on", "bitmap_off"};

void AppendResourceRename(string* out, const string* from, const string* to)
{
    out->Append("<RESOURCE name=\"");
    EditText_AppendQuoted(out, from->text);
    out->Append("\" rename=\"");
    EditText_AppendQuoted(out, to->text);
    out->Append("\"/>");
}

// The object's picture attributes that hold the name, as ` name="value"` pairs.
bool PictureAttributes(OBJECT* object, const string* name, const string* value, string* out)
{
    ATTRIBUTE_LIST* list = Object_GetAttributes(object);
    if (!list) return false;
    bool any = false;
    for (const char* key : PICTURE_ATTRIBUTES) {
        ATTRIBUTE* a = BsTree_FindName<ATTRIBUTE_LIST, ATTRIBUTE>(list, key);
        if (!a || a->type != ATTRIBUTE_STRING) continue;
        const string* field = static_cast<const string*>(Attribute_Field(a, object));
        if (!field || field->CompareString(name) != 0) continue;
        out->AppendFormat("%s%s=\"", any ? " " : "", key);
        EditText_AppendQuoted(out, value->text);
        out->AppendChar('"');
        any = true;
    }
    return any;
}

bool RenameReferences(WINDOW* window, const string* from, const string* to, string* redo, string* undo)
{
    for (WINDOW* c = window->first; c; c = c->next) {
        if (OBJECT* object = Object_Cast(c)) {
            dstring redoAttrs(256), undoAttrs(256);
            if (PictureAttributes(object, from, to, &redoAttrs)) {
                PictureAttributes(object, from, from, &undoAttrs);
                if (!EditText_Element(redo, c, EDIT_IDENTITY_ATTRS, nullptr, 0, redoAttrs.text) ||
                    !EditText_Element(undo, c, EDIT_IDENTITY_ATTRS, nullptr, 0, undoAttrs.text))
                    return false;
            }
        }
        if (!RenameReferences(c, from, to, redo, undo)) return false;
    }
    return true;
}

} // namespace

int ResEdit_WriteRenamePair(ENGINE* engine, const string* oldName, const string* newName, string* redo, string* undo)
{
    if (!oldName || !newName || !redo || !undo) return 0;
    // The resource first, so that objects find the new name when they read it.
    AppendResourceRename(redo, oldName, newName);
    AppendResourceRename(undo, newName, oldName);
    if (engine && Window_IsWindow(engine->hostWindow) &&
        !RenameReferences(engine->hostWindow, oldName, newName, redo, undo))
        return 0;
    return EditText_Complete(redo) && EditText_Complete(undo) ? 1 : 0;
}
