// Expression variables: definition, value arrays under the budget, the
// expression, script write-back and destruction.
#include "runtime/variable.h"

#include <cstring>
#include <new>

#include "foundation/error.h"
#include "foundation/text.h"
#include "runtime/budget.h"
#include "runtime/edit_refresh.h"
#include "runtime/engine.h"
#include "runtime/runtime_local.h"
#include "script/compile.h"
#include "script/vm.h"

// The symbol is marked as a variable with Variable_Evaluator as its evaluator; address and route
// point back with kind 0, where a script's use 1.
VARIABLE::VARIABLE()
{
    symbol.kind = SYMBOL_KIND_VARIABLE;
    symbol.evaluator = Variable_Evaluator;
    symbol.owner = this;
    oscAddress.ownerKind = 0;
    oscAddress.owner = this;
    midi.kind = 0;
    midi.owner = this;
}

// All release work is in Variable_Destruct; it clears owner, so running it before this destructor
// makes the second pass skip the owned part.
VARIABLE::~VARIABLE() { Variable_Destruct(this); }

void Variable_Construct(VARIABLE* variable)
{
    if (variable) new (variable) VARIABLE();
}

static ENGINE* Variable_Engine(const VARIABLE* variable)
{
    // The owner's engine, else one found through the owner, else the current engine.
    ENGINE* engine = variable->owner ? variable->owner->engine : nullptr;
    if (!engine && variable->owner) engine = Object_FindEngine(variable->owner);
    return engine ? engine : Engine_GetCurrent();
}

static u32 Variable_ElementSize(u32 valueKind)
{
    return valueKind == SYMBOL_VALUES ? sizeof(SCRIPT_VALUE) : sizeof(float);
}

static void Variable_ReleaseArrays(VARIABLE* variable)
{
    // One block holds both arrays of capacity elements, values then pending, so 2 * capacity
    // values are released and one free returns both.
    if (!variable->values) return;
    if (variable->symbol.valueKind == SYMBOL_VALUES) {
        SCRIPT_VALUE* v = static_cast<SCRIPT_VALUE*>(variable->values);
        for (u32 i = 0; i < 2 * variable->symbol.capacity; i++) Parser_ReleaseValue(&v[i]);
    }
    Budget_Free(variable->values);
    variable->values = variable->pending = nullptr;
    variable->symbol.values = nullptr;
}

void Variable_MarkDependants(VARIABLE* variable)
{
    if (!variable) return;
    // Built-ins mark dependants with SYMBOL_DIRTY, user variables with SYMBOL_DIRTY_USER.
    Symbol_MarkDependants(&variable->symbol, (variable->flags & VARIABLE_BUILTIN) ? SYMBOL_DIRTY : SYMBOL_DIRTY_USER);
}

static void Variable_Changed(VARIABLE* variable, long removed)
{
    ENGINE* engine = variable->owner ? variable->owner->engine : nullptr;
    if (engine && engine->onVariableChanged) engine->onVariableChanged(variable, engine->context, removed);
}

