// Expressions, custom MIDI outputs and scripts as project items, and the
// mapping selection the panels show.
#include "editor/tavik/items.h"

#include "editor/mapping/mapping.h"
#include "runtime/custom_midi.h"
#include "runtime/script.h"
#include "runtime/variable.h"
#include "script/symbol.h"

VariableObject Tavik_VariableKind;
MidiObject Tavik_MidiKind;
ScriptObject Tavik_ScriptKind;

MAPPING_SELECTION Mapping_Selection;
void* Mapping_NewItem = nullptr;
void* Mapping_RenamedItem = nullptr;

static void Mapping_ShowOwner(OBJECT* owner)
{
    if (MIDIMappingInspector* midi = Mapping_MidiInspector()) midi->setObject(owner);
    if (OSCMappingInspector* osc = Mapping_OscInspector()) osc->updateTarget(owner);
}

void Mapping_SelectVariable(VARIABLE* expression)
{
    Mapping_Selection = MAPPING_SELECTION{};
    Mapping_Selection.variable = expression;
    Mapping_Selection.owner = expression ? expression->owner : nullptr;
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
    if (OSCMappingInspector* osc = Mapping_OscInspector()) osc->setVariable(nullptr);
    Mapping_ShowCustomMidi(record);
    Mapping_ShowOwner(record ? record->owner : nullptr);
}

void Mapping_SelectScript(SCRIPT* script)
{
    Mapping_Selection = MAPPING_SELECTION{};
    Mapping_Selection.script = script;
    Mapping_Selection.owner = script ? script->owner : nullptr;
}

void Mapping_SelectResource(ProjectResource* resource)
{
    Mapping_Selection = MAPPING_SELECTION{};
    Mapping_Selection.resource = resource;
}

void* Mapping_RecordTreeItem(void*) { return nullptr; }

int Editor_MakeItemName(OBJECT*, const SYMBOL*, const char*, i32, i32, string*) { return 0; }

void VariableObject::OnDelete(void*, string*, string*) {}
void VariableObject::OnSelect(void*, int) {}
void VariableObject::OnDeselect() {}
void VariableObject::OnContextMenu(void*, CURSOR*) {}
void VariableObject::OnRename(void*) {}
void VariableObject::OnEdit(void*) {}
void VariableObject::OnToggleSend(void*, int, string*, string*) {}
void VariableObject::OnCopy(void*, string*) {}

void MidiObject::OnDelete(void*, string*, string*) {}
void MidiObject::OnSelect(void*, int) {}
void MidiObject::OnDeselect() {}
void MidiObject::OnContextMenu(void*, CURSOR*) {}
void MidiObject::OnToggleSend(void*, int, string*, string*) {}
void MidiObject::OnCopy(void*, string*) {}

void ScriptObject::OnDelete(void*, string*, string*) {}
void ScriptObject::OnSelect(void*, int) {}
void ScriptObject::OnDeselect() {}
void ScriptObject::OnContextMenu(void*, CURSOR*) {}
void ScriptObject::OnRename(void*) {}
void ScriptObject::OnEdit(void*) {}
void ScriptObject::OnToggleSend(void*, int, string*, string*) {}
void ScriptObject::OnCopy(void*, string*) {}
