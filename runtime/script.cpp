// Scripts: creation, copies, headers per trigger type, compiling, token
// marks and the OSC address.
#include "runtime/script.h"

#include <new>

#include "foundation/error.h"
#include "foundation/mem.h"
#include "foundation/text.h"
#include "runtime/budget.h"
#include "runtime/edit_refresh.h"
#include "runtime/engine.h"
#include "runtime/runtime_local.h"
#include "script/compile.h"
#include "script/vm.h"

// Shared by every script; the pre-increment makes the first serial handed out 1.
static u32 Script_Serial = 0;
u32 Script_NextSerial() { return ++Script_Serial; }

// Each trigger value starts initialised, and the OSC address, MIDI route and both symbols point
// back at this script with kind 1, where a variable's constructor uses 0. The trigger symbol goes
// into the script's own triggerSymbols tree, which the destructor empties, and each construction
// takes a fresh serial.
SCRIPT::SCRIPT()
{
    for (SCRIPT_VALUE& v : triggerValues) Parser_InitValue(&v);
    oscAddress.ownerKind = 1;
    oscAddress.owner = this;
    midi.kind = 1;
    midi.owner = this;
    triggerSymbol.kind = SYMBOL_KIND_SCRIPT;
    triggerSymbol.owner = this;
    functionSymbol.kind = SYMBOL_KIND_SCRIPT;
    functionSymbol.owner = this;
    BsTree_Insert<SYMBOL_LIST, SYMBOL>(&triggerSymbols, &triggerSymbol, true);
    subscriber.script = this;
    serial = Script_NextSerial();
}

SCRIPT::~SCRIPT()
{
    // Only a script with an owner that sits in an object's list reports its removal, with 1, to
    // onScriptChanged; a script deleted in Object_AddScript after a failed definition has no owner
    // yet and reports nothing.
    bool listed = element<SCRIPT_LIST, SCRIPT>::owner != nullptr;
    if (owner && listed) {
        for (SCRIPT_VALUE& v : triggerValues) Parser_ResetValue(&v);
        ENGINE* engine = owner->engine;
        if (engine && engine->onScriptChanged) engine->onScriptChanged(this, engine->context, 1);
    }
    // Marks, hook subscription, both symbols, the trigger-symbol tree, the MIDI mapping and the
    // engine's OSC entry are all let go before the base destructor unlinks the script.
    Script_ClearTokenMarks(&tokenMarks);
    ScriptSubscriber_Attach(&subscriber, nullptr);
    Symbol_Detach(&triggerSymbol);
    Symbol_Detach(&functionSymbol);
    while (SYMBOL* s = triggerSymbols.first) BsTree_Remove<SYMBOL_LIST, SYMBOL>(s);
    Variable_FreeMidiMapping(&midi);
    BsTree_Remove<OSC_ADDRESS_LIST, OSC_ADDRESS>(&oscAddress);
    for (SCRIPT_VALUE& v : triggerValues) Parser_ResetValue(&v);
    source.Clear();
    triggerScript.Clear();
    // The base destructor unlinks the script from its list.
}

// The allocation function is noexcept, so a block the budget refuses makes the new expression
// yield null without constructing, which Object_AddScript checks.
void* SCRIPT::operator new(size_t size) noexcept { return Budget_Alloc(size); }
void SCRIPT::operator delete(void* p) { Budget_Free(p); }

void Script_Construct(SCRIPT* script)
{
    if (script) ::new (script) SCRIPT();
}

static ENGINE* Script_Engine(const SCRIPT* script)
{
    ENGINE* engine = script->owner ? script->owner->engine : nullptr;
    return engine ? engine : Engine_GetCurrent();
}

SCRIPT* Script_FromSymbol(SYMBOL* symbol)
{
    return symbol && symbol->kind == SYMBOL_KIND_SCRIPT ? static_cast<SCRIPT*>(symbol->owner) : nullptr;
}

