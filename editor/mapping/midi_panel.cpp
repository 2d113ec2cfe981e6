// The MIDI panel of the mapping dock: the object's default MIDI target and
// (for the project) the trigger rule, above the expression or custom MIDI page.
#include <algorithm>
#include <climits>
#include <cstdio>

#include "controls/combo.h"
#include "controls/frame.h"
#include "controls/scrollbar.h"
#include "editor/edit_text.h"
#include "editor/editor_document.h"
#include "editor/mapping/mapping_rows.h"
#include "editor/script_panel/script_panel.h"
#include "runtime/engine.h"
#include "windows/hint.h"

namespace {

// Set in MSG_INIT and cleared only on that same frame's MSG_DESTROY. Mapping_MidiInspector checks
// it with Window_IsWindow before searching it.
WINDOW* Midi_Frame = nullptr;

// The root object belongs to the engine of the document's root design; the result is null when
// there is no engine.
OBJECT* RootObject()
{
    ENGINE* engine = Object_FindEngine(Editor_Document.rootDesign);
    return engine ? engine->rootObject : nullptr;
}

ENGINE* Engine() { return Object_FindEngine(Editor_Document.rootDesign); }

// A rule of 1 gets the scaled-value text; every other value gets the source-expression text.
const char* RuleHint(u32 rule)
{
    return rule == 1
               ? "MIDI mappings evaluate trigger conditions using the scaled value, rather than the source expression"
               : "MIDI mappings evaluate trigger conditions using the source expression, rather than the scaled value";
}

// The PROJECT element that sets the root's targets.
void ProjectTargets(string* out, i32 osc, i32 midi, i32 kbMouse)
{
    // The element is appended, so each caller makes one redo call and one undo call. Width and
    // height come from the engine, or are 0 when there is none.
    ENGINE* e = Engine();
    out->AppendFormat(
        "<PROJECT osc_target=\"%d\" midi_target=\"%d\" kbmouse_target=\"%d\" width=\"%d\" height=\"%d\"/>\n", osc, midi,
        kbMouse, e ? i32(e->width) : 0, e ? i32(e->height) : 0);
}

} // namespace

// Redo gets the new targets and undo gets the root's current ones; nothing is written when there
// is no root. The caller runs Mapping_BeginEdit before this and Mapping_Commit after it, as
// onItemSelected does.
void Mapping_RecordProjectTargets(i32 osc, i32 midi, i32 kbMouse)
{
    OBJECT* root = RootObject();
    if (!root) return;
    ProjectTargets(&EditRedoText, osc, midi, kbMouse);
    ProjectTargets(&EditUndoText, root->oscTarget, root->midiTarget, root->kbMouseTarget);
}

void Mapping_RecordObjectTargets(OBJECT* object, i32 oscTarget, i32 midiTarget, i32 kbMouseTarget)
{
    // Null objects, the root (which is written through the PROJECT element) and objects that are
    // no longer windows are skipped.
    if (!object || object == RootObject() || !Window_IsWindow(object)) return;
    // 128 bytes hold the three attributes even when each is a full-width negative i32.
    char redo[128], undo[128];
    std::snprintf(redo, sizeof redo, "osc_target=\"%d\" midi_target=\"%d\" kbmouse_target=\"%d\"", oscTarget,
                  midiTarget, kbMouseTarget);
    std::snprintf(undo, sizeof undo, "osc_target=\"%d\" midi_target=\"%d\" kbmouse_target=\"%d\"", object->oscTarget,
                  object->midiTarget, object->kbMouseTarget);
    dstring r(512), u(512);
    // Both elements must build or neither is appended, so the redo and undo texts always stay
    // paired.
    if (!EditText_Element(&r, object, EDIT_IDENTITY_ATTRS, nullptr, 0, redo) ||
        !EditText_Element(&u, object, EDIT_IDENTITY_ATTRS, nullptr, 0, undo))
        return;
    EditRedoText.AppendString(&r);
    EditUndoText.AppendString(&u);
}

