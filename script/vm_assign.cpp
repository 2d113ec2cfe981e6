// Assignments to locals and to symbols, with the 13 assignment operators:
// 0 "=", 1 "*=", 2 "/=", 3 "%=", 4 "+=", 5 "-=", 6 "<<=", 7 ">>=", 8 "&=",
// 9 "^=", 10 "|=", 11 "++" (postfix) and 12 "--" (postfix).
#include <cmath>

#include "script/operators.h"
#include "script/vm.h"
#include "script/vm_local.h"

static inline void Vm_Combine(SCRIPT_VALUE* target, const SCRIPT_VALUE* value, u32 op)
{
    if (op == ASSIGN_SET)
        Vm_CopyValue(target, value);
    else
        Parser_BinaryOp(target, Vm_AssignCodes[op], value, false);
}

void Vm_AssignLocal(PARSER* ctx, u64* ops, u64)
{
    VM_FAST f = Vm_Fast(ctx);
    if (Vm_QuickAssignLocal(f, ops)) {
        Vm_FastStore(ctx, f);
        return;
    }
    u64* base = ctx->registerBase;
    u64 target = base[ops[0]];
    u32 op = u32(ops[3]);
    if (op >= ASSIGN_COUNT) op = ASSIGN_SET;
    const SCRIPT_VALUE* indexValue = &ctx->values[Vm_EntryFirst(base[ops[1]])];
    i32 i = Vm_ToInt(indexValue);
    u64 ev = base[ops[2]];
    const SCRIPT_VALUE* value = &ctx->values[Vm_EntryFirst(ev)];
    u32 V = Vm_EntryLength(ev);
    u32 T = Vm_EntryLength(target);
    u32 first = Vm_EntryFirst(target);

    i64 start, n, stop;
    if (i < 0) {
        // A compound operator works on the whole target, repeating the value.
        start = 0;
        n = V < VM_MAX_ARRAY ? V : VM_MAX_ARRAY;
        if (op != ASSIGN_SET && V <= T) n = T;
        stop = n;
    } else {
        // The value is cut so that nothing is written past element 255.
        start = i;
        i64 len = i64(VM_MAX_ARRAY) - start;
        if (len > V) len = V;
        n = start + len > T ? start + len : T;
        // With an index one pass over the value; the shifts go on to the end.
        stop = (op == ASSIGN_SHL || op == ASSIGN_SHR) && len > 0 ? n : start + len;
    }
    bool increment = op == ASSIGN_INC || op == ASSIGN_DEC;
    // Old values for "++"/"--": the whole target, or the elements written.
    i64 saved = !increment ? 0 : i < 0 ? T : (stop > start ? stop - start : 0);
    if (saved > VM_MAX_ARRAY) saved = VM_MAX_ARRAY;
    // Every slot the target then names must lie inside the stack, and the
    // result must fit; otherwise nothing is written.
    i64 reach = n > stop ? n : stop;
    if (start + saved > reach) reach = start + saved;
    if (u64(first) + u64(reach) > PARSER_VALUE_STACK || !Vm_HasRoom(ctx, 1, u32(saved))) {
        Vm_Abort(ctx);
        return;
    }

    SCRIPT_VALUE* t = &ctx->values[first];
    SCRIPT_VALUE* scratch = Vm_ScratchValues();
    for (i64 k = 0; k < saved; k++) Vm_CopyValue(&scratch[k], &t[start + k]);

    for (i64 k = start, j = 0; k < stop; k++) {
        Vm_Combine(&t[k], &value[j], op);
        if (++j == V) j = 0;
    }
    base[ops[0]] = Vm_MakeEntry(first, n > 0 ? u32(n) : 1);

    if (!increment) {
        base[ctx->registerCount++] = base[ops[0]];
        return;
    }
    // The room was checked above, but the work meter may still refuse the
    // run (a text grown past its maximum by the combination): the saved old
    // values are let go and the call aborts.
    SCRIPT_VALUE* out = Vm_NewRun(ctx, saved ? u32(saved) : 1);
    if (!out) {
        for (i64 k = 0; k < saved; k++) Parser_ResetValue(&scratch[k]);
        return;
    }
    if (!saved) {
        Parser_SetInt(out, 0);
        return;
    }
    for (i64 k = 0; k < saved; k++) Parser_MoveValue(&out[k], &scratch[k]);
}