SCRIPT* Object_AddScript(OBJECT* object, const char* header)
{
    if (!object) return nullptr;
    ENGINE* engine = object->engine ? object->engine : Engine_GetCurrent();
    if (!engine) return nullptr;
    // SCRIPT_NAME_CAPACITY counts the terminator: a 63-character header passes, a 64-character one
    // is refused.
    if (u32(Str_Length(header)) >= SCRIPT_NAME_CAPACITY) {
        Sys_SetLastError("Name too long (at most %u characters)", SCRIPT_NAME_CAPACITY - 1);
        return nullptr;
    }
    SCRIPT* script = new SCRIPT();
    if (!script) return nullptr;
    script->Assign(header);
    script->triggerSymbols.scope = &object->scope;
    // The function symbol is defined in the object's scope before owner is set, so the delete on
    // failure runs the destructor without an owner.
    if (!Parser_DefineUserFunction(&engine->vm, &object->scope, &script->functionSymbol, header, 0)) {
        Sys_SetLastError("%s", engine->vm.error.text ? engine->vm.error.text : "");
        delete script;
        return nullptr;
    }
    script->owner = object;
    // The address is in no tree yet, so this only fills in the default path from the object's
    // scope and the function name.
    Script_UpdateOscAddress(script);
    List_Append<SCRIPT_LIST, SCRIPT>(&object->scripts, script);
    Engine_NoteName(engine, script->functionSymbol.text);
    if (engine->onScriptChanged) engine->onScriptChanged(script, engine->context, 0);
    return script;
}

// Takes header, owner, flags, trigger settings, OSC text, source, trigger text and serial, and
// subscribes the target to the source's hook; the target's compiled code, trigger values, token
// marks and MIDI route stay as they are.
void Script_Copy(SCRIPT* script, const SCRIPT* source)
{
    if (!script || !source || script == source) return;
    script->AssignString(source);
    script->owner = source->owner;
    script->flag = source->flag;
    script->trigger = source->trigger;
    script->triggerType = source->triggerType;
    script->oscAddress.AssignString(&source->oscAddress);
    script->source.AssignString(&source->source);
    script->triggerScript.AssignString(&source->triggerScript);
    script->serial = source->serial;
    ScriptSubscriber_Attach(&script->subscriber, source->subscriber.owner ? source->subscriber.owner->hook : nullptr);
}

void Script_CopyConstruct(SCRIPT* script, const SCRIPT* source)
{
    if (!script) return;
    ::new (script) SCRIPT();
    // The constructor's fresh serial survives Script_Copy, which would take the source's; a null
    // source leaves a plain new script.
    u32 serial = script->serial;
    Script_Copy(script, source);
    script->serial = serial; // a copy is a new script
}

// ---- Headers and compiling ---------------------------------------------------------------

void Script_BuildHeader(SCRIPT* script, u32 type, SCRIPT_HOOK* hook, string* out)
{
    cstring<68> bare;
    // The bare name is the header up to its first '(', space or tab: header Blink(x, y) with an
    // OSC trigger gives Blink(OSC_ARGS).
    bare.ReadToken(Script_Header(script), "( \t", false);
    switch (type) {
    case TRIGGER_EXPRESSION:
    case TRIGGER_FRAME:
    case TRIGGER_LOAD:
    case TRIGGER_CLOCK: out->Format("%s()", bare.text); return;
    case TRIGGER_OSC: out->Format("%s(OSC_ARGS)", bare.text); return;
    case TRIGGER_MIDI: out->Format("%s(MIDI_ARGS)", bare.text); return;
    case TRIGGER_HOOK:
        if (hook && hook->argumentNames && hook->argumentNames->length) {
            out->Format("%s(%s)", bare.text, hook->argumentNames->text);
            return;
        }
        break;
    default: break;
    }
    // Manual and unknown types, and a hook without argument names, keep the current header.
    out->AssignString(script);
}

int Script_Rename(SCRIPT* script, const char* header)
{
    ENGINE* engine = Script_Engine(script);
    if (!engine || !script->owner || u32(Str_Length(header)) >= SCRIPT_NAME_CAPACITY) return 0;
    SYMBOL* f = &script->functionSymbol;
    SYMBOL_LIST* list = f->element<SYMBOL_LIST, SYMBOL>::owner;
    cstring<68> old;
    old.AssignString(f);
    u32 oldFlags = f->flags, oldArity = f->arity;
    // The symbol is out of its tree while its text changes; old text, flags and arity are saved so
    // any failure restores them and reinserts it.
    if (list) BsTree_Remove<SYMBOL_LIST, SYMBOL>(f);
    // An empty parsed name fails, as does a tree that refuses the new name.
    int ok = Parser_ParsePrototype(&engine->vm, header, f) && f->length;
    // A rename compiles nothing: its parameters must not reach the next compile.
    engine->vm.paramCount = 0;
    if (ok && list && !BsTree_Insert<SYMBOL_LIST, SYMBOL>(list, f, false)) ok = 0;
    if (!ok) {
        f->AssignString(&old);
        f->flags = oldFlags;
        f->arity = oldArity;
        if (list) BsTree_Insert<SYMBOL_LIST, SYMBOL>(list, f, true);
        return 0;
    }
    script->Assign(header);
    Engine_NoteName(engine, old.text);
    Engine_NoteName(engine, f->text);
    return 1;
}

