// Reading the object elements: the common attributes of an object's WINDOW
// tag, and the VARIABLE, PARAM, FUNCTION, MIDIOUT and SCRIPT child elements,
// which update, create (COPY) or remove (DELETE) records.
#include <cfloat>
#include <vector>

#include "foundation/error.h"
#include "foundation/text.h"
#include "link/midi_tables.h"
#include "runtime/attribute.h"
#include "runtime/budget.h"
#include "runtime/engine.h"
#include "runtime/object_xml.h"
#include "runtime/runtime_local.h"
#include "script/compile.h"
#include "windows/window_xml.h"

namespace {

// The value of an attribute, left in place; null when absent.
const string* Get(XML_TAG* tag, const string& name) { return Xml_TakeAttrString(&tag->attributes, &name, nullptr); }

// A null string, or one with no text, reads as "".
const char* Text(const string* s) { return s && s->text ? s->text : ""; }

// The default is preset, so text that does not parse yields def.
i32 GetInt(const string* s, i32 min, i32 max, i32 def)
{
    i32 v = def;
    Str_ParseInt(Text(s), &v, min, max, def);
    return v;
}

// Takes an integer attribute; absent: *out is left as it is.
bool TakeInt(XML_TAG* tag, const string& name, i32* out, i32 min, i32 max)
{
    // *out serves as the default, so unparsable text keeps the old value. The function still
    // returns true whenever the attribute is present.
    const string* s = Get(tag, name);
    if (!s) return false;
    *out = GetInt(s, min, max, *out);
    Xml_TakeAttrString(&tag->attributes, &name, nullptr);
    return true;
}

// A minus sign is not a digit, so it is skipped too.
const char* SkipToDigit(const char* p)
{
    while (*p && !Str_IsDigit(*p)) p++;
    return p;
}

// A fixed text field: a text longer than the field is refused with a message
// and the field keeps what it had, so nothing runs or is saved cut short.
bool AssignFitting(string* field, const string* text, const char* what)
{
    // Capacity includes the terminator, so a cstring<256> field takes at most 255 characters.
    if (text->length >= field->capacity) {
        Sys_SetLastError("%s too long (at most %u characters)", what, field->capacity - 1);
        return false;
    }
    field->AssignString(text);
    return true;
}

// The bare name and the argument list ("(a, b)" or "") of a header; 0 with
// the parser's message in the last error when it is no prototype.
bool SplitHeader(ENGINE* engine, const char* header, string* bare, string* arguments)
{
    SYMBOL probe;
    // The prototype is only parsed to get the bare name. Both parsing and paramCount use the
    // engine's virtual machine.
    bool parsed = engine && Parser_ParsePrototype(&engine->vm, header, &probe);
    // Only the name is wanted here: the parameters must not become the next
    // compile's locals.
    if (engine) engine->vm.paramCount = 0;
    // A prototype with an empty name is refused as well.
    if (!parsed || !probe.length) {
        Sys_SetLastError("%s", engine && engine->vm.error.length ? engine->vm.error.text : "Invalid name");
        return false;
    }
    bare->AssignString(&probe);
    arguments->Clear();
    // The argument list runs from the first '(' to the end, with trailing whitespace trimmed. For
    // example, "gain(a, b)  " gives "gain" and "(a, b)".
    const char* open = header;
    while (*open && *open != '(') open++;
    if (*open) {
        arguments->Append(open);
        arguments->TrimRight();
    }
    return true;
}

// Uses the object's stored engine, then one found through the window tree, and finally the current
// engine.
ENGINE* EngineOf(OBJECT* object)
{
    ENGINE* engine = object->engine ? object->engine : Object_FindEngine(object);
    return engine ? engine : Engine_GetCurrent();
}

// The text is a first status, a last status, then a list of numbers, separated by anything that is
// not a digit. Numbers missing from the text keep their old values.
void ReadMidiMessage(XML_TAG* tag, MIDI_ROUTE* midi)
{
    const string* s = Get(tag, ObjectXml_Names().midiMessage);
    if (!s) return;
    const char* p = Text(s);
    i32 first = midi->firstStatus, last = midi->lastStatus;
    p = Str_ParseInt(p, &first, 0, 65535, first);
    p = SkipToDigit(p ? p : "");
    p = Str_ParseInt(p, &last, 0, 65535, last);
    p = SkipToDigit(p ? p : "");
    // When Midi_ValueByteCount gives 2 for the first status, numbers may reach 16383; otherwise
    // they stop at 127.
    i32 max = Midi_ValueByteCount(u32(first)) == 2 ? 16383 : 127;
    i32 values[256];
    i32 count = 0;
    if (*p) Str_ParseIntList(p, values, &count, 256, 0, max, 0);
    midi->firstStatus = u16(first);
    midi->lastStatus = u16(last);
    // The first two numbers become the number range. Any further ones replace the extra list,
    // whose count becomes count - 2.
    if (count > 0) midi->firstNumber = u16(values[0]);
    if (count > 1) midi->lastNumber = u16(values[1]);
    u16* extra = MidiRoute_SetExtraCount(midi, count > 2 ? count - 2 : 0);
    for (i32 i = 0; i < midi->extraCount; i++) extra[i] = u16(values[i + 2]);
}

// Both numbers keep their current values when the text does not parse.
void ReadPair(const string* s, i32* a, i32* b, i32 min, i32 max)
{
    const char* p = Str_ParseInt(Text(s), a, min, max, *a);
    Str_ParseInt(SkipToDigit(p ? p : ""), b, min, max, *b);
}

// Parses the text into the live values, sets the count, then copies all capacity slots into
// pending so the two buffers match. Clearing sentOnce marks the MIDI value as not yet sent.
void ReadValues(VARIABLE* v, const string* text, float min, float max)
{
    SYMBOL* s = &v->symbol;
    u32 count = 0;
    if (s->valueKind == SYMBOL_VALUES) {
        Parser_ParseValue(s, Text(text), &count, min, max, 0);
    } else {
        i32 n = 0;
        Str_ParseFloatList(Text(text), static_cast<float*>(v->values), &n, i32(s->capacity), min, max, 0);
        count = u32(n);
    }
    Variable_SetCount(v, i32(count));
    v->lastCount = i32(s->count);
    for (u32 i = 0; i < s->capacity; i++) {
        if (s->valueKind == SYMBOL_VALUES)
            Parser_CopyValue(&static_cast<SCRIPT_VALUE*>(v->pending)[i], &static_cast<SCRIPT_VALUE*>(v->values)[i]);
        else
            static_cast<float*>(v->pending)[i] = static_cast<float*>(v->values)[i];
    }
    v->midi.sentOnce = 0;
}

// Adapters so Object_ForEachInTree can update each target kind.
void UpdateOsc(OBJECT* o, void*) { Object_UpdateOscTarget(o); }
void UpdateMidi(OBJECT* o, void*) { Object_UpdateMidiTarget(o); }
void UpdateKbMouse(OBJECT* o, void*) { Object_UpdateKbMouseTarget(o); }

} // namespace

