// The custom MIDI page of the MIDI panel: one MIDIOUT record's message type,
// its data, channel and trigger expressions with their trigger kinds, its
// target and its scale.
#include <algorithm>

#include "controls/checkbox.h"
#include "controls/combo.h"
#include "controls/text_field.h"
#include "editor/editor_document.h"
#include "editor/inspector/inspector.h"
#include "editor/mapping/edit_pairs.h"
#include "editor/mapping/mapping_rows.h"
#include "render/bridge/font_metrics.h"
#include "runtime/custom_midi.h"
#include "runtime/engine.h"
#include "script/compile.h"

namespace {

// Each row id is followed by the ids of its label, field and combo (or check box and range
// fields). Mapping_Show takes the row ids, and the other ids address single controls.
enum : u32 {
    ROW_TARGET = 1,
    TARGET_LABEL,
    TARGET_COMBO,
    ROW_PROPERTY = 7,
    PROPERTY_LABEL,
    PROPERTY_COMBO,
    ROW_MESSAGE = 10,
    MESSAGE_LABEL,
    MESSAGE_COMBO,
    ROW_PARAM1 = 13,
    PARAM1_LABEL,
    PARAM1_FIELD,
    PARAM1_COMBO,
    ROW_PARAM2 = 17,
    PARAM2_LABEL,
    PARAM2_FIELD,
    PARAM2_COMBO,
    ROW_CHANNEL = 21,
    CHANNEL_FIELD,
    CHANNEL_COMBO,
    ROW_TRIGGER = 24,
    TRIGGER_FIELD,
    TRIGGER_COMBO,
    ROW_SCALE = 27,
    SCALE_CHECK,
    SCALE_MIN,
    SCALE_TO,
    SCALE_MAX,
};

// Bits of TYPE_ROWS::rows, one for each row that setRecord can show.
enum : u32 { SHOW_PARAM1 = 1, SHOW_PARAM2 = 2, SHOW_SCALE = 4, SHOW_CHANNEL = 8, SHOW_TRIGGER = 16 };

struct TYPE_ROWS {
    u32 rows;
    const char* param1;
    const char* param2;
};

// Maps a status type to the rows to show and the labels of the first two. Types under one case
// share rows. 0xF0 shows both data rows but no channel, scale or trigger, and the last group shows
// only the first row, labelled Trigger.
TYPE_ROWS RowsOf(u32 type)
{
    const u32 two = SHOW_PARAM1 | SHOW_PARAM2 | SHOW_SCALE | SHOW_CHANNEL | SHOW_TRIGGER;
    const u32 one = SHOW_PARAM1 | SHOW_SCALE | SHOW_CHANNEL | SHOW_TRIGGER;
    const u32 system = SHOW_PARAM1 | SHOW_SCALE | SHOW_TRIGGER;
    switch (type) {
    case 0x80:
    case 0x90: return {two, "Pitch", "Velocity"};
    case 0xA0: return {two, "Key", "Pressure"};
    case 0xB0: return {two, "Controller", "Value"};
    case 0xC0: return {one, "Program", nullptr};
    case 0xD0: return {one, "Pressure", nullptr};
    case 0xE0: return {one, "Bend", nullptr};
    case 0xF0: return {SHOW_PARAM1 | SHOW_PARAM2, "Trigger", "Data"};
    case 0xF2: return {system, "Position", nullptr};
    case 0xF3: return {system, "Song", nullptr};
    case 0xF5: return {system, "Bus", nullptr};
    case 0xF6:
    case 0xF8:
    case 0xFA:
    case 0xFB:
    case 0xFC:
    case 0xFE:
    case 0xFF: return {SHOW_PARAM1, "Trigger", nullptr};
    // A status the combo does not offer: nothing to edit until a type is chosen.
    default: return {0, nullptr, nullptr};
    }
}

// field, combo, index of the expression and its trigger kind.
struct EXPRESSION_ROW {
    u32 field, combo, index;
};
// index picks the same slot in Text, Code and the record's trigger array. These four entries drive
// the filling, recolouring and saving of every expression row.
const EXPRESSION_ROW Rows[4] = {
    {PARAM1_FIELD, PARAM1_COMBO, 0},
    {PARAM2_FIELD, PARAM2_COMBO, 1},
    {CHANNEL_FIELD, CHANNEL_COMBO, 2},
    {TRIGGER_FIELD, TRIGGER_COMBO, 3},
};

// index must be 0 to 3, which only Rows supplies.
cstring<256>* Text(CUSTOMMIDI* r, u32 index)
{
    cstring<256>* texts[4] = {&r->data1, &r->data2, &r->channel, &r->triggerScript};
    return texts[index];
}

CODE_BLOCK* Code(CUSTOMMIDI* r, u32 index)
{
    CODE_BLOCK* codes[4] = {&r->data1Code, &r->data2Code, &r->channelCode, &r->triggerCode};
    return codes[index];
}

// Gives the selected record only while it is still live for the owner this page last showed. Every
// handler returns 0 when this is null, so an edit never reaches a record the page no longer shows.
CUSTOMMIDI* Shown(CustomMIDIMappingInspector* page)
{
    CUSTOMMIDI* r = Mapping_Selection.customMidi;
    return r && Mapping_IsLiveCustomMidi(page->shownOwner, r) ? r : nullptr;
}

// The colour of an expression text compiled in the owner's scope.
u32 CompiledColor(OBJECT* owner, const char* text)
{
    // Without an owner or engine there is no scope to compile in, and the colour is 0.
    if (!owner || !owner->engine) return 0;
    CODE_BLOCK block;
    Parser_InitCode(&block);
    // A null text compiles as empty. The block lives only for this call and is freed once its
    // colour is taken.
    Parser_CompileExpression(&owner->engine->vm, &owner->scope, &block, text ? text : "", nullptr);
    u32 color = TavikPlugin_ExpressionTextColor(&block);
    Parser_FreeCode(&block);
    return color;
}

} // namespace

