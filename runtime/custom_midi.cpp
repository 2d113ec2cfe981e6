// Custom MIDI outputs: creation under a unique name, copies, destruction.
#include "runtime/custom_midi.h"

#include <cstring>
#include <new>

#include "runtime/budget.h"
#include "runtime/engine.h"
#include "script/compile.h"

CUSTOMMIDI::CUSTOMMIDI()
{
    // The four code blocks start empty, so the destructor's Parser_FreeCode and
    // CustomMidi_Compile's Parser_ClearCode always act on initialized blocks.
    Parser_InitCode(&data1Code);
    Parser_InitCode(&data2Code);
    Parser_InitCode(&channelCode);
    Parser_InitCode(&triggerCode);
}

CUSTOMMIDI::~CUSTOMMIDI()
{
    if (owner) {
        // Membership is read before removal so the removal callback (code 1) fires only for a
        // record that was in a tree.
        bool listed = element<CUSTOMMIDI_LIST, CUSTOMMIDI>::owner != nullptr;
        BsTree_Remove<CUSTOMMIDI_LIST, CUSTOMMIDI>(this);
        ENGINE* engine = owner->engine;
        if (listed && engine && engine->onMidiOutputChanged) engine->onMidiOutputChanged(this, engine->context, 1);
    }
    Parser_FreeCode(&data1Code);
    Parser_FreeCode(&data2Code);
    Parser_FreeCode(&channelCode);
    Parser_FreeCode(&triggerCode);
    data1.Clear();
    data2.Clear();
    channel.Clear();
    triggerScript.Clear();
    Clear();
}

// Being noexcept lets a failed Budget_Alloc make the new-expression yield null without
// constructing, which the null check in Object_AddCustomMidi relies on.
void* CUSTOMMIDI::operator new(size_t size) noexcept { return Budget_Alloc(size); }
void CUSTOMMIDI::operator delete(void* p) { Budget_Free(p); }

void CustomMidi_Construct(CUSTOMMIDI* record)
{
    if (record) ::new (record) CUSTOMMIDI();
}

CUSTOMMIDI* Object_FindCustomMidi(OBJECT* object, const char* name)
{
    return object ? BsTree_FindName<CUSTOMMIDI_LIST, CUSTOMMIDI>(&object->midiOutputs, name) : nullptr;
}

CUSTOMMIDI* Object_AddCustomMidi(OBJECT* object, const char* name)
{
    // Names are unique per object: a duplicate name gives null and creates nothing.
    if (!object || Object_FindCustomMidi(object, name)) return nullptr;
    CUSTOMMIDI* record = new CUSTOMMIDI();
    if (!record) return nullptr;
    record->Assign(name);
    record->owner = object;
    record->flag = 1;
    if (!BsTree_Insert<CUSTOMMIDI_LIST, CUSTOMMIDI>(&object->midiOutputs, record, false)) {
        // Clearing owner first makes the destructor skip the tree removal and the removal callback
        // for a record that was never inserted.
        record->owner = nullptr;
        delete record;
        return nullptr;
    }
    ENGINE* engine = object->engine;
    if (engine && engine->onMidiOutputChanged) engine->onMidiOutputChanged(record, engine->context, 0);
    return record;
}

void CustomMidi_CopyConstruct(CUSTOMMIDI* record, const CUSTOMMIDI* source)
{
    if (!record) return;
    ::new (record) CUSTOMMIDI();
    CustomMidi_Copy(record, source);
}

void CustomMidi_Copy(CUSTOMMIDI* record, const CUSTOMMIDI* source)
{
    // Only the texts, owner, target, flag and status are copied; compiled code and sender state
    // keep the destination's values.
    if (!record || !source || record == source) return;
    record->AssignString(source);
    record->owner = source->owner;
    record->target = source->target;
    record->flag = source->flag;
    record->status = source->status;
    record->data1.AssignString(&source->data1);
    record->data2.AssignString(&source->data2);
    record->channel.AssignString(&source->channel);
    record->triggerScript.AssignString(&source->triggerScript);
}

void CustomMidi_Compile(CUSTOMMIDI* record, CODE_BLOCK* code, const string* text)
{
    // Clearing first means an empty text, or a missing owner or engine, leaves an empty block
    // rather than stale code.
    Parser_ClearCode(code);
    OBJECT* owner = record->owner;
    ENGINE* engine = owner ? owner->engine : nullptr;
    // An owner whose engine is null compiles with the current engine instead.
    if (!engine) engine = Engine_GetCurrent();
    if (!engine || !owner || !text->length) return;
    Parser_CompileExpression(&engine->vm, &owner->scope, code, text->text, nullptr);
}

void CustomMidi_Set(CUSTOMMIDI* record, u32 status, const char* data1, const char* data2, const char* channel)
{
    if (!record) return;
    record->status = status;
    record->data1.Assign(data1);
    record->data2.Assign(data2);
    record->channel.Assign(channel);
    // Only the three data and channel texts are recompiled here; the trigger code stays as it was.
    CustomMidi_Compile(record, &record->data1Code, &record->data1);
    CustomMidi_Compile(record, &record->data2Code, &record->data2);
    CustomMidi_Compile(record, &record->channelCode, &record->channel);
    ENGINE* engine = record->owner ? record->owner->engine : nullptr;
    if (engine && engine->onMidiOutputChanged) engine->onMidiOutputChanged(record, engine->context, 0);
}
