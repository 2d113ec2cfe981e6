// Making and tearing down a script context.
#include "script/compile.h"
#include "script/compile_local.h"
#include "script/vm.h"

void Parser_Construct(PARSER* ctx)
{
    Compile_DeleteFrames(ctx);
    ctx->typeCount = 0;
    ctx->currentScope = nullptr;
    ctx->steps = 0;
    ctx->blockDepth = 0;
    ctx->compileScope = nullptr;
    ctx->compileOwner = nullptr;
    ctx->emit = nullptr;
    ctx->jump = 0;
    ctx->loop = nullptr;
    // Registers start at the bottom of the index stack, so Vm_HasRoom counts the registers of
    // running calls from zero.
    ctx->registerBase = ctx->indexStack;
    // Each slot starts as an empty value that owns nothing, so later stores into it need no
    // release.
    for (SCRIPT_VALUE& v : ctx->values) Parser_InitValue(&v);
    ctx->registerCount = 0;
    ctx->valueTop = 0;
    ctx->highWater = 0;
    ctx->paramCount = 0;
    for (cstring<68>& p : ctx->params) p.Clear();
    ctx->errorPosition = 0;
    ctx->error.Clear();
    ctx->seed = 0;
}

void Parser_Destroy(PARSER* ctx)
{
    Parser_ClearBuiltins(ctx);
    for (SCRIPT_VALUE& v : ctx->values) Parser_ReleaseValue(&v);
    Compile_DeleteFrames(ctx);
    Parser_FreeTokenArray(ctx);
    Compile_FreeBuffer(ctx);
}

PARSER::~PARSER()
{
    // Only the token array and compile buffer are freed here; stack values and name frames are let
    // go by Parser_Destroy alone.
    Parser_FreeTokenArray(this);
    Compile_FreeBuffer(this);
}
