// The MIDI map list's rows: every MIDI message the project's objects can send.
#include <cstdio>

#include "controls/list.h"
#include "editor/editor_document.h"
#include "editor/tavik/items.h"
#include "link/midi_tables.h"
#include "runtime/custom_midi.h"
#include "runtime/engine.h"
#include "runtime/variable.h"

// Answers 1 for every text; the argument is never read.
int Expr_IsSingleOperand(const char*) { return 1; }

// Adds one row: the name, the status byte in hex, the channel range, the status name, then the
// first number, last number and target in decimal; if the row cannot be added, nothing is added.
static void MidiMap_AddRow(WINDOW* list, const char* name, u32 status, u32 lastStatus, i32 first, i32 last, i32 target)
{
    char text[64];
    LISTROW* row = ListBox_AddRow(list, name, nullptr, 0, 0, nullptr);
    if (!row) return;
    std::snprintf(text, sizeof text, "0x%02X", status & 0xFF);
    ListBox_AddCell(row, text, nullptr, 0, 0, nullptr);
    // Only status bytes below 0xF0 get a channel range, from each low nibble plus one: 0x93 to
    // 0x95 gives "4-6"; other statuses get an empty cell.
    if ((status & 0xFF) < 0xF0)
        std::snprintf(text, sizeof text, "%u-%u", (status & 15) + 1, (lastStatus & 15) + 1);
    else
        text[0] = 0;
    ListBox_AddCell(row, text, nullptr, 0, 0, nullptr);
    ListBox_AddCell(row, Midi_StatusLongName(status & 0xFF), nullptr, 0, 0, nullptr);
    std::snprintf(text, sizeof text, "%d", first);
    ListBox_AddCell(row, text, nullptr, 0, 0, nullptr);
    std::snprintf(text, sizeof text, "%d", last);
    ListBox_AddCell(row, text, nullptr, 0, 0, nullptr);
    std::snprintf(text, sizeof text, "%d", target);
    ListBox_AddCell(row, text, nullptr, 0, 0, nullptr);
}

// Variables with a MIDI target come first, then the custom outputs; an output has one status, so
// its range is one channel and its numbers are 0 to 0.
void MidiMap_AddRows(OBJECT* object, WINDOW* list)
{
    for (VARIABLE* v = object->variables.first; v; v = v->next) {
        if (v->midi.target == TARGET_NONE) continue;
        const MIDI_ROUTE* m = &v->midi;
        MidiMap_AddRow(list, v->name.text, m->firstStatus, m->lastStatus, m->firstNumber, m->lastNumber, m->target);
    }
    for (CUSTOMMIDI* c = object->midiOutputs.first; c; c = c->next)
        if (c->target != TARGET_NONE) MidiMap_AddRow(list, c->text, c->status, c->status, 0, 0, c->target);
}

static void MidiMap_AddObjectRows(OBJECT* object, void* argument)
{
    MidiMap_AddRows(object, static_cast<WINDOW*>(argument));
}

// Rebuilds the list from every object in the runtime's root tree; without an engine or root object
// it stays empty, otherwise the first row is selected and shown.
void MidiMap_Refresh(WINDOW* list)
{
    ListBox_Clear(list);
    ENGINE* engine = Object_FindEngine(Editor_Document.rootDesign);
    if (engine && engine->rootObject) Object_ForEachInTree(engine->rootObject, MidiMap_AddObjectRows, list);
    if (LISTROW* first = ListBox_GetFirstRow(list)) {
        ListBox_SelectRow(first, 0);
        ListBox_ShowRow(first);
    }
}