int Object_DefineVariable(OBJECT* object, VARIABLE* variable, const char* name, u32 capacity, u32 flags,
                          u32 scriptValues)
{
    if (!object || !variable) return 0;
    // Capacity is clamped to VARIABLE_MAX_VALUES; zero is refused without setting an error.
    if (capacity > VARIABLE_MAX_VALUES) capacity = VARIABLE_MAX_VALUES;
    if (capacity == 0) return 0;
    // A header cut to the field would be saved as another (or no) header.
    if (u32(Str_Length(name)) >= variable->name.capacity) {
        Sys_SetLastError("Name too long (at most %u characters)", variable->name.capacity - 1);
        return 0;
    }
    u32 kind = scriptValues ? SYMBOL_VALUES : SYMBOL_FLOATS;
    // Float example: capacity 4 gives 2 * 4 * 4 = 32 bytes, the pending array starting 16 bytes
    // in.
    u32 bytes = 2 * capacity * Variable_ElementSize(kind);
    void* block = Budget_Alloc(bytes);
    if (!block) return 0;
    // Zero bytes are empty values (type 0, no handler, no payload): one fill
    // initialises both arrays, which matters for the 256 values of every
    // variable a project file defines.
    static_assert(VALUE_EMPTY == 0, "an empty value is all zero bytes");
    std::memset(block, 0, bytes);
    variable->values = block;
    variable->pending = static_cast<u8*>(block) + capacity * Variable_ElementSize(kind);
    variable->symbol.values = block;
    variable->symbol.capacity = variable->symbol.count = capacity;
    variable->lastCount = i32(capacity);
    variable->symbol.valueKind = kind;

    if (flags & VARIABLE_BUILTIN)
        flags |= (flags & VARIABLE_UNLIMITED) ? VARIABLE_SEND : VARIABLE_SEND | VARIABLE_MIDI_SCALE;
    variable->flags = flags;
    variable->name.Assign(name);
    ENGINE* engine = object->engine ? object->engine : Object_FindEngine(object);
    if (!engine) engine = Engine_GetCurrent();
    if (!engine || !Parser_DefineUserFunction(&engine->vm, &object->scope, &variable->symbol, name,
                                              (flags & VARIABLE_BUILTIN) ? u32(SYMBOL_BUILTIN_VAR) : 0u)) {
        if (engine) Sys_SetLastError("%s", engine->vm.error.text ? engine->vm.error.text : "");
        // Nothing is left half-defined: the block goes back.
        Variable_ReleaseArrays(variable);
        variable->symbol.capacity = variable->symbol.count = 0;
        return 0;
    }
    // Owner is set only after the definition succeeds, so a failed one leaves nothing listed or
    // owned.
    variable->owner = object;
    List_Append<VARIABLE_LIST, VARIABLE>(&object->variables, variable);
    // Built-ins come with their object, whose own name stands for them.
    if (!(flags & VARIABLE_BUILTIN)) Engine_NoteName(engine, variable->symbol.text);
    // The address is in no tree yet, so this only fills in the default path; a symbol the
    // definition left as a function gets none.
    if (!(variable->symbol.flags & SYMBOL_FUNCTION)) Variable_UpdateOscAddress(variable);
    // Only runtime variables are announced to onVariableChanged on definition.
    if (flags & VARIABLE_RUNTIME) Variable_Changed(variable, 0);
    return 1;
}

VARIABLE* Object_CreateVariable(OBJECT* object, const char* name, u32 capacity, u32 flags, u32 scriptValues)
{
    // The VARIABLE itself comes from the budget; a failed definition has already returned its
    // arrays, so the destructor and one free undo the rest.
    void* block = Budget_Alloc(sizeof(VARIABLE));
    if (!block) return nullptr;
    VARIABLE* variable = static_cast<VARIABLE*>(block);
    Variable_Construct(variable);
    if (Object_DefineVariable(object, variable, name, capacity, flags, scriptValues)) return variable;
    variable->~VARIABLE();
    Budget_Free(block);
    return nullptr;
}

void Variable_Destruct(VARIABLE* variable)
{
    if (!variable) return;
    // Only an owned variable releases its arrays and unlinks; the callback, with 1, runs only if
    // it was actually in a list.
    if (variable->owner) {
        Variable_ReleaseArrays(variable);
        bool listed = variable->element<VARIABLE_LIST, VARIABLE>::owner != nullptr;
        List_UnlinkNode<VARIABLE_LIST, VARIABLE>(variable);
        if (listed) Variable_Changed(variable, 1);
    }
    Variable_FreeMidiMapping(&variable->midi);
    MidiRoute_Release(&variable->midi);
    BsTree_Remove<OSC_ADDRESS_LIST, OSC_ADDRESS>(&variable->oscAddress);
    variable->oscAddress.Release();
    variable->expression.Release();
    variable->name.Clear();
    Symbol_Detach(&variable->symbol);
    // With owner cleared, a second call skips the owned part above.
    variable->owner = nullptr;
}

