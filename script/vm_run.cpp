// The run loop: calls of script functions, Parser_Run, and the block and jump
// instructions that the compiler brackets branches and loops with.
#include "script/vm.h"
#include "script/vm_local.h"

// Nested calls of every symbol together. Each level is a C call of Vm_Call,
// so the depth is capped well below what the thread's stack can hold.
static u32 Vm_CallDepth = 0;

static void Vm_RaiseHighWater(PARSER* ctx)
{
    if (ctx->valueTop > ctx->highWater) ctx->highWater = ctx->valueTop;
}

// Runs a stream from ip until its end or a return (false) or an abort
// (true). The most frequent small instructions run here without a call, in
// their common case, doing exactly what their handlers do; the registers and
// the value top stay in locals meanwhile and are stored back before any
// handler is called.
static bool Vm_RunCode(PARSER* ctx, u64* ip)
{
    VM_FAST f = Vm_Fast(ctx);
    i32 steps = ctx->steps;
    bool aborted = false;
    for (;;)
    {
        VM_HANDLER h = Parser_Handler(ip);
        u64 n = ip[1];
        u64* ops = ip + 2;
        i64 jump = 0;
        bool done;
        if (h == Vm_Copy)
            done = n == 1 && u32(f.base[ops[0]]) == 0 && Vm_QuickPush(f, &f.values[Vm_EntryFirst(f.base[ops[0]])]);
        else if (h == Vm_PushValues)
            done = n == 3 && Vm_QuickPush(f, reinterpret_cast<const SCRIPT_VALUE*>(ops));
        else if (h == Vm_PushFloats)
        {
            SCRIPT_VALUE* v = &f.values[f.top];
            done = n == 1 && Vm_FastRoom(f, 1) && Vm_OwnsNothing(v);
            if (done)
            {
                v->type = VALUE_FLOAT;
                v->payload = u32(ops[0]);
                f.base[f.count++] = Vm_MakeEntry(f.top++, 1);
            }
        }
        else if (h == Vm_AssignLocal)
            done = Vm_QuickAssignLocal(f, ops);
        else if (h == Vm_JumpIfZero && u32(f.base[ops[0]]) == 0)
        {
            if (!u32(f.values[Vm_EntryFirst(f.base[ops[0]])].payload)) jump = i64(i32(u32(ops[1])));
            done = true;
        }
        else if (h == Vm_Jump)
        {
            jump = i64(i32(u32(ops[0])));
            done = true;
        }
        else if (h == Vm_Restore)
        {
            if (ctx->blockDepth)
            {
                if (f.top > ctx->highWater) ctx->highWater = f.top;
                u64 state = ctx->blockStates[ctx->blockDepth - 1];
                f.count = u32(state >> 32);
                f.top = u32(state);
            }
            done = true;
        }
        else if (h == Vm_Less)
            done = Vm_QuickBinary(f, ops, OP_LT);
        else if (h == Vm_Add)
            done = Vm_QuickBinary(f, ops, OP_ADD);
        else
            done = false;
        if (!done)
        {
            Vm_FastStore(ctx, f);
            ctx->steps = steps;
            h(ctx, ops, n);
            f.base = ctx->registerBase;
            f.count = ctx->registerCount;
            f.top = ctx->valueTop;
            steps = ctx->steps;
            jump = ctx->jump;
            if (jump)
            {
                ctx->jump = 0;
                if (jump == VM_ABORT)
                {
                    aborted = true;
                    break;
                }
            }
        }
        // The instruction that finds fewer than 2 steps left is the last.
        if (steps-- < 2)
        {
            aborted = true;
            break;
        }
        if (h == Vm_Return) break;
        ip += 2 + n + jump;
        if (!ip[0]) break;
    }
    Vm_FastStore(ctx, f);
    ctx->steps = steps;
    return aborted;
}

// ---- Calls ---------------------------------------------------------------------------

