// Stand-ins for what the editor core's plug-in will provide: the mapping
// selection, records' tree items and the rows of the MIDI map list. Each is named
// after the function it stands in for and goes when that one lands.
#include <cstdio>

#include "controls/list.h"
#include "controls/text_field.h"
#include "editor/editor_document.h"
#include "editor/mapping/mapping.h"
#include "link/midi_tables.h"
#include "runtime/custom_midi.h"
#include "runtime/engine.h"
#include "runtime/variable.h"
#include "script/symbol.h"
#include "windows/hint.h"

// The shared selection holds either a variable or a custom MIDI record, plus that one's owner.
// Both select functions reset the whole struct first, so the two are never set together.
MAPPING_SELECTION Mapping_Selection;

static void Mapping_ShowOwner(OBJECT* owner)
{
    // The MIDI panel rebuilds its target rows for the owner; the OSC panel updates only its
    // default target.
    if (MIDIMappingInspector* midi = Mapping_MidiInspector()) midi->setVariable(owner);
    if (OSCMappingInspector* osc = Mapping_OscInspector()) osc->updateTarget(owner);
}

void Mapping_SelectVariable(VARIABLE* expression)
{
    Mapping_Selection = MAPPING_SELECTION{};
    Mapping_Selection.variable = expression;
    Mapping_Selection.owner = expression ? expression->owner : nullptr;
    // A non-builtin function symbol gets no OSC rows, so the OSC panel receives null, while the
    // MIDI page still shows the expression.
    bool function =
        expression && !(expression->flags & VARIABLE_BUILTIN) && (expression->symbol.flags & SYMBOL_FUNCTION);
    if (OSCMappingInspector* osc = Mapping_OscInspector()) osc->setVariable(function ? nullptr : expression);
    Mapping_ShowExpressionMidi(expression);
    Mapping_ShowOwner(expression ? expression->owner : nullptr);
}

void Mapping_SelectCustomMidi(CUSTOMMIDI* record)
{
    Mapping_Selection = MAPPING_SELECTION{};
    Mapping_Selection.customMidi = record;
    Mapping_Selection.owner = record ? record->owner : nullptr;
    // A custom MIDI record has no OSC rows, so the OSC panel is cleared.
    if (OSCMappingInspector* osc = Mapping_OscInspector()) osc->setVariable(nullptr);
    Mapping_ShowCustomMidi(record);
    Mapping_ShowOwner(record ? record->owner : nullptr);
}

void* Mapping_RecordTreeItem(void*) { return nullptr; }

// ---- MIDI map rows ---------------------------------------------------------------------------

static void MidiMap_AddRow(WINDOW* list, const char* name, u32 status, u32 lastStatus, i32 first, i32 last, i32 target)
{
    // One buffer is reused for every cell, and 64 bytes fits each formatted value.
    char text[64];
    LISTROW* row = ListBox_AddRow(list, name, nullptr, 0, 0, nullptr);
    if (!row) return;
    std::snprintf(text, sizeof text, "0x%02X", status & 0xFF);
    ListBox_AddCell(row, text, nullptr, 0, 0, nullptr);
    // A status byte below 0xF0 shows the 1-based channel range from the low nibbles of the first
    // and last status, so 0x90 to 0x93 gives "1-4". For status bytes of 0xF0 and above the cell is
    // left empty.
    if ((status & 0xFF) < 0xF0)
        std::snprintf(text, sizeof text, "%u-%u", (status & 15) + 1, (lastStatus & 15) + 1);
    else
        text[0] = 0;
    ListBox_AddCell(row, text, nullptr, 0, 0, nullptr);
    ListBox_AddCell(row, Midi_StatusLongName(status & 0xFF), nullptr, 0, 0, nullptr);
    // Param 1 and Param 2 are the first and last numbers; custom records pass 0 for both.
    std::snprintf(text, sizeof text, "%d", first);
    ListBox_AddCell(row, text, nullptr, 0, 0, nullptr);
    std::snprintf(text, sizeof text, "%d", last);
    ListBox_AddCell(row, text, nullptr, 0, 0, nullptr);
    std::snprintf(text, sizeof text, "%d", target);
    ListBox_AddCell(row, text, nullptr, 0, 0, nullptr);
}

static void MidiMap_AddObjectRows(OBJECT* object, void* argument)
{
    WINDOW* list = static_cast<WINDOW*>(argument);
    // A row is added for each variable whose MIDI target is not TARGET_NONE, then for each custom
    // output that has a target. This object's variables are listed before its outputs.
    for (VARIABLE* v = object->variables.first; v; v = v->next) {
        if (v->midi.target == TARGET_NONE) continue;
        const MIDI_ROUTE* m = &v->midi;
        MidiMap_AddRow(list, v->name.text, m->firstStatus, m->lastStatus, m->firstNumber, m->lastNumber, m->target);
    }
    for (CUSTOMMIDI* c = object->midiOutputs.first; c; c = c->next)
        if (c->target != TARGET_NONE) MidiMap_AddRow(list, c->text, c->status, c->status, 0, 0, c->target);
}

void MidiMap_Refresh(WINDOW* list)
{
    // The list is cleared, then filled by walking the whole tree from the root. With no engine or
    // no root the list stays empty.
    ListBox_Clear(list);
    ENGINE* engine = Object_FindEngine(Editor_Document.rootDesign);
    if (engine && engine->rootObject) Object_ForEachInTree(engine->rootObject, MidiMap_AddObjectRows, list);
    if (LISTROW* first = ListBox_GetFirstRow(list)) {
        ListBox_SelectRow(first, 0);
        ListBox_ShowRow(first);
    }
}
