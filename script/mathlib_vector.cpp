// Vector built-ins. Those that keep their argument's size work in place and
// only add a register; those that change it write a new run at the value top.
#include "foundation/numeric.h"
#include "script/mathlib.h"
#include "script/operators.h"
#include "script/vm.h"

static bool Vector_IsNumber(const SCRIPT_VALUE* v) { return v->type == VALUE_INT || v->type == VALUE_FLOAT; }

// The first value of a register.
static SCRIPT_VALUE* Vector_First(PARSER* ctx, u64 reg)
{
    u32 n;
    return Vm_Register(ctx, reg, &n);
}

// A register naming the argument's own run again (in-place results).
static SCRIPT_VALUE* Vector_Same(PARSER* ctx, u64 reg, u32* length)
{
    // Lets a handler edit the argument's values directly. It returns null when no register can be
    // added, and the handler then does nothing.
    u64 e = ctx->registerBase[reg];
    *length = Vm_EntryLength(e);
    if (!Vm_AddRegister(ctx, Vm_EntryFirst(e), *length)) return nullptr;
    return &ctx->values[Vm_EntryFirst(e)];
}

// Pushes the argument's length as an integer without reading the values.
void Math_Sizeof(PARSER* ctx, u64* ops, u64)
{
    u32 n;
    Vm_Register(ctx, ops[0], &n);
    Vm_PushInt(ctx, i32(n));
}

// Sums from the last element to the first. Integers add with 32-bit wraparound until a float
// appears; after that everything goes into the float total. [1, 2.5, 3] gives 3, then 5.5, then
// the float 6.5. Non-numbers are skipped, and an empty run gives the integer 0.
void Math_Sumof(PARSER* ctx, u64* ops, u64)
{
    u32 n;
    SCRIPT_VALUE* x = Vm_Register(ctx, ops[0], &n);
    i32 total = 0;
    float ftotal = 0.0f;
    bool isFloat = false;
    for (u32 k = n; k-- > 0;) {
        if (x[k].type == VALUE_INT) {
            if (isFloat)
                ftotal += float(Parser_ToInt(&x[k]));
            else
                total = i32(u32(total) + u32(Parser_ToInt(&x[k])));
        } else if (x[k].type == VALUE_FLOAT) {
            if (!isFloat)
                ftotal = float(total) + Parser_ToFloat(&x[k]);
            else
                ftotal += Parser_ToFloat(&x[k]);
            isFloat = true;
        }
    }
    if (SCRIPT_VALUE* r = Vm_NewRun(ctx, 1)) {
        if (isFloat)
            Parser_SetFloat(r, ftotal);
        else
            Parser_SetInt(r, total);
    }
}

// Finds the index of the first value whose low 32 payload bits are non-zero, or the length when
// there is none: [0, 0, 5] gives 2.
void Math_Firstof(PARSER* ctx, u64* ops, u64)
{
    u32 n, k = 0;
    SCRIPT_VALUE* x = Vm_Register(ctx, ops[0], &n);
    while (k < n && !u32(x[k].payload)) k++;
    Vm_PushInt(ctx, i32(k));
}

// Collects the indexes of non-zero values: [0, 7, 0, 3] gives [1, 3]. With none it gives [0], the
// same result as when only index 0 is non-zero.
void Math_Nonnull(PARSER* ctx, u64* ops, u64)
{
    u32 n, found = 0;
    SCRIPT_VALUE* x = Vm_Register(ctx, ops[0], &n);
    for (u32 k = 0; k < n; k++)
        if (u32(x[k].payload)) found++;
    SCRIPT_VALUE* r = Vm_NewRun(ctx, found ? found : 1);
    if (!r) return;
    if (!found) {
        Parser_SetInt(r, 0);
        return;
    }
    for (u32 k = 0, j = 0; k < n; k++)
        if (u32(x[k].payload)) Parser_SetInt(&r[j++], i32(k));
}

