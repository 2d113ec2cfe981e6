// The OSC panel of the mapping dock: the object's default OSC target and the
// shown expression's target, address, trigger and (for PARAMs) output scale.
#include <climits>

#include "controls/checkbox.h"
#include "controls/combo.h"
#include "controls/frame.h"
#include "controls/scrollbar.h"
#include "controls/text_field.h"
#include "editor/editor_document.h"
#include "editor/inspector/inspector.h"
#include "editor/mapping/edit_pairs.h"
#include "editor/mapping/mapping_rows.h"
#include "foundation/text.h"
#include "runtime/engine.h"
#include "runtime/variable.h"

namespace {

// Child ids inside this panel. A ROW_ id names a whole row, so Mapping_Show hides its label and
// fields together. The explicit values pin each group's first id.
enum : u32 {
    ROW_DEFAULT = 1,
    DEFAULT_LABEL,
    DEFAULT_COMBO,
    ROW_TARGET = 4,
    TARGET_LABEL,
    TARGET_COMBO,
    ROW_PROPERTY = 7,
    PROPERTY_LABEL,
    PROPERTY_COMBO,
    ROW_ADDRESS = 10,
    ADDRESS_FIELD,
    TRIGGER_COMBO,
    CUSTOM_CHECK = 13,
    ROW_SCALE = 14,
    SCALE_CHECK,
    SCALE_MIN,
    SCALE_TO,
    SCALE_MAX,
};

// Set in MSG_INIT and cleared only on that frame's MSG_DESTROY; Mapping_OscInspector checks it
// before searching.
WINDOW* Osc_Frame = nullptr;

OBJECT* RootObject()
{
    ENGINE* engine = Object_FindEngine(Editor_Document.rootDesign);
    return engine ? engine->rootObject : nullptr;
}

// Returns the selected variable only while it is live under the owner this panel shows. Every edit
// handler goes through it, so an edit never reaches a variable that is gone.
VARIABLE* Shown(OSCMappingInspector* inspector)
{
    VARIABLE* v = Mapping_Selection.variable;
    if (!v || !Mapping_IsLiveVariable(inspector->shownOwner, v)) return nullptr;
    // A FUNCTION has no OSC rows.
    if (!(v->flags & VARIABLE_BUILTIN) && (v->symbol.flags & SYMBOL_FUNCTION)) return nullptr;
    return v;
}

} // namespace

void OSCMappingInspector::OnCreate()
{
    // The scroll bar gets its create message before any rows exist.
    ScrollBar_HandleMessage(this, MSG_CREATE, 0, 0, 0);
    flags |= 0x4000;
    StackBuilder b = StackBuilder::vertical(this, 0, Window_MakeLayout(0, 0, 0, 0, LAYOUT_STRETCH));
    // The label column is as wide as the widest of these, and "Scale XXXX" is among them.
    MAPPING_METRICS m = Mapping_Measure({"Default Target", "Target", "Property", "Scale XXXX"});
    MappingRow_LabelCombo(b, m, ROW_DEFAULT, DEFAULT_LABEL, "Default Target", DEFAULT_COMBO);
    MappingRow_Separator(b);
    // The Property row is built above the Target row, even though its ids come later.
    MappingRow_LabelCombo(b, m, ROW_PROPERTY, PROPERTY_LABEL, "Property", PROPERTY_COMBO);
    MappingRow_LabelCombo(b, m, ROW_TARGET, TARGET_LABEL, "Target", TARGET_COMBO);
    // The address row has no label. Its field flexes and the trigger combo is 40 wide.
    MappingRow_FieldCombo(b, m, ROW_ADDRESS, 0, nullptr, ADDRESS_FIELD, TRIGGER_COMBO, 40);
    b.checkbox(CUSTOM_CHECK, "Custom Address").fixed(m.row());
    MappingRow_Range(b, m, ROW_SCALE, SCALE_CHECK, "Scale", true, SCALE_MIN, SCALE_TO, SCALE_MAX);
    // An empty flexible child takes any spare height, so the rows stay at the top.
    b.custom(0).flexible(1);
    i32 height = b.totalSize() + 16;
    Window_SetScrollSize(this, 0, height);
    if (WINDOW* stack = first)
        Window_SetLayout(stack, 8, 8, Window_GetScrollBarSize(this) + 8, height, LAYOUT_HSTRETCH);
    // The address limit of 255 is the same as the one Osc_CheckAddress enforces; the scale fields
    // take up to 32 characters.
    TextField_SetMaxLength(Mapping_Find(this, ADDRESS_FIELD), 255);
    TextField_SetMaxLength(Mapping_Find(this, SCALE_MIN), 32);
    TextField_SetMaxLength(Mapping_Find(this, SCALE_MAX), 32);
    // The default target combo starts empty and disabled until updateTarget gets an object.
    Combo_Clear(Mapping_Find(this, DEFAULT_COMBO));
    Mapping_Enable(this, DEFAULT_LABEL, false);
    Mapping_Enable(this, DEFAULT_COMBO, false);
    setVariable(nullptr);
}

