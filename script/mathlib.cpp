// Registration of the math, vector and text library, and the math functions.
#include "foundation/clock.h"
#include "foundation/math_tables.h"
#include "script/mathlib.h"
#include "script/operators.h"
#include "script/vm.h"

// Each generated handler applies one unary operation to its single argument's register; the third
// parameter is unused.
#define MATH_UNARY(name, code)                                                                                         \
    static void name(PARSER* ctx, u64* ops, u64) { Vm_ApplyUnary(ctx, ops[0], code); }
// These fifteen handlers back the one-argument entries of Math_Builtins.
MATH_UNARY(Math_Sqrt, UOP_SQRT)
MATH_UNARY(Math_Abs, UOP_ABS)
MATH_UNARY(Math_Ceil, UOP_CEIL)
MATH_UNARY(Math_Floor, UOP_FLOOR)
MATH_UNARY(Math_Round, UOP_ROUND)
MATH_UNARY(Math_Sign, UOP_SIGN)
MATH_UNARY(Math_Cos, UOP_COS)
MATH_UNARY(Math_Sin, UOP_SIN)
MATH_UNARY(Math_Tan, UOP_TAN)
MATH_UNARY(Math_Acos, UOP_ACOS)
MATH_UNARY(Math_Asin, UOP_ASIN)
MATH_UNARY(Math_Atan, UOP_ATAN)
MATH_UNARY(Math_Log, UOP_LOG)
MATH_UNARY(Math_Log10, UOP_LOG10)
MATH_UNARY(Math_Exp, UOP_EXP)
#undef MATH_UNARY

#define MATH_BINARY(name, code)                                                                                        \
    static void name(PARSER* ctx, u64* ops, u64) { Vm_BinaryOp(ctx, ops, code); }
MATH_BINARY(Math_Min, OP_MIN)
MATH_BINARY(Math_Max, OP_MAX)
MATH_BINARY(Math_Pow, OP_POW)
MATH_BINARY(Math_Norm, OP_NORM)
MATH_BINARY(Math_Angle, OP_ANGLE)
#undef MATH_BINARY

static bool Math_IsNumber(const SCRIPT_VALUE* v) { return v->type == VALUE_INT || v->type == VALUE_FLOAT; }

// The smaller and larger of the first values of two registers, as floats.
static void Math_Bounds(PARSER* ctx, u64 a, u64 b, float* lo, float* hi)
{
    // Vm_Register needs the length output, but here only each register's first value counts.
    u32 n;
    float x = Parser_ToFloat(Vm_Register(ctx, a, &n));
    // The bounds are sorted, so clamp(x, 5, 1) behaves like clamp(x, 1, 5).
    float y = Parser_ToFloat(Vm_Register(ctx, b, &n));
    *lo = x < y ? x : y;
    *hi = x < y ? y : x;
}

// Clamps each numeric element of the first argument in place. clamp([0.5, 3, "a"], 0, 2) gives
// [0.5, 2.0, "a"]: values inside the bounds keep their type, replaced values become floats and
// non-numbers are skipped.
void Math_Clamp(PARSER* ctx, u64* ops, u64)
{
    float lo, hi;
    Math_Bounds(ctx, ops[1], ops[2], &lo, &hi);
    // The register entry holds the run's first value index and its length. Adding a register over
    // that same run makes the in-place result, so no values are copied.
    u64 e = ctx->registerBase[ops[0]];
    // If no register can be added, the handler stops before changing any value.
    if (!Vm_AddRegister(ctx, Vm_EntryFirst(e), Vm_EntryLength(e))) return;
    SCRIPT_VALUE* v = &ctx->values[Vm_EntryFirst(e)];
    for (u32 k = 0, n = Vm_EntryLength(e); k < n; k++) {
        if (!Math_IsNumber(&v[k])) continue;
        float f = Parser_ToFloat(&v[k]);
        if (f < lo)
            Parser_SetFloat(&v[k], lo);
        else if (f > hi)
            Parser_SetFloat(&v[k], hi);
    }
}

// Clamps each numeric element to [0, 1], then maps it onto [lo, hi]: range(0.25, 10, 20) gives
// 12.5 and range(2, 10, 20) gives 20. Since the bounds are sorted, range(0.25, 20, 10) also gives
// 12.5.
void Math_Range(PARSER* ctx, u64* ops, u64)
{
    float lo, hi;
    Math_Bounds(ctx, ops[1], ops[2], &lo, &hi);
    u64 e = ctx->registerBase[ops[0]];
    if (!Vm_AddRegister(ctx, Vm_EntryFirst(e), Vm_EntryLength(e))) return;
    SCRIPT_VALUE* v = &ctx->values[Vm_EntryFirst(e)];
    for (u32 k = 0, n = Vm_EntryLength(e); k < n; k++) {
        if (!Math_IsNumber(&v[k])) continue;
        float t = Parser_ToFloat(&v[k]);
        t = t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
        Parser_SetFloat(&v[k], lo + t * (hi - lo));
    }
}

// The low 24 bits of the seed over 2^24: every result lies in [0, 1) and all
// 2^24 steps are equally likely.
void Math_Rand(PARSER* ctx, u64*, u64)
{
    // Advances the context's seed by a fixed multiply and add, so the same starting seed always
    // gives the same sequence.
    ctx->seed = ctx->seed * 214013u + 2531011u;
    float f = float(ctx->seed & 0xFFFFFFu) * (1.0f / 16777216.0f);
    // The result is a new one-value run; nothing is written if the run cannot be made.
    if (SCRIPT_VALUE* v = Vm_NewRun(ctx, 1)) Parser_SetFloat(v, f);
}

