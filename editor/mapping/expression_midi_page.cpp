// The expression page of the MIDI panel: how one expression's elements are
// sent as MIDI (port, message type, channels and values, trigger, scale,
// System Exclusive bytes).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "controls/checkbox.h"
#include "controls/combo.h"
#include "controls/text_field.h"
#include "editor/editor_document.h"
#include "editor/inspector/inspector.h"
#include "editor/mapping/edit_pairs.h"
#include "editor/mapping/mapping_rows.h"
#include "link/midi_tables.h"
#include "runtime/engine.h"
#include "runtime/variable.h"
#include "script/compile.h"
#include "script/vm.h"

namespace {

// Child window ids. Each ROW_ id is followed by the ids of that row's own controls, and the gaps
// between groups are unused. The order of layout comes from OnCreate, not from these values.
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
    ROW_VALUE = 13,
    VALUE_LABEL,
    VALUE_FIRST,
    VALUE_TO,
    VALUE_LAST,
    ROW_TRIGGER = 18,
    TRIGGER_LABEL,
    TRIGGER_FIELD,
    TRIGGER_COMBO,
    ROW_SCALE = 22,
    SCALE_CHECK,
    SCALE_MIN,
    SCALE_TO,
    SCALE_MAX,
    ROW_CHANNEL = 27,
    CHANNEL_LABEL,
    CHANNEL_FIRST,
    CHANNEL_TO,
    CHANNEL_LAST,
    ROW_DATA = 32,
    DATA_LABEL,
    DATA_FIELD,
};

// Bits that say which optional rows a message type shows.
enum : u32 { SHOW_VALUE = 1, SHOW_TRIGGER = 2, SHOW_SCALE = 4, SHOW_CHANNEL = 8, SHOW_DATA = 16 };

// rows is a mask of SHOW_ bits. valueLabel is null for types that show no value row.
struct TYPE_ROWS {
    u32 rows;
    const char* valueLabel;
    const char* triggerLabel;
};

// Maps a status type to its rows and labels. Note Off falls through to Note On. The program,
// pressure and bend types show no value row. 0xF0 shows the trigger and the data bytes.
TYPE_ROWS RowsOf(u32 type)
{
    const u32 channel = SHOW_VALUE | SHOW_TRIGGER | SHOW_SCALE | SHOW_CHANNEL;
    const u32 single = SHOW_TRIGGER | SHOW_SCALE | SHOW_CHANNEL;
    switch (type) {
    case 0x80:
    case 0x90: return {channel, "Pitch", "Velocity"};
    case 0xA0: return {channel, "Key", "Pressure"};
    case 0xB0: return {channel, "Controller", "Value"};
    case 0xC0: return {single, nullptr, "Program"};
    case 0xD0: return {single, nullptr, "Pressure"};
    case 0xE0: return {single, nullptr, "Bend"};
    case 0xF0: return {SHOW_TRIGGER | SHOW_DATA, nullptr, "Trigger"};
    case 0xF2: return {SHOW_TRIGGER | SHOW_SCALE, nullptr, "Position"};
    case 0xF3: return {SHOW_TRIGGER | SHOW_SCALE, nullptr, "Song"};
    case 0xF5: return {SHOW_TRIGGER | SHOW_SCALE, nullptr, "Bus"};
    // The other system types and any status the combo does not offer: the trigger alone.
    default: return {SHOW_TRIGGER, nullptr, "Trigger"};
    }
}

// Returns the selected variable only when Mapping_IsLiveVariable accepts it for the owner this
// page last showed, otherwise null. Every handler starts here, so a record that is no longer
// accepted is never edited.
VARIABLE* Shown(ExpressionMIDIMappingInspector* page)
{
    VARIABLE* v = Mapping_Selection.variable;
    return v && Mapping_IsLiveVariable(page->shownOwner, v) ? v : nullptr;
}

// The symbol capacity clamped to 1..256; for example, 0 gives 1 and 300 gives 256.
i32 ElementCount(const VARIABLE* v) { return std::clamp(i32(v->symbol.capacity), 1, 256); }

