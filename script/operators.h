// Value operators: all arithmetic, comparison, logic and bit operations of the
// script language on SCRIPT_VALUEs. The typing rules (when an int stays an
// int, what a text does with a number) are part of the language.
//
// All float arithmetic is single precision, with the C library's float
// functions. Integer arithmetic wraps at 32 bits.
#pragma once

#include "foundation/base.h"
#include "script/value.h"

// Binary operation codes (Parser_BinaryOp); codes above 22 do nothing.
enum : u32 {
    OP_ADD = 0, // "+", also appends to texts
    OP_SUB = 1,
    OP_MUL = 2,
    OP_DIV = 3, // always a float result
    OP_POW = 4, // "^" and pow
    OP_MOD = 5,
    OP_EQ = 6,
    OP_NE = 7,
    OP_GE = 8,
    OP_GT = 9,
    OP_LE = 10,
    OP_LT = 11,
    OP_AND = 12, // "&&" and "&="
    OP_OR = 13,  // "||" and "|="
    OP_SHL = 14,
    OP_SHR = 15,
    OP_BOR = 16,
    OP_XOR = 17, // "^=" only
    OP_BAND = 18,
    OP_MIN = 19,
    OP_MAX = 20,
    OP_NORM = 21,
    OP_ANGLE = 22,
    OP_BINARY_COUNT = 23,
};

// Unary operation codes (Parser_UnaryOp); codes above 16 do nothing.
enum : u32 {
    UOP_NEG = 0,
    UOP_NOT = 1,
    UOP_COS = 2,
    UOP_SIN = 3,
    UOP_TAN = 4,
    UOP_ACOS = 5,
    UOP_ASIN = 6,
    UOP_ATAN = 7,
    UOP_SQRT = 8,
    UOP_EXP = 9,
    UOP_LOG = 10,
    UOP_LOG10 = 11,
    UOP_CEIL = 12,
    UOP_FLOOR = 13,
    UOP_ROUND = 14,
    UOP_SIGN = 15,
    UOP_ABS = 16,
    UOP_COUNT = 17,
};

// left OP right into dst. Without exchange dst is the left operand and src the
// right one; with exchange dst is the right operand and src the left one (the
// right operand was the longer array). src is never changed; dst and src may
// be the same value.
void Parser_BinaryOp(SCRIPT_VALUE* dst, u32 code, const SCRIPT_VALUE* src, bool exchanged);
// Replaces v by OP v.
void Parser_UnaryOp(SCRIPT_VALUE* v, u32 code);
// a := a * wa + b * wb when both are numeric (a becomes a float); else nothing.
void Parser_BlendValues(SCRIPT_VALUE* a, const SCRIPT_VALUE* b, float wa, float wb);

// Applies a binary operation to two runs of values (a: the left operand, na
// values; b: the right one, nb values; both at least 1) in place, with the
// array rules of the language: the longer run receives the result (a on equal
// lengths); a single value is combined with every element of the other run
// (last to first); otherwise elements are paired up to the shorter length and
// the longer run's remaining elements stay as they were. Returns the run that
// holds the result; its length is max(na, nb).
SCRIPT_VALUE* Parser_BinaryOpRuns(SCRIPT_VALUE* a, u32 na, SCRIPT_VALUE* b, u32 nb, u32 code);
