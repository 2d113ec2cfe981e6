// Test helper: a fresh context with the math library, and one call that
// compiles a text, runs it once and describes the outcome.
#pragma once

#include <string>

#include "script/compile.h"
#include "script/mathlib.h"
#include "script/vm.h"

struct SCRIPT_OUTCOME {
    i32 compiled = 0;
    u32 state = 0;
    u32 constant = 0;
    std::string values; // the value text form ("1,2.500000,'a'"); empty when not compiled
    std::string error;  // the context's error text after the compile
};

// A context on the heap (it is large) with the math library registered.
struct SCRIPT_CONTEXT {
    PARSER* ctx;
    SCRIPT_CONTEXT() : ctx(new PARSER)
    {
        Parser_Construct(ctx);
        Parser_RegisterMathBuiltins(ctx);
    }
    ~SCRIPT_CONTEXT()
    {
        Parser_Destroy(ctx);
        delete ctx;
    }
    SCRIPT_CONTEXT(const SCRIPT_CONTEXT&) = delete;
    SCRIPT_CONTEXT& operator=(const SCRIPT_CONTEXT&) = delete;
};

// The value text form of n values, as Parser_FormatValue writes it.
inline std::string Script_Format(SCRIPT_VALUE* values, u32 n)
{
    dstring text;
    Parser_FormatValues(values, n, &text, 10);
    return text.text ? text.text : "";
}

// Compiles text (an expression, or a script when script is true) in scope
// (the global scope when null) for owner, and runs it once when it compiled.
inline SCRIPT_OUTCOME Script_Run(PARSER* ctx, const char* text, bool script, SCOPE* scope = nullptr,
                                 SYMBOL* owner = nullptr)
{
    SCRIPT_OUTCOME out;
    CODE_BLOCK block;
    if (!scope) scope = &ctx->global;
    out.compiled = script ? Parser_CompileScript(ctx, scope, &block, text, owner, nullptr, nullptr)
                          : Parser_CompileExpression(ctx, scope, &block, text, owner);
    out.state = block.state;
    out.constant = block.constant;
    out.error = ctx->error.text ? ctx->error.text : "";
    if (out.compiled) {
        u32 n = 0;
        SCRIPT_VALUE* v = Parser_Run(ctx, &block, &n, nullptr, nullptr, 0);
        out.values = Script_Format(v, n);
    }
    Parser_FreeCode(&block);
    return out;
}