// The container and both pages are only allocated here; they become windows in OnCreate.
MIDIMappingInspector::MIDIMappingInspector()
{
    container = new CUSTOMWINDOW();
    expressionPage = new ExpressionMIDIMappingInspector();
    customMidiPage = new CustomMIDIMappingInspector();
}

// Builds the default target row, the trigger rule row and a separator, then the container that
// holds both pages on top of each other.
void MIDIMappingInspector::OnCreate()
{
    flags |= 0x4000;
    WINDOWLAYOUT fill = Window_MakeLayout(0, 0, 0, 0, LAYOUT_STRETCH);
    StackBuilder b = StackBuilder::vertical(this, 0, fill);
    MAPPING_METRICS m = Mapping_Measure({"Default Target"});
    MappingRow_LabelCombo(b, m, MAPPING_ID_OBJECT_TARGET_ROW, MAPPING_ID_OBJECT_TARGET_LABEL, "Default Target",
                          MAPPING_ID_OBJECT_TARGET_COMBO);
    b.horizontalStack(i32(MAPPING_ID_TRIGGER_RULE_ROW), [&](StackBuilder& r) {
        r.staticText(i32(MAPPING_ID_TRIGGER_RULE_LABEL), "Trigger Rule").fixed(m.label);
        r.combo(i32(MAPPING_ID_TRIGGER_RULE_COMBO), [](WINDOW* combo) {
             MappingRow_LightCaption(combo);
             // Without a compare callback the items keep their insertion order; each item's data
             // is the rule value, 0 or 1.
             Combo_SetCompareCallback(combo, nullptr);
             Combo_AddItem(combo, "Source Expression", nullptr, 0, 0);
             Combo_AddItem(combo, "Scaled MIDI Value", nullptr, 1, 0);
         }).flexible(1);
    });
    b.fixed(m.row());
    MappingRow_Separator(b);
    // rowsHeight is taken before the container is added, so scrollHeight counts only the fixed
    // rows.
    rowsHeight = b.totalSize();
    b.addCustom(container, 0).flexible(1);
    CustomWindow_Create(expressionPage, "", container, i32(MAPPING_ID_EXPRESSION_PAGE), {}, fill);
    CustomWindow_Create(customMidiPage, "", container, i32(MAPPING_ID_CUSTOM_MIDI_PAGE), {}, fill);
    Mapping_Show(this, MAPPING_ID_OBJECT_TARGET_ROW, true);
    // Both pages start hidden; Mapping_ShowExpressionMidi and Mapping_ShowCustomMidi show at most
    // one at a time.
    Window_Show(expressionPage, 0, 0);
    Window_Show(customMidiPage, 0, 0);
    // scrollHeight adds the rows, the taller page and a 16 margin: rows of 80 with pages of 200
    // and 260 give 356.
    i32 height = scrollHeight();
    Window_SetScrollSize(this, 0, height);
    if (WINDOW* stack = first)
        Window_SetLayout(stack, 8, 8, Window_GetScrollBarSize(this) + 8, height, LAYOUT_HSTRETCH);
    // Starting with no object disables the target row and hides the rule row.
    setVariable(nullptr);
}

i32 MIDIMappingInspector::scrollHeight() const
{
    return rowsHeight + std::max(expressionPage->height, customMidiPage->height) + 16;
}

int MIDIMappingInspector::OnPaint(int width, int height) { return ScrollBar_Redraw(this, width, height); }

long MIDIMappingInspector::OnMessage(int message, long a, long b, long c)
{
    // The scroll bar sees each message first, and a nonzero result means it handled it.
    if (long r = ScrollBar_HandleMessage(this, message, a, b, c)) return r;
    switch (message) {
    case MSG_LBUTTONDOWN:
    case MSG_LBUTTONDBLCLK: Window_SetFocus(this, 0); return 1;
    case MSG_ITEM_SELECTED: return onItemSelected(u32(a), reinterpret_cast<COMBOITEM*>(b));
    }
    return CUSTOMWINDOW::OnMessage(message, a, b, c);
}

