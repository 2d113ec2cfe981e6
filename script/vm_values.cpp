// Value instructions: pushes, copies, symbol reads, locals, selection, array
// literals, indexing and the unary and binary operators. Operators work in
// place on their operands' runs (operands are always temporaries) and only
// add an index-stack entry.
#include <cstring>

#include "script/operators.h"
#include "script/vm.h"
#include "script/vm_local.h"

// Reads the operand words as packed SCRIPT_VALUE records, three words to a value. For example, n =
// 7 pushes two values and ignores the last word, and fewer than three words push nothing.
void Vm_PushValues(PARSER* ctx, u64* ops, u64 n)
{
    u32 count = u32(n / 3);
    if (!count) return;
    SCRIPT_VALUE* v = Vm_NewRun(ctx, count);
    if (!v) return;
    const SCRIPT_VALUE* src = reinterpret_cast<const SCRIPT_VALUE*>(ops);
    for (u32 k = 0; k < count; k++) Vm_CopyValue(&v[k], &src[k]);
}

// Here n counts floats, not words. Each float is a raw 32-bit pattern packed two to an operand
// word, and memcpy reads each 4-byte slot without relying on its alignment.
void Vm_PushFloats(PARSER* ctx, u64* ops, u64 n)
{
    SCRIPT_VALUE* v = Vm_NewRun(ctx, u32(n));
    if (!v) return;
    const u8* bytes = reinterpret_cast<const u8*>(ops);
    for (u32 k = 0; k < n; k++) {
        u32 bits;
        std::memcpy(&bits, bytes + 4 * k, 4);
        Vm_SetFloatBits(&v[k], bits);
    }
}

// The operand words hold a null-terminated text, which becomes one text value.
void Vm_PushText(PARSER* ctx, u64* ops, u64)
{
    if (SCRIPT_VALUE* v = Vm_NewRun(ctx, 1)) Parser_SetCString(v, reinterpret_cast<const char*>(ops));
}

// Each operand names a register, and each one gets a fresh copy of its run. If a run can't be
// allocated, the copies already made stay pushed and the rest are skipped.
void Vm_Copy(PARSER* ctx, u64* ops, u64 n)
{
    for (u64 i = 0; i < n; i++) {
        u64 e = ctx->registerBase[ops[i]];
        u32 length = Vm_EntryLength(e);
        SCRIPT_VALUE* v = Vm_NewRun(ctx, length);
        if (!v) return;
        const SCRIPT_VALUE* src = &ctx->values[Vm_EntryFirst(e)];
        for (u32 k = 0; k < length; k++) Vm_CopyValue(&v[k], &src[k]);
    }
}

// The operand words are a SYMBOL_REF, and the symbol is reached through its owner. A reference
// without an owner counts as missing.
void Vm_ReadSymbol(PARSER* ctx, u64* ops, u64)
{
    SYMBOL_REF* node = reinterpret_cast<SYMBOL_REF*>(ops);
    SYMBOL* symbol = node->owner ? node->owner->symbol : nullptr;
    // A symbol without values reads as one integer 0, like a missing one:
    // a register always names at least one value.
    if (!symbol || !symbol->values || !symbol->count) {
        Vm_PushInt(ctx, 0);
        return;
    }
    u32 count = symbol->count;
    SCRIPT_VALUE* v = Vm_NewRun(ctx, count);
    if (!v) return;
    // Symbols store either full values or bare floats, and each float becomes one float value.
    if (symbol->valueKind == SYMBOL_VALUES) {
        const SCRIPT_VALUE* src = static_cast<const SCRIPT_VALUE*>(symbol->values);
        for (u32 k = 0; k < count; k++) Vm_CopyValue(&v[k], &src[k]);
    } else {
        const float* src = static_cast<const float*>(symbol->values);
        for (u32 k = 0; k < count; k++) Parser_SetFloat(&v[k], src[k]);
    }
}

// Reserves VM_MAX_ARRAY slots but registers only the first, set to integer 0. Without that much
// room the context is aborted and no register is added.
void Vm_Declare(PARSER* ctx, u64*, u64)
{
    if (!Vm_HasRoom(ctx, 1, VM_MAX_ARRAY)) {
        Vm_Abort(ctx);
        return;
    }
    u32 first = ctx->valueTop;
    Parser_SetInt(&ctx->values[first], 0);
    ctx->valueTop += VM_MAX_ARRAY;
    ctx->registerBase[ctx->registerCount++] = Vm_MakeEntry(first, 1);
}

