/*
 * Builds redo and undo texts for single-field edits of three kinds of mapping record: variables,
 * scripts and custom MIDI records. Every public builder passes a lambda to Undo_RecordPair. That
 * function first checks that the owner can be named. It then builds a copy of the live record in
 * per-type static storage and applies the lambda to the copy alone. The copy goes into the redo
 * text and the unchanged live record into the undo text, each wrapped by Undo_WriteRecord in the
 * owner's window path and its closing tags. If the undo write fails, the redo text is cut back, so
 * the two texts stay paired.
 */
#include "editor/mapping/edit_pairs.h"

#include <cstring>

#include "editor/editor_document.h"
#include "foundation/error.h"
#include "runtime/engine.h"
#include "runtime/object_xml.h"
#include "windows/window_xml.h"

// ---- The owner's path --------------------------------------------------------------------

// A bare tag for an owner that cannot be named would edit the root object's
// record of the same name, so those owners write nothing.
int Undo_WriteOwnerPath(string* out, OBJECT* owner)
{
    // Paths are written relative to the root design window, so without one no owner can be named.
    WINDOW* top = Editor_Document.rootDesign;
    if (!owner || !Window_IsWindow(top)) {
        Sys_SetLastError("The record has no owner to name in an edit");
        return -1;
    }
    ENGINE* engine = Object_FindEngine(top);
    // The engine's root object writes no path lines and returns 0, so its record is written bare.
    if (engine && owner == engine->rootObject) return 0;
    if (!Window_IsWindow(owner)) {
        Sys_SetLastError("The record's owner no longer exists");
        return -1;
    }
    // The last error is cleared first so the check below can tell whether the path writer gave its
    // own reason; only when it left none is the generic reason set.
    Sys_SetLastError(nullptr);
    // The depth is the number of path levels opened; Undo_WriteRecord closes exactly that many
    // after the record.
    int depth = Window_XmlWritePath(owner, out, top);
    if (depth <= 0) {
        if (!Sys_GetLastError() || !*Sys_GetLastError()) Sys_SetLastError("The record's owner cannot be named");
        return -1;
    }
    return depth;
}

// Writes the path, then the record's XML under the mask, then the closing tags. If the path fails,
// the text is cut back to its length on entry, so no partial path is left behind.
template <class T, class Writer>
static int Undo_WriteRecord(string* out, T* record, u32 mask, Writer write)
{
    // A null text or record writes nothing and returns 0 before any owner check.
    if (!out || !record) return 0;
    u32 start = out->length;
    int depth = Undo_WriteOwnerPath(out, record->owner);
    if (depth < 0) {
        out->SetLength(i32(start));
        return 0;
    }
    write(record, out, mask);
    // A depth of 0 (the root object) closes no tags.
    Window_XmlWriteCloseTags(out, depth);
    return 1;
}

// This wrapper and the two below bind each record type's XML writer to the shared template.
int Undo_WriteVariable(string* out, VARIABLE* record, u32 mask)
{
    return Undo_WriteRecord(out, record, mask, Variable_WriteXml);
}

int Undo_WriteScript(string* out, SCRIPT* record, u32 mask)
{
    return Undo_WriteRecord(out, record, mask, Script_WriteXml);
}

int Undo_WriteCustomMidi(string* out, CUSTOMMIDI* record, u32 mask)
{
    return Undo_WriteRecord(out, record, mask, CustomMidi_WriteXml);
}

// ---- Whole copies ------------------------------------------------------------------------
// The runtime's copies carry only some fields; an edit writes every attribute
// of its mask, so the copy takes everything a writer reads from the record.

static void Mapping_CopyRoute(MIDI_ROUTE* to, const MIDI_ROUTE* from)
{
    to->target = from->target;
    to->targetResolved = from->targetResolved;
    to->scaleMin = from->scaleMin;
    to->scaleMax = from->scaleMax;
    to->firstStatus = from->firstStatus;
    to->lastStatus = from->lastStatus;
    to->firstNumber = from->firstNumber;
    to->lastNumber = from->lastNumber;
    // The destination's extra array is resized first, and the copy then uses the count the setter
    // actually left on the destination. If the setter returns null, no extra values are copied.
    u16* extra = MidiRoute_SetExtraCount(to, from->extraCount);
    if (extra) std::memcpy(extra, from->extra, size_t(to->extraCount) * sizeof(u16));
    to->trigger = from->trigger;
}