// Applies the send bits, the three routing targets and every stored attribute of plain type, then
// returns the attributes left on the tag. Send is applied before the engine check, but targets and
// attributes are not applied for an object outside an engine, which returns null.
XML_ATTRIBUTE_LIST* Object_ReadCommonXml(OBJECT* object, XML_TAG* tag, int withAttributes)
{
    if (!tag || !object) return nullptr;
    const OBJECT_XML_NAMES& n = ObjectXml_Names();
    i32 send = 0;
    if (TakeInt(tag, n.send, &send, 0, 2147483647))
        object->objectFlags = (object->objectFlags & ~0x81u) | (u32(send) & 0x81);
    if (!Window_IsWindow(object->owner) || !Object_FindEngine(object->owner)) return nullptr;
    struct {
        const string* name;
        i32* stored;
        OBJECT_TREE_FN update;
    } targets[3] = {{&n.oscTarget, &object->oscTarget, UpdateOsc},
                    {&n.midiTarget, &object->midiTarget, UpdateMidi},
                    {&n.kbmouseTarget, &object->kbMouseTarget, UpdateKbMouse}};
    for (auto& t : targets) {
        i32 v = *t.stored;
        // A present attribute with the same value triggers no walk. A changed one re-resolves
        // every object in the tree below this object.
        if (TakeInt(tag, *t.name, &v, -3, 7) && v != *t.stored) {
            *t.stored = v;
            Object_ForEachInTree(object, t.update, nullptr);
        }
    }
    ATTRIBUTE_LIST* list = withAttributes ? Object_GetAttributes(object) : nullptr;
    for (ATTRIBUTE* a = list ? list->first : nullptr; a; a = a->next) {
        // Attributes marked not stored, and types numbered above ATTRIBUTE_FLOAT, are skipped.
        if ((a->flags & ATTRIBUTE_NOT_STORED) || a->type > ATTRIBUTE_FLOAT) continue;
        const string* s = Get(tag, *a);
        if (!s) continue;
        void* field = Attribute_Field(a, object);
        if (a->type == ATTRIBUTE_STRING) {
            static_cast<string*>(field)->AssignString(s);
        } else if (a->type == ATTRIBUTE_INT) {
            i32 values[256];
            i32 count = 0;
            // Lists are limited to the attribute's count and at most 256 values, and clamped to
            // its range. Slots beyond the parsed count keep their values.
            Str_ParseIntList(Text(s), values, &count, a->count < 256 ? a->count : 256, a->imin, a->imax, 0);
            for (i32 i = 0; i < count; i++) static_cast<i32*>(field)[i] = values[i];
        } else {
            float values[256];
            i32 count = 0;
            Str_ParseFloatList(Text(s), values, &count, a->count < 256 ? a->count : 256, a->fmin, a->fmax, 0);
            for (i32 i = 0; i < count; i++) static_cast<float*>(field)[i] = values[i];
        }
        Xml_TakeAttrString(&tag->attributes, a, nullptr);
    }
    return &tag->attributes;
}