int OSCMappingInspector::OnPaint(int width, int height) { return ScrollBar_Redraw(this, width, height); }

// The root is accepted even though it is not a window. The combo is cleared on each call, so with
// no object it stays empty and disabled.
void OSCMappingInspector::updateTarget(OBJECT* object)
{
    if (object && !Window_IsWindow(object) && object != RootObject()) object = nullptr;
    WINDOW* combo = Mapping_Find(this, DEFAULT_COMBO);
    Combo_Clear(combo);
    Mapping_Enable(this, DEFAULT_LABEL, object != nullptr);
    Mapping_Enable(this, DEFAULT_COMBO, object != nullptr);
    if (!object) return;
    Mapping_FillOscTargetCombo(combo, object);
    Mapping_SelectComboValue(combo, u64(i64(object->oscTarget)));
}

void OSCMappingInspector::setVariable(VARIABLE* e)
{
    // Refusal marks from earlier edits are cleared before the rows are shown again. A null
    // variable hides every variable row.
    Inspector_ClearRefusals();
    OBJECT* owner = e ? e->owner : nullptr;
    shownOwner = owner;
    // The Property and Target rows need an owner as well as a variable.
    bool rows = e && owner;
    Mapping_Show(this, ROW_PROPERTY, rows);
    Mapping_Show(this, ROW_TARGET, rows);
    if (rows) {
        WINDOW* combo = Mapping_Find(this, PROPERTY_COMBO);
        Mapping_FillRecordCombo(combo, owner);
        // The property combo's items carry variable pointers as data, so selecting by the pointer
        // picks e.
        Mapping_SelectComboValue(combo, u64(uintptr_t(e)));
        combo = Mapping_Find(this, TARGET_COMBO);
        Mapping_FillDefaultOscTargetCombo(combo, e);
        Mapping_SelectComboValue(combo, u64(i64(e->oscTarget)));
    }
    Mapping_Show(this, CUSTOM_CHECK, e != nullptr);
    Mapping_Show(this, ROW_ADDRESS, e != nullptr);
    // The scale row shows only when VARIABLE_BUILTIN is set and VARIABLE_UNLIMITED is not.
    bool scale = e && (e->flags & (VARIABLE_UNLIMITED | VARIABLE_BUILTIN)) == VARIABLE_BUILTIN;
    Mapping_Show(this, ROW_SCALE, scale);
    if (e) {
        bool custom = (e->flags & VARIABLE_CUSTOM_OSC) != 0;
        Checkbox_SetCheck(Mapping_Find(this, CUSTOM_CHECK), custom);
        Mapping_SetText(this, ADDRESS_FIELD, e->oscAddress.text);
        Mapping_Enable(this, ADDRESS_FIELD, custom);
        WINDOW* combo = Mapping_Find(this, TRIGGER_COMBO);
        Mapping_FillTriggerCombo(combo, 0);
        Mapping_SelectComboValue(combo, u64(i64(e->oscTrigger)));
    }
    if (scale) {
        bool on = (e->flags & VARIABLE_OSC_SCALE) != 0;
        Checkbox_SetCheck(Mapping_Find(this, SCALE_CHECK), on);
        // The scale fields follow the checkbox: they are disabled while the scale is off but still
        // show the stored values.
        for (u32 id : {u32(SCALE_MIN), u32(SCALE_TO), u32(SCALE_MAX)}) Mapping_Enable(this, id, on);
        char text[64];
        Mapping_SetText(this, SCALE_MIN, Str_FormatFloat(text, e->oscScaleMin));
        Mapping_SetText(this, SCALE_MAX, Str_FormatFloat(text, e->oscScaleMax));
    }
    Window_Invalidate(this);
}

