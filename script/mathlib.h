// The engine's own library of built-in functions: 23 math functions, 16
// vector functions working on arrays and 3 text conversions. Each is a native
// function whose handler is a VM instruction handler: it receives the
// registers of its arguments (temporaries it may change in place) and adds
// exactly one register, its result.
#pragma once

#include "script/symbol.h"

// Resets the custom-type counter, registers the library in the global scope
// (names already there are skipped), empties the error text and seeds rand
// with the millisecond clock.
void Parser_RegisterMathBuiltins(PARSER* ctx);

// Handlers of the built-ins that are not plain unary or binary operations.
void Math_Clamp(PARSER* ctx, u64* ops, u64 n);
void Math_Range(PARSER* ctx, u64* ops, u64 n);
void Math_Rand(PARSER* ctx, u64* ops, u64 n);
void Math_Sizeof(PARSER* ctx, u64* ops, u64 n);
void Math_Sumof(PARSER* ctx, u64* ops, u64 n);
void Math_Firstof(PARSER* ctx, u64* ops, u64 n);
void Math_Stretch(PARSER* ctx, u64* ops, u64 n);
void Math_Set(PARSER* ctx, u64* ops, u64 n);
void Math_Replace(PARSER* ctx, u64* ops, u64 n);
void Math_Fill(PARSER* ctx, u64* ops, u64 n);
void Math_Diff(PARSER* ctx, u64* ops, u64 n);
void Math_Interlace(PARSER* ctx, u64* ops, u64 n);
void Math_Interlace3(PARSER* ctx, u64* ops, u64 n);
void Math_Wrap(PARSER* ctx, u64* ops, u64 n);
void Math_Nonnull(PARSER* ctx, u64* ops, u64 n);
void Math_Subarray(PARSER* ctx, u64* ops, u64 n);
void Math_ArrayToString(PARSER* ctx, u64* ops, u64 n);
void Math_StringToArray(PARSER* ctx, u64* ops, u64 n);
void Math_StringToNumber(PARSER* ctx, u64* ops, u64 n);