static void Mapping_CopyRecord(VARIABLE* copy, const VARIABLE* live)
{
    // The storage holds raw bytes, so the copy-construct call has to come first. The lines after
    // it fill the fields that a writer reads but the runtime copy does not carry.
    Variable_CopyConstruct(copy, live);
    // Only the SYMBOL_FUNCTION bit is taken from the live flags; the other flag bits stay as the
    // copy-construct left them.
    copy->symbol.flags |= live->symbol.flags & SYMBOL_FUNCTION;
    copy->oscTarget = live->oscTarget;
    copy->oscTargetResolved = live->oscTargetResolved;
    copy->oscTrigger = live->oscTrigger;
    copy->oscAddress.AssignString(&live->oscAddress);
    copy->oscScaleMin = live->oscScaleMin;
    copy->oscScaleMax = live->oscScaleMax;
    Mapping_CopyRoute(&copy->midi, &live->midi);
    copy->kbMouseTarget = live->kbMouseTarget;
    copy->kbMouseTrigger = live->kbMouseTrigger;
    // The keyboard and mouse arrays are fixed size, so they are copied whole by byte size.
    std::memcpy(copy->kbMouseMessage, live->kbMouseMessage, sizeof copy->kbMouseMessage);
    std::memcpy(copy->kbMouseScale, live->kbMouseScale, sizeof copy->kbMouseScale);
}

static void Mapping_CopyRecord(SCRIPT* copy, const SCRIPT* live)
{
    Script_CopyConstruct(copy, live);
    copy->clock = live->clock;
    copy->clockDiv = live->clockDiv;
    Mapping_CopyRoute(&copy->midi, &live->midi);
}

static void Mapping_CopyRecord(CUSTOMMIDI* copy, const CUSTOMMIDI* live)
{
    CustomMidi_CopyConstruct(copy, live);
    // The trigger array is copied whole by its byte size.
    std::memcpy(copy->trigger, live->trigger, sizeof copy->trigger);
    copy->scaleMin = live->scaleMin;
    copy->scaleMax = live->scaleMax;
}

// The copy holds the live record's owner pointer. Clearing it before the destructor means the
// destructor finds no owner on the copy.
static void Mapping_DestroyCopy(VARIABLE* copy)
{
    copy->owner = nullptr;
    copy->~VARIABLE();
}

static void Mapping_DestroyCopy(SCRIPT* copy)
{
    copy->owner = nullptr;
    copy->~SCRIPT();
}

static void Mapping_DestroyCopy(CUSTOMMIDI* copy)
{
    copy->owner = nullptr;
    copy->~CUSTOMMIDI();
}

// These overloads let Undo_RecordPair pick the writer from the record type.
static int Mapping_WriteInPath(string* out, VARIABLE* r, u32 mask) { return Undo_WriteVariable(out, r, mask); }
static int Mapping_WriteInPath(string* out, SCRIPT* r, u32 mask) { return Undo_WriteScript(out, r, mask); }
static int Mapping_WriteInPath(string* out, CUSTOMMIDI* r, u32 mask) { return Undo_WriteCustomMidi(out, r, mask); }

// Room for the copy of one record of each kind: builders run on the main
// thread, one at a time, and a copy lives only inside its builder.
template <class T>
struct RECORD_STORAGE {
    // Bytes aligned for T that are never constructed on their own; Mapping_CopyRecord builds the
    // copy into them.
    alignas(T) unsigned char bytes[sizeof(T)];
};
template <class T>
static T* Mapping_CopyStorage()
{
    // The storage is allocated once per type on the first call and is never freed. Every call for
    // the same T returns the same bytes, which is why builders must not nest.
    static RECORD_STORAGE<T>* storage = new RECORD_STORAGE<T>;
    return reinterpret_cast<T*>(storage->bytes);
}