void Variable_Free(VARIABLE* variable)
{
    if (!variable) return;
    variable->~VARIABLE();
    Budget_Free(variable);
}

void Variable_CopyConstruct(VARIABLE* variable, const VARIABLE* source)
{
    Variable_Construct(variable);
    Variable_Copy(variable, source);
}

// Only name, owner, flags and expression are taken; the target's arrays are released first, so it
// ends with none and its symbol is defined in no scope here.
void Variable_Copy(VARIABLE* variable, const VARIABLE* source)
{
    if (!variable || !source || variable == source) return;
    Variable_ReleaseArrays(variable);
    variable->name.AssignString(&source->name);
    variable->owner = source->owner;
    variable->flags = source->flags;
    variable->expression.AssignString(&source->expression);
}

// ---- Expression and evaluation ---------------------------------------------------------

void Variable_Evaluate(VARIABLE* variable)
{
    ENGINE* engine = Variable_Engine(variable);
    SYMBOL* s = &variable->symbol;
    // Runs only compiled, non-function variables that have arrays; a run with no result changes
    // nothing.
    if (!engine || !variable->values || (s->flags & SYMBOL_FUNCTION) || s->code.state != CODE_COMPILED) return;
    u32 n = 0;
    SCRIPT_VALUE* result = Parser_Run(&engine->vm, &s->code, &n, nullptr, nullptr, 0);
    if (!result) return;
    // Results beyond capacity are dropped: capacity 4 and six results write four values and set
    // the count to 4.
    if (n > s->capacity) n = s->capacity;
    // A new count alone is a change; zero results never are and leave the count as it was.
    bool changed = n && n != s->count;
    for (u32 i = 0; i < n; i++) {
        if (s->valueKind == SYMBOL_VALUES) {
            SCRIPT_VALUE* values = static_cast<SCRIPT_VALUE*>(variable->values);
            if (Parser_CompareValues(&values[i], &result[i]) != 0) changed = true;
            Parser_CopyValue(&values[i], &result[i]);
            Parser_CopyValue(&static_cast<SCRIPT_VALUE*>(variable->pending)[i], &result[i]);
        } else {
            float* values = static_cast<float*>(variable->values);
            float f = Parser_ToFloat(&result[i]);
            // Floats compare by bit pattern, so 0.0 and -0.0 differ.
            if (std::memcmp(&f, &values[i], 4) != 0) changed = true;
            values[i] = static_cast<float*>(variable->pending)[i] = f;
        }
    }
    if (n) {
        s->count = n;
        variable->lastCount = i32(n);
    }
    // Both arrays hold the result, so readers see it at once; the output pass
    // then sends it once without its change test (a first value after load,
    // an edited constant), as it would a change the frame found.
    if (changed) {
        // A change clears the holder, turns touched into held and marks the dependants.
        variable->flags |= VARIABLE_CHANGED;
        variable->holder = 0;
        s->flags = (s->flags & ~u32(SYMBOL_TOUCHED)) | SYMBOL_HELD;
        Variable_MarkDependants(variable);
    }
}

int Variable_SetExpression(VARIABLE* variable, const char* text)
{
    if (!variable) return 0;
    SYMBOL* s = &variable->symbol;
    // Old code is cleared first, so any failure below leaves no compiled expression.
    Parser_ClearCode(&s->code);
    variable->expression.Assign(text);
    // A refused block would leave the text cut short: nothing of it runs.
    if (variable->expression.length < u32(Str_Length(text)) &&
        variable->expression.length < variable->expression.Size - 1) {
        variable->expression.Clear();
        Sys_SetLastError("Not enough memory for the expression of %s", variable->name.text);
        Variable_Changed(variable, 0);
        return 0;
    }
    ENGINE* engine = Variable_Engine(variable);
    if (variable->expression.length && engine && variable->owner) {
        PARSER* ctx = &engine->vm;
        Parser_ParsePrototype(ctx, variable->name.text, nullptr);
        if (!Parser_CompileExpression(ctx, &variable->owner->scope, &s->code, variable->expression.text, s)) {
            Variable_Changed(variable, 0);
            return 0;
        }
        // Dirty is set before the evaluation and again after it, so the flag is present however
        // the run leaves it.
        s->flags |= SYMBOL_DIRTY;
        Variable_Evaluate(variable);
        s->flags |= SYMBOL_DIRTY;
    }
    // The change is reported on every path past the null check, an empty expression included.
    Variable_Changed(variable, 0);
    return 1;
}

