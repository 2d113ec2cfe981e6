// Property edits of the inspector's controls. New values are built in a copy:
// only the redo text changes the object, so the undo half holds the old ones.
#include <vector>

#include "editor/edit_builders.h"
#include "editor/edit_commit.h"
#include "editor/edit_text.h"
#include "editor/editor_document.h"
#include "editor/param_binding.h"
#include "controls/controls.h"
#include "windows/window.h"

// Builds name="value" for each side and writes the target's element twice. The texts change only
// when both elements are written, so a failure leaves EditRedoText and EditUndoText as they were.
// For example, a binding named width with redo value 40 and undo value 30 puts width="40" into the
// redo element and width="30" into the undo element.
static int Property_Pair(PARAM_BINDING* b, const string* redoValue, const string* undoValue, bool undoSized)
{
    if (!b || !Window_IsWindow(b->target)) return 0;
    dstring redoAttr(256), undoAttr(256);
    redoAttr.AppendFormat("%s=\"", b->name.text);
    redoAttr.AppendString(redoValue);
    redoAttr.AppendChar('"');
    undoAttr.AppendFormat("%s=\"", b->name.text);
    undoAttr.AppendString(undoValue);
    undoAttr.AppendChar('"');
    dstring r(512), u(512);
    if (!EditText_Element(&r, b->target, EDIT_IDENTITY_ATTRS, nullptr, 0, redoAttr.text)) return 0;
    // When undoSized is set, the undo element also carries width and height, taken from the
    // window's current rect.
    if (!EditText_Element(&u, b->target, undoSized ? EDIT_IDENTITY_SIZE_ATTRS : EDIT_IDENTITY_ATTRS, nullptr, 0,
                          undoAttr.text))
        return 0;
    EditRedoText.AppendString(&r);
    EditUndoText.AppendString(&u);
    return 1;
}

int Editor_RecordStringProperty(PARAM_BINDING* b, const char* text)
{
    if (!b) return 0;
    dstring redo(256), undo(256);
    // Both sides are escaped for a quoted attribute. A binding with no current string records an
    // empty undo value.
    EditText_AppendQuoted(&redo, text);
    const string* current = static_cast<const string*>(b->value);
    EditText_AppendQuoted(&undo, current && current->text ? current->text : "");
    return Property_Pair(b, &redo, &undo, false);
}

static void Property_IntList(string* out, const i32* values, i32 count)
{
    // Values {3, 7, 12} give "3,7,12". A count of 0 gives an empty value.
    for (i32 i = 0; i < count; i++) out->AppendFormat(i ? ",%d" : "%d", values[i]);
}

static void Property_FloatList(string* out, const float* values, i32 count)
{
    // %f writes six decimals, so 1.5 is written as "1.500000".
    for (i32 i = 0; i < count; i++) out->AppendFormat(i ? ",%f" : "%f", double(values[i]));
}

int Editor_RecordIntListProperty(PARAM_BINDING* b, const i32* values, i32 count)
{
    if (!b || !b->value) return 0;
    dstring redo(256), undo(256);
    Property_IntList(&redo, values, count);
    // The undo side lists b->count current values, which need not match the new count.
    Property_IntList(&undo, static_cast<const i32*>(b->value), b->count);
    return Property_Pair(b, &redo, &undo, true);
}

int Editor_RecordFloatListProperty(PARAM_BINDING* b, const float* values, i32 count)
{
    if (!b || !b->value) return 0;
    dstring redo(256), undo(256);
    Property_FloatList(&redo, values, count);
    Property_FloatList(&undo, static_cast<const float*>(b->value), b->count);
    return Property_Pair(b, &redo, &undo, true);
}

int Editor_RecordFlagProperty(PARAM_BINDING* b, int on)
{
    if (!b || !b->value) return 0;
    u32 current = *static_cast<const u32*>(b->value);
    // With current 5 and mask 2, on gives 7. With current 5 and mask 4, off gives 1. Both sides
    // are written as unsigned decimals.
    u32 next = on ? current | b->mask : current & ~b->mask;
    dstring redo(32), undo(32);
    redo.AppendFormat("%u", next);
    undo.AppendFormat("%u", current);
    return Property_Pair(b, &redo, &undo, true);
}