// Rounds up for positive b; for example, CeilDiv(10, 3) is 4.
i32 CeilDiv(i32 a, i32 b) { return (a + b - 1) / b; }

// "{" + text + "}" compiled in the owner's scope into block; 1 when it holds code.
int CompileList(OBJECT* owner, const char* text, CODE_BLOCK* block)
{
    // Without an owner or engine there is no scope to compile in.
    if (!owner || !owner->engine) return 0;
    std::string list = std::string("{") + (text ? text : "") + "}";
    // Returns 1 only when compiling succeeds and the block ends up compiled.
    return Parser_CompileExpression(&owner->engine->vm, &owner->scope, block, list.c_str(), nullptr) &&
           block->state == CODE_COMPILED;
}

// The bytes of a braced list compiled in the owner's scope. 0 with the reason
// when it does not compile or holds what is no byte.
int ListBytes(OBJECT* owner, const char* text, std::vector<u16>* bytes, const char** reason)
{
    *reason = "The list does not compile";
    // The block is freed below on every path, including failures.
    CODE_BLOCK block;
    Parser_InitCode(&block);
    // When the owner is null, CompileList fails, so the engine is never reached.
    int ok = CompileList(owner, text, &block);
    if (ok) {
        u32 n = 0;
        SCRIPT_VALUE* values = Parser_Run(&owner->engine->vm, &block, &n, nullptr, nullptr, 0);
        // A null result counts as no values, which gives an empty byte list and success.
        if (!values) n = 0;
        if (n > 254) {
            *reason = "System Exclusive data holds at most 254 bytes";
            ok = 0;
        }
        for (u32 i = 0; ok && i < n; i++) {
            float f = Parser_ToFloat(&values[i]);
            if ((values[i].type != VALUE_INT && values[i].type != VALUE_FLOAT) || std::isnan(f)) {
                *reason = "System Exclusive data holds numbers only";
                ok = 0;
                break;
            }
            // Each byte is clamped to 0..127 and then rounded; for example, 3.6 becomes 4, -5
            // becomes 0 and 200 becomes 127.
            bytes->push_back(u16(std::clamp(f, 0.0f, 127.0f) + 0.5f));
        }
    }
    Parser_FreeCode(&block);
    return ok;
}

void Fail(WINDOW* field, const char* reason) { Mapping_Refuse(field, reason); }

} // namespace

void ExpressionMIDIMappingInspector::OnCreate()
{
    // Rows appear in the order of these calls, so Property comes above Target even though its id
    // is higher.
    StackBuilder b = StackBuilder::vertical(this, 0, Window_MakeLayout(0, 0, 0, 0, LAYOUT_STRETCH));
    MAPPING_METRICS m = Mapping_Measure(Mapping_PageLabels);
    MappingRow_LabelCombo(b, m, ROW_PROPERTY, PROPERTY_LABEL, "Property", PROPERTY_COMBO);
    MappingRow_LabelCombo(b, m, ROW_TARGET, TARGET_LABEL, "Target", TARGET_COMBO);
    MappingRow_LabelCombo(b, m, ROW_MESSAGE, MESSAGE_LABEL, "Message", MESSAGE_COMBO);
    MappingRow_Separator(b);
    MappingRow_Range(b, m, ROW_VALUE, VALUE_LABEL, "Value", false, VALUE_FIRST, VALUE_TO, VALUE_LAST);
    MappingRow_FieldCombo(b, m, ROW_TRIGGER, TRIGGER_LABEL, "Trigger", TRIGGER_FIELD, TRIGGER_COMBO, 48);
    MappingRow_Range(b, m, ROW_SCALE, SCALE_CHECK, "Scale", true, SCALE_MIN, SCALE_TO, SCALE_MAX);
    MappingRow_Range(b, m, ROW_CHANNEL, CHANNEL_LABEL, "Channel", false, CHANNEL_FIRST, CHANNEL_TO, CHANNEL_LAST);
    b.horizontalStack(ROW_DATA, [&](StackBuilder& r) {
        r.staticText(DATA_LABEL, "Data").fixed(m.label);
        r.textField(DATA_FIELD).flexible(1);
    });
    b.fixed(m.row());
    // A flexible empty child takes up the rest of the height below the rows.
    b.custom(0).flexible(1);
    height = b.totalSize();
    // Number fields take up to 32 characters, and the data list takes up to 4096.
    for (u32 id : {u32(VALUE_FIRST), u32(VALUE_LAST), u32(SCALE_MIN), u32(SCALE_MAX), u32(CHANNEL_FIRST),
                   u32(CHANNEL_LAST), u32(TRIGGER_FIELD)})
        TextField_SetMaxLength(Mapping_Find(this, id), 32);
    TextField_SetMaxLength(Mapping_Find(this, DATA_FIELD), 4096);
}

