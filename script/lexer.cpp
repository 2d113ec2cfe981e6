// The lexer: one pass over the text with direct character tests, tokens
// written into the context's token array (allocated once per context).
#include <cstring>
#include <new>

#include "script/lexer.h"
#include "script/symbol.h"

// Indexed by token kind, so the order must follow the T_ values from T_NONE (0) to T_UNARY (20);
// for example, Parser_TokenKindNames[T_STRING] is "T_STRING".
const char* const Parser_TokenKindNames[T_KIND_COUNT] = {
    "T_NONE",        "T_COMMENT",    "T_KEYWORD", "T_IDENTIFIER", "T_FLOATCONSTANT", "T_INTCONSTANT", "T_STRING",
    "T_PONCTUATION", "T_ASSIGNMENT", "T_OR",      "T_AND",        "T_BOR",           "T_XOR",         "T_BAND",
    "T_EQUALITY",    "T_RELATIVE",   "T_SHIFT",   "T_ADD",        "T_MUL",           "T_INC",         "T_UNARY",
};

// Indexed by the KW_ values: a keyword token's value is its position here, so "return" gives
// KW_RETURN.
const char* const Parser_Keywords[KW_COUNT] = {"if",   "else",  "while",    "for",   "do",
                                               "decl", "break", "continue", "return"};

// A character's index in this string is its P_ value; the extra byte holds the terminating NUL.
const char Parser_Punctuation[P_COUNT + 1] = ";,(){}[]?:";

// Returns the existing array, or creates it on the first call. A failed nothrow allocation leaves
// ctx->tokens null, so the next call tries again.
PARSER_TOKEN* Parser_TokenArray(PARSER* ctx)
{
    if (!ctx->tokens) ctx->tokens = new (std::nothrow) PARSER_TOKEN[PARSER_MAX_TOKENS];
    return ctx->tokens;
}

// After this the pointer is null, so the next Parser_TokenArray call allocates a fresh array, and
// any earlier token list is gone.
void Parser_FreeTokenArray(PARSER* ctx)
{
    delete[] ctx->tokens;
    ctx->tokens = nullptr;
}

// One operator spelling, the token kind it produces and its index within that kind, which becomes
// the token's value.
struct LEXER_OPERATOR {
    const char* text;
    u32 kind;
    u32 index;
};

// Tried in this order; the first match wins (so "<<=" before "<<" before "<").
static const LEXER_OPERATOR s_operators[] = {
    {"==", T_EQUALITY, 0},    {"!=", T_EQUALITY, 1},    {"=", T_ASSIGNMENT, 0},  {"*=", T_ASSIGNMENT, 1},
    {"/=", T_ASSIGNMENT, 2},  {"%=", T_ASSIGNMENT, 3},  {"+=", T_ASSIGNMENT, 4}, {"-=", T_ASSIGNMENT, 5},
    {"<<=", T_ASSIGNMENT, 6}, {">>=", T_ASSIGNMENT, 7}, {"&=", T_ASSIGNMENT, 8}, {"^=", T_ASSIGNMENT, 9},
    {"|=", T_ASSIGNMENT, 10}, {"||", T_OR, 0},          {"&&", T_AND, 0},        {"<<", T_SHIFT, 0},
    {">>", T_SHIFT, 1},       {"<=", T_RELATIVE, 0},    {">=", T_RELATIVE, 1},   {"<", T_RELATIVE, 2},
    {">", T_RELATIVE, 3},     {"++", T_INC, 0},         {"--", T_INC, 1},        {"+", T_ADD, 0},
    {"-", T_ADD, 1},          {"*", T_MUL, 0},          {"/", T_MUL, 1},         {"%", T_MUL, 2},
    {"^", T_MUL, 3},          {"!", T_UNARY, 0},        {"&", T_BAND, 0},        {"|", T_BOR, 0},
};

// Each table entry is tried as a prefix of text. The text's NUL never equals an operator
// character, so the comparison stops there and never reads past the end. For "<<=x" it returns
// T_ASSIGNMENT, index 6 and length 3.
i32 Parser_MatchOperator(const char* text, u32* index, u32* length)
{
    if (!text) return -1;
    for (const LEXER_OPERATOR& op : s_operators) {
        u32 n = 0;
        while (op.text[n] && op.text[n] == text[n]) n++;
        if (op.text[n]) continue;
        // For T_OR, T_AND, T_BAND, T_BOR and T_UNARY, *index is left untouched; Parser_Tokenize
        // sets it to 0 beforehand.
        if (index && (op.kind == T_ASSIGNMENT || (op.kind >= T_EQUALITY && op.kind <= T_INC))) *index = op.index;
        if (length) *length = n;
        return i32(op.kind);
    }
    return -1;
}