long OSCMappingInspector::OnMessage(int message, long a, long b, long c)
{
    if (long r = ScrollBar_HandleMessage(this, message, a, b, c)) return r;
    switch (message) {
    case MSG_TEXT_CHANGED:
    // Typing and the start of an edit are swallowed. Values are stored only at MSG_CHANGE_END, so
    // a half-typed value is never recorded.
    case MSG_CHANGE_BEGIN: return 1;
    // Escape shows the stored values again.
    case MSG_CHANGE_CANCEL: setVariable(Shown(this)); return 1;
    case MSG_ITEM_SELECTED: return onItemSelected(u32(a), reinterpret_cast<COMBOITEM*>(b));
    case MSG_ITEM_CHECKED: {
        VARIABLE* e = Shown(this);
        if (!e) return 0;
        u32 bit = u32(a) == CUSTOM_CHECK  ? u32(VARIABLE_CUSTOM_OSC)
                  : u32(a) == SCALE_CHECK ? u32(VARIABLE_OSC_SCALE)
                                          : 0u;
        if (!bit) return 0;
        // Only the toggled bit changes, taken from the new check state in c. For example, checking
        // Custom Address sets VARIABLE_CUSTOM_OSC and keeps every other bit, and the whole flag
        // word is recorded.
        u32 flags = (e->flags & ~bit) | (c ? bit : 0);
        Mapping_BeginEdit();
        Undo_RecordVariableSend(&EditRedoText, &EditUndoText, e, flags);
        Mapping_Commit(bit == VARIABLE_CUSTOM_OSC ? "OSC Custom Address" : "OSC Scale");
        return 1;
    }
    case MSG_CHANGE_END: return onChangeEnd(u32(a), reinterpret_cast<const char*>(b));
    case MSG_LBUTTONDOWN:
    case MSG_LBUTTONDBLCLK: Window_SetFocus(this, 0); return 1;
    }
    return CUSTOMWINDOW::OnMessage(message, a, b, c);
}

int OSCMappingInspector::onItemSelected(u32 id, COMBOITEM* item)
{
    if (!item) return 0;
    i64 value = i64(ComboItem_GetData(item));
    VARIABLE* e = Shown(this);
    switch (id) {
    case DEFAULT_COMBO: {
        // With nothing selected in the document, the project's target is set. Otherwise the target
        // goes to the live selection's owner or the anchor window's object. Finding neither, or
        // having no root, records nothing but still returns 1.
        OBJECT* root = RootObject();
        OBJECT* object = nullptr;
        bool empty = Editor_Document.selectionCount == 0;
        if (!empty) {
            VARIABLE* v = Mapping_Selection.variable;
            if (v && Mapping_IsLiveVariable(Mapping_Selection.owner, v))
                object = Mapping_Selection.owner;
            else if (EditorWindowHandle* h = Editor_AnchorEntry())
                object = Object_Cast(h->window);
            if (!object) return 1;
        }
        if (!root) return 1;
        Mapping_BeginEdit();
        if (empty || object == root) {
            // Only the OSC target changes; the MIDI and kbmouse targets are passed through as
            // stored.
            Mapping_RecordProjectTargets(i32(value), root->midiTarget, root->kbMouseTarget);
            Mapping_Commit("Project OSC Target");
        } else {
            Mapping_RecordObjectTargets(object, i32(value), object->midiTarget, object->kbMouseTarget);
            Mapping_Commit("Object OSC Target");
        }
        return 1;
    }
    case TARGET_COMBO:
        if (!e) return 0;
        Mapping_BeginEdit();
        Undo_RecordVariableOscTarget(&EditRedoText, &EditUndoText, e, i32(value));
        Mapping_Commit("OSC Target");
        return 1;
    // The property combo hands its choice to Mapping_SelectProperty for the owner this panel
    // shows.
    case PROPERTY_COMBO: return Mapping_SelectProperty(shownOwner, item);
    case TRIGGER_COMBO:
        if (!e) return 0;
        Mapping_BeginEdit();
        Undo_RecordVariableOscTrigger(&EditRedoText, &EditUndoText, e, i32(value));
        // The undo menu names what it undoes: a trigger.
        Mapping_Commit("OSC Trigger");
        return 1;
    }
    return 0;
}