// One library entry: the script name, the argument count, the flag, the prototype and category
// texts passed to registration, and the handler.
struct MATH_BUILTIN {
    const char* name;
    u32 arity;
    u32 flags;
    const char* prototype;
    const char* category;
    VM_HANDLER handler;
};

// rand and the three text conversions are registered as SYMBOL_VOLATILE; every other entry is
// SYMBOL_PURE.
static const MATH_BUILTIN Math_Builtins[] = {
    {"sqrt", 1, SYMBOL_PURE, "sqrt(x)", "Math", Math_Sqrt},
    {"abs", 1, SYMBOL_PURE, "abs(x)", "Math", Math_Abs},
    {"min", 2, SYMBOL_PURE, "min(x, y)", "Math", Math_Min},
    {"max", 2, SYMBOL_PURE, "max(x, y)", "Math", Math_Max},
    {"ceil", 1, SYMBOL_PURE, "ceil(x)", "Math", Math_Ceil},
    {"floor", 1, SYMBOL_PURE, "floor(x)", "Math", Math_Floor},
    {"round", 1, SYMBOL_PURE, "round(x)", "Math", Math_Round},
    {"sign", 1, SYMBOL_PURE, "sign(x)", "Math", Math_Sign},
    {"pow", 2, SYMBOL_PURE, "pow(x, p)", "Math", Math_Pow},
    {"cos", 1, SYMBOL_PURE, "cos(x)", "Math", Math_Cos},
    {"sin", 1, SYMBOL_PURE, "sin(x)", "Math", Math_Sin},
    {"tan", 1, SYMBOL_PURE, "tan(x)", "Math", Math_Tan},
    {"acos", 1, SYMBOL_PURE, "acos(x)", "Math", Math_Acos},
    {"asin", 1, SYMBOL_PURE, "asin(x)", "Math", Math_Asin},
    {"atan", 1, SYMBOL_PURE, "atan(x)", "Math", Math_Atan},
    {"log", 1, SYMBOL_PURE, "log(x)", "Math", Math_Log},
    {"log10", 1, SYMBOL_PURE, "log10(x)", "Math", Math_Log10},
    {"exp", 1, SYMBOL_PURE, "exp(x)", "Math", Math_Exp},
    {"norm", 2, SYMBOL_PURE, "norm(x, y)", "Math", Math_Norm},
    {"angle", 2, SYMBOL_PURE, "angle(x, y)", "Math", Math_Angle},
    {"clamp", 3, SYMBOL_PURE, "clamp(x, min, max)", "Math", Math_Clamp},
    {"range", 3, SYMBOL_PURE, "range(x, min, max)", "Math", Math_Range},
    {"rand", 0, SYMBOL_VOLATILE, "rand()", "Math", Math_Rand},
    {"sizeof", 1, SYMBOL_PURE, "sizeof(x[])", "Vector", Math_Sizeof},
    {"sumof", 1, SYMBOL_PURE, "sumof(x[])", "Vector", Math_Sumof},
    {"firstof", 1, SYMBOL_PURE, "firstof(x[])", "Vector", Math_Firstof},
    {"stretch", 2, SYMBOL_PURE, "stretch(x[], size)", "Vector", Math_Stretch},
    {"set", 3, SYMBOL_PURE, "set(x[], val, pos)", "Vector", Math_Set},
    {"replace", 3, SYMBOL_PURE, "replace(x[], val[], pos)", "Vector", Math_Replace},
    {"fill", 3, SYMBOL_PURE, "fill(threshold, val, size)", "Vector", Math_Fill},
    {"diff", 1, SYMBOL_PURE, "diff(x[])", "Vector", Math_Diff},
    {"interlace", 2, SYMBOL_PURE, "interlace(x[], y[])", "Vector", Math_Interlace},
    {"interlace3", 3, SYMBOL_PURE, "interlace3(x[y], y[], z[])", "Vector", Math_Interlace3},
    {"wrap", 2, SYMBOL_PURE, "wrap(x[], size)", "Vector", Math_Wrap},
    {"nonnull", 1, SYMBOL_PURE, "nonnull(x[])", "Vector", Math_Nonnull},
    {"subarray", 3, SYMBOL_PURE, "subarray(x[], start, length)", "Vector", Math_Subarray},
    {"arraytostring", 1, SYMBOL_VOLATILE, "arraytostring(c[])", "Text", Math_ArrayToString},
    {"stringtoarray", 1, SYMBOL_VOLATILE, "stringtoarray(s)", "Text", Math_StringToArray},
    {"stringtonumber", 1, SYMBOL_VOLATILE, "stringtonumber(s)", "Text", Math_StringToNumber},
};

// Registers the entries of Math_Builtins in table order.
void Parser_RegisterMathBuiltins(PARSER* ctx)
{
    ctx->typeCount = 0;
    for (const MATH_BUILTIN& b : Math_Builtins)
        Parser_RegisterFunction(ctx, b.name, b.arity, b.handler, b.flags, b.prototype, b.category);
    // Discards any message that registering left in ctx->error.
    ctx->error.Clear();
    // rand's sequence depends on the clock reading at the time the library is registered.
    ctx->seed = Mac_GetMilliseconds();
}