void Variable_SetCount(VARIABLE* variable, i32 n)
{
    if (!variable) return;
    i32 capacity = i32(variable->symbol.capacity);
    // Clamped to 1 .. capacity: with capacity 8, 0 gives 1 and 20 gives 8; an unchanged count
    // marks nothing.
    if (n > capacity) n = capacity;
    if (n < 1) n = 1;
    if (u32(n) == variable->symbol.count) return;
    variable->symbol.count = u32(n);
    Variable_MarkDependants(variable);
}

void Variable_SetSize(VARIABLE* variable, i32 n, int markChanged)
{
    if (!variable) return;
    // n is clamped to 1 .. VARIABLE_MAX_VALUES; the same capacity returns at once.
    if (n < 1) n = 1;
    if (n > i32(VARIABLE_MAX_VALUES)) n = VARIABLE_MAX_VALUES;
    SYMBOL* s = &variable->symbol;
    u32 oldCapacity = s->capacity, capacity = u32(n);
    if (capacity == oldCapacity) return;
    u32 size = Variable_ElementSize(s->valueKind);
    void* block = Budget_Alloc(2 * capacity * size);
    // A refused block keeps the old one, its capacity and values: nothing is
    // lost and the symbol never points at freed memory.
    if (!block) return;
    std::memset(block, 0, 2 * capacity * size);
    // keep is the smaller capacity: in a value array, going from 8 to 3 moves values 0 to 2 of
    // both arrays and releases 3 to 7.
    u32 keep = oldCapacity < capacity ? oldCapacity : capacity;
    u8* newValues = static_cast<u8*>(block);
    u8* newPending = newValues + capacity * size;
    if (s->valueKind == SYMBOL_VALUES) {
        SCRIPT_VALUE* nv = reinterpret_cast<SCRIPT_VALUE*>(newValues);
        SCRIPT_VALUE* np = reinterpret_cast<SCRIPT_VALUE*>(newPending);
        for (u32 i = 0; i < 2 * capacity; i++) Parser_InitValue(&nv[i]);
        SCRIPT_VALUE* ov = static_cast<SCRIPT_VALUE*>(variable->values);
        SCRIPT_VALUE* op = static_cast<SCRIPT_VALUE*>(variable->pending);
        if (ov)
            for (u32 i = 0; i < oldCapacity; i++) {
                if (i < keep) {
                    Parser_MoveValue(&nv[i], &ov[i]);
                    Parser_MoveValue(&np[i], &op[i]);
                } else {
                    Parser_ReleaseValue(&ov[i]);
                    Parser_ReleaseValue(&op[i]);
                }
            }
    } else if (variable->values) {
        // Float arrays are copied bytewise; the zero fill covers slots past the old capacity.
        std::memcpy(newValues, variable->values, keep * size);
        std::memcpy(newPending, variable->pending, keep * size);
    }
    // The old block goes only after everything it held was moved or copied.
    Budget_Free(variable->values);
    variable->values = newValues;
    variable->pending = newPending;
    s->values = newValues;
    s->capacity = capacity;
    if (s->count > capacity) s->count = capacity;
    if (variable->lastCount > i32(capacity)) variable->lastCount = i32(capacity);
    // markChanged also flags the variable changed, clears its holder and turns a built-in's
    // touched into held.
    if (markChanged) {
        variable->flags |= VARIABLE_CHANGED;
        if (variable->flags & VARIABLE_BUILTIN && (s->flags & SYMBOL_TOUCHED))
            s->flags = (s->flags & ~SYMBOL_TOUCHED) | SYMBOL_HELD;
        variable->holder = 0;
    }
    // Dependants and the change callback run whenever the capacity changed, marked or not.
    Variable_MarkDependants(variable);
    Variable_Changed(variable, 0);
}