// The shared step: copy, change, write the copy (redo) and the live record
// (undo), each inside the owner's path, which both share. Both texts receive
// their piece, or neither does.
template <class T, class Change>
static void Undo_RecordPair(string* redo, string* undo, T* live, u32 redoMask, u32 undoMask, Change change)
{
    // A null text or record writes nothing and sets no error.
    if (!redo || !undo || !live) return;
    // A change may reach the owner (a script's hook), so an owner that cannot
    // be named ends the edit before the copy is made.
    dstring path;
    // The path goes into a scratch string here only to test the owner. If it fails, the edit ends
    // with the last error set, before any copy exists for the lambda to act on.
    if (Undo_WriteOwnerPath(&path, live->owner) < 0) return;
    // The redo length is saved so the redo piece can be removed if the undo piece fails.
    u32 redoStart = redo->length;
    T* copy = Mapping_CopyStorage<T>();
    Mapping_CopyRecord(copy, live);
    // The change touches only the copy; the live record stays as it is and is written as the undo.
    change(copy);
    int written = Mapping_WriteInPath(redo, copy, redoMask);
    // The copy is destroyed whether or not the write succeeded, before any return.
    Mapping_DestroyCopy(copy);
    if (!written) return;
    // A failed undo write cuts the redo text back to its saved length, so the pair is written
    // whole or not at all.
    if (!Mapping_WriteInPath(undo, live, undoMask)) redo->SetLength(i32(redoStart));
}

template <class T, class Change>
static void Undo_RecordPair(string* redo, string* undo, T* live, u32 mask, Change change)
{
    // The common case: the redo and undo texts use the same attribute mask.
    Undo_RecordPair(redo, undo, live, mask, mask, change);
}

// The values of a MIDI message from value 0 on; 0 (last error set) past the record's room.
static int Mapping_CheckMidiValues(i32 count)
{
    // The limit is two range values plus 254 extra values. For example, a count of 256 passes,
    // while 257 sets the error and returns 0.
    if (count <= MAPPING_MAX_MIDI_VALUES) return 1;
    Sys_SetLastError("System Exclusive data holds at most 254 bytes");
    return 0;
}

static void Mapping_SetMidiMessage(MIDI_ROUTE* m, u32 firstStatus, u32 lastStatus, const u16* values, i32 count)
{
    // Null values or a negative count become an empty list.
    if (!values || count < 0) count = 0;
    m->firstStatus = u16(firstStatus);
    m->lastStatus = u16(lastStatus);
    // The extra count is the count minus the two range values, never below 0. For example, 5
    // values give 3 extras, and 1 value gives 0 extras, with only firstNumber replaced and
    // lastNumber kept.
    u16* extra = MidiRoute_SetExtraCount(m, (count > 2 ? count : 2) - 2);
    for (i32 i = 0; i < count; i++) {
        if (i == 0)
            m->firstNumber = values[i];
        else if (i == 1)
            m->lastNumber = values[i];
        else if (i - 2 < m->extraCount)
            extra[i - 2] = values[i];
    }
}

// ---- Expressions -------------------------------------------------------------------------

void Undo_RecordVariableExpression(string* redo, string* undo, VARIABLE* record, const string* text)
{
    // Without compiled code the record keeps the values the new expression
    // computes: the undo gives the old values back with the old text.
    u32 undoMask = XMLMASK_EXPRESSION;
    // The record is null-checked here because the mask is computed before Undo_RecordPair's own
    // null check.
    if (record && record->symbol.code.state != CODE_COMPILED) undoMask |= XMLMASK_VALUE;
    Undo_RecordPair(redo, undo, record, XMLMASK_EXPRESSION, undoMask, [&](VARIABLE* c) {
        // A null text clears the expression.
        if (text)
            c->expression.AssignString(text);
        else
            c->expression.Clear();
    });
}

void Undo_RecordVariableSend(string* redo, string* undo, VARIABLE* record, u32 flags)
{
    // The runtime rebuilds a default OSC address when the custom-address bit
    // changes, so the undo restores the address too.
    Undo_RecordPair(redo, undo, record, XMLMASK_SEND, XMLMASK_SEND | XMLMASK_OSC_MESSAGE,
                    [&](VARIABLE* c) { c->flags = flags; });
}

void Undo_RecordVariableOscTarget(string* redo, string* undo, VARIABLE* record, i32 target)
{
    Undo_RecordPair(redo, undo, record, XMLMASK_OSC_TARGET, [&](VARIABLE* c) { c->oscTarget = target; });
}

void Undo_RecordVariableOscTrigger(string* redo, string* undo, VARIABLE* record, i32 trigger)
{
    // The lambda changes only the OSC trigger; all other fields come from the live record.
    Undo_RecordPair(redo, undo, record, XMLMASK_OSC_TRIGGER, [&](VARIABLE* c) { c->oscTrigger = trigger; });
}

void Undo_RecordVariableOscMessage(string* redo, string* undo, VARIABLE* record, const char* address)
{
    Undo_RecordPair(redo, undo, record, XMLMASK_OSC_MESSAGE,
                    [&](VARIABLE* c) { c->oscAddress.Assign(address ? address : ""); });
}