void MIDIMappingInspector::setVariable(OBJECT* object) { updateTarget(object); }

void MIDIMappingInspector::updateTarget(OBJECT* object)
{
    // The root is accepted even though it is not a window; any other object must still be a live
    // window, or the panel shows none.
    if (object && !Window_IsWindow(object) && object != RootObject()) object = nullptr;
    shownObject = object;
    WINDOW* combo = Mapping_Find(this, MAPPING_ID_OBJECT_TARGET_COMBO);
    Mapping_FillMidiTargetCombo(combo, object);
    // The combo is filled even for null, but a value is selected only when there is an object.
    if (object) Mapping_SelectComboValue(combo, u64(i64(object->midiTarget)));
    Mapping_Enable(this, MAPPING_ID_OBJECT_TARGET_LABEL, object != nullptr);
    Mapping_Enable(this, MAPPING_ID_OBJECT_TARGET_COMBO, object != nullptr);
    // The rule row shows only for the root, and reads the engine's rule (0 when there is no
    // engine).
    bool root = object && object == RootObject();
    Mapping_Show(this, MAPPING_ID_TRIGGER_RULE_ROW, root);
    if (root) {
        ENGINE* e = Engine();
        u32 rule = e ? e->midiMappingTriggerRule : 0;
        WINDOW* ruleCombo = Mapping_Find(this, MAPPING_ID_TRIGGER_RULE_COMBO);
        Mapping_SelectComboValue(ruleCombo, rule);
        Window_SetHint(ruleCombo, RuleHint(rule));
    }
}

int MIDIMappingInspector::onItemSelected(u32 id, COMBOITEM* item)
{
    OBJECT* root = RootObject();
    OBJECT* object = nullptr;
    VARIABLE* v = Mapping_Selection.variable;
    CUSTOMMIDI* m = Mapping_Selection.customMidi;
    OBJECT* owner = Mapping_Selection.owner;
    // The object edited is the selection's owner while the selected variable or record is still
    // live. Otherwise it is the object of the editor's anchor window, and otherwise the root.
    if ((v && Mapping_IsLiveVariable(owner, v)) || (m && Mapping_IsLiveCustomMidi(owner, m)))
        object = owner;
    else if (EditorWindowHandle* h = Editor_AnchorEntry())
        object = Object_Cast(h->window);
    else
        object = root;
    // With no object or no item nothing is recorded, and 0 reports the message as unhandled.
    if (!object || !item) return 0;
    ENGINE* e = Engine();
    i64 value = i64(ComboItem_GetData(item));
    if (id == MAPPING_ID_TRIGGER_RULE_COMBO) {
        if (object != root || !e) return 0;
        // Choosing the rule already stored records nothing, but still counts as handled.
        if (u32(value) == e->midiMappingTriggerRule) return 1;
        Mapping_BeginEdit();
        // Redo and undo differ only in the rule; width and height are kept from the engine.
        EditRedoText.Format("<PROJECT midi_mapping_trigger_rule=\"%d\" width=\"%d\" height=\"%d\"/>\n", i32(value),
                            i32(e->width), i32(e->height));
        EditUndoText.Format("<PROJECT midi_mapping_trigger_rule=\"%d\" width=\"%d\" height=\"%d\"/>\n",
                            i32(e->midiMappingTriggerRule), i32(e->width), i32(e->height));
        Mapping_Commit("MIDI Mapping Trigger Rule");
        // The commit may have rebuilt this page: find the combo again.
        if (MIDIMappingInspector* inspector = Mapping_MidiInspector()) {
            WINDOW* combo = Mapping_Find(inspector, MAPPING_ID_TRIGGER_RULE_COMBO);
            // The rule is read back from the engine after the commit, so the combo and its hint
            // show what was stored.
            Mapping_SelectComboValue(combo, e->midiMappingTriggerRule);
            Window_SetHint(combo, RuleHint(e->midiMappingTriggerRule));
        }
        return 1;
    }
    if (id == MAPPING_ID_OBJECT_TARGET_COMBO) {
        Mapping_BeginEdit();
        // The root's targets go into the PROJECT element and other objects into their own element.
        // Only the MIDI target changes; the OSC and kbmouse targets are passed through as they
        // are.
        if (object == root) {
            Mapping_RecordProjectTargets(root->oscTarget, i32(value), root->kbMouseTarget);
            Mapping_Commit("Project MIDI Target");
        } else {
            Mapping_RecordObjectTargets(object, object->oscTarget, i32(value), object->kbMouseTarget);
            Mapping_Commit("Object MIDI Target");
        }
        return 1;
    }
    return 0;
}

