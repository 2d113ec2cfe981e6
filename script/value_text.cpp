// Text forms of values (project files and the editor), identifier helpers
// and constant values written into code.
#include <cstring>

#include "foundation/text.h"
#include "script/symbol.h"
#include "script/value.h"

// Commas go between values only, so one value gets no separator. A custom value writes its own
// form. An empty-type value falls through to the integer branch and prints its low payload word.
void Parser_FormatValue(const SYMBOL* symbol, string* text, u32 decimals)
{
    // A missing text, symbol or value array, or a count of 0, appends nothing.
    if (!symbol || !text || symbol->valueKind != SYMBOL_VALUES || !symbol->values || symbol->count < 1) return;
    const SCRIPT_VALUE* v = static_cast<const SCRIPT_VALUE*>(symbol->values);
    for (u32 i = 0; i < symbol->count; i++, v++) {
        if (i) text->AppendChar(',');
        if (v->handler)
            v->handler->Format(text, v);
        else if (v->type == VALUE_TEXT) {
            // Appended as is: a formatted append would cut a long text.
            text->AppendChar('\'');
            text->Append(Parser_ValueText(v));
            text->AppendChar('\'');
        } else if (v->type == VALUE_FLOAT) {
            // From 10 decimals up, "%f" gives its default of six digits.
            if (decimals >= 10)
                text->AppendFormat("%f", double(Parser_ToFloat(v)));
            else
                text->AppendFormat("%.*f", int(decimals), double(Parser_ToFloat(v)));
        } else
            text->AppendFormat("%d", i32(u32(v->payload)));
    }
}

// Fills slots in order until the text ends, an item cannot be read, or every slot is used. *count
// tells how many slots were stored, and the return value shows where reading stopped. Example:
// capacity 2 and "1, 2, 3" store 1 and 2, set *count to 2, and return a pointer at "3".
const char* Parser_ParseValue(SYMBOL* symbol, const char* text, u32* count, float min, float max, float def)
{
    if (!symbol || symbol->valueKind != SYMBOL_VALUES) return nullptr;
    if (count) *count = 0;
    if (!text || !symbol->values) return nullptr;
    SCRIPT_VALUE* slots = static_cast<SCRIPT_VALUE*>(symbol->values);
    const char* p = text;
    if (*p == '"') p++;
    // With no slots, only the opening double quote is skipped.
    if (symbol->capacity < 1) return p;
    for (u32 i = 0; i < symbol->capacity; i++) {
        if (*p == '\'') {
            char buffer[256];
            const char* q = Str_ReadToken(p, buffer, sizeof buffer, " \t,;\n'\"<>=");
            // A token that consumes nothing ends the read, and later slots keep their old values.
            if (q == p) return p;
            Parser_SetCString(&slots[i], buffer);
            p = q;
        } else {
            i32 n = 0;
            float f = 0.0f;
            i32 isFloat = 0;
            const char* q = Str_ParseNumber(p, &n, &f, &isFloat, min, max, def);
            if (q == p) return p;
            if (isFloat)
                Parser_SetFloat(&slots[i], f);
            else
                Parser_SetInt(&slots[i], n);
            p = q;
        }
        if (count) (*count)++;
        if (*p == ',') p++;
        p = Str_SkipBlanks(p);
        // The i + 1 check stops at a full array, so surplus items are left unread at the returned
        // position.
        if (!*p || i + 1 == symbol->capacity) return p;
    }
    return p;
}

void Parser_StripTabs(string* out, const char* text)
{
    if (!out) return;
    out->Clear();
    if (!text) return;
    while (*text == ' ' || *text == '\t') text++;
    for (; *text; text++)
        if (*text != '\t') out->AppendChar(*text);
}

static bool Ident_IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
static bool Ident_IsDigit(char c) { return c >= '0' && c <= '9'; }

// Only ASCII letters, digits and underscores count, and the first character may not be a digit.
bool Parser_IsIdentifier(const char* text)
{
    if (!text || !*text || !Ident_IsLetter(*text)) return false;
    for (; *text; text++)
        if (!Ident_IsLetter(*text) && !Ident_IsDigit(*text)) return false;
    return true;
}

// Drops every other character, and puts '_' before a digit that would otherwise come first.
// Example: "3d view" gives "_3dview".
void Parser_MakeIdentifier(string* out, const char* text)
{
    if (!out) return;
    out->Clear();
    if (!text) return;
    for (; *text; text++) {
        if (Ident_IsLetter(*text))
            out->AppendChar(*text);
        else if (Ident_IsDigit(*text)) {
            if (!out->length) out->AppendChar('_');
            out->AppendChar(*text);
        }
    }
}

void Parser_EmitConstants(PARSER* ctx, u64** writer, u32 n, const u64* entries)
{
    if (!ctx || !writer || !*writer) return;
    u64* w = *writer;
    for (u32 i = 0; i < n; i++) {
        u32 first = u32(entries[i] >> 32);
        // The low word holds length - 1. Example: first 10 with low word 1 means slots 10 and 11,
        // so the operand count is 6 and w advances 8 words.
        u32 length = u32(i32(u32(entries[i]))) + 1;
        // An entry reaching past the value stack emits a push of no values.
        if (first >= PARSER_VALUE_STACK || length > PARSER_VALUE_STACK - first) length = 0;
        w[0] = static_cast<u64>(reinterpret_cast<uintptr_t>(&Vm_PushValues));
        w[1] = u64(length) * 3;
        SCRIPT_VALUE* v = &ctx->values[first < PARSER_VALUE_STACK ? first : 0];
        std::memcpy(w + 2, v, sizeof(SCRIPT_VALUE) * length);
        // The code now owns what the values owned.
        for (u32 k = 0; k < length; k++)
            if (v[k].handler || v[k].type == VALUE_TEXT) Parser_InitValue(&v[k]);
        w += 2 + u64(length) * 3;
    }
    *writer = w;
}

void Parser_FormatValues(SCRIPT_VALUE* values, u32 n, string* text, u32 decimals)
{
    // A view that borrows the values: it must not free them when it goes.
    SYMBOL view;
    view.valueKind = SYMBOL_VALUES;
    view.values = values;
    view.count = view.capacity = n;
    Parser_FormatValue(&view, text, decimals);
    view.values = nullptr;
}