// The condition is the low 32 bits of the payload of its first value. The new register names the
// chosen run without copying it.
void Vm_Select(PARSER* ctx, u64* ops, u64)
{
    u64 c = ctx->registerBase[ops[0]];
    bool set = u32(ctx->values[Vm_EntryFirst(c)].payload) != 0;
    u64 e = ctx->registerBase[set ? ops[1] : ops[2]];
    Vm_AddRegister(ctx, Vm_EntryFirst(e), Vm_EntryLength(e));
}

// ---- Unary operators -------------------------------------------------------------------

void Vm_ApplyUnary(PARSER* ctx, u64 reg, u32 code)
{
    // The result register names the operand's own run, and the values are changed in place. If the
    // register can't be added, the operand is left unchanged.
    u64 e = ctx->registerBase[reg];
    if (!Vm_AddRegister(ctx, Vm_EntryFirst(e), Vm_EntryLength(e))) return;
    SCRIPT_VALUE* v = &ctx->values[Vm_EntryFirst(e)];
    for (u32 k = 0, n = Vm_EntryLength(e); k < n; k++) Parser_UnaryOp(&v[k], code);
}

void Vm_Negate(PARSER* ctx, u64* ops, u64) { Vm_ApplyUnary(ctx, ops[0], UOP_NEG); }
void Vm_Not(PARSER* ctx, u64* ops, u64) { Vm_ApplyUnary(ctx, ops[0], UOP_NOT); }
// The generic form carries the operator code in ops[0] and the register in ops[1].
void Vm_UnaryOp(PARSER* ctx, u64* ops, u64) { Vm_ApplyUnary(ctx, ops[1], u32(ops[0])); }

// ---- Binary operators ------------------------------------------------------------------

void Vm_BinaryOp(PARSER* ctx, u64* ops, u32 code)
{
    // Room is checked before the runs are touched, so an abort leaves both operands unmodified.
    if (!Vm_HasRoom(ctx, 1, 0)) {
        Vm_Abort(ctx);
        return;
    }
    u64 ea = ctx->registerBase[ops[0]], eb = ctx->registerBase[ops[1]];
    u32 la = Vm_EntryLength(ea), lb = Vm_EntryLength(eb);
    SCRIPT_VALUE* a = &ctx->values[Vm_EntryFirst(ea)];
    SCRIPT_VALUE* b = &ctx->values[Vm_EntryFirst(eb)];
    Parser_BinaryOpRuns(a, la, b, lb, code);
    // The result names the longer operand's run, or a's on a tie. For example, lengths 3 and 1
    // give a's entry.
    ctx->registerBase[ctx->registerCount++] = la >= lb ? ea : eb;
}

// Reads the low 32 bits of the payload as a float's bit pattern.
static inline float Vm_Float(const SCRIPT_VALUE* v)
{
    float f;
    u32 bits = u32(v->payload);
    std::memcpy(&f, &bits, 4);
    return f;
}

// The frequent case inline (two single plain numbers of the same type);
// everything else goes through the value operators.
template <u32 CODE>
static inline void Vm_Binary(PARSER* ctx, u64* ops)
{
    // The fast snapshot is stored back only when the quick path handled the operation. Otherwise
    // the general path works on ctx directly.
    VM_FAST f = Vm_Fast(ctx);
    if (Vm_QuickBinary(f, ops, CODE))
        Vm_FastStore(ctx, f);
    else
        Vm_BinaryOp(ctx, ops, CODE);
}

// Each opcode gets a handler with the common handler signature, and the word count is unused.
#define VM_BINARY(name, code)                                                                                          \
    void name(PARSER* ctx, u64* ops, u64) { Vm_Binary<code>(ctx, ops); }
VM_BINARY(Vm_Add, OP_ADD)
VM_BINARY(Vm_Sub, OP_SUB)
VM_BINARY(Vm_Mul, OP_MUL)
VM_BINARY(Vm_Div, OP_DIV)
VM_BINARY(Vm_Pow, OP_POW)
VM_BINARY(Vm_Mod, OP_MOD)
VM_BINARY(Vm_Equal, OP_EQ)
VM_BINARY(Vm_NotEqual, OP_NE)
VM_BINARY(Vm_GreaterEqual, OP_GE)
VM_BINARY(Vm_Greater, OP_GT)
VM_BINARY(Vm_LessEqual, OP_LE)
VM_BINARY(Vm_Less, OP_LT)
VM_BINARY(Vm_LogicalAnd, OP_AND)
VM_BINARY(Vm_LogicalOr, OP_OR)
VM_BINARY(Vm_ShiftLeft, OP_SHL)
VM_BINARY(Vm_ShiftRight, OP_SHR)
VM_BINARY(Vm_BitOr, OP_BOR)
VM_BINARY(Vm_BitXor, OP_XOR)
VM_BINARY(Vm_BitAnd, OP_BAND)
VM_BINARY(Vm_Min, OP_MIN)
VM_BINARY(Vm_Max, OP_MAX)
VM_BINARY(Vm_Norm, OP_NORM)
VM_BINARY(Vm_Angle, OP_ANGLE)
#undef VM_BINARY