long MidiMapping_Message(WINDOW* frame, int message, long a, long b, long c)
{
    switch (message) {
    case MSG_INIT: {
        Frame_SetStyle(frame, 0x200);
        Midi_Frame = frame;
        WINDOWLAYOUT layout = Window_MakeLayout(0, 0, 0, 0, LAYOUT_STRETCH);
        auto* inspector = new MIDIMappingInspector();
        // If creation fails and the inspector never got an owner window, it is destroyed here.
        if (!CustomWindow_Create(inspector, "", frame, i32(MAPPING_ID_MIDI_INSPECTOR), {}, layout) &&
            !Window_IsWindow(inspector->owner))
            Window_Destroy(inspector);
        // The frame keeps at least 230 by 60.
        frame->layout.minWidth = 230;
        frame->layout.minHeight = 60;
        return 1;
    }
    case MSG_DESTROY:
        if (frame == Midi_Frame) Midi_Frame = nullptr;
        break;
    case MSG_LBUTTONDOWN:
    case MSG_LBUTTONDBLCLK: Window_SetFocus(frame, 0); return 1;
    }
    return Window_CallClassMessage(frame, message, a, b, c);
}

MIDIMappingInspector* Mapping_MidiInspector()
{
    // Null while the panel is closed. The dynamic_cast gives null if the id finds a different kind
    // of window.
    if (!Window_IsWindow(Midi_Frame)) return nullptr;
    return dynamic_cast<MIDIMappingInspector*>(Window_FindById(Midi_Frame, MAPPING_ID_MIDI_INSPECTOR));
}

// A variable hides the custom page and shows the expression page. Null hides only the expression
// page and leaves the custom page as it was.
void Mapping_ShowExpressionMidi(VARIABLE* expression)
{
    MIDIMappingInspector* inspector = Mapping_MidiInspector();
    if (!inspector) return;
    if (!expression) {
        Window_Show(inspector->expressionPage, 0, 0);
        return;
    }
    Window_Show(inspector->customMidiPage, 0, 0);
    Window_Show(inspector->expressionPage, 1, 0);
    inspector->expressionPage->setVariable(expression);
}

// This mirrors Mapping_ShowExpressionMidi: a record hides the expression page, while null hides
// only the custom page.
void Mapping_ShowCustomMidi(CUSTOMMIDI* record)
{
    MIDIMappingInspector* inspector = Mapping_MidiInspector();
    if (!inspector) return;
    if (!record) {
        Window_Show(inspector->customMidiPage, 0, 0);
        return;
    }
    Window_Show(inspector->expressionPage, 0, 0);
    Window_Show(inspector->customMidiPage, 1, 0);
    inspector->customMidiPage->setRecord(record);
}

void Mapping_Refresh()
{
    // A selection that is still live is selected again, so both panels reread their stored values.
    // A selection that is gone is cleared through Mapping_SelectVariable(nullptr), and an empty
    // selection is left alone.
    MAPPING_SELECTION s = Mapping_Selection;
    if (s.variable && Mapping_IsLiveVariable(s.owner, s.variable))
        Mapping_SelectVariable(s.variable);
    else if (s.customMidi && Mapping_IsLiveCustomMidi(s.owner, s.customMidi))
        Mapping_SelectCustomMidi(s.customMidi);
    else if (s.variable || s.customMidi)
        Mapping_SelectVariable(nullptr);
    // The script panel shows the stored text and settings again.
    ScriptPanel_Refresh();
}
