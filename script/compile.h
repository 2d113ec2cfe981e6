// The compiler: a recursive-descent parser that turns an expression or a
// script text into threaded code for the VM as it recognises the text, with
// no syntax tree.
//
// Every expression is parsed into a register, numbered exactly as the VM will
// number it at run time. Constant operands stay as values on the context's
// value stack; when all operands of an operator, a pure built-in call, an
// array literal, an index or a selection are constant, the VM's own handler
// runs on them at compile time and the result is a new constant. A constant is
// written into the code only when it meets run-time code.
//
// Alternatives are tried in a fixed order; a failed one restores the token
// position, the register count and the emission position. Every failed token
// check writes its message into the context's error text, so the message left
// after a failed compile is that of the last expectation tried.
//
// Compiling uses the context's own working storage (the token array and the
// emission buffer, allocated by its first compile): contexts compile
// independently, even when one compile starts inside another's callback.
// The parameter names of the last Parser_ParsePrototype are the first locals
// of the next compile only; every compile entry point resets them.
#pragma once

#include "foundation/base.h"
#include "foundation/list.h"
#include "foundation/str.h"
#include "script/lexer.h"
#include "script/symbol.h"

constexpr u32 COMPILE_BUFFER_BYTES = 262144; // code is written here before it is copied into the block
constexpr u32 COMPILE_FRAME_NAMES = 128;     // locals of one name frame
constexpr u32 COMPILE_MAX_LIST = 256;        // items of an argument, array or index list
constexpr u32 COMPILE_MAX_NESTING = 256;     // nested statements and unary/parenthesised expressions

enum : u32 {
    COMPILE_EXPRESSION = 0,
    COMPILE_SCRIPT = 1,
};

// Called for every token of a script text, comments included, before parsing.
typedef void (*PARSER_TOKEN_CALLBACK)(u32 position, u32 kind, void* argument);

// A frame of local names: one per block statement or compile.
struct PARSER_FRAME : element<PARSER_FRAME_LIST, PARSER_FRAME> {
    struct NAME {
        cstring<68> name;
        u32 reg = 0; // the register that holds the local at run time
    };
    u32 count = 0;
    NAME names[COMPILE_FRAME_NAMES];
};

// A pending jump of a break or continue statement.
struct PARSER_PATCH;
struct PARSER_PATCH_LIST : list<PARSER_PATCH_LIST, PARSER_PATCH> {};
struct PARSER_PATCH : element<PARSER_PATCH_LIST, PARSER_PATCH> {
    u32 kind = 0;           // 0 break, 1 continue
    u8* after = nullptr;    // the address just after the jump instruction
    u64* operand = nullptr; // the jump's offset operand
};

// A loop being compiled; the innermost one is the context's.
struct PARSER_LOOP {
    PARSER_PATCH_LIST patches;
    u32 blocks = 0; // enter instructions emitted since the loop began and still open
    PARSER_LOOP* outer = nullptr;
};

// An assignment target: a local's register or a symbol, and the register of
// its index (-1.0 for the whole target).
struct PARSER_TARGET {
    SYMBOL* symbol = nullptr; // null for a local
    u32 local = 0;
    u32 index = 0;
};

// Deletes the name frames a context still holds.
void Compile_DeleteFrames(PARSER* ctx);

// Entry points. The block is cleared first; its state tells why a compile
// failed (1 error, 2 no code). Names resolve in scope, then in the global
// scope; owner receives the volatile bit and may be null.
i32 Parser_CompileExpression(PARSER* ctx, SCOPE* scope, CODE_BLOCK* block, const char* text, SYMBOL* owner);
i32 Parser_CompileScript(PARSER* ctx, SCOPE* scope, CODE_BLOCK* block, const char* text, SYMBOL* owner,
                         PARSER_TOKEN_CALLBACK callback, void* argument);
// Parses the token list into the emission buffer (mode 0 expression, 1 script).
i32 Parser_Parse(PARSER* ctx, PARSER_TOKEN* first, u32* outConstant, u32 mode);

// The descent. Expression functions give the result's register and whether
// it is constant; all return 1 or 0.
i32 Parser_ParseStatement(PARSER* ctx);
i32 Parser_ParseBlock(PARSER* ctx);
i32 Parser_ParseAssignment(PARSER* ctx, u32* reg, u32* constant);
i32 Parser_ParseTernary(PARSER* ctx, u32* reg, u32* constant);
i32 Parser_ParseBinary(PARSER* ctx, u32 level, u32* reg, u32* constant);
i32 Parser_ParseUnary(PARSER* ctx, u32* reg, u32* constant);
i32 Parser_ParsePrimary(PARSER* ctx, u32* reg, u32* constant);
// Items parsed with Parser_ParseAssignment; constant items are written out as
// they come and dropped again when all turn out constant.
i32 Parser_ParseList(PARSER* ctx, u32* regs, u32* count, u32* allConstant);
i32 Parser_ParseTarget(PARSER* ctx, PARSER_TARGET* target);

// Accepts the current token when it has this kind (and index, unless -1);
// otherwise writes "Expected token of type : ..." or "Expected token of id : ..."
// and returns null.
PARSER_TOKEN* Parser_Expect(PARSER* ctx, u32 kind, i32 index);
// Writes a push-values instruction holding a constant register's values.
void Parser_EmitConstant(PARSER* ctx, u32 reg);
