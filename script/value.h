// Script values: the tagged record every datum of the script language lives
// in (variables, VM stack slots, constants in code, built-in arguments).
//
// A value owns its text object and whatever its custom type says it owns.
// Stores begin by releasing the old content, except when the new content has
// the same type (int to int, float to float, text to text): those paths
// neither release nor allocate, because the VM and the per-frame variable
// evaluation run them constantly.
#pragma once

#include "foundation/base.h"
#include "foundation/str.h"

struct SYMBOL;
struct PARSER;
class Parser_DataCustomType;

// Value types; custom data types get 4, 5, 6 ... from Parser_RegisterType.
enum : u32 {
    VALUE_EMPTY = 0,
    VALUE_INT = 1,
    VALUE_FLOAT = 2,
    VALUE_TEXT = 3,
    VALUE_CUSTOM = 4, // first custom type id
};

// A text value never grows past this many characters: an operation that
// would make it longer is refused (and a run that asks for it is aborted).
constexpr u32 VALUE_MAX_TEXT = 65536;
// Work a run or a compile may do on texts and new values together: text
// characters written plus values created by the VM. This bounds the memory
// and the time a run takes within its step budget (a text copied into every
// slot of the stack, a 16,000-value wrap every turn); 100,000 steps on
// 256-value arrays stay well inside it.
constexpr i64 VALUE_WORK_BUDGET = i64(64) << 20;

// The work counter a run charges; exceeded stays set once the budget or the
// text maximum was passed.
struct VALUE_METER {
    i64 left = VALUE_WORK_BUDGET;
    bool exceeded = false;
};

// 24 bytes: the VM and the code emitter copy values as three 8-byte words.
struct SCRIPT_VALUE {
    u32 type;
    Parser_DataCustomType* handler; // the custom type; null for types 0 to 3
    u64 payload; // int or float bits in the low half, dstring* for text, a reference record for custom types
};
static_assert(sizeof(SCRIPT_VALUE) == 24, "values are copied as three words");

// The interface a custom data type implements. One instance per type, alive
// as long as the engine. Never deleted through this base.
class Parser_DataCustomType {
public:
    u32 id; // 0 until Parser_RegisterType assigns one

    Parser_DataCustomType() : id(0) {}

    // Gives up whatever the payload holds; the caller clears the payload.
    virtual void Release(SCRIPT_VALUE* value) = 0;
    // Appends the value's text form.
    virtual void Format(string* text, const SCRIPT_VALUE* value) = 0;
    // Makes dst an independent value of this type referring to the same thing;
    // releases dst's previous content itself.
    virtual void Copy(SCRIPT_VALUE* dst, const SCRIPT_VALUE* src) = 0;

protected:
    ~Parser_DataCustomType() = default;
};

// Installs the meter that text stores on this thread charge (null: none) and
// returns the previous one. The VM installs its context's meter for a run or
// a compile; a store that finds the meter exceeded writes an empty text.
VALUE_METER* Parser_SetValueMeter(VALUE_METER* meter);
// Charges units of work to the installed meter; false once it is exceeded.
bool Parser_ChargeWork(u64 units);
// A text operation would pass VALUE_MAX_TEXT: marks the installed meter.
void Parser_RefuseText();

// Lifetime and stores. None of these fails.
void Parser_InitValue(SCRIPT_VALUE* v);             // raw storage: type 0, no handler, payload 0
void Parser_ReleaseValue(SCRIPT_VALUE* v) noexcept; // releases; type kept, payload 0
void Parser_ClearValue(SCRIPT_VALUE* v);            // the same release, to empty a value in place
void Parser_ResetValue(SCRIPT_VALUE* v);            // releases, then type 0
void Parser_SetInt(SCRIPT_VALUE* v, i32 i);
void Parser_SetFloat(SCRIPT_VALUE* v, float f);
void Parser_SetCString(SCRIPT_VALUE* v, const char* text); // null counts as empty
void Parser_SetString(SCRIPT_VALUE* v, const string* s);
void Parser_SetCustomValue(SCRIPT_VALUE* v, u64 payload, Parser_DataCustomType* type);
void Parser_CopyValue(SCRIPT_VALUE* dst, const SCRIPT_VALUE* src);
void Parser_MoveValue(SCRIPT_VALUE* dst, SCRIPT_VALUE* src); // src becomes all zero

// Reading.
i32 Parser_ToInt(const SCRIPT_VALUE* v);     // floats truncate toward zero; text and custom give 0
float Parser_ToFloat(const SCRIPT_VALUE* v); // text and custom give 0
// Zero when equal; texts compare byte-wise, everything else by the low payload word.
i32 Parser_CompareValues(const SCRIPT_VALUE* a, const SCRIPT_VALUE* b);
// True for a non-zero int or float bit pattern (so -0.0 is true) and for any
// text or custom value that holds an object. The truth of conditions.
bool Parser_IsTrue(const SCRIPT_VALUE* v);
// The text of a type-3 value; "" when it has no text object.
const char* Parser_ValueText(const SCRIPT_VALUE* v);
// Float to int truncating toward zero; out-of-range and NaN saturate (NaN gives 0).
i32 Parser_FloatToInt(float f);

// Text form of a value-kind-1 symbol's values: "3,0.50,'abc'". decimals of
// 10 or more write floats as "%f".
void Parser_FormatValue(const SYMBOL* symbol, string* text, u32 decimals);
// The same text form for n values that belong to no symbol (a run's result).
void Parser_FormatValues(SCRIPT_VALUE* values, u32 n, string* text, u32 decimals);
// Reads comma-separated numbers and quoted texts into the symbol's slots;
// numbers are limited to [min, max], a number without digits gives def.
// Returns where reading stopped (null for a missing symbol, array or text).
const char* Parser_ParseValue(SYMBOL* symbol, const char* text, u32* count, float min, float max, float def);

// Identifier helpers.
void Parser_StripTabs(string* out, const char* text); // leading blanks/tabs and every tab go
bool Parser_IsIdentifier(const char* text);
void Parser_MakeIdentifier(string* out, const char* text);

// Writes one push-values instruction per listed register entry (low 32 bits:
// length - 1, high 32 bits: first value-stack slot) at *writer, copying the
// values' images from the context's value stack; *writer advances. Values that
// own something (texts, custom values) move into the code: their stack slots
// are left empty, so the code is their only owner.
void Parser_EmitConstants(PARSER* ctx, u64** writer, u32 n, const u64* entries);
