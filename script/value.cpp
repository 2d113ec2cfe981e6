// Storing, copying, moving, converting and comparing script values.
#include <cstdint>
#include <cstring>

#include "script/value.h"

static dstring* Value_Text(const SCRIPT_VALUE* v) { return reinterpret_cast<dstring*>(uintptr_t(v->payload)); }

// The meter of the run or compile under way on this thread: one per thread,
// as a context runs on one thread at a time.
static thread_local VALUE_METER* Value_Meter = nullptr;

VALUE_METER* Parser_SetValueMeter(VALUE_METER* meter)
{
    VALUE_METER* old = Value_Meter;
    Value_Meter = meter;
    return old;
}

bool Parser_ChargeWork(u64 units)
{
    VALUE_METER* m = Value_Meter;
    if (!m) return true;
    if (m->exceeded || i64(units) > m->left) {
        m->exceeded = true;
        return false;
    }
    m->left -= i64(units);
    return true;
}

void Parser_RefuseText()
{
    if (Value_Meter) Value_Meter->exceeded = true;
}

// A text of length characters may be written (charged to the meter).
static bool Value_TextFits(u64 length) { return Parser_ChargeWork(length); }

// The release every store starts with: through the handler when there is
// one, else the text object of a text value. The type is left as it was.
static void Value_Release(SCRIPT_VALUE* v)
{
    if (v->handler) {
        Parser_DataCustomType* handler = v->handler;
        v->handler = nullptr;
        handler->Release(v);
    } else if (v->type == VALUE_TEXT && v->payload) {
        delete Value_Text(v);
    }
    v->payload = 0;
}

void Parser_InitValue(SCRIPT_VALUE* v)
{
    v->type = VALUE_EMPTY;
    v->handler = nullptr;
    v->payload = 0;
}

// A handler that throws here would leave the value half released; the
// destructor of a value must not fail, so noexcept ends the program instead.
void Parser_ReleaseValue(SCRIPT_VALUE* v) noexcept { Value_Release(v); }

void Parser_ClearValue(SCRIPT_VALUE* v) { Value_Release(v); }

void Parser_ResetValue(SCRIPT_VALUE* v)
{
    Value_Release(v);
    v->type = VALUE_EMPTY;
}

void Parser_SetInt(SCRIPT_VALUE* v, i32 i)
{
    if (v->type != VALUE_INT) {
        Value_Release(v);
        v->type = VALUE_INT;
    }
    v->payload = u64(u32(i));
}

void Parser_SetFloat(SCRIPT_VALUE* v, float f)
{
    if (v->type != VALUE_FLOAT) {
        Value_Release(v);
        v->type = VALUE_FLOAT;
    }
    u32 bits;
    std::memcpy(&bits, &f, 4);
    v->payload = bits;
}

// Makes v a text value with a text object, reusing the one it has.
static dstring* Value_MakeText(SCRIPT_VALUE* v)
{
    if (v->type != VALUE_TEXT || v->handler) {
        Value_Release(v);
        v->type = VALUE_TEXT;
    }
    if (!v->payload) v->payload = u64(uintptr_t(new dstring()));
    return Value_Text(v);
}

void Parser_SetCString(SCRIPT_VALUE* v, const char* text)
{
    dstring* d = Value_MakeText(v);
    if (text && Value_TextFits(std::strlen(text)))
        d->Assign(text);
    else
        d->Clear();
}

void Parser_SetString(SCRIPT_VALUE* v, const string* s)
{
    dstring* d = Value_MakeText(v);
    if (static_cast<const string*>(d) == s) return;
    if (s && s->text && Value_TextFits(s->length))
        d->AssignString(s);
    else
        d->Clear();
}

void Parser_SetCustomValue(SCRIPT_VALUE* v, u64 payload, Parser_DataCustomType* type)
{
    Value_Release(v);
    v->type = type ? type->id : VALUE_EMPTY;
    v->payload = payload;
    v->handler = type;
}

void Parser_CopyValue(SCRIPT_VALUE* dst, const SCRIPT_VALUE* src)
{
    if (dst == src) return;
    if (src->handler) {
        src->handler->Copy(dst, src);
        return;
    }
    if (src->type == VALUE_TEXT) {
        dstring* d = Value_MakeText(dst);
        const dstring* s = Value_Text(src);
        if (s && Value_TextFits(s->length))
            d->AssignString(s);
        else
            d->Clear();
        return;
    }
    Value_Release(dst);
    dst->type = src->type;
    dst->payload = src->payload;
    dst->handler = nullptr;
}

void Parser_MoveValue(SCRIPT_VALUE* dst, SCRIPT_VALUE* src)
{
    if (dst == src) return;
    Value_Release(dst);
    *dst = *src;
    Parser_InitValue(src);
}

i32 Parser_FloatToInt(float f)
{
    if (f != f) return 0;
    if (f >= 2147483648.0f) return 2147483647;
    if (f < -2147483648.0f) return i32(-2147483647 - 1);
    return i32(f);
}

static float Value_Float(const SCRIPT_VALUE* v)
{
    float f;
    u32 bits = u32(v->payload);
    std::memcpy(&f, &bits, 4);
    return f;
}

i32 Parser_ToInt(const SCRIPT_VALUE* v)
{
    switch (v->type) {
    case VALUE_FLOAT: return Parser_FloatToInt(Value_Float(v));
    case VALUE_EMPTY:
    case VALUE_INT: return i32(u32(v->payload));
    default: return 0; // a text or object has no number
    }
}

float Parser_ToFloat(const SCRIPT_VALUE* v)
{
    switch (v->type) {
    case VALUE_FLOAT: return Value_Float(v);
    case VALUE_INT: return float(i32(u32(v->payload)));
    default: return 0.0f;
    }
}

const char* Parser_ValueText(const SCRIPT_VALUE* v)
{
    const dstring* d = v->type == VALUE_TEXT && !v->handler ? Value_Text(v) : nullptr;
    return d && d->text ? d->text : "";
}

i32 Parser_CompareValues(const SCRIPT_VALUE* a, const SCRIPT_VALUE* b)
{
    if (a->type == VALUE_TEXT && b->type == VALUE_TEXT && !a->handler && !b->handler) {
        return std::strcmp(Parser_ValueText(a), Parser_ValueText(b));
    }
    return i32(u32(a->payload) - u32(b->payload));
}

bool Parser_IsTrue(const SCRIPT_VALUE* v)
{
    if (v->type == VALUE_TEXT || v->handler) return v->payload != 0;
    return u32(v->payload) != 0;
}
