// VARIABLE: a named array of 1 to 256 values of an object, with an optional
// expression and three output routes (OSC, MIDI, keyboard/mouse). It is also
// a symbol of its object's scope, so scripts find it by name. Built-in
// variables (PARAMs) live inside their class record; user variables are
// budget blocks.
#pragma once

#include "foundation/list.h"
#include "foundation/str.h"
#include "runtime/budget_string.h"
#include "runtime/object.h"
#include "script/symbol.h"
#include "script/value.h"

struct ENGINE;
struct OSC_ADDRESS;
struct MIDI_MAP_ENTRY;

constexpr u32 VARIABLE_MAX_VALUES = 256;

// Variable flags.
enum : u32 {
    VARIABLE_SEND = 0x01,
    VARIABLE_KBMOUSE_SCALE = 0x02,
    VARIABLE_OSC_SCALE = 0x04,
    VARIABLE_CUSTOM_OSC = 0x08,
    VARIABLE_MIDI_SCALE = 0x10,
    VARIABLE_BUILTIN = 0x100,
    VARIABLE_RUNTIME = 0x200,
    VARIABLE_CHANGED = 0x400,
    VARIABLE_UNLIMITED = 0x4000,
};

// Symbol flags the frame reads (bits above the script engine's own).
enum : u32 {
    SYMBOL_DIRTY_USER = 0x010,
    SYMBOL_WRITTEN = 0x020,
    SYMBOL_HELD = 0x040,
    SYMBOL_TOUCHED = 0x080,
    SYMBOL_NO_CODE_WRITE = 0x1A0,
    SYMBOL_BUILTIN_VAR = 0x400,
    SYMBOL_DIRTY = 0x800,
};

// An OSC address of at most 255 characters. Most are short default paths:
// they stay in the inline buffer, longer ones grow into a budget block.
struct OSC_ADDRESS_LIST : bs_list<OSC_ADDRESS_LIST, OSC_ADDRESS> {};
struct OSC_ADDRESS : bs_string<OSC_ADDRESS_LIST, OSC_ADDRESS> {
    static constexpr u32 Size = 256;
    static constexpr u32 NameLimit = Size - 1;
    u32 ownerKind = 0; // 0 variable, 1 script
    void* owner = nullptr;
    char small[32];

    OSC_ADDRESS() : bs_string<OSC_ADDRESS_LIST, OSC_ADDRESS>(small, sizeof small) {}
    ~OSC_ADDRESS() override { BudgetString_Release(this, small, sizeof small); }
    bool CanGrow() const override { return capacity < Size; }
    i32 Compact() override { return i32(length); }
    i32 Reserve(u32 size, bool keep) override { return BudgetString_Reserve(this, small, Size, size, keep); }
    // Back to the inline buffer, empty (the caller has taken it out of its tree).
    void Release() { BudgetString_Release(this, small, sizeof small); }
};

struct MIDI_MAP_LIST : list<MIDI_MAP_LIST, MIDI_MAP_ENTRY> {};
struct MIDI_MAP_ENTRY : element<MIDI_MAP_LIST, MIDI_MAP_ENTRY> {
    u32 kind; // 0 variable, 1 script
    void* owner;
};
// One budget block: the count, then the entries.
struct MIDI_MAP_TABLE {
    u64 count;
    MIDI_MAP_ENTRY* entries() { return reinterpret_cast<MIDI_MAP_ENTRY*>(this + 1); }
};

constexpr i32 MIDI_EXTRA_MAX = 254;

// The large parts of a route are budget blocks made when first needed: the
// values after the two numbers (system exclusive data) when a message has
// them, the last values sent by the first send.
struct MIDI_ROUTE {
    i32 target = TARGET_NONE, targetResolved = TARGET_NONE;
    u32 kind = 0;
    void* owner = nullptr;
    i32 scaleMin = 0, scaleMax = 16383;
    u16 firstStatus = 0x90, lastStatus = 0x90;
    u16 firstNumber = 0, lastNumber = 0;
    u16* extra = nullptr;    // extraCount values, room for MIDI_EXTRA_MAX
    u16* lastSent = nullptr; // VARIABLE_MAX_VALUES values
    u8 sentOnce = 0;
    i8 trigger = 1;
    i32 extraCount = 0;
    MIDI_MAP_TABLE* mapping = nullptr;

