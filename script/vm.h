// The virtual machine: compiled code is threaded code, a stream of
// instructions that each name their handler function. An instruction is a
// handler word, an operand count n and n operand words; the stream ends with a
// zero handler word. Values live on the context's value stack and are named
// through registers: index-stack entries whose low 32 bits hold the length
// minus one and whose high 32 bits hold the first value-stack slot. Every
// instruction that yields something adds exactly one register, so the
// compiler knows every register number in advance.
//
// Nothing here reports an error: a refused call, an exceeded limit or an
// exhausted step budget yields the integer 0 as the result of the call
// concerned.
#pragma once

#include "foundation/base.h"
#include "script/symbol.h"
#include "script/value.h"

constexpr u32 VM_MAX_ARRAY = 256;                     // values of an array literal, a local, a sized vector result
constexpr i32 VM_STEP_BUDGET = 100000;                // instructions per Parser_Run, shared by all its calls
constexpr u32 VM_MAX_ACTIVE_CALLS = 11;               // simultaneous runs of one symbol's code
constexpr u32 VM_MAX_CALL_DEPTH = PARSER_CALL_FRAMES; // nested calls of all symbols together
// The value top never passes this slot and the registers of all running
// calls together never pass this count: an instruction that would go past
// either writes nothing and aborts the running call.
constexpr u32 VM_VALUE_LIMIT = PARSER_VALUE_STACK - 1;
constexpr u32 VM_REGISTER_LIMIT = PARSER_INDEX_STACK - 1;
// The jump value a handler sets to abort the running call.
constexpr i64 VM_ABORT = INT64_MIN;

// ---- The context -----------------------------------------------------------------------

// Prepares a constructed context: empty global scope, no frames, every stack
// slot an empty value, all counters 0, no parameter names, no error text.
void Parser_Construct(PARSER* ctx);
// Lets go of everything the context holds: the built-ins are deleted, every
// value-stack slot is released and any name frames left are freed. The
// context object itself is then destroyed by its owner.
void Parser_Destroy(PARSER* ctx);

// Runs a compiled block with n arguments (argument i is counts[i] values taken
// in order from args; a count of 0 gives the integer 0). Returns the first
// result value and its number of values in *outCount. The result stays valid
// until the next run or compile on the context.
SCRIPT_VALUE* Parser_Run(PARSER* ctx, CODE_BLOCK* block, u32* outCount, const SCRIPT_VALUE* args, const u32* counts,
                         u32 n);

// ---- Registers and runs (for handlers and built-ins) -------------------------------------

inline u32 Vm_EntryFirst(u64 entry) { return u32(entry >> 32); }
inline u32 Vm_EntryLength(u64 entry) { return u32(entry) + 1; }
inline u64 Vm_MakeEntry(u32 first, u32 length) { return (u64(first) << 32) | u32(length - 1); }

// The values of register reg of the running function and their number.
inline SCRIPT_VALUE* Vm_Register(PARSER* ctx, u64 reg, u32* length)
{
    u64 e = ctx->registerBase[reg];
    *length = Vm_EntryLength(e);
    return &ctx->values[Vm_EntryFirst(e)];
}

// True when registers more registers and values more values fit.
inline bool Vm_HasRoom(PARSER* ctx, u32 registers, u32 values)
{
    return u64(ctx->registerBase - ctx->indexStack) + ctx->registerCount + registers <= VM_REGISTER_LIMIT &&
           u64(ctx->valueTop) + values <= VM_VALUE_LIMIT;
}

inline void Vm_Abort(PARSER* ctx) { ctx->jump = VM_ABORT; }

// Starts the work count of a run or compile and installs it for text stores;
// gives the meter that was installed before.
inline VALUE_METER* Vm_StartMeter(PARSER* ctx)
{
    ctx->meter = VALUE_METER();
    return Parser_SetValueMeter(&ctx->meter);
}

// Parser_CopyValue with the plain-number case inline: neither value owns
// anything, so the image is copied as it is.
inline void Vm_CopyValue(SCRIPT_VALUE* dst, const SCRIPT_VALUE* src)
{
    if (!src->handler && src->type != VALUE_TEXT && !dst->handler && dst->type != VALUE_TEXT)
        *dst = *src;
    else
        Parser_CopyValue(dst, src);
}

// Parser_ToInt with the integer case inline.
inline i32 Vm_ToInt(const SCRIPT_VALUE* v) { return v->type == VALUE_INT ? i32(u32(v->payload)) : Parser_ToInt(v); }

// Adds a register naming length values from slot first (room checked).
inline bool Vm_AddRegister(PARSER* ctx, u32 first, u32 length)
{
    if (!Vm_HasRoom(ctx, 1, 0)) {
        Vm_Abort(ctx);
        return false;
    }
    ctx->registerBase[ctx->registerCount++] = Vm_MakeEntry(first, length);
    return true;
}