// The same value for every reader: type, number bits or text; custom values
// (objects) only when they share their reference record.
static bool Variable_SameValue(const SCRIPT_VALUE& a, const SCRIPT_VALUE& b)
{
    if (a.type != b.type || a.handler != b.handler) return false;
    if (a.handler) return a.payload == b.payload;
    if (a.type == VALUE_TEXT) return std::strcmp(Parser_ValueText(&a), Parser_ValueText(&b)) == 0;
    // Ints and floats compare only the low 32 bits of their payload.
    if (a.type == VALUE_INT || a.type == VALUE_FLOAT) return u32(a.payload) == u32(b.payload);
    return a.payload == b.payload;
}

// Whether the n values from start, just written into the values array, are
// the pending ones (the variable's values before the write) in every bit a
// reader sees.
static bool Variable_PendingEquals(const VARIABLE* variable, u32 start, u32 n)
{
    if (variable->symbol.valueKind == SYMBOL_VALUES) {
        const SCRIPT_VALUE* v = static_cast<const SCRIPT_VALUE*>(variable->values) + start;
        const SCRIPT_VALUE* p = static_cast<const SCRIPT_VALUE*>(variable->pending) + start;
        for (u32 i = 0; i < n; i++)
            if (!Variable_SameValue(v[i], p[i])) return false;
        return true;
    }
    return std::memcmp(static_cast<const float*>(variable->values) + start,
                       static_cast<const float*>(variable->pending) + start, n * sizeof(float)) == 0;
}