int Script_Compile(SCRIPT* script)
{
    ENGINE* engine = Script_Engine(script);
    if (!engine || !script->owner) return 0;
    SYMBOL* f = &script->functionSymbol;
    // The name is unchanged here, so the symbol keeps its place in the tree.
    u32 keep = f->flags & ~(SYMBOL_FUNCTION);
    Parser_ParsePrototype(&engine->vm, Script_Header(script), f);
    f->flags |= keep;
    // Old marks go first, as the compiler records new ones through Script_RecordTokenMark with the
    // script as argument.
    Script_ClearTokenMarks(&script->tokenMarks);
    if (!script->source.length) {
        Parser_ClearCode(&f->code);
        return 1;
    }
    return Parser_CompileScript(&engine->vm, &script->owner->scope, &f->code, script->source.text, f,
                                Script_RecordTokenMark, script);
}

int Script_CompileTrigger(SCRIPT* script)
{
    ENGINE* engine = Script_Engine(script);
    // The old code is cleared first, so a script without engine, owner or trigger text ends with
    // no trigger code and still returns 1.
    Parser_ClearCode(&script->triggerSymbol.code);
    if (!engine || !script->owner || !script->triggerScript.length) return 1;
    return Parser_CompileExpression(&engine->vm, &script->owner->scope, &script->triggerSymbol.code,
                                    script->triggerScript.text, &script->triggerSymbol);
}

// ---- Token marks -------------------------------------------------------------------------

void Script_RecordTokenMark(u32 offset, u32 kind, void* argument)
{
    SCRIPT* script = static_cast<SCRIPT*>(argument);
    // Marks are kept only in editor mode; a refused allocation silently drops the mark.
    if (!script || !Engine_IsEditorMode(Script_Engine(script))) return;
    TOKEN_MARK* mark = static_cast<TOKEN_MARK*>(Mem_Alloc(sizeof(TOKEN_MARK), 0));
    if (!mark) return;
    new (mark) TOKEN_MARK();
    mark->offset = offset;
    mark->kind = kind;
    List_Append<TOKEN_MARK_LIST, TOKEN_MARK>(&script->tokenMarks, mark);
}

void Script_ClearTokenMarks(TOKEN_MARK_LIST* list)
{
    if (!list) return;
    while (TOKEN_MARK* mark = list->first) {
        List_UnlinkNode<TOKEN_MARK_LIST, TOKEN_MARK>(mark);
        Mem_Free(mark, 0);
    }
}

// ---- OSC address -------------------------------------------------------------------------

static bool Script_InOscList(const SCRIPT* script)
{
    // Only OSC-triggered scripts with a custom address enter the engine's address tree.
    return script->triggerType == TRIGGER_OSC && (script->flag & SCRIPT_CUSTOM_OSC);
}

void Script_RegisterOscAddress(SCRIPT* script, int enter)
{
    // Scripts without a custom address are untouched. The entry is always taken out first, and
    // enter 0 or a failed list test leaves it out, which is how a script is unregistered.
    if (!script || !(script->flag & SCRIPT_CUSTOM_OSC)) return;
    BsTree_Remove<OSC_ADDRESS_LIST, OSC_ADDRESS>(&script->oscAddress);
    ENGINE* engine = script->owner ? script->owner->engine : nullptr;
    if (enter && engine && Script_InOscList(script))
        BsTree_Insert<OSC_ADDRESS_LIST, OSC_ADDRESS>(&engine->oscAddresses, &script->oscAddress, true);
}

void Script_SetOscAddress(SCRIPT* script, const char* text)
{
    if (!script || !(script->flag & SCRIPT_CUSTOM_OSC)) return;
    // The entry is out of the engine tree while its text is rewritten, then goes back through
    // Script_RegisterOscAddress.
    BsTree_Remove<OSC_ADDRESS_LIST, OSC_ADDRESS>(&script->oscAddress);
    Osc_CleanAddress(&script->oscAddress, text);
    Script_RegisterOscAddress(script, 1);
}

void Script_UpdateOscAddress(SCRIPT* script)
{
    if (!script) return;
    // The default path overwrites any custom text; only an address that was listed is registered
    // again, and registering still requires the custom flag.
    bool listed = script->oscAddress.element<OSC_ADDRESS_LIST, OSC_ADDRESS>::owner != nullptr;
    if (listed) BsTree_Remove<OSC_ADDRESS_LIST, OSC_ADDRESS>(&script->oscAddress);
    Object_DefaultOscAddress(script->owner, script->functionSymbol.text, &script->oscAddress);
    if (listed) Script_RegisterOscAddress(script, 1);
}
