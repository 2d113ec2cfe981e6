// The operators of the script language on values. These run once per element
// of every operation of every script and expression, every frame: results are
// written in place, and int-with-int paths only overwrite the number.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "foundation/numeric.h"
#include "script/operators.h"

static bool Op_IsNumber(const SCRIPT_VALUE* v) { return v->type == VALUE_INT || v->type == VALUE_FLOAT; }
static bool Op_IsText(const SCRIPT_VALUE* v) { return v->type == VALUE_TEXT && !v->handler; }
// Reads the low 32 bits of the payload as a signed integer, which is where int values keep their
// number.
static i32 Op_Int(const SCRIPT_VALUE* v) { return i32(u32(v->payload)); }
// Reinterprets the low 32 bits as a float without conversion, for values already known to be
// floats.
static float Op_Float(const SCRIPT_VALUE* v)
{
    u32 bits = u32(v->payload);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

// Wrapping 32-bit arithmetic, done unsigned so that overflow is defined.
static i32 Op_Wrap(u32 v) { return i32(v); }

// Comparisons and logic always give the integer 1 or 0.
static void Op_SetBool(SCRIPT_VALUE* dst, bool b) { Parser_SetInt(dst, b ? 1 : 0); }

// A text may grow by extra characters: never past the text maximum, and the
// growth is charged to the running meter.
static bool Op_TextMayGrow(const string* text, u64 extra)
{
    // At the limit, Parser_RefuseText is called and the text is left unchanged.
    if (u64(text->length) + extra > VALUE_MAX_TEXT) {
        Parser_RefuseText();
        return false;
    }
    return Parser_ChargeWork(extra);
}

// Text + number: the number's text goes at the end of the destination text.
static void Op_AppendNumber(SCRIPT_VALUE* dst, const SCRIPT_VALUE* number)
{
    string* text = reinterpret_cast<dstring*>(static_cast<uintptr_t>(dst->payload));
    // A text value with no string yet is first given an empty one.
    if (!text) {
        Parser_SetCString(dst, "");
        text = reinterpret_cast<dstring*>(static_cast<uintptr_t>(dst->payload));
    }
    char digits[64];
    // Integers print with "%d" and floats with "%f", so "x" + 1.5 gives "x1.500000".
    i32 n = number->type == VALUE_INT ? std::snprintf(digits, sizeof digits, "%d", Op_Int(number))
                                      : std::snprintf(digits, sizeof digits, "%f", double(Parser_ToFloat(number)));
    if (n < 0 || u32(n) >= sizeof digits) return; // a float too large for the buffer: nothing appended
    if (!Op_TextMayGrow(text, u32(n))) return;
    text->Append(digits);
}

// When exchanged is set, src was the left operand and is inserted in front: dst "b" with exchanged
// src "a" gives "ab".
static void Op_ConcatTexts(SCRIPT_VALUE* dst, const SCRIPT_VALUE* src, bool exchanged)
{
    if (!dst->payload) Parser_SetCString(dst, "");
    string* text = reinterpret_cast<dstring*>(static_cast<uintptr_t>(dst->payload));
    const char* other = Parser_ValueText(src);
    if (!Op_TextMayGrow(text, dst == src ? text->length : std::strlen(other))) return;
    // Appending a text to itself goes through a copy, because the source would otherwise be the
    // buffer being grown: "ab" plus itself gives "abab".
    if (dst == src) {
        dstring copy;
        copy.AssignString(text);
        text->AppendString(&copy);
    } else if (!exchanged)
        text->Append(other);
    else
        text->Insert(0, other, -1);
}

static void Op_Add(SCRIPT_VALUE* dst, const SCRIPT_VALUE* src, bool exchanged)
{
    // int + int wraps in 32 bits and writes only the payload, since the type is already int.
    // Mixing an int and a float gives a float.
    if (dst->type == VALUE_INT && src->type == VALUE_INT) {
        dst->payload = u32(u32(dst->payload) + u32(src->payload));
    } else if (Op_IsNumber(dst) && Op_IsNumber(src)) {
        Parser_SetFloat(dst, Parser_ToFloat(dst) + Parser_ToFloat(src));
    } else if (Op_IsText(dst)) {
        if (Op_IsNumber(src))
            Op_AppendNumber(dst, src);
        else if (Op_IsText(src))
            Op_ConcatTexts(dst, src, exchanged);
    }
}

// Returns l minus r times Parser_FloatToInt(l / r); a zero divisor gives 0 instead of NaN.
static float Op_Mod(float l, float r)
{
    if (r == 0.0f) return 0.0f;
    float t = float(Parser_FloatToInt(l / r));
    return l - t * r;
}

// Arithmetic on two numbers: int with int stays int.
static void Op_Arith(SCRIPT_VALUE* dst, u32 code, const SCRIPT_VALUE* L, const SCRIPT_VALUE* R)
{
    // Division and power always go through floats, so 7 / 2 gives 3.5 even for two integers.
    if (L->type == VALUE_INT && R->type == VALUE_INT && code != OP_DIV && code != OP_POW) {
        u32 l = u32(L->payload), r = u32(R->payload);
        i32 result = 0;
        switch (code) {
        case OP_SUB: result = Op_Wrap(l - r); break;
        case OP_MUL: result = Op_Wrap(l * r); break;
        case OP_MOD: {
            // The remainder follows C++ truncation: -7 % 2 gives -1.
            i32 a = i32(l), b = i32(r);
            // Division by zero and INT_MIN % -1 would trap; both give 0.
            result = (b == 0 || b == -1) ? 0 : a % b;
            break;
        }
        }
        Parser_SetInt(dst, result);
        return;
    }
    // Mixed or float operands are computed entirely in float, so 2 * 1.5 gives 3.0.
    float l = Parser_ToFloat(L), r = Parser_ToFloat(R), result = 0.0f;
    switch (code) {
    case OP_SUB: result = l - r; break;
    case OP_MUL: result = l * r; break;
    case OP_DIV: result = l / r; break;
    case OP_POW: result = powf(l, r); break;
    case OP_MOD: result = Op_Mod(l, r); break;
    }
    Parser_SetFloat(dst, result);
}

// Equality: numbers by value, texts by bytes, anything else by identity of
// the payload (so two object references are never equal).
static bool Op_Equal(const SCRIPT_VALUE* L, const SCRIPT_VALUE* R)
{
    // An int and a float compare as floats, so 1 == 1.0 is true.
    if (L->type == VALUE_INT && R->type == VALUE_INT) return Op_Int(L) == Op_Int(R);
    if (Op_IsNumber(L) && Op_IsNumber(R)) return Parser_ToFloat(L) == Parser_ToFloat(R);
    if (Op_IsText(L) && Op_IsText(R)) return std::strcmp(Parser_ValueText(L), Parser_ValueText(R)) == 0;
    return L->payload == R->payload;
}

// Orders two numbers or two texts and writes 1 or 0 into dst.
static void Op_Relation(SCRIPT_VALUE* dst, u32 code, const SCRIPT_VALUE* L, const SCRIPT_VALUE* R)
{
    i32 c;
    if (L->type == VALUE_INT && R->type == VALUE_INT) {
        c = Op_Int(L) < Op_Int(R) ? -1 : Op_Int(L) > Op_Int(R) ? 1 : 0;
    } else if (Op_IsNumber(L) && Op_IsNumber(R)) {
        float l = Parser_ToFloat(L), r = Parser_ToFloat(R);
        // A NaN operand makes every relation false.
        if (l != l || r != r) {
            Op_SetBool(dst, false);
            return;
        }
        c = l < r ? -1 : l > r ? 1 : 0;
    } else if (Op_IsText(L) && Op_IsText(R)) {
        // Texts compare in strcmp byte order, so "B" < "a" is true.
        c = std::strcmp(Parser_ValueText(L), Parser_ValueText(R));
    } else {
        // Mixed kinds, such as a number and a text, give 0 for every relation.
        Op_SetBool(dst, false);
        return;
    }
    switch (code) {
    case OP_GE: Op_SetBool(dst, c >= 0); break;
    case OP_GT: Op_SetBool(dst, c > 0); break;
    case OP_LE: Op_SetBool(dst, c <= 0); break;
    // The default branch handles OP_LT.
    default: Op_SetBool(dst, c < 0); break;
    }
}

// Floats are converted with Parser_ToInt before the bit operation.
static void Op_Bits(SCRIPT_VALUE* dst, u32 code, const SCRIPT_VALUE* L, const SCRIPT_VALUE* R)
{
    u32 l = u32(Parser_ToInt(L)), r = u32(Parser_ToInt(R));
    i32 result = 0;
    switch (code) {
    // The shift count is masked to 0..31, so 1 << 33 gives 2.
    case OP_SHL: result = i32(l << (r & 31)); break;
    // The right shift works on the signed value, so -8 >> 1 gives -4.
    case OP_SHR: result = i32(l) >> (r & 31); break;
    case OP_BOR: result = i32(l | r); break;
    case OP_XOR: result = i32(l ^ r); break;
    case OP_BAND: result = i32(l & r); break;
    }
    Parser_SetInt(dst, result);
}

// min and max: the destination takes the source only when the source is
// strictly beyond it, keeping the source's type; ties and NaN keep it.
static void Op_MinMax(SCRIPT_VALUE* dst, u32 code, const SCRIPT_VALUE* src)
{
    bool take;
    if (dst->type == VALUE_INT && src->type == VALUE_INT)
        take = code == OP_MIN ? Op_Int(src) < Op_Int(dst) : Op_Int(src) > Op_Int(dst);
    else if (Op_IsNumber(dst) && Op_IsNumber(src))
        take = code == OP_MIN ? Parser_ToFloat(src) < Parser_ToFloat(dst) : Parser_ToFloat(src) > Parser_ToFloat(dst);
    else if (Op_IsText(dst) && Op_IsText(src)) {
        i32 c = std::strcmp(Parser_ValueText(src), Parser_ValueText(dst));
        take = code == OP_MIN ? c < 0 : c > 0;
    } else
        return;
    // min(2, 1.5) gives the float 1.5, while min(1, 1.0) keeps the integer 1.
    if (take) Parser_CopyValue(dst, src);
}

// dst is overwritten with the result. When exchanged is set, dst held the right operand, so L and
// R restore the written order: dst 3 and src 10 with OP_SUB give 7.
void Parser_BinaryOp(SCRIPT_VALUE* dst, u32 code, const SCRIPT_VALUE* src, bool exchanged)
{
    const SCRIPT_VALUE* L = exchanged ? src : dst;
    const SCRIPT_VALUE* R = exchanged ? dst : src;
    switch (code) {
    case OP_ADD: Op_Add(dst, src, exchanged); break;
    case OP_SUB:
    case OP_MUL:
    case OP_DIV:
    case OP_POW:
    case OP_MOD:
        // Arithmetic with a non-number leaves dst unchanged.
        if (Op_IsNumber(L) && Op_IsNumber(R)) Op_Arith(dst, code, L, R);
        break;
    case OP_EQ: Op_SetBool(dst, Op_Equal(L, R)); break;
    case OP_NE: Op_SetBool(dst, !Op_Equal(L, R)); break;
    case OP_GE:
    case OP_GT:
    case OP_LE:
    case OP_LT: Op_Relation(dst, code, L, R); break;
    // Both sides are already evaluated, so there is no short circuit at this level.
    case OP_AND: Op_SetBool(dst, Parser_IsTrue(L) && Parser_IsTrue(R)); break;
    case OP_OR: Op_SetBool(dst, Parser_IsTrue(L) || Parser_IsTrue(R)); break;
    case OP_SHL:
    case OP_SHR:
    case OP_BOR:
    case OP_XOR:
    case OP_BAND:
        if (Op_IsNumber(L) && Op_IsNumber(R)) Op_Bits(dst, code, L, R);
        break;
    case OP_MIN:
    case OP_MAX: Op_MinMax(dst, code, src); break;
    case OP_NORM:
        if (Op_IsNumber(L) && Op_IsNumber(R)) {
            float l = Parser_ToFloat(L), r = Parser_ToFloat(R);
            // norm(3, 4) gives 5.0.
            Parser_SetFloat(dst, sqrtf(l * l + r * r));
        }
        break;
    case OP_ANGLE:
        // Mac_Atan2 receives the left operand first.
        if (Op_IsNumber(L) && Op_IsNumber(R)) Parser_SetFloat(dst, Mac_Atan2(Parser_ToFloat(L), Parser_ToFloat(R)));
        break;
    default: break;
    }
}

// Infinities count as whole; NaN does not.
static bool Op_IsWhole(float f) { return std::isfinite(f) ? truncf(f) == f : !std::isnan(f); }

void Parser_UnaryOp(SCRIPT_VALUE* v, u32 code)
{
    switch (code) {
    // Integer negation wraps, so INT_MIN stays INT_MIN. Non-numbers are untouched.
    case UOP_NEG:
        if (v->type == VALUE_INT)
            v->payload = u32(0u - u32(v->payload));
        else if (v->type == VALUE_FLOAT)
            Parser_SetFloat(v, -Parser_ToFloat(v));
        return;
    // NOT of a float stays a float (1.0 or 0.0). Other non-integers go through Parser_IsTrue and
    // become integers.
    case UOP_NOT:
        if (v->type == VALUE_INT)
            Op_SetBool(v, Op_Int(v) == 0);
        else if (v->type == VALUE_FLOAT)
            Parser_SetFloat(v, Parser_ToFloat(v) == 0.0f ? 1.0f : 0.0f);
        else
            Op_SetBool(v, !Parser_IsTrue(v));
        return;
    // Zero counts as positive, so sign(0) is 1. A NaN float gives -1.0, and a non-number gives 1.
    case UOP_SIGN:
        if (v->type == VALUE_INT)
            Parser_SetInt(v, Op_Int(v) < 0 ? -1 : 1);
        else if (v->type == VALUE_FLOAT) {
            float f = Parser_ToFloat(v);
            Parser_SetFloat(v, (f < 0.0f || f != f) ? -1.0f : 1.0f);
        } else
            Parser_SetInt(v, 1);
        return;
    case UOP_ABS:
        if (v->type == VALUE_INT) {
            u32 i = u32(v->payload);
            // Negating in unsigned arithmetic wraps, so abs(INT_MIN) stays INT_MIN.
            if (i32(i) < 0) v->payload = u32(0u - i);
        } else if (v->type == VALUE_FLOAT)
            Parser_SetFloat(v, fabsf(Parser_ToFloat(v)));
        return;
    default: break;
    }

    // Integers and non-numbers are left as they are; a float may become an integer.
    if (code >= UOP_CEIL && code <= UOP_ROUND) {
        if (v->type != VALUE_FLOAT) return;
        float f = Parser_ToFloat(v);
        i32 t = Parser_FloatToInt(f);
        switch (code) {
        case UOP_CEIL:
            // With t = Parser_FloatToInt(f), a non-whole positive f becomes t + 1 and a non-whole
            // negative f becomes t. A whole float, infinities included, stays a float.
            if (!Op_IsWhole(f)) Parser_SetInt(v, f > 0.0f ? Op_Wrap(u32(t) + 1u) : t);
            break;
        case UOP_FLOOR:
            // A non-negative f always becomes t. A negative f that is whole stays a float, and any
            // other negative f becomes t - 1.
            if (f >= 0.0f)
                Parser_SetInt(v, t);
            else if (!Op_IsWhole(f))
                Parser_SetInt(v, Op_Wrap(u32(t) - 1u));
            break;
        // Adds half away from zero before the conversion.
        case UOP_ROUND: Parser_SetInt(v, Parser_FloatToInt(f >= 0.0f ? f + 0.5f : f - 0.5f)); break;
        }
        return;
    }

    // Any other code, or any non-number, leaves v unchanged. Integers are converted, and the
    // result is always a float.
    if (code < UOP_COS || code > UOP_LOG10 || !(v->type == VALUE_INT || v->type == VALUE_FLOAT)) return;
    float f = Parser_ToFloat(v);
    switch (code) {
    case UOP_COS: f = cosf(f); break;
    case UOP_SIN: f = sinf(f); break;
    case UOP_TAN: f = tanf(f); break;
    case UOP_ACOS: f = acosf(f); break;
    case UOP_ASIN: f = asinf(f); break;
    case UOP_ATAN: f = atanf(f); break;
    case UOP_SQRT: f = sqrtf(f); break;
    case UOP_EXP: f = expf(f); break;
    case UOP_LOG: f = logf(f); break;
    case UOP_LOG10: f = log10f(f); break;
    }
    Parser_SetFloat(v, f);
}

// Writes the weighted sum into a as a float; a is left unchanged when either value is not a
// number.
void Parser_BlendValues(SCRIPT_VALUE* a, const SCRIPT_VALUE* b, float wa, float wb)
{
    if (!Op_IsNumber(a) || !Op_IsNumber(b)) return;
    Parser_SetFloat(a, Parser_ToFloat(a) * wa + Parser_ToFloat(b) * wb);
}

// Writes into the longer run and returns it. exchanged is set when a is shorter, so a's elements
// still count as the left operand; with equal lengths the result goes into a.
SCRIPT_VALUE* Parser_BinaryOpRuns(SCRIPT_VALUE* a, u32 na, SCRIPT_VALUE* b, u32 nb, u32 code)
{
    bool exchanged = na < nb;
    SCRIPT_VALUE* dst = exchanged ? b : a;
    SCRIPT_VALUE* other = exchanged ? a : b;
    u32 nd = exchanged ? nb : na, no = exchanged ? na : nb;
    // If either run is empty, nothing is computed.
    if (!nd || !no) return dst;
    if (code == OP_ADD || code == OP_SUB || code == OP_MUL) {
        // Runs of plain numbers (the vector case): the same arithmetic as
        // Parser_BinaryOp, element by element in the same order, without a
        // call per element; any other pair goes through it.
        u32 n = no == 1 ? nd : no;
        // When both runs have several values, only the first no elements of dst are processed: [1,
        // 2, 3] + [10, 20] gives [11, 22, 3].
        for (u32 k = n; k-- > 0;) {
            SCRIPT_VALUE* d = &dst[k];
            const SCRIPT_VALUE* o = no == 1 ? other : &other[k];
            // A single OR tests that neither value has a handler; an int paired with a float takes
            // the general path.
            if ((uintptr_t(d->handler) | uintptr_t(o->handler)) == 0 && d->type == o->type) {
                const SCRIPT_VALUE* L = exchanged ? o : d;
                const SCRIPT_VALUE* R = exchanged ? d : o;
                if (d->type == VALUE_FLOAT) {
                    float x = Op_Float(L), y = Op_Float(R);
                    float r = code == OP_ADD ? x + y : code == OP_SUB ? x - y : x * y;
                    u32 bits;
                    std::memcpy(&bits, &r, 4);
                    // Only the payload changes, since d is already a float.
                    d->payload = bits;
                    continue;
                }
                if (d->type == VALUE_INT) {
                    u32 x = u32(L->payload), y = u32(R->payload);
                    d->payload = u32(code == OP_ADD ? x + y : code == OP_SUB ? x - y : x * y);
                    continue;
                }
            }
            Parser_BinaryOp(d, code, o, exchanged);
        }
        return dst;
    }
    if (no == 1) {
        // One value against every element, last to first, so that an element
        // which is also the broadcast value changes last.
        for (u32 k = nd; k-- > 0;) Parser_BinaryOp(&dst[k], code, other, exchanged);
    } else {
        // Pairs elements over the shorter run's length and leaves the rest of dst unchanged.
        for (u32 k = no; k-- > 0;) Parser_BinaryOp(&dst[k], code, &other[k], exchanged);
    }
    return dst;
}