// Returns a register over part of the argument's run, without copying. With 10 values (last is 9):
// a start of -3 begins at 6, length 0 runs to the end (4 values), length -2 stops two before the
// end (2 values), and a start of 20 is pulled back to 9.
void Math_Subarray(PARSER* ctx, u64* ops, u64)
{
    u64 e = ctx->registerBase[ops[0]];
    i32 last = i32(Vm_EntryLength(e)) - 1;
    i32 s = Parser_ToInt(Vector_First(ctx, ops[1]));
    i32 L = Parser_ToInt(Vector_First(ctx, ops[2]));
    i64 f = s < 0 ? i64(last) + s : (s < last ? s : last);
    if (f < 0) f = 0; // a start before the first value begins at the first value
    i64 n;
    if (L == 0)
        n = last - f + 1;
    else if (L < 0)
        n = i64(L) + last - f + 1;
    else
        n = i64(L) < last - f + 1 ? L : last - f + 1;
    if (n < 1) n = 1;
    Vm_AddRegister(ctx, Vm_EntryFirst(e) + u32(f), u32(n));
}

// Resamples the argument to size values, with size clamped to 1..VM_MAX_ARRAY; a non-numeric size
// gives the integer 0.
void Math_Stretch(PARSER* ctx, u64* ops, u64)
{
    SCRIPT_VALUE* size = Vector_First(ctx, ops[1]);
    if (!Vector_IsNumber(size)) {
        Vm_PushInt(ctx, 0);
        return;
    }
    i32 n = Parser_ToInt(size);
    n = n < 1 ? 1 : n > i32(VM_MAX_ARRAY) ? i32(VM_MAX_ARRAY) : n;
    u64 e = ctx->registerBase[ops[0]];
    u32 length = Vm_EntryLength(e);
    i32 last = i32(length) - 1;
    SCRIPT_VALUE* r = Vm_NewRun(ctx, u32(n));
    if (!r) return;
    const SCRIPT_VALUE* x = &ctx->values[Vm_EntryFirst(e)];
    if (u32(n) < length) {
        // Shrinking: each output is the mean of the inputs that fall on it.
        for (i32 k = 0; k < n; k++) Parser_SetFloat(&r[k], 0.0f);
        for (i32 j = 0; j <= last; j++) {
            // Input j adds to output j*n/length with weight n/length: shrinking [1, 3, 5, 7] to 2
            // gives [2, 6].
            i32 k = i32(i64(j) * n / (last + 1));
            Parser_SetFloat(&r[k], Parser_ToFloat(&r[k]) + Parser_ToFloat(&x[j]) * float(n) / float(last + 1));
        }
        return;
    }
    // Reached only when the argument has at most one value.
    if (n == 1) {
        Parser_SetFloat(&r[0], Parser_ToFloat(&x[last]));
        return;
    }
    // Growing interpolates linearly and keeps both ends: stretching [0, 10] to 3 gives 0, 5, 10.
    // Every result is a float.
    for (i32 i = 0; i < n; i++) {
        float t = float(i) * float(last) / float(n - 1);
        i32 k = i32(t);
        if (k >= last) {
            Parser_SetFloat(&r[i], Parser_ToFloat(&x[last]));
            continue;
        }
        Vm_CopyValue(&r[i], &x[k]);
        Parser_BlendValues(&r[i], &x[k + 1], 1.0f - (t - float(k)), t - float(k));
        Parser_SetFloat(&r[i], Parser_ToFloat(&r[i]));
    }
}

// Writes val's first value at each position listed in pos, from the last listed to the first.
// Out-of-range or non-numeric positions are ignored: set([0, 0, 0, 0], 9, [1, 3]) gives [0, 9, 0,
// 9].
void Math_Set(PARSER* ctx, u64* ops, u64)
{
    u32 lv, lp, length;
    SCRIPT_VALUE* val = Vm_Register(ctx, ops[1], &lv);
    SCRIPT_VALUE* pos = Vm_Register(ctx, ops[2], &lp);
    SCRIPT_VALUE* x = Vector_Same(ctx, ops[0], &length);
    if (!x) return;
    for (u32 k = lp; k-- > 0;) {
        if (!Vector_IsNumber(&pos[k])) continue;
        i32 p = Parser_ToInt(&pos[k]);
        // Skips copying a value onto itself.
        if (p >= 0 && u32(p) < length && &x[p] != val) Vm_CopyValue(&x[p], val);
    }
}

// Copies val's run into the argument from position p and drops whatever passes the end:
// replace([0, 0, 0, 0], [7, 8, 9], 2) gives [0, 0, 7, 8]. A negative or non-numeric position
// leaves the argument unchanged.
void Math_Replace(PARSER* ctx, u64* ops, u64)
{
    u32 lv, lp, length;
    SCRIPT_VALUE* val = Vm_Register(ctx, ops[1], &lv);
    SCRIPT_VALUE* pos = Vm_Register(ctx, ops[2], &lp);
    SCRIPT_VALUE* x = Vector_Same(ctx, ops[0], &length);
    if (!x || !Vector_IsNumber(pos)) return;
    i32 p = Parser_ToInt(pos);
    if (p < 0) return;
    for (u32 j = lv; j-- > 0;)
        if (u64(p) + j < length && &x[p + j] != &val[j]) Vm_CopyValue(&x[p + j], &val[j]);
}