void Variable_Evaluator(SYMBOL* symbol, i32 start, i32 count)
{
    // Handles a write of count values at start in symbol->values: it settles count and range,
    // clamps built-ins, mirrors into pending and sets the flags.
    if (!symbol || symbol->kind != SYMBOL_KIND_VARIABLE || !symbol->owner) return;
    VARIABLE* variable = static_cast<VARIABLE*>(symbol->owner);
    if (!variable->values || !symbol->values) return;
    bool builtin = symbol->flags & SYMBOL_BUILTIN_VAR;
    bool resized = false;
    i64 n;
    // Built-ins never change their count: a negative start becomes 0 and n stops at the count, so
    // count 5, start 3 and a count argument of 10 write 2 values.
    if (builtin) {
        if (start < 0) start = 0;
        n = i64(symbol->count) - start;
        if (count < n) n = count;
    } else if (start < 0) {
        // A negative start on a user variable makes count the new length, clamped to 1 .. capacity
        // and written from 0: capacity 8 and count 3 set the count to 3.
        i32 c = count;
        if (c > i32(symbol->capacity)) c = i32(symbol->capacity);
        if (c < 1) c = 1;
        if (u32(c) != symbol->count) {
            symbol->count = u32(c);
            Variable_MarkDependants(variable);
            resized = true;
        }
        start = 0;
        n = c;
    } else {
        // Otherwise n stops at capacity and the count grows to cover the write: count 2, start 4,
        // n 2 give a count of 6, capped at capacity.
        n = i64(symbol->capacity) - start;
        if (count < n) n = count;
        if (n > 0 && start + n > i64(symbol->count)) {
            i64 c = start + n;
            if (c > symbol->capacity) c = symbol->capacity;
            if (u32(c) != symbol->count) {
                symbol->count = u32(c);
                Variable_MarkDependants(variable);
                resized = true;
            }
        }
    }
    // Beyond the end (start at or past the count or capacity) nothing is written.
    if (n <= 0) return;
    if (!builtin) variable->lastCount = i32(symbol->count);
    // A user variable written with the values it already held (x = x) changes
    // nothing its dependants read: they keep their results instead of running
    // again. The variable itself still counts as written for the output pass.
    bool same = !builtin && !resized && Variable_PendingEquals(variable, u32(start), u32(n));
    // Built-ins without VARIABLE_UNLIMITED are clamped to 0 .. 1 in place: 1.7 becomes 1, -0.2
    // becomes 0; in value arrays only float-typed values are.
    bool clamp = builtin && !(variable->flags & VARIABLE_UNLIMITED);
    if (symbol->valueKind == SYMBOL_VALUES) {
        SCRIPT_VALUE* v = static_cast<SCRIPT_VALUE*>(symbol->values) + start;
        SCRIPT_VALUE* p = static_cast<SCRIPT_VALUE*>(variable->pending) + start;
        for (i64 i = 0; i < n; i++) {
            if (clamp && v[i].type == VALUE_FLOAT) {
                float f = Parser_ToFloat(&v[i]);
                Parser_SetFloat(&v[i], f < 0 ? 0.0f : f > 1 ? 1.0f : f);
            }
            // Pending mirrors the written values, which the next same-value test compares against.
            Parser_CopyValue(&p[i], &v[i]);
        }
    } else {
        float* v = static_cast<float*>(symbol->values) + start;
        float* p = static_cast<float*>(variable->pending) + start;
        for (i64 i = 0; i < n; i++) {
            if (clamp) v[i] = v[i] < 0 ? 0.0f : v[i] > 1 ? 1.0f : v[i];
            p[i] = v[i];
        }
    }
    if (builtin) {
        // A built-in write marks its object as set from outside and the symbol written and held,
        // no longer touched.
        if (variable->owner) variable->owner->objectFlags |= OBJECT_PARAM_FROM_OUTSIDE;
        symbol->flags = (symbol->flags | SYMBOL_WRITTEN | SYMBOL_HELD) & ~SYMBOL_TOUCHED;
    } else {
        // The written mark makes the next frame mark the dependants again.
        u32 written = same ? 0u : u32(SYMBOL_WRITTEN);
        symbol->flags |= written;
        // A user variable without compiled code also gets the SYMBOL_NO_CODE_WRITE bits, with
        // SYMBOL_WRITTEN only when the write changed something.
        if (symbol->code.state != CODE_COMPILED)
            symbol->flags |= (SYMBOL_NO_CODE_WRITE & ~u32(SYMBOL_WRITTEN)) | written;
    }
    // Every write reaching here flags the variable changed and clears its holder; only the
    // dependant marking waits on a real change.
    variable->flags |= VARIABLE_CHANGED;
    variable->holder = 0;
    if (!same) Variable_MarkDependants(variable);
}

void Variable_SetHeld(VARIABLE* variable, int state, u64 word)
{
    if (!variable) return;
    // State 1 holds the variable for word, flags it changed and marks dependants; 0 releases it
    // and clears the changed flag; any other state only marks dependants.
    if (state == 1) {
        variable->flags |= VARIABLE_CHANGED;
        SYMBOL* s = &variable->symbol;
        if ((variable->flags & VARIABLE_BUILTIN) && (s->flags & SYMBOL_TOUCHED))
            s->flags = (s->flags & ~SYMBOL_TOUCHED) | SYMBOL_HELD;
        variable->holder = word;
        Variable_MarkDependants(variable);
    } else if (state == 0) {
        variable->flags &= ~VARIABLE_CHANGED;
        variable->holder = 0;
    } else {
        Variable_MarkDependants(variable);
    }
}

// ---- OSC address ---------------------------------------------------------------------------

void Osc_CleanAddress(string* out, const char* text)
{
    out->Clear();
    if (!text) text = "";
    while (*text && u8(*text) < 33) text++;
    if (*text != '/') out->AppendChar('/');
    for (; *text; text++)
        if (u8(*text) >= 33 && u8(*text) <= 127) out->AppendChar(*text);
    out->TrimRight();
}