// Adds a register over n new slots at the value top and returns them; null
// (and the running call aborts) when they do not fit. The slots keep what they
// held: store into them with the value operations, which release first.
inline SCRIPT_VALUE* Vm_TakeRun(PARSER* ctx, u32 n)
{
    if (!Vm_HasRoom(ctx, 1, n)) {
        Vm_Abort(ctx);
        return nullptr;
    }
    u32 first = ctx->valueTop;
    ctx->valueTop += n;
    ctx->registerBase[ctx->registerCount++] = Vm_MakeEntry(first, n);
    return &ctx->values[first];
}
// Vm_TakeRun charged to the run's work meter: new values are work too, and
// a run that creates too many ends.
inline SCRIPT_VALUE* Vm_NewRun(PARSER* ctx, u32 n)
{
    // Single values are not counted: the step budget bounds them, and the
    // in-place paths make them without the meter.
    if (n > 1) ctx->meter.left -= n;
    if (ctx->meter.left < 0 || ctx->meter.exceeded) {
        ctx->meter.exceeded = true;
        Vm_Abort(ctx);
        return nullptr;
    }
    return Vm_TakeRun(ctx, n);
}

// Stores into a value that owns nothing (no handler, not a text) need no
// release: these set the number directly and fall back to the value
// operations otherwise.
inline bool Vm_OwnsNothing(const SCRIPT_VALUE* v) { return !v->handler && v->type != VALUE_TEXT; }
inline void Vm_SetInt(SCRIPT_VALUE* v, i32 i)
{
    if (Vm_OwnsNothing(v)) {
        v->type = VALUE_INT;
        v->payload = u32(i);
    } else {
        Parser_SetInt(v, i);
    }
}
inline void Vm_SetFloatBits(SCRIPT_VALUE* v, u32 bits)
{
    if (Vm_OwnsNothing(v)) {
        v->type = VALUE_FLOAT;
        v->payload = bits;
    } else {
        float f;
        __builtin_memcpy(&f, &bits, 4);
        Parser_SetFloat(v, f);
    }
}

// Adds a register holding one integer.
inline void Vm_PushInt(PARSER* ctx, i32 value)
{
    // Not charged: refusals and aborts yield their 0 this way.
    if (SCRIPT_VALUE* v = Vm_TakeRun(ctx, 1)) Vm_SetInt(v, value);
}

// ---- Borrowed arguments ----------------------------------------------------------------

// Lets decoded code lend handler the arguments at the positions of mask's
// bits (below PARSER_BORROW_ARGS) instead of copying them: the values of
// locals and text constants, which the handler must only read. It writes
// into such an argument only after Vm_Unborrow and passes it to no other
// code. Applies to code decoded afterwards; process-wide.
void Parser_AllowBorrowing(VM_HANDLER handler, u32 mask);
// The mask given for handler; 0 for any other.
u32 Vm_BorrowMask(VM_HANDLER handler);

// The borrowed image in value v of the running built-in, if it is one,
// becomes an empty value that a store may replace.
inline void Vm_Unborrow(PARSER* ctx, SCRIPT_VALUE* v)
{
    u32 marked = ctx->borrow.marked;
    if (!marked) return;
    u64 k = u64(v - &ctx->values[ctx->borrow.first]);
    if (k < PARSER_BORROW_ARGS && ((marked >> k) & 1)) {
        v->type = VALUE_EMPTY;
        v->handler = nullptr;
        v->payload = 0;
        ctx->borrow.marked = marked & ~(1u << k);
    }
}

// The text constant lent as argument i (register ops[i]) of the running
// built-in, or null when that argument is not one.
inline VM_TEXT_CONSTANT* Vm_BorrowedText(PARSER* ctx, const u64* ops, u32 i)
{
    VM_TEXT_CONSTANT* c = i < PARSER_BORROW_ARGS && ctx->borrow.texts ? ctx->borrow.texts[i] : nullptr;
    return c && Vm_EntryFirst(ctx->registerBase[ops[i]]) == ctx->borrow.first + i ? c : nullptr;
}

// The symbol the constant named in scope when it was last looked up there,
// while that surely still holds (the symbol exists, is in scope and has the
// name); null otherwise.
inline SYMBOL* Vm_CachedSymbol(const VM_TEXT_CONSTANT* c, const SCOPE* scope)
{
    if (c->scope != scope || !scope || c->deaths != Symbol_Deaths() || Symbol_Scope(c->symbol) != scope) return nullptr;
    const char* a = c->symbol->text;
    const char* b = reinterpret_cast<const dstring*>(uintptr_t(c->value.payload))->text;
    while (*a && *a == *b) a++, b++;
    return *a == *b ? c->symbol : nullptr;
}
inline void Vm_CacheSymbol(VM_TEXT_CONSTANT* c, SCOPE* scope, SYMBOL* symbol)
{
    c->scope = scope;
    c->symbol = symbol;
    c->deaths = Symbol_Deaths();
}