void ExpressionMIDIMappingInspector::setVariable(VARIABLE* e)
{
    // Refusals from the previous record are cleared before this one is shown.
    Inspector_ClearRefusals();
    OBJECT* owner = e ? e->owner : nullptr;
    // Shown() compares against this owner, so it must be set before any handler runs.
    shownOwner = owner;
    bool rows = e && owner;
    const MIDI_ROUTE* midi = e ? &e->midi : nullptr;
    u32 type = midi ? Mapping_MessageType(midi->firstStatus) : 0;

    WINDOW* combo = Mapping_Find(this, PROPERTY_COMBO);
    Mapping_FillRecordCombo(combo, rows ? owner : nullptr);
    // The property combo's items are keyed by the record's pointer.
    if (rows) Mapping_SelectComboValue(combo, u64(uintptr_t(e)));
    combo = Mapping_Find(this, TARGET_COMBO);
    Mapping_FillDefaultMidiTargetCombo(combo, rows ? owner : nullptr);
    if (rows) Mapping_SelectComboValue(combo, u64(i64(midi->target)));
    combo = Mapping_Find(this, MESSAGE_COMBO);
    Combo_Clear(combo);
    if (rows) {
        Mapping_FillMidiStatusCombo(combo);
        // A status outside the offered types selects nothing.
        Mapping_SelectComboValue(combo, Mapping_IsKnownType(type) ? type : ~0ull);
    }
    for (u32 id : {u32(PROPERTY_LABEL), u32(PROPERTY_COMBO), u32(TARGET_LABEL), u32(TARGET_COMBO), u32(MESSAGE_LABEL),
                   u32(MESSAGE_COMBO)})
        Mapping_Enable(this, id, rows);

    // Every optional row is hidden first, so a null record leaves them all hidden.
    for (u32 id : {u32(ROW_VALUE), u32(ROW_TRIGGER), u32(ROW_SCALE), u32(ROW_CHANNEL), u32(ROW_DATA)})
        Mapping_Show(this, id, false);
    if (e) {
        // An unknown type falls to RowsOf's default, which shows the trigger row alone.
        TYPE_ROWS r = RowsOf(Mapping_IsKnownType(type) ? type : 0);
        if (r.rows & SHOW_VALUE) {
            Mapping_SetText(this, VALUE_LABEL, r.valueLabel);
            Mapping_SetInt(this, VALUE_FIRST, midi->firstNumber);
            Mapping_SetInt(this, VALUE_LAST, midi->lastNumber);
        }
        // The trigger row is always there.
        Mapping_SetText(this, TRIGGER_LABEL, r.triggerLabel);
        i32 n = ElementCount(e);
        // The field shows the element range read-only; for example, capacity 4 shows "name[0..3]"
        // and capacity 1 shows "name[0]".
        std::string range = std::string(e->name.text) + (n >= 2 ? "[0.." + std::to_string(n - 1) + "]" : "[0]");
        Mapping_SetText(this, TRIGGER_FIELD, range.c_str());
        Mapping_Enable(this, TRIGGER_FIELD, false);
        combo = Mapping_Find(this, TRIGGER_COMBO);
        Mapping_FillTriggerCombo(combo, 0);
        Mapping_SelectComboValue(combo, u64(i64(midi->trigger)));
        Mapping_SetTriggerHint(combo, midi->trigger);
        if (r.rows & SHOW_SCALE)
            MappingRow_ShowScale(this, SCALE_CHECK, (e->flags & VARIABLE_BUILTIN) ? 0 : 2,
                                 (e->flags & VARIABLE_MIDI_SCALE) != 0, midi->scaleMin, midi->scaleMax, type);
        if (r.rows & SHOW_CHANNEL) {
            // Channels are shown one-based from the status's low nibble; for example, 0x93 shows
            // channel 4.
            Mapping_SetInt(this, CHANNEL_FIRST, (midi->firstStatus & 15) + 1);
            Mapping_SetInt(this, CHANNEL_LAST, (midi->lastStatus & 15) + 1);
        }
        if (r.rows & SHOW_DATA) {
            std::string data;
            // The extra bytes are listed comma-separated, and the text color is set to the same
            // one onTextChanged uses for a list that compiles.
            for (i32 i = 0; i < midi->extraCount && i < 254; i++)
                data += (i ? ", " : "") + std::to_string(midi->extra[i]);
            Mapping_SetText(this, DATA_FIELD, data.c_str());
            TextField_SetTextColor(Mapping_Find(this, DATA_FIELD), 0x000080);
        }
        Mapping_Show(this, ROW_VALUE, r.rows & SHOW_VALUE);
        Mapping_Show(this, ROW_TRIGGER, true);
        Mapping_Show(this, ROW_SCALE, r.rows & SHOW_SCALE);
        Mapping_Show(this, ROW_CHANNEL, r.rows & SHOW_CHANNEL);
        Mapping_Show(this, ROW_DATA, r.rows & SHOW_DATA);
    }
    Window_Invalidate(this);
}