// The first size*threshold values take val and the rest are integer 0: fill(0.5, 3, 4) gives [3,
// 3, 0, 0]. The threshold is clamped to [0, 1], and non-numeric threshold or size gives the
// integer 0.
void Math_Fill(PARSER* ctx, u64* ops, u64)
{
    SCRIPT_VALUE* threshold = Vector_First(ctx, ops[0]);
    SCRIPT_VALUE* val = Vector_First(ctx, ops[1]);
    SCRIPT_VALUE* size = Vector_First(ctx, ops[2]);
    if (!Vector_IsNumber(threshold) || !Vector_IsNumber(size)) {
        Vm_PushInt(ctx, 0);
        return;
    }
    i32 n = Parser_ToInt(size);
    n = n < 1 ? 1 : n > i32(VM_MAX_ARRAY) ? i32(VM_MAX_ARRAY) : n;
    float t = Mac_ClampF(Parser_ToFloat(threshold), 0.0f, 1.0f);
    i32 k = Parser_FloatToInt(float(n) * t);
    if (k < 0) k = 0;
    if (k > n) k = n;
    SCRIPT_VALUE* r = Vm_NewRun(ctx, u32(n));
    if (!r) return;
    for (i32 i = 0; i < n; i++) {
        if (i < k)
            Vm_CopyValue(&r[i], val);
        else
            Parser_SetInt(&r[i], 0);
    }
}

// Works in place from the end, so each subtraction sees its original predecessor: [1, 4, 9] gives
// [1, 3, 5], and the first value stays.
void Math_Diff(PARSER* ctx, u64* ops, u64)
{
    u32 length;
    SCRIPT_VALUE* x = Vector_Same(ctx, ops[0], &length);
    if (!x) return;
    for (u32 i = length; i-- > 1;) Parser_BinaryOp(&x[i], OP_SUB, &x[i - 1], false);
}

// Takes values from the runs in turn, skipping exhausted ones; at most 257.
static void Vector_Interlace(PARSER* ctx, const u64* ops, u32 runs)
{
    SCRIPT_VALUE* src[3];
    u32 len[3], total = 0;
    for (u32 i = 0; i < runs; i++) {
        src[i] = Vm_Register(ctx, ops[i], &len[i]);
        total += len[i];
    }
    if (total > VM_MAX_ARRAY + 1) total = VM_MAX_ARRAY + 1;
    SCRIPT_VALUE* r = Vm_NewRun(ctx, total);
    if (!r) return;
    u32 k = 0;
    // Takes values in round-robin order: [1, 2, 3] with [7, 8] gives [1, 7, 2, 8, 3]. Values are
    // moved out of the sources, not copied.
    for (u32 j = 0; k < total; j++)
        for (u32 i = 0; i < runs && k < total; i++)
            if (j < len[i]) Parser_MoveValue(&r[k++], &src[i][j]);
}

void Math_Interlace(PARSER* ctx, u64* ops, u64) { Vector_Interlace(ctx, ops, 2); }
void Math_Interlace3(PARSER* ctx, u64* ops, u64) { Vector_Interlace(ctx, ops, 3); }

// Repeats the argument cyclically: [1, 2, 3] with size 5 gives [1, 2, 3, 1, 2].
void Math_Wrap(PARSER* ctx, u64* ops, u64)
{
    i32 size = Parser_ToInt(Vector_First(ctx, ops[1]));
    // No size limit of its own: a result the value stack cannot hold is
    // refused like any other overflow.
    u32 n = size < 1 ? 1u : u32(size);
    u64 e = ctx->registerBase[ops[0]];
    u32 length = Vm_EntryLength(e);
    SCRIPT_VALUE* r = Vm_NewRun(ctx, n);
    if (!r) return;
    const SCRIPT_VALUE* x = &ctx->values[Vm_EntryFirst(e)];
    for (u32 k = 0; k < n; k++) Vm_CopyValue(&r[k], &x[k % length]);
}
