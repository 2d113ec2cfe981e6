// One compile and run of arbitrary bytes by the script engine, shared by the
// fuzz target and the test that replays its saved corpus.
//
// The first byte chooses: bit 0 an expression (else a script), bit 1 a second
// run of the same block, bit 2 two arguments for the run, bits 3-4 the
// arity of the script function f. The rest is text: up to the first 0x01
// byte it is the body of f (compiled as a script; it may call itself and g),
// after it the text compiled and run. The context holds the math library,
// a variable v (6 values), a read-only r, a fixed-length x, float values fl,
// and a script function g(a) = a * 2 + 1.
//
// Everything is done twice, once with the decoded code and once with the
// code run one handler call at a time: the results, the steps left and the
// variables afterwards must be the same.
#pragma once

#include <cstddef>
#include <string>

#include "foundation/mem.h"
#include "script/compile.h"
#include "script/mathlib.h"
#include "script/vm.h"

namespace script_fuzz {

// Stops the process on a broken rule, so that the fuzzer keeps the input.
inline void Require(bool ok)
{
    if (!ok) __builtin_trap();
}

// The value text form of n values.
inline std::string Format(SCRIPT_VALUE* values, u32 n)
{
    dstring text;
    Parser_FormatValues(values, n, &text, 6);
    return text.text ? text.text : "";
}

// Drops the decoded opcodes of a block: it then runs one handler call at a time.
inline void Undecode(CODE_BLOCK* block)
{
    if (!block->opcodes) return;
    Mem_Free(block->opcodes, 0);
    block->opcodes = nullptr;
}

// One compile and the runs; returns what they left.
inline std::string RunOnce(const u8* data, size_t size, bool decoded)
{
    u8 options = data[0];
    std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    // Texts end at their first zero byte, as the compiler reads them.
    std::string body, text = rest;
    if (size_t cut = rest.find('\x01'); cut != std::string::npos) {
        body = rest.substr(0, cut);
        text = rest.substr(cut + 1);
    }

    PARSER* ctx = new PARSER;
    Parser_Construct(ctx);
    Parser_RegisterMathBuiltins(ctx);
    SCRIPT_VALUE v[6], r[2], x[3];
    float fl[4] = {0.5f, -1.0f, 2.0f, 0.0f};
    for (SCRIPT_VALUE* a : {v, r, x})
        for (u32 i = 0; i < (a == v ? 6u : a == r ? 2u : 3u); i++) {
            Parser_InitValue(&a[i]);
            Parser_SetInt(&a[i], i32(i) + 1);
        }
    Parser_SetCString(&v[5], "text");
    Parser_RegisterVariable(ctx, "v", v, 6, 0, SYMBOL_VALUES, nullptr, nullptr);
    Parser_RegisterVariable(ctx, "r", r, 2, SYMBOL_READONLY, SYMBOL_VALUES, nullptr, nullptr);
    Parser_RegisterVariable(ctx, "x", x, 3, SYMBOL_FIXED, SYMBOL_VALUES, nullptr, nullptr);
    Parser_RegisterVariable(ctx, "fl", fl, 4, 0, SYMBOL_FLOATS, nullptr, nullptr);

    Parser_DefineUserFunction(ctx, &ctx->global, nullptr, "g(a)", 0);
    SYMBOL* g = Scope_FindSymbol(&ctx->global, "g");
    Parser_ParsePrototype(ctx, "g(a)", nullptr);
    Require(Parser_CompileScript(ctx, &ctx->global, &g->code, "return a * 2 + 1;", g, nullptr, nullptr) == 1);
    static const char* const headers[4] = {"f()", "f(a)", "f(a, b)", "f(a, b, c)"};
    const char* header = headers[(options >> 3) & 3];
    Parser_DefineUserFunction(ctx, &ctx->global, nullptr, header, 0);
    SYMBOL* f = Scope_FindSymbol(&ctx->global, "f");
    Parser_ParsePrototype(ctx, header, nullptr);
    Parser_CompileScript(ctx, &ctx->global, &f->code, body.c_str(), f, nullptr, nullptr);
    ctx->paramCount = 0;

    CODE_BLOCK block;
    if (options & 1)
        Parser_CompileExpression(ctx, &ctx->global, &block, text.c_str(), nullptr);
    else
        Parser_CompileScript(ctx, &ctx->global, &block, text.c_str(), nullptr, nullptr, nullptr);
    Require(ctx->compile == nullptr);
    if (!decoded)
        for (CODE_BLOCK* code : {&block, &f->code, &g->code}) Undecode(code);
    std::string outcome;
    SCRIPT_VALUE args[3];
    for (SCRIPT_VALUE& a : args) Parser_InitValue(&a);
    Parser_SetInt(&args[0], 3);
    Parser_SetFloat(&args[1], 0.5f);
    Parser_SetCString(&args[2], "arg");
    const u32 counts[2] = {1, 2};
    for (int run = 0; run < ((options & 2) ? 2 : 1); run++) {
        u32 n = 0;
        SCRIPT_VALUE* result = (options & 4) ? Parser_Run(ctx, &block, &n, args, counts, 2)
                                             : Parser_Run(ctx, &block, &n, nullptr, nullptr, 0);
        Require(result != nullptr && n >= 1);
        Require(ctx->callDepth == 0 && ctx->blockDepth == 0 && ctx->jump == 0);
        Require(f->code.activeCalls == 0 && g->code.activeCalls == 0);
        for (u32 k = 0; k < n; k++)
            Require(result[k].handler || result[k].type != VALUE_TEXT ||
                    std::string(Parser_ValueText(&result[k])).size() <= VALUE_MAX_TEXT);
        outcome += Format(result, n) + " / " + std::to_string(ctx->steps) + "\n";
    }
    outcome += Format(v, 6) + " / " + Format(x, 3) + " / " + std::to_string(fl[0]) + " " + std::to_string(fl[1]) + " " +
               std::to_string(fl[2]) + " " + std::to_string(fl[3]);
    for (SCRIPT_VALUE& a : args) Parser_ReleaseValue(&a);
    Parser_FreeCode(&block);
    Parser_ClearBuiltins(ctx);
    Parser_Destroy(ctx);
    delete ctx;
    for (SCRIPT_VALUE* a : {v, r, x})
        for (u32 i = 0; i < (a == v ? 6u : a == r ? 2u : 3u); i++) Parser_ReleaseValue(&a[i]);
    return outcome;
}

inline void Run(const u8* data, size_t size)
{
    if (size < 1) return;
    Require(RunOnce(data, size, true) == RunOnce(data, size, false));
}

} // namespace script_fuzz