long ExpressionMIDIMappingInspector::OnMessage(int message, long a, long b, long c)
{
    switch (message) {
    case MSG_TEXT_CHANGED: return onTextChanged(u32(a), reinterpret_cast<const char*>(b));
    case MSG_ITEM_SELECTED: return onItemSelected(u32(a), reinterpret_cast<COMBOITEM*>(b));
    case MSG_ITEM_CHECKED: {
        if (u32(a) != SCALE_CHECK) break;
        VARIABLE* e = Shown(this);
        if (!e) return 0;
        // The scale check toggles one bit of the whole flags word. The send builder then records
        // it, and its undo also restores the OSC address.
        u32 flags = c ? e->flags | VARIABLE_MIDI_SCALE : e->flags & ~u32(VARIABLE_MIDI_SCALE);
        // Each edit takes three steps: begin, one builder writing into the shared redo and undo
        // texts, then commit under a label.
        Mapping_BeginEdit();
        Undo_RecordVariableSend(&EditRedoText, &EditUndoText, e, flags);
        Mapping_Commit("MIDI AutoScale");
        return 1;
    }
    case MSG_CHANGE_END: return onChangeEnd(u32(a), reinterpret_cast<const char*>(b));
    // A cancelled edit reloads every field from the record, or clears the page if the record is
    // gone.
    case MSG_CHANGE_CANCEL: setVariable(Shown(this)); return 1;
    case MSG_LBUTTONDOWN:
    // A click on the page itself moves focus away from any field being edited.
    case MSG_LBUTTONDBLCLK: Window_SetFocus(this, 0); return 1;
    }
    return CUSTOMWINDOW::OnMessage(message, a, b, c);
}