int OSCMappingInspector::onChangeEnd(u32 id, const char* text)
{
    VARIABLE* e = Shown(this);
    if (!e) return 0;
    WINDOW* field = Mapping_Find(this, id);
    if (id == ADDRESS_FIELD) {
        const char* reason = nullptr;
        // An address that fails the check puts the stored values back and marks the field with the
        // reason, recording nothing. For example, "osc/x" is refused for not starting with '/'.
        if (!Osc_CheckAddress(text, &reason)) {
            setVariable(e);
            Mapping_Refuse(field, reason);
            return 1;
        }
        Mapping_BeginEdit();
        Undo_RecordVariableOscMessage(&EditRedoText, &EditUndoText, e, text);
        Mapping_Commit("OSC Address");
        return 1;
    }
    if (id == SCALE_MIN || id == SCALE_MAX) {
        // Both values from their own fields; the edited one must be a number.
        const char* minText = id == SCALE_MIN ? text : TextField_GetText(Mapping_Find(this, SCALE_MIN));
        const char* maxText = id == SCALE_MAX ? text : TextField_GetText(Mapping_Find(this, SCALE_MAX));
        // Both values start from the stored pair, so a field that fails to parse keeps its stored
        // value.
        float minimum = e->oscScaleMin, maximum = e->oscScaleMax;
        bool okMin = Mapping_ParseFloat(minText, &minimum), okMax = Mapping_ParseFloat(maxText, &maximum);
        // Only the edited field must parse. If max is edited to "5" while the min field holds
        // "abc", the stored min is recorded with 5.
        if (!(id == SCALE_MIN ? okMin : okMax)) {
            setVariable(e);
            Mapping_Refuse(field, "Not a number");
            return 1;
        }
        if (!okMin) minimum = e->oscScaleMin;
        if (!okMax) maximum = e->oscScaleMax;
        Mapping_BeginEdit();
        Undo_RecordVariableOscScale(&EditRedoText, &EditUndoText, e, minimum, maximum);
        Mapping_Commit("OSC Scale");
        return 1;
    }
    // Other fields end their edits without recording anything.
    return 1;
}

long OscMapping_Message(WINDOW* frame, int message, long a, long b, long c)
{
    switch (message) {
    case MSG_INIT: {
        Frame_SetStyle(frame, 0x200);
        Osc_Frame = frame;
        auto* inspector = new OSCMappingInspector();
        WINDOWLAYOUT layout = Window_MakeLayout(0, 0, 0, 0, LAYOUT_STRETCH);
        // If creation fails and the inspector never got an owner window, it is destroyed here.
        if (!CustomWindow_Create(inspector, "", frame, i32(MAPPING_ID_OSC_INSPECTOR), {}, layout) &&
            !Window_IsWindow(inspector->owner))
            Window_Destroy(inspector);
        return 1;
    }
    case MSG_DESTROY:
        if (frame == Osc_Frame) Osc_Frame = nullptr;
        break;
    case MSG_LBUTTONDOWN:
    case MSG_LBUTTONDBLCLK: Window_SetFocus(frame, 0); return 1;
    }
    return Window_CallClassMessage(frame, message, a, b, c);
}

OSCMappingInspector* Mapping_OscInspector()
{
    if (!Window_IsWindow(Osc_Frame)) return nullptr;
    // Null while the panel is closed, or if the id finds a different kind of window.
    return dynamic_cast<OSCMappingInspector*>(Window_FindById(Osc_Frame, MAPPING_ID_OSC_INSPECTOR));
}
