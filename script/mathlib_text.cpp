// Text conversions between texts, byte arrays and numbers.
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>

#include "script/mathlib.h"
#include "script/vm.h"

// Builds a text from the low 8 bits of each value and stops at the first zero byte: [72, 105, 0,
// 65] gives "Hi", and 328 reads as 72.
void Math_ArrayToString(PARSER* ctx, u64* ops, u64)
{
    u32 n;
    SCRIPT_VALUE* c = Vm_Register(ctx, ops[0], &n);
    char bytes[VM_MAX_ARRAY * 64 + 1];
    u32 k = 0;
    for (u32 i = 0; i < n && k < sizeof bytes - 1; i++) {
        char b = char(Parser_ToInt(&c[i]) & 0xFF);
        if (!b) break;
        bytes[k++] = b;
    }
    bytes[k] = 0;
    if (SCRIPT_VALUE* r = Vm_NewRun(ctx, 1)) Parser_SetCString(r, bytes);
}

void Math_StringToArray(PARSER* ctx, u64* ops, u64)
{
    u32 n;
    SCRIPT_VALUE* s = Vm_Register(ctx, ops[0], &n);
    // Anything other than a plain text reads as empty, and empty input gives the single integer 0
    // instead of an empty run.
    const char* text = s->type == VALUE_TEXT && !s->handler ? Parser_ValueText(s) : "";
    u32 length = 0;
    while (text[length]) length++;
    if (!length) {
        Vm_PushInt(ctx, 0);
        return;
    }
    SCRIPT_VALUE* r = Vm_NewRun(ctx, length);
    if (!r) return;
    // The u8 cast makes bytes of 128 and up give 128 to 255, not negative values.
    for (u32 k = 0; k < length; k++) Parser_SetInt(&r[k], i32(u8(text[k])));
}

// strtod with the "C" locale's decimal point, whatever the process locale is.
static double Text_ParseDouble(const char* text, char** end)
{
    // The locale is created once, on the first call.
    static locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return strtod_l(text, end, c);
}

void Math_StringToNumber(PARSER* ctx, u64* ops, u64)
{
    u32 n;
    SCRIPT_VALUE* s = Vm_Register(ctx, ops[0], &n);
    SCRIPT_VALUE* r = Vm_NewRun(ctx, 1);
    if (!r) return;
    // A single number is copied unchanged; a run of several values gives the empty text.
    if (n == 1 && (s->type == VALUE_INT || s->type == VALUE_FLOAT)) {
        Vm_CopyValue(r, s);
        return;
    }
    if (n == 1 && s->type == VALUE_TEXT && !s->handler) {
        const char* text = Parser_ValueText(s);
        char* end = nullptr;
        double d = Text_ParseDouble(text, &end);
        // The whole text must parse: "42" gives the integer 42, "2.5" the float 2.5 and "1e10" a
        // float, while "42 " or "abc" give the empty text.
        if (end != text && !*end) {
            // Whole numbers within the integer range become integers.
            if (d == std::trunc(d) && d >= -2147483648.0 && d <= 2147483647.0)
                Parser_SetInt(r, i32(d));
            else
                Parser_SetFloat(r, float(d));
            return;
        }
    }
    Parser_SetCString(r, "");
}
