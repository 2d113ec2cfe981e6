// Working state shared by the compiler's files (not part of its surface).
#pragma once

#include "script/compile.h"
#include "script/vm.h"

// State of the compile under way: a record of its own for every compile,
// reached through the context (ctx->compile), so that two contexts compiling
// never share one.
struct COMPILE_STATE {
    PARSER_TOKEN* token = nullptr; // the current token; null at the end of the text
    bool fatal = false;            // a limit was hit: the compile fails whatever follows
    const char* fatalMessage = nullptr;
    u32 depth = 0; // nested statements and unary expressions
    // Changes whenever the local names in scope may change: a target that
    // failed at a token fails there again as long as it stays the same.
    u32 names = 1;
    // The last failed token check. Its message is written into the error
    // text only when the parse ends (or a statement asks whether there is
    // one): most checks fail on the way to the alternative that succeeds,
    // and formatting each message would cost more than the parse itself.
    bool expectPending = false;
    u32 expectKind = 0;
    i32 expectIndex = -1; // -1: a kind was expected
    i32 expectFound = -1; // the kind found, -1 at the end of the text
};

// A point to come back to when an alternative fails.
struct COMPILE_MARK {
    PARSER_TOKEN* token;
    u32 registers;
    u8* emit;
};
inline COMPILE_MARK Compile_Mark(PARSER* ctx) { return {ctx->compile->token, ctx->registerCount, ctx->emit}; }
inline void Compile_Restore(PARSER* ctx, const COMPILE_MARK& m)
{
    ctx->compile->token = m.token;
    ctx->registerCount = m.registers;
    ctx->emit = m.emit;
}

// Releases the context's emission buffer (Parser_Destroy does).
void Compile_FreeBuffer(PARSER* ctx);
// Writes the message of the last failed token check, if one is pending.
void Compile_FlushExpect(PARSER* ctx);
// Stops the compile with a message that nothing later overwrites.
void Compile_Fail(PARSER* ctx, const char* message);
// Writes an instruction header and returns its n operand words (a scratch
// area once the buffer is full, which also stops the compile).
u64* Compile_Emit(PARSER* ctx, VM_HANDLER handler, u64 n);
// A new run-time register (no values at compile time).
u32 Compile_NewRegister(PARSER* ctx);
// A new constant register holding one value; null once the stacks are full.
SCRIPT_VALUE* Compile_NewConstant(PARSER* ctx, u32* reg);
// Runs handler on constant registers at compile time: the result is a new
// constant at register first and the emission returns to emit.
bool Compile_Fold(PARSER* ctx, VM_HANDLER handler, const u64* ops, u64 n, u32 first, u8* emit);
// Writes push-values instructions for constant registers.
void Compile_EmitConstants(PARSER* ctx, const u32* regs, u32 n);
// The token without consuming it when it has this kind and index, else null
// with the message of Parser_Expect.
PARSER_TOKEN* Compile_Check(PARSER* ctx, u32 kind, i32 index);
// The local bound to name in the frames, innermost first.
bool Compile_FindLocal(PARSER* ctx, const char* name, u32* reg);
// A symbol by path in the compile scope, then in the global scope.
SYMBOL* Compile_FindSymbol(PARSER* ctx, const char* name);
// Sets the volatile bit of the code's owner.
inline void Compile_MarkVolatile(PARSER* ctx)
{
    if (ctx->compileOwner) ctx->compileOwner->flags |= SYMBOL_VOLATILE;
}
PARSER_FRAME* Compile_PushFrame(PARSER* ctx);
void Compile_PopFrame(PARSER* ctx);
