// Lexer: splits an expression, a script or a function header into tokens.
//
// Tokens live in the context's own token array: each call overwrites the
// context's previous list, which stays valid until its next call. Two
// contexts tokenize and compile independently, even interleaved.
#pragma once

#include "foundation/base.h"
#include "foundation/str.h"

struct PARSER;

// Token kinds. Their names (Parser_TokenKindNames) appear in compile messages.
enum : u32 {
    T_NONE = 0,
    T_COMMENT = 1,
    T_KEYWORD = 2,
    T_IDENTIFIER = 3,
    T_FLOATCONSTANT = 4,
    T_INTCONSTANT = 5,
    T_STRING = 6,
    T_PONCTUATION = 7,
    T_ASSIGNMENT = 8,
    T_OR = 9,
    T_AND = 10,
    T_BOR = 11,
    T_XOR = 12, // never produced: a caret always reads as T_MUL index 3 (power)
    T_BAND = 13,
    T_EQUALITY = 14,
    T_RELATIVE = 15,
    T_SHIFT = 16,
    T_ADD = 17,
    T_MUL = 18,
    T_INC = 19,
    T_UNARY = 20,
    T_KIND_COUNT = 21,
};

// Keyword indexes (kind T_KEYWORD).
enum : u32 { KW_IF, KW_ELSE, KW_WHILE, KW_FOR, KW_DO, KW_DECL, KW_BREAK, KW_CONTINUE, KW_RETURN, KW_COUNT };

// Punctuation indexes (kind T_PONCTUATION): ; , ( ) { } [ ] ? :
enum : u32 {
    P_SEMICOLON,
    P_COMMA,
    P_OPEN,
    P_CLOSE,
    P_BRACE_OPEN,
    P_BRACE_CLOSE,
    P_BRACKET_OPEN,
    P_BRACKET_CLOSE,
    P_QUESTION,
    P_COLON,
    P_COUNT
};

constexpr u32 PARSER_MAX_TOKENS = 4096;
constexpr u32 PARSER_MAX_NAME = 67;    // characters of a name
constexpr u32 PARSER_MAX_STRING = 255; // characters of a string literal

struct PARSER_TOKEN {
    u32 kind;
    cstring<256> text; // name, keyword, operator, punctuation, string contents, or the number written back
    u32 value;         // keyword/operator/punctuation index, integer value, or the float's bits
    u32 position;      // offset of the first character in the source text
    PARSER_TOKEN* prev;
    PARSER_TOKEN* next;
    PARSER_TOKEN*
        match; // of an opening square bracket: its closing one when its contents can be a target index (set by the compiler)
    u32 targetFailed; // the compiler's names generation in which a target starting here failed; 0 none
};

extern const char* const Parser_TokenKindNames[T_KIND_COUNT]; // "T_NONE" ... "T_UNARY"
extern const char* const Parser_Keywords[KW_COUNT];           // "if" ... "return"
extern const char Parser_Punctuation[P_COUNT + 1];            // ";,(){}[]?:"

// The context's token array (4096 records), allocated on first use; null when
// memory runs out. Parser_FreeTokenArray releases it (Parser_Destroy does).
PARSER_TOKEN* Parser_TokenArray(PARSER* ctx);
void Parser_FreeTokenArray(PARSER* ctx);

// Tokenizes text (null reads as empty). 1 on success with *first = the first
// token or null; 0 on error with the message in ctx->error and, for some
// errors, the offset in ctx->errorPosition.
i32 Parser_Tokenize(PARSER* ctx, const char* text, PARSER_TOKEN** first);

// The operator at text: its kind (8 to 20) or -1. The index within the kind is
// written for kinds 8 and 14 to 19; length (when given) receives the number of
// characters the operator takes.
i32 Parser_MatchOperator(const char* text, u32* index, u32* length = nullptr);
// The punctuation index of c (0 to 9), or -1.
i32 Parser_MatchPunctuation(char c);