void Undo_RecordVariableOscMessage(string* redo, string* undo, VARIABLE* record, const string* address)
{
    // The string overload passes its text on, and a null string becomes an empty address.
    Undo_RecordVariableOscMessage(redo, undo, record, address ? address->text : nullptr);
}

void Undo_RecordVariableOscScale(string* redo, string* undo, VARIABLE* record, float minimum, float maximum)
{
    Undo_RecordPair(redo, undo, record, XMLMASK_OSC_SCALE, [&](VARIABLE* c) {
        // Both bounds are set together because the scale writes as one attribute group.
        c->oscScaleMin = minimum;
        c->oscScaleMax = maximum;
    });
}

void Undo_RecordVariableMidiTarget(string* redo, string* undo, VARIABLE* record, i32 target)
{
    // Only the MIDI target of the copy changes.
    Undo_RecordPair(redo, undo, record, XMLMASK_MIDI_TARGET, [&](VARIABLE* c) { c->midi.target = target; });
}

void Undo_RecordVariableMidiTrigger(string* redo, string* undo, VARIABLE* record, i32 trigger)
{
    // The trigger is narrowed to i8 on the copy, so the redo text holds the narrowed value.
    Undo_RecordPair(redo, undo, record, XMLMASK_MIDI_TRIGGER, [&](VARIABLE* c) { c->midi.trigger = i8(trigger); });
}

void Undo_RecordVariableMidiMessage(string* redo, string* undo, VARIABLE* record, u32 firstStatus, u32 lastStatus,
                                    const u16* values, i32 count)
{
    // The count is checked before anything is written. An oversized list leaves both texts
    // untouched and sets the last error.
    if (!Mapping_CheckMidiValues(count)) return;
    Undo_RecordPair(redo, undo, record, XMLMASK_MIDI_MESSAGE,
                    [&](VARIABLE* c) { Mapping_SetMidiMessage(&c->midi, firstStatus, lastStatus, values, count); });
}

void Undo_RecordVariableMidiScale(string* redo, string* undo, VARIABLE* record, i32 minimum, i32 maximum)
{
    Undo_RecordPair(redo, undo, record, XMLMASK_MIDI_SCALE, [&](VARIABLE* c) {
        // Both MIDI scale bounds change together on the copy.
        c->midi.scaleMin = minimum;
        c->midi.scaleMax = maximum;
    });
}

// ---- Scripts -----------------------------------------------------------------------------

void Undo_RecordScriptTriggerScript(string* redo, string* undo, SCRIPT* record, const string* text)
{
    // The trigger script is written under the expression mask, the same mask as the script source.
    Undo_RecordPair(redo, undo, record, XMLMASK_EXPRESSION, [&](SCRIPT* c) {
        if (text)
            c->triggerScript.AssignString(text);
        else
            c->triggerScript.Clear();
    });
}

void Undo_RecordScriptText(string* redo, string* undo, SCRIPT* record, const char* text)
{
    // A null text becomes empty source.
    Undo_RecordPair(redo, undo, record, XMLMASK_EXPRESSION, [&](SCRIPT* c) { c->source.Assign(text ? text : ""); });
}

void Undo_RecordScriptText(string* redo, string* undo, SCRIPT* record, const string* text)
{
    // The string overload forwards its text; a null string becomes empty source.
    Undo_RecordScriptText(redo, undo, record, text ? text->text : nullptr);
}

void Undo_RecordScriptOscMessage(string* redo, string* undo, SCRIPT* record, const char* address)
{
    Undo_RecordPair(redo, undo, record, XMLMASK_OSC_MESSAGE,
                    [&](SCRIPT* c) { c->oscAddress.Assign(address ? address : ""); });
}

void Undo_RecordScriptOscMessage(string* redo, string* undo, SCRIPT* record, const string* address)
{
    Undo_RecordScriptOscMessage(redo, undo, record, address ? address->text : nullptr);
}

void Undo_RecordScriptTriggerType(string* redo, string* undo, SCRIPT* record, u32 type, const char* name)
{
    Undo_RecordPair(redo, undo, record, XMLMASK_TRIGGER, [&](SCRIPT* c) {
        c->triggerType = type;
        // The subscription is made on the copy. This call is the reason the owner is checked
        // before the copy is built. A null name leaves the copy's subscription as it was copied.
        if (name) Script_SubscribeToHook(c, name);
    });
}