void Object_DefaultOscAddress(OBJECT* owner, const char* name, string* out)
{
    // Built from the owner's scope, null without an owner, and the name.
    Scope_BuildPath(owner ? &owner->scope : nullptr, name, out, '/', '/');
}

void Variable_RegisterOscAddress(VARIABLE* variable, int enter)
{
    // Unlike a script, a variable with a custom address enters the engine tree whatever its other
    // settings; enter 0 only takes it out.
    if (!variable || !(variable->flags & VARIABLE_CUSTOM_OSC)) return;
    BsTree_Remove<OSC_ADDRESS_LIST, OSC_ADDRESS>(&variable->oscAddress);
    ENGINE* engine = variable->owner ? variable->owner->engine : nullptr;
    if (enter && engine)
        BsTree_Insert<OSC_ADDRESS_LIST, OSC_ADDRESS>(&engine->oscAddresses, &variable->oscAddress, true);
}

void Variable_SetOscAddress(VARIABLE* variable, const char* text)
{
    if (!variable || !(variable->flags & VARIABLE_CUSTOM_OSC)) return;
    BsTree_Remove<OSC_ADDRESS_LIST, OSC_ADDRESS>(&variable->oscAddress);
    Osc_CleanAddress(&variable->oscAddress, text);
    Variable_RegisterOscAddress(variable, 1);
}

void Variable_UpdateOscAddress(VARIABLE* variable)
{
    if (!variable) return;
    // The default path replaces any custom text; only an address that was listed is registered
    // again.
    bool listed = variable->oscAddress.element<OSC_ADDRESS_LIST, OSC_ADDRESS>::owner != nullptr;
    if (listed) BsTree_Remove<OSC_ADDRESS_LIST, OSC_ADDRESS>(&variable->oscAddress);
    Object_DefaultOscAddress(variable->owner, variable->symbol.text, &variable->oscAddress);
    if (listed) Variable_RegisterOscAddress(variable, 1);
}

// ---- MIDI route blocks ---------------------------------------------------------------------

MIDI_ROUTE::~MIDI_ROUTE() { MidiRoute_Release(this); }

void MidiRoute_Release(MIDI_ROUTE* route)
{
    if (!route) return;
    Budget_Free(route->extra);
    Budget_Free(route->lastSent);
    // Pointers are nulled and the count zeroed so the route reads as having no blocks; the input
    // mapping is not touched here.
    route->extra = route->lastSent = nullptr;
    route->extraCount = 0;
}

// A zeroed budget block of count values in *slot, made on first use; null
// with the last error set when the budget refuses it.
static u16* MidiRoute_Block(u16** slot, u32 count, const char* refused)
{
    // An existing block is returned as it is, without zeroing.
    if (!*slot) {
        *slot = static_cast<u16*>(Budget_Alloc(count * sizeof(u16)));
        if (!*slot) {
            Sys_SetLastError("%s", refused);
            return nullptr;
        }
        std::memset(*slot, 0, count * sizeof(u16));
    }
    return *slot;
}

u16* MidiRoute_SetExtraCount(MIDI_ROUTE* route, i32 count)
{
    if (!route) return nullptr;
    // count is clamped to 0 .. MIDI_EXTRA_MAX; the block always holds MIDI_EXTRA_MAX values, so a
    // later larger count reuses it. Zero, or a refused block, returns null with extraCount 0.
    if (count < 0) count = 0;
    if (count > MIDI_EXTRA_MAX) count = MIDI_EXTRA_MAX;
    route->extraCount = 0;
    if (!count || !MidiRoute_Block(&route->extra, MIDI_EXTRA_MAX, "Not enough memory for the MIDI message values"))
        return nullptr;
    route->extraCount = count;
    return route->extra;
}

u16* MidiRoute_LastSent(MIDI_ROUTE* route)
{
    if (!route) return nullptr;
    // The block holds VARIABLE_MAX_VALUES values and is made on the first call.
    return MidiRoute_Block(&route->lastSent, VARIABLE_MAX_VALUES, "Not enough memory for the MIDI output");
}

