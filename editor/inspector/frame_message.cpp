// The message procedure of every object frame: a notification of a bound
// control becomes one "Edit Property" action over the control with the same
// id in every frame of the page. A control acts only when its class suits the
// message and it is shown and enabled inside its frame; a binding whose
// object is gone is passed over. Number fields refuse text that is not
// wholly a number and clamp values out of range with a note.
#include <cmath>
#include <vector>

#include "controls/combo.h"
#include "controls/controls.h"
#include "controls/list.h"
#include "controls/text_field.h"
#include "controls/tree.h"
#include "editor/edit_builders.h"
#include "editor/edit_commit.h"
#include "editor/inspector/inspector.h"
#include "windows/window.h"

namespace {

// What the notifying control reported, read by its class.
struct EVENT {
    // When an item was decoded this points into itemText of the same EVENT, so the EVENT must be
    // passed by reference and not copied; otherwise it points at the message's text or at "".
    const char* text = nullptr;
    cstring<256> itemText;
    bool hasText = false;
    // The chosen item's data, widened to i64 so combo, list and tree data share one field.
    i64 data = 0;
    bool hasItem = false;
};

// Fills the EVENT from the notification's b argument, according to the source control's class. For
// a text message, an EDIT passes a string object and the text controls pass raw characters. A text
// message from any other class leaves hasText false.
void Decode(WINDOW* source, int message, long b, EVENT* e)
{
    if (message == MSG_CHANGE_END || message == MSG_TEXT_CHANGED) {
        if (Inspector_IsClass(source, "EDIT")) {
            const string* s = reinterpret_cast<const string*>(b);
            e->text = s && s->text ? s->text : "";
        } else if (Inspector_IsClass(source, "TEXTFIELD") || Inspector_IsClass(source, "TEXTAREA") ||
                   Inspector_IsClass(source, "CODEEDITOR")) {
            e->text = b ? reinterpret_cast<const char*>(b) : "";
        } else {
            return;
        }
        e->hasText = true;
        return;
    }
    // Checks, button pushes, position changes and cancels leave the EVENT empty, and Apply reads
    // their values from the message arguments instead.
    if (message != MSG_ITEM_SELECTED && message != MSG_ITEM_OPENED) return;
    if (Inspector_IsClass(source, "COMBO")) {
        // A b that is not recognised as an item leaves hasItem false, and Apply then ignores the
        // selection.
        if (COMBOITEM* item = ComboItem_Check(reinterpret_cast<void*>(b))) {
            e->itemText.AssignString(&item->text);
            e->data = i64(item->data);
            e->hasItem = true;
        }
    } else if (Inspector_IsClass(source, "LIST")) {
        if (LISTROW* row = ListRow_Check(reinterpret_cast<void*>(b))) {
            // The row's text comes from its first column. A row with no such cell still counts as
            // an item, with empty text.
            if (LISTCELL* cell = ListBox_GetCellAt(row, 0)) ListBox_GetItemText(cell, &e->itemText);
            e->data = i64(ListBox_GetRowData(row));
            e->hasItem = true;
        }
    } else if (Inspector_IsClass(source, "TREE")) {
        if (TREEITEM* item = TreeItem_Check(reinterpret_cast<void*>(b))) {
            TreeView_GetItemText(item, &e->itemText);
            e->data = i64(TreeView_GetItemData(item));
            e->hasItem = true;
        }
    }
    // Item text also serves as the text, so a text binding can store the chosen item's name.
    if (e->hasItem) {
        e->text = e->itemText.text;
        e->hasText = true;
    }
}

// The bound i32 element, or 0 when the binding has no list or its index is outside 0..count-1.
i32 Current(const PARAM_BINDING* b)
{
    if (!b->value || b->index < 0 || b->index >= b->count) return 0;
    return static_cast<const i32*>(b->value)[b->index];
}

// Kind 1: a copy of the list with the indexed element set.
int SetIndexed(PARAM_BINDING* b, i32 value)
{
    // 1 means "nothing to write" rather than a failure, so an unusable binding does not refuse the
    // whole edit.
    if (!b->value || b->index < 0 || b->index >= b->count) return 1;
    const i32* current = static_cast<const i32*>(b->value);
    // The property is recorded as the whole list. For example, with values {4,5,6}, index 1 and
    // value 9, the list {4,9,6} is recorded.
    std::vector<i32> values(current, current + b->count);
    values[size_t(b->index)] = value;
    return Editor_RecordIntListProperty(b, values.data(), b->count);
}

// Clamping holds only while minimum <= maximum; a reversed range disables it. With the range
// 0..100, a value of 150 becomes 100.
i64 Clamp(const PARAM_BINDING* b, i64 v)
{
    if (b->minimum <= b->maximum) {
        if (v < b->minimum) v = b->minimum;
        if (v > b->maximum) v = b->maximum;
    }
    return v;
}

// The refusal or the note of the notifying field, shown once the message is done.
struct OUTCOME {
    // Stays null unless a refusal was recorded; ShowValueAgain and Inspector_Refuse then act on
    // this control.
    WINDOW* control = nullptr;
    bool refused = false;
    cstring<96> text;
};

// Shows the binding's current value in its field again.
void ShowValueAgain(WINDOW* control, PARAM_BINDING* b)
{
    // Only text fields are rewritten, and only int and float lists are shown. For example, a float
    // value of 0.5 is shown as "0.5".
    if (!Inspector_IsClass(control, "TEXTFIELD") || !b->value || b->index < 0 || b->index >= b->count) return;
    if (b->kind == PARAM_INTS) TextField_SetInt(control, Current(b));
    if (b->kind == PARAM_FLOATS) {
        cstring<64> s;
        s.Format("%g", double(static_cast<const float*>(b->value)[b->index]));
        TextField_SetText(control, s.text);
    }
}

// A committed number: 0 when the text is refused.
int NumberEdit(PARAM_BINDING* b, WINDOW* control, const EVENT& e, bool source, OUTCOME* out)
{
    double d = 0;
    bool number = Inspector_ParseNumber(e.text, &d);
    // Integer bindings refuse fractions: "2.5" parses as a number but fails here.
    if (number && b->kind == PARAM_INTS && d != std::floor(d)) number = false;
    if (!number) {
        // Only the notifying frame records a reason. In other frames the returned 0 alone marks
        // the edit as failed.
        if (source) {
            out->control = control;
            out->refused = true;
            // Parsing a second time tells "2.5" (a number, but not whole) apart from "abc" (not a
            // number).
            out->text.Assign(b->kind == PARAM_INTS && Inspector_ParseNumber(e.text, &d) ? "Not a whole number"
                                                                                        : "Not a number");
        }
        return 0;
    }
    if (b->kind == PARAM_INTS) {
        // The double is saturated to the i32 range before the cast, so the cast cannot overflow.
        // For example, 5e9 becomes 2147483647, and Clamp then applies the binding's own range.
        i64 v = d > 2147483647.0 ? 2147483647 : d < -2147483648.0 ? -2147483647 - 1 : i64(d);
        i64 c = Clamp(b, v);
        // A note appears only when clamping changed the value. With a range of 0..127, the text
        // "200" writes 127 and notes "0..127: 127 written".
        if (c != v && source) {
            cstring<96> note;
            note.Format("%d..%d: %d written", b->minimum, b->maximum, i32(c));
            Inspector_SetPendingNote(control, note.text);
        }
        return SetIndexed(b, i32(c));
    }
    // The float path checks the index itself, because it does not go through SetIndexed.
    if (!b->value || b->index < 0 || b->index >= b->count) return 1;
    double c = d;
    // As in Clamp, fminimum > fmaximum means no clamping.
    if (b->fminimum <= b->fmaximum) c = d < b->fminimum ? b->fminimum : d > b->fmaximum ? b->fmaximum : d;
    if (c != d && source) {
        cstring<96> note;
        note.Format("%g..%g: %g written", double(b->fminimum), double(b->fmaximum), c);
        Inspector_SetPendingNote(control, note.text);
    }
    const float* current = static_cast<const float*>(b->value);
    std::vector<float> values(current, current + b->count);
    values[size_t(b->index)] = float(c);
    return Editor_RecordFloatListProperty(b, values.data(), b->count);
}

// One binding's part of the edit. 0: the edit cannot be written (refused
// input, or a target that cannot be named).
int Apply(PARAM_BINDING* b, WINDOW* frame, WINDOW* control, int message, long a, long bb, long c, const EVENT& e,
          bool source, OUTCOME* out)
{
    // A custom handler appends its own redo and undo texts to the shared buffers. It always counts
    // as success, and a nonzero result from it repaints the target.
    if (b->kind == PARAM_CUSTOM) {
        if (b->handler && b->handler(b, frame, message, a, bb, c, &EditRedoText, &EditUndoText))
            Window_Invalidate(b->target);
        return 1;
    }
    switch (message) {
    case MSG_ITEM_CHECKED:
    case MSG_BUTTON_PUSHED:
        // A check stores c as 0 or 1, while a button push stores c unchanged.
        if (b->kind == PARAM_INTS) return SetIndexed(b, message == MSG_ITEM_CHECKED ? (c ? 1 : 0) : i32(c));
        if (b->kind == PARAM_FLAGS) return Editor_RecordFlagProperty(b, c != 0);
        return 1;
    case MSG_ITEM_SELECTED:
    case MSG_ITEM_OPENED:
        if (!e.hasItem) return 1;
        if (b->kind == PARAM_TEXT) return Editor_RecordStringProperty(b, e.text);
        // Item data is clamped to the binding's range before it is narrowed to i32.
        if (b->kind == PARAM_INTS) return SetIndexed(b, i32(Clamp(b, e.data)));
        if (b->kind == PARAM_FLAGS) return Editor_RecordFlagProperty(b, e.data != 0);
        return 1;
    case MSG_CHANGE_END:
        if (b->kind == PARAM_TEXT) return Editor_RecordStringProperty(b, e.hasText ? e.text : "");
        if (b->kind == PARAM_INTS || b->kind == PARAM_FLOATS) return NumberEdit(b, control, e, source, out);
        // A shadowed list holds the live value during a drag. At the end of the drag the shadow
        // list is recorded as the new value, and the element is then reset from the bound list.
        if (b->kind == PARAM_SHADOWED && b->shadow && b->index >= 0 && b->index < b->count) {
            int ok = Editor_RecordIntListProperty(b, b->shadow, b->count);
            b->shadow[b->index] = Current(b);
            return ok;
        }
        return 1;
    case MSG_POS_CHANGED:
        // Here bb carries the position. The shadow and the repaint follow it, but no edit is
        // recorded.
        if (b->kind == PARAM_SHADOWED && b->shadow && b->index >= 0 && b->index < b->count &&
            b->shadow[b->index] != i32(bb)) {
            b->shadow[b->index] = i32(bb);
            Window_Invalidate(b->target);
        }
        return 1;
    case MSG_CHANGE_CANCEL:
        // A cancelled drag puts the shadow back to the bound value and repaints the target only if
        // they differed.
        if (b->kind == PARAM_SHADOWED && b->shadow && b->index >= 0 && b->index < b->count &&
            b->shadow[b->index] != Current(b)) {
            b->shadow[b->index] = Current(b);
            Window_Invalidate(b->target);
        }
        return 1;
    default: return 1;
    }
}

// The notifications that reach bindings; every other message goes to the frame's class procedure.
bool IsEdit(int message)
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

} // namespace