void CustomMIDIMappingInspector::OnCreate()
{
    // Rows stack in the order built here, which is their order on screen. w is the width of "any"
    // measured with FontMetrics(12), plus 32, and is passed to every field-and-combo row. The
    // flexible item at the end takes the spare height, and height is the stacked total.
    StackBuilder b = StackBuilder::vertical(this, 0, Window_MakeLayout(0, 0, 0, 0, LAYOUT_STRETCH));
    MAPPING_METRICS m = Mapping_Measure(Mapping_PageLabels);
    zvOskelBridge::FontMetrics metrics(12u);
    i32 w = i32(metrics.measure("any").width) + 32;
    MappingRow_LabelCombo(b, m, ROW_PROPERTY, PROPERTY_LABEL, "Property", PROPERTY_COMBO);
    MappingRow_LabelCombo(b, m, ROW_TARGET, TARGET_LABEL, "Target", TARGET_COMBO);
    MappingRow_LabelCombo(b, m, ROW_MESSAGE, MESSAGE_LABEL, "Message", MESSAGE_COMBO);
    MappingRow_Separator(b);
    MappingRow_FieldCombo(b, m, ROW_PARAM1, PARAM1_LABEL, "Param1", PARAM1_FIELD, PARAM1_COMBO, w);
    MappingRow_FieldCombo(b, m, ROW_PARAM2, PARAM2_LABEL, "Param2", PARAM2_FIELD, PARAM2_COMBO, w);
    MappingRow_Range(b, m, ROW_SCALE, SCALE_CHECK, "Scale", true, SCALE_MIN, SCALE_TO, SCALE_MAX);
    MappingRow_FieldCombo(b, m, ROW_CHANNEL, 0, "Channel", CHANNEL_FIELD, CHANNEL_COMBO, w);
    MappingRow_FieldCombo(b, m, ROW_TRIGGER, 0, "Trigger", TRIGGER_FIELD, TRIGGER_COMBO, w);
    b.custom(0).flexible(1);
    height = b.totalSize();
    // What the record holds.
    for (const EXPRESSION_ROW& r : Rows) TextField_SetMaxLength(Mapping_Find(this, r.field), 255);
    TextField_SetMaxLength(Mapping_Find(this, SCALE_MIN), 32);
    TextField_SetMaxLength(Mapping_Find(this, SCALE_MAX), 32);
}