// ---- Static storage -------------------------------------------------------------------

// The pseudo-symbol under which Parser_Run calls a block as a function.
SYMBOL* Vm_RunSymbol();
// 256 values that hold old values during "++" and "--".
SCRIPT_VALUE* Vm_ScratchValues();

// ---- Instruction handlers --------------------------------------------------------------

void Vm_PushValues(PARSER* ctx, u64* ops, u64 n);   // value images, 3 words each
void Vm_PushFloats(PARSER* ctx, u64* ops, u64 n);   // n 32-bit floats packed 4 bytes each
void Vm_PushText(PARSER* ctx, u64* ops, u64 n);     // zero-terminated text
void Vm_Copy(PARSER* ctx, u64* ops, u64 n);         // registers: a new run of copies of each
void Vm_ReadSymbol(PARSER* ctx, u64* ops, u64 n);   // reference node
void Vm_Declare(PARSER* ctx, u64* ops, u64 n);      // a local: one integer 0, 256 slots reserved
void Vm_AssignLocal(PARSER* ctx, u64* ops, u64 n);  // target, index, value registers, operator
void Vm_AssignSymbol(PARSER* ctx, u64* ops, u64 n); // reference node, index, value registers, operator
void Vm_Index(PARSER* ctx, u64* ops, u64 n);        // array register, index registers
void Vm_MakeArray(PARSER* ctx, u64* ops, u64 n);    // registers
void Vm_Select(PARSER* ctx, u64* ops, u64 n);       // condition, a, b
void Vm_Negate(PARSER* ctx, u64* ops, u64 n);       // register
void Vm_Not(PARSER* ctx, u64* ops, u64 n);          // register
void Vm_UnaryOp(PARSER* ctx, u64* ops, u64 n);      // operation code, register
void Vm_Call(PARSER* ctx, u64* ops, u64 n);         // reference node, argument registers
void Vm_Return(PARSER* ctx, u64* ops, u64 n);
void Vm_Jump(PARSER* ctx, u64* ops, u64 n);         // offset
void Vm_JumpIfZero(PARSER* ctx, u64* ops, u64 n);   // condition register, offset
void Vm_JumpIfAllSet(PARSER* ctx, u64* ops, u64 n); // condition register, offset
void Vm_Enter(PARSER* ctx, u64* ops, u64 n);
void Vm_Leave(PARSER* ctx, u64* ops, u64 n);
void Vm_Restore(PARSER* ctx, u64* ops, u64 n);

// Binary operators on two registers: one handler per operation code of the
// value operators (0 to 22), each passing its code to Vm_BinaryOp.
void Vm_BinaryOp(PARSER* ctx, u64* ops, u32 code);
// Applies a unary operation code to every value of register reg in place and
// adds a register naming them (the unary math built-ins).
void Vm_ApplyUnary(PARSER* ctx, u64 reg, u32 code);
void Vm_Add(PARSER* ctx, u64* ops, u64 n);
void Vm_Sub(PARSER* ctx, u64* ops, u64 n);
void Vm_Mul(PARSER* ctx, u64* ops, u64 n);
void Vm_Div(PARSER* ctx, u64* ops, u64 n);
void Vm_Pow(PARSER* ctx, u64* ops, u64 n);
void Vm_Mod(PARSER* ctx, u64* ops, u64 n);
void Vm_Equal(PARSER* ctx, u64* ops, u64 n);
void Vm_NotEqual(PARSER* ctx, u64* ops, u64 n);
void Vm_GreaterEqual(PARSER* ctx, u64* ops, u64 n);
void Vm_Greater(PARSER* ctx, u64* ops, u64 n);
void Vm_LessEqual(PARSER* ctx, u64* ops, u64 n);
void Vm_Less(PARSER* ctx, u64* ops, u64 n);
void Vm_LogicalAnd(PARSER* ctx, u64* ops, u64 n);
void Vm_LogicalOr(PARSER* ctx, u64* ops, u64 n);
void Vm_ShiftLeft(PARSER* ctx, u64* ops, u64 n);
void Vm_ShiftRight(PARSER* ctx, u64* ops, u64 n);
void Vm_BitOr(PARSER* ctx, u64* ops, u64 n);
void Vm_BitXor(PARSER* ctx, u64* ops, u64 n);
void Vm_BitAnd(PARSER* ctx, u64* ops, u64 n);
void Vm_Min(PARSER* ctx, u64* ops, u64 n);
void Vm_Max(PARSER* ctx, u64* ops, u64 n);
void Vm_Norm(PARSER* ctx, u64* ops, u64 n);
void Vm_Angle(PARSER* ctx, u64* ops, u64 n);
// The binary handlers by operation code.
extern const VM_HANDLER Vm_BinaryHandlers[23];
