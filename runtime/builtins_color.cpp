// Colour numbers and the point along a polyline. All three are pure: with
// constant arguments the compiler runs them once.
#include <cmath>

#include "foundation/numeric.h"
#include "runtime/builtins_local.h"

// A channel of 0..1 as 0..127; far outside values saturate instead of
// overflowing the conversion.
static inline u32 Color_Channel(float c) { return u32(Parser_FloatToInt(c * 127.0f)); }

static inline i32 Color_Word(float r, float g, float b)
{
    return i32((Color_Channel(r) << 16) | (Color_Channel(g) << 8) | Color_Channel(b));
}

static i32 Color_Rgb(const SCRIPT_VALUE* r, const SCRIPT_VALUE* g, const SCRIPT_VALUE* b)
{
    return Color_Word(Parser_ToFloat(r), Parser_ToFloat(g), Parser_ToFloat(b));
}

static i32 Color_Hsv(const SCRIPT_VALUE* hv, const SCRIPT_VALUE* sv, const SCRIPT_VALUE* vv)
{
    float h = Mac_ClampF(Parser_ToFloat(hv), 0.0f, 1.0f);
    float s = Mac_ClampF(Parser_ToFloat(sv), 0.0f, 1.0f);
    float v = Mac_ClampF(Parser_ToFloat(vv), 0.0f, 1.0f);
    i32 hue = Parser_FloatToInt(h * 360.0f) % 360; // h = 1 is red again; a NaN gives 0
    i32 sector = hue / 60;
    float f = float(hue) / 60.0f - float(sector);
    float p = v * (1.0f - s), q = v * (1.0f - f * s), t = v * (1.0f - (1.0f - f) * s);
    switch (sector) {
    case 0: return Color_Word(v, t, p);
    case 1: return Color_Word(q, v, p);
    case 2: return Color_Word(p, v, t);
    case 3: return Color_Word(p, q, v);
    case 4: return Color_Word(t, p, v);
    default: return Color_Word(v, p, q);
    }
}

// The result goes into the longest argument's register (the earlier one on
// equal lengths); shorter arguments repeat from their first element. Each
// argument's element k is read before result element k is written, so the
// result may share a register with an argument.
template <i32 (*Color)(const SCRIPT_VALUE*, const SCRIPT_VALUE*, const SCRIPT_VALUE*)>
static void Color_Apply(PARSER* ctx, const u64* ops)
{
    u32 n[3];
    SCRIPT_VALUE* a[3];
    u32 longest = 0;
    for (u32 i = 0; i < 3; i++) {
        a[i] = Builtin_Arg(ctx, ops, i, &n[i]);
        if (n[i] > n[longest]) longest = i;
    }
    u64 e = ctx->registerBase[ops[longest]];
    if (!Vm_AddRegister(ctx, Vm_EntryFirst(e), Vm_EntryLength(e))) return;
    SCRIPT_VALUE* out = a[longest];
    u32 k0 = 0, k1 = 0, k2 = 0;
    for (u32 k = 0, count = n[longest]; k < count; k++) {
        i32 c = Color(&a[0][k0], &a[1][k1], &a[2][k2]);
        Vm_SetInt(&out[k], c);
        if (++k0 == n[0]) k0 = 0;
        if (++k1 == n[1]) k1 = 0;
        if (++k2 == n[2]) k2 = 0;
    }
}

void Builtin_Rgb(PARSER* ctx, u64* ops, u64) { Color_Apply<Color_Rgb>(ctx, ops); }
void Builtin_Hsv(PARSER* ctx, u64* ops, u64) { Color_Apply<Color_Hsv>(ctx, ops); }

static float Breakpoint_Length(const SCRIPT_VALUE* x, const SCRIPT_VALUE* y, u32 i)
{
    float dx = Parser_ToFloat(&x[i + 1]) - Parser_ToFloat(&x[i]);
    float dy = Parser_ToFloat(&y[i + 1]) - Parser_ToFloat(&y[i]);
    return std::sqrt(dx * dx + dy * dy);
}

// The point at a fraction of the path's length: a new register of two
// values. A phase that no segment's end passes (the very end, rounding, NaN)
// gives the last point.
void Builtin_BreakpointAt(PARSER* ctx, u64* ops, u64)
{
    u32 nx, ny;
    const SCRIPT_VALUE* x = Builtin_Arg(ctx, ops, 0, &nx);
    const SCRIPT_VALUE* y = Builtin_Arg(ctx, ops, 1, &ny);
    float p = Mac_ClampF(Parser_ToFloat(Builtin_Arg(ctx, ops, 2)), 0.0f, 1.0f);
    u32 segments = (nx < ny ? nx : ny) - 1;
    SCRIPT_VALUE* out = Vm_NewRun(ctx, 2);
    if (!out) return;
    // Segment lengths are kept for the common path sizes and computed again beyond.
    constexpr u32 KEPT = 256;
    float kept[KEPT];
    float total = 0.0f;
    for (u32 i = 0; i < segments; i++) {
        float d = Breakpoint_Length(x, y, i);
        if (i < KEPT) kept[i] = d;
        total += d;
    }
    if (segments == 0 || total == 0.0f) {
        Parser_CopyValue(&out[0], &x[0]);
        Parser_CopyValue(&out[1], &y[0]);
        return;
    }
    float start = 0.0f;
    for (u32 k = 0; k < segments; k++) {
        float d = (k < KEPT ? kept[k] : Breakpoint_Length(x, y, k)) / total;
        float end = start + d;
        if (end > p) {
            float t = (p - start) / d;
            Parser_SetFloat(&out[0], Parser_ToFloat(&x[k]) * (1.0f - t) + Parser_ToFloat(&x[k + 1]) * t);
            Parser_SetFloat(&out[1], Parser_ToFloat(&y[k]) * (1.0f - t) + Parser_ToFloat(&y[k + 1]) * t);
            return;
        }
        start = end;
    }
    Parser_SetFloat(&out[0], Parser_ToFloat(&x[segments]));
    Parser_SetFloat(&out[1], Parser_ToFloat(&y[segments]));
}