void Undo_RecordScriptTrigger(string* redo, string* undo, SCRIPT* record, u32 trigger)
{
    // The trigger, clock and clock division builders all use XMLMASK_TRIGGER, so each of them
    // writes the same group of attributes.
    Undo_RecordPair(redo, undo, record, XMLMASK_TRIGGER, [&](SCRIPT* c) { c->trigger = trigger; });
}

void Undo_RecordScriptClock(string* redo, string* undo, SCRIPT* record, i32 clock)
{
    Undo_RecordPair(redo, undo, record, XMLMASK_TRIGGER, [&](SCRIPT* c) { c->clock = clock; });
}

void Undo_RecordScriptClockDiv(string* redo, string* undo, SCRIPT* record, i32 division)
{
    Undo_RecordPair(redo, undo, record, XMLMASK_TRIGGER, [&](SCRIPT* c) { c->clockDiv = division; });
}

void Undo_RecordScriptFlag(string* redo, string* undo, SCRIPT* record, u32 flag)
{
    // The script flag is written under the send mask.
    Undo_RecordPair(redo, undo, record, XMLMASK_SEND, [&](SCRIPT* c) { c->flag = flag; });
}

void Undo_RecordScriptMidiTarget(string* redo, string* undo, SCRIPT* record, i32 target)
{
    // Only the copy's MIDI target changes.
    Undo_RecordPair(redo, undo, record, XMLMASK_MIDI_TARGET, [&](SCRIPT* c) { c->midi.target = target; });
}

void Undo_RecordScriptMidiMessage(string* redo, string* undo, SCRIPT* record, u32 firstStatus, u32 lastStatus,
                                  const u16* values, i32 count)
{
    if (!Mapping_CheckMidiValues(count)) return;
    // Uses the same route setter as variables, after the same count check.
    Undo_RecordPair(redo, undo, record, XMLMASK_MIDI_MESSAGE,
                    [&](SCRIPT* c) { Mapping_SetMidiMessage(&c->midi, firstStatus, lastStatus, values, count); });
}

// ---- Custom MIDI records -----------------------------------------------------------------

void Undo_RecordCustomMidiParams(string* redo, string* undo, CUSTOMMIDI* record, const char* data1, const char* data2,
                                 const char* channel, const char* triggerScript)
{
    Undo_RecordPair(redo, undo, record, XMLMASK_EXPRESSION, [&](CUSTOMMIDI* c) {
        // All four parameters are replaced together under the expression mask, and each null
        // becomes an empty text.
        c->data1.Assign(data1 ? data1 : "");
        c->data2.Assign(data2 ? data2 : "");
        c->channel.Assign(channel ? channel : "");
        c->triggerScript.Assign(triggerScript ? triggerScript : "");
    });
}

void Undo_RecordCustomMidiTrigger(string* redo, string* undo, CUSTOMMIDI* record, const i32 triggers[4])
{
    // A null array writes nothing and sets no error.
    if (!triggers) return;
    Undo_RecordPair(redo, undo, record, XMLMASK_MIDI_TRIGGER,
                    [&](CUSTOMMIDI* c) { std::memcpy(c->trigger, triggers, sizeof c->trigger); });
}

void Undo_RecordCustomMidiFlag(string* redo, string* undo, CUSTOMMIDI* record, u32 flag)
{
    Undo_RecordPair(redo, undo, record, XMLMASK_SEND, [&](CUSTOMMIDI* c) { c->flag = flag; });
}

void Undo_RecordCustomMidiMessage(string* redo, string* undo, CUSTOMMIDI* record, u32 status)
{
    // Only the low 16 bits are kept; for example, 0x12345 becomes 0x2345.
    Undo_RecordPair(redo, undo, record, XMLMASK_MIDI_MESSAGE, [&](CUSTOMMIDI* c) { c->status = status & 0xFFFF; });
}

void Undo_RecordCustomMidiTarget(string* redo, string* undo, CUSTOMMIDI* record, i32 target)
{
    // Only the target changes; the rest is copied.
    Undo_RecordPair(redo, undo, record, XMLMASK_MIDI_TARGET, [&](CUSTOMMIDI* c) { c->target = target; });
}

void Undo_RecordCustomMidiScale(string* redo, string* undo, CUSTOMMIDI* record, i32 minimum, i32 maximum)
{
    Undo_RecordPair(redo, undo, record, XMLMASK_MIDI_SCALE, [&](CUSTOMMIDI* c) {
        // Both bounds change together.
        c->scaleMin = minimum;
        c->scaleMax = maximum;
    });
}