void CustomMIDIMappingInspector::setRecord(CUSTOMMIDI* r)
{
    // Refusals are cleared first so a marked field does not stay marked for another record.
    Inspector_ClearRefusals();
    OBJECT* owner = r ? r->owner : nullptr;
    // Stored before anything else so that Shown checks later edits against this owner.
    shownOwner = owner;
    // rows needs both a record and an owner. Without an owner, the three combos are filled with no
    // owner and disabled, while a record still gets its expression texts.
    bool rows = r && owner;
    u32 type = r ? Mapping_MessageType(r->status) : 0;

    WINDOW* combo = Mapping_Find(this, TARGET_COMBO);
    Mapping_FillDefaultMidiTargetCombo(combo, rows ? owner : nullptr);
    if (rows) Mapping_SelectComboValue(combo, u64(i64(r->target)));
    combo = Mapping_Find(this, MESSAGE_COMBO);
    Combo_Clear(combo);
    if (rows) {
        Mapping_FillMidiStatusCombo(combo);
        // A type that Mapping_IsKnownType rejects selects ~0 instead of a type value.
        Mapping_SelectComboValue(combo, Mapping_IsKnownType(type) ? type : ~0ull);
    }
    combo = Mapping_Find(this, PROPERTY_COMBO);
    Mapping_FillRecordCombo(combo, rows ? owner : nullptr);
    if (rows) Mapping_SelectComboValue(combo, u64(uintptr_t(r)));
    for (u32 id : {u32(TARGET_LABEL), u32(TARGET_COMBO), u32(MESSAGE_LABEL), u32(MESSAGE_COMBO), u32(PROPERTY_LABEL),
                   u32(PROPERTY_COMBO)})
        Mapping_Enable(this, id, rows);

    // All rows are hidden first. A null record therefore leaves them all hidden, and a type change
    // hides the rows the new type does not use.
    for (u32 id : {u32(ROW_PARAM1), u32(ROW_PARAM2), u32(ROW_CHANNEL), u32(ROW_SCALE), u32(ROW_TRIGGER)})
        Mapping_Show(this, id, false);
    if (r) {
        // An unknown type goes to RowsOf as 0, which shows no rows.
        TYPE_ROWS t = RowsOf(Mapping_IsKnownType(type) ? type : 0);
        // Labels change only when the type names them; a hidden row keeps its old label.
        if (t.param1) Mapping_SetText(this, PARAM1_LABEL, t.param1);
        if (t.param2) Mapping_SetText(this, PARAM2_LABEL, t.param2);
        for (const EXPRESSION_ROW& row : Rows) {
            WINDOW* field = Mapping_Find(this, row.field);
            TextField_SetText(field, Text(r, row.index)->text);
            // The colour comes from the record's stored compiled code, not from recompiling the
            // text.
            TextField_SetTextColor(field, TavikPlugin_ExpressionTextColor(Code(r, row.index)));
            WINDOW* c = Mapping_Find(this, row.combo);
            Mapping_FillTriggerCombo(c, 1);
            Mapping_SetTriggerHint(c, r->trigger[row.index]);
            Mapping_SelectComboValue(c, u64(i64(r->trigger[row.index])));
        }
        // Bit 0x10 of flag is the scale check state; MSG_ITEM_CHECKED sets or clears the same bit.
        if (t.rows & SHOW_SCALE)
            MappingRow_ShowScale(this, SCALE_CHECK, 2, (r->flag & 0x10) != 0, r->scaleMin, r->scaleMax, type);
        Mapping_Show(this, ROW_PARAM1, t.rows & SHOW_PARAM1);
        Mapping_Show(this, ROW_PARAM2, t.rows & SHOW_PARAM2);
        Mapping_Show(this, ROW_SCALE, t.rows & SHOW_SCALE);
        Mapping_Show(this, ROW_CHANNEL, t.rows & SHOW_CHANNEL);
        Mapping_Show(this, ROW_TRIGGER, t.rows & SHOW_TRIGGER);
    }
    Window_Invalidate(this);
}