// The name attribute holds a header, optionally followed by "= expression". Without paste, an
// existing variable of that name is updated; with paste, a new one is created under a free name.
// Attributes that are absent leave their fields as they are.
long Variable_ReadXml(OBJECT* object, XML_TAG* tag, u32 flags, string* undo)
{
    const OBJECT_XML_NAMES& n = ObjectXml_Names();
    ENGINE* engine = EngineOf(object);
    const string* nameAttr = Get(tag, n.name);
    if (!nameAttr || !engine) return 0;
    bool paste = flags & WINDOW_XML_READ_PASTE, inDelete = flags & WINDOW_XML_READ_IN_DELETE;
    dstring stripped;
    Parser_StripTabs(&stripped, nameAttr->text);
    cstring<256> header;
    const char* after = header.ReadToken(stripped.text, "=", true);
    bool hasExpression = after && *after == '=';
    cstring<256> bare, arguments;
    if (!SplitHeader(engine, header.text, &bare, &arguments)) return 0;

    VARIABLE* v = nullptr;
    SYMBOL* found = Scope_FindSymbol(&object->scope, bare.text);
    // On paste, the name is always made free, so pasting never overwrites a variable.
    if (found && found->kind == SYMBOL_KIND_VARIABLE && !paste) {
        v = static_cast<VARIABLE*>(found->owner);
        // The full state is written to undo before anything changes, and a new variable is written
        // with mask 0.
        if (undo) Variable_WriteXml(v, undo, XMLMASK_ALL);
    } else {
        // A delete of a variable that does not exist succeeds, since there is nothing to remove.
        if (inDelete) return 1;
        if (!Object_MakeNameFree(&object->scope, &bare)) return 0;
        cstring<256> full;
        full.AssignString(&bare);
        full.AppendString(&arguments);
        // New variables get VARIABLE_MAX_VALUES slots and start with one value.
        v = Object_CreateVariable(object, full.text, VARIABLE_MAX_VALUES, VARIABLE_RUNTIME | VARIABLE_SEND, 1);
        if (!v) return 0;
        Variable_SetCount(v, 1);
        if (undo) Variable_WriteXml(v, undo, 0);
    }
    // Only runtime variables are freed in a delete.
    if (inDelete && (v->flags & VARIABLE_RUNTIME)) {
        Variable_Free(v);
        return 1;
    }

    const string* value = Get(tag, n.value);
    // Built-in values are kept between 0 and 1 unless the variable is unlimited. Setting
    // OBJECT_PARAM_FROM_OUTSIDE records that a value came from the file.
    if (v->flags & VARIABLE_BUILTIN) {
        if (!(object->objectFlags & OBJECT_IGNORE_PARAM_VALUES) && value && v->values) {
            object->objectFlags |= OBJECT_PARAM_FROM_OUTSIDE;
            bool wide = v->flags & VARIABLE_UNLIMITED;
            ReadValues(v, value, wide ? -FLT_MAX : 0.0f, wide ? FLT_MAX : 1.0f);
        }
    } else if (hasExpression) {
        cstring<512> expression;
        expression.Assign(after + 1);
        // An expression longer than the field is refused with a message, and the old expression
        // stays.
        if (expression.length < v->expression.Size)
            Variable_SetExpression(v, expression.text);
        else
            Sys_SetLastError("Expression too long (at most %u characters)", v->expression.Size - 1);
        // Stored values are read only when the expression did not compile.
        if (v->symbol.code.state != CODE_COMPILED && value && v->values) ReadValues(v, value, -FLT_MAX, FLT_MAX);
    }

    i32 t = v->oscTarget;
    if (TakeInt(tag, n.oscTarget, &t, -3, 7)) {
        i32 r = Object_ResolveRecordTarget(object, t, 0);
        // When a custom address is registered, it is taken out under the old target and registered
        // again under the new one.
        if (t != v->oscTarget || r != v->oscTargetResolved) {
            bool custom = v->flags & VARIABLE_CUSTOM_OSC;
            if (custom) Variable_RegisterOscAddress(v, 0);
            v->oscTarget = t;
            v->oscTargetResolved = r;
            if (custom) Variable_RegisterOscAddress(v, 1);
        }
    }
    TakeInt(tag, n.oscTrigger, &v->oscTrigger, 1, 6);
    // Send occupies the low 8 bits of the flags. Built-in variables that are not unlimited always
    // keep VARIABLE_MIDI_SCALE.
    i32 send = i32(v->flags & 0xFF);
    if (TakeInt(tag, n.send, &send, 0, 255)) {
        if ((v->flags & VARIABLE_BUILTIN) && !(v->flags & VARIABLE_UNLIMITED)) send |= VARIABLE_MIDI_SCALE;
        u32 old = v->flags;
        // Turning custom OSC off unregisters the custom address before the flags change, then
        // builds the default address. Turning it on registers the address.
        if ((old & VARIABLE_CUSTOM_OSC) && !(send & VARIABLE_CUSTOM_OSC)) Variable_RegisterOscAddress(v, 0);
        v->flags = (old & ~0xFFu) | u32(send);
        if ((old & VARIABLE_CUSTOM_OSC) && !(send & VARIABLE_CUSTOM_OSC)) Variable_UpdateOscAddress(v);
        if (!(old & VARIABLE_CUSTOM_OSC) && (send & VARIABLE_CUSTOM_OSC)) Variable_RegisterOscAddress(v, 1);
    }
    // This is read after send, so one tag can turn custom OSC on and also give its address.
    if (const string* address = Get(tag, n.oscMessage))
        if (v->flags & VARIABLE_CUSTOM_OSC) Variable_SetOscAddress(v, address->text);
    t = v->midi.target;
    // The mapping is freed when the new target does not resolve and the old stored target was not
    // -1. It is built when the new target resolves and the old stored target was -1.
    if (TakeInt(tag, n.midiTarget, &t, -3, 7)) {
        i32 r = Object_ResolveRecordTarget(object, t, 1);
        if (r < 0 && v->midi.target != TARGET_NONE) Variable_FreeMidiMapping(&v->midi);
        if (r >= 0 && v->midi.target == TARGET_NONE) Variable_RebuildMidiMapping(engine, &v->midi, 1);
        v->midi.target = t;
        v->midi.targetResolved = r;
    }
    i32 trigger = v->midi.trigger;
    if (TakeInt(tag, n.midiTrigger, &trigger, 1, 6)) v->midi.trigger = i8(trigger);
    if (Get(tag, n.midiMessage)) {
        ReadMidiMessage(tag, &v->midi);
        // Built only for a target that resolves: a stored -2 under an
        // object without a target maps nothing.
        if (v->midi.target != TARGET_NONE) Variable_RebuildMidiMapping(engine, &v->midi, v->midi.targetResolved >= 0);
    }
    if (const string* s = Get(tag, n.midiScale)) ReadPair(s, &v->midi.scaleMin, &v->midi.scaleMax, 0, 65535);
    // Between the two numbers, a minus sign is kept so a negative maximum reads. For example, "-1
    // 1" gives a factor of 0.5, and equal ends give 0.
    if (const string* s = Get(tag, n.oscScale)) {
        const char* p = Str_ParseFloat(Text(s), &v->oscScaleMin, -FLT_MAX, FLT_MAX, v->oscScaleMin);
        while (p && *p && *p != '-' && !Str_IsDigit(*p)) p++;
        Str_ParseFloat(p ? p : "", &v->oscScaleMax, -FLT_MAX, FLT_MAX, v->oscScaleMax);
        float range = v->oscScaleMax - v->oscScaleMin;
        v->oscScaleFactor = range == 0 ? 0.0f : 1.0f / range;
    }
    t = v->kbMouseTarget;
    // Keyboard and mouse targets carry no registration, so they are just stored and resolved.
    if (TakeInt(tag, n.kbmouseTarget, &t, -3, 7)) {
        v->kbMouseTarget = t;
        v->kbMouseTargetResolved = Object_ResolveRecordTarget(object, t, 2);
    }
    i32 kbTrigger = v->kbMouseTrigger;
    if (TakeInt(tag, n.kbmouseTrigger, &kbTrigger, 1, 6)) v->kbMouseTrigger = u8(kbTrigger);
    if (const string* s = Get(tag, n.kbmouseMessage)) {
        i32 values[3], count = 0;
        // At most three values are read; later fields keep their values when fewer are given.
        Str_ParseIntList(Text(s), values, &count, 3, INT32_MIN, INT32_MAX, 0);
        for (i32 i = 0; i < count; i++) v->kbMouseMessage[i] = i16(values[i]);
    }
    if (const string* s = Get(tag, n.kbmouseScale)) {
        i32 values[4], count = 0;
        Str_ParseIntList(Text(s), values, &count, 4, INT32_MIN, INT32_MAX, 0);
        for (i32 i = 0; i < count; i++) v->kbMouseScale[i] = i16(values[i]);
    }
    // The callback fires only for a variable that belongs to this object.
    if (engine->onVariableChanged && v->owner == object) engine->onVariableChanged(v, engine->context, 0);
    return 1;
}