long ObjectInspector_Message(WINDOW* frame, int message, long a, long b, long c)
{
    // The parent's scroll bar, then the plug-ins, get the message first, and any nonzero result
    // consumes it.
    if (long r = ScrollBar_HandleMessage(Window_GetParent(frame), message, a, b, c)) return r;
    if (i64 r = Plugins_InspectorMessage(&Editor_Document, frame, message, a, b, c)) return long(r);
    if (message == MSG_LBUTTONDOWN || message == MSG_LBUTTONDBLCLK) {
        Window_SetFocus(frame, 0);
        return 1;
    }
    // a is the notifying control's id, so 0 means there is no control to bind.
    if (!IsEdit(message) || !a) return Window_CallClassMessage(frame, message, a, b, c);
    WINDOW* source = Window_FindById(frame, u32(a));
    EVENT e;
    Decode(source, message, b, &e);
    // Apply and the custom handlers append to these shared buffers, so clearing them makes one
    // message build one action.
    EditRedoText.Clear();
    EditUndoText.Clear();
    Inspector_SetPendingNote(nullptr, nullptr);
    OUTCOME outcome;
    int ok = 1;
    // A handler may rebuild nothing, but a page could change while we walk: collect first.
    std::vector<WINDOW*> frames;
    for (WINDOW* sibling = Window_GetFirstSibling(frame); sibling; sibling = sibling->next) frames.push_back(sibling);
    for (WINDOW* f : frames) {
        if (!Window_IsWindow(f)) continue;
        // In the notifying frame the source itself acts; in every other frame the control with the
        // same id acts.
        WINDOW* control = f == frame ? source : Window_FindById(f, u32(a));
        PARAM_BINDING* binding = ParamBinding_Get(control);
        if (!binding || !Window_IsWindow(binding->target)) continue;
        if (!Inspector_ClassSuits(control, message, binding->kind) || !Inspector_ControlLive(control, f)) continue;
        if (!Apply(binding, f, control, message, a, b, c, e, f == frame, &outcome)) ok = 0;
        // Stopping at the first refusal keeps the notifying field's reason.
        if (outcome.refused) break;
    }
    // Any failure discards what the frames already applied wrote, so no partial action is
    // committed.
    if (!ok) {
        EditRedoText.Clear();
        EditUndoText.Clear();
        if (outcome.refused) {
            // The field shows its stored value again before it gets the error border and reason.
            ShowValueAgain(outcome.control, ParamBinding_Get(outcome.control));
            Inspector_Refuse(outcome.control, outcome.text.text);
        } else {
            // A target that cannot be named would send an unaddressed edit: build nothing.
            Editor_ShowError();
        }
        return 1;
    }
    // Drags and cancels only move shadows, so they commit nothing and show no note.
    if (message == MSG_POS_CHANGED || message == MSG_CHANGE_CANCEL) return 1;
    // One action can carry edits from several frames. Nothing is committed when no frame wrote
    // redo text, and the undo text is passed only when it is not empty.
    if (EditRedoText.length)
        Editor_CommitAction(&Editor_Document, "Edit Property", &EditRedoText,
                            EditUndoText.length ? &EditUndoText : nullptr);
    // A clamp note set by NumberEdit opens only now, after the commit.
    Inspector_ShowPendingNote();
    return 1;
}