long CustomMIDIMappingInspector::OnMessage(int message, long a, long b, long c)
{
    switch (message) {
    case MSG_TEXT_CHANGED: return onTextChanged(u32(a), reinterpret_cast<const char*>(b));
    case MSG_ITEM_SELECTED: return onItemSelected(u32(a), reinterpret_cast<COMBOITEM*>(b));
    case MSG_ITEM_CHECKED: {
        // Other check boxes go on to the base class.
        if (u32(a) != SCALE_CHECK) break;
        CUSTOMMIDI* r = Shown(this);
        if (!r) return 0;
        Mapping_BeginEdit();
        // A nonzero c sets bit 0x10 and zero clears it; the other bits stay.
        Undo_RecordCustomMidiFlag(&EditRedoText, &EditUndoText, r, c ? r->flag | 0x10 : r->flag & ~0x10u);
        Mapping_Commit("MIDI AutoScale");
        return 1;
    }
    case MSG_CHANGE_BEGIN: return 1;
    case MSG_CHANGE_END: return onChangeEnd(u32(a), reinterpret_cast<const char*>(b));
    // Escape shows the stored texts again.
    case MSG_CHANGE_CANCEL: setRecord(Shown(this)); return 1;
    }
    return CUSTOMWINDOW::OnMessage(message, a, b, c);
}

int CustomMIDIMappingInspector::onItemSelected(u32 id, COMBOITEM* item)
{
    CUSTOMMIDI* r = Shown(this);
    if (!r || !item) return 0;
    i64 value = i64(ComboItem_GetData(item));
    switch (id) {
    case TARGET_COMBO:
        Mapping_BeginEdit();
        Undo_RecordCustomMidiTarget(&EditRedoText, &EditUndoText, r, i32(value));
        Mapping_Commit("MIDI Target");
        return 1;
    case PROPERTY_COMBO: return Mapping_SelectProperty(shownOwner, item);
    case MESSAGE_COMBO:
        Mapping_BeginEdit();
        // Only the low 16 bits of the item's data are recorded.
        Undo_RecordCustomMidiMessage(&EditRedoText, &EditUndoText, r, u32(value) & 0xFFFF);
        Mapping_Commit("MIDI Message");
        return 1;
    }
    // A trigger combo changes one kind, but all four are recorded together: choosing 5 in the
    // channel combo (index 2) records {t0, t1, 5, t3}.
    for (const EXPRESSION_ROW& row : Rows) {
        if (row.combo != id) continue;
        i32 triggers[4];
        std::copy(r->trigger, r->trigger + 4, triggers);
        triggers[row.index] = i32(value);
        Mapping_BeginEdit();
        Undo_RecordCustomMidiTrigger(&EditRedoText, &EditUndoText, r, triggers);
        Mapping_Commit("MIDI Trigger");
        return 1;
    }
    return 0;
}

int CustomMIDIMappingInspector::onTextChanged(u32 id, const char* text)
{
    CUSTOMMIDI* r = Shown(this);
    if (!r) return 0;
    for (const EXPRESSION_ROW& row : Rows)
        if (row.field == id) TextField_SetTextColor(Mapping_Find(this, id), CompiledColor(r->owner, text));
    return 1;
}

int CustomMIDIMappingInspector::onChangeEnd(u32 id, const char* text)
{
    CUSTOMMIDI* r = Shown(this);
    if (!r) return 0;
    if (id == SCALE_MIN || id == SCALE_MAX) {
        i32 v;
        // On a bad number, setRecord restores the stored text before the field is marked.
        // setRecord clears refusals, so running it after Mapping_Refuse would drop the mark.
        if (!Mapping_ScaleValue(text, Mapping_MessageType(r->status), &v)) {
            setRecord(r);
            Mapping_Refuse(Mapping_Find(this, id), "Not a number");
            return 1;
        }
        Mapping_BeginEdit();
        // The other end of the range keeps its stored value.
        if (id == SCALE_MIN)
            Undo_RecordCustomMidiScale(&EditRedoText, &EditUndoText, r, v, r->scaleMax);
        else
            Undo_RecordCustomMidiScale(&EditRedoText, &EditUndoText, r, r->scaleMin, v);
        Mapping_Commit("MIDI Scale");
        return 1;
    }
    for (const EXPRESSION_ROW& row : Rows) {
        if (row.field != id) continue;
        // All four texts are recorded in one step, with only the edited one replaced; a null text
        // is recorded as empty.
        const char* texts[4] = {r->data1.text, r->data2.text, r->channel.text, r->triggerScript.text};
        texts[row.index] = text ? text : "";
        Mapping_BeginEdit();
        Undo_RecordCustomMidiParams(&EditRedoText, &EditUndoText, r, texts[0], texts[1], texts[2], texts[3]);
        Mapping_Commit("MIDI Param");
        return 1;
    }
    return 0;
}