// A pasted name that clashes is given a number suffix and creates a new record. Without paste, the
// named record is updated, or created when missing. A record that cannot be created still returns
// 1.
long CustomMidi_ReadXml(OBJECT* object, XML_TAG* tag, u32 flags, string* undo)
{
    const OBJECT_XML_NAMES& n = ObjectXml_Names();
    ENGINE* engine = EngineOf(object);
    cstring<64> name;
    if (!Xml_TakeAttrString(&tag->attributes, &n.name, &name)) return 0;
    bool paste = flags & WINDOW_XML_READ_PASTE, inDelete = flags & WINDOW_XML_READ_IN_DELETE;
    CUSTOMMIDI* m = Object_FindCustomMidi(object, name.text);
    bool created = false;
    if (m && paste) {
        // A delete during paste removes the record found by that name.
        if (inDelete) {
            delete m;
            return 1;
        }
        i32 i = 0;
        for (; i <= OBJECT_NAME_TRIES && Object_FindCustomMidi(object, name.text); i++)
            Object_IncrementNameSuffix(&name, 0);
        if (i > OBJECT_NAME_TRIES) {
            Sys_SetLastError("Name already exist");
            return 0;
        }
        m = nullptr;
    } else if (m) {
        if (undo) CustomMidi_WriteXml(m, undo, XMLMASK_ALL);
    } else if (inDelete) {
        return 1;
    }
    if (!m) {
        m = Object_AddCustomMidi(object, name.text);
        if (!m) return 1;
        created = true;
        if (undo) CustomMidi_WriteXml(m, undo, 0);
    }
    // An existing record is deleted here, after its undo text has been written.
    if (inDelete) {
        delete m;
        return 1;
    }
    i32 status = i32(m->status);
    if (TakeInt(tag, n.message, &status, 0, 2147483647)) m->status = u32(status);
    struct {
        const string* name;
        cstring<256>* text;
        CODE_BLOCK* code;
    } texts[4] = {{&n.data1, &m->data1, &m->data1Code},
                  {&n.data2, &m->data2, &m->data2Code},
                  {&n.channel, &m->channel, &m->channelCode},
                  {&n.triggerScript, &m->triggerScript, &m->triggerCode}};
    // Each text is compiled only when it fits its field.
    for (auto& x : texts)
        if (const string* s = Get(tag, *x.name))
            if (AssignFitting(x.text, s, "Expression")) CustomMidi_Compile(m, x.code, x.text);
    // A new record without a channel attribute, and with status at most 239, gets the low four
    // status bits plus one as its channel. For example, status 147 gives "4".
    if (created && !Get(tag, n.channel) && m->status <= 239) {
        m->channel.Format("%d", i32(m->status & 15) + 1);
        CustomMidi_Compile(m, &m->channelCode, &m->channel);
    }
    i32 flag = i32(m->flag & 0xFF);
    if (TakeInt(tag, n.flag, &flag, 0, 255)) m->flag = (m->flag & ~0xFFu) | u32(flag);
    i32 t = m->target;
    if (TakeInt(tag, n.target, &t, -3, 7)) {
        m->target = t;
        m->targetResolved = Object_ResolveRecordTarget(object, t, 1);
    }
    // Up to four trigger values from 0 to 6 are read; missing ones keep their values.
    if (const string* s = Get(tag, n.trigger)) {
        i32 values[4], count = 0;
        Str_ParseIntList(Text(s), values, &count, 4, 0, 6, 0);
        for (i32 i = 0; i < count; i++) m->trigger[i] = values[i];
    }
    if (const string* s = Get(tag, n.scale)) ReadPair(s, &m->scaleMin, &m->scaleMax, 0, 65535);
    if (engine && engine->onMidiOutputChanged) engine->onMidiOutputChanged(m, engine->context, 0);
    return 1;
}