int ExpressionMIDIMappingInspector::onItemSelected(u32 id, COMBOITEM* item)
{
    VARIABLE* e = Shown(this);
    if (!e || !item) return 0;
    const MIDI_ROUTE* m = &e->midi;
    i64 value = i64(ComboItem_GetData(item));
    switch (id) {
    case TARGET_COMBO:
        Mapping_BeginEdit();
        Undo_RecordVariableMidiTarget(&EditRedoText, &EditUndoText, e, i32(value));
        Mapping_Commit("MIDI Target");
        return 1;
    // Choosing another property is handed to Mapping_SelectProperty with this page's owner.
    case PROPERTY_COMBO: return Mapping_SelectProperty(shownOwner, item);
    case MESSAGE_COMBO: {
        u32 t = u32(value);
        // The channel fields hold this expression's channels only for a channel message.
        i32 c1 = 1, c2 = 1;
        // System types have no channel, so switching from one starts on channel 1.
        if (Mapping_MessageType(m->firstStatus) < 0xF0) {
            Mapping_FieldInt(nullptr, TextField_GetText(Mapping_Find(this, CHANNEL_FIRST)), 1, 16,
                             (m->firstStatus & 15) + 1, &c1, false);
            Mapping_FieldInt(nullptr, TextField_GetText(Mapping_Find(this, CHANNEL_LAST)), 1, 16,
                             (m->lastStatus & 15) + 1, &c2, false);
        }
        // A channel type takes its high nibble plus the channel minus one; for example, 0x90 on
        // channel 3 gives 0x92. System types use the type as both statuses.
        u32 first = t < 0xF0 ? (t & 0xF0) + u32(c1) - 1 : t;
        u32 last = t < 0xF0 ? (t & 0xF0) + u32(c2) - 1 : t;
        const u16 values[2] = {m->firstNumber, m->lastNumber};
        Mapping_BeginEdit();
        // Only the two range values are passed, so the extra count becomes 0 and any System
        // Exclusive bytes are dropped.
        Undo_RecordVariableMidiMessage(&EditRedoText, &EditUndoText, e, first, last, values, 2);
        Mapping_Commit("MIDI Message");
        return 1;
    }
    case TRIGGER_COMBO:
        // The hint is updated before the edit is recorded.
        Mapping_SetTriggerHint(Mapping_Find(this, TRIGGER_COMBO), i32(value));
        Mapping_BeginEdit();
        Undo_RecordVariableMidiTrigger(&EditRedoText, &EditUndoText, e, i32(value));
        Mapping_Commit("MIDI Trigger");
        return 1;
    }
    return 0;
}

int ExpressionMIDIMappingInspector::onTextChanged(u32 id, const char* text)
{
    // Only the data field is checked as the user types: it is recolored by whether the list
    // compiles, and no edit is recorded.
    if (id != DATA_FIELD) return 0;
    VARIABLE* e = Shown(this);
    CODE_BLOCK block;
    Parser_InitCode(&block);
    bool ok = e && CompileList(e->owner, text, &block);
    Parser_FreeCode(&block);
    TextField_SetTextColor(Mapping_Find(this, DATA_FIELD), ok ? 0x000080 : 0x800000);
    return 1;
}