    MIDI_ROUTE() = default;
    ~MIDI_ROUTE();
    MIDI_ROUTE(const MIDI_ROUTE&) = delete;
    MIDI_ROUTE& operator=(const MIDI_ROUTE&) = delete;
};

// Sets the number of values after the two numbers (cut to 0..MIDI_EXTRA_MAX)
// and returns their array to fill, or null for none. A refused block leaves
// no values and sets the last error.
u16* MidiRoute_SetExtraCount(MIDI_ROUTE* route, i32 count);
// The last values sent, made (zero) on first use; null with the last error set
// when the block is refused.
u16* MidiRoute_LastSent(MIDI_ROUTE* route);
// Frees the values blocks (not the input mapping).
void MidiRoute_Release(MIDI_ROUTE* route);

struct VARIABLE_LIST;
struct VARIABLE : element<VARIABLE_LIST, VARIABLE> {
    // What the frame reads of every variable comes first, side by side; the
    // names and texts that the editor, the files and the compiler use last.
    OBJECT* owner = nullptr;
    u32 flags = 0;
    i32 lastCount = 0;
    void* values = nullptr;
    void* pending = nullptr;
    u64 holder = 0;
    i32 oscTarget = 0, oscTargetResolved = 0;
    i32 oscTrigger = 1;
    float oscScaleMin = 0, oscScaleMax = 1, oscScaleFactor = 1;
    i32 kbMouseTarget = TARGET_NONE, kbMouseTargetResolved = TARGET_NONE;
    u8 kbMouseTrigger = 1;
    i16 kbMouseMessage[3] = {};
    i16 kbMouseScale[4] = {0, 1, 0, 1};
    MIDI_ROUTE midi;
    SYMBOL symbol;
    OSC_ADDRESS oscAddress;
    cstring<68> name;
    BUDGET_STRING<256, 16> expression;

    VARIABLE();
    ~VARIABLE();
    VARIABLE(const VARIABLE&) = delete;
    VARIABLE& operator=(const VARIABLE&) = delete;
};

void Variable_Construct(VARIABLE* variable);
inline void Object_InitVariable(VARIABLE* variable) { Variable_Construct(variable); }
int Object_DefineVariable(OBJECT* object, VARIABLE* variable, const char* name, u32 capacity, u32 flags,
                          u32 scriptValues);
VARIABLE* Object_CreateVariable(OBJECT* object, const char* name, u32 capacity, u32 flags, u32 scriptValues);
void Variable_Destruct(VARIABLE* variable);
inline void Object_DestroyVariable(VARIABLE* variable) { Variable_Destruct(variable); }
// Destroys a run-time variable and returns its block.
void Variable_Free(VARIABLE* variable);
// A constructed record carrying the source's name, owner, flags and expression.
void Variable_CopyConstruct(VARIABLE* variable, const VARIABLE* source);
void Variable_Copy(VARIABLE* variable, const VARIABLE* source);

int Variable_SetExpression(VARIABLE* variable, const char* text);
void Variable_SetCount(VARIABLE* variable, i32 n);
void Variable_SetSize(VARIABLE* variable, i32 n, int markChanged);
void Variable_Evaluator(SYMBOL* symbol, i32 start, i32 count);
void Variable_SetHeld(VARIABLE* variable, int state, u64 word);
void Variable_MarkDependants(VARIABLE* variable);
// The expression setter's evaluation: runs a compiled expression once and
// stores its values in both arrays; values that differ from the old ones (or
// a new count) mark the variable changed with its send-once flag, so the next
// output pass sends every element once.
void Variable_Evaluate(VARIABLE* variable);

// OSC address.
void Osc_CleanAddress(string* out, const char* text);
void Variable_SetOscAddress(VARIABLE* variable, const char* text);
void Variable_RegisterOscAddress(VARIABLE* variable, int enter);
void Variable_UpdateOscAddress(VARIABLE* variable);
// Default address: "/" path of the owner's scope "/" name.
void Object_DefaultOscAddress(OBJECT* owner, const char* name, string* out);

// MIDI input mapping.
void Variable_RebuildMidiMapping(ENGINE* engine, MIDI_ROUTE* route, int build);
void Variable_FreeMidiMapping(MIDI_ROUTE* route);
// Resolves a stored target for a record of object: -3 the root's stored
// value, -2 the object's resolved one, negative results -1.
i32 Object_ResolveRecordTarget(OBJECT* object, i32 stored, int midi);