void Vm_Call(PARSER* ctx, u64* ops, u64 n)
{
    SYMBOL_REF* node = reinterpret_cast<SYMBOL_REF*>(ops);
    SYMBOL* symbol = node->owner ? node->owner->symbol : nullptr;
    u32 args = n >= 4 ? u32(n - 4) : 0;
    u64* argRegs = ops + 4;

    u32 savedCount = ctx->registerCount;
    u32 savedTop = ctx->valueTop;
    u32 savedDepth = ctx->blockDepth;
    u64* savedBase = ctx->registerBase;
    SCOPE* savedScope = ctx->currentScope;

    // The caller needs room for the argument entries and, afterwards, for the
    // result register with at least one value.
    if (!Vm_HasRoom(ctx, args + 1, 1))
    {
        Vm_Abort(ctx);
        return;
    }
    CODE_BLOCK* code = symbol ? &symbol->code : nullptr;
    u64* ip = code ? code->instructions : nullptr;
    if (!symbol || !(symbol->flags & SYMBOL_FUNCTION) || !ip || !ip[0] ||
        code->activeCalls >= VM_MAX_ACTIVE_CALLS || Vm_CallDepth >= VM_MAX_CALL_DEPTH)
    {
        Vm_PushInt(ctx, 0);
        return;
    }

    // The run pseudo-symbol belongs to no scope: a top-level run keeps the
    // scope Parser_Run chose.
    if (SCOPE* scope = Symbol_Scope(symbol)) ctx->currentScope = scope;
    code->activeCalls++;
    Vm_CallDepth++;

    // The callee's register i is argument i: the entries (not the values) are
    // copied above the caller's registers and the window moves up.
    for (u32 i = 0; i < args; i++) savedBase[savedCount + i] = savedBase[argRegs[i]];
    ctx->registerBase = savedBase + savedCount;
    ctx->registerCount = args;

    ctx->jump = 0;
    bool aborted = Vm_RunCode(ctx, ip);
    ctx->jump = 0;

    if (!aborted && ctx->registerCount == 0) Vm_PushInt(ctx, 0);
    if (!aborted && ctx->jump == VM_ABORT) aborted = true;
    Vm_RaiseHighWater(ctx);
    if (!aborted)
    {
        u64 e = ctx->registerBase[ctx->registerCount - 1];
        u32 first = Vm_EntryFirst(e), length = Vm_EntryLength(e);
        if (u64(savedTop) + length > VM_VALUE_LIMIT)
        {
            aborted = true;
        }
        else
        {
            // Moving up from the bottom is safe for overlapping runs: every
            // destination lies below its source or was already moved from.
            if (first != savedTop)
                for (u32 k = 0; k < length; k++) Parser_MoveValue(&ctx->values[savedTop + k], &ctx->values[first + k]);
            ctx->registerBase = savedBase;
            savedBase[savedCount] = Vm_MakeEntry(savedTop, length);
            ctx->registerCount = savedCount + 1;
            ctx->valueTop = savedTop + length;
        }
    }
    if (aborted)
    {
        ctx->jump = 0;
        ctx->registerBase = savedBase;
        ctx->registerCount = savedCount;
        ctx->valueTop = savedTop;
        Vm_PushInt(ctx, 0);  // room was checked before the call
    }
    ctx->blockDepth = savedDepth;
    ctx->currentScope = savedScope;
    code->activeCalls--;
    Vm_CallDepth--;
}

void Vm_Return(PARSER*, u64*, u64) {}

// ---- Parser_Run ------------------------------------------------------------------------