// The position in the table is the type returned. A name is matched only on equal length too, and
// an unknown name gives TRIGGER_MANUAL.
static u32 Script_TypeByName(const char* name)
{
    static const char* names[] = {"onExpression", "onFrame", "onOSC", "onMIDI", "manual", "onLoad", "onClock"};
    for (u32 i = 0; i < 7; i++)
        if (Str_Compare(name, names[i]) == 0 && Str_Length(name) == Str_Length(names[i])) return i;
    return TRIGGER_MANUAL;
}

// Compiles again every expression and script that calls the script.
static void Script_RecompileDependants(SCRIPT* script)
{
    // The referencing owners are gathered without duplicates before any recompile, so the
    // reference walk finishes first and each owner compiles once.
    std::vector<SYMBOL*> owners;
    for (SYMBOL_REF* node = script->functionSymbol.references.first; node; node = node->next)
        if (node->block && node->block->owner) {
            SYMBOL* s = node->block->owner;
            bool seen = false;
            for (SYMBOL* o : owners) seen = seen || o == s;
            if (!seen) owners.push_back(s);
        }
    for (SYMBOL* s : owners) {
        if (s->kind == SYMBOL_KIND_VARIABLE) {
            VARIABLE* v = static_cast<VARIABLE*>(s->owner);
            // Built-in variables and those without an expression are skipped. The others get a
            // copy of their own expression, not the field itself.
            if (v && !(v->flags & VARIABLE_BUILTIN) && v->expression.length) {
                cstring<256> text;
                text.AssignString(&v->expression);
                Variable_SetExpression(v, text.text);
            }
        } else if (SCRIPT* other = Script_FromSymbol(s)) {
            if (other->source.length) Script_Compile(other);
            if (other->triggerScript.length) Script_CompileTrigger(other);
            ENGINE* engine = other->owner ? other->owner->engine : nullptr;
            if (engine && engine->onScriptChanged) engine->onScriptChanged(other, engine->context, 0);
        }
    }
}

