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
    EditText_AppendQuoted(&redo, text);
    const string* current = static_cast<const string*>(b->value);
    EditText_AppendQuoted(&undo, current && current->text ? current->text : "");
    return Property_Pair(b, &redo, &undo, false);
}

static void Property_IntList(string* out, const i32* values, i32 count)
{
    for (i32 i = 0; i < count; i++) out->AppendFormat(i ? ",%d" : "%d", values[i]);
}

static void Property_FloatList(string* out, const float* values, i32 count)
{
    for (i32 i = 0; i < count; i++) out->AppendFormat(i ? ",%f" : "%f", double(values[i]));
}

int Editor_RecordIntListProperty(PARAM_BINDING* b, const i32* values, i32 count)
{
    if (!b || !b->value) return 0;
    dstring redo(256), undo(256);
    Property_IntList(&redo, values, count);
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
    u32 next = on ? current | b->mask : current & ~b->mask;
    dstring redo(32), undo(32);
    redo.AppendFormat("%u", next);
    undo.AppendFormat("%u", current);
    return Property_Pair(b, &redo, &undo, true);
}

// Kind 1: a copy of the list with the indexed element set; nothing for an index outside it.
static int Property_SetIndexed(PARAM_BINDING* b, i32 value)
{
    if (!b->value || b->index < 0 || b->index >= b->count) return 1;
    const i32* current = static_cast<const i32*>(b->value);
    std::vector<i32> values(current, current + b->count);
    values[size_t(b->index)] = value;
    return Editor_RecordIntListProperty(b, values.data(), b->count);
}

static i32 Property_Clamp(const PARAM_BINDING* b, i64 v)
{
    if (b->minimum < b->maximum) {
        if (v < b->minimum) v = b->minimum;
        if (v > b->maximum) v = b->maximum;
    }
    return i32(v);
}

static i32 Property_Current(const PARAM_BINDING* b)
{
    if (!b->value || b->index < 0 || b->index >= b->count) return 0;
    return static_cast<const i32*>(b->value)[b->index];
}

// 0 when an edit could not be written (its target cannot be named).
static int Property_Handle(PARAM_BINDING* b, WINDOW* page, int message, long a, long bb, long c)
{
    int ok = 1;
    if (b->kind == PARAM_CUSTOM) {
        if (b->handler && b->handler(b, page, message, a, bb, c, &EditRedoText, &EditUndoText))
            Window_Invalidate(b->target);
        return 1;
    }
    switch (message) {
    case MSG_ITEM_CHECKED:
    case MSG_BUTTON_PUSHED:
        if (b->kind == PARAM_INTS) ok = Property_SetIndexed(b, i32(c));
        if (b->kind == PARAM_FLAGS) ok = Editor_RecordFlagProperty(b, int(c));
        break;
    case MSG_CHANGE_END: {
        const char* text = bb ? reinterpret_cast<const string*>(bb)->text : "";
        if (!text) text = "";
        cstring<64> s;
        s.Assign(text);
        if (b->kind == PARAM_TEXT) ok = Editor_RecordStringProperty(b, text);
        if (b->kind == PARAM_INTS) {
            i32 v = Property_Current(b);
            string::ParseInt(&s, &v, b->minimum, b->maximum, v);
            ok = Property_SetIndexed(b, v);
        }
        if (b->kind == PARAM_FLOATS && b->value && b->index >= 0 && b->index < b->count) {
            const float* current = static_cast<const float*>(b->value);
            std::vector<float> values(current, current + b->count);
            float v = values[size_t(b->index)];
            string::ParseFloat(&s, &v, float(b->minimum), float(b->maximum), v);
            values[size_t(b->index)] = v;
            ok = Editor_RecordFloatListProperty(b, values.data(), b->count);
        }
        if (b->kind == PARAM_SHADOWED && b->shadow) {
            ok = Editor_RecordIntListProperty(b, b->shadow, b->count);
            if (b->index >= 0 && b->index < b->count) b->shadow[b->index] = Property_Current(b);
        }
        break;
    }
    case MSG_ITEM_SELECTED:
    case MSG_ITEM_OPENED: {
        const INSPECTOR_ITEM* item = reinterpret_cast<const INSPECTOR_ITEM*>(bb);
        if (!item) break;
        if (b->kind == PARAM_TEXT) ok = Editor_RecordStringProperty(b, item->text ? item->text : "");
        if (b->kind == PARAM_INTS) ok = Property_SetIndexed(b, Property_Clamp(b, item->data));
        if (b->kind == PARAM_FLAGS) ok = Editor_RecordFlagProperty(b, item->data != 0);
        break;
    }
    case MSG_POS_CHANGED:
        if (b->kind == PARAM_SHADOWED && b->shadow && b->index >= 0 && b->index < b->count &&
            b->shadow[b->index] != i32(bb)) {
            b->shadow[b->index] = i32(bb);
            Window_Invalidate(b->target);
        }
        break;
    case MSG_CHANGE_CANCEL:
        if (b->kind == PARAM_SHADOWED && b->shadow && b->index >= 0 && b->index < b->count) {
            i32 current = Property_Current(b);
            if (b->shadow[b->index] != current) {
                b->shadow[b->index] = current;
                Window_Invalidate(b->target);
            }
        }
        break;
    default: break;
    }
    return ok;
}

static bool Inspector_IsEdit(int message)
{
    switch (message) {
    case MSG_ITEM_CHECKED:
    case MSG_BUTTON_PUSHED:
    case MSG_CHANGE_END:
    case MSG_ITEM_SELECTED:
    case MSG_ITEM_OPENED:
    case MSG_TEXT_CHANGED:
    case MSG_POS_CHANGED:
    case MSG_CHANGE_CANCEL: return true;
    default: return false;
    }
}

long ObjectInspector_Message(WINDOW* page, int message, long a, long b, long c)
{
    if (long r = ScrollBar_HandleMessage(Window_GetParent(page), message, a, b, c)) return r;
    if (i64 r = Plugins_InspectorMessage(&Editor_Document, page, message, a, b, c)) return long(r);
    if (message == MSG_LBUTTONDOWN || message == MSG_LBUTTONDBLCLK) {
        Window_SetFocus(page, 0);
        return 1;
    }
    if (!Inspector_IsEdit(message)) return Window_CallClassMessage(page, message, a, b, c);
    EditRedoText.Clear();
    EditUndoText.Clear();
    int ok = 1;
    for (WINDOW* sibling = Window_GetFirstSibling(page); sibling; sibling = sibling->next) {
        WINDOW* control = Window_FindById(sibling, u32(a));
        PARAM_BINDING* binding = ParamBinding_Get(control);
        if (!binding) continue;
        if (message == MSG_TEXT_CHANGED && binding->kind != PARAM_CUSTOM) continue;
        if (!Property_Handle(binding, sibling, message, a, b, c)) ok = 0;
    }
    if (!ok) {
        // A target that cannot be named would send an unaddressed edit: build nothing.
        EditRedoText.Clear();
        EditUndoText.Clear();
        Editor_ShowError();
        return 1;
    }
    if (message == MSG_POS_CHANGED || message == MSG_CHANGE_CANCEL) return 1;
    if (EditRedoText.length)
        Editor_CommitAction(&Editor_Document, "Edit Property", &EditRedoText,
                            EditUndoText.length ? &EditUndoText : nullptr);
    return 1;
}
