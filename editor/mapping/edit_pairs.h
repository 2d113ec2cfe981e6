// Edit pairs of the mapping records: each builder writes one record with one
// field changed (redo) and the record as it is (undo), with the same
// attribute mask, inside the window path of the record's owner object. The
// caller empties both texts first and commits them with its own label.
//
// A record whose owner cannot be named (none, no longer a window, not below
// the root design window, or too deep) writes nothing into either text, so
// nothing is committed; the reason is the last error.
#pragma once

#include "foundation/base.h"
#include "foundation/str.h"

struct OBJECT;
struct VARIABLE;
struct SCRIPT;
struct CUSTOMMIDI;

// Most data values a MIDI message holds: the two range values and 254 extra.
constexpr i32 MAPPING_MAX_MIDI_VALUES = 256;

// The path lines of the owner below the root design window: the number
// written, 0 for the root object (its records are read at the root), -1
// (nothing written, last error set) when the owner cannot be named.
int Undo_WriteOwnerPath(string* out, OBJECT* owner);
// The record inside its owner's path; 1 when written, 0 (nothing written,
// last error set) when the owner cannot be named.
int Undo_WriteVariable(string* out, VARIABLE* record, u32 mask);
int Undo_WriteScript(string* out, SCRIPT* record, u32 mask);
int Undo_WriteCustomMidi(string* out, CUSTOMMIDI* record, u32 mask);

// Expressions.
void Undo_RecordVariableExpression(string* redo, string* undo, VARIABLE* record, const string* text);
// flags: the whole flags word; the undo also restores the OSC address.
void Undo_RecordVariableSend(string* redo, string* undo, VARIABLE* record, u32 flags);
void Undo_RecordVariableOscTarget(string* redo, string* undo, VARIABLE* record, i32 target);
void Undo_RecordVariableOscTrigger(string* redo, string* undo, VARIABLE* record, i32 trigger);
void Undo_RecordVariableOscMessage(string* redo, string* undo, VARIABLE* record, const char* address);
void Undo_RecordVariableOscMessage(string* redo, string* undo, VARIABLE* record, const string* address);
void Undo_RecordVariableOscScale(string* redo, string* undo, VARIABLE* record, float minimum, float maximum);
void Undo_RecordVariableMidiTarget(string* redo, string* undo, VARIABLE* record, i32 target);
void Undo_RecordVariableMidiTrigger(string* redo, string* undo, VARIABLE* record, i32 trigger);
// values replace the message's values from value 0 on; more than
// MAPPING_MAX_MIDI_VALUES writes nothing.
void Undo_RecordVariableMidiMessage(string* redo, string* undo, VARIABLE* record, u32 firstStatus, u32 lastStatus,
                                    const u16* values, i32 count);
void Undo_RecordVariableMidiScale(string* redo, string* undo, VARIABLE* record, i32 minimum, i32 maximum);

// Scripts.
void Undo_RecordScriptTriggerScript(string* redo, string* undo, SCRIPT* record, const string* text);
void Undo_RecordScriptText(string* redo, string* undo, SCRIPT* record, const char* text);
void Undo_RecordScriptText(string* redo, string* undo, SCRIPT* record, const string* text);
void Undo_RecordScriptOscMessage(string* redo, string* undo, SCRIPT* record, const char* address);
void Undo_RecordScriptOscMessage(string* redo, string* undo, SCRIPT* record, const string* address);
// name: the owner's hook for a named trigger (255), else null.
void Undo_RecordScriptTriggerType(string* redo, string* undo, SCRIPT* record, u32 type, const char* name = nullptr);
void Undo_RecordScriptTrigger(string* redo, string* undo, SCRIPT* record, u32 trigger);
void Undo_RecordScriptClock(string* redo, string* undo, SCRIPT* record, i32 clock);
void Undo_RecordScriptClockDiv(string* redo, string* undo, SCRIPT* record, i32 division);
void Undo_RecordScriptFlag(string* redo, string* undo, SCRIPT* record, u32 flag);
void Undo_RecordScriptMidiTarget(string* redo, string* undo, SCRIPT* record, i32 target);
void Undo_RecordScriptMidiMessage(string* redo, string* undo, SCRIPT* record, u32 firstStatus, u32 lastStatus,
                                  const u16* values, i32 count);

// Custom MIDI records.
void Undo_RecordCustomMidiParams(string* redo, string* undo, CUSTOMMIDI* record, const char* data1, const char* data2,
                                 const char* channel, const char* triggerScript);
void Undo_RecordCustomMidiTrigger(string* redo, string* undo, CUSTOMMIDI* record, const i32 triggers[4]);
void Undo_RecordCustomMidiFlag(string* redo, string* undo, CUSTOMMIDI* record, u32 flag);
void Undo_RecordCustomMidiMessage(string* redo, string* undo, CUSTOMMIDI* record, u32 status);
void Undo_RecordCustomMidiTarget(string* redo, string* undo, CUSTOMMIDI* record, i32 target);
void Undo_RecordCustomMidiScale(string* redo, string* undo, CUSTOMMIDI* record, i32 minimum, i32 maximum);