// Finds or creates the script by its bare name, as for variables. It then applies source, trigger
// text, flags, trigger type or hook, MIDI settings and clocks, recompiling whatever calls the
// script when it compiled.
long Script_ReadXml(OBJECT* object, XML_TAG* tag, u32 flags, string* undo)
{
    const OBJECT_XML_NAMES& n = ObjectXml_Names();
    ENGINE* engine = EngineOf(object);
    const string* nameAttr = Get(tag, n.name);
    if (!nameAttr || !engine) return 0;
    bool paste = flags & WINDOW_XML_READ_PASTE, inDelete = flags & WINDOW_XML_READ_IN_DELETE;
    cstring<256> header;
    Parser_StripTabs(&header, nameAttr->text);
    cstring<256> bare, arguments;
    if (!SplitHeader(engine, header.text, &bare, &arguments)) return 0;

    SCRIPT* script = nullptr;
    SYMBOL* found = Scope_FindSymbol(&object->scope, bare.text);
    // Only a script symbol with a script behind it counts as found.
    if (found && found->kind == SYMBOL_KIND_SCRIPT && !paste && Script_FromSymbol(found)) {
        script = Script_FromSymbol(found);
        if (undo) Script_WriteXml(script, undo, XMLMASK_ALL);
    } else {
        if (inDelete) return 1;
        if (!Object_MakeNameFree(&object->scope, &bare)) return 0;
        cstring<256> full;
        full.AssignString(&bare);
        // A header without arguments gets "()".
        full.Append(arguments.length ? arguments.text : "()");
        script = Object_AddScript(object, full.text);
        if (!script) return 1;
        if (undo) Script_WriteXml(script, undo, 0);
    }
    if (inDelete) {
        delete script;
        return 1;
    }
    bool compiled = false;
    cstring<256> wanted;
    // If the current header does not match the one built from the trigger type and hook, the
    // script is renamed and compiled.
    Script_BuildHeader(script, script->triggerType, Script_GetSubscribedHook(script), &wanted);
    if (wanted.Compare(Script_Header(script)) != 0 && Script_Rename(script, wanted.text)) {
        Script_Compile(script);
        compiled = true;
    }
    if (const string* s = Get(tag, n.scriptText))
        if (AssignFitting(&script->source, s, "Script")) {
            Script_Compile(script);
            compiled = true;
        }
    if (const string* s = Get(tag, n.triggerScript))
        if (AssignFitting(&script->triggerScript, s, "Expression")) Script_CompileTrigger(script);
    i32 flag = i32(script->flag & 0xFF);
    if (TakeInt(tag, n.flag, &flag, 0, 255)) {
        u32 old = script->flag;
        script->flag = (old & ~0xFFu) | u32(flag);
        // Registration changes only when the custom OSC bit flips.
        if ((old ^ script->flag) & SCRIPT_CUSTOM_OSC) {
            if (script->flag & SCRIPT_CUSTOM_OSC) {
                Script_RegisterOscAddress(script, 1);
            } else {
                BsTree_Remove<OSC_ADDRESS_LIST, OSC_ADDRESS>(&script->oscAddress);
                Script_UpdateOscAddress(script);
            }
        }
    }
    u32 type = script->triggerType;
    SCRIPT_HOOK* hook = Script_GetSubscribedHook(script);
    bool typeGiven = false;
    cstring<64> triggerName;
    // A non-empty trigger name wins over triggerType. A matching hook makes the type TRIGGER_HOOK;
    // otherwise the name is looked up in the table.
    if (Xml_TakeAttrString(&tag->attributes, &n.triggerName, &triggerName) && triggerName.length) {
        typeGiven = true;
        hook = Object_FindScriptHook(object, triggerName.text);
        type = hook ? TRIGGER_HOOK : Script_TypeByName(triggerName.text);
    } else {
        i32 t = i32(type);
        // A numeric type clears the hook.
        if (TakeInt(tag, n.triggerType, &t, 0, 6)) {
            typeGiven = true;
            type = u32(t);
            hook = nullptr;
        }
    }
    // Only a given type or hook that differs rebuilds the header, recompiles, resubscribes, redoes
    // the MIDI mapping and registers the OSC address again.
    if (typeGiven && (type != script->triggerType || hook != Script_GetSubscribedHook(script))) {
        script->triggerType = type;
        cstring<256> rebuilt;
        Script_BuildHeader(script, type, hook, &rebuilt);
        if (rebuilt.Compare(Script_Header(script)) != 0) Script_Rename(script, rebuilt.text);
        Script_Compile(script);
        compiled = true;
        ScriptSubscriber_Attach(&script->subscriber, hook);
        if (type == TRIGGER_MIDI && script->midi.target != TARGET_NONE)
            Variable_RebuildMidiMapping(engine, &script->midi, script->midi.targetResolved >= 0);
        else
            Variable_FreeMidiMapping(&script->midi);
        BsTree_Remove<OSC_ADDRESS_LIST, OSC_ADDRESS>(&script->oscAddress);
        Script_RegisterOscAddress(script, 1);
    }
    i32 t = script->midi.target;
    if (TakeInt(tag, n.midiTarget, &t, -3, 7)) {
        i32 r = Object_ResolveRecordTarget(object, t, 1);
        if (r < 0 && script->midi.target != TARGET_NONE) Variable_FreeMidiMapping(&script->midi);
        // A mapping is built only for a script triggered by MIDI.
        if (r >= 0 && script->midi.target == TARGET_NONE && script->triggerType == TRIGGER_MIDI)
            Variable_RebuildMidiMapping(engine, &script->midi, 1);
        script->midi.target = t;
        script->midi.targetResolved = r;
    }
    if (Get(tag, n.midiMessage)) {
        ReadMidiMessage(tag, &script->midi);
        if (script->midi.target != TARGET_NONE && script->triggerType == TRIGGER_MIDI)
            Variable_RebuildMidiMapping(engine, &script->midi, script->midi.targetResolved >= 0);
    }
    // Dependants recompile after the script itself has compiled.
    if (compiled) Script_RecompileDependants(script);
    if (const string* s = Get(tag, n.oscMessage))
        if (script->flag & SCRIPT_CUSTOM_OSC) Script_SetOscAddress(script, s->text);
    i32 trigger = i32(script->trigger);
    if (TakeInt(tag, n.trigger, &trigger, 0, 6)) script->trigger = u32(trigger);
    TakeInt(tag, n.clock, &script->clock, 0, 7);
    TakeInt(tag, n.clockDiv, &script->clockDiv, 1, 256);
    // The trigger symbol is always marked dirty. The function symbol is marked only for load
    // scripts.
    script->triggerSymbol.flags |= SYMBOL_DIRTY;
    if (script->triggerType == TRIGGER_LOAD) script->functionSymbol.flags |= SYMBOL_DIRTY;
    if (engine->onScriptChanged) engine->onScriptChanged(script, engine->context, 0);
    return 1;
}

// VARIABLE, PARAM and FUNCTION all read as variables. An unknown tag returns 1 and changes
// nothing.
long Object_ReadXmlTag(OBJECT* object, XML_TAG* tag, u32 flags, string* undo)
{
    if (!tag || !object) return 0;
    const OBJECT_XML_NAMES& n = ObjectXml_Names();
    if (tag->CompareString(&n.variable) == 0 || tag->CompareString(&n.param) == 0 ||
        tag->CompareString(&n.function) == 0)
        return Variable_ReadXml(object, tag, flags, undo);
    if (tag->CompareString(&n.midiout) == 0) return CustomMidi_ReadXml(object, tag, flags, undo);
    if (tag->CompareString(&n.script) == 0) return Script_ReadXml(object, tag, flags, undo);
    if (tag->CompareString(&n.resource) == 0) return ProjectResource_ReadXml(object, tag, flags, undo);
    return 1;
}