// ---- MIDI input mapping ----------------------------------------------------------------

void Variable_FreeMidiMapping(MIDI_ROUTE* route)
{
    if (!route || !route->mapping) return;
    MIDI_MAP_TABLE* table = route->mapping;
    // Entries leave their engine lists before the block goes.
    for (u64 i = 0; i < table->count; i++) List_UnlinkNode<MIDI_MAP_LIST, MIDI_MAP_ENTRY>(&table->entries()[i]);
    route->mapping = nullptr;
    Budget_Free(table);
}

void Variable_RebuildMidiMapping(ENGINE* engine, MIDI_ROUTE* route, int build)
{
    if (!route) return;
    // Any old table goes first; build 0, or a missing owner or engine, leaves the route unmapped.
    Variable_FreeMidiMapping(route);
    if (!build || !route->owner || !engine) return;
    u32 s = route->firstStatus;
    // Channels come from the low nibble of the first and last status, the message kind from the
    // first status alone; both ranges count inclusively in either order.
    i32 ch1 = i32(s & 15), ch2 = i32(route->lastStatus & 15);
    i32 num1 = route->firstNumber, num2 = route->lastNumber;
    i32 channels = (ch2 > ch1 ? ch2 - ch1 : ch1 - ch2) + 1;
    i32 numbers = (num2 > num1 ? num2 - num1 : num1 - num2) + 1;
    u32 count;
    // 0x80 .. 0xBF maps each channel and number, 0xC0 .. 0xEF each channel, 0xF0 .. 0xFF one
    // entry: 0x90 with channels 0 to 3 and numbers 60 to 62 gives 4 * 3 = 12. Lower statuses map
    // nothing.
    if (s >= 0x80 && s <= 0xBF)
        count = u32(channels * numbers);
    else if (s >= 0xC0 && s <= 0xEF)
        count = u32(channels);
    else if (s >= 0xF0 && s <= 0xFF)
        count = 1;
    else
        return;
    size_t bytes = sizeof(MIDI_MAP_TABLE) + count * sizeof(MIDI_MAP_ENTRY);
    MIDI_MAP_TABLE* table = static_cast<MIDI_MAP_TABLE*>(Budget_Alloc(bytes));
    if (!table) return;
    table->count = count;
    u32 k = 0;
    // Each entry is built in the next slot, carries the route's kind and owner and is prepended to
    // its engine list.
    auto push = [&](MIDI_MAP_LIST* list) {
        MIDI_MAP_ENTRY* e = new (&table->entries()[k++]) MIDI_MAP_ENTRY();
        e->kind = route->kind;
        e->owner = route->owner;
        List_Prepend<MIDI_MAP_LIST, MIDI_MAP_ENTRY>(list, e);
    };
    // Loops run first to last inclusive in either direction: numbers 62 to 60 visit 62, 61, 60.
    i32 chStep = ch2 >= ch1 ? 1 : -1, numStep = num2 >= num1 ? 1 : -1;
    for (i32 ch = ch1;; ch += chStep) {
        if (s <= 0xBF) {
            for (i32 num = num1;; num += numStep) {
                // Rows 0 to 3 come from (status - 0x80) / 16; numbers of 128 and up get an
                // unlinked entry so k still reaches count.
                if (num < 128)
                    push(&engine->midiMap.voice[(s - 0x80) / 16][ch][num]);
                else
                    new (&table->entries()[k++]) MIDI_MAP_ENTRY(); // no such number: an unlinked entry
                if (num == num2) break;
            }
        } else if (s <= 0xEF) {
            push(&engine->midiMap.channel[(s - 0xC0) / 16][ch]);
        } else {
            // A system status takes one entry and ends the loop whatever the channel range.
            push(&engine->midiMap.system[s - 0xF0]);
            break;
        }
        if (ch == ch2) break;
    }
    route->mapping = table;
}