const VM_HANDLER Vm_BinaryHandlers[23] = {
    Vm_Add,          Vm_Sub,     Vm_Mul,       Vm_Div,  Vm_Pow,        Vm_Mod,       Vm_Equal,     Vm_NotEqual,
    Vm_GreaterEqual, Vm_Greater, Vm_LessEqual, Vm_Less, Vm_LogicalAnd, Vm_LogicalOr, Vm_ShiftLeft, Vm_ShiftRight,
    Vm_BitOr,        Vm_BitXor,  Vm_BitAnd,    Vm_Min,  Vm_Max,        Vm_Norm,      Vm_Angle,
};

// ---- Arrays ----------------------------------------------------------------------------

// At compile time the result takes the register of the first operand, so
// every operand entry is read before the result register is added.
void Vm_MakeArray(PARSER* ctx, u64* ops, u64 n)
{
    // The loop stops taking operands once the total length reaches VM_MAX_ARRAY. For example, runs
    // of lengths 3 and 2 make a run of 5.
    u64 entries[VM_MAX_ARRAY];
    u32 total = 0, items = 0;
    for (u64 i = 0; i < n && total < VM_MAX_ARRAY; i++) {
        entries[items++] = ctx->registerBase[ops[i]];
        total += Vm_EntryLength(entries[items - 1]);
    }
    if (total > VM_MAX_ARRAY) total = VM_MAX_ARRAY;
    // With no operands, the array is a single integer 0.
    SCRIPT_VALUE* v = Vm_NewRun(ctx, total ? total : 1);
    if (!v) return;
    if (!total) {
        Parser_SetInt(v, 0);
        return;
    }
    u32 k = 0;
    for (u32 i = 0; i < items && k < total; i++) {
        SCRIPT_VALUE* src = &ctx->values[Vm_EntryFirst(entries[i])];
        // Values are moved, not copied, out of the operand runs. The copy stops at the clamped
        // total.
        for (u32 j = 0, len = Vm_EntryLength(entries[i]); j < len && k < total; j++) Parser_MoveValue(&v[k++], &src[j]);
    }
}

// ops[0] is the array, and each further operand is an index that yields one result. With no index,
// the result is integer 0.
void Vm_Index(PARSER* ctx, u64* ops, u64 n)
{
    if (n < 2) {
        Vm_PushInt(ctx, 0);
        return;
    }
    u64 ea = ctx->registerBase[ops[0]];
    u32 length = Vm_EntryLength(ea);
    u32 arrayFirst = Vm_EntryFirst(ea);
    i32 last = i32(length) - 1;
    u32 indexFirst[VM_MAX_ARRAY];
    u32 count = u32(n - 1 < VM_MAX_ARRAY ? n - 1 : VM_MAX_ARRAY);
    // Only each index's first value is used, so an index run longer than one contributes just its
    // first element.
    for (u32 i = 0; i < count; i++) indexFirst[i] = Vm_EntryFirst(ctx->registerBase[ops[i + 1]]);
    SCRIPT_VALUE* out = Vm_NewRun(ctx, count);
    if (!out) return;
    for (u32 i = 1; i <= count; i++) {
        const SCRIPT_VALUE* array = &ctx->values[arrayFirst];
        const SCRIPT_VALUE* index = &ctx->values[indexFirst[i - 1]];
        SCRIPT_VALUE* r = &out[i - 1];
        // A non-float index is converted to an integer. Outside 0..last it gives 0: with a length
        // of 4, index 5 reads as 0.
        if (index->type != VALUE_FLOAT) {
            i32 k = Parser_ToInt(index);
            if (k >= 0 && k <= last)
                Vm_CopyValue(r, &array[k]);
            else
                Parser_SetInt(r, 0);
            continue;
        }
        // A float index is clamped into 0..last rather than rejected, and its fraction blends two
        // neighbours. With a length of 4, 1.25 blends element 1 at weight 0.75 with element 2 at
        // 0.25, while 7.0 reads element 3.
        float f = Vm_Float(index);
        if (!(f >= 0.0f)) f = 0.0f; // NaN reads as the first element
        if (f > float(last)) f = float(last);
        i32 k = i32(f);
        float frac = f - float(k);
        Vm_CopyValue(r, &array[k]);
        // No blend happens at the last element or at a whole-number index.
        if (k < last && frac != 0.0f) Parser_BlendValues(r, &array[k + 1], 1.0f - frac, frac);
    }
}