SCRIPT_VALUE* Parser_Run(PARSER* ctx, CODE_BLOCK* block, u32* outCount, const SCRIPT_VALUE* args,
                         const u32* counts, u32 n)
{
    u32 dummy;
    if (!outCount) outCount = &dummy;
    ctx->currentScope = block && block->owner ? Symbol_Scope(block->owner) : nullptr;
    ctx->steps = VM_STEP_BUDGET;

    if (!block || !block->instructions || !block->instructions[0])
    {
        *outCount = 1;
        Parser_SetInt(&ctx->values[0], 0);
        return &ctx->values[0];
    }
    if (block->constant)
    {
        // The code holds its result: one push of constant values.
        *outCount = u32(block->instructions[1] * 8 / 24);
        return reinterpret_cast<SCRIPT_VALUE*>(block->instructions + 2);
    }

    ctx->registerCount = 0;
    ctx->valueTop = 0;
    ctx->highWater = 0;
    ctx->registerBase = ctx->indexStack;
    ctx->jump = 0;

    SYMBOL* run = Vm_RunSymbol();
    run->flags = SYMBOL_FUNCTION;
    run->code.instructions = block->instructions;
    run->arity = n;

    // Operands of the call: the reference node, then argument registers 0 to n - 1.
    u64 ops[4 + PARSER_INDEX_STACK];
    bool fits = n <= VM_REGISTER_LIMIT / 2 - 1;
    const SCRIPT_VALUE* next = args;
    for (u32 i = 0; fits && i < n; i++)
    {
        u32 c = counts ? counts[i] : 0;
        if (c == 0 || !next)
        {
            Vm_PushInt(ctx, 0);
        }
        else if (SCRIPT_VALUE* v = Vm_NewRun(ctx, c))
        {
            for (u32 k = 0; k < c; k++) Parser_CopyValue(&v[k], &next[k]);
            next += c;
        }
        fits = ctx->jump != VM_ABORT;
        ops[4 + i] = i;
    }
    if (fits)
    {
        SYMBOL_REF* node = reinterpret_cast<SYMBOL_REF*>(ops);
        node->owner = nullptr;
        node->prev = node->next = nullptr;
        node->block = nullptr;
        List_Append<SYMBOL_REFS, SYMBOL_REF>(&run->references, node);
        Vm_Call(ctx, ops, 4 + n);
        List_UnlinkNode<SYMBOL_REFS, SYMBOL_REF>(node);
        fits = ctx->jump != VM_ABORT && ctx->registerCount == n + 1;
    }
    if (!fits)
    {
        // Arguments that do not fit: the run yields the integer 0.
        ctx->jump = 0;
        Vm_RaiseHighWater(ctx);
        ctx->registerCount = 0;
        ctx->valueTop = 0;
        Vm_PushInt(ctx, 0);
    }
    run->code.instructions = nullptr;

    // Values left above the result by calls and blocks are released now.
    Vm_RaiseHighWater(ctx);
    for (u32 k = ctx->highWater; k-- > ctx->valueTop;) Parser_ResetValue(&ctx->values[k]);
    ctx->highWater = ctx->valueTop;

    // The result is the last register: register 0 without arguments, the
    // register after the arguments otherwise.
    u64 e = ctx->indexStack[ctx->registerCount - 1];
    *outCount = Vm_EntryLength(e);
    return &ctx->values[Vm_EntryFirst(e)];
}

// ---- Blocks and jumps ------------------------------------------------------------------

void Vm_Enter(PARSER* ctx, u64*, u64)
{
    if (ctx->blockDepth >= PARSER_BLOCK_STATES)
    {
        Vm_Abort(ctx);
        return;
    }
    ctx->blockStates[ctx->blockDepth++] = (u64(ctx->registerCount) << 32) | ctx->valueTop;
}

void Vm_Restore(PARSER* ctx, u64*, u64)
{
    if (!ctx->blockDepth) return;
    Vm_RaiseHighWater(ctx);
    u64 s = ctx->blockStates[ctx->blockDepth - 1];
    ctx->registerCount = u32(s >> 32);
    ctx->valueTop = u32(s);
}

void Vm_Leave(PARSER* ctx, u64* ops, u64 n)
{
    if (!ctx->blockDepth) return;
    Vm_Restore(ctx, ops, n);
    ctx->blockDepth--;
}

static i64 Vm_Offset(u64 word) { return i64(i32(u32(word))); }

void Vm_Jump(PARSER* ctx, u64* ops, u64) { ctx->jump = Vm_Offset(ops[0]); }

void Vm_JumpIfZero(PARSER* ctx, u64* ops, u64)
{
    u32 length;
    SCRIPT_VALUE* v = Vm_Register(ctx, ops[0], &length);
    for (u32 k = 0; k < length; k++)
        if (u32(v[k].payload))
        {
            ctx->jump = 0;
            return;
        }
    ctx->jump = Vm_Offset(ops[1]);
}

void Vm_JumpIfAllSet(PARSER* ctx, u64* ops, u64)
{
    u32 length;
    SCRIPT_VALUE* v = Vm_Register(ctx, ops[0], &length);
    for (u32 k = 0; k < length; k++)
        if (!u32(v[k].payload))
        {
            ctx->jump = 0;
            return;
        }
    ctx->jump = Vm_Offset(ops[1]);
}