int ExpressionMIDIMappingInspector::onChangeEnd(u32 id, const char* text)
{
    VARIABLE* e = Shown(this);
    if (!e) return 0;
    const MIDI_ROUTE* m = &e->midi;
    u32 F = m->firstStatus, S = m->lastStatus;
    bool channelType = Mapping_MessageType(F) < 0xF0;
    i32 n = ElementCount(e);
    WINDOW* field = Mapping_Find(this, id);
    char reason[96];
    // A refusal first reloads the fields from the record and then shows the reason at the field.
    // It returns 1, so the message counts as handled.
    auto refuse = [&](const char* why) {
        setVariable(e);
        Fail(field, why);
        return 1;
    };
    // Writes two values only, so the extra count becomes 0.
    auto writeMessage = [&](u32 first, u32 last, i32 d0, i32 d1, const char* label) {
        const u16 values[2] = {u16(d0), u16(d1)};
        Mapping_BeginEdit();
        Undo_RecordVariableMidiMessage(&EditRedoText, &EditUndoText, e, first, last, values, 2);
        Mapping_Commit(label);
        return 1;
    };
    switch (id) {
    case VALUE_FIRST: {
        i32 d0;
        if (!Mapping_ParseInt(text, &d0)) return refuse("Not a number");
        d0 = std::clamp(d0, 0, 127);
        // Elements spread over the channel span, and the value range grows to hold them. For
        // example, 8 elements on 2 channels starting at 60 end at 63. Starting at 125 on one
        // channel, they would end at 132, which is refused.
        i32 channels = std::abs(i32(S & 15) - i32(F & 15)) + 1;
        i32 d1 = d0 + CeilDiv(n, channels) - 1;
        if (d1 > 127) {
            std::snprintf(reason, sizeof reason, "values %d to %d: at most 127", d0, d1);
            return refuse(reason);
        }
        // The last status keeps its own channel under the first status's type nibble.
        u32 last = channelType ? ((S & 15) | (F & 0xF0)) : S;
        return writeMessage(channelType ? F & 0xFF : F, last, d0, d1, "MIDI Mapping");
    }
    case VALUE_LAST:
    case CHANNEL_LAST: {
        i32 d1, c2;
        // Both last fields are read so they are checked together; the field being edited takes the
        // new text.
        const char* lastText = TextField_GetText(Mapping_Find(this, VALUE_LAST));
        const char* channelText = TextField_GetText(Mapping_Find(this, CHANNEL_LAST));
        if (id == VALUE_LAST) lastText = text;
        if (id == CHANNEL_LAST) channelText = text;
        if (!Mapping_FieldInt(nullptr, lastText, 0, 127, m->lastNumber, &d1, id == VALUE_LAST) ||
            !Mapping_FieldInt(nullptr, channelText, 1, 16, i32(S & 15) + 1, &c2, id == CHANNEL_LAST))
            return refuse("Not a number");
        // The new last channel goes onto the first status's type nibble.
        u32 last = channelType ? (F & 0xF0) + u32(c2) - 1 : S;
        return writeMessage(channelType ? F & 0xFF : F, last, m->firstNumber, d1, "MIDI Mapping");
    }
    case SCALE_MIN:
    case SCALE_MAX: {
        i32 v;
        // Mapping_ScaleValue parses the text according to the message type; the other bound keeps
        // its current value.
        if (!Mapping_ScaleValue(text, Mapping_MessageType(F), &v)) return refuse("Not a number");
        Mapping_BeginEdit();
        if (id == SCALE_MIN)
            Undo_RecordVariableMidiScale(&EditRedoText, &EditUndoText, e, v, m->scaleMax);
        else
            Undo_RecordVariableMidiScale(&EditRedoText, &EditUndoText, e, m->scaleMin, v);
        Mapping_Commit("MIDI Scale");
        return 1;
    }
    case CHANNEL_FIRST: {
        i32 c1;
        if (!Mapping_ParseInt(text, &c1)) return refuse("Not a number");
        c1 = std::clamp(c1, 1, 16);
        // The mirror of VALUE_FIRST: the channel range grows to fit the elements. For example, 8
        // elements over values 60..63 (span 4) need 2 channels, so 3 becomes 3 to 4.
        i32 span = std::abs(i32(m->lastNumber) - i32(m->firstNumber)) + 1;
        i32 c2 = c1 + CeilDiv(n, span) - 1;
        if (c2 > 16) {
            std::snprintf(reason, sizeof reason, "channels %d to %d: at most 16", c1, c2);
            return refuse(reason);
        }
        // System types keep their statuses and are rewritten with the current two values.
        if (!channelType) return writeMessage(F, S, m->firstNumber, m->lastNumber, "MIDI Mapping");
        return writeMessage((F & 0xF0) + u32(c1) - 1, (F & 0xF0) + u32(c2) - 1, m->firstNumber, m->lastNumber,
                            "MIDI Mapping");
    }
    case DATA_FIELD: {
        std::vector<u16> bytes;
        const char* why = nullptr;
        // Unlike refuse, this failure keeps the typed text and only recolors it and shows the
        // reason.
        if (!ListBytes(e->owner, text, &bytes, &why)) {
            TextField_SetTextColor(field, 0x800000);
            Fail(field, why);
            return 1;
        }
        // The range values come first and the bytes follow as extras. At most 254 bytes gives at
        // most 256 values, which passes the builder's count check.
        std::vector<u16> values = {m->firstNumber, m->lastNumber};
        values.insert(values.end(), bytes.begin(), bytes.end());
        Mapping_BeginEdit();
        Undo_RecordVariableMidiMessage(&EditRedoText, &EditUndoText, e, F, S, values.data(), i32(values.size()));
        Mapping_Commit("MIDI Message");
        return 1;
    }
    }
    // Any other field's end of change is left unhandled.
    return 0;
}