// Single-precision arithmetic on a symbol's float array.
static float Vm_CombineFloat(float a, float b, u32 op)
{
    switch (op) {
    case ASSIGN_SET: return b;
    case 1: return a * b;
    case 2: return a / b;
    case 3: return a - float(Parser_FloatToInt(a / b)) * b;
    case 4: return a + b;
    case 5: return a - b;
    case ASSIGN_INC: return a + 1.0f;
    case ASSIGN_DEC: return a - 1.0f;
    default: return a; // the bit operators leave floats unchanged
    }
}

void Vm_AssignSymbol(PARSER* ctx, u64* ops, u64)
{
    SYMBOL_REF* node = reinterpret_cast<SYMBOL_REF*>(ops);
    SYMBOL* symbol = node->owner ? node->owner->symbol : nullptr;
    if (!symbol || (symbol->flags & SYMBOL_READONLY)) {
        Vm_PushInt(ctx, 0);
        return;
    }
    u64* base = ctx->registerBase;
    u32 op = u32(ops[6]);
    if (op >= ASSIGN_COUNT) op = ASSIGN_SET;
    i32 i = Vm_ToInt(&ctx->values[Vm_EntryFirst(base[ops[4]])]);
    u64 ev = base[ops[5]];
    const SCRIPT_VALUE* value = &ctx->values[Vm_EntryFirst(ev)];
    u32 V = Vm_EntryLength(ev);
    bool fixed = (symbol->flags & SYMBOL_FIXED) != 0;
    u32 limit = fixed ? symbol->count : symbol->capacity;

    u32 start;
    i64 n;
    if (i < 0) {
        start = 0;
        n = fixed ? symbol->count : (V < symbol->capacity ? V : symbol->capacity);
    } else {
        start = u32(i);
        n = i64(limit) - i64(start);
        if (n > V) n = V;
    }
    if (n < 1) {
        Vm_PushInt(ctx, 0);
        return;
    }
    u32 count = u32(n);
    SCRIPT_VALUE* out = Vm_NewRun(ctx, count);
    if (!out) return;

    bool increment = op == ASSIGN_INC || op == ASSIGN_DEC;
    bool writes = !(symbol->flags & SYMBOL_FUNCTION) && symbol->values;
    if (symbol->valueKind == SYMBOL_VALUES) {
        SCRIPT_VALUE* t = symbol->values ? static_cast<SCRIPT_VALUE*>(symbol->values) + start : nullptr;
        // The old values go straight into the result run.
        if (increment && t)
            for (u32 k = 0; k < count; k++) Vm_CopyValue(&out[k], &t[k]);
        if (writes)
            for (u32 k = 0, j = 0; k < count; k++) {
                Vm_Combine(&t[k], &value[j], op);
                if (++j == V) j = 0;
            }
        if (!increment && t)
            for (u32 k = 0; k < count; k++) Vm_CopyValue(&out[k], &t[k]);
        if (!t)
            for (u32 k = 0; k < count; k++) Parser_SetInt(&out[k], 0);
    } else {
        float* t = symbol->values ? static_cast<float*>(symbol->values) + start : nullptr;
        if (increment && t)
            for (u32 k = 0; k < count; k++) Parser_SetFloat(&out[k], t[k]);
        if (writes)
            for (u32 k = 0, j = 0; k < count; k++) {
                t[k] = Vm_CombineFloat(t[k], Parser_ToFloat(&value[j]), op);
                if (++j == V) j = 0;
            }
        if (!increment && t)
            for (u32 k = 0; k < count; k++) Parser_SetFloat(&out[k], t[k]);
        if (!t)
            for (u32 k = 0; k < count; k++) Parser_SetInt(&out[k], 0);
    }
    if (symbol->evaluator) symbol->evaluator(symbol, i < 0 ? -1 : i32(start), i32(count));
}