// The loop stops at P_COUNT, so the string's NUL is never matched and c == 0 returns -1.
i32 Parser_MatchPunctuation(char c)
{
    for (u32 i = 0; i < P_COUNT; i++)
        if (Parser_Punctuation[i] == c) return i32(i);
    return -1;
}

static bool Lexer_IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
static bool Lexer_IsDigit(char c) { return c >= '0' && c <= '9'; }
static bool Lexer_IsNameChar(char c) { return Lexer_IsLetter(c) || Lexer_IsDigit(c) || c == '_'; }
static i32 Lexer_HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

static void Lexer_SetFloat(PARSER_TOKEN* t, float f)
{
    t->kind = T_FLOATCONSTANT;
    std::memcpy(&t->value, &f, 4);
    t->text.Format("%f", double(f));
}

static i32 Lexer_Fail(PARSER* ctx, i32 position, const char* format, ...) TAVIK_PRINTF(3, 4);
// Always returns 0, so callers can return its result as the failure code. A negative position
// leaves ctx->errorPosition as it was.
static i32 Lexer_Fail(PARSER* ctx, i32 position, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    ctx->error.FormatV(format, args);
    va_end(args);
    if (position >= 0) ctx->errorPosition = u32(position);
    return 0;
}

// Each turn of the loop either skips one separator byte or writes one token into the next free
// slot and links it after the previous token. On any error it returns at once: *first stays null,
// and the tokens already written stay in the array.
i32 Parser_Tokenize(PARSER* ctx, const char* text, PARSER_TOKEN** first)
{
    if (first) *first = nullptr;
    if (!text) text = "";
    u32 count = 0;
    PARSER_TOKEN* last = nullptr;
    const char* p = text;
    PARSER_TOKEN* tokens = Parser_TokenArray(ctx);
    if (!tokens) return Lexer_Fail(ctx, -1, "%s", "Out of memory");
    char scratch[PARSER_MAX_STRING + 1]; // names and string contents

    for (;;) {
        char c = *p;
        if (!c) break;
        // Control characters and every byte of 128 and up (UTF-8 outside
        // strings and comments) are separators, like blanks.
        if (static_cast<signed char>(c) < 11 || c == ' ' || c == '\r') {
            p++;
            continue;
        }
        // Checked only when a token is about to start, so blanks after the 4096th token are
        // accepted; a 4097th token fails.
        if (count >= PARSER_MAX_TOKENS) return Lexer_Fail(ctx, -1, "Script has more than %d tokens", PARSER_MAX_TOKENS);

        // Every field is reset because the array is reused between calls, and the slot still holds
        // a token of the previous list.
        PARSER_TOKEN* t = &tokens[count];
        t->kind = T_NONE;
        t->text.Clear();
        t->value = 0;
        t->position = u32(p - text);
        t->prev = last;
        t->next = nullptr;
        t->match = nullptr;
        t->targetFailed = 0;

        u32 opIndex = 0, opLength = 0;
        i32 opKind;
        // Comments become T_COMMENT tokens with empty text. A line comment also takes its newline,
        // and one that runs to the end of the text is accepted.
        if (c == '/' && p[1] == '/') {
            p += 2;
            while (*p && *p != '\n') p++;
            if (*p) p++;
            t->kind = T_COMMENT;
        } else if (c == '/' && p[1] == '*') {
            p += 2;
            while (*p && !(p[0] == '*' && p[1] == '/')) p++;
            // An unterminated block comment fails without setting ctx->errorPosition.
            if (!*p) return Lexer_Fail(ctx, -1, "Expected '*/'");
            p += 2;
            t->kind = T_COMMENT;
        } else if ((opKind = Parser_MatchOperator(p, &opIndex, &opLength)) >= 0) {
            t->kind = u32(opKind);
            t->value = opIndex;
            t->text.AssignN(p, i32(opLength));
            p += opLength;
        } else if (c == '\'') {
            // A backslash copies the next character as it is, so \' puts a quote in the string and
            // \n gives the letter n. The scan stops after PARSER_MAX_STRING characters.
            const char* q = p + 1;
            u32 n = 0;
            while (*q && *q != '\'' && n < PARSER_MAX_STRING) {
                if (*q == '\\') {
                    q++;
                    if (!*q) break;
                }
                scratch[n++] = *q++;
            }
            // Reached when the closing quote is missing or the string has a 256th character; the
            // error names the character where the scan stopped.
            if (*q != '\'') {
                // The 1-based offset of the offending character; a NUL ends the message.
                i32 at = i32(q - text) + 1;
                if (!*q) return Lexer_Fail(ctx, at, "Error: Unexpected character ");
                return Lexer_Fail(ctx, at, "Error: Unexpected character %c", *q);
            }
            scratch[n] = 0;
            t->kind = T_STRING;
            t->text.AssignN(scratch, i32(n));
            p = q + 1;
        } else if (Lexer_IsLetter(c) || c == '_') {
            u32 n = 0;
            while ((Lexer_IsNameChar(p[n]) || p[n] == '.') && n < PARSER_MAX_NAME) {
                scratch[n] = p[n];
                n++;
            }
            scratch[n] = 0;
            // Fails only when the character after the cut is a letter, digit or underscore.
            if (n == PARSER_MAX_NAME && Lexer_IsNameChar(p[n]))
                return Lexer_Fail(ctx, i32(p + n - text) + 1, "Error: Name '%s' is too long, %d characters maximum",
                                  scratch, PARSER_MAX_NAME + 1);
            // A name ending in '.' fails only when it is the last thing in the text.
            if (!p[n] && scratch[n - 1] == '.')
                return Lexer_Fail(ctx, i32(p + n - text), "Error: Name cannot be ended by '.'");
            p += n;
            t->kind = T_IDENTIFIER;
            // Only a whole name matches a keyword: "iffy" stays an identifier, while "if" gives
            // T_KEYWORD with value KW_IF.
            for (u32 k = 0; k < KW_COUNT; k++) {
                if (std::strcmp(scratch, Parser_Keywords[k]) == 0) {
                    t->kind = T_KEYWORD;
                    t->value = k;
                    break;
                }
            }
            t->text.AssignN(scratch, i32(n));
        } else if (Lexer_IsDigit(c) || c == '.') {
            i32 start = i32(p - text);
            u32 value = 0;
            // "0x1F" gives 31. Digits accumulate with u32 wraparound, and the text is the value
            // printed as signed, so "0xFFFFFFFF" reads as "-1". A "0x" with no hex digit after it
            // fails at the literal's start.
            if (c == '0' && (p[1] == 'x' || p[1] == 'X')) {
                p += 2;
                if (Lexer_HexValue(*p) < 0) return Lexer_Fail(ctx, start, "Error: Expected hexadecimal number");
                for (i32 h; (h = Lexer_HexValue(*p)) >= 0; p++) value = value * 16u + u32(h);
                t->kind = T_INTCONSTANT;
                t->value = value;
                t->text.Format("%d", i32(value));
            } else {
                // "12" stays an integer, while "12f" and "12." become floats and ".5" gives 0.5. A
                // lone "." fails.
                bool digits = false;
                for (; Lexer_IsDigit(*p); p++, digits = true) value = value * 10u + u32(*p - '0');
                if (*p == '.') {
                    p++;
                    if (!digits && !Lexer_IsDigit(*p)) return Lexer_Fail(ctx, start, "Error: Unexpected character '.'");
                    // The fraction is added digit by digit with weights 0.1, 0.01 and so on:
                    // "3.25" gives 3 + 0.2 + 0.05. A trailing 'f' is consumed and changes nothing.
                    float f = float(i32(value));
                    float w = 0.1f;
                    for (; Lexer_IsDigit(*p); p++) {
                        f += float(*p - '0') * w;
                        w *= 0.1f;
                    }
                    if (*p == 'f') p++;
                    Lexer_SetFloat(t, f);
                } else if (*p == 'f') {
                    p++;
                    Lexer_SetFloat(t, float(i32(value)));
                } else {
                    t->kind = T_INTCONSTANT;
                    t->value = value;
                    t->text.Format("%d", i32(value));
                }
            }
        } else {
            // Anything left must be one of ";,(){}[]?:"; any other byte, such as '#', fails.
            i32 index = Parser_MatchPunctuation(c);
            if (index < 0) return Lexer_Fail(ctx, -1, "Error: Unexpected character '%c'", c);
            t->kind = T_PONCTUATION;
            t->value = u32(index);
            t->text.AssignN(p, 1);
            p++;
        }

        // Tokens are chained through prev and next. The first token keeps prev null and the last
        // keeps next null.
        if (last) last->next = t;
        last = t;
        count++;
    }
    // An empty or blank text succeeds with *first null.
    if (first) *first = count ? &tokens[0] : nullptr;
    return 1;
}
